// SPDX-License-Identifier: MIT
// The windows as a user meets them: the main window, its tray icon and menu, the small windows
// and the start and exit sequences, driven through real widgets with the browser, keyboard and
// message boxes scripted.
#include "art.h"
#include "layout.h"
#include "mainwindow.h"

#include "files.h"
#include "scripted.h"
#include "ui/scripteduiservices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTemporaryDir>
#include <QTest>

#include "browser/chromium.h"
#include "test_browser.h"

#include <csignal>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

namespace fs = std::filesystem;
using popquell::gui::NoPopUp;
using popquell::gui::twips;
using popquell::gui::twipsRect;
using testfiles::put;
using testfiles::slurp;

// Creates the single QApplication the widget tests need, and only when none exists yet, so each
// test's SetUp reuses the first one. argc and argv are static because QApplication keeps referring
// to them for as long as it lives.
void ensureApp() {
    if (QApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "popquell_window_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // never destroyed, as Qt's input devices outlive a static one
}

// Scripted message boxes that can do what may happen while a real one is open.
class Services final : public ui::ScriptedUiServices {
public:
    // A one-shot hook run at the next message box, before the scripted answer is given back. A
    // test uses it to end the program at the moment a box would be open on screen.
    std::function<void()> whileOpen;
    ui::Button message(const QString& caption, const QString& text, ui::Buttons buttons,
                       ui::Icon icon) override {
        // std::exchange empties the hook before calling it, so it fires once only. A box raised
        // from inside the hook, or any later box, gets just the scripted answer.
        if (whileOpen) std::exchange(whileOpen, nullptr)();
        return ScriptedUiServices::message(caption, text, buttons, icon);
    }
};

// Each test gets a fresh temporary root holding the program folder, a registry directory and a
// config directory, with the environment pointed at them. Stored counters, settings and lists
// therefore start empty in every test and never reach the user's own home.
class Window : public testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        // The root lives inside tmp_, so everything a test writes is removed with the fixture.
        root_ = tmp_.path().toStdString();
        program_ = root_ / "Program Files" / "Popquell";
        fs::create_directories(program_);
        // Overwrite is 1, so each test's paths replace the ones the previous test set.
        setenv("REGISTRY_DIR", (root_ / "registry").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        // The icon files written here are what the icon tests compare the window and tray icons
        // against. A failure stops the test at once, because later expectations would compare
        // against files that are not there.
        ASSERT_TRUE(popquell::gui::writeIcons(QString::fromStdString(program_.string())));
    }

    // A later start: stored counters with the launch count above 0.
    void storedStart(const std::string& counters = "3,0,0,0\r\n") {
        // The first field is the launch count. Any value above 0 means the agreement was given, so
        // no licence window appears. The exit tests expect this field to be one higher after the
        // program ends, for example "3,17,0,1" becomes "4,17,0,1".
        put(program_ / "system.dat", counters);
    }

    // Builds a fresh Settings object and main window from the fixture's fakes. A null windows
    // argument means the scripted browser is used, and a null starter is passed on unchanged.
    // trayHost false stands for a desktop with no notification area, and anotherCopy stands for a
    // second running instance.
    NoPopUp& make(bool trayHost = true, bool anotherCopy = false,
                  browser::Windows* windows = nullptr,
                  popquell::BrowserStarter* starter = nullptr) {
        settings_ = std::make_unique<popquell::Settings>((root_ / "settings.ini").string());
        main_ = std::make_unique<NoPopUp>(
            popquell::gui::Surroundings{{program_, (program_ / "popquell").string()},
                                        windows != nullptr ? *windows : browser_,
                                        keys_,
                                        sound_,
                                        *settings_,
                                        services_,
                                        trayHost,
                                        anotherCopy,
                                        starter});
        // The reference stays valid only until the next make() or main_.reset(). The Declining
        // test depends on this when it drops the first window and builds a second one.
        return *main_;
    }
    // start() is checked with EXPECT rather than ASSERT, so the window is still shown and returned
    // even when start reports failure.
    NoPopUp& started(bool trayHost = true) {
        NoPopUp& w = make(trayHost);
        EXPECT_TRUE(w.start());
        w.show();
        return w;
    }

    // A popup stopped by the event filter, from a watched page.
    void stopOne(const std::string& page = "http://ads.example/") {
        // The watched page is opened only on the first call for that address. The Timer1Timer tick
        // lets the window take up the new page before a popup is opened from it.
        if (!browser_.isOpen(page)) {
            browser_.page(page, page);
            main_->Timer1Timer();
        }
        // ++popups_ gives every popup a new id (p1, p2, and so on), while its address stays the
        // page plus "pop". Two calls for the same page therefore give two stops but only one
        // blocked address.
        browser_.openFrom(page, "p" + std::to_string(++popups_), page + "pop");
    }

    QTemporaryDir tmp_;
    fs::path root_;
    fs::path program_;
    scripted::Browser browser_;
    scripted::Keys keys_;
    scripted::Sound sound_;
    Services services_;
    std::unique_ptr<popquell::Settings> settings_;
    std::unique_ptr<NoPopUp> main_;
    // Counts the popups opened so far, so every id is unique within a test.
    int popups_ = 0;
};

// --- layout --------------------------------------------------------------------------------

struct ControlCase {
    const char* name;
    const char* caption;
    // The rectangle holds twips, not pixels. twipsRect converts it at comparison time, so the
    // table can keep the window's own units.
    QRect twips; // left, top, width, height
};

// Runs one layout check for each control named in the table below.
class Layout : public Window, public testing::WithParamInterface<ControlCase> {};

