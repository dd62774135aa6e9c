// SPDX-License-Identifier: MIT
// reg beside Windows' own reg as Wine provides it (Wine's reg tests pass on Windows): every command
// case runs through both and must leave the same values, and .reg files carried from one to the
// other and back must keep every value exactly. Skipped where Wine is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "support.h"

using testsupport::RunResult;

namespace {

// One Wine prefix for the whole program: creating it is the slow part.
std::unique_ptr<testsupport::TempEnvironment> wineEnvironment;
bool wineReady = false;
std::string skipReason;

// Shares one Wine prefix across the whole suite, while each test gets its own TempEnvironment for
// our registry, so values written by one test never reach the next through our tool.
class WineReg : public ::testing::Test {
protected:
    // Probes through sh because `command -v` is a shell builtin. A nonzero exit leaves
    // wineEnvironment null and wineReady false, and no prefix is ever built.
    static void SetUpTestSuite() {
        if (testsupport::run({"sh", "-c", "command -v wine"}).exitCode != 0) {
            skipReason = "wine is not installed";
            return;
        }
        wineEnvironment = std::make_unique<testsupport::TempEnvironment>();
        // These settings come before wineboot so that it builds the prefix at the WINEPREFIX path
        // under this environment's root.
        wineEnvironment->set("WINEPREFIX", wineEnvironment->root() + "/wineprefix");
        wineEnvironment->set("WINEDLLOVERRIDES", "mscoree,mshtml=");
        wineEnvironment->set("WINEDEBUG", "-all");
        wineEnvironment->set("DISPLAY", std::nullopt);
        wineEnvironment->set("LC_ALL", "C.UTF-8"); // command-line text reaches Wine as UTF-8
        // Runs wineboot under a 300-second timeout, so a hung first boot ends with timeout's
        // nonzero exit and the suite is skipped rather than blocked.
        wineReady = testsupport::run({"timeout", "300", "wine", "wineboot", "-i"}).exitCode == 0;
        if (!wineReady) skipReason = "wineboot could not create a prefix";
    }
    static void TearDownTestSuite() {
        // When wine was not found, wineEnvironment is null and no wineserver is started or
        // stopped.
        if (wineEnvironment)
            testsupport::run({"wineserver", "-k"}); // before the prefix folder goes
        wineEnvironment.reset();
    }
    void SetUp() override {
        // Skips before env is created, so a skipped test builds no environment.
        if (!wineReady) GTEST_SKIP() << skipReason;
        env = std::make_unique<testsupport::TempEnvironment>();
    }
    void TearDown() override { env.reset(); }

    std::unique_ptr<testsupport::TempEnvironment> env; // our registry, fresh per test

    // Every command passes /f or needs no answer: Wine's reg asks again and again at end of input.
    static RunResult ours(std::vector<std::string> args) {
        // Puts REG_BIN in front of the arguments. The vector is taken by value, so the caller's
        // list stays as it was.
        args.insert(args.begin(), REG_BIN);
        return testsupport::run(args);
    }
    static RunResult wine(std::vector<std::string> args) {
        // The 60-second timeout turns a Wine reg that keeps prompting into a failed exit code
        // instead of a stalled test.
        args.insert(args.begin(), {"timeout", "60", "wine", "reg"});
        return testsupport::run(args);
    }
    // A file path as a Windows program under Wine reaches it.
    static std::string winePath(const std::string& path) { return "Z:" + path; }
};

// A .reg export as key path -> its value lines (continuations joined), sorted: Windows lists
// values by name, the stand-in in creation order.
using Sections = std::map<std::string, std::vector<std::string>>;

// Splits the file on CRLF. Start moves two bytes past each break, so a last line without CRLF ends
// the loop by pushing start beyond the text. Lines that come before any section header are dropped
// because current is still null.
Sections sectionsOf(const std::string& file) {
    const std::string text = testsupport::readRegText(file);
    Sections out;
    std::vector<std::string>* current = nullptr;
    std::string pending;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 2;
        if (!pending.empty()) {
            // Drops the indentation of a hex continuation line before joining it. For example,
            // `"b"=hex:0a,\` followed by `  bc` becomes `"b"=hex:0a,bc`, so wrapped and unwrapped
            // exports compare equal.
            line = pending + line.substr(line.find_first_not_of(' '));
            pending.clear();
        }
        // Only hex lines are joined. A string value whose escaped text happens to end in a
        // backslash, such as `"s"="b\\"`, is kept as one line.
        if (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos) {
            pending = line.substr(0, line.size() - 1);
            continue;
        }
        if (line.empty() || line.rfind("Windows Registry Editor", 0) == 0) continue;
        if (line.front() == '[') {
            // Strips the brackets from the header, so `[-X]` is stored as the key "-X". Indexing
            // with operator[] makes an entry even for a key with no values, so empty keys still
            // count in count() and size().
            current = &out[line.substr(1, line.size() - 2)];
        } else if (current) {
            current->push_back(line);
        }
    }
    // Sorting makes the comparison ignore the order in which each tool lists values.
    for (auto& [key, lines] : out) std::sort(lines.begin(), lines.end());
    return out;
}

