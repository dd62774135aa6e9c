// SPDX-License-Identifier: MIT
// The setup's pages driven as a user drives them: real widgets, clicks and typing, and every modal
// page and message answered through the scripted UI services.
#include <QApplication>
#include <QImage>
#include <QTest>

#include "support.h"
#include "ui/scripteduiservices.h"
#include "vexsetup/distribution.h"
#include "vexsetup/install.h"
#include "vexsetup/looks.h"
#include "vexsetup/manifest.h"
#include "vexsetup/pages.h"
#include "vexsetup/registry_access.h"

namespace vexsetup::testing {
namespace {

QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "vexsetup_pages_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

using ui::ModalResult;
using ui::ScriptedUiServices;

const char* const kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vexclean";

class PagesTest : public Sandbox {
protected:
    ScriptedUiServices services;
    ServicesUi ui{services, [](std::chrono::milliseconds) {}};
    RecordingDesktop desktop;
    vexsetup::Setup setup{{}, ui, desktop};
    std::unique_ptr<Pages> pages;
    fs::path programFiles, windows;
    bool finished = false;

    void SetUp() override {
        TestApp();
        Sandbox::SetUp();
        programFiles = root / "Program Files";
        windows = root / "windows";
        fs::create_directories(programFiles);
        Set("WINDIR", windows.string());
        SetRegistryValue(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion", true,
                         programFiles.string(), "ProgramFilesDir", varString);
        for (const std::string& name : PackageList(true)) WriteFile(extract / name, name);
        WriteFile(extract / "masters.mst", "m");
        WriteFile(extract / "version.ver", "v");
        ASSERT_TRUE(StartUp(setup, setupFolder.string()));
        pages = std::make_unique<Pages>(setup, services);
        pages->finished = [this] { finished = true; };
    }

    void TearDown() override {
        pages.reset();
        Sandbox::TearDown();
    }

