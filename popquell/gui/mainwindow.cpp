// SPDX-License-Identifier: MIT
#include "mainwindow.h"

#include "art.h"
#include "layout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <cstdio>

namespace popquell::gui {

namespace {

QString text(const std::string& s) {
    return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size()));
}

std::string bytes(const QString& s) {
    return s.toLocal8Bit().toStdString();
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, QRect at) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(at);
    b->setAutoDefault(false);
    return b;
}

template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The introduction: four boxes, each with the information icon and OK.
const struct {
    const char* title;
    const char* text;
} kIntroduction[] = {
    {"Introduction",
     "Program Information - PLEASE READ!\n\nThank you for trying our Popquell Popup Killer. Before "
     "you begin using Popquell, please read our brief introduction of the program's key features. "
     "This will just take a minute."},
    {"Introduction (Page 1 of 2)",
     "Using the Program\n\nPopquell uses an advanced pop up stopping system with two separate "
     "filters.  This superior design allows Popquell to perform more effectively than the majority "
     "of popup killers.  Popquell requires minimal system resources and is very stable, so please "
     "leave it running at all times so it can do its job.\n\nNote: You can double click on the "
     "Popquell icon on your system tray (by your clock) to bring up the Popquell main menu for "
     "full "
     "options and information about the program."},
    {"Introduction (Page 2 of 2)",
     "USING THE WHITELIST (VERY IMPORTANT!!!)\n\nWhen you surf the Internet, you may sometimes "
     "click on a link that attempts to open a new browser window. Because Popquell will block new "
     "windows from opening, you must hold down the Ctrl or Shift key while clicking on the link to "
     "bypass Popquell.\n\n        * Hold down the Ctrl key to allow a new window to open ONE TIME "
     "ONLY.\n        * Hold down the Shift key to allow ALL NEW WINDOWS to open from the current "
     "page in the future\n\n(Note: This powerful whitelist feature allows you to customize "
     "Popquell to your browsing needs)."},
    {"Thank You",
     "You are now ready to surf the web popup free. Click the 'Usage Info' button on the main "
     "Popquell screen to view this info again"},
};

constexpr int kPanelUp = 2500;     // the whitelist panel moves up by this much
constexpr int kButtonsDown = 2200; // the buttons, the Tips box and the window's height change

} // namespace

const QStringList& tips() {
    static const QStringList all{
        QStringLiteral("To allow a popup window to open, hold down the 'CTRL' key and click on the "
                       "desired link. Hold down the 'SHIFT' key instead to allow the popup window "
                       "to open AND add the current web page to your whitelist."),
        QStringLiteral(
            "Popquell keeps track of the total number of popups that have been blocked "
            "during your Internet surfing. This number is shown near the top of the main "
            "menu. To reset this number to zero, just click on the yellow 'Reset' button."),
        QStringLiteral(
            "To manually input a URL to your whitelist, enter the web address EXACTLY as "
            "it appears in your browser. The easiest way to do this is to copy the web "
            "address from your browser and paste it into the manual input box."),
        QStringLiteral("We welcome any suggestions you may have to improve our Popquell software. "
                       "If there is a feature you'd like to see or a problem you've been "
                       "experiencing, email us at ") +
            QLatin1String(kSupportAddress) + QLatin1Char('.'),
    };
    return all;
}

NoPopUp::NoPopUp(Surroundings s)
    : advanced(*this), frmSplash(*this), agreeForm(*this), s_(std::move(s)) {
    session_ =
        std::make_unique<Session>(s_.place, s_.windows, s_.keys, s_.sound, *this, s_.settings);
    build();
}

NoPopUp::~NoPopUp() {
    Timer1.stop();
    tray_.hide();
}