TEST_P(Layout, ControlsStandWhereAndAsTheWindowSays) {
    NoPopUp& w = started();
    const auto& c = GetParam();
    // Controls are looked up by objectName, so every name in the table must match the widget's
    // object name exactly.
    auto* control = w.findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(),
              twipsRect(c.twips.x(), c.twips.y(), c.twips.width(), c.twips.height()));
    // Labels, buttons and line edits expose their caption through the "text" property. A group box
    // has a title instead, so its caption is read from that.
    QString caption = control->property("text").toString();
    if (auto* box = qobject_cast<QGroupBox*>(control)) caption = box->title();
    EXPECT_EQ(caption, QString::fromLatin1(c.caption));
}

// The test name suffix is the control's name, for example
// Main/Layout.ControlsStandWhereAndAsTheWindowSays/Total_Text. Every name must therefore be a
// valid test-name identifier.
INSTANTIATE_TEST_SUITE_P(
    Main, Layout,
    testing::Values(
        ControlCase{"Total_Text", "0", {3120, 1080, 1215, 375}},
        ControlCase{"Reset_Button", "Reset", {4440, 1200, 735, 255}},
        ControlCase{"Label1",
                    "Recently Arrested Popups (Double click any URL to add it to your whitelist)",
                    {180, 1680, 5280, 195}},
        ControlCase{"Info_Box", "Tips", {120, 3240, 5895, 1095}},
        ControlCase{"Info_Text", "Welcome to Popquell!!!", {120, 240, 5655, 735}},
        ControlCase{"cmd_Enable", "Disable", {120, 4440, 1575, 375}},
        ControlCase{"Usage_Info", "Usage Info", {1920, 4440, 1575, 375}},
        ControlCase{"cmd_Close", "Hide", {4440, 4440, 1575, 375}},
        ControlCase{"ShowWL", "Show Whitelist", {120, 4920, 1575, 375}},
        ControlCase{"Advanced_Button", "Advanced", {1920, 4920, 1575, 375}},
        ControlCase{"Label2",
                    "Whitelist: These URLs will allow popups (Double click any URL to remove)  ",
                    {120, 5760, 5475, 255}},
        ControlCase{"Manual_URL", "http://", {120, 7560, 3255, 330}},
        ControlCase{"Add_URL", "Add URL", {3480, 7560, 855, 255}},
        ControlCase{
            "chkHideOnStart", "Do not show  this form when program start", {120, 840, 4000, 255}}),
    [](const testing::TestParamInfo<ControlCase>& i) { return std::string(i.param.name); });

// Equal minimum and maximum sizes are what fix the window's size. Only the close hint may be set,
// and neither the minimise nor the maximise hint.
TEST_F(Window, TheWindowIsFixedAtItsSizeWithACloseBoxOnly) {
    storedStart();
    NoPopUp& w = started();
    EXPECT_EQ(w.windowTitle(), "Popquell IE PopUp Killer");
    EXPECT_EQ(w.size(), QSize(twips(6120), twips(5490)));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The options lie below anything the window shows, the whitelist panel included.
    EXPECT_GT(w.Options->y(), w.height() + twips(2200));
}

// Every text of every window is shown whole: a label's text fits its box (wrapped where the
// label wraps), a check box's or button's caption fits beside its mark or within its frame. The
// tips are checked in the Tips box one after another.
TEST_F(Window, NoTextIsCutOff) {
    storedStart();
    NoPopUp& w = started();
    // Returns one line per widget whose text does not fit. An empty result means every text fits,
    // and comparing with "" prints the offending widgets on failure.
    const auto cut = [](QWidget* window) {
        std::string found;
        for (auto* label : window->findChildren<QLabel*>()) {
            // Empty labels and picture labels are skipped, since there is no text to measure.
            if (label->text().isEmpty() || !label->pixmap().isNull()) continue;
            const QFontMetrics fm(label->font());
            const QRect box = label->contentsRect();
            // A wrapping label is measured at its own width with a height of 10000, so only the
            // height can overrun. A one-line label is measured unwrapped.
            const QRect need = label->wordWrap() ? fm.boundingRect(QRect(0, 0, box.width(), 10000),
                                                                   Qt::TextWordWrap, label->text())
                                                 : fm.boundingRect(label->text());
            if (need.width() > box.width() || need.height() > box.height())
                found += (label->objectName() + ": " + label->text() + "\n").toStdString();
        }
        for (auto* b : window->findChildren<QAbstractButton*>()) {
            // A button's frame takes a few pixels each side; a check box's mark is in its hint.
            const int need = qobject_cast<QCheckBox*>(b) != nullptr
                                 ? b->sizeHint().width()
                                 : QFontMetrics(b->font()).horizontalAdvance(b->text()) + 6;
            // Every button and check box of the window counts, including those inside group boxes,
            // because findChildren searches the whole tree.
            if (need > b->width())
                found += (b->objectName() + ": " + b->text() + "\n").toStdString();
        }
        return found;
    };
    // The small windows are checked while hidden. findChildren and font metrics do not need them
    // shown.
    for (QWidget* window :
         std::initializer_list<QWidget*>{&w, &w.advanced, &w.frmSplash, &w.agreeForm, &w.blocked})
        EXPECT_EQ(cut(window), "") << window->objectName().toStdString();
    // Each Timer2Timer call shows the next tip. Four ticks show all four tips in the Tips box in
    // turn.
    for (int i = 0; i < 4; ++i) {
        w.Timer2Timer();
        EXPECT_EQ(cut(w.Info_Box), "") << "tip " << i + 1;
    }
}

