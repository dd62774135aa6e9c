// SPDX-License-Identifier: MIT
// provcheck's exit codes: on Linux over the registry stand-in, and as provcheck.exe under Wine
// against the real Win32 registry and Winsock catalog.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "registry/registry.h"
#include "registry/winsock.h"
#include "support.h"

using namespace registry;

namespace {

const char* kProductKey = "SOFTWARE\\Orvek Labs\\Wraithnet 3.0";
constexpr int kFound = 255; // -1 as a Linux shell sees it
constexpr int kNotFound = 0;

// The provider GUID as stored: D0 BB FA C5 36 97 D1 11 93 7F 00 C0 4F AD 86 0D.
GUID providerGuid() {
    return GUID{0xC5FABBD0, 0x9736, 0x11D1, {0x93, 0x7F, 0x00, 0xC0, 0x4F, 0xAD, 0x86, 0x0D}};
}

// The same GUID with its first three fields stored big-endian.
GUID byteSwappedGuid() {
    GUID g = providerGuid();
    g.Data1 = __builtin_bswap32(g.Data1);
    g.Data2 = __builtin_bswap16(g.Data2);
    g.Data3 = __builtin_bswap16(g.Data3);
    return g;
}

GUID otherGuid() {
    return GUID{0xE70F1AA0, 0xAB8B, 0x11CF, {0x8C, 0xA3, 0x00, 0x80, 0x5F, 0x48, 0xA1, 0x92}};
}

void setKey(const char* valueName, const std::string& text) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &h, nullptr),
              ERROR_SUCCESS);
    UniqueKey key(h);
    if (valueName) {
        ASSERT_EQ(RegSetValueExA(h, valueName, 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>(text.size() + 1)),
                  ERROR_SUCCESS);
    }
}

void addProvider(int index, const GUID& id, std::size_t bytes = kPackedCatalogItemBytes) {
    std::vector<BYTE> item(kPackedCatalogItemBytes, 0);
    const char dll[] = "%SystemRoot%\\system32\\mswsock.dll";
    std::memcpy(item.data(), dll, sizeof dll);
    WSAPROTOCOL_INFOW info{};
    info.ProviderId = id;
    info.iProtocol = 6;
    std::memcpy(item.data() + kCatalogPathBytes, &info, sizeof info);
    item.resize(bytes);
    char name[16];
    std::snprintf(name, sizeof name, "%012d", index);
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                              (std::string(kCatalogEntriesKey) + "\\" + name).c_str(), 0, nullptr,
                              0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    UniqueKey key(h);
    ASSERT_EQ(RegSetValueExA(h, "PackedCatalogItem", 0, REG_BINARY, item.data(),
                             static_cast<DWORD>(item.size())),
              ERROR_SUCCESS);
}

std::string loneSurrogates(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "\xED\xA0\x80";
    return s;
}

std::string accents(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "\xC3\xA9";
    return s;
}

struct LinuxCase {
    const char* label;
    std::function<void()> setup;
    int exitCode;
};

class ProvcheckOnLinux : public ::testing::TestWithParam<LinuxCase> {
protected:
    testsupport::TempEnvironment env;
};

