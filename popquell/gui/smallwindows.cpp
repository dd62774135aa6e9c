// SPDX-License-Identifier: MIT
#include "smallwindows.h"

#include "art.h"
#include "layout.h"
#include "mainwindow.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace popquell::gui {

namespace {

QRect screenArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void centre(QWidget* w) {
    const QRect area = screenArea();
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

void paint(QWidget* w, const QColor& background) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, background);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

constexpr Qt::WindowFlags kNoTitle =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;

// The licence agreement shown on a first start.
const char* const kAgreement =
    "POPQUELL LICENCE AGREEMENT\n\n"
    "Please read this agreement carefully before using Popquell.\n\n"
    "1. Licence. You may install and use Popquell on the computers you use yourself, free of "
    "charge. You may copy it and give it to others unchanged, with this agreement.\n\n"
    "2. What Popquell does. Popquell watches the windows of your web browser and closes new "
    "windows that web pages open, unless you allow them. It keeps its list of allowed pages and "
    "its counters in files beside the program and sends nothing anywhere.\n\n"
    "3. No warranty. Popquell is provided as it is, without warranty of any kind. It may stop a "
    "window that you wanted to see, or let through one that you did not. Hold Ctrl or Shift while "
    "clicking to let a window open.\n\n"
    "4. Limitation of liability. The makers of Popquell are not liable for any loss or damage that "
    "comes from using it or from being unable to use it.\n\n"
    "5. Acceptance. By pressing \"Agree\" you accept this agreement. If you do not accept it, "
    "press "
    "\"Disagree\": Popquell then ends and asks again at its next start.";

} // namespace

// --- advanced --------------------------------------------------------------------------------

Advanced::Advanced(NoPopUp& main) : main_(main) {
    setObjectName(QStringLiteral("advanced"));
    useWindowFont(this, 7);
    setWindowTitle(QStringLiteral("Popquell Advanced Features"));
    // Taller than the options need: a frame below them says how the browser is reached.
    setFixedSize(twips(4320), twips(5895));
    auto* sound = new QGroupBox(QStringLiteral("Sound Options"), this);
    place(sound, 240, 240, 3855, 855);
    Sound_Option =
        named(new QCheckBox(QStringLiteral("Play Sound On Popup Kill"), sound), "Sound_Option");
    place(Sound_Option, 240, 360, 3375, 255);
    auto* notify = new QGroupBox(QStringLiteral("Notification Options"), this);
    place(notify, 240, 1320, 3855, 855);
    Notify_Box = named(new QCheckBox(QStringLiteral("Show 'Popup Blocked' Notification"), notify),
                       "Notify_Box");
    place(Notify_Box, 240, 360, 3255, 255);
    auto* startup = new QGroupBox(QStringLiteral("Startup Options"), this);
    place(startup, 240, 2400, 3855, 1215);
    On_Startup =
        named(new QCheckBox(QStringLiteral("Load Popquell on Startup (Recommended)"), startup),
              "On_Startup");
    place(On_Startup, 240, 360, 3495, 255);
    Auto_Hide =
        named(new QCheckBox(QStringLiteral("Hide Program Automatically when Loaded"), startup),
              "Auto_Hide");
    place(Auto_Hide, 240, 720, 3375, 255);
    Command1 = named(new QPushButton(QStringLiteral("Accept"), this), "Command1");
    place(Command1, 2640, 3840, 1455, 375);
    Command1->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, [this] { close(); });
    auto* connection = new QGroupBox(QStringLiteral("Browser Connection"), this);
    place(connection, 240, 4440, 3855, 1215);
    Connection_Note = named(new QLabel(connection), "Connection_Note");
    place(Connection_Note, 120, 240, 3615, 915);
    Connection_Note->setWordWrap(true);
    Connection_Note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Advanced::open(int chkStartUp, int chkHideOnStart, int playSound) {
    if (!isVisible()) {
        On_Startup->setChecked(chkStartUp == 1);
        Auto_Hide->setChecked(chkHideOnStart == 1);
        Sound_Option->setChecked(playSound == 1);
        centre(this);
    }
    show();
    raise();
    activateWindow();
}

void Advanced::closeEvent(QCloseEvent* event) {
    // Every close applies the values: there is no way to leave without them.
    main_.Set_Notify();
    main_.chkStartUp->setChecked(On_Startup->isChecked());
    main_.chkHideOnStart->setChecked(Auto_Hide->isChecked());
    main_.Play_Sound->setChecked(Sound_Option->isChecked());
    QDialog::closeEvent(event);
}

// --- Blocked ---------------------------------------------------------------------------------