// Showing the list makes the window 2200 twips taller and moves the Tips box 2200 twips down. The
// whitelist panel moves 2500 twips up from where it waits out of sight. Showing it a second time
// must restore the exact size and geometries recorded first.
TEST_F(Window, ShowWhitelistTwiceGivesBackTheFirstLayout) {
    storedStart();
    NoPopUp& w = started();
    const QSize size = w.size();
    const QRect panel = w.lstWhiteList->geometry();
    const QRect tips = w.Info_Box->geometry();
    QTest::mouseClick(w.ShowWL, Qt::LeftButton);
    EXPECT_EQ(w.ShowWL->text(), "Hide Whitelist");
    EXPECT_EQ(w.height(), size.height() + twips(2200));
    EXPECT_EQ(w.lstWhiteList->y(), panel.y() - twips(2500));
    EXPECT_EQ(w.Info_Box->y(), tips.y() + twips(2200));
    // The panel now lies between the blocked list and the Tips box.
    EXPECT_GT(w.Label2->y(), w.lstBlockedUrls->geometry().bottom());
    EXPECT_LT(w.Add_URL->geometry().bottom(), w.Info_Box->y());
    QTest::mouseClick(w.ShowWL, Qt::LeftButton);
    EXPECT_EQ(w.ShowWL->text(), "Show Whitelist");
    EXPECT_EQ(w.size(), size);
    EXPECT_EQ(w.lstWhiteList->geometry(), panel);
    EXPECT_EQ(w.Info_Box->geometry(), tips);
}

// The tips rotate every 15 seconds. The tick sequence 0, 1, 2, 3, 0 shows that the first tick
// after start gives the first tip and that the fifth tick wraps back to it.
TEST_F(Window, TheTipsFollowEachOtherAndStartAgainAfterTheFourth) {
    storedStart();
    NoPopUp& w = started();
    EXPECT_EQ(w.Timer2.interval(), 15000);
    const QStringList& tips = popquell::gui::tips();
    ASSERT_EQ(tips.size(), 4);
    EXPECT_TRUE(tips[3].endsWith("email us at support@popquell.example."));
    for (int tick : {0, 1, 2, 3, 0}) {
        w.Timer2Timer();
        EXPECT_EQ(w.Info_Text->text(), tips[tick]);
    }
}

// --- blocking on and off, the icon and its menu -------------------------------------------

TEST_F(Window, SwitchingBlockingChangesCaptionsIconsAndTheTip) {
    // The first pass turns blocking off and the second turns it back on. Each pass checks the
    // button caption, the menu caption, the tray tooltip and both icons. Icons are converted to
    // the file image's pixel format before comparing, so only the pixels themselves can differ.
    storedStart();
    NoPopUp& w = started();
    EXPECT_EQ(w.tipText(), "Enabled");
    const QString folder = QString::fromStdString(program_.string()) + "/";
    for (const bool on : {false, true}) {
        QTest::mouseClick(w.cmd_Enable, Qt::LeftButton);
        EXPECT_EQ(w.session().filter.Blocking_Enabled, on);
        EXPECT_EQ(w.cmd_Enable->text(), on ? "Disable" : "Enable");
        EXPECT_EQ(w.mnuEnable->text(), on ? "Disable" : "Enable");
        EXPECT_EQ(w.tipText(), on ? "Enabled" : "Diabled");
        const QImage file(folder + (on ? "Enabled5.ico" : "Disabled1.ico"));
        EXPECT_EQ(w.windowIcon().pixmap(16, 16).toImage().convertToFormat(file.format()), file);
        EXPECT_EQ(w.trayIcon().icon().pixmap(16, 16).toImage().convertToFormat(file.format()),
                  file);
    }
    // The menu item switches too.
    w.mnuEnable->trigger();
    // After the loop, blocking is on again, so triggering the menu item turns it off.
    EXPECT_FALSE(w.session().filter.Blocking_Enabled);
}

// With the disabled icon file gone, switching blocking off must fall back to the icon drawn by
// drawStateIcon(false).
TEST_F(Window, AMissingIconFileGivesTheDrawnIcon) {
    storedStart();
    fs::remove(program_ / "Disabled1.ico");
    NoPopUp& w = started();
    QTest::mouseClick(w.cmd_Enable, Qt::LeftButton);
    const QImage drawn = popquell::gui::drawStateIcon(false).pixmap(16, 16).toImage();
    EXPECT_EQ(w.windowIcon().pixmap(16, 16).toImage().convertToFormat(drawn.format()), drawn);
    EXPECT_EQ(w.tipText(), "Diabled");
}

// The menu order and default action are checked first. Then every way of bringing the window back
// is tried from the hidden state.
TEST_F(Window, TheIconsMenuShowsShowOptionsInBoldAndTheDoubleClickBringsTheWindowBack) {
    storedStart();
    NoPopUp& w = started();
    QStringList items;
    for (QAction* a : w.mnuTrayIconPopup->actions()) items << a->text();
    EXPECT_EQ(items, (QStringList{"Show Options", "Disable", "About", "Start browser", "Exit"}));
    EXPECT_EQ(w.mnuTrayIconPopup->defaultAction(), w.mnuShow);
    EXPECT_TRUE(w.mnuShow->font().bold());

    // With a tray host, the close box only hides the window; the program does not end.
    w.close(); // the close box
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.hasEnded());
    // Tray_Window_Proc is called directly with each activation reason, just as the tray icon would
    // deliver it.
    w.Tray_Window_Proc(QSystemTrayIcon::Trigger); // a single click does nothing
    EXPECT_FALSE(w.isVisible());
    // A context activation pops the menu up at the given point.
    w.Tray_Window_Proc(QSystemTrayIcon::Context, QPoint(100, 100));
    EXPECT_TRUE(w.mnuTrayIconPopup->isVisible());
    // The menu is hidden again so it does not stay open over the next step.
    w.mnuTrayIconPopup->hide();
    w.Tray_Window_Proc(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(w.isVisible());
    w.close();
    w.mnuShow->trigger();
    EXPECT_TRUE(w.isVisible());
}

