// SPDX-License-Identifier: MIT
// The main window `NoPopUp`: the count of blocked popups, the blocked list, the tips, the
// whitelist panel, the buttons, and the notification-area icon with its menu. It owns both
// filters and the stored state through the session, and runs the start-up and exit sequences.
#pragma once

#include "popquell/browser_start.h"
#include "popquell/session.h"
#include "smallwindows.h"

#include "ui/uiservices.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace popquell::gui {

inline constexpr const char* kCaption = "Popquell IE PopUp Killer";
inline constexpr const char* kSupportAddress = "support@popquell.example";

struct Surroundings {
    ProgramPlace place;
    browser::Windows& windows;
    KeyState& keys;
    Sound& sound;
    Settings& settings;
    ui::UiServices& services;
    bool trayHost = true;              // a notification area exists on this desktop
    bool anotherCopy = false;          // another copy of the program holds the user's lock
    BrowserStarter* starter = nullptr; // starts the browser the program protects
};

class NoPopUp final : public QWidget, public Ui {
    Q_OBJECT
public:
    explicit NoPopUp(Surroundings s);
    ~NoPopUp() override;

    // The load handler: splash, icon, settings and files, the first start, blocking on; a
    // second copy closes itself at once. Returns false when the program already ended.
    bool start();
    // The exit sequence, run once, from "Exit", the agreement's "Disagree", a second copy, a
    // signal or the session's end; then ended() is emitted.
    void closeForGood();
    bool hasEnded() const { return ended_; }

    // Handlers, named after control and event.
    void Toggle_Enable();
    void First_Run();
    void Terms_Agree();
    void Terms_Disagree();
    void Set_Notify();
    void Remove_Reminder();
    void Timer1Timer(); // the sweep
    void Timer2Timer(); // the tips
    void FormPaint();   // the hide-on-start test on a paint
    void ShowWLClick();
    void Advanced_ButtonClick();
    void Reset_ButtonClick();
    void Add_URLClick();
    void mnuAboutClick();
    void mnuShowClick();
    void mnuExitClick();
    // The icon's mouse messages; a context click pops the menu up at the given place.
    void Tray_Window_Proc(QSystemTrayIcon::ActivationReason reason, QPoint at = {});
    // Hides the window into the notification area, or, with no notification area, minimises
    // it so that it stays reachable.
    void hideWindow();
    // "Start browser" (and the launcher's request): starts the protected browser and tells the
    // user, in a message box, when that failed and what failed.
    void startBrowser(const std::vector<std::string>& arguments = {});

    Session& session() { return *session_; }
    QSystemTrayIcon& trayIcon() { return tray_; }
    bool trayHost() const { return s_.trayHost; }
    QString tipText() const { return tray_.toolTip(); }

    // Ui
    void setTotalText(const std::string& text) override;
    void showBlocked() override;
    void showReminder() override;
    void blockingChanged(bool enabled) override;
    bool askYesNo(const std::string& text) override;
    void stopped(Stop how, const std::string& url) override;

    QLabel* Logo;
    QLabel* Total_Text;
    QPushButton* Reset_Button;
    QLabel* Label1;
    QListWidget* lstBlockedUrls;
    QGroupBox* Info_Box;
    QLabel* Info_Text;
    QPushButton* cmd_Enable;
    QPushButton* Usage_Info;
    QPushButton* cmd_Close;
    QPushButton* ShowWL;
    QPushButton* Advanced_Button;
    QLabel* Label2;
    QListWidget* lstWhiteList;
    QLabel* Label5;
    QLineEdit* Manual_URL;
    QPushButton* Add_URL;
    QGroupBox* Options;
    QCheckBox* chkStartUp;
    QCheckBox* chkHideOnStart;
    QCheckBox* Play_Sound;
    QMenu* mnuTrayIconPopup;
    QAction* mnuShow;
    QAction* mnuEnable;
    QAction* mnuAbout;
    QAction* mnuStartBrowser;
    QAction* mnuExit;
    QTimer Timer1;
    QTimer Timer2;
    int Tip_Index = 0;

    Advanced advanced;
    Blocked blocked;
    FrmSplash frmSplash;
    Main_Splash mainSplash;
    Agree_Form agreeForm;

    // The advanced window's word on how the browser is reached.
    void setConnectionNote(const QString& note);

signals:
    void ended();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void syncLists();
    void moveBy(QWidget* w, int twipsDown);
    void Update_Tray_Icon();

    Surroundings s_;
    std::unique_ptr<Session> session_;
    QSystemTrayIcon tray_;
    bool ending_ = false;
    bool ended_ = false;
    bool firstStart_ = false;
    bool agreed_ = false;
};

// The tips of the Tips box, in order.
const QStringList& tips();

} // namespace popquell::gui
