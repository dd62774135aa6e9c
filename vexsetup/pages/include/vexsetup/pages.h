// SPDX-License-Identifier: MIT
// The setup's windows: the full-screen backdrop and the modal pages shown on it, one after the
// other. They only show and collect; every step runs in the setup core (flow.h), the same steps
// the unattended mode runs. Everything modal goes through ui::UiServices, so the pages are driven
// headless in tests with scripted answers.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileSystemModel>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/uiservices.h"
#include "vexsetup/flow.h"
#include "vexsetup/setup.h"

namespace vexsetup {

class AquaButton;
class ShadedLabel;
struct Pages;

// The setup's messages as message boxes of the UI services.
class ServicesUi : public SetupUi {
public:
    using Wait = std::function<void(std::chrono::milliseconds)>;
    // wait: how the grace period passes (default: window events run, user input does not).
    explicit ServicesUi(ui::UiServices& services, Wait wait = {});
    Answer Message(const std::string& text, const std::string& caption, Icon icon,
                   Buttons buttons) override;
    void Settle(std::chrono::milliseconds wait) override;

private:
    ui::UiServices& services_;
    Wait wait_;
};

// A label that acts on a click (the products link and the advertising pictures).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A check box's label: a click on it toggles the box, as a click on the box does.
class BoxLabel : public QLabel {
    Q_OBJECT
public:
    BoxLabel(const QString& text, QCheckBox* box, QWidget* parent);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCheckBox* box_;
};

// The modal results the pages close with.
enum PageResult { ResultOk = 1, ResultCancel = 2, ResultAbort = 3, ResultYes = 6, ResultNo = 7 };

// Fixed size, no system-menu buttons, centred on the screen when shown.
class SetupPage : public QDialog {
    Q_OBJECT
public:
    SetupPage(Pages& pages, const QString& caption, QSize size);

protected:
    void showEvent(QShowEvent* event) override;
    // Escape and the window's close button do nothing: the page is left through its buttons.
    void reject() override {}
    void closeEvent(QCloseEvent* event) override;
    Pages& pages_;
};

// The backdrop: a borderless maximised window with the 3D title.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(Pages& pages);
    ShadedLabel* lblSetupText;
    QTimer tmrStartInstall;

    void FormCreate();
    void FormShow();
    void tmrStartInstallTimer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Pages& pages_;
    bool shown_ = false;
};

// Never shown: the licence text and the pictures the pages copy.
class TfrmCustom {
public:
    TfrmCustom();
    QString memoRegisteredLicense;
    QPixmap imgVerticalReg, imgAd1, imgAd2, imgAd3;
};

class TfrmLicense : public SetupPage {
    Q_OBJECT
public:
    explicit TfrmLicense(Pages& pages);
    QLabel* imgVertical;
    QPlainTextEdit* memoLicense;
    AquaButton* btnAgree;
    AquaButton* btnCancel;
    void FormShow();
    void btnAgreeClick() { done(ResultOk); }
    void btnCancelClick() { done(ResultCancel); }

protected:
    void showEvent(QShowEvent* event) override;
};

// The mounted file systems a user can install to: their root folders, most common first ("/").
struct Volume {
    std::string root, fileSystemType;
    bool readOnly = false;
};
std::vector<std::string> InstallDrives(const std::vector<Volume>& volumes);
std::vector<Volume> MountedVolumes();
// The drive (one of drives) that holds path: the longest root it lies under.
std::string DriveOf(const std::vector<std::string>& drives, const std::string& path);

class TfrmInstallDir : public SetupPage {
    Q_OBJECT
public:
    explicit TfrmInstallDir(Pages& pages);
    QLabel* imgVertical;
    QLineEdit* edtInstallDir;
    QComboBox* DriveComboBox1;
    QTreeView* DirectoryListBox1;
    QFileSystemModel* folders;
    AquaButton* btnOK;
    AquaButton* btnCancel;

    // The folder list's current folder.
    QString currentFolder() const;
    void openFolder(const QString& path);