// The stored counters are "3,17,0,1". After Exit, only the launch count changes, from 3 to 4, and
// the whitelist is written with CRLF line ends.
TEST_F(Window, ExitFromTheMenuSavesEverythingAndEnds) {
    storedStart("3,17,0,1\r\n");
    NoPopUp& w = started();
    bool ended = false;
    QObject::connect(&w, &NoPopUp::ended, [&] { ended = true; });
    w.Manual_URL->clear();
    QTest::keyClicks(w.Manual_URL, "http://kept.example/");
    QTest::mouseClick(w.Add_URL, Qt::LeftButton);
    w.mnuExit->trigger();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(slurp(program_ / "Whitelst.txt"), "http://kept.example/\r\n");
    EXPECT_EQ(slurp(program_ / "system.dat"), "4,17,0,1\r\n");
    // A second end request must leave the saved files as they are, so system.dat must not reach 5.
    w.closeForGood(); // a second request (a signal after Exit) does nothing more
    EXPECT_EQ(slurp(program_ / "system.dat"), "4,17,0,1\r\n");
}

// --- the lists and the count ---------------------------------------------------------------

TEST_F(Window, ResetClearsTheCountButLeavesTheBlockedList) {
    // Both stops come from the same page. The count shows 2, but the blocked list holds one
    // address. Reset zeroes only the count.
    storedStart();
    NoPopUp& w = started();
    stopOne();
    stopOne();
    EXPECT_EQ(w.Total_Text->text(), "2");
    ASSERT_EQ(w.lstBlockedUrls->count(), 1);
    QTest::mouseClick(w.Reset_Button, Qt::LeftButton);
    EXPECT_EQ(w.Total_Text->text(), "0");
    EXPECT_EQ(w.lstBlockedUrls->count(), 1);
}

// The whitelist is shown first so its list is on screen and its items can be clicked. A Yes answer
// is queued before each double click, so both the add question and the remove question are
// accepted.
TEST_F(Window, DoubleClicksMoveAddressesOntoAndOffTheWhitelist) {
    storedStart();
    NoPopUp& w = started();
    QTest::mouseClick(w.ShowWL, Qt::LeftButton);
    stopOne("http://ads.example/");
    ASSERT_EQ(w.lstBlockedUrls->count(), 1);

    services_.answerMessage(ui::Button::Yes);
    auto* item = w.lstBlockedUrls->item(0);
    const QPoint at = w.lstBlockedUrls->visualItemRect(item).center();
    // A single click first makes the item current, before the double click acts on it.
    QTest::mouseClick(w.lstBlockedUrls->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w.lstBlockedUrls->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(services_.shown().size(), 1u);
    EXPECT_EQ(services_.shown()[0].caption, "Popquell");
    EXPECT_EQ(services_.shown()[0].text, "Add http://ads.example/ to White List?");
    EXPECT_EQ(services_.shown()[0].icon, ui::Icon::None);
    ASSERT_EQ(w.lstWhiteList->count(), 1);
    // Adding to the whitelist leaves the address in the blocked list too.
    EXPECT_EQ(w.lstBlockedUrls->count(), 1);

    services_.answerMessage(ui::Button::Yes);
    const QPoint there = w.lstWhiteList->visualItemRect(w.lstWhiteList->item(0)).center();
    QTest::mouseClick(w.lstWhiteList->viewport(), Qt::LeftButton, {}, there);
    QTest::mouseDClick(w.lstWhiteList->viewport(), Qt::LeftButton, {}, there);
    EXPECT_EQ(services_.shown().back().text, "Remove http://ads.example/ from White List?");
    EXPECT_EQ(w.lstWhiteList->count(), 0);
}

// --- start-up --------------------------------------------------------------------------------

TEST_F(Window, AFirstStartWaitsForTheAgreementThenIntroducesTheProgram) {
    // With no stored counters this is a first start. The agreement window opens over a disabled
    // main window, and popup watching (Timer1) is not yet running.
    NoPopUp& w = make();
    ASSERT_TRUE(w.start());
    EXPECT_TRUE(w.agreeForm.isVisible());
    EXPECT_EQ(w.agreeForm.windowTitle(), "Popquell Licensing Agreement");
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isEnabled());
    EXPECT_FALSE(w.Timer1.isActive());
    // No popup is stopped while the agreement waits.
    browser_.page("a", "http://ads.example/");
    browser_.page("p", "http://ads.example/pop", "a");
    QTest::qWait(120);
    EXPECT_TRUE(browser_.isOpen("p"));

    // One OK answer is queued for each of the four boxes that follow "Agree": the introduction,
    // its two pages and the thanks.
    for (int i = 0; i < 4; ++i) services_.answerMessage(ui::Button::Ok);
    QTest::mouseClick(w.agreeForm.Agree_Button, Qt::LeftButton);
    QStringList titles;
    for (const auto& shown : services_.shown()) {
        titles << shown.caption;
        EXPECT_EQ(shown.icon, ui::Icon::Information);
    }
    EXPECT_EQ(titles, (QStringList{"Introduction", "Introduction (Page 1 of 2)",
                                   "Introduction (Page 2 of 2)", "Thank You"}));
    // Box 2 is page 2 of the introduction. This checks that the Ctrl hint keeps its own indented
    // line.
    EXPECT_TRUE(services_.shown()[2].text.contains(
        "\n        * Hold down the Ctrl key to allow a new window to open ONE TIME ONLY.\n"));
    EXPECT_FALSE(w.agreeForm.isVisible());
    EXPECT_TRUE(w.isEnabled());
    EXPECT_TRUE(w.Timer1.isActive());
    // Agreeing stores a launch count of 1. The trailing fields 0,1,1 are the same ones a first
    // start stores when declined.
    EXPECT_EQ(slurp(program_ / "system.dat"), "1,0,1,1\r\n");
}

// Declining, by the button or by closing the agreement, ends the program with the launch count
// back at 0, so the next start asks again.
class Declining : public Window, public testing::WithParamInterface<bool> {};