Blocked::Blocked() : QWidget(nullptr, kNoTitle) {
    setObjectName(QStringLiteral("Blocked"));
    useWindowFont(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(twips(720), twips(690));
    paint(this, QColor(0, 0, 192));
    Image1 = named(new QLabel(this), "Image1");
    place(Image1, 240, 240, 240, 240);
    Image1->setPixmap(drawStateIcon(true).pixmap(Image1->size()));
    Image1->setScaledContents(true);
    const QColor light = palette().color(QPalette::HighlightedText);
    for (auto [label, caption, name, top] : {std::tuple{&Blocked_, "Popup", "Blocked", 0},
                                             std::tuple{&Label2, "Blocked", "Label2", 480}}) {
        *label = named(new QLabel(QString::fromLatin1(caption), this), name);
        place(*label, -240, top, 1215, 255);
        (*label)->setAlignment(Qt::AlignCenter);
        QFont bold = (*label)->font();
        bold.setBold(true);
        (*label)->setFont(bold);
        QPalette p = (*label)->palette();
        p.setColor(QPalette::WindowText, light);
        (*label)->setPalette(p);
    }
    Timer1.setInterval(50);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void Blocked::notify() {
    if (!isVisible()) {
        Countdown = 10;
        move(screenArea().topLeft());
        Timer1.start();
    }
    show();
}

void Blocked::Timer1Timer() {
    if (Countdown < 1) {
        Timer1.stop();
        hide();
    }
    --Countdown;
}

// --- frmSplash, the reminder -----------------------------------------------------------------

FrmSplash::FrmSplash(NoPopUp& main)
    : QWidget(nullptr, kNoTitle & ~Qt::WindowDoesNotAcceptFocus), main_(main) {
    setObjectName(QStringLiteral("frmSplash"));
    useWindowFont(this);
    setFixedSize(twips(4305), twips(1950));
    paint(this, QColor(0, 0, 255));
    Label1 = named(new QLabel(QStringLiteral("Reminder"), this), "Label1");
    place(Label1, -360, 0, 4695, 255);
    Label1->setAlignment(Qt::AlignCenter);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setStyleSheet(QStringLiteral("background: rgb(0, 0, 64); color: white;"));
    Label2 =
        named(new QLabel(QStringLiteral("Popquell will block windows from opening that you might "
                                        "like to be opened.  To allow a popup window to open, "
                                        "simply hold 'Ctrl' or 'Shift' while clicking the link."),
                         this),
              "Label2");
    place(Label2, 120, 360, 4095, 615);
    Label2->setWordWrap(true);
    Label2->setFont(QFont(QStringLiteral("Arial"), 7));
    Label2->setStyleSheet(QStringLiteral("color: rgb(224, 224, 255);"));
    Reminder =
        named(new QCheckBox(QStringLiteral("Do not remind me of this anymore"), this), "Reminder");
    useWindowFont(Reminder, 7);
    place(Reminder, 720, 1080, 2775, 255);
    Reminder->setStyleSheet(QStringLiteral("color: white;"));
    Command1 = named(new QPushButton(QStringLiteral("Close"), this), "Command1");
    place(Command1, 1320, 1440, 1455, 375);
    Command1->setStyleSheet(QStringLiteral("background: cyan; color: black;"));
    Command1->setAutoDefault(false);
    connect(Reminder, &QCheckBox::clicked, this,
            [this] { Command1->setText(QStringLiteral("Accept")); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1Click(); });
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        show();
        raise();
    });
}

void FrmSplash::remind() {
    if (!isVisible()) {
        // Each opening starts as the window was first made.
        Reminder->setChecked(false);
        Command1->setText(QStringLiteral("Close"));
        move(screenArea().topLeft());
        Timer1.start();
    }
    show();
    raise();
}

void FrmSplash::Command1Click() {
    if (Reminder->isChecked()) main_.Remove_Reminder();
    Timer1.stop();
    hide();
}

void FrmSplash::keyPressEvent(QKeyEvent*) {
    Timer1.stop();
    hide();
}

// --- Main_Splash -----------------------------------------------------------------------------

Main_Splash::Main_Splash() : QWidget(nullptr, kNoTitle) {
    setObjectName(QStringLiteral("Main_Splash"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(twips(4455), twips(2970));
    Image1 = named(new QLabel(this), "Image1");
    place(Image1, 0, 0, 4500, 3000);
    Image1->setPixmap(drawSplash(QSize(300, 200)));
    Image1->setScaledContents(true);
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void Main_Splash::start() {
    Countdown = 25;
    centre(this);
    show();
    Timer1.start();
}

void Main_Splash::Timer1Timer() {
    if (Countdown > 1) {
        --Countdown;
        return;
    }
    Timer1.stop();
    hide();
}

// --- Agree_Form ------------------------------------------------------------------------------

Agree_Form::Agree_Form(NoPopUp& main) : QWidget(nullptr, Qt::Window), main_(main) {
    setObjectName(QStringLiteral("Agree_Form"));
    useWindowFont(this);
    setWindowTitle(QStringLiteral("Popquell Licensing Agreement"));
    setFixedSize(twips(6585), twips(6075));
    Label1 =
        named(new QLabel(
                  QStringLiteral("You Must Agree to the Following Agreement Before Using Popquell"),
                  this),
              "Label1");
    place(Label1, 360, 360, 5895, 255);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Agreement = named(new QPlainTextEdit(QString::fromUtf8(kAgreement), this), "Agreement");
    place(Agreement, 360, 720, 5775, 4455);
    Agreement->setReadOnly(true);
    Agreement->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Disagree_Button = named(new QPushButton(QStringLiteral("Disagree"), this), "Disagree_Button");
    place(Disagree_Button, 2640, 5400, 1575, 375);
    Agree_Button = named(new QPushButton(QStringLiteral("Agree"), this), "Agree_Button");
    place(Agree_Button, 4560, 5400, 1575, 375);
    fitTexts(this);
    connect(Agree_Button, &QPushButton::clicked, this, [this] { Agree_ButtonClick(); });
    connect(Disagree_Button, &QPushButton::clicked, this, [this] { Disagree_ButtonClick(); });
}

void Agree_Form::start() {
    decided_ = false;
    main_.Timer1.stop();
    main_.setEnabled(false);
    main_.hide();
    show();
    raise();
}

void Agree_Form::Agree_ButtonClick() {
    decided_ = true;
    main_.Terms_Agree();
    hide();
    if (main_.hasEnded()) return;
    main_.setEnabled(true);
    main_.Timer1.start();
}

void Agree_Form::Disagree_ButtonClick() {
    decided_ = true;
    hide();
    main_.Terms_Disagree();
}

void Agree_Form::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (!decided_ && !main_.hasEnded()) Disagree_ButtonClick();
}

} // namespace popquell::gui
