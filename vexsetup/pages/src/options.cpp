// SPDX-License-Identifier: MIT
// The options page with its completion panel, and the e-mail page.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>

#include "vexsetup/distribution.h"
#include "vexsetup/looks.h"
#include "vexsetup/pages.h"

namespace vexsetup {

namespace {

QCheckBox* Check(QWidget* parent, const char* name, int x, int y) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    box->setGeometry(x, y, 18, 18);
    box->setChecked(true);
    return box;
}

QLabel* Label(QWidget* parent, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    return label;
}

QPixmap Logo() {
    QPixmap picture(200, 44);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 64, 128));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 4, 36, 36));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 20), QPointF(19, 30));
    p.drawLine(QPointF(19, 30), QPointF(30, 12));
    QFont font("Arial");
    font.setPixelSize(26);
    font.setBold(true);
    font.setItalic(true);
    p.setFont(font);
    p.setPen(QColor(0, 64, 128));
    p.drawText(QRectF(46, 0, 154, 44), Qt::AlignVCenter, "Vexclean");
    return picture;
}

} // namespace

TfrmInstallOptions::TfrmInstallOptions(Pages& pages)
    : SetupPage(pages, "Installation Options", {560, 440}) {
    setObjectName("frmInstallOptions");
    imgVertical = new QLabel(this);
    imgVertical->setScaledContents(true);
    imgVertical->setGeometry(0, 0, 110, 440);
    auto* logo = new QLabel(this);
    logo->setPixmap(Logo());
    logo->setGeometry(122, 8, 200, 44);
    ClickLabel** adverts[] = {&imgAd1, &imgAd2, &imgAd3};
    for (int i = 0; i < 3; ++i) {
        *adverts[i] = new ClickLabel(this);
        (*adverts[i])->setObjectName(QString("imgAd%1").arg(i + 1));
        (*adverts[i])->setCursor(Qt::PointingHandCursor);
        (*adverts[i])->setGeometry(122 + i * 146, 60, 132, 60);
        connect(*adverts[i], &ClickLabel::clicked, this, [this, i] { imgAdClick(i + 1); });
    }
    lblQuillonProducts = new ClickLabel("Click here to learn more about our products", this);
    lblQuillonProducts->setObjectName("lblQuillonProducts");
    lblQuillonProducts->setCursor(Qt::PointingHandCursor);
    QFont link = lblQuillonProducts->font();
    link.setUnderline(true);
    lblQuillonProducts->setFont(link);
    QPalette blue = lblQuillonProducts->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    lblQuillonProducts->setPalette(blue);
    lblQuillonProducts->setGeometry(122, 128, 426, 18);
    connect(lblQuillonProducts, &ClickLabel::clicked, this, [this] { lblQuillonProductsClick(); });
    auto* instruction =
        Label(this,
              "Please click the \"Install\" button to begin the installation, or click on the "
              "\"Browse\" button to choose a different install directory.",
              QRect(122, 156, 426, 40));
    instruction->setWordWrap(true);

    QLabel* installTo = Label(this, "Install to:", QRect(122, 212, 426, 18));
    edtDefaultInstallDirectory = new QLineEdit(this);
    edtDefaultInstallDirectory->setObjectName("edtDefaultInstallDirectory");
    edtDefaultInstallDirectory->setGeometry(122, 234, 426, 24);
    connect(edtDefaultInstallDirectory, &QLineEdit::textChanged, this,
            [this] { edtDefaultInstallDirectoryChange(); });
    cbxAddIcon = Check(this, "cbxAddIcon", 122, 272);
    auto* iconLabel = new BoxLabel("Add Icon to Deskop", cbxAddIcon, this);
    iconLabel->setGeometry(146, 272, 300, 18);
    cbxAddLink = Check(this, "cbxAddLink", 122, 298);
    auto* linkLabel = new BoxLabel("Add Link to Start Menu", cbxAddLink, this);
    linkLabel->setGeometry(146, 298, 300, 18);
    prgCopy = new QProgressBar(this);
    prgCopy->setObjectName("prgCopy");
    prgCopy->setGeometry(122, 330, 426, 20);
    prgCopy->setRange(0, 1000);
    prgCopy->hide();
    lblCopy = Label(this, {}, QRect(122, 354, 426, 18));
    lblCopy->setObjectName("lblCopy");
    lblCopy->hide();

    btnInstall = new AquaButton("Install", this);
    btnInstall->setObjectName("btnInstall");
    btnInstall->setGeometry(194, 392, 110, 32);
    btnInstall->setDefault(true);
    btnBrowse = new AquaButton("Browse", this);
    btnBrowse->setObjectName("btnBrowse");
    btnBrowse->setGeometry(316, 392, 110, 32);
    btnClose = new AquaButton("Close", this);
    btnClose->setObjectName("btnClose");
    btnClose->setGeometry(438, 392, 110, 32);
    connect(btnInstall, &QPushButton::clicked, this, [this] { btnInstallClick(); });
    connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    covered_ = {installTo,  edtDefaultInstallDirectory,
                cbxAddIcon, iconLabel,
                cbxAddLink, linkLabel,
                prgCopy,    lblCopy,
                btnInstall, btnBrowse,
                btnClose};

    // The completion panel covers the field, the check boxes and the buttons.
    pnlInstallCompleted = new QFrame(this);
    pnlInstallCompleted->setObjectName("pnlInstallCompleted");
    pnlInstallCompleted->setGeometry(110, 204, 450, 236);
    pnlInstallCompleted->setAutoFillBackground(true);
    auto* heading = Label(pnlInstallCompleted, "Installation Completed!", QRect(12, 8, 420, 24));
    QFont big = heading->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    heading->setFont(big);
    const QString updatesHint =
        "The program can periodically go to the Quillon website and download updates.";
    struct Row {
        QCheckBox** box;
        const char* name;
        QString text, hint;
    } rows[] = {
        {&cboxRunNow, "cboxRunNow", {}, {}},
        {&cboxViewNotes, "cboxViewNotes", "View release notes", {}},
        {&cboxLoadAtStartup, "cboxLoadAtStartup", "Load at startup", updatesHint},
        {&cboxEnableAutoUpdates, "cboxEnableAutoUpdates", "Enable automatic updates", updatesHint},
        {&cboxViewPelnorNews, "cboxViewPelnorNews", "View Pelnor News when available",
         "Pelnor News provides both \"Late breaking news\" and \"Tips and tricks\"."},
    };
    int y = 44;
    for (Row& row : rows) {
        *row.box = Check(pnlInstallCompleted, row.name, 12, y);
        QLabel* label = new BoxLabel(row.text, *row.box, pnlInstallCompleted);
        label->setGeometry(36, y, 400, 18);
        if (!row.hint.isEmpty()) {
            (*row.box)->setToolTip(row.hint);
            label->setToolTip(row.hint);
        }
        if (row.box == &cboxRunNow) lblRunProductNow = label;
        y += 26;
    }
    btnExit = new AquaButton("Close", pnlInstallCompleted);
    btnExit->setObjectName("btnExit");
    btnExit->setGeometry(328, 188, 110, 32);
    connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
    pnlInstallCompleted->hide();
}