// The parameter is true for the Disagree button and false for the close box. The program must end
// either way, with the launch count left at 0.
TEST_P(Declining, EndsTheProgramAndTheNextStartAsksAgain) {
    NoPopUp& w = make();
    ASSERT_TRUE(w.start());
    if (GetParam())
        QTest::mouseClick(w.agreeForm.Disagree_Button, Qt::LeftButton);
    else
        w.agreeForm.close();
    EXPECT_TRUE(w.hasEnded());
    EXPECT_FALSE(w.agreeForm.isVisible());
    EXPECT_EQ(slurp(program_ / "system.dat"), "0,0,1,1\r\n");
    // The first window is dropped before the second start, so the next start reads only what the
    // first one saved.
    main_.reset();
    NoPopUp& again = make();
    // The result of the second start() is not checked. Only the reappearing agreement window
    // matters here.
    again.start();
    EXPECT_TRUE(again.agreeForm.isVisible());
}

// An end requested while a box of the start is open, or the agreement waits (a signal, logging
// out), ends the start then and there; a first start so ended is no agreement.
struct ExitCase {
    const char* name;
    bool firstStart;
    bool trayHost; // without one, the start says so in a box
    // The full system.dat content expected after the end.
    const char* counters;
};

class EndingTheStart : public Window, public testing::WithParamInterface<ExitCase> {};

// The hook ends the program at the first message box. Without a tray host, that box is the
// no-notification-area notice shown during start(), so start() returns false. With a tray host, a
// first start opens the agreement instead of a box, so the hook never fires and the test ends the
// program itself.
TEST_P(EndingTheStart, EndsItAndKeepsTheAgreementForTheNextStart) {
    const auto& c = GetParam();
    if (!c.firstStart) storedStart();
    NoPopUp& w = make(c.trayHost);
    services_.answerMessage(ui::Button::Ok);
    services_.whileOpen = [&] { w.closeForGood(); };
    const bool running = w.start();
    if (c.trayHost) {
        ASSERT_TRUE(running);
        ASSERT_TRUE(w.agreeForm.isVisible());
        w.closeForGood();
    } else {
        EXPECT_FALSE(running);
    }
    EXPECT_TRUE(w.hasEnded());
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.agreeForm.isVisible());
    EXPECT_FALSE(w.Timer1.isActive());
    // A later start still counts the launch, 3 becoming 4. A first start ended this way keeps the
    // launch count at 0, so the agreement is asked for again.
    EXPECT_EQ(slurp(program_ / "system.dat"), c.counters);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndingTheStart,
    testing::Values(ExitCase{"LaterStartInTheNoTrayBox", false, false, "4,0,0,0\r\n"},
                    ExitCase{"FirstStartInTheNoTrayBox", true, false, "0,0,1,1\r\n"},
                    ExitCase{"FirstStartAtTheAgreement", true, true, "0,0,1,1\r\n"}),
    [](const testing::TestParamInfo<ExitCase>& i) { return std::string(i.param.name); });

// Ending while the introduction after "Agree" is still being read: agreed, and nothing of the
// start goes on after the end.
TEST_F(Window, AnEndDuringTheIntroductionKeepsTheAgreement) {
    // The hook ends the program inside the first introduction box. By then the agreement is
    // already stored, so the launch count is 1. None of the three later boxes is shown, and the
    // timer never starts.
    NoPopUp& w = make();
    ASSERT_TRUE(w.start());
    services_.answerMessage(ui::Button::Ok);
    services_.whileOpen = [&] { w.closeForGood(); };
    QTest::mouseClick(w.agreeForm.Agree_Button, Qt::LeftButton);
    EXPECT_TRUE(w.hasEnded());
    EXPECT_EQ(services_.shown().size(), 1u) << "the other boxes are not shown";
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.Timer1.isActive());
    EXPECT_EQ(slurp(program_ / "system.dat"), "1,0,1,1\r\n");
}

// The suffix names the way of declining: DisagreeButton or CloseBox.
INSTANTIATE_TEST_SUITE_P(Roads, Declining, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "DisagreeButton" : "CloseBox");
                         });

// HideOnStart is read from the [Options] section. The tray icon check also passes on a test
// machine with no system tray at all.
TEST_F(Window, HideOnStartHidesTheWindowAtItsFirstPaintIntoTheIcon) {
    storedStart();
    put(root_ / "settings.ini", "[Options]\nHideOnStart=1\n");
    NoPopUp& w = started();
    w.FormPaint();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.trayIcon().isVisible() || !QSystemTrayIcon::isSystemTrayAvailable());
    w.Tray_Window_Proc(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(w.isVisible());
    // A second paint after the window comes back must leave it visible.
    w.FormPaint(); // only the first paint hides
    EXPECT_TRUE(w.isVisible());
}

// Without a tray host the window has nowhere to hide. The first paint with HideOnStart, the Hide
// button and the close box must each minimise it instead. The notice is shown once at start and
// never again.
TEST_F(Window, WithoutANotificationAreaTheWindowSaysSoOnceAndNeverHidesAway) {
    storedStart();
    put(root_ / "settings.ini", "[Options]\nHideOnStart=1\n");
    services_.answerMessage(ui::Button::Ok);
    NoPopUp& w = started(false);
    ASSERT_EQ(services_.shown().size(), 1u);
    EXPECT_TRUE(services_.shown()[0].text.contains("no notification area"));
    for (auto hide : {std::function<void()>([&] { w.FormPaint(); }), std::function<void()>([&] {
                          QTest::mouseClick(w.cmd_Close, Qt::LeftButton);
                      }),
                      std::function<void()>([&] { w.close(); })}) {
        // The window is restored before each attempt, so isMinimized reflects that attempt alone.
        w.showNormal();
        hide();
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.isMinimized());
    }
    EXPECT_FALSE(w.hasEnded());
    EXPECT_EQ(services_.shown().size(), 1u);
}