    TfrmInstallOptions& Options() { return *pages->frmInstallOptions; }
    TfrmRegisterProduct& Email() { return *pages->frmRegisterProduct; }
    TfrmInstallDir& Folder() { return *pages->frmInstallDir; }
    std::string DefaultFolder() const { return programFiles.string() + "/Quillon/Vexclean"; }

    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    static void Type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
};

// ---- the backdrop and the start ----

TEST_F(PagesTest, BackdropAndItsTitle) {
    TfrmMain& main = *pages->frmMain;
    EXPECT_EQ(main.windowTitle(), "Setup");
    EXPECT_TRUE(main.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(main.palette().color(QPalette::Window), QColor(0, 64, 128));
    EXPECT_EQ(main.lblSetupText->text(), "Quillon Vexclean Installation Program");
    EXPECT_EQ(main.lblSetupText->font().pixelSize(), 32);
    EXPECT_TRUE(main.lblSetupText->font().bold() && main.lblSetupText->font().italic());
    EXPECT_EQ(main.lblSetupText->rightBottomShade(), QColor(0, 128, 192));
    EXPECT_EQ(main.lblSetupText->leftTopShade(), QColor(0, 0, 128));
    EXPECT_EQ(main.tmrStartInstall.interval(), 500);
    EXPECT_FALSE(main.tmrStartInstall.isActive());
}

struct VersionCase {
    const char* name;
    std::optional<VersionRecord> record;
    bool refused;
};

class VersionQuery : public PagesTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionQuery, OnlyWindows95IsRefused) {
    pages->queryVersion = [] { return GetParam().record; };
    if (GetParam().refused) services.answerMessage(ui::Button::Ok);
    pages->frmMain->FormShow();
    EXPECT_EQ(finished, GetParam().refused);
    EXPECT_EQ(pages->frmMain->tmrStartInstall.isActive(), !GetParam().refused);
    if (GetParam().refused) {
        ASSERT_EQ(services.shown().size(), 1u);
        EXPECT_EQ(services.shown()[0].text, "This program is not designed for Windows 95.");
        EXPECT_EQ(services.shown()[0].caption, "Information");
        EXPECT_EQ(services.shown()[0].buttons, ui::Buttons(ui::Button::Ok));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionQuery,
                         ::testing::Values(VersionCase{"windows_95", VersionRecord{4, 0, 1}, true},
                                           VersionCase{"windows_98", VersionRecord{4, 10, 1},
                                                       false},
                                           VersionCase{"nt_4", VersionRecord{4, 0, 2}, false},
                                           VersionCase{"failed_query", std::nullopt, false},
                                           VersionCase{"this_system", QueryVersionRecord(), false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PagesTest, QuitAtStartEndsAtTheFirstShowWithoutAPage) {
    setup.state.QuitAtStart = true;
    pages->frmMain->FormShow();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(pages->frmMain->tmrStartInstall.isActive());
    EXPECT_TRUE(services.shown().empty());
}

// The whole program's start: the running product kept open ends the setup at the backdrop's first
// show, through the event loop, with exit code 1 and no page.
TEST_F(PagesTest, KeepingTheRunningProductEndsTheProgramBeforeAnyPage) {
    desktop.runningProduct = 7;
    services.answerMessage(ui::Button::No);
    services.answerMessage(ui::Button::Ok);
    vexsetup::Setup fresh{{}, ui, desktop};
    EXPECT_EQ(RunPages(fresh, services, setupFolder.string()), 1);
    EXPECT_EQ(
        services.messages(),
        (QStringList{"There is another version of this program already running on your "
                     "system.\n\nDo you want "
                     "us to close it for you ? ",
                     "Please run the Setup program again when you have closed the program."}));
    EXPECT_TRUE(desktop.closeRequests.empty());
    EXPECT_EQ(services.pendingAnswers(), 0u);
}

// ---- the whole sequence ----

TEST_F(PagesTest, AcceptInstallSendAndCloseInstallsTheProduct) {
    const fs::path dir = root / "Meine Programme/Vexclean";
    services.answerModal(ModalResult::Ok, [&](QDialog& d) {
        auto& license = dynamic_cast<TfrmLicense&>(d);
        license.show();
        EXPECT_EQ(license.memoLicense->toPlainText(), pages->frmCustom->memoRegisteredLicense);
        EXPECT_TRUE(license.memoLicense->isReadOnly());
        Click(license.btnAgree);
        EXPECT_EQ(license.result(), ResultOk);
    });
    services.answerModal(ModalResult::Ok, [&](QDialog& d) {
        auto& options = dynamic_cast<TfrmInstallOptions&>(d);
        options.show();
        EXPECT_EQ(options.edtDefaultInstallDirectory->text().toStdString(), DefaultFolder());
        Type(options.edtDefaultInstallDirectory, QString::fromStdString(dir.string()));
        EXPECT_EQ(setup.state.ChosenDir, dir.string());
        Click(options.btnInstall);
        EXPECT_TRUE(options.pnlInstallCompleted->isVisible());
        EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
        Click(options.btnExit);
        EXPECT_EQ(options.result(), ResultOk);
    });
    services.answerModal(ModalResult::Ok, [&](QDialog& d) {
        auto& email = dynamic_cast<TfrmRegisterProduct&>(d);
        email.show();
        EXPECT_FALSE(
            RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey)); // written after this page
        QTest::keyClicks(email.edtEmailAddress, "ann@example.de");
        Click(email.btnSend);
        EXPECT_EQ(email.result(), ResultYes);
    });
    pages->frmMain->tmrStartInstallTimer();
    EXPECT_TRUE(finished);
    EXPECT_EQ(services.pendingAnswers(), 0u);
    EXPECT_TRUE(Options().completed());

    EXPECT_EQ(ReadFile(dir / "readme.txt"), "readme.txt");
    EXPECT_EQ(ReadDesktopEntry(home / "Desktop/Vexclean.desktop")["Exec"],
              "\"" + (dir / "Vexclean.exe").string() + "\"");
    EXPECT_EQ(desktop.requested,
              std::vector<std::string>{OptInPageURL(setup.state, "ann@example.de")});
    EXPECT_EQ(desktop.opened, std::vector<std::string>{ClosingPageURL(setup.state)});
    EXPECT_EQ(desktop.started.at(0), std::vector<std::string>{(dir / "Vexclean.exe").string()});
    EXPECT_TRUE(GetRegistryBool(HKEY_CURRENT_USER, kProductKey, "news"));
}

TEST_F(PagesTest, DoNotAcceptEndsWithoutTheOptionsPage) {
    services.answerModal(ModalResult::Cancel, [&](QDialog& d) {
        auto& license = dynamic_cast<TfrmLicense&>(d);
        license.show();
        Click(license.btnCancel);
        EXPECT_EQ(license.result(), ResultCancel);
    });
    pages->frmMain->tmrStartInstallTimer();
    EXPECT_TRUE(finished);
    EXPECT_EQ(services.shown().size(), 1u);
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, kProductKey, "id"));
}

// ---- the options page ----

TEST_F(PagesTest, OptionsPageDefaultsAndClose) {
    TfrmInstallOptions& options = Options();
    options.show();
    EXPECT_EQ(options.windowTitle(), "Installation Options");
    EXPECT_EQ(options.edtDefaultInstallDirectory->text().toStdString(), DefaultFolder());
    EXPECT_TRUE(options.cbxAddIcon->isChecked());
    EXPECT_TRUE(options.cbxAddLink->isChecked());
    EXPECT_FALSE(options.pnlInstallCompleted->isVisible());
    EXPECT_EQ(options.lblRunProductNow->text(), "Run Vexclean Now");
    for (QCheckBox* box : {options.cboxRunNow, options.cboxViewNotes, options.cboxLoadAtStartup,
                           options.cboxEnableAutoUpdates, options.cboxViewPelnorNews})
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(options.cboxLoadAtStartup->toolTip(),
              "The program can periodically go to the Quillon website and download updates.");
    EXPECT_EQ(options.cboxViewPelnorNews->toolTip(),
              "Pelnor News provides both \"Late breaking news\" and \"Tips and tricks\".");
    Click(options.btnClose);
    EXPECT_EQ(options.result(), ResultCancel);
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, kProductKey, "id"));
}