void NoPopUp::build() {
    setObjectName(QStringLiteral("NoPopUp"));
    useWindowFont(this);
    setWindowTitle(QString::fromLatin1(kCaption));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint);
    setWindowIcon(loadIcon(QDir(QString::fromStdString(s_.place.folder.string()))
                               .filePath(QString::fromLatin1(kWindowIcon)),
                           true));
    setFixedSize(twips(6120), twips(5490));

    Logo = named(new QLabel(this), "Logo");
    place(Logo, 120, 120, 5835, 1410);
    Logo->setPixmap(drawBanner(Logo->size()));
    Logo->setScaledContents(true);

    Total_Text = named(new QLabel(QStringLiteral("0"), this), "Total_Text");
    place(Total_Text, 3120, 1080, 1215, 375);
    Total_Text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Total_Text->setFont(QFont(QStringLiteral("Arial Black"), 12));
    Total_Text->setStyleSheet(QStringLiteral("color: #ffffff; background: #000000;"));

    Reset_Button = button(this, "Reset_Button", "Reset", twipsRect(4440, 1200, 735, 255));
    Reset_Button->setStyleSheet(QStringLiteral("background: #ffff00; color: #000000;"));

    Label1 =
        named(new QLabel(QStringLiteral("Recently Arrested Popups (Double click any URL to add "
                                        "it to your whitelist)"),
                         this),
              "Label1");
    place(Label1, 180, 1680, 5280, 195);
    lstBlockedUrls = named(new QListWidget(this), "lstBlockedUrls");
    place(lstBlockedUrls, 120, 1920, 5895, 1230);
    lstBlockedUrls->setToolTip(QStringLiteral("Double Click a URL to Add it to your White List"));

    Info_Box = named(new QGroupBox(QStringLiteral("Tips"), this), "Info_Box");
    place(Info_Box, 120, 3240, 5895, 1095);
    Info_Text = named(new QLabel(QStringLiteral("Welcome to Popquell!!!"), Info_Box), "Info_Text");
    place(Info_Text, 120, 240, 5655, 735);
    Info_Text->setWordWrap(true);
    Info_Text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmd_Enable = button(this, "cmd_Enable", "Disable", twipsRect(120, 4440, 1575, 375));
    Usage_Info = button(this, "Usage_Info", "Usage Info", twipsRect(1920, 4440, 1575, 375));
    cmd_Close = button(this, "cmd_Close", "Hide", twipsRect(4440, 4440, 1575, 375));
    ShowWL = button(this, "ShowWL", "Show Whitelist", twipsRect(120, 4920, 1575, 375));
    Advanced_Button = button(this, "Advanced_Button", "Advanced", twipsRect(1920, 4920, 1575, 375));

    Label2 =
        named(new QLabel(QStringLiteral("Whitelist: These URLs will allow popups (Double click "
                                        "any URL to remove)  "),
                         this),
              "Label2");
    place(Label2, 120, 5760, 5475, 255);
    lstWhiteList = named(new QListWidget(this), "lstWhiteList");
    place(lstWhiteList, 120, 6000, 5895, 1230);
    lstWhiteList->setToolTip(QStringLiteral("Double Click a URL to Remove it from the White List"));
    Label5 = named(new QLabel(QStringLiteral("Manually Add URL to Whitelist"), this), "Label5");
    place(Label5, 120, 7320, 2295, 255);
    Manual_URL = named(new QLineEdit(QStringLiteral("http://"), this), "Manual_URL");
    place(Manual_URL, 120, 7560, 3255, 330);
    Add_URL = button(this, "Add_URL", "Add URL", twipsRect(3480, 7560, 855, 255));

    // The options sit below what the window ever shows; the advanced window edits them.
    Options = named(new QGroupBox(QStringLiteral("Options"), this), "Options");
    place(Options, 120, 10200, 5895, 1215);
    Play_Sound =
        named(new QCheckBox(QStringLiteral("Play Sound on Popup Kill"), Options), "Play_Sound");
    place(Play_Sound, 120, 240, 4000, 255);
    chkStartUp = named(new QCheckBox(QStringLiteral("Run at StartUp"), Options), "chkStartUp");
    place(chkStartUp, 120, 540, 4000, 255);
    chkHideOnStart =
        named(new QCheckBox(QStringLiteral("Do not show  this form when program start"), Options),
              "chkHideOnStart");
    place(chkHideOnStart, 120, 840, 4000, 255);

    mnuTrayIconPopup = named(new QMenu(QStringLiteral("Menu"), this), "mnuTrayIconPopup");
    mnuShow = mnuTrayIconPopup->addAction(QStringLiteral("Show Options"));
    mnuShow->setObjectName(QStringLiteral("mnuShow"));
    QFont bold = mnuShow->font();
    bold.setBold(true);
    mnuShow->setFont(bold);
    mnuTrayIconPopup->setDefaultAction(mnuShow);
    mnuEnable = mnuTrayIconPopup->addAction(QStringLiteral("Disable"));
    mnuEnable->setObjectName(QStringLiteral("mnuEnable"));
    mnuAbout = mnuTrayIconPopup->addAction(QStringLiteral("About"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    // Starts the browser this program protects (through a pipe only it holds).
    mnuStartBrowser = mnuTrayIconPopup->addAction(QStringLiteral("Start browser"));
    mnuStartBrowser->setObjectName(QStringLiteral("mnuStartBrowser"));
    mnuExit = mnuTrayIconPopup->addAction(QStringLiteral("Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));

    connect(mnuShow, &QAction::triggered, this, [this] { mnuShowClick(); });
    connect(mnuEnable, &QAction::triggered, this, [this] { Toggle_Enable(); });
    connect(mnuAbout, &QAction::triggered, this, [this] { mnuAboutClick(); });
    connect(mnuExit, &QAction::triggered, this, [this] { mnuExitClick(); });
    connect(mnuStartBrowser, &QAction::triggered, this, [this] { startBrowser(); });
    connect(cmd_Enable, &QPushButton::clicked, this, [this] { Toggle_Enable(); });
    connect(Usage_Info, &QPushButton::clicked, this, [this] { First_Run(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this] { hideWindow(); });
    connect(ShowWL, &QPushButton::clicked, this, [this] { ShowWLClick(); });
    connect(Advanced_Button, &QPushButton::clicked, this, [this] { Advanced_ButtonClick(); });
    connect(Reset_Button, &QPushButton::clicked, this, [this] { Reset_ButtonClick(); });
    connect(Add_URL, &QPushButton::clicked, this, [this] { Add_URLClick(); });
    connect(lstBlockedUrls, &QListWidget::itemDoubleClicked, this, [this] {
        session_->filter.lstBlockedUrls_DblClick(lstBlockedUrls->currentRow());
        syncLists();
    });
    connect(lstWhiteList, &QListWidget::itemDoubleClicked, this, [this] {
        session_->filter.lstWhiteList_DblClick(lstWhiteList->currentRow());
        syncLists();
    });
    connect(Play_Sound, &QCheckBox::toggled, this,
            [this](bool on) { session_->filter.Play_Sound = on ? 1 : 0; });

    Timer1.setInterval(kSweepIntervalMs);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer2.setInterval(15000);
    connect(&Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });

    fitTexts(this);

    // The icon's messages: a right click pops the menu up, a double click shows the window.
    connect(&tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason r) { Tray_Window_Proc(r, QCursor::pos()); });
}

bool NoPopUp::start() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    mainSplash.start();
    tray_.setIcon(windowIcon());
    tray_.setToolTip(QStringLiteral("Enabled"));
    if (s_.trayHost) tray_.show();

    const bool firstStart = session_->startUp();
    firstStart_ = firstStart;
    Play_Sound->setChecked(session_->options.Play_Sound == 1);
    chkStartUp->setChecked(session_->options.chkStartUp == 1);
    chkHideOnStart->setChecked(session_->options.chkHideOnStart == 1);
    syncLists();
    Timer1.start();
    Timer2.start();

    // A message box keeps the events coming, an end requested meanwhile included: after each,
    // the start goes on only while the program has not ended.
    if (!session_->unreadable().empty()) {
        QStringList notes;
        for (const std::string& note : session_->unreadable()) notes << text(note);
        s_.services.message(QString::fromLatin1(kProgramTitle), notes.join(QLatin1Char('\n')),
                            ui::Button::Ok, ui::Icon::Warning);
        if (ended_) return false;
    }
    if (!s_.trayHost && !s_.anotherCopy) {
        s_.services.message(
            QString::fromLatin1(kProgramTitle),
            QStringLiteral("This desktop has no notification area, so Popquell "
                           "cannot put its icon there. Its window stays in the task "
                           "bar instead: \"Hide\" and the close box minimise it."),
            ui::Button::Ok, ui::Icon::Information);
        if (ended_) return false;
    }

    if (firstStart && !s_.anotherCopy) {
        agreeForm.start();
        show();
        setEnabled(false);
    }
    if (s_.anotherCopy) {
        closeForGood();
        return false;
    }
    return true;
}

void NoPopUp::closeForGood() {
    if (ending_) return;
    ending_ = true;
    Timer1.stop();
    Timer2.stop();
    // A first start that ends before the agreement was accepted (a signal or logging out while
    // it, or a message box before it, was open) is not agreed to: the next start asks again.
    if (firstStart_ && !agreed_ && !s_.anotherCopy) session_->Terms_Disagree();
    session_->options.chkStartUp = chkStartUp->isChecked() ? 1 : 0;
    session_->options.chkHideOnStart = chkHideOnStart->isChecked() ? 1 : 0;
    session_->filter.Play_Sound = Play_Sound->isChecked() ? 1 : 0;
    const auto saved = session_->exitSequence();
    // The user is not asked anything at exit; what could not be saved is said on stderr.
    if (!saved.whitelistSaved && !session_->kept(kWhitelistFile))
        std::fprintf(stderr, "popquell: could not write %s; the previous file is kept\n",
                     session_->file(kWhitelistFile).c_str());
    if (!saved.countersSaved && !session_->kept(kCountersFile))
        std::fprintf(stderr, "popquell: could not write %s; the previous file is kept\n",
                     session_->file(kCountersFile).c_str());
    if (!saved.settingsSaved) std::fprintf(stderr, "popquell: could not write the settings\n");
    if (!saved.runEntrySet)
        std::fprintf(stderr, "popquell: could not change the start-at-log-on entry\n");
    // The browser this program started would run on with nothing to stop its popups: it goes
    // too, unless the user chose at "Exit" to keep it. A browser the user started stays.
    if (s_.starter != nullptr) s_.starter->endOwnBrowser();
    tray_.hide();
    // The small windows go with the main window.
    advanced.hide();
    blocked.hide();
    blocked.Timer1.stop();
    frmSplash.hide();
    frmSplash.Timer1.stop();
    mainSplash.hide();
    mainSplash.Timer1.stop();
    agreeForm.hide();
    close();
    ended_ = true;
    // A message box open now would hold the program in its own event loop, invisible to the
    // user once everything else is gone: it is answered as by its close box.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog != nullptr && dialog->isVisible())
            dialog->reject();
    emit ended();
}

void NoPopUp::closeEvent(QCloseEvent* event) {
    if (ending_) {
        event->accept();
        return;
    }
    // The close box only hides the window; the program goes on behind its icon.
    event->ignore();
    hideWindow();
}

void NoPopUp::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The window asks for no minimise button, but some window managers (openbox) offer one to
    // every window. With an icon to come back through, minimising is hiding, as the close box is.
    if (event->type() == QEvent::WindowStateChange && s_.trayHost && !ending_ &&
        (windowState() & Qt::WindowMinimized)) {
        QTimer::singleShot(0, this, [this] {
            if (!(windowState() & Qt::WindowMinimized)) return;
            setWindowState(windowState() & ~Qt::WindowMinimized);
            hide();
        });
    }
}

