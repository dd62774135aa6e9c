// SPDX-License-Identifier: MIT
#include "support.h"
#include "vexsetup/manifest.h"
#include "vexsetup/flow.h"
#include "vexsetup/install.h"
#include "vexsetup/registry_access.h"

namespace vexsetup::testing {
namespace {

struct EmailCase {
    std::string address;
    bool valid;
};

class ValidEmail : public ::testing::TestWithParam<EmailCase> {};

TEST_P(ValidEmail, Rule) {
    EXPECT_EQ(IsValidEmail(GetParam().address), GetParam().valid) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidEmail,
    ::testing::Values(EmailCase{"ann@example.de", true}, EmailCase{"ann@example.com", true},
                      EmailCase{"ann@example.info", false}, EmailCase{"ann@example.c", false},
                      EmailCase{"a.b@cd", true},   // k counts "@cd": 3
                      EmailCase{"a.b@c", true},    // "@c" is 2
                      EmailCase{"a.b@cde", false}, // "@cde" is 4
                      EmailCase{"a@b@c.de", false}, EmailCase{"ann.example.de", false},
                      EmailCase{"ann@example", false}, EmailCase{"", false},
                      EmailCase{"ann@example.", false}, EmailCase{"@x.de", true}));

TEST(InstallFolderIn, OneSeparatorBetweenTheFolderAndTheProduct) {
    const std::pair<std::string, std::string> cases[] = {
        {"/opt/Tools", "/opt/Tools/Quillon/Vexclean"},
        {"/", "/Quillon/Vexclean"},
        {"/mnt/d/", "/mnt/d/Quillon/Vexclean"},
        {"/home/ann/Meine Programme", "/home/ann/Meine Programme/Quillon/Vexclean"},
    };
    for (const auto& [folder, expected] : cases)
        EXPECT_EQ(InstallFolderIn(folder), expected) << folder;
}

class Flow : public Sandbox {
protected:
    ScriptedUi ui;
    RecordingDesktop desktop;
    vexsetup::Setup setup{{}, ui, desktop};
};

TEST_F(Flow, StartUpReadsTheFoldersAndImportsTheDistributionFiles) {
    WriteFile(setupFolder / "SID.txt", "31\n");
    ASSERT_TRUE(StartUp(setup, setupFolder.string()));
    EXPECT_EQ(setup.state.ProgramFilesDir,
              (home / ".local/opt").string()); // the machine-wide value
    EXPECT_EQ(setup.state.DesktopDir, (home / "Desktop").string());
    EXPECT_EQ(setup.state.ProgramsDir, (home / ".local/share/applications").string());
    EXPECT_EQ(GetRegistryString(HKEY_CURRENT_USER, kProductKey, "sid"), "31");
    EXPECT_TRUE(ui.messages.empty());

    SetRegistryValue(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion", true,
                     std::string("/mine"), "ProgramFilesDir", varString);
    ASSERT_TRUE(StartUp(setup, setupFolder.string()));
    EXPECT_EQ(setup.state.ProgramFilesDir, "/mine"); // the per-user value comes first
}

TEST_F(Flow, RunningProductClosedOnYes) {
    desktop.runningProduct = 42;
    ASSERT_TRUE(StartUp(setup, setupFolder.string()));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "There is another version of this program already running on "
                                   "your system.\r\rDo you want us to close "
                                   "it for you ? ");
    EXPECT_EQ(ui.messages[0].caption, "Information");
    EXPECT_EQ(ui.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(desktop.closeRequests, std::vector<WindowId>{42});
    EXPECT_FALSE(setup.state.QuitAtStart);
}

TEST_F(Flow, RunningProductKeptOnNoEndsTheSetup) {
    desktop.runningProduct = 42;
    ui.answers = {Answer::No};
    EXPECT_FALSE(StartUp(setup, setupFolder.string()));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text,
              "Please run the Setup program again when you have closed the program.");
    EXPECT_EQ(ui.messages[1].caption, "Error");
    EXPECT_TRUE(desktop.closeRequests.empty());
    EXPECT_TRUE(setup.state.QuitAtStart);
}

TEST_F(Flow, OptionsPageDefaults) {
    Set("WINDIR", (root / "win/").string());
    setup.state.ProgramFilesDir = "/pf";
    setup.state.AddDesktopIcon = true;
    CreateOptionsPage(setup);
    EXPECT_EQ(setup.state.ExtractDir, ExtractDir());
    EXPECT_EQ(setup.state.WindowsDir, (root / "win").string());
    EXPECT_EQ(setup.state.ChosenDir, "/pf/Quillon/Vexclean");
    EXPECT_FALSE(setup.state.AddDesktopIcon);
    EXPECT_TRUE(setup.state.NewsAbsent);
    SetRegistryValue(HKEY_CURRENT_USER, kProductKey, true, false, "news", varBoolean);
    CreateOptionsPage(setup);
    EXPECT_FALSE(setup.state.NewsAbsent);

    WriteFile(extract / "Reseller.txt", "ann");
    ShowOptionsPage(setup);
    EXPECT_EQ(setup.state.ResellerCode, -4);
}

TEST_F(Flow, FailedInstallSkipsTheEmailPageAndTheUninstallEntries) {
    ASSERT_TRUE(StartUp(setup, setupFolder.string()));
    CreateOptionsPage(setup);
    setup.state.InstallDir = extract.string();
    bool emailShown = false;
    EXPECT_EQ(DoTheInstall(setup, true, true, [&] { emailShown = true; }), InstallResult::Aborted);
    EXPECT_FALSE(emailShown);
    EXPECT_FALSE(RegistryKeyExists(
        HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vexclean"));
    // The folder was refused before anything was written.
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, kProductKey, "id"));
}

// A failed install leaves the log-on entry as it was before: none, or the earlier product's.
TEST_F(Flow, FailedInstallPutsTheRunEntryBack) {
    const char* runKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    const fs::path autostart = home / ".config/autostart/Vexclean.desktop";
    for (const std::optional<std::string>& earlier :
         {std::optional<std::string>(), std::optional<std::string>("/opt/old/Vexclean.exe /0")}) {
        SCOPED_TRACE(earlier.value_or("no earlier entry"));
        DeleteRegistryValue(HKEY_CURRENT_USER, runKey, "Vexclean");
        if (earlier)
            SetRegistryValue(HKEY_CURRENT_USER, runKey, true, *earlier, "Vexclean", varString);
        CreateOptionsPage(setup);
        setup.state.InstallDir = extract.string();
        EXPECT_EQ(DoTheInstall(setup, true, true, {}), InstallResult::Aborted);
        EXPECT_EQ(RegistryValueExists(HKEY_CURRENT_USER, runKey, "Vexclean"), earlier.has_value());
        EXPECT_EQ(GetRegistryString(HKEY_CURRENT_USER, runKey, "Vexclean"), earlier.value_or(""));
        EXPECT_EQ(fs::exists(autostart), earlier.has_value());
    }
}

TEST_F(Flow, CompletedInstallShowsTheEmailPageBeforeTheUninstallEntries) {
    WriteFile(extract / "Vexclean.exe", "program");
    ASSERT_TRUE(StartUp(setup, setupFolder.string()));
    CreateOptionsPage(setup);
    setup.state.InstallDir = (root / "inst").string();
    bool entryBeforeEmail = true;
    auto result = DoTheInstall(setup, false, true, [&] {
        entryBeforeEmail =
            RegistryKeyExists(HKEY_LOCAL_MACHINE,
                              "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vexclean");
    });
    EXPECT_EQ(result, InstallResult::Completed);
    EXPECT_FALSE(entryBeforeEmail);
    EXPECT_TRUE(RegistryKeyExists(
        HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vexclean"));
    EXPECT_FALSE(setup.state.AddDesktopIcon);
    EXPECT_TRUE(setup.state.AddStartMenuLinks);
}

struct FolderFieldCase {
    const char* name;
    std::string typed;
    std::string message;
};

class FolderField : public Flow, public ::testing::WithParamInterface<FolderFieldCase> {};

// A folder that is no full path is refused before anything changes; the page stays open.
TEST_P(FolderField, ThatIsNoFullPathIsRefused) {
    WriteFile(extract / "Vexclean.exe", "program");
    ASSERT_TRUE(StartUp(setup, setupFolder.string()));
    CreateOptionsPage(setup);
    setup.state.InstallDir = GetParam().typed;
    bool emailShown = false;
    EXPECT_EQ(DoTheInstall(setup, true, true, [&] { emailShown = true; }), InstallResult::Refused);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, GetParam().message);
    EXPECT_EQ(ui.messages[0].caption, "Information");
    EXPECT_FALSE(emailShown);
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, kProductKey, "id"));
    EXPECT_TRUE(fs::exists(extract / "Vexclean.exe"));
    EXPECT_FALSE(fs::exists(fs::current_path() / GetParam().typed / "Vexclean.exe"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderField,
    ::testing::Values(
        FolderFieldCase{"empty", "", "Please enter the folder to install Vexclean to."},
        FolderFieldCase{"relative", "relative dir",
                        "The install folder \"relative dir\" is not a full path. Please enter a "
                        "folder that begins with /, such as /home/you/Programs/Vexclean."},
        FolderFieldCase{"tilde", "~/Vexclean",
                        "The install folder \"~/Vexclean\" is not a full path. Please enter a "
                        "folder that begins with /, such as /home/you/Programs/Vexclean."}),
    [](const ::testing::TestParamInfo<FolderFieldCase>& p) { return std::string(p.param.name); });

// An upgrade proposes the folder of the install it upgrades; a killed first install counts as
// none, so running again is a first install.
TEST_F(Flow, OptionsPageProposesTheRecordedFolder) {
    ASSERT_TRUE(StartUp(setup, setupFolder.string()));
    const fs::path custom = root / "custom/Vexclean";
    SetRegistryValue(HKEY_CURRENT_USER, kProductKey, true, custom.string(), "id", varString);
    SetRegistryValue(HKEY_CURRENT_USER, kProductKey, true, true, "news", varBoolean);
    CreateOptionsPage(setup);
    EXPECT_EQ(setup.state.ChosenDir, custom.string());
    EXPECT_FALSE(setup.state.NewsAbsent);

    Manifest killed;
    killed.fresh = true;
    WriteFile(custom / kManifestName, killed.Text());
    CreateOptionsPage(setup);
    EXPECT_TRUE(setup.state.NewsAbsent);

    SetRegistryValue(HKEY_CURRENT_USER, kProductKey, true, std::string("C:\\old"), "id", varString);
    CreateOptionsPage(setup);
    EXPECT_EQ(setup.state.ChosenDir, setup.state.ProgramFilesDir + "/Quillon/Vexclean");
}

TEST_F(Flow, EmailOptIn) {
    EXPECT_TRUE(SendEmailOptIn(setup, "ann@example.de", true));
    ASSERT_EQ(desktop.requested.size(), 1u);
    EXPECT_EQ(
        desktop.requested[0],
        "https://www.quillon.example/php/disp0201.php?pc=64000&rc=1&ps=R&oc=21&ead=ann@example.de");

    EXPECT_TRUE(SendEmailOptIn(setup, "ann@example.de", false)); // box cleared: nothing is sent
    EXPECT_EQ(desktop.requested.size(), 1u);

    desktop.requestFails = true;
    EXPECT_TRUE(SendEmailOptIn(setup, "ann@example.de", true)); // the request's error is ignored
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Flow, InvalidAddressKeepsThePageOpenOnlyWhenConnected) {
    EXPECT_FALSE(SendEmailOptIn(setup, "ann@example", true));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please enter a valid email address");
    EXPECT_EQ(ui.messages[0].caption, "Information");
    EXPECT_TRUE(desktop.requested.empty());

    desktop.connected = false;
    EXPECT_TRUE(SendEmailOptIn(setup, "ann@example", true));
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(desktop.requested.empty());
}

TEST_F(Flow, CompletionWithEveryBoxCleared) {
    setup.state.InstallDir = (root / "inst").string();
    WriteFile(root / "inst/Vexclean.exe", "#!/bin/sh\n");
    fs::permissions(root / "inst/Vexclean.exe", fs::perms::owner_exec, fs::perm_options::add);
    CloseCompletionPanel(setup, CompletionChoices{false, false, false, false, false});
    EXPECT_EQ(desktop.opened,
              std::vector<std::string>{
                  "https://www.quillon.example/php/disp0201.php?pc=64000&rc=1&oc=11&ps=F"});
    EXPECT_EQ(ui.settles, 1);
    for (const char* name : {"news", "auto", "lds"}) {
        EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, kProductKey, name)) << name;
        EXPECT_FALSE(GetRegistryBool(HKEY_CURRENT_USER, kProductKey, name)) << name;
    }
    EXPECT_TRUE(desktop.started.empty());
}