TEST_F(PagesTest, BrowseThenCancelKeepsTheFieldAndReadsTheResellerAgain) {
    TfrmInstallOptions& options = Options();
    options.show();
    Type(options.edtDefaultInstallDirectory, "/opt/typed");
    EXPECT_EQ(setup.state.ResellerCode, 1);
    WriteFile(extract / "Reseller.txt", "ann");
    services.answerModal(ModalResult::Cancel, [&](QDialog& d) {
        auto& folder = dynamic_cast<TfrmInstallDir&>(d);
        folder.show();
        Type(folder.edtInstallDir, "/elsewhere");
        Click(folder.btnCancel);
    });
    Click(options.btnBrowse);
    EXPECT_EQ(options.edtDefaultInstallDirectory->text(), "/opt/typed");
    EXPECT_EQ(setup.state.ChosenDir, "/opt/typed");
    EXPECT_EQ(setup.state.ResellerCode, -4);
}

TEST_F(PagesTest, BrowseChoosesAFolderInTheTreeOrADriveRoot) {
    TfrmInstallOptions& options = Options();
    options.show();
    const fs::path tools = root / "Tools";
    fs::create_directories(tools / "inner");
    services.answerModal(ModalResult::Ok, [&](QDialog& d) {
        auto& folder = dynamic_cast<TfrmInstallDir&>(d);
        folder.show();
        EXPECT_EQ(folder.windowTitle(), "Installation Directory");
        EXPECT_EQ(folder.edtInstallDir->text().toStdString(), DefaultFolder());
        EXPECT_EQ(folder.currentFolder().toStdString(), programFiles.string());
        folder.DirectoryListBox1Click(
            folder.folders->index(QString::fromStdString(tools.string())));
        EXPECT_EQ(folder.edtInstallDir->text().toStdString(), tools.string() + "/Quillon/Vexclean");
        Click(folder.btnOK);
    });
    Click(options.btnBrowse);
    EXPECT_EQ(options.edtDefaultInstallDirectory->text().toStdString(),
              tools.string() + "/Quillon/Vexclean");
    EXPECT_EQ(setup.state.ChosenDir, tools.string() + "/Quillon/Vexclean");

    services.answerModal(ModalResult::Ok, [&](QDialog& d) {
        auto& folder = dynamic_cast<TfrmInstallDir&>(d);
        folder.show();
        const int rootItem = folder.DriveComboBox1->findText("/");
        ASSERT_GE(rootItem, 0);
        folder.DriveComboBox1->setCurrentIndex(rootItem);
        folder.DriveComboBox1Change();
        EXPECT_EQ(folder.edtInstallDir->text(), "/Quillon/Vexclean");
        Click(folder.btnOK);
    });
    Click(options.btnBrowse);
    EXPECT_EQ(setup.state.ChosenDir, "/Quillon/Vexclean");
}

