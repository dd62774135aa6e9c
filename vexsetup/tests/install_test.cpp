// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include "support.h"
#include "vexsetup/install.h"
#include "vexsetup/registry_access.h"

namespace vexsetup::testing {
namespace {

const char* const kBrowserKey = "Software\\Microsoft\\Internet Explorer\\Main";
const char* const kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

class Install : public Sandbox {
protected:
    ScriptedUi ui;
    RecordingDesktop desktop;
    vexsetup::Setup setup{{}, ui, desktop};
    fs::path installDir, windowsDir, programsDir, desktopDir;

    void SetUp() override {
        Sandbox::SetUp();
        installDir = root / "Program Files/Quillon/Vexclean";
        windowsDir = root / "windows";
        programsDir = root / "programs";
        desktopDir = root / "desktop";
        SetupState& s = setup.state;
        s.ExtractDir = ExtractDir();
        s.InstallDir = installDir.string();
        s.WindowsDir = windowsDir.string();
        s.ProgramsDir = programsDir.string();
        s.DesktopDir = desktopDir.string();
        s.NewsAbsent = true;
        s.AddDesktopIcon = true;
        s.AddStartMenuLinks = true;
    }

    // Every package file and the two data files, each holding its own name.
    void Package() {
        for (const std::string& name : PackageList(true)) WriteFile(extract / name, name);
        WriteFile(extract / "masters.mst", "masters.mst");
        WriteFile(extract / "version.ver", "version.ver");
    }

    std::string Product(const std::string& name) { return GetRegistryString(HKEY_CURRENT_USER, kProductKey, name); }
};

// ---- product settings ----

TEST_F(Install, SettingsOnAFreshMachine) {
    setup.state.InstallDir = "/opt/Q";
    WriteProductSettings(setup.state);
    EXPECT_EQ(Product("id"), "/opt/Q");
    EXPECT_EQ(GetRegistryString(HKEY_CURRENT_USER, kRunKey, "Vexclean"), "/opt/Q/Vexclean.exe /0");
    EXPECT_FALSE(GetRegistryBool(HKEY_CURRENT_USER, kProductKey, "pp"));
    EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, kProductKey, "pp"));
    EXPECT_EQ(GetRegistryInteger(HKEY_CURRENT_USER, kProductKey, "ot"), 0);
    for (const char* name : {"news", "mp", "sm", "sr", "scaf", "ssda", "hp"})
        EXPECT_TRUE(GetRegistryBool(HKEY_CURRENT_USER, kProductKey, name)) << name;
    double written = std::get<DateTime>(GetRegistryValue(HKEY_CURRENT_USER, kProductKey, varDate, "lupdt")).days;
    EXPECT_NEAR(written, CurrentDateTime().days, 1.0 / 1440);
    EXPECT_EQ(Product("hpd"), "");
    EXPECT_EQ(GetRegistryInteger(HKEY_CURRENT_USER, kProductKey, "hpt"), 1);
}

TEST_F(Install, SettingsOverAnExistingProductKeyChangeOnlyTheAlwaysValues) {
    const std::pair<const char*, RegistryValue> earlier[] = {
        {"ot", std::int32_t{4}}, {"news", false}, {"lupdt", DateTime{40000.5}}, {"mp", false}, {"sm", false},
        {"sr", false},           {"scaf", false}, {"ssda", false},              {"hp", false}, {"pp", true}};
    for (auto& [name, value] : earlier) {
        int type = std::holds_alternative<std::int32_t>(value) ? varInteger
                   : std::holds_alternative<DateTime>(value)   ? varDate
                                                               : varBoolean;
        SetRegistryValue(HKEY_CURRENT_USER, kProductKey, true, value, name, type);
    }
    SetRegistryValue(HKEY_CURRENT_USER, kBrowserKey, true, std::string("http://home.example/"), "Start Page",
                     varString);
    setup.state.InstallDir = "/opt/New";
    WriteProductSettings(setup.state);
    EXPECT_EQ(Product("id"), "/opt/New");
    EXPECT_EQ(GetRegistryString(HKEY_CURRENT_USER, kRunKey, "Vexclean"), "/opt/New/Vexclean.exe /0");
    EXPECT_FALSE(GetRegistryBool(HKEY_CURRENT_USER, kProductKey, "pp"));
    for (auto& [name, value] : earlier) {
        if (std::string(name) == "pp") continue;
        int type = std::holds_alternative<std::int32_t>(value) ? varInteger
                   : std::holds_alternative<DateTime>(value)   ? varDate
                                                               : varBoolean;
        EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kProductKey, type, name), value) << name;
    }
    // "hp" existed, so the start page is neither read nor trimmed.
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, kProductKey, "hpd"));
    EXPECT_EQ(GetRegistryString(HKEY_CURRENT_USER, kBrowserKey, "Start Page"), "http://home.example/");
}