// Replaces a leading "KEY" with key and keeps the rest. For example, "KEY\\Sub" becomes key +
// "\\Sub". Arguments such as "HKCU\\..." do not start with "KEY" and pass through unchanged.
std::vector<std::string> replaceKey(std::vector<std::string> args, const std::string& key) {
    for (auto& a : args)
        if (a.rfind("KEY", 0) == 0) a = key + a.substr(3);
    return args;
}

struct CommandCase {
    const char* label;
    std::vector<std::vector<std::string>> setup; // each must succeed
    std::vector<std::string> command;
    // Maps to an expected exit code of exactly 0 or exactly 1, for both tools.
    bool succeeds;
    std::vector<std::string> values; // the key's value lines afterwards, sorted; none on failure
};

// The parent of every case key. Each test exports this one tree, so a single export holds all
// cases.
const std::string kBase = "HKEY_CURRENT_USER\\Software\\Compare";

TEST_F(WineReg, EveryCommandCaseLeavesWhatWindowsLeaves) {
    // The same expectations hold for both tools. For example, /d 010 must give dword:0000000a,
    // which means a leading zero is read as decimal, not octal.
    const std::vector<CommandCase> cases = {
        {"dword with a leading zero is decimal",
         {},
         {"add", "KEY", "/v", "d", "/t", "REG_DWORD", "/d", "010", "/f"},
         true,
         {"\"d\"=dword:0000000a"}},
        {"dword in hexadecimal",
         {},
         {"add", "KEY", "/v", "d", "/t", "REG_DWORD", "/d", "0x1F", "/f"},
         true,
         {"\"d\"=dword:0000001f"}},
        {"largest dword",
         {},
         {"add", "KEY", "/v", "d", "/t", "REG_DWORD", "/d", "4294967295", "/f"},
         true,
         {"\"d\"=dword:ffffffff"}},
        {"dword with a plus sign",
         {},
         {"add", "KEY", "/v", "d", "/t", "REG_DWORD", "/d", "+5", "/f"},
         true,
         {"\"d\"=dword:00000005"}},
        {"dword too large",
         {},
         {"add", "KEY", "/v", "d", "/t", "REG_DWORD", "/d", "4294967296", "/f"},
         false,
         {}},
        {"dword not a number",
         {},
         {"add", "KEY", "/v", "d", "/t", "REG_DWORD", "/d", "12abc", "/f"},
         false,
         {}},
        {"dword without /d", {}, {"add", "KEY", "/v", "d", "/t", "REG_DWORD", "/f"}, false, {}},
        {"little-endian dword",
         {},
         {"add", "KEY", "/v", "d", "/t", "REG_DWORD_LITTLE_ENDIAN", "/d", "5", "/f"},
         true,
         {"\"d\"=dword:00000005"}},
        {"big-endian dword",
         {},
         {"add", "KEY", "/v", "d", "/t", "REG_DWORD_BIG_ENDIAN", "/d", "0x12345678", "/f"},
         true,
         {"\"d\"=hex(5):78,56,34,12"}},
        {"qword with a leading zero",
         {},
         {"add", "KEY", "/v", "q", "/t", "REG_QWORD", "/d", "010", "/f"},
         true,
         {"\"q\"=hex(b):0a,00,00,00,00,00,00,00"}},
        {"none keeps its text",
         {},
         {"add", "KEY", "/v", "n", "/t", "REG_NONE", "/d", "abc", "/f"},
         true,
         {"\"n\"=hex(0):61,00,62,00,63,00,00,00"}},
        {"none without /d",
         {},
         {"add", "KEY", "/v", "n", "/t", "REG_NONE", "/f"},
         true,
         {"\"n\"=hex(0):00,00"}},
        {"multi-string",
         {},
         {"add", "KEY", "/v", "m", "/t", "REG_MULTI_SZ", "/d", "a\\0b", "/f"},
         true,
         {"\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00"}},
        {"multi-string with a closing separator",
         {},
         {"add", "KEY", "/v", "m", "/t", "REG_MULTI_SZ", "/d", "a\\0", "/f"},
         true,
         {"\"m\"=hex(7):61,00,00,00,00,00"}},
        {"multi-string of one empty string",
         {},
         {"add", "KEY", "/v", "m", "/t", "REG_MULTI_SZ", "/d", "\\0", "/f"},
         true,
         {"\"m\"=hex(7):00,00,00,00"}},
        {"empty multi-string",
         {},
         {"add", "KEY", "/v", "m", "/t", "REG_MULTI_SZ", "/d", "", "/f"},
         true,
         {"\"m\"=hex(7):00,00"}},
        {"multi-string with its own separator",
         {},
         {"add", "KEY", "/v", "m", "/t", "REG_MULTI_SZ", "/s", "#", "/d", "a#b\\0c", "/f"},
         true,
         {"\"m\"=hex(7):61,00,00,00,62,00,5c,00,30,00,63,00,00,00,00,00"}},
        {"multi-string with an empty item",
         {},
         {"add", "KEY", "/v", "m", "/t", "REG_MULTI_SZ", "/d", "a\\0\\0b", "/f"},
         false,
         {}},
        {"separator of two characters",
         {},
         {"add", "KEY", "/v", "m", "/t", "REG_MULTI_SZ", "/s", "##", "/d", "a##b", "/f"},
         false,
         {}},
        {"binary of odd length",
         {},
         {"add", "KEY", "/v", "b", "/t", "REG_BINARY", "/d", "abc", "/f"},
         true,
         {"\"b\"=hex:0a,bc"}},
        {"binary without /d",
         {},
         {"add", "KEY", "/v", "b", "/t", "REG_BINARY", "/f"},
         true,
         {"\"b\"=hex:"}},
        {"binary with 0x",
         {},
         {"add", "KEY", "/v", "b", "/t", "REG_BINARY", "/d", "0x12", "/f"},
         false,
         {}},
        {"string without /d", {}, {"add", "KEY", "/v", "s", "/f"}, true, {"\"s\"=\"\""}},
        {"non-ASCII name and text",
         {},
         {"add", "KEY", "/v", "caf\xC3\xA9", "/d", "\xC3\xA9\xE2\x82\xAC", "/f"},
         true,
         {"\"caf\xC3\xA9\"=\"\xC3\xA9\xE2\x82\xAC\""}},
        {"expandable string",
         {},
         {"add", "KEY", "/v", "e", "/t", "REG_EXPAND_SZ", "/d", "%PATH%", "/f"},
         true,
         {"\"e\"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,00,00"}},
        {"unsupported type",
         {},
         {"add", "KEY", "/v", "l", "/t", "REG_LINK", "/d", "a", "/f"},
         false,
         {}},
        {"/t and /d without /v set the default value",
         {},
         {"add", "KEY", "/t", "REG_SZ", "/d", "x", "/f"},
         true,
         {"@=\"x\""}},
        {"a bare add sets the default value to empty", {}, {"add", "KEY", "/f"}, true, {"@=\"\""}},
        {"one trailing backslash", {}, {"add", "KEY\\", "/f"}, true, {"@=\"\""}},
        {"two trailing backslashes", {}, {"add", "KEY\\\\", "/f"}, false, {}},
        {"delete /va keeps the key and its sub-keys",
         {{"add", "KEY", "/v", "a", "/d", "1", "/f"},
          {"add", "KEY", "/v", "b", "/d", "2", "/f"},
          {"add", "KEY\\Sub", "/v", "c", "/d", "3", "/f"}},
         {"delete", "KEY", "/va", "/f"},
         true,
         {}},
        {"delete /ve",
         {{"add", "KEY", "/ve", "/d", "x", "/f"}, {"add", "KEY", "/v", "a", "/d", "1", "/f"}},
         {"delete", "KEY", "/ve", "/f"},
         true,
         {"\"a\"=\"1\""}},
        {"/va with /v",
         {{"add", "KEY", "/v", "a", "/d", "1", "/f"}},
         {"delete", "KEY", "/va", "/v", "a", "/f"},
         false,
         {"\"a\"=\"1\""}},
    };
    // Takes the address of each static runner so that the same checks run on both. Each tool
    // creates kBase in its own registry first, so every case key has an existing parent.
    for (auto* tool : {&ours, &wine}) {
        ASSERT_EQ(tool({"add", kBase, "/f"}).exitCode, 0);
        EXPECT_NE(tool({"add", "HKCU\\", "/f"}).exitCode, 0); // a bare root is no key
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const CommandCase& c = cases[i];
        SCOPED_TRACE(c.label);
        // Each case writes under its own CaseN key, so cases cannot see one another's values. The
        // index i is what ties the key back to its case in the later loops.
        const std::string key = kBase + "\\Case" + std::to_string(i);
        for (const auto& step : c.setup) {
            // ASSERT ends the whole test, not just this case, because the comparisons after it
            // would be meaningless without the setup.
            ASSERT_EQ(ours(replaceKey(step, key)).exitCode, 0);
            ASSERT_EQ(wine(replaceKey(step, key)).exitCode, 0);
        }
        RunResult r = ours(replaceKey(c.command, key));
        // A failing case must exit with exactly 1; any other nonzero code fails the check.
        EXPECT_EQ(r.exitCode, c.succeeds ? 0 : 1) << r.err;
        RunResult w = wine(replaceKey(c.command, key));
        EXPECT_EQ(w.exitCode, c.succeeds ? 0 : 1) << "Wine: " << w.out << w.err;
    }
    const std::string ourFile = env->root() + "/ours.reg", wineFile = env->root() + "/wine.reg";
    // One export per tool covers every case. /y keeps the export from prompting about the file.
    ASSERT_EQ(ours({"export", kBase, ourFile, "/y"}).exitCode, 0);
    // Wine is handed the same kind of path in its Z: drive form.
    ASSERT_EQ(wine({"export", kBase, winePath(wineFile), "/y"}).exitCode, 0);
    const Sections mine = sectionsOf(ourFile), theirs = sectionsOf(wineFile);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const CommandCase& c = cases[i];
        SCOPED_TRACE(c.label);
        const std::string key = kBase + "\\Case" + std::to_string(i);
        // A failed add leaves no key on Windows; Wine creates the key before it checks the data
        // and leaves it empty, so for Wine only the values are compared.
        const bool keyExpected = c.succeeds || !c.setup.empty();
        EXPECT_EQ(mine.count(key) == 1, keyExpected);
        // A missing key and a key with no values both compare as an empty list. This lets a failed
        // case match against Wine's leftover empty key.
        auto values = [&](const Sections& s) {
            return s.count(key) ? s.at(key) : std::vector<std::string>{};
        };
        EXPECT_EQ(values(mine), c.values);
        EXPECT_EQ(values(theirs), c.values) << "Wine";
    }
    // The commands here still hold the literal "KEY" at index 1, so only index 2 can match. Among
    // the shown cases, only "delete /va keeps the key and its sub-keys" passes this filter; "/va
    // with /v" fails and is left out.
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (cases[i].command[1] == "/va" ||
            (cases[i].command.size() > 2 && cases[i].command[2] == "/va" && cases[i].succeeds)) {
            // The Sub key made in that case's setup must survive in both exports with its single
            // value, "c"="3".
            const std::string sub = kBase + "\\Case" + std::to_string(i) + "\\Sub";
            ASSERT_TRUE(mine.count(sub) && theirs.count(sub));
            EXPECT_EQ(mine.at(sub), std::vector<std::string>{"\"c\"=\"3\""});
            EXPECT_EQ(theirs.at(sub), mine.at(sub));
        }
}

