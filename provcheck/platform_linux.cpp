// SPDX-License-Identifier: MIT
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform.h"
#include "registry/registry.h"
#include "registry/winsock.h"

namespace provcheck::sys {

static_assert(sizeof(registry::WSAPROTOCOL_INFOW) == kProtocolRecordBytes);

namespace {

// provcheck prints nothing, not even the stand-in's note on a damaged hive.
[[maybe_unused]] const bool quiet = (registry::setDamagedHiveReports(false), true);

// The byte Windows-1252 has for a character, '?' where it has none (as the ANSI calls answer).
unsigned char ansiByte(char32_t c) {
    static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (unsigned k = 0; k < 32; ++k)
        if (kHigh[k] == c) return static_cast<unsigned char>(0x80 + k);
    return '?';
}

// String data as RegQueryValueExA gives it on Windows: one ANSI byte per UTF-16 unit of the
// stored text (the stand-in keeps UTF-8, whose length in bytes would make a path of accented
// letters count double against the caller's buffer).
std::vector<unsigned char> toAnsi(const std::vector<unsigned char>& utf8) {
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char b = utf8[i];
        std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        char32_t c = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        for (std::size_t k = 1; k < len; ++k) {
            if (i + k >= utf8.size() || (utf8[i + k] & 0xC0) != 0x80) {
                len = 0;
                break;
            }
            c = c << 6 | (utf8[i + k] & 0x3F);
        }
        if (len == 0) {  // not UTF-8: the byte stands for itself
            out.push_back(b);
            ++i;
            continue;
        }
        out.push_back(ansiByte(c));
        if (c >= 0x10000) out.push_back('?');  // a surrogate pair is two units
        i += len;
    }
    return out;
}

}  // namespace

long openMachineKeyForReading(const char* path, Key* key) {
    registry::HKEY h = nullptr;
    long rc = registry::RegOpenKeyExA(registry::HKEY_LOCAL_MACHINE, path, 0, registry::KEY_READ, &h);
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
    if (type == registry::REG_SZ || type == registry::REG_EXPAND_SZ || type == registry::REG_MULTI_SZ) data = toAnsi(data);
    const auto need = static_cast<std::uint32_t>(data.size());
    if (need > *size) {
        *size = need;
        return registry::ERROR_MORE_DATA;
    }
    if (need) std::memcpy(buffer, data.data(), need);
    *size = need;
    return registry::ERROR_SUCCESS;
}

void closeKey(Key key) { registry::RegCloseKey(static_cast<registry::HKEY>(key)); }

int enumProtocols(void* buffer, std::uint32_t* length, int* error) {
    return registry::WSCEnumProtocols(nullptr, static_cast<registry::WSAPROTOCOL_INFOW*>(buffer), length, error);
}

// Like GlobalAlloc, a zero-byte request still gives a block.
void* allocZeroed(std::size_t bytes) { return std::calloc(bytes ? bytes : 1, 1); }

void freeBlock(void* block) { std::free(block); }

}  // namespace provcheck::sys