// A second copy does not run. It still goes through the exit sequence, so the launch count is
// raised from 3 to 4, while the tray icon and agreement window never appear.
TEST_F(Window, ASecondCopyRunsItsExitSequenceAndEnds) {
    storedStart("3,5,1,1\r\n");
    NoPopUp& w = make(true, true);
    EXPECT_FALSE(w.start());
    EXPECT_TRUE(w.hasEnded());
    EXPECT_FALSE(w.trayIcon().isVisible());
    EXPECT_FALSE(w.agreeForm.isVisible());
    EXPECT_EQ(slurp(program_ / "system.dat"), "4,5,1,1\r\n");
}

// A directory standing where the whitelist file should be makes the list unreadable. Exactly one
// warning box names the file. After the end, the directory is still there, so saving did not
// replace it.
TEST_F(Window, AnUnreadableListIsSaidOnce) {
    storedStart();
    fs::create_directory(program_ / "Whitelst.txt");
    services_.answerMessage(ui::Button::Ok);
    NoPopUp& w = started();
    ASSERT_EQ(services_.shown().size(), 1u);
    EXPECT_EQ(services_.shown()[0].icon, ui::Icon::Warning);
    EXPECT_TRUE(services_.shown()[0].text.contains("Whitelst.txt"));
    w.closeForGood();
    EXPECT_TRUE(fs::is_directory(program_ / "Whitelst.txt"));
}

// --- the small windows ---------------------------------------------------------------------

TEST_F(Window, TheNoticeFlashesForElevenTicksAndASecondStopDoesNotRestartIt) {
    // The fourth stored field is 1 here, which turns the notice on. The notice opens at the top
    // left of the primary screen's available area and ticks every 50 ms.
    storedStart("3,0,0,1\r\n");
    NoPopUp& w = started();
    stopOne();
    ASSERT_TRUE(w.blocked.isVisible());
    EXPECT_EQ(w.blocked.pos(), QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    EXPECT_EQ(w.blocked.Timer1.interval(), 50);
    // The second stop at tick 5 must not restart the notice. It still closes on the eleventh tick
    // counted from the first stop.
    for (int tick = 1; tick <= 10; ++tick) {
        w.blocked.Timer1Timer();
        if (tick == 5) stopOne();
        EXPECT_TRUE(w.blocked.isVisible()) << "tick " << tick;
    }
    w.blocked.Timer1Timer();
    EXPECT_FALSE(w.blocked.isVisible());
    stopOne();
    EXPECT_TRUE(w.blocked.isVisible());
    // A fresh notice starts its countdown at 10. The next eleven ticks then hide it again.
    EXPECT_EQ(w.blocked.Countdown, 10);
}

// With the fourth stored field at 0, a stop shows no notice.
TEST_F(Window, WithTheNoticeOffNoNoticeIsShown) {
    storedStart("3,0,0,0\r\n");
    NoPopUp& w = started();
    stopOne();
    EXPECT_FALSE(w.blocked.isVisible());
}

// The reminder at every tenth stop; ended for good only by its button with the box ticked.
struct ReminderCase {
    const char* name;
    bool tick;
    bool byKey;
    // The Reminder_Flag value expected after the reminder window closes.
    int flagAfter;
};

class ReminderWindow : public Window, public testing::WithParamInterface<ReminderCase> {};

// The stored counters "3,8,1,0" are set so that the first stop shows no reminder and the second
// one does. Ticking the box changes the button to "Accept". Only that button, clicked with the box
// ticked, clears the flag. Escape closes the window but keeps the flag at 1.
TEST_P(ReminderWindow, ClosesAsTheUserChose) {
    const auto& c = GetParam();
    storedStart("3,8,1,0\r\n");
    NoPopUp& w = started();
    stopOne();
    EXPECT_FALSE(w.frmSplash.isVisible());
    stopOne();
    ASSERT_TRUE(w.frmSplash.isVisible());
    EXPECT_EQ(w.frmSplash.Command1->text(), "Close");
    if (c.tick) {
        QTest::mouseClick(w.frmSplash.Reminder, Qt::LeftButton);
        EXPECT_EQ(w.frmSplash.Command1->text(), "Accept");
    }
    if (c.byKey)
        QTest::keyClick(&w.frmSplash, Qt::Key_Escape);
    else
        QTest::mouseClick(w.frmSplash.Command1, Qt::LeftButton);
    EXPECT_FALSE(w.frmSplash.isVisible());
    EXPECT_EQ(w.session().filter.Reminder_Flag, c.flagAfter);
}

INSTANTIATE_TEST_SUITE_P(Ways, ReminderWindow,
                         testing::Values(ReminderCase{"CloseUnticked", false, false, 1},
                                         ReminderCase{"AcceptTicked", true, false, 0},
                                         ReminderCase{"KeyTicked", true, true, 1}),
                         [](const testing::TestParamInfo<ReminderCase>& i) {
                             return std::string(i.param.name);
                         });

// Closing the advanced window applies its values, by "Accept" or by its close box alike.
class AdvancedWindow : public Window, public testing::WithParamInterface<bool> {};

// Both options start off because the stored counters end in 0. After sound, notice and start-up
// are ticked, closing the window either way must pass all three to the main window and session.
// Saving then writes the notice flag as the fourth field of system.dat and the sound option to
// settings.ini.
TEST_P(AdvancedWindow, ClosingAppliesTheValues) {
    storedStart("3,0,0,0\r\n");
    NoPopUp& w = started();
    QTest::mouseClick(w.Advanced_Button, Qt::LeftButton);
    auto& a = w.advanced;
    ASSERT_TRUE(a.isVisible());
    EXPECT_EQ(a.windowTitle(), "Popquell Advanced Features");
    EXPECT_FALSE(a.Notify_Box->isChecked());
    EXPECT_FALSE(a.Sound_Option->isChecked());
    QTest::mouseClick(a.Sound_Option, Qt::LeftButton);
    QTest::mouseClick(a.Notify_Box, Qt::LeftButton);
    QTest::mouseClick(a.On_Startup, Qt::LeftButton);
    if (GetParam())
        QTest::mouseClick(a.Command1, Qt::LeftButton);
    else
        a.close();
    EXPECT_FALSE(a.isVisible());
    EXPECT_TRUE(w.Play_Sound->isChecked());
    EXPECT_EQ(w.session().filter.Play_Sound, 1);
    EXPECT_EQ(w.session().filter.Notify_Flag, 1);
    EXPECT_TRUE(w.chkStartUp->isChecked());
    EXPECT_FALSE(w.chkHideOnStart->isChecked());
    w.closeForGood();
    EXPECT_EQ(slurp(program_ / "system.dat"), "4,0,0,1\r\n");
    EXPECT_EQ(popquell::Settings((root_ / "settings.ini").string()).read("PlaySound"), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, AdvancedWindow, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "Accept" : "CloseBox");
                         });

