// SPDX-License-Identifier: MIT
// The backdrop that starts the page sequence, and the licence page.
#include <QHBoxLayout>
#include <QShowEvent>

#include "vexsetup/looks.h"
#include "vexsetup/pages.h"

namespace vexsetup {

TfrmMain::TfrmMain(Pages& pages) : QWidget(nullptr), pages_(pages) {
    setObjectName("frmMain");
    setWindowTitle("Setup");
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0, 64, 128));
    setPalette(palette);
    lblSetupText = new ShadedLabel(this);
    lblSetupText->setObjectName("lblSetupText");
    QFont font("Arial");
    font.setPixelSize(32);
    font.setBold(true);
    font.setItalic(true);
    lblSetupText->setFont(font);
    QPalette text = lblSetupText->palette();
    text.setColor(QPalette::WindowText, Qt::white);
    lblSetupText->setPalette(text);
    lblSetupText->setShades(QColor(0, 128, 192), QColor(0, 0, 128));
    lblSetupText->move(24, 16);
    tmrStartInstall.setInterval(500);
    tmrStartInstall.setSingleShot(true);
    connect(&tmrStartInstall, &QTimer::timeout, this, [this] { tmrStartInstallTimer(); });
}

void TfrmMain::FormCreate() {
    setWindowFlag(Qt::FramelessWindowHint);
    lblSetupText->setText("Quillon Vexclean Installation Program");
    lblSetupText->adjustSize();
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    // After the show has been handled: closing from inside it would leave a window half made.
    QMetaObject::invokeMethod(
        this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void TfrmMain::FormShow() {
    if (pages_.setup.state.QuitAtStart) {
        close();
        if (pages_.finished) pages_.finished();
        return;
    }
    if (ClassifyWindowsVersion(pages_.queryVersion()) == WindowsVersion::Windows95) {
        pages_.setup.ui.Message(kWindows95Text, "Information", Icon::Plain, Buttons::Ok);
        close();
        if (pages_.finished) pages_.finished();
        return;
    }
    tmrStartInstall.start();
}

void TfrmMain::tmrStartInstallTimer() {
    tmrStartInstall.stop();
    if (pages_.services.showModal(*pages_.frmLicense) == ui::ModalResult::Ok)
        pages_.services.showModal(*pages_.frmInstallOptions);
    close();
    if (pages_.finished) pages_.finished();
}

TfrmLicense::TfrmLicense(Pages& pages)
    : SetupPage(pages, "License Agreement & Disclaimer", {520, 420}) {
    setObjectName("frmLicense");
    imgVertical = new QLabel(this);
    imgVertical->setScaledContents(true);
    imgVertical->setGeometry(0, 0, 110, 420);
    memoLicense = new QPlainTextEdit(this);
    memoLicense->setObjectName("memoLicense");
    memoLicense->setReadOnly(true);
    memoLicense->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont bold("Arial");
    bold.setBold(true);
    memoLicense->setFont(bold);
    memoLicense->setGeometry(122, 12, 386, 344);
    btnAgree = new AquaButton("Accept", this);
    btnAgree->setObjectName("btnAgree");
    btnAgree->setGeometry(248, 372, 118, 32);
    btnAgree->setDefault(true);
    btnCancel = new AquaButton("Do not Accept", this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(376, 372, 132, 32);
    connect(btnAgree, &QPushButton::clicked, this, [this] { btnAgreeClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmLicense::showEvent(QShowEvent* event) {
    SetupPage::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TfrmLicense::FormShow() {
    imgVertical->setPixmap(pages_.frmCustom->imgVerticalReg);
    memoLicense->setPlainText(pages_.frmCustom->memoRegisteredLicense);
    btnAgree->setFocus();
}

} // namespace vexsetup
