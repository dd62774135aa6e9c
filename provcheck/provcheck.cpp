// SPDX-License-Identifier: MIT
// provcheck: exits with -1 when the Wraithnet product is present (its install path can be read from
// the registry, or its network provider is in the Winsock catalog), else with 0. Reads only.
#include <cstring>

#include "platform.h"

namespace {

using namespace provcheck::sys;

constexpr const char* kProductKey = "SOFTWARE\\Orvek Labs\\Wraithnet 3.0";
constexpr const char* kInstallPathValue = "Install Path";
// {C5FABBD0-9736-11D1-937F-00C04FAD860D} as it lies in memory: compared byte for byte, so a GUID
// that differs only in the byte order of its first three fields does not match.
constexpr unsigned char kProviderId[16] = {0xD0, 0xBB, 0xFA, 0xC5, 0x36, 0x97, 0xD1, 0x11,
                                           0x93, 0x7F, 0x00, 0xC0, 0x4F, 0xAD, 0x86, 0x0D};

bool registryTest() {
    Key key = nullptr;
    if (openMachineKeyForReading(kProductKey, &key) != 0) return false;
    unsigned char buffer[260] = {};
    std::uint32_t size = sizeof buffer;
    bool found =
        queryValue(key, kInstallPathValue, buffer, &size) == 0; // too long fails, as absent
    closeKey(key);
    return found;
}

bool catalogTest() {
    std::uint32_t length = 0;
    int error = 0;
    if (enumProtocols(nullptr, &length, &error) == kErrorMark && error != kNoBufferSpace)
        return false;
    void* block = allocZeroed(length);
    if (!block) return false;
    int count = enumProtocols(block, &length, &error);
    bool found = false;
    if (count != kErrorMark) {
        const auto* records = static_cast<const unsigned char*>(block);
        for (int i = 0; i < count && !found; ++i)
            found = std::memcmp(records + i * kProtocolRecordBytes + kProviderIdOffset, kProviderId,
                                16) == 0;
    }
    freeBlock(block);
    return found;
}

} // namespace

int main() {
    if (registryTest()) return -1;
    return catalogTest() ? -1 : 0;
}