// Values of every kind, written through a tool's own commands and one imported file.
const std::vector<std::vector<std::string>> kValueSet = {
    {"add", "KEY", "/v", "path", "/d", "C:\\Program Files\\Vex \"q\"", "/f"},
    {"add", "KEY", "/v", "caf\xC3\xA9", "/d", "\xC3\xA9\xE2\x82\xAC \xF0\x9F\x8D\xB2", "/f"},
    {"add", "KEY", "/v", "expand", "/t", "REG_EXPAND_SZ", "/d", "%APPDATA%\\Sweepapp", "/f"},
    {"add", "KEY", "/v", "multi", "/t", "REG_MULTI_SZ", "/d", "one\\0tv\xC3\xA5", "/f"},
    {"add", "KEY", "/v", "blob", "/t", "REG_BINARY", "/d",
     std::string(300, 'c') + "0123456789abcdef", "/f"},
    {"add", "KEY", "/v", "dword", "/t", "REG_DWORD", "/d", "0xdeadbeef", "/f"},
    {"add", "KEY", "/v", "qword", "/t", "REG_QWORD", "/d", "0x100000000", "/f"},
    {"add", "KEY", "/v", "none", "/t", "REG_NONE", "/d", "abc", "/f"},
    {"add", "KEY", "/v", "empty", "/d", "", "/f"},
    {"add", "KEY", "/ve", "/d", "default", "/f"},
    {"add", "KEY\\Sub\\\xC3\x9Cn\xC3\xAF", "/v", "x", "/d", "1", "/f"},
};