struct StartPageCase {
    std::optional<std::string> startPage;
    std::string hpd;
};

class StartPage : public Install, public ::testing::WithParamInterface<StartPageCase> {};

TEST_P(StartPage, OneTrailingSlashIsRemovedAndWrittenBack) {
    if (GetParam().startPage)
        SetRegistryValue(HKEY_CURRENT_USER, kBrowserKey, true, *GetParam().startPage, "Start Page", varString);
    WriteProductSettings(setup.state);
    EXPECT_EQ(Product("hpd"), GetParam().hpd);
    EXPECT_EQ(GetRegistryInteger(HKEY_CURRENT_USER, kProductKey, "hpt"), 1);
    EXPECT_EQ(RegistryValueExists(HKEY_CURRENT_USER, kBrowserKey, "Start Page"), GetParam().startPage.has_value());
    if (GetParam().startPage) {
        EXPECT_EQ(GetRegistryString(HKEY_CURRENT_USER, kBrowserKey, "Start Page"), GetParam().hpd);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartPage,
                         ::testing::Values(StartPageCase{std::nullopt, ""}, StartPageCase{"", ""},
                                           StartPageCase{"/", ""}, StartPageCase{"http://a.example/", "http://a.example"},
                                           StartPageCase{"http://a.example//", "http://a.example/"},
                                           StartPageCase{"http://a.example/x", "http://a.example/x"}));

// ---- package and copy lists ----

TEST(PackageLists, WithAndWithoutNews) {
    std::vector<std::string> with = PackageList(true), without = PackageList(false);
    ASSERT_EQ(with.size(), 24u);
    ASSERT_EQ(without.size(), 23u);
    EXPECT_EQ(with[4], "unVexclean.exe");
    EXPECT_EQ(with[5], "Reseller.txt");
    EXPECT_EQ(with[6], "PelnorNews.htm");
    EXPECT_EQ(with[7], "Bt01.exe");
    EXPECT_EQ(with.back(), "icon_worm.gif");
    with.erase(with.begin() + 6);
    EXPECT_EQ(with, without);

    std::vector<std::string> copyWith = CopyList(true), copyWithout = CopyList(false);
    EXPECT_EQ(copyWith.size(), 22u);
    EXPECT_EQ(copyWithout.size(), 21u);
    EXPECT_EQ(std::vector<std::string>(copyWith.begin(), copyWith.begin() + 5),
              (std::vector<std::string>{"Vexclean.exe", "file_id.diz", "readme.txt", "pelnorhelp.chm", "PelnorNews.htm"}));
    EXPECT_EQ(std::count(copyWithout.begin(), copyWithout.end(), "PelnorNews.htm"), 0);
}

// ---- the install routine ----

TEST_F(Install, FreshInstallMovesEveryFileIntoPlace) {
    Package();
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_FALSE(setup.state.InstallFailed);
    EXPECT_TRUE(ui.messages.empty());
    for (const std::string& name : CopyList(true)) EXPECT_EQ(ReadFile(installDir / name), name) << name;
    EXPECT_EQ(ReadFile(windowsDir / "unVexclean.exe"), "unVexclean.exe");
    EXPECT_FALSE(fs::exists(installDir / "Reseller.txt"));
    // Nothing of the package is left in the extract folder.
    for (const std::string& name : PackageList(true)) EXPECT_FALSE(fs::exists(extract / name)) << name;
    EXPECT_EQ(GetRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "mo"), "2");
}

TEST_F(Install, ExistingNewsIsNeitherCopiedNorDeleted) {
    Package();
    WriteFile(installDir / "PelnorNews.htm", "old news");
    setup.state.NewsAbsent = false;
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_EQ(ReadFile(extract / "PelnorNews.htm"), "PelnorNews.htm");
    EXPECT_EQ(ReadFile(installDir / "PelnorNews.htm"), "old news");
}

