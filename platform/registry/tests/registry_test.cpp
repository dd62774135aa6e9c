// SPDX-License-Identifier: MIT
// The registry calls against the Win32 meanings the programs rely on.
#include <gtest/gtest.h>
#include "testsupport/case_name.h"

#include <csignal>
#include <cstring>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "registry/folders.h"
#include "registry/registry.h"
#include "registry/winsock.h"
#include "support.h"

using namespace registry;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Most tests write under this key. The spelling of its last component is what the enumeration
// checks in CreateAgain expect back when nothing renamed the key.
const char* kProductKey = "Software\\Examply\\Sweepapp";
// Values set under this per-user key are mirrored as autostart entries by the Run tests.
// FreshHivesHoldTheWellKnownValues expects a fresh hive to contain this key already.
const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Fixture shared by most tests. env supplies the paths (root, hive files, autostart entries), the
// environment variables and the forced re-read that the tests rely on. The helpers check with
// EXPECT rather than ASSERT, so a failed call records a failure but still hands back a wrapper and
// lets the test go on.
class RegistryTest : public ::testing::Test {
protected:
    // Each test has its own environment, so hives, the autostart folder and variables start fresh
    // for every test.
    testsupport::TempEnvironment env;

    // Passes no class, options, security attributes or disposition; tests that need the
    // disposition call RegCreateKeyExA themselves. h starts null, so the wrapper holds null unless
    // the call filled it in.
    UniqueKey create(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS) {
        HKEY h = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, access, nullptr, &h, nullptr),
                  ERROR_SUCCESS)
            << path;
        return UniqueKey(h);
    }
    // expect lets the same helper check a refusal. Callers that expect a failure simply drop the
    // wrapper that comes back.
    UniqueKey open(HKEY root, const char* path, REGSAM access = KEY_READ,
                   LONG expect = ERROR_SUCCESS) {
        HKEY h = nullptr;
        // The path is streamed into the failure message so a failed open in a loop says which path
        // it was.
        EXPECT_EQ(RegOpenKeyExA(root, path, 0, access, &h), expect) << path;
        return UniqueKey(h);
    }
    // The size counts the terminating zero, so a 259-character text is stored as 260 bytes, which
    // QueryHonoursTheCallersBufferSize relies on.
    static LONG setString(HKEY key, const char* name, const std::string& text) {
        return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1));
    }
    // Any failure (missing value, denied access, data longer than the buffer) gives the "<absent>"
    // sentinel that tests compare against. The type is not asked for, so data of another type
    // comes back as its bytes up to the first zero.
    static std::string getString(HKEY key, const char* name) {
        // Zero-filled so that stored data without its own terminator still ends as a C string, as
        // long as it is shorter than 512 bytes.
        char buf[512] = {};
        DWORD size = sizeof buf;
        if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size) !=
            ERROR_SUCCESS)
            return "<absent>";
        return buf;
    }
};

// Checks the naming rules through one key reached by three spellings: created with a leading
// backslash, created again with other case, and opened as a parent with a third case.
TEST_F(RegistryTest, KeysAreCaseInsensitiveKeepTheirCaseAndIgnoreALeadingBackslash) {
    DWORD disposition = 0;
    HKEY raw = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "\\Software\\Examply\\Sweepapp", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &raw, &disposition),
              ERROR_SUCCESS);
    UniqueKey first(raw);
    // The leading backslash is dropped rather than read as an empty first component, so the key is
    // really made here.
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\examply\\SWEEPAPP", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &raw, &disposition),
              ERROR_SUCCESS);
    UniqueKey second(raw);
    // Only the case differs from the first call, so this call finds the key the first one made.
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    ASSERT_EQ(setString(second.get(), "id", "/opt/vex"), ERROR_SUCCESS);
    // Written through the second handle under one case, read through the first handle under
    // another: both handles reach the same value.
    EXPECT_EQ(getString(first.get(), "ID"), "/opt/vex");

    auto parent = open(HKEY_CURRENT_USER, "software\\EXAMPLY");
    char name[64];
    DWORD len = sizeof name;
    ASSERT_EQ(RegEnumKeyExA(parent.get(), 0, name, &len, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // Enumeration returns the spelling the key was created with, not the spelling used to open its
    // parent.
    EXPECT_STREQ(name, "Sweepapp");
    // On return len is the name's length without its zero, eight characters here.
    EXPECT_EQ(len, 8u);
}

// Covers three refusals: a missing key, a path with an empty component from a doubled backslash,
// and a handle value the registry never handed out.
TEST_F(RegistryTest, OpenFailsForMissingKeysAndInvalidPaths) {
    open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other Labs\\Guardware 3.0", KEY_READ, ERROR_FILE_NOT_FOUND);
    open(HKEY_LOCAL_MACHINE, "Software\\\\Microsoft", KEY_READ, ERROR_INVALID_PARAMETER);
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(std::uintptr_t{0x1234}), "x", 0, KEY_READ, &h),
              ERROR_INVALID_HANDLE);
}

// Writing under a second case overwrites the data but neither renames the value nor adds one: the
// count stays 1 and enumeration gives the first spelling.
TEST_F(RegistryTest, ValueNamesAreCaseInsensitiveAndKeepTheFirstCase) {
    auto key = create(HKEY_CURRENT_USER, kProductKey);
    ASSERT_EQ(setString(key.get(), "StartUp", "1"), ERROR_SUCCESS);
    ASSERT_EQ(setString(key.get(), "STARTUP", "0"), ERROR_SUCCESS);
    EXPECT_EQ(getString(key.get(), "startup"), "0");
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               &values, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 1u);
    char name[32];
    DWORD len = sizeof name;
    ASSERT_EQ(RegEnumValueA(key.get(), 0, name, &len, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "StartUp");
}

// Windows compares names by their upper-case forms over Unicode, one character for one: the
// pairs that are one name there are one name here, and those that are two stay two.
TEST_F(RegistryTest, NamesCompareAsWindowsUpperCasesThem) {
    // same says whether the two spellings must name one value and one key (true) or two (false).
    struct Pair {
        const char* label;
        std::string first, second;
        bool same;
    };
    // The labels say what each pair checks. The last pair shows that bytes which are not UTF-8 do
    // not stop the ASCII letters beside them from matching across case.
    const std::vector<Pair> pairs = {
        {"accented letter", "caf\xC3\xA9", "CAF\xC3\x89", true},
        {"Greek sigma", "\xCF\x83", "\xCE\xA3", true},
        {"final sigma", "\xCF\x82", "\xCE\xA3", true},
        {"Cyrillic", "\xD0\xB6", "\xD0\x96", true},
        {"full-width letter", "\xEF\xBD\x81", "\xEF\xBC\xA1", true},
        {"sharp s is not SS", "\xC3\x9F", "SS", false},
        {"dotted capital I is not i", "i", "\xC4\xB0", false},
        {"Kelvin sign is not k", "k", "\xE2\x84\xAA", false},
        {"bytes that are not UTF-8", "a\xFF", "A\xFF", true},
    };
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const Pair& p = pairs[i];
        SCOPED_TRACE(p.label);
        // Each pair gets its own sub-key, so the values and keys of earlier pairs never show up at
        // enumeration index 0 or 1 here.
        const std::string base = std::string(kProductKey) + "\\Names" + std::to_string(i);
        auto key = create(HKEY_CURRENT_USER, base.c_str());
        ASSERT_EQ(setString(key.get(), p.first.c_str(), "1"), ERROR_SUCCESS);
        ASSERT_EQ(setString(key.get(), p.second.c_str(), "2"), ERROR_SUCCESS);
        // When the names are one, the second write overwrote the first, giving "2". Otherwise the
        // first value still holds "1".
        EXPECT_EQ(getString(key.get(), p.first.c_str()), p.same ? "2" : "1");
        char name[32];
        DWORD len = sizeof name;
        ASSERT_EQ(RegEnumValueA(key.get(), 0, name, &len, nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(std::string(name), p.first); // the first writer's spelling
        len = sizeof name;
        // A second enumeration entry exists only when the two spellings made two values.
        EXPECT_EQ(RegEnumValueA(key.get(), 1, name, &len, nullptr, nullptr, nullptr, nullptr),
                  p.same ? ERROR_NO_MORE_ITEMS : ERROR_SUCCESS);
        // Deleting through the second spelling removes the shared value when the names are one,
        // and only the second value when they are two.
        EXPECT_EQ(RegDeleteValueA(key.get(), p.second.c_str()), ERROR_SUCCESS);
        EXPECT_EQ(getString(key.get(), p.first.c_str()), p.same ? "<absent>" : "1");
        // Keys too, and the hive file read afresh agrees.
        DWORD disposition = 0;
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExA(key.get(), p.first.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &h, &disposition),
                  ERROR_SUCCESS);
        RegCloseKey(h);
        // Forces the comparison below to run against names loaded from the file rather than
        // against names still held in memory.
        env.forceReread();
        ASSERT_EQ(RegCreateKeyExA(key.get(), p.second.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &h, &disposition),
                  ERROR_SUCCESS);
        RegCloseKey(h);
        // The disposition tells whether the second spelling found the sub-key made under the
        // first.
        EXPECT_EQ(disposition, p.same ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY);
    }
}

// Every type survives the file: set, make the next call read the file itself, read back.
struct TypeCase {
    // Used as the value name and, through the name generator below, as the test's name.
    const char* label;
    // Any DWORD is accepted as a type, including codes that are not REG_ constants.
    DWORD type;
    std::vector<BYTE> data;
};