// A string with line breaks, which regedit writes with escapes, arrives in a UTF-16 file.
std::string linesFile(const std::string& path, const std::string& key) {
    const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[" + key +
                             "]\r\n\"lines\"=\"a\\r\\nb\\\\\"\r\n";
    // FF FE is the byte order mark of UTF-16 little-endian.
    std::string wide = "\xFF\xFE";
    // Each byte gets a zero byte after it. This is correct UTF-16 only because the text is ASCII,
    // so the key passed in must be ASCII too, as outKey and inKey are.
    for (char ch : text) wide += std::string{ch, '\0'};
    testsupport::writeFile(path, wide);
    // Returning the path lets the call sit directly inside an import command.
    return path;
}

TEST_F(WineReg, ExportsImportIntoWindowsExactlyAndBack) {
    // Two separate keys keep each tool's own values apart until the round trips bring them
    // together.
    const std::string outKey = "HKEY_CURRENT_USER\\Software\\FromUs",
                      inKey = "HKEY_CURRENT_USER\\Software\\FromWindows";
    // The same commands go to both tools, each under its own key.
    for (const auto& command : kValueSet) {
        ASSERT_EQ(ours(replaceKey(command, outKey)).exitCode, 0);
        ASSERT_EQ(wine(replaceKey(command, inKey)).exitCode, 0);
    }
    ASSERT_EQ(ours({"import", linesFile(env->root() + "/lines-out.reg", outKey)}).exitCode, 0);
    ASSERT_EQ(wine({"import", winePath(linesFile(env->root() + "/lines-in.reg", inKey))}).exitCode,
              0);

    // Ours to Windows: our export, imported by Windows' reg, exported again, holds every value.
    const std::string ourExport = env->root() + "/ours.reg",
                      wineAgain = env->root() + "/wine-again.reg";
    ASSERT_EQ(ours({"export", outKey, ourExport}).exitCode, 0);
    // The file's section headers name outKey, so Wine's import writes under FromUs in Wine's
    // registry.
    ASSERT_EQ(wine({"import", winePath(ourExport)}).exitCode, 0);
    ASSERT_EQ(wine({"export", outKey, winePath(wineAgain), "/y"}).exitCode, 0);
    const Sections sent = sectionsOf(ourExport);
    // Three sections are expected: the key, its Sub key, and the sub-key below Sub. Sub has no
    // values but still counts, because sectionsOf keeps empty sections.
    ASSERT_EQ(sent.size(), 3u);
    // Our file, imported and re-exported by Wine, must yield exactly the same sorted lines,
    // including the lines value and the long blob.
    EXPECT_EQ(sectionsOf(wineAgain), sent);

    // Windows to ours: Windows' export, imported by ours, exported again, holds every value.
    const std::string wineExport = env->root() + "/wine.reg",
                      oursAgain = env->root() + "/ours-again.reg";
    ASSERT_EQ(wine({"export", inKey, winePath(wineExport), "/y"}).exitCode, 0);
    // Our tool reads Wine's export directly from its real path; on failure, the error text is
    // printed.
    RunResult r = ours({"import", wineExport});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(ours({"export", inKey, oursAgain}).exitCode, 0);
    const Sections received = sectionsOf(wineExport);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(sectionsOf(oursAgain), received);

    // Both tools made the same values from the same commands.
    auto renamed = [&](Sections s, const std::string& from) {
        Sections out;
        for (auto& [key, lines] : s) out[inKey + key.substr(from.size())] = lines;
        return out;
    };
    // Compares our values with the ones Wine made itself from the same commands and the same lines
    // file, which is independent of the round trips above.
    EXPECT_EQ(renamed(sent, outKey), received);
}

} // namespace