TEST_F(Install, ReadOnlyTargetIsReplacedAndCopiesKeepTheExecutableBit) {
    Package();
    fs::permissions(extract / "Vexclean.exe", fs::perms::owner_exec, fs::perm_options::add);
    fs::permissions(extract / "readme.txt", fs::perms::owner_write, fs::perm_options::remove);  // read-only source
    WriteFile(installDir / "Vexclean.exe", "old");
    fs::permissions(installDir / "Vexclean.exe", fs::perms::owner_read);
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_EQ(ReadFile(installDir / "Vexclean.exe"), "Vexclean.exe");
    auto perms = fs::status(installDir / "Vexclean.exe").permissions();
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
    EXPECT_NE(fs::status(installDir / "readme.txt").permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(Install, MissingPackageFileIsSkippedSilentlyAndItsShortcutStillMade) {
    Package();
    fs::remove(extract / "pelnorhelp.chm");
    fs::remove(extract / "unVexclean.exe");
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(fs::exists(installDir / "pelnorhelp.chm"));
    EXPECT_FALSE(fs::exists(windowsDir / "unVexclean.exe"));
    EXPECT_TRUE(fs::is_symlink(programsDir / "Vexclean/Vexclean Help.lnk"));
    EXPECT_TRUE(fs::is_symlink(programsDir / "Vexclean/Uninstall.lnk"));
    EXPECT_TRUE(fs::exists(installDir / "readme.txt"));
}

TEST_F(Install, FileThatCannotBeCopiedStaysInTheExtractFolder) {
    Package();
    // A folder in the way of the target: the copy cannot take its place.
    WriteFile(installDir / "readme.txt/inside", "x");
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_EQ(ReadFile(extract / "readme.txt"), "readme.txt");
    EXPECT_EQ(ReadFile(installDir / "readme.txt/inside"), "x");
    EXPECT_EQ(ReadFile(installDir / "file_id.diz"), "file_id.diz");
    EXPECT_FALSE(fs::exists(extract / "file_id.diz"));
}

TEST_F(Install, LogFileIsEmptiedByEveryInstall) {
    Package();
    WriteFile(installDir / "Logs/VexcleanLog.txt", "yesterday's scan");
    ASSERT_TRUE(InstallFiles(setup));
    ASSERT_TRUE(fs::is_regular_file(installDir / "Logs/VexcleanLog.txt"));
    EXPECT_EQ(fs::file_size(installDir / "Logs/VexcleanLog.txt"), 0u);
}

TEST_F(Install, DataFoldersAndTheTwoDataFiles) {
    Package();
    WriteFile(installDir / "Masters/masters.mst", "old masters");
    fs::permissions(installDir / "Masters/masters.mst", fs::perms::owner_read);
    ASSERT_TRUE(InstallFiles(setup));
    for (const char* folder : {"Logs", "Masters", "Quarantine", "Temp", "Version"})
        EXPECT_TRUE(fs::is_directory(installDir / folder)) << folder;
    EXPECT_EQ(ReadFile(installDir / "Masters/masters.mst"), "masters.mst");
    EXPECT_EQ(ReadFile(installDir / "Version/version.ver"), "version.ver");
    EXPECT_FALSE(fs::exists(extract / "masters.mst"));
    EXPECT_FALSE(fs::exists(extract / "version.ver"));
}

TEST_F(Install, DataFolderFailureIsReportedAndTheInstallGoesOn) {
    Package();
    WriteFile(installDir / "Logs", "a file where the folder belongs");
    ASSERT_TRUE(InstallFiles(setup));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Failed to create required subdirectory entries. Installation is not complete.\rPlease examine your "
              "Windows directory permissions.");
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_FALSE(fs::exists(installDir / "Masters"));  // the rest of that stage is skipped
    EXPECT_TRUE(fs::is_symlink(desktopDir / "Vexclean.lnk"));
    EXPECT_EQ(GetRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "mo"), "2");
}