// Parameterised form of the fixture; each TypeCase becomes one test.
class ValueTypes : public RegistryTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(ValueTypes, RoundTripThroughTheHiveFile) {
    const TypeCase& c = GetParam();
    {
        // The write sits in its own scope, so its handle is closed before the forced re-read.
        auto key = create(HKEY_CURRENT_USER, kProductKey);
        ASSERT_EQ(RegSetValueExA(key.get(), c.label, 0, c.type, c.data.data(),
                                 static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS);
    }
    env.forceReread();
    auto key = open(HKEY_CURRENT_USER, kProductKey);
    DWORD type = 0, size = 0;
    // The first query passes no buffer and learns only the size. The second reads exactly that
    // many bytes, so the bytes must come back unchanged and no zero may be added.
    ASSERT_EQ(RegQueryValueExA(key.get(), c.label, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    std::vector<BYTE> back(size);
    ASSERT_EQ(RegQueryValueExA(key.get(), c.label, nullptr, &type, back.data(), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(back, c.data);
}

std::vector<BYTE> bytes(const std::string& s) {
    // Keeps every byte and adds no terminator, for the unterminated REG_SZ case.
    return {s.begin(), s.end()};
}
// A literal's bytes without the zero the compiler adds (an explicit "\0" at the end stays).
template <std::size_t N>
std::vector<BYTE> lit(const char (&s)[N]) {
    // N counts the compiler's zero, so N - 1 drops just that byte. lit("a\0bb\0\0") has N = 7 and
    // gives six bytes ending in two zeros, which is how a REG_MULTI_SZ ends.
    return {s, s + N - 1};
}

// The cases cover strings without a terminator, strings that are not UTF-8, a REG_DWORD of only
// two bytes, empty binary data, a type code outside the REG_ constants and the default value,
// whose name is empty. The generator renames the empty label because gtest rejects empty test
// names.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, ValueTypes,
    ::testing::Values(TypeCase{"sz", REG_SZ, lit("C:\\Program Files\\x \"q\"\0")},
                      TypeCase{"sz_unterminated", REG_SZ, bytes("no zero")},
                      TypeCase{"sz_lines", REG_SZ, lit("two\r\nlines\0")},
                      TypeCase{"sz_utf8", REG_SZ, lit("Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8D\xB2\0")},
                      TypeCase{"expand", REG_EXPAND_SZ, lit("%WINDIR%\\x\0")},
                      TypeCase{"expand_not_utf8", REG_EXPAND_SZ, lit("\xFF\xC3(\0")},
                      TypeCase{"multi", REG_MULTI_SZ, lit("a\0bb\0\0")},
                      TypeCase{"dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
                      TypeCase{"dword_short", REG_DWORD, {0x01, 0x02}},
                      TypeCase{"qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 0x80}},
                      TypeCase{"binary", REG_BINARY, std::vector<BYTE>(200, 0xAB)},
                      TypeCase{"binary_empty", REG_BINARY, {}}, TypeCase{"none", REG_NONE, {0}},
                      TypeCase{"raw_code", 0x1234, {0, 0, 0, 0, 0, 0x40, 0xE2, 0x40}},
                      TypeCase{"", REG_SZ, lit("default\0")}),
    [](const auto& p) { return std::string(*p.param.label ? p.param.label : "default"); });

// A 260-byte value is read with buffers smaller than, equal to and larger than its size. Then the
// null-buffer and null-size forms are checked, and a missing name.
TEST_F(RegistryTest, QueryHonoursTheCallersBufferSize) {
    auto key = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other Labs\\Guardware 3.0");
    const std::string path(259, 'p'); // 260 bytes with its zero
    ASSERT_EQ(setString(key.get(), "Install Path", path), ERROR_SUCCESS);
    struct Case {
        DWORD size;
        LONG expect;
    };
    // 0 and 259 are too small by all and by one byte; 260 fits exactly; 300 leaves room over.
    for (Case c : {Case{0, ERROR_MORE_DATA}, Case{259, ERROR_MORE_DATA}, Case{260, ERROR_SUCCESS},
                   Case{300, ERROR_SUCCESS}}) {
        SCOPED_TRACE(c.size);
        // Filled with 0xEE, so a buffer the call left alone can be told from one it wrote.
        std::vector<BYTE> buf(400, 0xEE);
        DWORD size = c.size;
        EXPECT_EQ(RegQueryValueExA(key.get(), "Install Path", nullptr, nullptr, buf.data(), &size),
                  c.expect);
        EXPECT_EQ(size, 260u); // on failure too: the length needed
        EXPECT_EQ(buf[0],
                  c.expect == ERROR_SUCCESS ? BYTE('p') : BYTE(0xEE)); // untouched on failure
    }
    DWORD size = 0;
    // With no buffer the call only reports the size, and that counts as success.
    EXPECT_EQ(RegQueryValueExA(key.get(), "Install Path", nullptr, nullptr, nullptr, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 260u);
    BYTE b;
    // A buffer without a size pointer is refused, because the call could not know how much it may
    // write.
    EXPECT_EQ(RegQueryValueExA(key.get(), "Install Path", nullptr, nullptr, &b, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(key.get(), "Missing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
}

// Access belongs to each handle, not to the key. A read handle cannot set a value and a write
// handle cannot query one, yet the read handle sees what the write handle stored.
TEST_F(RegistryTest, HandlesKeepTheirAccess) {
    create(HKEY_CURRENT_USER, kProductKey);
    auto reading = open(HKEY_CURRENT_USER, kProductKey, KEY_READ);
    EXPECT_EQ(setString(reading.get(), "x", "1"), ERROR_ACCESS_DENIED);
    auto writing = open(HKEY_CURRENT_USER, kProductKey, KEY_WRITE);
    ASSERT_EQ(setString(writing.get(), "x", "1"), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(writing.get(), "x", nullptr, nullptr, nullptr, &size),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(getString(reading.get(), "x"), "1");
}

// Covers value deletion, the refusal to delete a key that has sub-keys, tree deletion and what a
// handle to a deleted key can still do. Then it empties a key through its own handle and deletes
// it by the empty path.
TEST_F(RegistryTest, DeletingValuesAndKeys) {
    auto key = create(HKEY_CURRENT_USER, "Software\\Examply\\Mantelo\\Deep\\Deeper");
    ASSERT_EQ(setString(key.get(), "v", "1"), ERROR_SUCCESS);
    // Value names are matched without regard to case on deletion too, so the second delete finds
    // nothing.
    EXPECT_EQ(RegDeleteValueA(key.get(), "V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key.get(), "v"), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Examply\\Mantelo"),
              ERROR_ACCESS_DENIED); // has sub-keys
    // Tree deletion takes a path of another case and removes the key with all its sub-keys; the
    // parent stays, as the open two lines on shows.
    EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "software\\examply\\mantelo"), ERROR_SUCCESS);
    open(HKEY_CURRENT_USER, "Software\\Examply\\Mantelo", KEY_READ, ERROR_FILE_NOT_FOUND);
    open(HKEY_CURRENT_USER, "Software\\Examply");
    EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Examply\\Mantelo"),
              ERROR_FILE_NOT_FOUND);
    // A handle outlives its key but can do nothing with it.
    EXPECT_EQ(setString(key.get(), "v", "1"), ERROR_KEY_DELETED);
    // The empty path names the root itself, which may not be deleted.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);

    auto q = create(HKEY_CURRENT_USER, "Software\\Examply\\Harrowix\\Sub");
    ASSERT_EQ(setString(q.get(), "a", "1"), ERROR_SUCCESS);
    auto h = open(HKEY_CURRENT_USER, "Software\\Examply\\Harrowix", KEY_ALL_ACCESS);
    ASSERT_EQ(setString(h.get(), "b", "1"), ERROR_SUCCESS);
    // A null sub-key removes every value and sub-key under the handle but leaves the key it names.
    EXPECT_EQ(RegDeleteTreeA(h.get(), nullptr), ERROR_SUCCESS); // empties, keeps the key
    // Starts at 9 so that a call which wrote nothing cannot pass as a zero count.
    DWORD subKeys = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKeyA(h.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                               &values, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);
    // With the key now empty, the empty path deletes the very key the handle refers to.
    EXPECT_EQ(RegDeleteKeyA(h.get(), ""), ERROR_SUCCESS);
    open(HKEY_CURRENT_USER, "Software\\Examply\\Harrowix", KEY_READ, ERROR_FILE_NOT_FOUND);
}

// Sub-keys are listed in case-insensitive name order, not in creation order, while values keep the
// order they were set in. RegQueryInfoKeyA gives the lengths of the longest names and data.
TEST_F(RegistryTest, EnumerationOrderAndSizes) {
    auto key = create(HKEY_CURRENT_USER, "Software\\Enum");
    for (const char* sub : {"beta", "Alpha", "gamma", "ALPHA2"}) create(key.get(), sub);
    for (const char* v : {"zeta", "Eta", "alpha"})
        ASSERT_EQ(setString(key.get(), v, v), ERROR_SUCCESS);
    std::vector<std::string> keys, values;
    char name[16];
    DWORD len;
    // Enumerates until ERROR_NO_MORE_ITEMS. len is reset before each call because each call
    // overwrites it with the returned name's length.
    for (DWORD i = 0;; ++i) {
        len = sizeof name;
        LONG rc = RegEnumKeyExA(key.get(), i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        keys.emplace_back(name);
    }
    for (DWORD i = 0;; ++i) {
        len = sizeof name;
        DWORD type = 0;
        LONG rc = RegEnumValueA(key.get(), i, name, &len, nullptr, &type, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        EXPECT_EQ(type, REG_SZ);
        values.emplace_back(name);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "ALPHA2", "beta", "gamma"}));
    EXPECT_EQ(values, (std::vector<std::string>{"zeta", "Eta", "alpha"}));
    // Index 3 in the sorted list is the five-letter key, so a buffer of 5 lacks room for its zero.
    len = 5; // "gamma" needs 6 with its zero
    EXPECT_EQ(RegEnumKeyExA(key.get(), 3, name, &len, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    DWORD subKeys, maxSub, count, maxName, maxData;
    ASSERT_EQ(RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr,
                               &count, &maxName, &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 4u);
    // The longest sub-key name has six characters; like the value name length below, it is counted
    // without a zero.
    EXPECT_EQ(maxSub, 6u);
    EXPECT_EQ(count, 3u);
    // The longest value name has five characters.
    EXPECT_EQ(maxName, 5u);
    EXPECT_EQ(maxData, 6u); // "alpha" with its zero
}

TEST_F(RegistryTest, ClosingUnknownHandlesFails) {
    // release takes the handle out of the wrapper, so the wrapper's destructor will not close it a
    // second time after the test does.
    HKEY h = create(HKEY_CURRENT_USER, kProductKey).release();
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);
    // Closing a predefined root handle is accepted as a no-op success.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

// The XDG user-dirs file is written before the first registry call, so the hive created by that
// call takes its Desktop folder from it, with $HOME replaced by the environment's home folder.
TEST_F(RegistryTest, FreshHivesHoldTheWellKnownValues) {
    writeFile(env.root() + "/config/user-dirs.dirs",
              "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    auto cv = open(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion");
    EXPECT_EQ(getString(cv.get(), "ProgramFilesDir"), env.root() + "/home/.local/opt");
    auto shell = open(HKEY_CURRENT_USER,
                      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
    EXPECT_EQ(getString(shell.get(), "Desktop"), env.root() + "/home/Schreibtisch");
    EXPECT_EQ(getString(shell.get(), "Programs"), env.root() + "/data/applications");
    // blockapp opens the Run key without creating it, so a fresh hive must have it.
    open(HKEY_CURRENT_USER, kRunKey, KEY_WRITE);
    // The hive text has CR LF line breaks, and the shell-folder values sit in the file itself
    // rather than being produced only when read.
    EXPECT_NE(testsupport::readRegText(env.hive("HKEY_CURRENT_USER")).find("\r\n\"Programs\"="),
              std::string::npos);
}

TEST_F(RegistryTest, DesktopDefaultsToTheHomeDesktop) {
    auto shell = open(HKEY_CURRENT_USER,
                      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
    // With no user-dirs file, Desktop falls back to the Desktop folder in home.
    EXPECT_EQ(getString(shell.get(), "Desktop"), env.root() + "/home/Desktop");
}

TEST_F(RegistryTest, DefaultFolderFollowsXdgDataHome) {
    // Unsetting REGISTRY_DIR makes the folder follow the data home, and the first write puts the
    // hive for each root in a file named after that root.
    env.set("REGISTRY_DIR", std::nullopt);
    EXPECT_EQ(registryDirectory(), env.root() + "/data/registry");
    create(HKEY_CURRENT_USER, kProductKey);
    EXPECT_TRUE(std::filesystem::exists(env.root() + "/data/registry/HKEY_CURRENT_USER.reg"));
}

// WINDIR falls back to a folder under the data home and loses a trailing slash. The temp folder
// takes the first of TMP, TEMP and TMPDIR that is set and not empty, falls back to /tmp, and
// always ends with one slash.
TEST_F(RegistryTest, WindowsAndTempFolders) {
    struct Case {
        std::optional<std::string> windir, tmp, temp, tmpdir;
        std::string windows, temporary;
    };
    const std::string data = env.root() + "/data";
    for (const Case& c :
         {Case{std::nullopt, std::nullopt, std::nullopt, std::nullopt, data + "/windows", "/tmp/"},
          Case{"/w", "/a", "/b", "/c", "/w", "/a/"}, Case{"/w/", "", "/b/", "/c", "/w", "/b/"},
          Case{std::nullopt, std::nullopt, std::nullopt, "/c", data + "/windows", "/c/"}}) {
        env.set("WINDIR", c.windir);
        env.set("TMP", c.tmp);
        env.set("TEMP", c.temp);
        env.set("TMPDIR", c.tmpdir);
        EXPECT_EQ(windowsFolder(), c.windows);
        EXPECT_EQ(tempFolder(), c.temporary);
    }
}

// ---- the hive file ----

std::string deepPath(std::size_t levels) {
    std::string p;
    // Components are joined by backslashes, so deepPath(3) is "k\k\k" and deepPath(n) is a key n
    // levels deep.
    for (std::size_t i = 0; i < levels; ++i) p += (i ? "\\k" : "k");
    return p;
}

// Key paths may be at most 512 levels deep, components at most 255 characters (counted as
// characters, not UTF-8 bytes), and value names at most 16383 characters. A line break is refused
// anywhere in a name.
TEST_F(RegistryTest, WindowsLimitsOnDepthAndNames) {
    struct Case {
        const char* label;
        std::string path;
        LONG expect;
    };
    std::string accents;
    for (int i = 0; i < 255; ++i) accents += "\xC3\xA9"; // 255 characters in 510 bytes
    for (const Case& c :
         {Case{"512 levels", deepPath(512), ERROR_SUCCESS},
          Case{"513 levels", deepPath(513), ERROR_INVALID_PARAMETER},
          Case{"75,000 levels", deepPath(75000), ERROR_INVALID_PARAMETER},
          Case{"255 characters", std::string(255, 'n'), ERROR_SUCCESS},
          Case{"256 characters", std::string(256, 'n'), ERROR_INVALID_PARAMETER},
          Case{"255 two-byte characters", accents, ERROR_SUCCESS},
          Case{"a line break, which no hive line could hold", "a\nb", ERROR_INVALID_PARAMETER}}) {
        SCOPED_TRACE(c.label);
        HKEY h = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, c.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &h, nullptr),
                  c.expect);
        RegCloseKey(h);
    }
    // The depth counts from the root, not from the handle.
    auto deep = open(HKEY_CURRENT_USER, deepPath(500).c_str(), KEY_ALL_ACCESS);
    HKEY h = nullptr;
    // The handle sits 500 levels down, so 12 more reach 512 and 13 more would reach 513.
    EXPECT_EQ(RegCreateKeyExA(deep.get(), deepPath(12).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
    EXPECT_EQ(RegCreateKeyExA(deep.get(), deepPath(13).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &h, nullptr),
              ERROR_INVALID_PARAMETER);
    auto key = create(HKEY_CURRENT_USER, kProductKey);
    EXPECT_EQ(setString(key.get(), std::string(16383, 'v').c_str(), "x"), ERROR_SUCCESS);
    EXPECT_EQ(setString(key.get(), std::string(16384, 'v').c_str(), "x"), ERROR_INVALID_PARAMETER);
    // The deepest tree there may be is written and read back whole.
    env.forceReread();
    // Opening the 512-level key after the re-read proves that the file held the whole chain.
    open(HKEY_CURRENT_USER, deepPath(512).c_str());
}

TEST(AnsiText, OneByteACharacterAsWindowsAnsiCallsGiveIt) {
    for (const auto& [utf8, ansi] : std::vector<std::pair<std::string, std::string>>{
             {"C:\\Guardware", "C:\\Guardware"},
             {"caf\xC3\xA9", "caf\xE9"},           // Latin-1 range
             {"\xE2\x82\xAC\xC5\xA0", "\x80\x8A"}, // Windows-1252's own 0x80..0x9F
             {"\xC4\x80", "?"},                    // not in the code page
             {"\xF0\x9F\x8D\xB2", "??"},           // two UTF-16 units
             {"a\xED\xA0\x80"
              "b",
              "a?b"},               // a lone surrogate: one unit, one '?'
             {"a\xFF", "a\xFF"}}) { // not UTF-8: kept
        // Each UTF-16 unit becomes one byte: the code-page byte where there is one, and '?' where
        // there is none. Input that is not UTF-8 passes through byte for byte.
        EXPECT_EQ(ansiFromUtf8(utf8), ansi) << utf8;
    }
}

TEST_F(RegistryTest, HiveFilesAreWrittenAsRegeditWritesAndEarlierOnesStillRead) {
    auto key = create(HKEY_CURRENT_USER, kProductKey);
    // The data holds a backslash, a CR and an LF, which the file must escape.
    ASSERT_EQ(setString(key.get(), "caf\xC3\xA9", "%APPDATA%\\x\r\ny"), ERROR_SUCCESS);
    const std::string text = testsupport::readRegText(env.hive("HKEY_CURRENT_USER"));
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER]\r\n", 0),
              0u);
    // In the file the backslash is doubled and the CR and LF appear as the escapes \r and \n, so
    // each value stays on one line.
    EXPECT_NE(text.find("\r\n\"caf\xC3\xA9\"=\"%APPDATA%\\\\x\\r\\ny\"\r\n"), std::string::npos)
        << text;
    // A hive in the UTF-8 form of earlier versions, and one in REGEDIT4's Windows-1252.
    for (const std::string& old :
         {std::string("Windows Registry Editor Version "
                      "5.00\n\n[HKEY_LOCAL_MACHINE\\S]\n\"caf\xC3\xA9\"=\"\xE2\x82\xAC\"\n"),
          std::string("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\S]\r\n\"caf\xE9\"=\"\x80\"\r\n")}) {
        // Each old-form file replaces the machine hive in turn, and both must give the same UTF-8
        // name and data.
        writeFile(env.hive("HKEY_LOCAL_MACHINE"), old);
        auto s = open(HKEY_LOCAL_MACHINE, "S");
        EXPECT_EQ(getString(s.get(), "caf\xC3\xA9"), "\xE2\x82\xAC");
    }
}

// The parameter pairs a hive text with the line number its error must name.
class DamagedHive : public RegistryTest,
                    public ::testing::WithParamInterface<std::pair<std::string, int>> {};

// A damaged hive refuses both reads and writes with ERROR_BADDB and names the file and line in
// RegLastErrorText. It also makes the Winsock catalog, which is kept in the machine hive, fail
// with WSANO_RECOVERY. The file is left byte for byte as it was.
TEST_P(DamagedHive, IsRefusedWithItsLineAndNeverOverwritten) {
    const auto& [text, line] = GetParam();
    const std::string path = env.hive("HKEY_LOCAL_MACHINE");
    writeFile(path, text);
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &h), ERROR_BADDB);
    const std::string message = RegLastErrorText();
    // The message must contain the path, a colon, the line number and another colon.
    EXPECT_NE(message.find(path + ":" + std::to_string(line) + ":"), std::string::npos) << message;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &h, nullptr),
              ERROR_BADDB);
    int err = 0;
    DWORD len = 0;
    EXPECT_EQ(WSCEnumProtocols(nullptr, nullptr, &len, &err), SOCKET_ERROR);
    EXPECT_EQ(err, WSANO_RECOVERY);
    // A write refused on a damaged hive must not rewrite the file, so whatever it holds can still
    // be recovered by hand.
    EXPECT_EQ(readFile(path), text);
    // The other hive is unaffected.
    create(HKEY_CURRENT_USER, kProductKey);
}

// The cases include an empty file, an unknown header, a bad hex digit, a value before any key, an
// unclosed key line, a key deletion in a hive written whole, an unclosed string, a continuation at
// the end of the file and a root that does not belong to this hive. The rest are labelled where
// they stand.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedHive,
    ::testing::Values(
        std::make_pair("", 1), std::make_pair("REGEDIT5\n[HKEY_LOCAL_MACHINE]\n", 1),
        std::make_pair("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software]\n"
                       "\"a\"=\"1\"\n\"b\"=hex:0g\n",
                       5),
        std::make_pair("Windows Registry Editor Version 5.00\n\"a\"=dword:1\n", 2),
        std::make_pair("Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Software\n", 2),
        std::make_pair("Windows Registry Editor Version 5.00\n[-HKEY_LOCAL_MACHINE\\Software]\n",
                       2),
        std::make_pair("Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\S]\n\"a\"=\"x\n",
                       3),
        std::make_pair("Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\S]\n"
                       "\"a\"=hex:01,\\\n",
                       3),
        std::make_pair("Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\S]\n", 2),
        // cut short on a token boundary: inside a dword, or after a continued line
        std::make_pair(
            "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\S]\n\"a\"=dword:1234\n", 3),
        std::make_pair(
            "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\S]\n\"a\"=hex:01,\\\n\n",
            3),
        // changes appended to a hive that are not as its writers append them: a deletion
        // outside a change, an end line of another length, an end without a beginning, a
        // change inside another, a bad line in a complete change
        std::make_pair("Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\S]\n\n"
                       "[HKEY_LOCAL_MACHINE\\S]\n\"a\"=-\n",
                       5),
        std::make_pair("Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\S]\n"
                       ";[change]\n[HKEY_LOCAL_MACHINE\\S]\n;[end of change: 99 bytes]\n",
                       5),
        std::make_pair("Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\S]\n"
                       ";[end of change: 0 bytes]\n",
                       3),
        std::make_pair("Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\S]\n"
                       ";[change]\n;[change]\n",
                       4),
        std::make_pair("Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\S]\n"
                       ";[change]\n[HKEY_LOCAL_MACHINE\\S]\n\"a\"=bogus\n"
                       ";[end of change: 41 bytes]\n",
                       5),
        // beyond Windows' limits: a 256-character name
        std::make_pair("Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\" +
                           std::string(256, 'k') + "]\n",
                       2)),
    [](const auto& p) {
        // The hive texts cannot serve as test names, so each case is named by its index and
        // expected line.
        return "damage" + std::to_string(p.index) + "_line" + std::to_string(p.param.second);
    });

// ---- changes appended to a hive ----

// A hive as written whole, and one change appended to it the way its writers append one: the
// end line gives the change's length in UTF-16 bytes up to that line.
const std::string kWholeHive =
    "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER]\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software]\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Examply]\r\n\"keep\"=\"base\"\r\n\"over\"=\"base\"\r\n"
    "\"gone\"=\"base\"\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Examply\\Old]\r\n\"x\"=dword:00000001\r\n\r\n";
// One change against kWholeHive: it overwrites one value, deletes one, deletes the Old key and
// makes a New key with a value.
const std::string kChangeBody =
    "[HKEY_CURRENT_USER\\Software\\Examply]\r\n\"over\"=\"tail\"\r\n\"gone\"=-\r\n\r\n"
    "[-HKEY_CURRENT_USER\\Software\\Examply\\Old]\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Examply\\New]\r\n\"y\"=\"new\"\r\n\r\n";

// Wraps body between the begin line and an end line whose byte count assumes two bytes a
// character, which holds for the ASCII bodies here. With an empty body the begin line's 11
// characters give "end of change: 22 bytes". extra is added to that count.
std::string appended(const std::string& body, std::size_t extra = 0) {
    const std::string begin = ";[change]\r\n";
    return begin + body +
           ";[end of change: " + std::to_string(2 * (begin.size() + body.size()) + extra) +
           " bytes]\r\n";
}

// Two changes appended to the whole hive are applied in order. The second overwrites the value the
// first gave New and makes Old again, which the first had deleted, so Old comes back with none of
// its former values.
TEST_F(RegistryTest, AppendedChangesReadAsTheHiveTheyMergeInto) {
    testsupport::writeRegText(
        env.hive("HKEY_CURRENT_USER"),
        kWholeHive + appended(kChangeBody) +
            appended("[HKEY_CURRENT_USER\\Software\\Examply\\New]\r\n\"y\"=\"newer\"\r\n\r\n"
                     "[HKEY_CURRENT_USER\\Software\\Examply\\Old]\r\n\r\n"));
    auto key = open(HKEY_CURRENT_USER, "Software\\Examply");
    EXPECT_EQ(getString(key.get(), "keep"), "base");
    EXPECT_EQ(getString(key.get(), "over"), "tail");
    EXPECT_EQ(getString(key.get(), "gone"), "<absent>");
    auto fresh = open(HKEY_CURRENT_USER, "Software\\Examply\\New");
    EXPECT_EQ(getString(fresh.get(), "y"), "newer");
    // The key deleted and made again is empty.
    auto old = open(HKEY_CURRENT_USER, "Software\\Examply\\Old");
    EXPECT_EQ(getString(old.get(), "x"), "<absent>");
}

// A writer stopped part way through an append leaves a change without its end line: whereever it
// stopped, the hive reads as before, and the next write leaves a hive holding both.
TEST_F(RegistryTest, AChangeCutShortAnywhereReadsAsTheHiveBeforeIt) {
    const std::string path = env.hive("HKEY_CURRENT_USER");
    // The byte order mark FF FE followed by wideText's encoding gives the UTF-16 form the
    // appended-change tests work with.
    const std::string whole = "\xFF\xFE" + testsupport::wideText(kWholeHive);
    const std::string change = testsupport::wideText(appended(kChangeBody));
    // Every proper prefix of the change is tried, including odd lengths that split a two-byte
    // character, and each must read as the hive without the change.
    for (std::size_t cut = 0; cut < change.size(); ++cut) {
        SCOPED_TRACE(cut);
        writeFile(path, whole + change.substr(0, cut));
        env.forceReread();
        auto key = open(HKEY_CURRENT_USER, "Software\\Examply");
        ASSERT_TRUE(key) << RegLastErrorText();
        EXPECT_EQ(getString(key.get(), "over"), "base");
        EXPECT_EQ(getString(key.get(), "gone"), "base");
        open(HKEY_CURRENT_USER, "Software\\Examply\\Old");
        open(HKEY_CURRENT_USER, "Software\\Examply\\New", KEY_READ, ERROR_FILE_NOT_FOUND);
        // Read, the file is cut back to before the change: at most a part of its first line
        // without its line break, a comment to any reader, is left.
        const std::string left = readFile(path);
        // What may remain after the read is the whole hive plus less than the change's first line,
        // as the comment above says.
        EXPECT_LT(left.size(), whole.size() + testsupport::wideText(";[change]\r\n").size());
        EXPECT_EQ(left, (whole + change).substr(0, left.size()));
    }
    // After the last cut, a write appends after what the read left, and the re-read shows the new
    // value while the interrupted change stays lost.
    auto key = open(HKEY_CURRENT_USER, "Software\\Examply", KEY_ALL_ACCESS);
    ASSERT_EQ(setString(key.get(), "later", "1"), ERROR_SUCCESS);
    env.forceReread();
    EXPECT_EQ(getString(key.get(), "later"), "1");
    EXPECT_EQ(getString(key.get(), "over"), "base");
    const std::string text = testsupport::readRegText(path);
    EXPECT_EQ(text.find("\"tail\""), std::string::npos) << text;
}

// The file as a writer killed during its append leaves it: the hive as it wrote it, then the start
// of its next change, cut inside a value's data continued over several lines. A program given
// that file (regedit on Windows) would apply the change's complete lines, so the next reader here
// cuts it off again; not while a writer holds the lock, which may be that very append.
TEST_F(RegistryTest, AChangeCutShortIsCutOffByTheNextReaderUnlessAWriterIsAtWork) {
    // The hive is first given a binary value, so that setting it again yields a small appended
    // change whose data runs over continued lines.
    auto key = create(HKEY_CURRENT_USER, kProductKey, KEY_ALL_ACCESS);
    const std::vector<BYTE> first(100, 0x11), second(100, 0x22);
    auto setBinary = [&](const std::vector<BYTE>& data) {
        return RegSetValueExA(key.get(), "data", 0, REG_BINARY, data.data(),
                              static_cast<DWORD>(data.size()));
    };
    ASSERT_EQ(setBinary(first), ERROR_SUCCESS);
    const std::string path = env.hive("HKEY_CURRENT_USER");
    const std::string before = readFile(path);
    ASSERT_EQ(setBinary(second), ERROR_SUCCESS);
    // The bytes the second write appended, which must start with the change marker.
    const std::string block = readFile(path).substr(before.size());
    ASSERT_EQ(block.find(testsupport::wideText(";[change]")), 0u);
    // Up to the end of the value's first line, which a continuation ends.
    const std::size_t cut = block.find(testsupport::wideText("\\\r\n"));
    ASSERT_NE(cut, std::string::npos);
    // cut + 6 keeps the three two-byte characters of the backslash and line break, so the torn
    // file ends just after the value's first continued line.
    const std::string torn = before + block.substr(0, cut + 6);
    // Each read-back forces a re-read of the file and returns the value's bytes trimmed to the
    // size the query reports.
    auto readBack = [&] {
        env.forceReread();
        DWORD size = 0;
        std::vector<BYTE> data(200);
        size = static_cast<DWORD>(data.size());
        EXPECT_EQ(RegQueryValueExA(key.get(), "data", nullptr, nullptr, data.data(), &size),
                  ERROR_SUCCESS);
        data.resize(size);
        return data;
    };

    writeFile(path, torn);
    // Taking the exclusive flock on the hive's lock file puts the test in the place of a writer
    // still at work.
    const int lock = ::open((env.root() + "/registry/.HKEY_CURRENT_USER.lock").c_str(), O_RDWR);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    // With the lock held, the reader ignores the torn change but leaves the file as it is.
    EXPECT_EQ(readBack(), first);
    EXPECT_EQ(readFile(path), torn) << "cut while a writer holds the lock";
    ::close(lock);

    EXPECT_EQ(readBack(), first);
    // Once the lock is free, the next reader cuts the file back to the hive as it was before the
    // change.
    EXPECT_EQ(readFile(path), before);
    // The next change goes on from there.
    ASSERT_EQ(setBinary(second), ERROR_SUCCESS);
    EXPECT_EQ(readBack(), second);
}

// Small changes are appended until they pass a bound (a share of the hive, at least 8 KiB), then
// the next one writes the hive whole: what a reader reads besides the hive's text stays small.
TEST_F(RegistryTest, AppendedChangesAreWrittenWholeOncePastTheirBound) {
    auto key = create(HKEY_CURRENT_USER, kProductKey, KEY_ALL_ACCESS);
    // The marker is searched for in UTF-16 because the file is stored in that form.
    const std::string marker = testsupport::wideText(";[change]");
    bool rewritten = false;
    std::size_t longest = 0;
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(setString(key.get(), ("value" + std::to_string(i)).c_str(), "x"), ERROR_SUCCESS);
        const std::string file = readFile(env.hive("HKEY_CURRENT_USER"));
        // Where the first marker is found, the whole-written part ends, and the appended tail
        // begins.
        const std::size_t first = file.find(marker);
        if (first == std::string::npos) {
            // A file without a marker after any write but the first means the last write rewrote
            // the hive whole.
            rewritten = rewritten || i > 0;
            continue;
        }
        const std::size_t tail = file.size() - first;
        longest = std::max(longest, tail);
        // The tail may reach the larger of 8 KiB and half the whole part: with a 40,000-byte whole
        // part the bound is 20,000 bytes.
        EXPECT_LE(tail, std::max<std::size_t>(8 * 1024, first / 2)) << i;
    }
    EXPECT_TRUE(rewritten);
    EXPECT_GT(longest, 0u);
    env.forceReread();
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(getString(key.get(), ("value" + std::to_string(i)).c_str()), "x") << i;
}

// A large hive takes a share of its size in appended changes before it is written whole again,
// so that the rewrite is paid for by as many changes whatever its size; the share stays small, so
// that a reader of one key reads little besides it.
TEST_F(RegistryTest, ALargeHiveIsWrittenWholeOncePerShareOfItsSize) {
    auto key = create(HKEY_CURRENT_USER, kProductKey, KEY_ALL_ACCESS);
    // Six million characters make the hive large enough that its share, not the 8 KiB floor,
    // decides the bound. The assertion below checks that the file holds more than twelve million
    // bytes.
    ASSERT_EQ(setString(key.get(), "big", std::string(6 * 1000 * 1000, 'x')), ERROR_SUCCESS);
    const std::string path = env.hive("HKEY_CURRENT_USER");
    const std::uintmax_t base = std::filesystem::file_size(path); // written whole: too large
    ASSERT_GT(base, 12u * 1000 * 1000);
    const std::string data(2000, 'y'); // a few KiB a change, so that few changes pass the bound
    std::uintmax_t longest = 0;
    int i = 0;
    for (; i < 1000; ++i) {
        ASSERT_EQ(setString(key.get(), ("value" + std::to_string(i)).c_str(), data), ERROR_SUCCESS);
        const std::uintmax_t size = std::filesystem::file_size(path);
        // A file smaller than base plus the longest tail seen means the tail was folded into a
        // whole rewrite, which ends the loop with i at the write that caused it.
        if (size < base + longest) break; // written whole again
        longest = size - base;
    }
    EXPECT_LT(i, 1000) << "never written whole";
    EXPECT_GT(longest, 128u * 1024);
    // The tail stays under a sixty-fourth of the hive: about 187,500 bytes for a 12,000,000-byte
    // base.
    EXPECT_LE(longest, base / 64);
    env.forceReread();
    // Checks the first value and the one whose write triggered the rewrite; each is 2000
    // characters plus its zero.
    for (int k : {0, i}) {
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExA(key.get(), ("value" + std::to_string(k)).c_str(), nullptr,
                                   nullptr, nullptr, &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(size, data.size() + 1) << k;
    }
}

// The process that appends a change knows what the hive holds afterwards: its next read is
// answered from what it knows, not by reading the whole hive again, and gives what a reader of the
// file gets. To see that, the hive's first line is broken behind its back after each change,
// keeping the file's size and time: a read of the file would refuse it.
TEST_F(RegistryTest, ItsOwnAppendsAreKnownWithoutReadingTheHiveAgain) {
    auto key = create(HKEY_CURRENT_USER, kProductKey, KEY_ALL_ACCESS);
    auto sub = create(HKEY_CURRENT_USER, (std::string(kProductKey) + "\\Sub").c_str());
    ASSERT_EQ(setString(key.get(), "kept", "1"), ERROR_SUCCESS);
    ASSERT_EQ(setString(key.get(), "gone", "1"), ERROR_SUCCESS);
    // The values of both keys, in order, as name=data lines.
    auto values = [&] {
        std::string out;
        for (HKEY h : {key.get(), sub.get()}) {
            for (DWORD i = 0;; ++i) {
                char name[64], data[64] = {};
                DWORD nameLength = sizeof name, size = sizeof data;
                LONG rc = RegEnumValueA(h, i, name, &nameLength, nullptr, nullptr,
                                        reinterpret_cast<BYTE*>(data), &size);
                if (rc == ERROR_NO_MORE_ITEMS) break;
                if (rc != ERROR_SUCCESS) return "error " + std::to_string(rc);
                out += std::string(name) + "=" + data + "\n";
            }
            out += "--\n";
        }
        return out;
    };
    struct Step {
        const char* name;
        std::function<LONG()> change;
        std::string expected;
    };
    const Step steps[] = {
        {"new value", [&] { return setString(key.get(), "new", "2"); },
         "kept=1\ngone=1\nnew=2\n--\n--\n"},
        {"value changed through another spelling",
         [&] { return setString(key.get(), "KEPT", "3"); }, "kept=3\ngone=1\nnew=2\n--\n--\n"},
        {"value deleted", [&] { return RegDeleteValueA(key.get(), "gone"); },
         "kept=3\nnew=2\n--\n--\n"},
        {"default value", [&] { return setString(key.get(), "", "d"); },
         "kept=3\nnew=2\n=d\n--\n--\n"},
        {"value of a sub-key", [&] { return setString(sub.get(), "s", "4"); },
         "kept=3\nnew=2\n=d\n--\ns=4\n--\n"},
    };
    const std::string path = env.hive("HKEY_CURRENT_USER");
    const std::string marker = testsupport::wideText(";[change]");
    // Counts the appended change blocks in the file, so each step can check that its change was
    // appended and not written whole.
    auto blocks = [&] {
        const std::string file = readFile(path);
        std::size_t n = 0;
        for (std::size_t at = file.find(marker); at != std::string::npos;
             at = file.find(marker, at + 1))
            ++n;
        return n;
    };
    // Overwrites the two bytes at offset 2 (the first character after the byte order mark),
    // keeping the file's time.
    auto patch = [&](const char* bytes) {
        // The file's times are saved first and put back after the two-byte write, so neither the
        // size nor the time shows the file changed.
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes, 2, 2), 2);
        ::close(fd);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::size_t before = blocks();
        ASSERT_EQ(step.change(), ERROR_SUCCESS) << RegLastErrorText();
        ASSERT_EQ(blocks(), before + 1) << "not appended";
        // Writing "X" over the header's first character breaks the file, so values() can only
        // succeed if it is answered from this process's own record of its append.
        patch("X\0");
        EXPECT_EQ(values(), step.expected);
        // The header begins with W, so writing "W" back makes the file readable again for the next
        // step.
        patch("W\0");
    }
    // The file itself, read again, holds the same.
    env.forceReread();
    // The re-read compares the file itself against the last step's expected listing.
    EXPECT_EQ(values(), steps[std::size(steps) - 1].expected);
}

// Earlier versions could write a key deeper than Windows allows: the hive still opens, only that
// key is refused, and later writes keep it until it is removed.
TEST_F(RegistryTest, AKeyTooDeepInAHiveIsRefusedAloneAndKept) {
    // A chain one level too deep and one far too deep are both loaded from a hive file rather than
    // made through the API, which refuses them.
    for (std::size_t levels : {513u, 75000u}) {
        SCOPED_TRACE(levels);
        writeFile(env.hive("HKEY_LOCAL_MACHINE"),
                  "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Software]\n"
                  "\"a\"=\"1\"\n[HKEY_LOCAL_MACHINE\\" +
                      deepPath(levels) + "]\n");
        env.forceReread();
        auto software = open(HKEY_LOCAL_MACHINE, "Software", KEY_ALL_ACCESS);
        ASSERT_TRUE(software) << RegLastErrorText();
        EXPECT_EQ(getString(software.get(), "a"), "1");
        // The 512-level key still opens, and its one sub-key, the key that is too deep, is still
        // listed.
        auto deepest = open(HKEY_LOCAL_MACHINE, deepPath(512).c_str());
        ASSERT_TRUE(deepest) << RegLastErrorText();
        char name[8];
        DWORD length = sizeof name;
        EXPECT_EQ(
            RegEnumKeyExA(deepest.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
        HKEY h = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, deepPath(513).c_str(), 0, KEY_READ, &h),
                  ERROR_INVALID_PARAMETER);
        // The write goes through Software, and the deep key's line must survive the rewrite.
        ASSERT_EQ(setString(software.get(), "b", "2"), ERROR_SUCCESS);
        const std::string text = testsupport::readRegText(env.hive("HKEY_LOCAL_MACHINE"));
        EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\" + deepPath(levels) + "]"), std::string::npos);
        // Removing the key above it removes it.
        ASSERT_EQ(RegDeleteTreeA(deepest.get(), nullptr), ERROR_SUCCESS);
        EXPECT_EQ(testsupport::readRegText(env.hive("HKEY_LOCAL_MACHINE")).find(deepPath(513)),
                  std::string::npos);
    }
}

// Runs f in a child process and returns its exit code.
template <class F>
int inChild(F f) {
    // The child gets a copy of this process's memory, including any hive it holds, and leaves by
    // _exit, which runs no atexit handlers, so gtest's teardown does not run in the child.
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(f());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives 100 plus the signal number: SIGKILL, signal 9, gives 109.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// A small value is appended to the hive, a large one makes it written whole: either write, failing
// part-way, leaves the hive as it was.
TEST_F(RegistryTest, AFailedWriteKeepsTheOldFile) {
    auto key = create(HKEY_CURRENT_USER, kProductKey);
    ASSERT_EQ(setString(key.get(), "kept", "yes"), ERROR_SUCCESS);
    const std::string before = readFile(env.hive("HKEY_CURRENT_USER"));
    // A 10-character value is appended; a 4096-character value makes the hive be written whole.
    for (std::size_t size : {10u, 4096u}) {
        SCOPED_TRACE(size);
        int rc = inChild([&] {
            // No file can grow past the hive's size now, so the write fails part-way.
            std::signal(SIGXFSZ, SIG_IGN);
            // The file-size limit is eight bytes past the current hive, too little for either
            // write. With SIGXFSZ ignored, the write fails with an error instead of the child
            // being killed.
            rlimit limit{static_cast<rlim_t>(before.size() + 8),
                         static_cast<rlim_t>(before.size() + 8)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            LONG r = setString(key.get(), "big", std::string(size, 'x'));
            // The child reports 0 only when the call gives ERROR_CANTWRITE and the message says
            // the previous file was kept.
            return r == ERROR_CANTWRITE &&
                           RegLastErrorText().find("; the previous") != std::string::npos
                       ? 0
                       : 1;
        });
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(readFile(env.hive("HKEY_CURRENT_USER")), before);
    }
    EXPECT_EQ(readFile(env.hive("HKEY_CURRENT_USER")), before);
    // After both failures the folder holds only hives, lock files and index files; no partial
    // temporary file is left.
    for (const auto& entry : std::filesystem::directory_iterator(env.root() + "/registry"))
        EXPECT_EQ(entry.path().extension() == ".reg" || entry.path().extension() == ".lock" ||
                      entry.path().extension() == ".index",
                  true)
            << entry.path();
    env.forceReread();
    // The re-read shows the failed value never reached the file.
    EXPECT_EQ(getString(key.get(), "big"), "<absent>");
    EXPECT_EQ(getString(key.get(), "kept"), "yes");
}

TEST_F(RegistryTest, AKilledWriterLeavesACompleteHive) {
    {
        // A large hive makes each write take long enough to be killed in the middle of one.
        auto bulk = create(HKEY_CURRENT_USER, "Software\\Bulk");
        // Four 32 KiB values make each whole rewrite slow enough for the kill to land in the
        // middle of one.
        std::vector<BYTE> blob(32 * 1024, 0x5A);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(RegSetValueExA(bulk.get(), ("blob" + std::to_string(i)).c_str(), 0,
                                     REG_BINARY, blob.data(), static_cast<DWORD>(blob.size())),
                      ERROR_SUCCESS);
    }
    create(HKEY_CURRENT_USER, "Software\\Counter");
    int written = 0;
    bool appended = false;
    // Each round kills a writer later than the one before: the sleep grows from 5 ms to 54 ms
    // across the eight rounds.
    for (int round = 0; round < 8; ++round) {
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            HKEY h = nullptr;
            RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Counter", 0, KEY_ALL_ACCESS, &h);
            for (int i = 0;; ++i) {
                setString(h, ("n" + std::to_string(i)).c_str(), "x");
                if (i == 0 && ::write(started[1], "1", 1) != 1) ::_exit(1);
            }
        }
        ::close(started[1]);
        char c;
        // Blocks until the child has finished its first write, so at least one value exists before
        // the kill.
        ASSERT_EQ(::read(started[0], &c, 1), 1); // the first write is done; kill during a later one
        ::close(started[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // After the kill, a fresh read must find a complete hive: the key opens and holds values
        // n0 up to one less than the count, with no gap.
        env.forceReread();
        auto counter = open(HKEY_CURRENT_USER, "Software\\Counter", KEY_ALL_ACCESS);
        ASSERT_TRUE(counter) << RegLastErrorText();
        DWORD values = 0;
        ASSERT_EQ(RegQueryInfoKeyA(counter.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, &values, nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        // Every value up to the last completed write is there, and nothing else.
        for (DWORD i = 0; i < values; ++i)
            ASSERT_EQ(getString(counter.get(), ("n" + std::to_string(i)).c_str()), "x");
        written += static_cast<int>(values);
        // Most of those writes were appends, the one killed perhaps too.
        appended =
            appended || testsupport::readRegText(env.hive("HKEY_CURRENT_USER")).find(";[change]") !=
                            std::string::npos;
        // Emptying the key gives each round the same starting point, and this write also clears
        // what the killed writer left behind.
        ASSERT_EQ(RegDeleteTreeA(counter.get(), nullptr), ERROR_SUCCESS);
    }
    EXPECT_GT(written, 0);
    EXPECT_TRUE(appended);
    // Each round ended with a write, which removes what killed writers left behind.
    for (const auto& entry : std::filesystem::directory_iterator(env.root() + "/registry"))
        EXPECT_TRUE(entry.path().extension() == ".reg" || entry.path().extension() == ".lock" ||
                    entry.path().extension() == ".index")
            << entry.path();
    auto bulk = open(HKEY_CURRENT_USER, "Software\\Bulk");
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(bulk.get(), "blob3", nullptr, nullptr, nullptr, &size),
              ERROR_SUCCESS);
    // The bulk data is intact after all eight kills.
    EXPECT_EQ(size, 32u * 1024u);
}

TEST_F(RegistryTest, TheNextWriteRemovesTemporariesOfDeadWriters) {
    create(HKEY_CURRENT_USER, kProductKey);
    const std::string dir = env.root() + "/registry/";
    // Stale temporaries are a dot, the hive's file name, a dot and six characters.
    for (const char* stale : {".HKEY_CURRENT_USER.reg.a1B2c3", ".HKEY_CURRENT_USER.reg.zzzzzz"})
        writeFile(dir + stale, "partial");
    // The other hive's temporary, a name without the leading dot and a seven-character suffix do
    // not match, so they stay.
    for (const char* kept : {".HKEY_LOCAL_MACHINE.reg.a1B2c3", "HKEY_CURRENT_USER.reg.bak",
                             ".HKEY_CURRENT_USER.reg.toolong"})
        writeFile(dir + kept, "not ours to remove");
    auto key = open(HKEY_CURRENT_USER, kProductKey, KEY_WRITE);
    ASSERT_EQ(setString(key.get(), "v", "1"), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(dir + ".HKEY_CURRENT_USER.reg.a1B2c3"));
    EXPECT_FALSE(std::filesystem::exists(dir + ".HKEY_CURRENT_USER.reg.zzzzzz"));
    EXPECT_TRUE(std::filesystem::exists(
        dir + ".HKEY_LOCAL_MACHINE.reg.a1B2c3")); // the other hive's lock guards it
    EXPECT_TRUE(std::filesystem::exists(dir + "HKEY_CURRENT_USER.reg.bak"));
    EXPECT_TRUE(std::filesystem::exists(dir + ".HKEY_CURRENT_USER.reg.toolong"));
}

// Two processes each add 100 values to the same key at the same time; after a fresh read all 200
// must be there.
TEST_F(RegistryTest, TwoProcessesAddingAtOnceLoseNothing) {
    create(HKEY_CURRENT_USER, kProductKey);
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        pid_t pid = ::fork();
        if (pid == 0) {
            int failures = 0;
            // Counts failures instead of asserting, because an assertion in a forked child would
            // not reach the parent. The exit code carries the result.
            for (int i = 0; i < 100; ++i) {
                HKEY h = nullptr;
                // Each add opens, writes and closes, as the programs do.
                if (RegOpenKeyExA(HKEY_CURRENT_USER, kProductKey, 0, KEY_WRITE, &h) !=
                        ERROR_SUCCESS ||
                    setString(h, ("p" + std::to_string(p) + "_" + std::to_string(i)).c_str(),
                              "v") != ERROR_SUCCESS)
                    ++failures;
                RegCloseKey(h);
            }
            ::_exit(failures ? 1 : 0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    env.forceReread();
    auto key = open(HKEY_CURRENT_USER, kProductKey);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               &values, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 200u);
}

// Runs f in another process (which has this one's hive in memory, as any other program may) and
// expects it to succeed.
void inOtherProcess(const std::function<bool()>& f) {
    // fork copies this process's memory, so the child starts with the same in-memory hive and must
    // still see and change the file correctly.
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(f() ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // ASSERT_TRUE returns from this void helper only; the calling test goes on after a failure.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Creating a key that is there opens it, without the lock; what another process did to the hive
// since this one last read it is seen all the same.
struct CreateAgainCase {
    const char* name;
    // Runs in another process between this process's own read and its create.
    std::function<bool()> meanwhile; // in another process
    DWORD disposition;
    // "<absent>" when the key must no longer hold v.
    const char* value;  // the key's value "v" afterwards
    // The spelling enumeration must return: that of whoever made the key last.
    const char* stored; // the key's name in the hive
};

class CreateAgain : public RegistryTest, public ::testing::WithParamInterface<CreateAgainCase> {};

// This process first writes and reads v, so it holds the hive in memory. Another process then
// changes the file, and creating the key here under a different spelling must match the file as it
// now is.
TEST_P(CreateAgain, OpensTheKeyAsTheFileNowHoldsIt) {
    const CreateAgainCase& c = GetParam();
    {
        auto key = create(HKEY_CURRENT_USER, kProductKey);
        ASSERT_EQ(setString(key.get(), "v", "1"), ERROR_SUCCESS);
        EXPECT_EQ(getString(key.get(), "v"), "1"); // this process now holds the hive
    }
    inOtherProcess(c.meanwhile);
    HKEY h = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\examply\\SweepApp", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &h, &disposition),
              ERROR_SUCCESS)
        << RegLastErrorText();
    UniqueKey key(h);
    EXPECT_EQ(disposition, c.disposition);
    // A value from before the other process's change would show that this process used its stale
    // copy.
    EXPECT_EQ(getString(key.get(), "v"), c.value);
    // The key is in the file itself, once, with the spelling of its first writer.
    env.forceReread();
    auto parent = open(HKEY_CURRENT_USER, "Software\\Examply");
    char name[64];
    DWORD length = sizeof name;
    ASSERT_EQ(RegEnumKeyExA(parent.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, c.stored);
    length = sizeof name;
    // A second entry would mean the create made a duplicate of a key whose name differs only in
    // case.
    EXPECT_EQ(RegEnumKeyExA(parent.get(), 1, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
}

// Creates a key in the child and reports success without asserting, so inOtherProcess sees the
// result through the exit code.
bool createInOther(const char* path) {
    HKEY h = nullptr;
    const bool ok = RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    &h, nullptr) == ERROR_SUCCESS;
    RegCloseKey(h);
    return ok;
}

// Opens the product key and sets v with its terminating zero; the result reaches the parent
// through the exit code.
bool setInOther(const char* value) {
    HKEY h = nullptr;
    const std::string text = value;
    bool ok =
        RegOpenKeyExA(HKEY_CURRENT_USER, kProductKey, 0, KEY_ALL_ACCESS, &h) == ERROR_SUCCESS &&
        RegSetValueExA(h, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(h);
    return ok;
}

// The cases cover no change, an appended value change, a whole rewrite caused by another key, the
// key deleted, and the key deleted and made again under another case with v set to 3.
INSTANTIATE_TEST_SUITE_P(
    Meanwhile, CreateAgain,
    ::testing::Values(
        CreateAgainCase{"nothing", [] { return true; }, REG_OPENED_EXISTING_KEY, "1", "Sweepapp"},
        // appended: the file grew, so what this process holds is not used
        CreateAgainCase{"value_changed", [] { return setInOther("2"); }, REG_OPENED_EXISTING_KEY,
                        "2", "Sweepapp"},
        // written whole: read through the new index
        CreateAgainCase{"other_key_made", [] { return createInOther("Software\\Other"); },
                        REG_OPENED_EXISTING_KEY, "1", "Sweepapp"},
        CreateAgainCase{"key_deleted",
                        [] { return RegDeleteTreeA(HKEY_CURRENT_USER, kProductKey) == 0; },
                        REG_CREATED_NEW_KEY, "<absent>", "SweepApp"},
        CreateAgainCase{"key_deleted_and_made_again",
                        [] {
                            return RegDeleteTreeA(HKEY_CURRENT_USER, kProductKey) == 0 &&
                                   createInOther("Software\\Examply\\SWEEPAPP") && setInOther("3");
                        },
                        REG_OPENED_EXISTING_KEY, "3", "SWEEPAPP"}),
    [](const auto& p) { return std::string(p.param.name); });

// A key that is there is opened while another process holds the hive's lock, as RegOpenKeyExA
// opens it; making a key waits for the lock.
TEST_F(RegistryTest, CreatingAKeyThatIsThereDoesNotWaitForAWriter) {
    create(HKEY_CURRENT_USER, kProductKey);
    const int lock = ::open((env.root() + "/registry/.HKEY_CURRENT_USER.lock").c_str(), O_RDWR);
    ASSERT_GE(lock, 0);
    // The test holds the hive's lock, as a writer would, while the children try their creates.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    // Each in a process of its own, which a timer ends when it waits.
    auto finishes = [](const char* path) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(3);
            HKEY h = nullptr;
            DWORD disposition = 0;
            ::_exit(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    &h, &disposition) == ERROR_SUCCESS
                        ? static_cast<int>(disposition)
                        : 9);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by the alarm did not exit normally, so it counts as -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(finishes(kProductKey), static_cast<int>(REG_OPENED_EXISTING_KEY));
    // A key that is not there needs the lock to be made, so this child waits until the alarm kills
    // it.
    EXPECT_EQ(finishes("Software\\Examply\\Sweepapp\\New"), -1);
    ::close(lock);
}

TEST_F(RegistryTest, TwoProcessesCreatingTheSameKeysMakeEachOnce) {
    const int keys = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        pid_t pid = ::fork();
        // Each child exits with the number of keys it made itself, or 255 on any failure.
        if (pid == 0) {
            // Each makes every key, or finds it made, and sets a value of its own in it.
            int created = 0;
            for (int i = 0; i < keys; ++i) {
                HKEY h = nullptr;
                DWORD disposition = 0;
                const std::string path = std::string(kProductKey) + "\\k" + std::to_string(i);
                if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                    nullptr, &h, &disposition) != ERROR_SUCCESS ||
                    setString(h, ("p" + std::to_string(p)).c_str(), "v") != ERROR_SUCCESS)
                    ::_exit(255);
                created += disposition == REG_CREATED_NEW_KEY;
                RegCloseKey(h);
            }
            ::_exit(created);
        }
        children.push_back(pid);
    }
    int created = 0;
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 255);
        created += WEXITSTATUS(status);
    }
    // Each of the 40 keys was made by exactly one of the two processes, so the counts add up to
    // 40.
    EXPECT_EQ(created, keys);
    env.forceReread();
    for (int i = 0; i < keys; ++i) {
        auto key =
            open(HKEY_CURRENT_USER, (std::string(kProductKey) + "\\k" + std::to_string(i)).c_str());
        // Both children's values are in every key, whichever process made it.
        EXPECT_EQ(getString(key.get(), "p0"), "v") << i;
        EXPECT_EQ(getString(key.get(), "p1"), "v") << i;
    }
}

// ---- the Run key ----

TEST_F(RegistryTest, RunValuesBecomeAutostartEntries) {
    auto run = open(HKEY_CURRENT_USER, kRunKey, KEY_WRITE);
    ASSERT_EQ(setString(run.get(), "Blockapp", "/opt/blockapp/bin\\Blockapp.exe"), ERROR_SUCCESS);
    // The entry is a file named after the value in the autostart folder.
    const std::string entry = readFile(env.autostart("Blockapp"));
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    // A command without blanks needs no quotes, but it is quoted here because it holds a
    // backslash. The one backslash becomes four: escaped once for a quoted argument and again for
    // the entry's string value.
    EXPECT_NE(entry.find("\nExec=\"/opt/blockapp/bin\\\\\\\\Blockapp.exe\"\n"), std::string::npos)
        << entry;
    // Values elsewhere have no entry.
    auto other = create(HKEY_CURRENT_USER, kProductKey);
    ASSERT_EQ(setString(other.get(), "Other", "/bin/true"), ERROR_SUCCESS);
    // Only values of the Run key produce entries.
    EXPECT_FALSE(std::filesystem::exists(env.autostart("Other")));

    // The value is deleted under a name of another case, and the entry still goes.
    ASSERT_EQ(RegDeleteValueA(run.get(), "BLOCKAPP"), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(env.autostart("Blockapp")));

    // An entry's new file that a killed writer left goes when the entry is written again; the
    // user's own files stay.
    const std::string dir = env.root() + "/config/autostart/";
    // This name matches the temporaries the entry's writer makes: a dot, the entry file's name, a
    // dot and six characters. The next line's name has another suffix.
    writeFile(dir + ".Blockapp.desktop.a1B2c3", "partial");
    writeFile(dir + ".Blockapp.desktop.mine", "the user's");
    ASSERT_EQ(setString(run.get(), "Blockapp", "/bin/blockapp"), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(dir + ".Blockapp.desktop.a1B2c3"));
    EXPECT_TRUE(std::filesystem::exists(dir + ".Blockapp.desktop.mine"));
    EXPECT_TRUE(std::filesystem::exists(env.autostart("Blockapp")));
}

TEST_F(RegistryTest, RemovingTheRunKeyRemovesItsEntriesButNotTheUsersOwn) {
    // A file the user wrote before the program set a value of the same name.
    writeFile(env.autostart("Mine"), "[Desktop Entry]\nType=Application\nExec=/usr/bin/mine\n");
    auto run = open(HKEY_CURRENT_USER, kRunKey, KEY_WRITE);
    ASSERT_EQ(setString(run.get(), "Sweepapp", "/home/u/.local/opt/Sweepapp\\Sweepapp.exe /0"),
              ERROR_SUCCESS);
    ASSERT_EQ(setString(run.get(), "Mine", "/bin/other"), ERROR_SUCCESS);
    // Setting the value does not replace the user's own file.
    EXPECT_EQ(readFile(env.autostart("Mine")),
              "[Desktop Entry]\nType=Application\nExec=/usr/bin/mine\n");
    ASSERT_TRUE(std::filesystem::exists(env.autostart("Sweepapp")));
    ASSERT_EQ(
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
        ERROR_SUCCESS);
    // Deleting the Run key removes the entries made for its values but leaves the user's file.
    EXPECT_FALSE(std::filesystem::exists(env.autostart("Sweepapp")));
    EXPECT_TRUE(std::filesystem::exists(env.autostart("Mine")));
    // An entry the user deleted comes back when the program sets its value again.
    auto again = create(HKEY_CURRENT_USER, kRunKey);
    ASSERT_EQ(setString(again.get(), "Sweepapp", "/x"), ERROR_SUCCESS);
    std::filesystem::remove(env.autostart("Sweepapp"));
    // Setting the value to the same data brings back the entry file the user removed.
    ASSERT_EQ(setString(again.get(), "Sweepapp", "/x"), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(env.autostart("Sweepapp")));
}

class RunCommandLines : public RegistryTest,
                        public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
};

TEST_P(RunCommandLines, BecomeExecLines) {
    // An unquoted path with blanks is found the way Windows finds it: by the file that exists.
    writeFile(env.root() + "/My Apps/pop quell.exe", "");
    std::string command = GetParam().first;
    std::string expected = GetParam().second;
    // Every ROOT in the command and in the expected line becomes the environment's root, so the
    // paths point at the file written above.
    for (auto* s : {&command, &expected})
        for (std::size_t p; (p = s->find("ROOT")) != std::string::npos;)
            s->replace(p, 4, env.root());
    auto run = open(HKEY_CURRENT_USER, kRunKey, KEY_WRITE);
    ASSERT_EQ(setString(run.get(), "App", command), ERROR_SUCCESS);
    const std::string entry = readFile(env.autostart("App"));
    // The expected Exec line must appear whole, from line break to line break.
    EXPECT_NE(entry.find("\nExec=" + expected + "\n"), std::string::npos) << entry;
}

// The cases cover a plain path kept as it is; an unquoted path with blanks quoted when the file
// exists, with and without arguments; a literal % doubled; $ and backquotes wrapped in quotes with
// doubled escaping; and an unquoted path with blanks left as given when no such file exists.
INSTANTIATE_TEST_SUITE_P(
    Quoting, RunCommandLines,
    ::testing::Values(
        std::make_pair("/usr/bin/blockapp", "/usr/bin/blockapp"),
        std::make_pair("ROOT/My Apps/pop quell.exe", "\"ROOT/My Apps/pop quell.exe\""),
        std::make_pair("ROOT/My Apps/pop quell.exe /0", "\"ROOT/My Apps/pop quell.exe\" /0"),
        std::make_pair("\"/opt/a b/x\" \"two words\" 100%", "\"/opt/a b/x\" \"two words\" 100%%"),
        std::make_pair("/bin/x $HOME `id`", "/bin/x \"\\\\$HOME\" \"\\\\`id\\\\`\""),
        std::make_pair("/no such/file -v", "/no such/file -v")),
    [](const auto& p) { return testsupport::caseName(p.param.first, p.index); });

// ---- the Winsock catalog ----

std::vector<BYTE> packedItem(const std::string& dll, std::uint32_t data1, int protocol) {
    // The item is zero-filled to its full packed size, so the DLL path copied without a terminator
    // still ends in a zero.
    std::vector<BYTE> item(kPackedCatalogItemBytes, 0);
    std::memcpy(item.data(), dll.c_str(), dll.size());
    WSAPROTOCOL_INFOW info{};
    // The provider id and protocol let the tests tell records apart after filtering and sorting.
    info.ProviderId.Data1 = data1;
    info.iProtocol = protocol;
    // A first character in szProtocol checks that the wide-string field is copied along with the
    // record.
    info.szProtocol[0] = u'P';
    // The protocol record goes at the fixed offset after the path field.
    std::memcpy(item.data() + kCatalogPathBytes, &info, sizeof info);
    return item;
}

// Creates one catalog entry key under the catalog's entries key and stores the packed item in it.
// Its ASSERTs return from this helper only.
void addEntry(const char* name, const std::vector<BYTE>& item) {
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

TEST_F(RegistryTest, CatalogEnumerationSizesAndFills) {
    int err = 0;
    DWORD len = 0;
    // With no catalog key, the call succeeds with zero records rather than failing.
    EXPECT_EQ(WSCEnumProtocols(nullptr, nullptr, &len, &err), 0); // no catalog key: no records
    // Entries are added in reverse order, so the results below must come back sorted by key name,
    // not in the order they were made.
    addEntry("000000000002", packedItem("%SystemRoot%\\b.dll", 2, 17));
    addEntry("000000000001", packedItem("%SystemRoot%\\a.dll", 1, 6));

    len = 0;
    EXPECT_EQ(WSCEnumProtocols(nullptr, nullptr, &len, &err), SOCKET_ERROR);
    EXPECT_EQ(err, WSAENOBUFS);
    // A failed call still sets len to the size needed, here two records.
    EXPECT_EQ(len, 2 * sizeof(WSAPROTOCOL_INFOW));
    std::vector<WSAPROTOCOL_INFOW> buf(3);
    len = sizeof(WSAPROTOCOL_INFOW);
    EXPECT_EQ(WSCEnumProtocols(nullptr, buf.data(), &len, &err), SOCKET_ERROR);
    EXPECT_EQ(len, 2 * sizeof(WSAPROTOCOL_INFOW));
    // len still holds the size the previous call asked for, and buf's three records can take it,
    // so this call fills two.
    ASSERT_EQ(WSCEnumProtocols(nullptr, buf.data(), &len, &err), 2);
    EXPECT_EQ(buf[0].ProviderId.Data1, 1u); // in key order
    EXPECT_EQ(buf[1].ProviderId.Data1, 2u);
    EXPECT_EQ(buf[1].szProtocol[0], u'P');

    // The protocol filter ends with 0; only the entry with protocol 17 passes it.
    const int udpOnly[] = {17, 0};
    len = static_cast<DWORD>(3 * sizeof(WSAPROTOCOL_INFOW));
    ASSERT_EQ(WSCEnumProtocols(udpOnly, buf.data(), &len, &err), 1);
    EXPECT_EQ(buf[0].ProviderId.Data1, 2u);
    // A null length pointer is refused with WSAEFAULT.
    EXPECT_EQ(WSCEnumProtocols(nullptr, buf.data(), nullptr, &err), SOCKET_ERROR);
    EXPECT_EQ(err, WSAEFAULT);

    // A hundred zero bytes is not a complete packed item, so the whole enumeration fails with
    // WSANO_RECOVERY.
    addEntry("000000000003", std::vector<BYTE>(100, 0)); // damaged entry
    len = static_cast<DWORD>(3 * sizeof(WSAPROTOCOL_INFOW));
    EXPECT_EQ(WSCEnumProtocols(nullptr, buf.data(), &len, &err), SOCKET_ERROR);
    EXPECT_EQ(err, WSANO_RECOVERY);
}

} // namespace
