// SPDX-License-Identifier: MIT
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"
#include "registry/registry.h"
#include "registry/winsock.h"

namespace provcheck::sys {

static_assert(sizeof(registry::WSAPROTOCOL_INFOW) == kProtocolRecordBytes);

namespace {

// provcheck prints nothing, not even the stand-in's note on a damaged hive.
[[maybe_unused]] const bool quiet = (registry::setDamagedHiveReports(false), true);

} // namespace

long openMachineKeyForReading(const char* path, Key* key) {
    registry::HKEY h = nullptr;
    long rc =
        registry::RegOpenKeyExA(registry::HKEY_LOCAL_MACHINE, path, 0, registry::KEY_READ, &h);
    *key = h;
    return rc;
}

long queryValue(Key key, const char* name, unsigned char* buffer, std::uint32_t* size) {
    auto h = static_cast<registry::HKEY>(key);
    registry::DWORD type = 0, length = 0;
    long rc = registry::RegQueryValueExA(h, name, nullptr, &type, nullptr, &length);
    if (rc != registry::ERROR_SUCCESS) return rc;
    std::vector<unsigned char> data(length);
    rc = registry::RegQueryValueExA(h, name, nullptr, nullptr, data.data(), &length);
    if (rc != registry::ERROR_SUCCESS) return rc;
    data.resize(length);
    // String data as Windows gives it: one ANSI byte per character. The stand-in keeps UTF-8,
    // whose length in bytes would make a path of accented letters count double against the buffer.
    if (type == registry::REG_SZ || type == registry::REG_EXPAND_SZ ||
        type == registry::REG_MULTI_SZ) {
        const std::string ansi = registry::ansiFromUtf8(
            std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        data.assign(ansi.begin(), ansi.end());
    }
    const auto need = static_cast<std::uint32_t>(data.size());
    if (need > *size) {
        *size = need;
        return registry::ERROR_MORE_DATA;
    }
    if (need) std::memcpy(buffer, data.data(), need);
    *size = need;
    return registry::ERROR_SUCCESS;
}

void closeKey(Key key) {
    registry::RegCloseKey(static_cast<registry::HKEY>(key));
}

int enumProtocols(void* buffer, std::uint32_t* length, int* error) {
    return registry::WSCEnumProtocols(nullptr, static_cast<registry::WSAPROTOCOL_INFOW*>(buffer),
                                      length, error);
}

// Like GlobalAlloc, a zero-byte request still gives a block.
void* allocZeroed(std::size_t bytes) {
    return std::calloc(bytes ? bytes : 1, 1);
}

void freeBlock(void* block) {
    std::free(block);
}

} // namespace provcheck::sys