TEST_F(Install, EveryShortcutWithBothOptionsOn) {
    Package();
    ASSERT_TRUE(InstallFiles(setup));
    const std::pair<fs::path, fs::path> links[] = {
        {desktopDir / "Vexclean.lnk", installDir / "Vexclean.exe"},
        {programsDir / "Vexclean/Vexclean.lnk", installDir / "Vexclean.exe"},
        {programsDir / "Vexclean/Vexclean Help.lnk", installDir / "pelnorhelp.chm"},
        {programsDir / "Vexclean/Read Me.lnk", installDir / "readme.txt"},
        {programsDir / "Vexclean/Uninstall.lnk", windowsDir / "unVexclean.exe"},
    };
    for (auto& [link, target] : links) {
        ASSERT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_EQ(fs::read_symlink(link), target);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(programsDir / "Vexclean"), fs::directory_iterator()), 4);
}

TEST_F(Install, EarlierProductsShortcutsAreRemovedAndExistingOnesReplaced) {
    Package();
    for (const char* name : {"Harrowix.lnk", "Mantelo.lnk", "Other.lnk"}) WriteFile(desktopDir / name, "old");
    WriteFile(desktopDir / "Vexclean.lnk", "a plain file of the shortcut's name");
    for (const char* folder : {"Mantelo", "Harrowix", "Vexclean"}) {
        for (const std::string& name : EarlierStartMenuShortcuts()) WriteFile(programsDir / folder / name, "old");
        WriteFile(programsDir / folder / "Keep.txt", "mine");
    }
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_FALSE(fs::exists(desktopDir / "Harrowix.lnk"));
    EXPECT_FALSE(fs::exists(desktopDir / "Mantelo.lnk"));
    EXPECT_TRUE(fs::exists(desktopDir / "Other.lnk"));
    EXPECT_EQ(fs::read_symlink(desktopDir / "Vexclean.lnk"), installDir / "Vexclean.exe");
    for (const char* folder : {"Mantelo", "Harrowix"}) {
        for (const std::string& name : EarlierStartMenuShortcuts())
            EXPECT_FALSE(fs::exists(fs::symlink_status(programsDir / folder / name))) << folder << "/" << name;
        EXPECT_TRUE(fs::exists(programsDir / folder / "Keep.txt"));
    }
    EXPECT_TRUE(fs::is_symlink(programsDir / "Vexclean/Vexclean.lnk"));  // removed, then made anew
    EXPECT_FALSE(fs::exists(programsDir / "Vexclean/ReadMe.lnk"));
    EXPECT_TRUE(fs::exists(programsDir / "Vexclean/Keep.txt"));
}

TEST_F(Install, BothOptionsOffMakeNoShortcutAndTouchNoEarlierOne) {
    Package();
    setup.state.AddDesktopIcon = false;
    setup.state.AddStartMenuLinks = false;
    WriteFile(desktopDir / "Mantelo.lnk", "old");
    WriteFile(programsDir / "Harrowix/Harrowix.lnk", "old");
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_TRUE(fs::exists(desktopDir / "Mantelo.lnk"));
    EXPECT_TRUE(fs::exists(programsDir / "Harrowix/Harrowix.lnk"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(desktopDir / "Vexclean.lnk")));
    EXPECT_FALSE(fs::exists(programsDir / "Vexclean"));
}

TEST_F(Install, StartMenuShortcutFailureIsReportedAndTheInstallGoesOn) {
    Package();
    WriteFile(programsDir / "Vexclean/Read Me.lnk/blocker", "x");  // a folder of a shortcut's name
    ASSERT_TRUE(InstallFiles(setup));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Failed to add program to the start menu. Continuing...");
    EXPECT_EQ(ui.messages[0].caption, "Information");
    EXPECT_TRUE(fs::is_symlink(programsDir / "Vexclean/Vexclean Help.lnk"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(programsDir / "Vexclean/Uninstall.lnk")));
    EXPECT_EQ(GetRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "mo"), "2");
}

TEST_F(Install, DesktopShortcutFailureEscapesAndStopsTheRoutine) {
    Package();
    WriteFile(desktopDir / "Vexclean.lnk/blocker", "x");
    EXPECT_THROW(InstallFiles(setup), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(programsDir / "Vexclean"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kMakerKey));
}

// ---- the install folder ----

const char* const kSameFolder =
    "You cannot extract files and install to the same directory.  Please choose a different extract directory and "
    "run setup again.";

struct SameFolderCase {
    const char* name;
    std::string suffix;  // appended to the extract folder (without its trailing '/')
};

class ExtractFolder : public Install, public ::testing::WithParamInterface<SameFolderCase> {};

