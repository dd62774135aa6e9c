// SPDX-License-Identifier: MIT
// The five small windows of popquell: the advanced options, the block notice, the usage
// reminder, the start-up splash and the first-start agreement. Each is made once and reused;
// all open without waiting and run on the main window's thread.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace popquell::gui {

class NoPopUp;

// "Popquell Advanced Features": mirrors four options of the main window; closing it, by
// "Accept" or by its close box, always applies them.
class Advanced final : public QDialog {
public:
    explicit Advanced(NoPopUp& main);
    // Opens the window (or brings it up) with the main window's values.
    void open(int chkStartUp, int chkHideOnStart, int playSound);
    void Set_Notify(int value) { Notify_Box->setChecked(value == 1); }

    QCheckBox* Sound_Option;
    QCheckBox* Notify_Box;
    QCheckBox* On_Startup;
    QCheckBox* Auto_Hide;
    QPushButton* Command1;
    // What the connection to the browser lets other programs do.
    QLabel* Connection_Note;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    NoPopUp& main_;
};

// The notice "Popup" / "Blocked" at the top-left corner, gone after eleven 50 ms ticks.
class Blocked final : public QWidget {
public:
    Blocked();
    // A stop: shows the notice; one already open stays without restarting its countdown.
    void notify();
    void Timer1Timer();

    QTimer Timer1;
    int Countdown = 0;
    QLabel* Image1;
    QLabel* Blocked_; // the label `Blocked`
    QLabel* Label2;
};

// The usage reminder `frmSplash`, kept in front while it is open.
class FrmSplash final : public QWidget {
public:
    explicit FrmSplash(NoPopUp& main);
    // Shows the reminder; one already open is brought up.
    void remind();
    void Command1Click();

    QLabel* Label1;
    QLabel* Label2;
    QCheckBox* Reminder;
    QPushButton* Command1;
    QTimer Timer1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    NoPopUp& main_;
};

// The splash picture at every start, gone on the 25th tick of 100 ms.
class Main_Splash final : public QWidget {
public:
    Main_Splash();
    void start();
    void Timer1Timer();

    QLabel* Image1;
    QTimer Timer1;
    int Countdown = 0;
};

// "Popquell Licensing Agreement" on a first start. Its close box counts as "Disagree": a user
// who closed it has not agreed.
class Agree_Form final : public QWidget {
public:
    explicit Agree_Form(NoPopUp& main);
    void start(); // the load: stops the sweep, disables and hides the main window
    void Agree_ButtonClick();
    void Disagree_ButtonClick();

    QLabel* Label1;
    QPlainTextEdit* Agreement;
    QPushButton* Disagree_Button;
    QPushButton* Agree_Button;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    NoPopUp& main_;
    bool decided_ = false;
};

} // namespace popquell::gui