void NoPopUp::startBrowser(const std::vector<std::string>& arguments) {
    if (s_.starter == nullptr || ending_) return;
    QPointer<NoPopUp> self(this);
    s_.starter->start(arguments, [self](const std::string& failure) {
        if (failure.empty() || !self || self->ending_) return;
        self->s_.services.message(QString::fromLatin1(kProgramTitle), text(failure), ui::Button::Ok,
                                  ui::Icon::Warning);
    });
}

void NoPopUp::hideWindow() {
    if (s_.trayHost)
        hide();
    else
        showMinimized();
}

void NoPopUp::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (session_->First_Paint) QTimer::singleShot(0, this, [this] { FormPaint(); });
}

void NoPopUp::FormPaint() {
    if (!session_->First_Paint || !isEnabled()) return;
    // The stored setting, not the box: a first start's new options count only from the next.
    if (s_.settings.read("HideOnStart") == 1) {
        hideWindow();
        session_->First_Paint = false;
    }
}

void NoPopUp::Timer1Timer() {
    session_->filter.sweep();
    syncLists();
}

void NoPopUp::Timer2Timer() {
    ++Tip_Index;
    if (Tip_Index >= 1 && Tip_Index <= 4) {
        // Each tip is fitted afresh from the window's own size.
        Info_Text->setFont(Info_Box->font());
        Info_Text->setText(tips().at(Tip_Index - 1));
        fitText(Info_Text);
    }
    if (Tip_Index >= 4) Tip_Index = 0;
}

