// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "support.h"
#include "vexsetup/registry_access.h"

namespace vexsetup::testing {
namespace {

using namespace registry;

const std::string kKey = "\\Software\\Quillon\\Test";

class RegistryAccess : public Sandbox {
protected:
    // The value's stored type and bytes, read straight from the stand-in.
    std::pair<DWORD, std::vector<BYTE>> Raw(const std::string& name) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
        UniqueKey owned(key);
        DWORD type = 0, size = 64;
        std::vector<BYTE> data(size);
        EXPECT_EQ(RegQueryValueExA(key, name.c_str(), nullptr, &type, data.data(), &size),
                  ERROR_SUCCESS);
        data.resize(size);
        return {type, data};
    }
    void SetRaw(const std::string& name, DWORD type, std::vector<BYTE> data) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey.c_str(), 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        UniqueKey owned(key);
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, type, data.data(),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }
};

struct StoredCase {
    int type;
    RegistryValue value;
    DWORD regType;
    std::vector<BYTE> bytes;
};

TEST_F(RegistryAccess, EachTypeIsStoredAsItsRegistryFormAndReadsBack) {
    double days = 45000.75; // an evening in 2023
    std::vector<BYTE> dayBytes(8);
    std::memcpy(dayBytes.data(), &days, 8);
    const StoredCase cases[] = {
        {varInteger, std::int32_t{-7}, REG_DWORD, {0xF9, 0xFF, 0xFF, 0xFF}},
        {varBoolean, true, REG_DWORD, {1, 0, 0, 0}},
        {varBoolean, false, REG_DWORD, {0, 0, 0, 0}},
        {varDate, DateTime{days}, REG_BINARY, dayBytes},
        {varString, std::string("C d"), REG_SZ, {'C', ' ', 'd', 0}},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(SetRegistryValue(HKEY_CURRENT_USER, kKey, true, c.value, "v", c.type));
        auto [type, bytes] = Raw("v");
        EXPECT_EQ(type, c.regType);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kKey, c.type, "v"), c.value);
    }
}

TEST_F(RegistryAccess, MissingKeyValueOrOtherStoredTypeGivesTheDefault) {
    const std::pair<int, RegistryValue> defaults[] = {{varInteger, std::int32_t{-1}},
                                                      {varBoolean, false},
                                                      {varDate, DateTime{0}},
                                                      {varString, std::string()}};
    SetRaw("text", REG_SZ, {'1', 0});
    SetRaw("number", REG_DWORD, {1, 0, 0, 0});
    SetRaw("short", REG_BINARY, {1, 2, 3});
    for (auto& [type, fallback] : defaults) {
        SCOPED_TRACE(type);
        EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, "Software\\Nowhere", type, "v"), fallback);
        EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kKey, type, "absent"), fallback);
        const char* other = type == varString ? "number" : "text";
        EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kKey, type, other), fallback);
    }
    EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kKey, varDate, "short"),
              RegistryValue(DateTime{0}));
}

TEST_F(RegistryAccess, AnyNonZeroIntegerReadsAsTrue) {
    SetRaw("b", REG_DWORD, {0, 2, 0, 0});
    EXPECT_TRUE(GetRegistryBool(HKEY_CURRENT_USER, kKey, "b"));
}

TEST_F(RegistryAccess, UnexpectedTypeCodeIsRefusedWithItsText) {
    try {
        GetRegistryValue(HKEY_CURRENT_USER, kKey, 5, "v");
        FAIL();
    } catch (const UnexpectedVarType& e) {
        EXPECT_STREQ(e.what(), "GetRegistryValue: unexpected var type");
    }
    try {
        SetRegistryValue(HKEY_CURRENT_USER, kKey, true, std::string("x"), "v", 8);
        FAIL();
    } catch (const UnexpectedVarType& e) {
        EXPECT_STREQ(e.what(), "SetRegistryValue: unexpected var type");
    }
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kKey));
}

TEST_F(RegistryAccess, WriteWithoutCreateFailsOnAMissingKeyAndAMismatchedValueWritesNothing) {
    EXPECT_FALSE(SetRegistryValue(HKEY_CURRENT_USER, kKey, false, true, "b", varBoolean));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kKey));
    EXPECT_FALSE(
        SetRegistryValue(HKEY_CURRENT_USER, kKey, true, std::string("1"), "b", varBoolean));
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, kKey, "b"));
}

TEST_F(RegistryAccess, ExistsAndDelete) {
    SetRaw("v", REG_SZ, {'x', 0});
    ASSERT_TRUE(
        SetRegistryValue(HKEY_CURRENT_USER, kKey + "\\Deep\\Deeper", true, true, "b", varBoolean));
    EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, kKey, "v"));
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, kKey, "w"));
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, "Software\\Nowhere", "v"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "Software\\Nowhere"));

    EXPECT_TRUE(DeleteRegistryValue(HKEY_CURRENT_USER, kKey, "v"));
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, kKey, "v"));
    EXPECT_FALSE(DeleteRegistryValue(HKEY_CURRENT_USER, "Software\\Nowhere", "v"));

    EXPECT_TRUE(DeleteRegistryKey(HKEY_CURRENT_USER, kKey));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kKey));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, "Software\\Quillon"));
    EXPECT_TRUE(DeleteRegistryKey(HKEY_CURRENT_USER, kKey)); // already gone
}

TEST_F(RegistryAccess, CurrentDateTimeCountsDaysSince30December1899) {
    // 1 January 2000 was day 36526; every later day is larger.
    double days = CurrentDateTime().days;
    EXPECT_GT(days, 45000.0);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    double fraction = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
    double apart = std::fabs(days - std::floor(days) - fraction);
    EXPECT_LT(std::min(apart, 1 - apart),
              5.0 / 86400); // just after midnight the two may sit either side
}

} // namespace
} // namespace vexsetup::testing
