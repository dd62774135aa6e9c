// SPDX-License-Identifier: MIT
// The few system calls provcheck needs, in the shape the Win32 ones have. platform_windows.cpp
// passes them to Windows itself, platform_linux.cpp to the registry stand-in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace provcheck::sys {

using Key = void*;

// RegOpenKeyExA under HKEY_LOCAL_MACHINE with read access; 0 on success.
long openMachineKeyForReading(const char* path, Key* key);
// RegQueryValueExA without asking for the type; *size in: the buffer's size, out: the value's.
long queryValue(Key key, const char* name, unsigned char* buffer, std::uint32_t* size);
void closeKey(Key key);

inline constexpr int kErrorMark = -1;                    // SOCKET_ERROR
inline constexpr int kNoBufferSpace = 10055;             // WSAENOBUFS
inline constexpr std::size_t kProtocolRecordBytes = 628; // WSAPROTOCOL_INFOW
inline constexpr std::size_t kProviderIdOffset = 20;

// WSCEnumProtocols over all protocols: the record count, or kErrorMark with *error set.
int enumProtocols(void* buffer, std::uint32_t* length, int* error);

// GlobalAlloc of a zero-filled fixed block; null when there is no memory.
void* allocZeroed(std::size_t bytes);
void freeBlock(void* block);

} // namespace provcheck::sys