TEST_P(ProvcheckOnLinux, AnswersByExitCode) {
    GetParam().setup();
    HKEY root = nullptr;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_READ,
                  &root); // the hive exists before provcheck runs
    RegCloseKey(root);
    const std::string catalogBefore = testsupport::readFile(env.hive("HKEY_LOCAL_MACHINE"));
    testsupport::RunResult r = testsupport::run({PROVCHECK_BIN});
    EXPECT_EQ(r.exitCode, GetParam().exitCode);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, ""); // nothing at all, a damaged hive included
    EXPECT_EQ(testsupport::readFile(env.hive("HKEY_LOCAL_MACHINE")), catalogBefore); // reads only
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ProvcheckOnLinux,
    ::testing::Values(
        LinuxCase{"NothingThere", [] {}, kNotFound},
        LinuxCase{"KeyWithoutInstallPathAndOtherProviders",
                  [] {
                      setKey("Version", "3.0");
                      addProvider(1, otherGuid());
                  },
                  kNotFound},
        LinuxCase{"KeyAndValueEvenWithAnUnreadableCatalog",
                  [] {
                      setKey("Install Path", "C:\\Program Files\\Wraithnet");
                      addProvider(1, otherGuid(), 100);
                  },
                  kFound},
        LinuxCase{"KeyAbsentProviderRegistered",
                  [] {
                      addProvider(1, otherGuid());
                      addProvider(2, providerGuid());
                  },
                  kFound},
        LinuxCase{"KeyAbsentCatalogFailing",
                  [] {
                      addProvider(1, providerGuid());
                      addProvider(2, otherGuid(), 887);
                  },
                  kNotFound},
        LinuxCase{"ByteSwappedGuidDoesNotMatch", [] { addProvider(1, byteSwappedGuid()); },
                  kNotFound},
        LinuxCase{"InstallPathFillingTheBuffer",
                  [] { setKey("Install Path", std::string(259, 'p')); }, kFound},
        LinuxCase{"InstallPathTooLongCountsAsAbsent",
                  [] { setKey("Install Path", std::string(260, 'p')); }, kNotFound},
        // Windows counts the path in ANSI characters: 259 "é" and the zero fill the 260 bytes.
        LinuxCase{"AccentedInstallPathCountsCharacters",
                  [] { setKey("Install Path", accents(150)); }, kFound},
        LinuxCase{"AccentedInstallPathFillingTheBuffer",
                  [] { setKey("Install Path", accents(259)); }, kFound},
        LinuxCase{"AccentedInstallPathTooLong", [] { setKey("Install Path", accents(260)); },
                  kNotFound},
        // A lone surrogate (from UTF-16 data with half a pair) is one character, one '?'.
        LinuxCase{"LoneSurrogatesCountOneEach",
                  [] { setKey("Install Path", std::string(200, 'p') + loneSurrogates(59)); },
                  kFound},
        LinuxCase{"LoneSurrogatesTooLong",
                  [] { setKey("Install Path", std::string(200, 'p') + loneSurrogates(60)); },
                  kNotFound},
        LinuxCase{"DamagedHive",
                  [] {
                      testsupport::writeFile(registryDirectory() + "/HKEY_LOCAL_MACHINE.reg",
                                             "garbage\n");
                  },
                  kNotFound}),
    [](const auto& p) { return std::string(p.param.label); });

// ---- the Windows build under Wine ----

bool onPath(const std::string& program) {
    return testsupport::run({"sh", "-c", "command -v " + program}).exitCode == 0;
}

TEST(ProvcheckUnderWine, AnswersLikeOnLinux) {
    if (!std::filesystem::exists(PROVCHECK_EXE) || !onPath("wine"))
        GTEST_SKIP() << "needs wine and the MinGW-built " << PROVCHECK_EXE;
    testsupport::TempEnvironment env;
    env.set("WINEPREFIX", env.root() + "/wineprefix");
    env.set("WINEDLLOVERRIDES", "mscoree,mshtml=");
    env.set("WINEDEBUG", "-all");
    env.set("DISPLAY", std::nullopt);
    // One prefix for every case: creating it is the slow part.
    ASSERT_EQ(testsupport::run({"wine", "wineboot", "-i"}).exitCode, 0);
    auto wineReg = [](std::vector<std::string> args) {
        args.insert(args.begin(), {"wine", "reg"});
        return testsupport::run(args).exitCode;
    };
    const std::string key = std::string("HKLM\\") + kProductKey;
    // Accented paths go in through a file as regedit writes one (UTF-16LE), free of any locale.
    auto accentFile = [&](int count) {
        std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\" +
                           std::string(kProductKey) + "]\r\n\"Install Path\"=\"";
        std::string wide = "\xFF\xFE";
        for (char c : text) wide += std::string{c, '\0'};
        for (int i = 0; i < count; ++i) wide += std::string("\xE9\0", 2);
        for (char c : std::string("\"\r\n")) wide += std::string{c, '\0'};
        const std::string path = env.root() + "/accents" + std::to_string(count) + ".reg";
        testsupport::writeFile(path, wide);
        return "Z:" + path;
    };
    struct Case {
        const char* label;
        std::vector<std::vector<std::string>> regCommands;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {"key absent, Wine's own catalog", {}, kNotFound},
        {"key without Install Path", {{"add", key, "/v", "Version", "/d", "3.0", "/f"}}, kNotFound},
        {"key and value",
         {{"add", key, "/v", "Install Path", "/d", "C:\\Wraithnet", "/f"}},
         kFound},
        {"value filling the buffer",
         {{"add", key, "/v", "Install Path", "/d", std::string(259, 'p'), "/f"}},
         kFound},
        {"value too long",
         {{"add", key, "/v", "Install Path", "/d", std::string(260, 'p'), "/f"}},
         kNotFound},
        {"150 accented letters", {{"import", accentFile(150)}}, kFound},
        {"259 accented letters", {{"import", accentFile(259)}}, kFound},
        {"260 accented letters", {{"import", accentFile(260)}}, kNotFound},
        {"key deleted again", {{"delete", key, "/f"}}, kNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& command : c.regCommands) ASSERT_EQ(wineReg(command), 0);
        testsupport::RunResult r = testsupport::run({"wine", PROVCHECK_EXE});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    }
    testsupport::run({"wineserver", "-k"}); // ends this prefix's server before its folder goes
}

} // namespace