TEST_F(PagesTest, FailedInstallEndsThePageWithoutTheEmailPage) {
    TfrmInstallOptions& options = Options();
    options.show();
    Type(options.edtDefaultInstallDirectory, QString::fromStdString(extract.string()));
    services.answerMessage(ui::Button::Ok);
    Click(options.btnInstall);
    EXPECT_EQ(options.result(), ResultAbort);
    ASSERT_EQ(services.shown().size(), 1u);
    EXPECT_EQ(services.shown()[0].caption, "Information");
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(options.completed());
}

// A folder typed without its full path is refused with a message; the page stays for another.
TEST_F(PagesTest, RelativeFolderIsRefusedAndThePageStaysOpen) {
    TfrmInstallOptions& options = Options();
    options.show();
    Type(options.edtDefaultInstallDirectory, "relative dir");
    services.answerMessage(ui::Button::Ok);
    Click(options.btnInstall);
    ASSERT_EQ(services.messages().size(), 1);
    EXPECT_TRUE(services.messages()[0].startsWith("The install folder \"relative dir\" is not a "
                                                  "full path."));
    EXPECT_TRUE(options.isVisible());
    EXPECT_EQ(options.result(), 0);
    EXPECT_TRUE(options.btnInstall->isEnabled());
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, kProductKey, "id"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "relative dir"));
    EXPECT_FALSE(Options().installBegun());
}

// Once the completion panel is up, Tab walks only through what the user sees.
TEST_F(PagesTest, CompletionPanelTakesEveryTabStop) {
    TfrmInstallOptions& options = Options();
    options.show();
    QApplication::setActiveWindow(&options);
    services.answerModal(ModalResult::Ok, [](QDialog& d) { d.show(); });
    Click(options.btnInstall);
    ASSERT_TRUE(options.pnlInstallCompleted->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), options.btnExit);
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_TRUE(focus->isVisible() && options.pnlInstallCompleted->isAncestorOf(focus))
            << "Tab " << i + 1 << " went to " << focus->objectName().toStdString();
    }
    // Space on a hidden button cannot install again or close the page.
    EXPECT_FALSE(options.btnInstall->isVisible());
    EXPECT_FALSE(options.btnClose->isVisible());
}

