// SPDX-License-Identifier: MIT
#include <winsock2.h>
#include <windows.h>
#include <ws2spi.h>

#include "platform.h"

namespace provcheck::sys {

static_assert(sizeof(WSAPROTOCOL_INFOW) == kProtocolRecordBytes);
static_assert(SOCKET_ERROR == kErrorMark && WSAENOBUFS == kNoBufferSpace);

long openMachineKeyForReading(const char* path, Key* key) {
    HKEY h = nullptr;
    long rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &h);
    *key = h;
    return rc;
}

long queryValue(Key key, const char* name, unsigned char* buffer, std::uint32_t* size) {
    DWORD n = *size;
    long rc = RegQueryValueExA(static_cast<HKEY>(key), name, nullptr, nullptr, buffer, &n);
    *size = n;
    return rc;
}

void closeKey(Key key) {
    RegCloseKey(static_cast<HKEY>(key));
}

int enumProtocols(void* buffer, std::uint32_t* length, int* error) {
    DWORD n = *length;
    int count = WSCEnumProtocols(nullptr, static_cast<LPWSAPROTOCOL_INFOW>(buffer), &n, error);
    *length = n;
    return count;
}

void* allocZeroed(std::size_t bytes) {
    return GlobalAlloc(GPTR, bytes);
}

void freeBlock(void* block) {
    GlobalFree(block);
}

} // namespace provcheck::sys