void TfrmInstallOptions::FormCreate() {
    CreateOptionsPage(pages_.setup);
    edtDefaultInstallDirectory->setText(QString::fromStdString(pages_.setup.state.ChosenDir));
    lblRunProductNow->setText("Run Vexclean Now");
}

void TfrmInstallOptions::showEvent(QShowEvent* event) {
    SetupPage::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TfrmInstallOptions::FormShow() {
    const TfrmCustom& custom = *pages_.frmCustom;
    imgVertical->setPixmap(custom.imgVerticalReg);
    imgAd1->setPixmap(custom.imgAd1);
    imgAd2->setPixmap(custom.imgAd2);
    imgAd3->setPixmap(custom.imgAd3);
    edtDefaultInstallDirectory->setText(QString::fromStdString(pages_.setup.state.ChosenDir));
    ShowOptionsPage(pages_.setup);
}

void TfrmInstallOptions::edtDefaultInstallDirectoryChange() {
    pages_.setup.state.ChosenDir = edtDefaultInstallDirectory->text().toStdString();
}

void TfrmInstallOptions::btnBrowseClick() {
    // The page stays up under the folder dialog: hiding a page that runs modally would end it.
    if (pages_.services.showModal(*pages_.frmInstallDir) == ui::ModalResult::Ok)
        edtDefaultInstallDirectory->setText(QString::fromStdString(pages_.setup.state.ChosenDir));
    FormShow();
}

void TfrmInstallOptions::btnCloseClick() {
    if (copying_) {
        cancelRequested_ = true;
        btnClose->setEnabled(false);
        return;
    }
    done(ResultCancel);
}

bool TfrmInstallOptions::ShowProgress(const CopyProgress& progress) {
    const double share =
        progress.bytesTotal
            ? static_cast<double>(progress.bytesDone) / progress.bytesTotal
            : (progress.filesTotal ? double(progress.filesDone) / progress.filesTotal : 0.0);
    // Painting and events a few times a second: often enough to look alive and to take a Cancel,
    // rarely enough to cost the copy nothing.
    QElapsedTimer& clock = copyClock_;
    if (lastPaint_ >= 0 && clock.elapsed() - lastPaint_ < 40 &&
        progress.filesDone != progress.filesTotal)
        return !cancelRequested_;
    lastPaint_ = clock.elapsed();
    prgCopy->setValue(static_cast<int>(share * 1000));
    const double mb = 1024.0 * 1024.0;
    lblCopy->setText(QString("Copying file %1 of %2: %3 of %4 MB")
                         .arg(std::min(progress.filesDone + 1, progress.filesTotal))
                         .arg(progress.filesTotal)
                         .arg(progress.bytesDone / mb, 0, 'f', 1)
                         .arg(progress.bytesTotal / mb, 0, 'f', 1));
    QCoreApplication::processEvents();
    return !cancelRequested_;
}

void TfrmInstallOptions::ShowCompletionPanel() {
    for (QWidget* w : covered_) w->hide();
    pnlInstallCompleted->show();
    pnlInstallCompleted->raise();
    btnExit->setDefault(true);
    btnExit->setFocus();
}

void TfrmInstallOptions::btnInstallClick() {
    if (copying_) return;
    Setup& setup = pages_.setup;
    setup.state.InstallDir = edtDefaultInstallDirectory->text().toStdString();
    repaint();
    // While the copy runs the page takes only a Cancel ("Close"); everything else waits.
    const std::vector<QWidget*> locked = {edtDefaultInstallDirectory, cbxAddIcon, cbxAddLink,
                                          btnInstall, btnBrowse};
    auto lock = [&](bool on) {
        copying_ = on;
        for (QWidget* w : locked) w->setEnabled(!on);
        btnClose->setText(on ? "Cancel" : "Close");
        btnClose->setEnabled(true);
        prgCopy->setVisible(on);
        lblCopy->setVisible(on);
    };
    installBegun_ = true;
    cancelRequested_ = false;
    lastPaint_ = -1;
    copyClock_.start();
    InstallResult result;
    try {
        lock(true);
        result = DoTheInstall(
            setup, cbxAddIcon->isChecked(), cbxAddLink->isChecked(),
            [this, &lock] {
                lock(false);
                pages_.services.showModal(*pages_.frmRegisterProduct);
                ShowCompletionPanel();
            },
            [this](const CopyProgress& p) { return ShowProgress(p); });
    } catch (const std::exception& e) {
        lock(false);
        // The application's standard error message; the page stays open.
        setup.ui.Message(e.what(), kApplicationTitle, Icon::Error, Buttons::Ok);
        return;
    }
    if (result != InstallResult::Completed) lock(false);
    if (result == InstallResult::Aborted) done(ResultAbort);
    if (result == InstallResult::Refused) {
        installBegun_ = false;
        edtDefaultInstallDirectory->selectAll();
        edtDefaultInstallDirectory->setFocus();
    }
}

void TfrmInstallOptions::btnExitClick() {
    btnExit->setEnabled(false);
    CompletionChoices choices;
    choices.runNow = cboxRunNow->isChecked();
    choices.viewNotes = cboxViewNotes->isChecked();
    choices.loadAtStartup = cboxLoadAtStartup->isChecked();
    choices.autoUpdates = cboxEnableAutoUpdates->isChecked();
    choices.viewNews = cboxViewPelnorNews->isChecked();
    CloseCompletionPanel(pages_.setup, choices);
    completed_ = true;
    done(ResultOk);
}

void TfrmInstallOptions::lblQuillonProductsClick() {
    pages_.setup.desktop.OpenPage(ProductsPageURL(pages_.setup.state));
}

void TfrmInstallOptions::imgAdClick(int advert) {
    pages_.setup.desktop.OpenPage(AdvertPageURL(pages_.setup.state, advert));
}

BoxLabel::BoxLabel(const QString& text, QCheckBox* box, QWidget* parent)
    : QLabel(text, parent), box_(box) {
    setBuddy(box);
}

void BoxLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        box_->isEnabled())
        box_->click();
    QLabel::mouseReleaseEvent(event);
}