void NoPopUp::Toggle_Enable() {
    session_->filter.Toggle_Enable();
}

void NoPopUp::blockingChanged(bool enabled) {
    const QString caption = enabled ? QStringLiteral("Disable") : QStringLiteral("Enable");
    cmd_Enable->setText(caption);
    mnuEnable->setText(caption);
    const QString file = QDir(QString::fromStdString(s_.place.folder.string()))
                             .filePath(QString::fromLatin1(enabled ? kEnabledIcon : kDisabledIcon));
    setWindowIcon(loadIcon(file, enabled));
    Update_Tray_Icon();
}

void NoPopUp::Update_Tray_Icon() {
    tray_.setIcon(windowIcon());
    tray_.setToolTip(session_->filter.Blocking_Enabled ? QStringLiteral("Enabled")
                                                       : QStringLiteral("Diabled"));
}

void NoPopUp::First_Run() {
    for (const auto& box : kIntroduction) {
        if (ended_) return;
        s_.services.message(QString::fromLatin1(box.title), QString::fromLatin1(box.text),
                            ui::Button::Ok, ui::Icon::Information);
    }
}

void NoPopUp::Terms_Agree() {
    agreed_ = true;
    First_Run();
    if (!ended_) show();
}

void NoPopUp::Terms_Disagree() {
    session_->Terms_Disagree();
    closeForGood();
}