// The start splash stays up through 24 ticks and closes on the 25th.
TEST_F(Window, TheSplashClosesOnItsTwentyFifthTick) {
    storedStart();
    NoPopUp& w = started();
    ASSERT_TRUE(w.mainSplash.isVisible());
    for (int tick = 1; tick < 25; ++tick) w.mainSplash.Timer1Timer();
    EXPECT_TRUE(w.mainSplash.isVisible());
    w.mainSplash.Timer1Timer();
    EXPECT_FALSE(w.mainSplash.isVisible());
}

// --- starting the browser ------------------------------------------------------------------

// "Start browser" in the icon's menu, with the real browser layer and real programs: a start
// that failed is said in a warning box with what failed, and a browser that answers is not
// taken for a failure.
// A real headless Chromium with a profile of its own beside the script.
constexpr const char* kChromium =
    "#!/bin/sh\nexec chromium --headless --no-sandbox --disable-gpu --no-first-run "
    "--user-data-dir=\"$(dirname \"$0\")/profile\" \"$@\" about:blank 2>/dev/null\n";

// Each case pairs a browser program with the way it is reached, and gives a part of the warning
// text expected, or no warning.
struct StartCase {
    const char* name;
    const char* script; // the browser program's text; empty: a program that does not exist
    bool pipe;          // a browser of popquell's own, or one reached by its port
    const char* said;   // a part of the warning; empty: no box at all
};

// Lets gtest print a case by its name in failure messages, rather than as the raw bytes of the
// struct.
void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class BrowserStart : public Window, public testing::WithParamInterface<StartCase> {};

// By default the program path points into a folder that does not exist. A case with a script
// writes it as an executable file and points there instead. Pipe cases reach the browser by its
// own pipe. Port cases use port 1, where nothing answers. The starter waits 1.5 s when a failure
// is expected and 30 s for a real browser.
TEST_P(BrowserStart, AFailedStartIsToldWithWhatFailed) {
    const StartCase& c = GetParam();
    storedStart();
    popquell::BrowserReach reach;
    reach.pipe = c.pipe;
    reach.program = (root_ / "no such folder" / "chromium").string();
    if (*c.script != '\0') {
        reach.program = (root_ / "browser").string();
        put(root_ / "browser", c.script);
        fs::permissions(root_ / "browser", fs::perms::owner_all);
    }
    browser::Location where = reach.where;
    if (c.pipe)
        where.pipeOnly = true;
    else
        where.port = reach.where.port = 1; // nothing answers there
    browser::Chromium layer(where, std::chrono::milliseconds(500));
    const bool fails = *c.said != '\0';
    // A real browser may take long to come up on a busy machine.
    popquell::BrowserStarter starter(layer, reach, std::chrono::milliseconds(fails ? 1500 : 30000));
    if (fails) services_.answerMessage(ui::Button::Ok);
    // The window goes before the layer and the starter it uses.
    const std::shared_ptr<void> dropWindow(nullptr, [this](void*) { main_.reset(); });
    NoPopUp& w = make(true, false, &layer, &starter);
    ASSERT_TRUE(w.start());
    w.mnuStartBrowser->trigger();
    if (!fails) {
        // Success path: wait for the connection, then 300 ms more so that any late warning would
        // arrive. Then end the started browser before the layer goes away.
        EXPECT_TRUE(QTest::qWaitFor([&] { return layer.connected(); }, 30000));
        QTest::qWait(300);
        EXPECT_TRUE(services_.shown().empty()) << services_.messages().join('|').toStdString();
        starter.endOwnBrowser();
        return;
    }
    // Failure path: wait up to 4 s for the warning box.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !services_.messages().isEmpty(); }, 4000));
    // A stand-in that noted its process: a browser that never answered is ended as the user is
    // told, not left running unwatched.
    std::ifstream pidFile(root_ / "browser.pid");
    pid_t pid = 0;
    // Only the never-answering script writes browser.pid (its $0 is the program path, so $0.pid is
    // that file). For the other cases this check is skipped. kill with signal 0 fails once no such
    // process remains.
    if (pidFile >> pid) {
        EXPECT_FALSE(starter.ownBrowserRuns());
        EXPECT_NE(::kill(pid, 0), 0) << "the stand-in browser still runs";
    }
    // The started browser is ended in every failure case too, waiting at most 500 ms.
    starter.endOwnBrowser(std::chrono::milliseconds(500));
    ASSERT_EQ(services_.shown().size(), 1u) << services_.messages().join('|').toStdString();
    EXPECT_EQ(services_.shown()[0].caption, "Popquell");
    EXPECT_EQ(services_.shown()[0].icon, ui::Icon::Warning);
    EXPECT_TRUE(services_.shown()[0].text.contains(c.said))
        << services_.shown()[0].text.toStdString();
    EXPECT_FALSE(layer.connected());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, BrowserStart,
    testing::Values(
        StartCase{"ProgramNotFound", "", true, "could not start the browser: the program"},
        StartCase{"EndsAtOnce", "#!/bin/sh\nexit 3\n", true, "ended at once (exit status 3)"},
        StartCase{"NeverAnswersOnItsPipe", "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 30\n", true,
                  "did not answer on its DevTools pipe within 2 seconds, so Popquell ended it"},
        StartCase{"NoPortAnswers", "#!/bin/sh\nexit 0\n", false,
                  "no DevTools port answered on port 1 within 2 seconds"},
        StartCase{"ProgramNotFoundForAPort", "", false, "was not found"},
        StartCase{"AChromiumThatAnswers", kChromium, true, ""}),
    [](const testing::TestParamInfo<StartCase>& p) { return std::string(p.param.name); });

