// SPDX-License-Identifier: MIT
#include <cstdlib>

#include "platform.h"
#include "registry/registry.h"
#include "registry/winsock.h"

namespace provcheck::sys {

static_assert(sizeof(registry::WSAPROTOCOL_INFOW) == kProtocolRecordBytes);

long openMachineKeyForReading(const char* path, Key* key) {
    registry::HKEY h = nullptr;
    long rc = registry::RegOpenKeyExA(registry::HKEY_LOCAL_MACHINE, path, 0, registry::KEY_READ, &h);
    *key = h;
    return rc;
}

long queryValue(Key key, const char* name, unsigned char* buffer, std::uint32_t* size) {
    return registry::RegQueryValueExA(static_cast<registry::HKEY>(key), name, nullptr, nullptr, buffer, size);
}

void closeKey(Key key) { registry::RegCloseKey(static_cast<registry::HKEY>(key)); }

int enumProtocols(void* buffer, std::uint32_t* length, int* error) {
    return registry::WSCEnumProtocols(nullptr, static_cast<registry::WSAPROTOCOL_INFOW*>(buffer), length, error);
}

// Like GlobalAlloc, a zero-byte request still gives a block.
void* allocZeroed(std::size_t bytes) { return std::calloc(bytes ? bytes : 1, 1); }

void freeBlock(void* block) { std::free(block); }

}  // namespace provcheck::sys
