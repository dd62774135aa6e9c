// SPDX-License-Identifier: MIT
// What every page shares: the message adapter, the page base, the picture holder and the order in
// which the windows are made.
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "vexsetup/looks.h"
#include "vexsetup/pages.h"

namespace vexsetup {

ServicesUi::ServicesUi(ui::UiServices& services, Wait wait)
    : services_(services), wait_(std::move(wait)) {}

Answer ServicesUi::Message(const std::string& text, const std::string& caption, Icon icon,
                           Buttons buttons) {
    // The texts break their lines with CR; a message box breaks them with LF.
    QString shown = QString::fromStdString(text);
    shown.replace('\r', '\n');
    ui::Icon boxIcon = icon == Icon::Information ? ui::Icon::Information
                       : icon == Icon::Warning   ? ui::Icon::Warning
                       : icon == Icon::Error     ? ui::Icon::Error
                                                 : ui::Icon::None;
    ui::Buttons offered = buttons == Buttons::YesNo ? ui::Buttons(ui::Button::Yes) | ui::Button::No
                                                    : ui::Buttons(ui::Button::Ok);
    ui::Button pressed =
        services_.message(QString::fromStdString(caption), shown, offered, boxIcon);
    if (buttons == Buttons::Ok) return Answer::Ok;
    return pressed == ui::Button::Yes ? Answer::Yes : Answer::No;
}

void ServicesUi::Settle(std::chrono::milliseconds wait) {
    QCoreApplication::processEvents();
    if (wait_) {
        wait_(wait);
        return;
    }
    // Windows keep painting meanwhile; clicks and keys wait, so nothing is pressed twice.
    QEventLoop loop;
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

SetupPage::SetupPage(Pages& pages, const QString& caption, QSize size)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), pages_(pages) {
    setWindowTitle(caption);
    setFixedSize(size);
    setModal(true);
}

void SetupPage::showEvent(QShowEvent* event) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void SetupPage::closeEvent(QCloseEvent* event) {
    event->ignore();
}

namespace {

QPixmap Banner() {
    QPixmap picture(110, 420);
    QPainter p(&picture);
    QLinearGradient g(0, 0, 0, picture.height());
    g.setColorAt(0, QColor(0, 64, 128));
    g.setColorAt(1, QColor(0, 128, 192));
    p.fillRect(picture.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(255, 255, 255, 60));
    for (int r = 30; r < 200; r += 24) p.drawEllipse(QPoint(55, 360), r, r);
    p.translate(70, 390);
    p.rotate(-90);
    QFont font("Arial");
    font.setPixelSize(30);
    font.setBold(true);
    font.setItalic(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(0, 0, "Vexclean");
    return picture;
}

QPixmap Advert(const QColor& colour, const QString& text) {
    QPixmap picture(132, 60);
    QPainter p(&picture);
    QLinearGradient g(0, 0, 0, picture.height());
    g.setColorAt(0, colour.lighter(140));
    g.setColorAt(1, colour);
    p.fillRect(picture.rect(), g);
    p.setPen(colour.darker(160));
    p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    QFont font("Arial");
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(picture.rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
    return picture;
}

} // namespace

TfrmCustom::TfrmCustom()
    : memoRegisteredLicense(
          "VEXCLEAN LICENSE AGREEMENT AND DISCLAIMER\n\n"
          "Please read this agreement carefully before installing Vexclean. By choosing \"Accept\" "
          "you agree "
          "to its terms; if you do not agree, choose \"Do not Accept\" and the setup ends without "
          "changing "
          "your computer.\n\n"
          "1. Licence. Quillon grants you a non-exclusive licence to install and use Vexclean on "
          "computers "
          "you own or control.\n\n"
          "2. Updates. With automatic updates enabled, Vexclean periodically visits the Quillon "
          "website to "
          "download updated definitions.\n\n"
          "3. Disclaimer. Vexclean is provided \"as is\", without warranty of any kind. Quillon is "
          "not liable "
          "for any damage or loss of data arising from its use, including the removal of files or "
          "settings "
          "that Vexclean reports as unwanted.\n\n"
          "4. Removal. You may remove Vexclean at any time with its uninstaller."),
      imgVerticalReg(Banner()), imgAd1(Advert(QColor(0, 110, 60), "Quillon\nPrivacy Tools")),
      imgAd2(Advert(QColor(150, 40, 30), "Quillon\nPopup Control")),
      imgAd3(Advert(QColor(90, 50, 140), "Quillon\nSecure Mail")) {}

Pages::Pages(Setup& s, ui::UiServices& ui)
    : setup(s), services(ui), queryVersion(&QueryVersionRecord) {
    frmMain = std::make_unique<TfrmMain>(*this);
    frmMain->FormCreate();
    frmCustom = std::make_unique<TfrmCustom>();
    frmInstallOptions = std::make_unique<TfrmInstallOptions>(*this);
    frmInstallOptions->FormCreate();
    frmInstallDir = std::make_unique<TfrmInstallDir>(*this);
    frmLicense = std::make_unique<TfrmLicense>(*this);
    frmRegisterProduct = std::make_unique<TfrmRegisterProduct>(*this);
}

Pages::~Pages() = default;

int RunPages(Setup& setup, ui::UiServices& services, const std::string& setupFolder) {
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationDisplayName(kApplicationTitle);
    // The running product is asked about before any window; a No ends the setup at the backdrop's
    // first show, as QuitAtStart says.
    StartUp(setup, setupFolder);
    Pages pages(setup, services);
    QEventLoop loop;
    pages.finished = [&] {
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    };
    // Also where no window manager maximises it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        pages.frmMain->setGeometry(screen->geometry());
    pages.frmMain->showMaximized();
    loop.exec();
    // Declined, or closed before installing: the computer is left as it was.
    if (!pages.frmInstallOptions->installBegun()) LeaveNothingBehind(setup);
    return pages.frmInstallOptions->completed() ? 0 : 1;
}

} // namespace vexsetup