void NoPopUp::Set_Notify() {
    session_->filter.Notify_Flag = advanced.Notify_Box->isChecked() ? 1 : 0;
}

void NoPopUp::Remove_Reminder() {
    session_->filter.Reminder_Flag = 0;
}

void NoPopUp::moveBy(QWidget* w, int twipsDown) {
    w->move(w->x(), w->y() + twips(twipsDown));
}

void NoPopUp::ShowWLClick() {
    const bool show = ShowWL->text() == QLatin1String("Show Whitelist");
    const int sign = show ? 1 : -1;
    for (QWidget* w : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(lstWhiteList),
                       static_cast<QWidget*>(Label5), static_cast<QWidget*>(Manual_URL),
                       static_cast<QWidget*>(Add_URL)})
        moveBy(w, -sign * kPanelUp);
    for (QWidget* w : {static_cast<QWidget*>(cmd_Enable), static_cast<QWidget*>(cmd_Close),
                       static_cast<QWidget*>(ShowWL), static_cast<QWidget*>(Advanced_Button),
                       static_cast<QWidget*>(Usage_Info), static_cast<QWidget*>(Info_Box)})
        moveBy(w, sign * kButtonsDown);
    setFixedSize(width(), height() + sign * twips(kButtonsDown));
    ShowWL->setText(show ? QStringLiteral("Hide Whitelist") : QStringLiteral("Show Whitelist"));
}

