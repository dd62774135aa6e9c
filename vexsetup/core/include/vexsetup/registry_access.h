// SPDX-License-Identifier: MIT
// Typed registry access for the setup, over the registry stand-in. Reads never fail: a missing
// key or value, or one stored with another type, gives the type's default. Writes report success.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

#include "registry/registry.h"

namespace vexsetup {

using registry::HKEY;
using registry::HKEY_CURRENT_USER;
using registry::HKEY_LOCAL_MACHINE;

// The type codes and how each is stored.
inline constexpr int varInteger = 3; // REG_DWORD, default -1
inline constexpr int varDate =
    7; // REG_BINARY, 8 bytes of a double: days since 1899-12-30; default 0
inline constexpr int varBoolean = 11; // REG_DWORD 1 / 0, any non-zero reads true; default false
inline constexpr int varString = 256; // REG_SZ, default ""

// A date-time as stored: days since 30 December 1899, the fraction being the time of day.
struct DateTime {
    double days = 0;
    bool operator==(const DateTime&) const = default;
};

using RegistryValue = std::variant<std::int32_t, DateTime, bool, std::string>;

// Thrown for a type code other than the four above; what() is the text the user sees.
class UnexpectedVarType : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

RegistryValue GetRegistryValue(HKEY root, const std::string& path, int type,
                               const std::string& name);
// The value must hold the alternative that matches type (a mismatch writes nothing, returns false).
bool SetRegistryValue(HKEY root, const std::string& path, bool createKey,
                      const RegistryValue& value, const std::string& name, int type);

// Convenience forms of the reads.
std::string GetRegistryString(HKEY root, const std::string& path, const std::string& name);
bool GetRegistryBool(HKEY root, const std::string& path, const std::string& name);
std::int32_t GetRegistryInteger(HKEY root, const std::string& path, const std::string& name);

bool RegistryKeyExists(HKEY root, const std::string& path);
bool RegistryValueExists(HKEY root, const std::string& path, const std::string& name);
// Deletes the key with all its sub-keys; true when it is gone (also when it never existed).
bool DeleteRegistryKey(HKEY root, const std::string& path);
bool DeleteRegistryValue(HKEY root, const std::string& path, const std::string& name);

// The current local date and time in the stored form.
DateTime CurrentDateTime();

} // namespace vexsetup