TEST_F(Flow, CompletionStartsTheProductAndTheReleaseNotes) {
    const std::string inst = (root / "inst").string(), win = (root / "win").string();
    setup.state.InstallDir = inst;
    setup.state.WindowsDir = win;
    WriteFile(inst + "/readme.txt", "notes");
    CloseCompletionPanel(setup, CompletionChoices{true, true, true, false, true});
    EXPECT_TRUE(GetRegistryBool(HKEY_CURRENT_USER, kProductKey, "news"));
    EXPECT_FALSE(GetRegistryBool(HKEY_CURRENT_USER, kProductKey, "auto"));
    EXPECT_TRUE(GetRegistryBool(HKEY_CURRENT_USER, kProductKey, "lds"));
    // No executable product and no notepad: only the desktop's editor on the readme.
    EXPECT_EQ(desktop.started,
              (std::vector<std::vector<std::string>>{{"xdg-open", inst + "/readme.txt"}}));

    desktop.started.clear();
    for (const std::string& program : {inst + "/Vexclean.exe", win + "/notepad.exe"}) {
        WriteFile(program, "#!/bin/sh\n");
        fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
    }
    CloseCompletionPanel(setup, CompletionChoices{});
    EXPECT_EQ(desktop.started,
              (std::vector<std::vector<std::string>>{
                  {inst + "/Vexclean.exe"}, {win + "/notepad.exe", inst + "/readme.txt"}}));
}

} // namespace
} // namespace vexsetup::testing