void NoPopUp::Advanced_ButtonClick() {
    advanced.open(chkStartUp->isChecked() ? 1 : 0, chkHideOnStart->isChecked() ? 1 : 0,
                  Play_Sound->isChecked() ? 1 : 0);
    advanced.Set_Notify(session_->filter.Notify_Flag);
}

void NoPopUp::Reset_ButtonClick() {
    session_->filter.setTotal(0);
}

void NoPopUp::Add_URLClick() {
    std::string box = bytes(Manual_URL->text());
    session_->filter.Add_URL_Click(box);
    Manual_URL->setText(text(box));
    syncLists();
}

void NoPopUp::mnuAboutClick() {
    s_.services.message(QStringLiteral("About Popquell"),
                        QStringLiteral("Popquell Popup Killer\n\nStops the popup windows that web "
                                       "pages open.\n\nMade by the Popquell team."),
                        ui::Button::Ok, ui::Icon::Information);
}

void NoPopUp::mnuExitClick() {
    if (ending_) return;
    if (s_.starter != nullptr && s_.starter->ownBrowserRuns() &&
        s_.services.message(QString::fromLatin1(kProgramTitle),
                            QStringLiteral("Popquell started the browser that is open. Close it "
                                           "as well?\n\nIf it stays open, its popups are no "
                                           "longer stopped."),
                            ui::Buttons(ui::Button::Yes) | ui::Button::No,
                            ui::Icon::Question) == ui::Button::No)
        s_.starter->keepOwnBrowser();
    closeForGood();
}

void NoPopUp::mnuShowClick() {
    showNormal();
    raise();
    activateWindow();
}

void NoPopUp::Tray_Window_Proc(QSystemTrayIcon::ActivationReason reason, QPoint at) {
    if (reason == QSystemTrayIcon::Context)
        mnuTrayIconPopup->popup(at, mnuShow);
    else if (reason == QSystemTrayIcon::DoubleClick)
        mnuShowClick();
}

void NoPopUp::syncLists() {
    const struct {
        QListWidget* widget;
        const UrlList& list;
    } pairs[] = {{lstBlockedUrls, session_->filter.lstBlockedUrls},
                 {lstWhiteList, session_->filter.lstWhiteList}};
    for (const auto& p : pairs) {
        // Entries are only appended by the filters; a removal comes through the double-click,
        // which syncs at once. So a list of the same length is the same list.
        if (p.widget->count() == p.list.count()) continue;
        const int row = p.widget->currentRow();
        p.widget->clear();
        for (const std::string& entry : p.list.entries()) p.widget->addItem(text(entry));
        if (row >= 0 && row < p.widget->count()) p.widget->setCurrentRow(row);
    }
}

void NoPopUp::setConnectionNote(const QString& note) {
    advanced.Connection_Note->setFont(advanced.font());
    advanced.Connection_Note->setText(note);
    fitText(advanced.Connection_Note);
}

void NoPopUp::setTotalText(const std::string& t) {
    Total_Text->setText(text(t));
}

void NoPopUp::showBlocked() {
    blocked.notify();
}

void NoPopUp::showReminder() {
    frmSplash.remind();
}

bool NoPopUp::askYesNo(const std::string& question) {
    if (ended_) return false;
    return s_.services.message(QString::fromLatin1(kProgramTitle), text(question),
                               ui::Buttons(ui::Button::Yes) | ui::Button::No,
                               ui::Icon::None) == ui::Button::Yes;
}

void NoPopUp::stopped(Stop, const std::string&) {
    syncLists();
}

} // namespace popquell::gui
