// SPDX-License-Identifier: MIT
#include "ui/qtuiservices.h"
#include "ui/scripteduiservices.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <bit>
#include <functional>

namespace {

using ui::Button;
using ui::Buttons;
using ui::ModalResult;
using Scripted = ui::ScriptedUiServices;

void ensureApp() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

TEST(ScriptedUiServices, AnswersInOrderAndRecordsWhatWasShown) {
    ensureApp();
    Scripted s;
    s.answerMessage(Button::Ok);
    s.answerMessage(Button::No);
    s.answerOpenFile(std::nullopt);
    s.answerSaveFile(QString("/tmp/out.rpf"));
    s.answerModal(ModalResult::Ok, [](QDialog& d) { d.findChild<QLineEdit*>()->setText("Soups"); });
    s.answerOpen(false);

    QDialog dialog;
    dialog.setObjectName("TDialogFoodGroupEdit");
    dialog.setWindowTitle("Food Group");
    auto* edit = new QLineEdit(&dialog);

    EXPECT_EQ(s.message("Recipes", "Saved", Button::Ok, ui::Icon::Information), Button::Ok);
    EXPECT_FALSE(s.askYesNo("Confirm", "Delete the food?"));
    EXPECT_EQ(s.openFile("Import", "Recipes (*.rpf)", "/home"), std::nullopt);
    EXPECT_EQ(s.saveFile("Export", "Recipes (*.rpf)", "/tmp"), QString("/tmp/out.rpf"));
    EXPECT_EQ(s.showModal(dialog), ModalResult::Ok);
    EXPECT_EQ(edit->text(), "Soups");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(s.open("https://app.example.org/"));
    EXPECT_EQ(s.pendingAnswers(), 0u);

    const auto& shown = s.shown();
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[1].kind, Scripted::Kind::Message);
    EXPECT_EQ(shown[1].caption, "Confirm");
    EXPECT_EQ(shown[1].buttons, Buttons(Button::Yes) | Button::No);
    EXPECT_EQ(shown[1].icon, ui::Icon::Question);
    EXPECT_EQ(shown[2].filter, "Recipes (*.rpf)");
    EXPECT_EQ(shown[2].folder, "/home");
    EXPECT_EQ(shown[4].caption, "Food Group");
    EXPECT_EQ(shown[4].text, "TDialogFoodGroupEdit");
    EXPECT_EQ(shown[5].text, "https://app.example.org/");
    EXPECT_EQ(s.messages(), QStringList({"Saved", "Delete the food?"}));
}

struct UnexpectedCase {
    const char* name;
    std::function<void(Scripted&)> script;
};

class ScriptedUnexpected : public ::testing::TestWithParam<UnexpectedCase> {};

// Each script leaves the next call unanswerable; the call fails loudly and is still recorded.
TEST_P(ScriptedUnexpected, FailsLoudly) {
    Scripted s;
    GetParam().script(s);
    EXPECT_THROW(
        s.message("Recipes", "Delete?", Buttons(Button::Yes) | Button::No, ui::Icon::Question),
        ui::ScriptError);
    ASSERT_EQ(s.shown().size(), 1u);
    EXPECT_EQ(s.shown()[0].text, "Delete?");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptedUnexpected,
    ::testing::Values(UnexpectedCase{"NoAnswerLeft", [](Scripted&) {}},
                      UnexpectedCase{"AnswerOfAnotherKind", [](Scripted& s) { s.answerOpen(); }},
                      UnexpectedCase{"ButtonNotOffered",
                                     [](Scripted& s) { s.answerMessage(Button::Ok); }}),
    [](const auto& c) { return std::string(c.param.name); });

// Acts on the modal widget as soon as one is up (the box's exec blocks the caller).
void whenModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

struct BoxCase {
    const char* name;
    Buttons buttons;
    Button click; // None: press Escape
    Button expected;
};

class QtMessageBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(QtMessageBox, ReturnsThePressedButton) {
    ensureApp();
    const BoxCase& c = GetParam();
    QStringList texts;
    int offered = 0;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        texts << box->windowTitle() << box->text();
        offered = static_cast<int>(box->buttons().size());
        if (c.click == Button::None) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
            return;
        }
        const auto standard = c.click == Button::Yes      ? QMessageBox::Yes
                              : c.click == Button::No     ? QMessageBox::No
                              : c.click == Button::Cancel ? QMessageBox::Cancel
                                                          : QMessageBox::Ok;
        box->button(standard)->click();
    });
    ui::QtUiServices services;
    EXPECT_EQ(services.message("Recipes", "Go on?", c.buttons, ui::Icon::Question), c.expected);
    EXPECT_EQ(texts, QStringList({"Recipes", "Go on?"}));
    EXPECT_EQ(offered, std::popcount(static_cast<unsigned>(c.buttons.toInt())));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QtMessageBox,
    ::testing::Values(
        BoxCase{"OkOnly", Button::Ok, Button::Ok, Button::Ok},
        BoxCase{"YesOfYesNo", Buttons(Button::Yes) | Button::No, Button::Yes, Button::Yes},
        BoxCase{"NoOfYesNo", Buttons(Button::Yes) | Button::No, Button::No, Button::No},
        BoxCase{"EscapeOnYesNo", Buttons(Button::Yes) | Button::No, Button::None, Button::No},
        BoxCase{"EscapeOnYesNoCancel", Buttons(Button::Yes) | Button::No | Button::Cancel,
                Button::None, Button::Cancel},
        BoxCase{"CancelOfOkCancel", Buttons(Button::Ok) | Button::Cancel, Button::Cancel,
                Button::Cancel}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(QtUiServices, ShowModalMapsAcceptAndRejectAndKeepsTheDialog) {
    ensureApp();
    ui::QtUiServices services;
    QDialog dialog;
    for (bool accept : {true, false, true}) {
        whenModal([&](QWidget* w) {
            ASSERT_EQ(w, &dialog);
            accept ? dialog.accept() : dialog.reject();
        });
        EXPECT_EQ(services.showModal(dialog), accept ? ModalResult::Ok : ModalResult::Cancel);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(QtUiServices, SaveFileProposesTheNameAndAddsTheFiltersExtension) {
    ensureApp();
    ui::QtUiServices services;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QString typed;
        QString expected;
    };
    for (const Case& c : {Case{"", "Untitled.rpf"}, Case{"pancakes", "pancakes.rpf"},
                          Case{"notes.txt", "notes.txt"}}) {
        QString proposed;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(d, nullptr);
            proposed = QFileInfo(d->selectedFiles().value(0)).fileName();
            // Typed into the name box, as a user does.
            if (!c.typed.isEmpty()) d->findChild<QLineEdit*>("fileNameEdit")->setText(c.typed);
            static_cast<QDialog*>(d)->accept(); // QFileDialog::accept, as its Save button runs it
        });
        const auto chosen = services.saveFile("Save Recipe Dialog", "Recipe Portable Format(*.rpf)",
                                              dir.filePath("Untitled.rpf"));
        EXPECT_EQ(proposed, "Untitled.rpf");
        ASSERT_TRUE(chosen.has_value()) << c.typed.toStdString();
        EXPECT_EQ(QFileInfo(*chosen).fileName(), c.expected);
    }
    whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(services.saveFile("Save Recipe Dialog", "Recipe Portable Format(*.rpf)", dir.path()),
              std::nullopt);
}

// A question asked between the steps of a modal progress dialog belongs to that dialog, so it
// opens above it rather than under the main window.
TEST(QtUiServices, AMessageDuringAModalProgressOpensOverIt) {
    ensureApp();
    ui::QtUiServices services;
    QWidget main;
    main.show();
    QProgressDialog progress("Importing recipes...", "Cancel", 0, 10, &main);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(1);
    QWidget* owner = nullptr;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        watch.stop();
        owner = box->parentWidget();
        box->button(QMessageBox::Yes)->click();
    });
    watch.start();
    EXPECT_EQ(services.message("Information", "Add anyway?", Buttons(Button::Yes) | Button::No,
                               ui::Icon::Question),
              Button::Yes);
    EXPECT_EQ(owner, &progress);
}

} // namespace