// The copy shows its progress and keeps the page alive; Cancel takes everything back.
TEST_F(PagesTest, CancelDuringTheCopyLeavesNothingBehind) {
    WriteFile(extract / "Vexclean.exe", std::string(8 << 20, 'x'));
    TfrmInstallOptions& options = Options();
    options.show();
    const fs::path dir = root / "Cancelled/Vexclean";
    Type(options.edtDefaultInstallDirectory, QString::fromStdString(dir.string()));
    QString shownProgress;
    bool installLocked = false;
    QTimer::singleShot(0, &options, [&] {
        shownProgress = options.lblCopy->isVisible() ? options.lblCopy->text() : QString();
        installLocked = !options.btnInstall->isEnabled();
        EXPECT_EQ(options.btnClose->text(), "Cancel");
        Click(options.btnClose);
    });
    services.answerMessage(ui::Button::Ok);
    Click(options.btnInstall);
    EXPECT_TRUE(shownProgress.startsWith("Copying file 1 of ")) << shownProgress.toStdString();
    EXPECT_TRUE(installLocked);
    EXPECT_EQ(services.messages(),
              QStringList{"The installation was cancelled. Nothing was installed."});
    EXPECT_EQ(options.result(), ResultAbort);
    EXPECT_FALSE(fs::exists(root / "Cancelled"));
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, kProductKey, "id"));
    EXPECT_EQ(fs::file_size(extract / "Vexclean.exe"), 8u << 20);
}

TEST_F(PagesTest, ClickingACheckBoxsLabelTogglesIt) {
    TfrmInstallOptions& options = Options();
    options.show();
    options.pnlInstallCompleted->show();
    for (QCheckBox* box :
         {options.cbxAddIcon, options.cbxAddLink, options.cboxViewNotes, Email().cboxEmailMe}) {
        QWidget* parent = box->parentWidget();
        QLabel* label = nullptr;
        for (QLabel* l : parent->findChildren<QLabel*>())
            if (l->buddy() == box) label = l;
        ASSERT_TRUE(label) << box->objectName().toStdString();
        if (!parent->isVisible()) parent->window()->show();
        const bool was = box->isChecked();
        Click(label);
        EXPECT_EQ(box->isChecked(), !was) << box->objectName().toStdString();
    }
    EXPECT_FALSE(Email().btnSend->isEnabled()); // the label acts like the box itself
}

TEST_F(PagesTest, FolderDialogShowsHiddenFolders) {
    fs::create_directories(root / ".local/opt");
    TfrmInstallDir& folder = Folder();
    folder.show();
    const QModelIndex index =
        folder.folders->index(QString::fromStdString((root / ".local").string()));
    ASSERT_TRUE(index.isValid());
    folder.DirectoryListBox1Click(index);
    EXPECT_EQ(folder.edtInstallDir->text().toStdString(),
              (root / ".local").string() + "/Quillon/Vexclean");
    folder.folders->fetchMore(index);
    for (int i = 0; i < 50 && folder.folders->rowCount(index) == 0; ++i) QTest::qWait(20);
    EXPECT_EQ(folder.folders->rowCount(index), 1);
}

// "Do not Accept" leaves the computer as it was, down to the registry's own files.
TEST_F(PagesTest, DoNotAcceptLeavesNoRegistryFiles) {
    pages.reset();
    fs::remove_all(root / "registry");
    WriteFile(setupFolder / "SID.txt", "12\n");
    services.answerModal(ModalResult::Cancel, [&](QDialog& d) {
        auto& license = dynamic_cast<TfrmLicense&>(d);
        license.show();
        Click(license.btnCancel);
    });
    vexsetup::Setup fresh{{}, ui, desktop};
    EXPECT_EQ(RunPages(fresh, services, setupFolder.string()), 1);
    EXPECT_FALSE(fs::exists(root / "registry"));
}