TEST_P(ExtractFolder, IsRefusedAsInstallFolder) {
    Package();
    setup.state.InstallDir = extract.string() + GetParam().suffix;
    EXPECT_FALSE(InstallFiles(setup));
    EXPECT_FALSE(setup.state.InstallFailed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kSameFolder);
    EXPECT_EQ(ui.messages[0].caption, "Information");
    EXPECT_EQ(ui.messages[0].icon, Icon::Information);
    for (const std::string& name : PackageList(true)) EXPECT_EQ(ReadFile(extract / name), name);
}

// With a trailing separator the folder is still the extract folder: installing into it would
// delete every product file it copies onto itself.
INSTANTIATE_TEST_SUITE_P(Cases, ExtractFolder,
                         ::testing::Values(SameFolderCase{"exact", ""}, SameFolderCase{"trailing_slash", "/"},
                                           SameFolderCase{"two_trailing_slashes", "//"},
                                           SameFolderCase{"dot", "/."}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Install, ExtractFolderInOtherCaseIsRefused) {
    fs::path upper = root / "EXTRACT";
    setup.state.ExtractDir = root.string() + "/extract/";
    setup.state.InstallDir = upper.string();
    EXPECT_FALSE(InstallFiles(setup));
    EXPECT_EQ(ui.messages.at(0).text, kSameFolder);
}

TEST_F(Install, InstallFolderAndItsParentsAreCreated) {
    Package();
    ASSERT_FALSE(fs::exists(root / "Program Files"));
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_TRUE(fs::is_directory(installDir));
}

TEST_F(Install, InstallFolderThatCannotBeMadeFailsTheCopyStage) {
    Package();
    WriteFile(root / "blocked", "a file where a folder is needed");
    setup.state.InstallDir = (root / "blocked/Vexclean").string();
    EXPECT_FALSE(InstallFiles(setup));
    EXPECT_TRUE(setup.state.InstallFailed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "There was an error copying the program over.\r\rBe sure you have closed any previous version of the "
              "program that is running on your system,\r\rand be sure you have adequate disk space.");
    EXPECT_EQ(ui.messages[0].caption, "Warning");
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
    for (const std::string& name : PackageList(true)) EXPECT_TRUE(fs::exists(extract / name)) << name;
}

// ---- uninstall entries ----

TEST_F(Install, UninstallEntriesAndTheEarlierProductsRemoved) {
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        for (const char* product : {"Mantelo", "Harrowix"}) {
            std::string key = std::string(kUninstall) + product;
            SetRegistryValue(hive, key, true, std::string("x"), "Displayname", varString);
            SetRegistryValue(hive, key, true, std::string("x"), "UninstallString", varString);
            SetRegistryValue(hive, key + "\\Sub", true, true, "b", varBoolean);
            SetRegistryValue(hive, std::string("Software\\Quillon\\") + product + "\\Deep", true, true, "b", varBoolean);
        }
    }
    SetRegistryValue(HKEY_CURRENT_USER, "Software\\Quillon\\Other", true, true, "b", varBoolean);
    setup.state.WindowsDir = "/w";
    WriteUninstallEntries(setup.state);
    std::string key = std::string(kUninstall) + "Vexclean";
    EXPECT_EQ(GetRegistryString(HKEY_LOCAL_MACHINE, key, "Displayname"), "Vexclean");
    EXPECT_EQ(GetRegistryString(HKEY_LOCAL_MACHINE, key, "UninstallString"), "/w/unVexclean.exe");
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        for (const char* product : {"Mantelo", "Harrowix"}) {
            EXPECT_FALSE(RegistryKeyExists(hive, std::string(kUninstall) + product)) << product;
            EXPECT_FALSE(RegistryKeyExists(hive, std::string("Software\\Quillon\\") + product)) << product;
        }
    }
    EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, "Software\\Quillon\\Other"));
}

TEST_F(Install, UninstallEntriesWithoutEarlierProducts) {
    WriteUninstallEntries(setup.state);
    EXPECT_EQ(GetRegistryString(HKEY_LOCAL_MACHINE, std::string(kUninstall) + "Vexclean", "UninstallString"),
              windowsDir.string() + "/unVexclean.exe");
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "Software\\Quillon"));
}

}  // namespace
}  // namespace vexsetup::testing