// The processes whose command line holds the text.
std::vector<pid_t> processesWith(const std::string& text) {
    std::vector<pid_t> pids;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        const std::string line((std::istreambuf_iterator<char>(in)), {});
        if (line.find(text) != std::string::npos) pids.push_back(std::stoi(name));
    }
    return pids;
}

// The browser popquell started itself ends with popquell: at "Exit" the user says whether it goes
// too (it would run on with nothing to stop its popups); a signal or logging out ends it unasked.
struct BrowserEndCase {
    const char* name;
    bool byExit;      // "Exit" in the icon's menu, or an end without the user (a signal)
    ui::Button said;  // the answer to "Close it as well?" at "Exit"
    bool browserGoes; // the browser has ended after popquell
};

void PrintTo(const BrowserEndCase& c, std::ostream* out) {
    *out << c.name;
}

class OwnBrowser : public Window, public testing::WithParamInterface<BrowserEndCase> {};

// The script passes --user-data-dir with the profile folder beside it. After the shell expands it,
// that exact text is on the command line of the browser and each of its helper processes, so
// processesWith finds all of them.
TEST_P(OwnBrowser, EndsWithPopquellUnlessTheUserKeepsIt) {
    const BrowserEndCase& c = GetParam();
    storedStart();
    put(root_ / "browser", kChromium);
    fs::permissions(root_ / "browser", fs::perms::owner_all);
    const std::string profile = "--user-data-dir=" + (root_ / "profile").string();
    popquell::BrowserReach reach;
    reach.program = (root_ / "browser").string();
    browser::Location where;
    where.pipeOnly = true;
    browser::Chromium layer(where);
    popquell::BrowserStarter starter(layer, reach);
    const std::shared_ptr<void> dropWindow(nullptr, [this](void*) { main_.reset(); });
    // Whatever the test's outcome, no browser of its own outlives it.
    const std::shared_ptr<void> endBrowser(nullptr, [&profile](void*) {
        for (const pid_t pid : processesWith(profile)) ::kill(pid, SIGKILL);
    });
    NoPopUp& w = make(true, false, &layer, &starter);
    ASSERT_TRUE(w.start());
    w.mnuStartBrowser->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer.connected(); }, 30000));
    // The browser must be seen running first. Otherwise the final check, that it has gone, would
    // prove nothing.
    ASSERT_FALSE(processesWith(profile).empty());
    // At Exit, one Question box asks about the browser and gets the queued answer. An end without
    // the user, through closeForGood, shows no box at all.
    if (c.byExit) {
        services_.answerMessage(c.said);
        w.mnuExit->trigger();
        ASSERT_EQ(services_.shown().size(), 1u);
        EXPECT_EQ(services_.shown()[0].icon, ui::Icon::Question);
        EXPECT_TRUE(services_.shown()[0].text.startsWith("Popquell started the browser"));
    } else {
        w.closeForGood();
        EXPECT_TRUE(services_.shown().empty());
    }
    EXPECT_TRUE(w.hasEnded());
    // Its helper processes follow the browser within moments.
    EXPECT_EQ(QTest::qWaitFor([&] { return processesWith(profile).empty(); }, 5000), c.browserGoes);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, OwnBrowser,
    testing::Values(BrowserEndCase{"ExitAndClosingItToo", true, ui::Button::Yes, true},
                    BrowserEndCase{"ExitKeepingIt", true, ui::Button::No, false},
                    BrowserEndCase{"ASignalOrLoggingOut", false, ui::Button::None, true}),
    [](const testing::TestParamInfo<BrowserEndCase>& p) { return std::string(p.param.name); });

// A browser the user started, reached through its port, is never touched, nor asked about.
TEST_F(Window, ABrowserTheUserStartedRunsOnAfterExit) {
    storedStart();
    testsupport::HeadlessChromium users;
    ASSERT_TRUE(users.started()) << users.failure().toStdString();
    popquell::BrowserReach reach;
    reach.pipe = false;
    reach.where.webSocketUrl = users.webSocketUrl();
    browser::Chromium layer(reach.where);
    popquell::BrowserStarter starter(layer, reach);
    const std::shared_ptr<void> dropWindow(nullptr, [this](void*) { main_.reset(); });
    NoPopUp& w = make(true, false, &layer, &starter);
    ASSERT_TRUE(w.start());
    // The connection is made at start, without the menu's "Start browser".
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer.connected(); }, 10000));
    w.mnuExit->trigger();
    EXPECT_TRUE(w.hasEnded());
    EXPECT_TRUE(services_.shown().empty());
    QTest::qWait(500);
    EXPECT_FALSE(processesWith("--user-data-dir=" + users.profileDir().toStdString()).empty());
}

} // namespace