TEST_F(PagesTest, DesktopLauncherErrorIsShownAndThePageStaysOpen) {
    WriteFile(setupFolder / "SID.txt", "12\n");
    ImportDistributionFiles(setupFolder.string()); // as start-up does
    WriteFile(home / "Desktop/Vexclean.desktop/blocker", "x");
    TfrmInstallOptions& options = Options();
    options.show();
    services.answerMessage(ui::Button::Ok);
    Click(options.btnInstall);
    ASSERT_EQ(services.shown().size(), 1u);
    EXPECT_EQ(services.shown()[0].caption, "Vexclean Setup");
    EXPECT_EQ(services.shown()[0].text.toStdString(),
              "Cannot create the shortcut " + (home / "Desktop/Vexclean.desktop").string() +
                  ": File exists.");
    EXPECT_TRUE(options.isVisible());
    EXPECT_FALSE(options.pnlInstallCompleted->isVisible());
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    // What the failed try made is gone; what start-up wrote stays for the next try.
    EXPECT_FALSE(fs::exists(DefaultFolder()));
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, kProductKey, "id"));
    EXPECT_EQ(GetRegistryString(HKEY_CURRENT_USER, kProductKey, "sid"), "12");

    // Once the desktop is fixed, Install works, and the manifest lists start-up's value too.
    fs::remove_all(home / "Desktop/Vexclean.desktop");
    services.answerModal(ModalResult::Ok, [](QDialog& d) { d.show(); });
    Click(options.btnInstall);
    EXPECT_TRUE(options.pnlInstallCompleted->isVisible());
    const std::string manifest = ReadFile(fs::path(DefaultFolder()) / kManifestName);
    EXPECT_NE(manifest.find("\tsid\n"), std::string::npos) << manifest;
}

TEST_F(PagesTest, CompletionWithEveryBoxClearedStillOpensTheClosingPage) {
    TfrmInstallOptions& options = Options();
    options.show();
    setup.state.InstallDir = (root / "inst").string();
    options.pnlInstallCompleted->show();
    for (QCheckBox* box : {options.cboxRunNow, options.cboxViewNotes, options.cboxLoadAtStartup,
                           options.cboxEnableAutoUpdates, options.cboxViewPelnorNews})
        Click(box);
    Click(options.btnExit);
    EXPECT_EQ(options.result(), ResultOk);
    EXPECT_EQ(desktop.opened, std::vector<std::string>{ClosingPageURL(setup.state)});
    for (const char* name : {"news", "auto", "lds"}) {
        EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, kProductKey, name)) << name;
        EXPECT_FALSE(GetRegistryBool(HKEY_CURRENT_USER, kProductKey, name)) << name;
    }
    EXPECT_TRUE(desktop.started.empty());
}

TEST_F(PagesTest, ProductsLinkAndAdvertsOpenTheirPages) {
    TfrmInstallOptions& options = Options();
    options.show();
    for (QWidget* w : std::initializer_list<QWidget*>{options.lblQuillonProducts, options.imgAd1,
                                                      options.imgAd2, options.imgAd3})
        Click(w);
    EXPECT_EQ(desktop.opened, (std::vector<std::string>{
                                  ProductsPageURL(setup.state), AdvertPageURL(setup.state, 1),
                                  AdvertPageURL(setup.state, 2), AdvertPageURL(setup.state, 3)}));
    EXPECT_EQ(desktop.opened[0].substr(desktop.opened[0].find('?')), "?pc=64000&rc=1&ps=F&oc=6");
}

// ---- the e-mail page ----

TEST_F(PagesTest, EmailPageTextAndTheOptInBox) {
    TfrmRegisterProduct& email = Email();
    email.show();
    EXPECT_EQ(email.windowTitle(), "Activate Software");
    EXPECT_EQ(email.Memo1->toPlainText(),
              "Enter your email address below and check the opt-in box to\n"
              "receive helpful user tips, money saving offers and technical\n"
              "support via email.  We will not sell, share or disclose your\n"
              "email address to anyone.  To proceed without opting-in to\n"
              "Quillon email, simply click the \"Skip\" button");
    EXPECT_TRUE(email.cboxEmailMe->isChecked());
    EXPECT_TRUE(email.btnSend->isDefault());
    Click(email.cboxEmailMe);
    EXPECT_FALSE(email.btnSend->isEnabled());
    Click(email.cboxEmailMe);
    EXPECT_TRUE(email.btnSend->isEnabled());
    Click(email.cboxEmailMe);
    Click(email.btnSkip);
    EXPECT_EQ(email.result(), ResultNo);
    EXPECT_TRUE(desktop.requested.empty());
}

