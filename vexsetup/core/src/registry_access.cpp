// SPDX-License-Identifier: MIT
#include "vexsetup/registry_access.h"

#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

namespace vexsetup {

using namespace registry;

namespace {

UniqueKey openKey(HKEY root, const std::string& path, REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, access, &key) != ERROR_SUCCESS) return nullptr;
    return UniqueKey(key);
}

bool queryRaw(HKEY root, const std::string& path, const std::string& name, DWORD* type,
              std::vector<BYTE>* data) {
    UniqueKey key = openKey(root, path, KEY_READ);
    if (!key) return false;
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), name.c_str(), nullptr, type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    data->resize(size);
    return RegQueryValueExA(key.get(), name.c_str(), nullptr, type, data->data(), &size) ==
               ERROR_SUCCESS &&
           (data->resize(size), true);
}

std::optional<std::uint32_t> readDword(HKEY root, const std::string& path,
                                       const std::string& name) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!queryRaw(root, path, name, &type, &data) || type != REG_DWORD || data.size() != 4)
        return std::nullopt;
    std::uint32_t v = 0;
    std::memcpy(&v, data.data(), 4);
    return v;
}

} // namespace

RegistryValue GetRegistryValue(HKEY root, const std::string& path, int type,
                               const std::string& name) {
    switch (type) {
    case varInteger: {
        auto v = readDword(root, path, name);
        return v ? static_cast<std::int32_t>(*v) : std::int32_t{-1};
    }
    case varBoolean: {
        auto v = readDword(root, path, name);
        return v.value_or(0) != 0;
    }
    case varDate: {
        DWORD t = 0;
        std::vector<BYTE> data;
        DateTime d;
        if (queryRaw(root, path, name, &t, &data) && t == REG_BINARY &&
            data.size() == sizeof(double))
            std::memcpy(&d.days, data.data(), sizeof(double));
        return d;
    }
    case varString: {
        DWORD t = 0;
        std::vector<BYTE> data;
        if (!queryRaw(root, path, name, &t, &data) || (t != REG_SZ && t != REG_EXPAND_SZ))
            return std::string();
        std::string s(data.begin(), data.end());
        if (auto zero = s.find('\0'); zero != std::string::npos) s.resize(zero);
        return s;
    }
    default:
        throw UnexpectedVarType("GetRegistryValue: unexpected var type");
    }
}

bool SetRegistryValue(HKEY root, const std::string& path, bool createKey,
                      const RegistryValue& value, const std::string& name, int type) {
    DWORD regType = 0;
    std::vector<BYTE> data;
    auto dword = [&](std::uint32_t v) {
        regType = REG_DWORD;
        data.resize(4);
        std::memcpy(data.data(), &v, 4);
    };
    switch (type) {
    case varInteger:
        if (!std::holds_alternative<std::int32_t>(value)) return false;
        dword(static_cast<std::uint32_t>(std::get<std::int32_t>(value)));
        break;
    case varBoolean:
        if (!std::holds_alternative<bool>(value)) return false;
        dword(std::get<bool>(value) ? 1 : 0);
        break;
    case varDate:
        if (!std::holds_alternative<DateTime>(value)) return false;
        regType = REG_BINARY;
        data.resize(sizeof(double));
        std::memcpy(data.data(), &std::get<DateTime>(value).days, sizeof(double));
        break;
    case varString: {
        if (!std::holds_alternative<std::string>(value)) return false;
        const std::string& s = std::get<std::string>(value);
        regType = REG_SZ;
        data.assign(s.begin(), s.end());
        data.push_back(0);
        break;
    }
    default:
        throw UnexpectedVarType("SetRegistryValue: unexpected var type");
    }
    HKEY raw = nullptr;
    LONG rc = createKey ? RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                          &raw, nullptr)
                        : RegOpenKeyExA(root, path.c_str(), 0, KEY_WRITE, &raw);
    if (rc != ERROR_SUCCESS) return false;
    UniqueKey key(raw);
    return RegSetValueExA(key.get(), name.c_str(), 0, regType, data.data(),
                          static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

std::string GetRegistryString(HKEY root, const std::string& path, const std::string& name) {
    return std::get<std::string>(GetRegistryValue(root, path, varString, name));
}

bool GetRegistryBool(HKEY root, const std::string& path, const std::string& name) {
    return std::get<bool>(GetRegistryValue(root, path, varBoolean, name));
}

std::int32_t GetRegistryInteger(HKEY root, const std::string& path, const std::string& name) {
    return std::get<std::int32_t>(GetRegistryValue(root, path, varInteger, name));
}

bool RegistryKeyExists(HKEY root, const std::string& path) {
    return openKey(root, path, KEY_QUERY_VALUE) != nullptr;
}

bool RegistryValueExists(HKEY root, const std::string& path, const std::string& name) {
    UniqueKey key = openKey(root, path, KEY_QUERY_VALUE);
    return key && RegQueryValueExA(key.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
                      ERROR_SUCCESS;
}

bool DeleteRegistryKey(HKEY root, const std::string& path) {
    if (!RegistryKeyExists(root, path)) return true;
    LONG rc = RegDeleteTreeA(root, path.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

bool DeleteRegistryValue(HKEY root, const std::string& path, const std::string& name) {
    UniqueKey key = openKey(root, path, KEY_SET_VALUE);
    if (!key) return false;
    return RegDeleteValueA(key.get(), name.c_str()) == ERROR_SUCCESS;
}

DateTime CurrentDateTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Local wall-clock seconds since 1970, then shifted to the 1899-12-30 epoch (25569 days earlier).
    double localSeconds = static_cast<double>(now) + static_cast<double>(local.tm_gmtoff);
    return DateTime{localSeconds / 86400.0 + 25569.0};
}

} // namespace vexsetup
