// SPDX-License-Identifier: MIT
// The catalog is read straight from the hive, so an entry added by any process (or `reg add`) is
// seen by the next enumeration, as with the Windows catalog.
#include "registry/winsock.h"

#include <cstring>
#include <vector>

#include "store.h"

namespace registry {

int WSCEnumProtocols(const int* lpiProtocols, WSAPROTOCOL_INFOW* lpProtocolBuffer,
                     DWORD* lpdwBufferLength, int* lpErrno) {
    if (!lpErrno) return SOCKET_ERROR;
    if (!lpdwBufferLength) {
        *lpErrno = WSAEFAULT;
        return SOCKET_ERROR;
    }
    std::shared_ptr<const detail::Key> hive;
    std::string message;
    if (detail::readHive(detail::Root::LocalMachine, &hive, &message) != ERROR_SUCCESS) {
        *lpErrno = WSANO_RECOVERY;
        return SOCKET_ERROR;
    }
    std::vector<std::string> path;
    detail::splitKeyPath(kCatalogEntriesKey, &path);
    const detail::Key* entries = hive.get();
    for (const auto& part : path)
        if (entries) entries = entries->find(part);

    std::vector<WSAPROTOCOL_INFOW> records;
    if (entries) {
        for (const auto& [folded, entry] : entries->subkeys) {
            const detail::Value* item = entry->findValue("PackedCatalogItem");
            if (!item || item->data.size() < kPackedCatalogItemBytes) {
                *lpErrno = WSANO_RECOVERY;
                return SOCKET_ERROR;
            }
            WSAPROTOCOL_INFOW info;
            std::memcpy(&info, item->data.data() + kCatalogPathBytes, sizeof info);
            bool wanted = !lpiProtocols;
            for (const int* p = lpiProtocols; p && *p; ++p) wanted = wanted || *p == info.iProtocol;
            if (wanted) records.push_back(info);
        }
    }
    const auto need = static_cast<DWORD>(records.size() * sizeof(WSAPROTOCOL_INFOW));
    const DWORD have = lpProtocolBuffer ? *lpdwBufferLength : 0;
    if (have < need) {
        *lpdwBufferLength = need;
        *lpErrno = WSAENOBUFS;
        return SOCKET_ERROR;
    }
    if (need) std::memcpy(lpProtocolBuffer, records.data(), need);
    return static_cast<int>(records.size());
}

} // namespace registry