TEST_F(PagesTest, InvalidAddressKeepsTheEmailPageOpen) {
    TfrmRegisterProduct& email = Email();
    email.show();
    QTest::keyClicks(email.edtEmailAddress, "ann@example.info");
    services.answerMessage(ui::Button::Ok);
    Click(email.btnSend);
    ASSERT_EQ(services.messages(), QStringList{"Please enter a valid email address"});
    EXPECT_EQ(services.shown()[0].caption, "Information");
    EXPECT_TRUE(email.isVisible());
    EXPECT_EQ(email.edtEmailAddress->selectedText(), "ann@example.info");
    EXPECT_TRUE(email.btnSend->isEnabled());
    EXPECT_TRUE(desktop.requested.empty());

    // Without a connection nothing is checked or sent, and the page closes.
    desktop.connected = false;
    Click(email.btnSend);
    EXPECT_EQ(email.result(), ResultYes);
    EXPECT_EQ(services.messages().size(), 1);
}

// ---- the folder dialog's drives ----

TEST(InstallDrives, OnlyFileSystemsAUserInstallsTo) {
    const std::vector<Volume> volumes = {
        {"/", "overlay", false},
        {"/home", "ext4", false},
        {"/proc", "proc", false},
        {"/dev/shm", "tmpfs", false},
        {"/run/user/0", "tmpfs", false},
        {"/media/cdrom", "iso9660", true},
        {"/mnt/data", "ext4", false},
        {"/tmp", "tmpfs", false},
        {"/sys/fs/cgroup", "cgroup2", false},
        {"/home", "ext4", false},
    };
    EXPECT_EQ(InstallDrives(volumes), (std::vector<std::string>{"/", "/home", "/mnt/data"}));
    const std::vector<std::string> drives = {"/", "/home", "/mnt/data"};
    EXPECT_EQ(DriveOf(drives, "/home/ann/opt"), "/home");
    EXPECT_EQ(DriveOf(drives, "/homework"), "/");
    EXPECT_EQ(DriveOf(drives, "/mnt/data"), "/mnt/data");
}

TEST(InstallDrives, TheFolderDialogListsThisMachinesRoot) {
    const std::vector<std::string> drives = InstallDrives(MountedVolumes());
    EXPECT_NE(std::find(drives.begin(), drives.end(), "/"), drives.end());
}

// ---- the two looks ----

QImage Render(QWidget& w, qreal ratio) {
    QImage image(w.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    w.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

bool HasColour(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

TEST(Looks, ShadedLabelDrawsBothShadesAtAnyDensity) {
    TestApp();
    ShadedLabel label;
    QFont font("Arial");
    font.setPixelSize(32);
    label.setFont(font);
    label.setText("Quillon");
    QPalette p = label.palette();
    p.setColor(QPalette::WindowText, Qt::white);
    label.setPalette(p);
    label.setShades(QColor(0, 128, 192), QColor(0, 0, 128));
    label.resize(label.sizeHint());
    for (qreal ratio : {1.0, 2.0}) {
        QImage image = Render(label, ratio);
        EXPECT_EQ(image.width(), qRound(label.width() * ratio));
        EXPECT_TRUE(HasColour(image, QColor(0, 128, 192))) << ratio;
        EXPECT_TRUE(HasColour(image, QColor(0, 0, 128))) << ratio;
        EXPECT_TRUE(HasColour(image, Qt::white)) << ratio;
    }
}

TEST(Looks, AquaButtonIsRounded) {
    TestApp();
    AquaButton button("Install");
    button.resize(110, 32);
    for (qreal ratio : {1.0, 2.0}) {
        QImage image = Render(button, ratio);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << ratio; // the corner lies outside the pill
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 4).alpha(), 255) << ratio;
    }
}

} // namespace
} // namespace vexsetup::testing