    void FormShow();
    void DriveComboBox1Change();
    void DirectoryListBox1Click(const QModelIndex& index);
    void DirectoryListBox1Change();
    void btnOKClick();
    void btnCancelClick() { done(ResultCancel); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The folders load in the background: the opened folder is kept in sight until the user acts.
    bool followCurrent_ = false;
};

class TfrmRegisterProduct : public SetupPage {
    Q_OBJECT
public:
    explicit TfrmRegisterProduct(Pages& pages);
    QPlainTextEdit* Memo1;
    QCheckBox* cboxEmailMe;
    QLineEdit* edtEmailAddress;
    QPushButton* btnSend;
    QPushButton* btnSkip;
    void FormShow();
    void cboxEmailMeClick();
    void btnSendClick();
    void btnSkipClick() { done(ResultNo); }

protected:
    void showEvent(QShowEvent* event) override;
};

class TfrmInstallOptions : public SetupPage {
    Q_OBJECT
public:
    explicit TfrmInstallOptions(Pages& pages);
    QLabel* imgVertical;
    ClickLabel* imgAd1;
    ClickLabel* imgAd2;
    ClickLabel* imgAd3;
    ClickLabel* lblQuillonProducts;
    QLineEdit* edtDefaultInstallDirectory;
    QCheckBox* cbxAddIcon;
    QCheckBox* cbxAddLink;
    AquaButton* btnInstall;
    AquaButton* btnBrowse;
    AquaButton* btnClose;
    // While the files are copied: how far it is; "Close" then cancels the copy.
    QProgressBar* prgCopy;
    QLabel* lblCopy;
    QFrame* pnlInstallCompleted;
    QCheckBox* cboxRunNow;
    QLabel* lblRunProductNow;
    QCheckBox* cboxViewNotes;
    QCheckBox* cboxLoadAtStartup;
    QCheckBox* cboxEnableAutoUpdates;
    QCheckBox* cboxViewPelnorNews;
    AquaButton* btnExit;

    void FormCreate();
    void FormShow();
    void edtDefaultInstallDirectoryChange();
    void btnBrowseClick();
    void btnCloseClick();
    void btnInstallClick();
    void btnExitClick();
    void lblQuillonProductsClick();
    void imgAdClick(int advert);

    // The install ran to the end and the completion panel was closed.
    bool completed() const { return completed_; }
    // Install was pressed and the install began (whatever came of it).
    bool installBegun() const { return installBegun_; }
    bool copying() const { return copying_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shown while copying: the page keeps painting and takes a Cancel; false once cancelled.
    bool ShowProgress(const CopyProgress& progress);
    void ShowCompletionPanel();
    // The widgets the completion panel covers: hidden with it, so that no key reaches them.
    std::vector<QWidget*> covered_;
    bool completed_ = false;
    bool installBegun_ = false;
    bool copying_ = false;
    bool cancelRequested_ = false;
    qint64 lastPaint_ = -1;
    QElapsedTimer copyClock_;
};

// Every window of the setup, created once in the order the setup creates them, and what they
// share. The pages reach each other through it.
struct Pages {
    Pages(Setup& setup, ui::UiServices& services);
    ~Pages();
    Setup& setup;
    ui::UiServices& services;
    // The version query; tests put another record here.
    std::function<std::optional<VersionRecord>()> queryVersion;
    std::unique_ptr<TfrmMain> frmMain;
    std::unique_ptr<TfrmCustom> frmCustom;
    std::unique_ptr<TfrmInstallOptions> frmInstallOptions;
    std::unique_ptr<TfrmInstallDir> frmInstallDir;
    std::unique_ptr<TfrmLicense> frmLicense;
    std::unique_ptr<TfrmRegisterProduct> frmRegisterProduct;
    // Called when the backdrop closes: the setup is over.
    std::function<void()> finished;
};

// The windowed setup from start to end (the program without arguments). Exit code: 0 after a
// complete install, 1 when the setup ended early.
int RunPages(Setup& setup, ui::UiServices& services, const std::string& setupFolder);

} // namespace vexsetup
