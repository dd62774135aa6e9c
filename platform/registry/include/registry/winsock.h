// SPDX-License-Identifier: MIT
// The Windows Sockets service-provider catalog on Linux. As on Windows, the catalog lives in the
// registry: each entry is a key under HKEY_LOCAL_MACHINE
//   SYSTEM\CurrentControlSet\Services\WinSock2\Parameters\Protocol_Catalog9\Catalog_Entries
// (named 000000000001, 000000000002, ...) holding a REG_BINARY value "PackedCatalogItem": 260 bytes of
// provider DLL path (zero-padded), then the 628-byte WSAPROTOCOL_INFOW record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "registry/registry.h"

namespace registry {

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

inline constexpr int MAX_PROTOCOL_CHAIN = 7;
inline constexpr int WSAPROTOCOL_LEN = 255;

struct WSAPROTOCOLCHAIN {
    int ChainLen;
    DWORD ChainEntries[MAX_PROTOCOL_CHAIN];
};

// The protocol record, laid out byte for byte as the Windows one (628 bytes, little-endian).
struct WSAPROTOCOL_INFOW {
    DWORD dwServiceFlags1;
    DWORD dwServiceFlags2;
    DWORD dwServiceFlags3;
    DWORD dwServiceFlags4;
    DWORD dwProviderFlags;
    GUID ProviderId;
    DWORD dwCatalogEntryId;
    WSAPROTOCOLCHAIN ProtocolChain;
    int iVersion;
    int iAddressFamily;
    int iMaxSockAddr;
    int iMinSockAddr;
    int iSocketType;
    int iProtocol;
    int iProtocolMaxOffset;
    int iNetworkByteOrder;
    int iSecurityScheme;
    DWORD dwMessageSize;
    DWORD dwProviderReserved;
    char16_t szProtocol[WSAPROTOCOL_LEN + 1];
};
static_assert(sizeof(WSAPROTOCOL_INFOW) == 628);
static_assert(offsetof(WSAPROTOCOL_INFOW, ProviderId) == 20);

inline constexpr int SOCKET_ERROR = -1;
inline constexpr int WSAEFAULT =
    10014; // lpdwBufferLength or lpErrno null, or no buffer where one is needed
inline constexpr int WSAENOBUFS = 10055;     // buffer too small; *lpdwBufferLength holds the need
inline constexpr int WSANO_RECOVERY = 11003; // catalog unreadable (damaged hive or entry)

inline constexpr const char* kCatalogEntriesKey =
    "SYSTEM\\CurrentControlSet\\Services\\WinSock2\\Parameters\\Protocol_Catalog9\\Catalog_Entries";
inline constexpr std::size_t kCatalogPathBytes = 260;
inline constexpr std::size_t kPackedCatalogItemBytes =
    kCatalogPathBytes + sizeof(WSAPROTOCOL_INFOW);

// Copies the catalog's records, in entry-key order, into lpProtocolBuffer and returns how many.
// lpiProtocols: null for all, else a zero-terminated list of iProtocol values to keep.
// When *lpdwBufferLength is too small (a null buffer counts as length 0 bytes available), returns
// SOCKET_ERROR with *lpErrno = WSAENOBUFS and *lpdwBufferLength = the bytes needed. No catalog key
// means no records (returns 0). A damaged hive or an entry shorter than 888 bytes gives
// SOCKET_ERROR with WSANO_RECOVERY.
int WSCEnumProtocols(const int* lpiProtocols, WSAPROTOCOL_INFOW* lpProtocolBuffer,
                     DWORD* lpdwBufferLength, int* lpErrno);

} // namespace registry