namespace {

// One case of names, roots, switches and data beside Wine: the commands run through both tools,
// then the key `check` (an export of it) must hold the same values in both, or, where Windows and
// Wine part ways and this tool follows Windows or stays safer, the lines given.
struct Parity {
    // Printed through SCOPED_TRACE to name a failing case.
    const char* label;
    std::vector<std::vector<std::string>> setup; // each must succeed in both
    std::vector<std::string> command;
    int exitCode;                  // ours
    int wineExitCode;              // Wine's
    std::string check;             // the key whose export is compared
    std::string importText;        // written to FILE (UTF-8) for import cases
    std::vector<std::string> ours; // when not empty: our lines under check, Wine differs

    // The defaults let short cases leave out check, importText and ours. check defaults to "KEY",
    // which replaceAll turns into the case's key.
    Parity(const char* label_, std::vector<std::vector<std::string>> setup_,
           std::vector<std::string> command_, int exitCode_, int wineExitCode_,
           std::string check_ = "KEY", std::string importText_ = {},
           std::vector<std::string> ours_ = {})
        : label(label_), setup(std::move(setup_)), command(std::move(command_)),
          exitCode(exitCode_), wineExitCode(wineExitCode_), check(std::move(check_)),
          importText(std::move(importText_)), ours(std::move(ours_)) {}
};

// Works like replaceKey, and also swaps an argument that is exactly "FILE" for file. Check keys
// such as "HKLM\\Software\\Classes\\..." match neither pattern and are left unchanged.
std::vector<std::string> replaceAll(std::vector<std::string> args, const std::string& key,
                                    const std::string& file) {
    for (auto& a : args) {
        if (a.rfind("KEY", 0) == 0) a = key + a.substr(3);
        if (a == "FILE") a = file;
    }
    return args;
}

TEST_F(WineReg, NamesRootsSwitchesAndDataAsWindowsHasThem) {
    const std::string e = "\xC3\xA9", E = "\xC3\x89", sigma = "\xCF\x83", Sigma = "\xCE\xA3";
    // Most cases expect the same exit code from both tools. Where exitCode and wineExitCode
    // differ, or ours is given, Windows and Wine part ways and our tool is held to the stated
    // result.
    const std::vector<Parity> cases = {
        // Names that differ only in the case of a letter beyond ASCII are one name.
        {"value names differing in the case of an accented letter",
         {{"add", "KEY", "/v", e, "/d", "1", "/f"}},
         {"add", "KEY", "/v", E, "/d", "2", "/f"},
         0,
         0},
        {"a Greek value name in capitals",
         {{"add", "KEY", "/v", sigma, "/d", "1", "/f"}},
         {"add", "KEY", "/v", Sigma, "/d", "2", "/f"},
         0,
         0},
        {"delete finds the value under the other case",
         {{"add", "KEY", "/v", e, "/d", "1", "/f"}, {"add", "KEY", "/v", "x", "/d", "1", "/f"}},
         {"delete", "KEY", "/v", E, "/f"},
         0,
         0},
        {"key names differing in the case of an accented letter",
         {{"add", "KEY\\Cl" + e, "/v", "a", "/d", "1", "/f"}},
         {"add", "KEY\\CL" + E, "/v", "b", "/d", "2", "/f"},
         0,
         0},
        // Query by type: Windows filters, Wine refuses /t.
        {"query by type alone",
         {{"add", "KEY", "/v", "s", "/d", "1", "/f"}},
         {"query", "KEY", "/t", "REG_SZ"},
         0,
         1},
        // The other roots, copy, help and the view switches.
        {"a class under HKCR is one under HKLM\\Software\\Classes",
         {},
         {"add", "HKCR\\CompareClass", "/v", "a", "/d", "1", "/f"},
         0,
         0,
         "HKLM\\Software\\Classes\\CompareClass"},
        {"HKU holds the default user",
         {},
         {"add", "HKU\\.DEFAULT\\Software\\Compare", "/v", "a", "/d", "1", "/f"},
         0,
         0,
         "HKU\\.DEFAULT\\Software\\Compare"},
        {"an import of an HKEY_CLASSES_ROOT section",
         {},
         {"import", "FILE"},
         0,
         0,
         "HKLM\\Software\\Classes\\CompareImport",
         "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CLASSES_ROOT\\CompareImport]\r\n"
         "\"a\"=\"1\"\r\n"},
        {"copy with sub-keys",
         {{"add", "KEY\\From", "/v", "a", "/d", "1", "/f"},
          {"add", "KEY\\From\\Sub", "/v", "b", "/t", "REG_DWORD", "/d", "2", "/f"}},
         {"copy", "KEY\\From", "KEY\\To", "/s", "/f"},
         0,
         0},
        {"the 64-bit view switch", {}, {"add", "KEY", "/v", "a", "/d", "1", "/reg:64", "/f"}, 0, 0},
        {"help on add", {}, {"add", "/?"}, 0, 0},
        // Switches given twice, negative QWORDs, odd string data, escapes, a folder.
        {"/d twice", {}, {"add", "KEY", "/v", "a", "/d", "1", "/d", "2", "/f"}, 1, 1},
        {"/t twice",
         {},
         {"add", "KEY", "/v", "a", "/t", "REG_SZ", "/t", "REG_SZ", "/d", "2", "/f"},
         1,
         1},
        {"a negative QWORD",
         {},
         {"add", "KEY", "/v", "q", "/t", "REG_QWORD", "/d", "-1", "/f"},
         0,
         0},
        {"a multi-string of an odd number of bytes keeps them",
         {},
         {"import", "FILE"},
         0,
         0,
         "KEY",
         "Windows Registry Editor Version 5.00\r\n\r\n[KEY]\r\n\"m\"=hex(7):61,00,62\r\n",
         {"\"m\"=hex(7):61,00,62"}},
        {"an unknown escape is refused, not guessed at",
         {{"add", "KEY", "/v", "kept", "/d", "1", "/f"}},
         {"import", "FILE"},
         1,
         0,
         "KEY",
         "Windows Registry Editor Version 5.00\r\n\r\n[KEY]\r\n\"t\"=\"a\\tb\"\r\n",
         {"\"kept\"=\"1\""}},
        {"importing a folder", {}, {"import", "DIR"}, 1, 1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Parity& c = cases[i];
        SCOPED_TRACE(c.label);
        // Each case gets its own ParityN key and its own parityN.reg file.
        const std::string key = kBase + "\\Parity" + std::to_string(i);
        const std::string file = env->root() + "/parity" + std::to_string(i) + ".reg";
        // Only import cases write a file. Every "[KEY]" header becomes the case's key before
        // writing.
        if (!c.importText.empty()) {
            std::string text = c.importText;
            // Searches again from the start after each replacement. The loop still ends because
            // the new header, "[HKEY_CURRENT_USER\\...]", never contains "[KEY]".
            for (std::size_t at; (at = text.find("[KEY]")) != std::string::npos;)
                text.replace(at, 5, "[" + key + "]");
            testsupport::writeFile(file, text);
        }
        // DIR becomes the environment's root folder, so "importing a folder" hands each tool a
        // real folder.
        auto forUs = [&](std::vector<std::string> a) {
            for (auto& s : a)
                if (s == "DIR") s = env->root();
            return replaceAll(a, key, file);
        };
        auto forWine = [&](std::vector<std::string> a) {
            for (auto& s : a)
                if (s == "DIR") s = winePath(env->root());
            // Wine gets both the folder and the file in Z: form.
            return replaceAll(a, key, winePath(file));
        };
        for (const auto& step : c.setup) {
            ASSERT_EQ(ours(forUs(step)).exitCode, 0);
            ASSERT_EQ(wine(forWine(step)).exitCode, 0);
        }
        RunResult r = ours(forUs(c.command));
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        RunResult w = wine(forWine(c.command));
        EXPECT_EQ(w.exitCode, c.wineExitCode) << "Wine: " << w.out << w.err;
        // Only the query case has "query" as its command. Its output must show the one REG_SZ
        // value with four-space columns and a match count of 1. Only our output is checked, since
        // Wine is expected to refuse /t.
        if (c.command[0] == "query") {
            EXPECT_NE(r.out.find("    s    REG_SZ    1\n"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("End of search: 1 match(es) found."), std::string::npos);
        }
        // The help case leaves no key to compare, so it ends after finding the usage heading.
        if (c.command.size() > 1 && c.command[1] == "/?") {
            EXPECT_NE(r.out.find("REG ADD"), std::string::npos) << r.out;
            continue;
        }
        // Resolves "KEY" to the case key; absolute check keys such as the HKLM class path stay as
        // written.
        const std::string checked = replaceAll({c.check}, key, file)[0];
        const std::string mine = env->root() + "/mine" + std::to_string(i) + ".reg",
                          theirs = env->root() + "/theirs" + std::to_string(i) + ".reg";
        // Both exports must succeed or both must fail. When neither tool has the check key, there
        // is nothing left to compare and the case ends here.
        const bool exported = ours({"export", checked, mine, "/y"}).exitCode == 0;
        const bool wineExported = wine({"export", checked, winePath(theirs), "/y"}).exitCode == 0;
        EXPECT_EQ(exported, wineExported);
        if (!exported) continue;
        Sections a = sectionsOf(mine), b = sectionsOf(theirs);
        // Without ours, the two exports must match and must not be empty. With ours, Wine's export
        // is not compared, and our first section must hold the given lines. That first section is
        // the check key itself, because a key sorts before its own sub-keys.
        if (c.ours.empty()) {
            EXPECT_EQ(a, b);
            EXPECT_FALSE(a.empty());
        } else {
            ASSERT_FALSE(a.empty());
            EXPECT_EQ(a.begin()->second, c.ours);
        }
    }
}

// Small changes are appended to a hive as .reg sections (a key again, a value again, "name"=-,
// [-KEY]): Windows' import of the hive file as it is gives the state our reader reads from it.
TEST_F(WineReg, AHiveWithChangesAppendedImportsAsTheStateItHolds) {
    // Working under HKEY_USERS means all changes land in the HKEY_USERS hive, which is read back
    // as text below.
    const std::string key = "HKEY_USERS\\.DEFAULT\\Software\\Merged";
    // Base values come first, then an overwrite, a value delete, a key delete, a new sub-key and a
    // default value, so each kind of appended change shows up in the hive.
    for (const auto& command : std::vector<std::vector<std::string>>{
             {"add", "KEY", "/v", "keep", "/d", "base", "/f"},
             {"add", "KEY", "/v", "over", "/d", "base", "/f"},
             {"add", "KEY", "/v", "gone", "/d", "base", "/f"},
             {"add", "KEY\\Old", "/v", "x", "/t", "REG_DWORD", "/d", "1", "/f"},
             {"add", "KEY", "/v", "over", "/d", "tail", "/f"},
             {"delete", "KEY", "/v", "gone", "/f"},
             {"delete", "KEY\\Old", "/f"},
             {"add", "KEY\\New", "/v", "y", "/t", "REG_MULTI_SZ", "/d", "a\\0b", "/f"},
             {"add", "KEY", "/ve", "/d", "default", "/f"}})
        ASSERT_EQ(ours(replaceKey(command, key)).exitCode, 0);
    // Reads our hive file as .reg text, so it can be searched for the appended change sections.
    const std::string hive = env->hive("HKEY_USERS");
    const std::string text = testsupport::readRegText(hive);
    // Checks for three markers: the change marker line, the "gone"=- value deletion and the
    // [-...\\Old] key deletion. Each must appear so that the import below really replays them.
    EXPECT_NE(text.find(";[change]\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n\"gone\"=-\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n[-" + key + "\\Old]\r\n"), std::string::npos) << text;

    // Wine imports the hive as an ordinary .reg file. Its sections apply in order, so later
    // sections override earlier ones.
    ASSERT_EQ(wine({"import", winePath(hive)}).exitCode, 0);
    const std::string mine = env->root() + "/mine.reg", theirs = env->root() + "/theirs.reg";
    ASSERT_EQ(ours({"export", key, mine, "/y"}).exitCode, 0);
    ASSERT_EQ(wine({"export", key, winePath(theirs), "/y"}).exitCode, 0);
    const Sections merged = sectionsOf(mine);
    // The expected final state: "keep" is untouched, "over" holds "tail", "gone" and Old are
    // removed, New holds the multi-string a\0b, and the default value is set. Wine's export of the
    // same key must match our export.
    EXPECT_EQ(merged, (Sections{{key, {"\"keep\"=\"base\"", "\"over\"=\"tail\"", "@=\"default\""}},
                                {key + "\\New", {"\"y\"=hex(7):61,00,00,00,62,00,00,00,00,00"}}}));
    EXPECT_EQ(sectionsOf(theirs), merged);
}

} // namespace