TfrmRegisterProduct::TfrmRegisterProduct(Pages& pages)
    : SetupPage(pages, "Activate Software", {440, 300}) {
    setObjectName("frmRegisterProduct");
    QFont tahoma("Tahoma");
    tahoma.setPointSize(8);
    setFont(tahoma);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setGeometry(12, 12, 416, 104);
    cboxEmailMe = new QCheckBox(this);
    cboxEmailMe->setObjectName("cboxEmailMe");
    cboxEmailMe->setChecked(true);
    cboxEmailMe->setGeometry(12, 126, 18, 18);
    (new BoxLabel("Yes, please email me Quillon offers, tips and support information.", cboxEmailMe,
                  this))
        ->setGeometry(34, 126, 394, 18);
    Label(this, "Your Email Address:", QRect(12, 158, 416, 18));
    edtEmailAddress = new QLineEdit(this);
    edtEmailAddress->setObjectName("edtEmailAddress");
    edtEmailAddress->setGeometry(12, 178, 416, 24);
    btnSend = new QPushButton("SEND", this);
    btnSend->setObjectName("btnSend");
    btnSend->setDefault(true);
    btnSend->setGeometry(240, 254, 90, 28);
    btnSkip = new QPushButton("Skip", this);
    btnSkip->setObjectName("btnSkip");
    btnSkip->setGeometry(338, 254, 90, 28);
    connect(cboxEmailMe, &QCheckBox::clicked, this, [this] { cboxEmailMeClick(); });
    connect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });
    connect(btnSkip, &QPushButton::clicked, this, [this] { btnSkipClick(); });
}

void TfrmRegisterProduct::showEvent(QShowEvent* event) {
    SetupPage::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TfrmRegisterProduct::FormShow() {
    Memo1->clear();
    for (const char* line : {"Enter your email address below and check the opt-in box to",
                             "receive helpful user tips, money saving offers and technical",
                             "support via email.  We will not sell, share or disclose your",
                             "email address to anyone.  To proceed without opting-in to",
                             "Quillon email, simply click the \"Skip\" button"})
        Memo1->appendPlainText(line);
    edtEmailAddress->setFocus();
}

void TfrmRegisterProduct::cboxEmailMeClick() {
    btnSend->setEnabled(cboxEmailMe->isChecked());
}

void TfrmRegisterProduct::btnSendClick() {
    btnSend->setEnabled(false);
    if (!SendEmailOptIn(pages_.setup, edtEmailAddress->text().toStdString(),
                        cboxEmailMe->isChecked())) {
        edtEmailAddress->selectAll();
        edtEmailAddress->setFocus();
        btnSend->setEnabled(true);
        return;
    }
    btnSend->setEnabled(true);
    done(ResultYes);
}

} // namespace vexsetup
