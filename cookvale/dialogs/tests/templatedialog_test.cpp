// SPDX-License-Identifier: MIT
#include "dialogs/Templatedialog.h"

#include "controls/GraphicButton.h"
#include "dialogs/Imagecontainer.h"
#include "test_app.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using cookvale::TFormTemplateDialog;

// A dialog that refuses to close while `refuse` is set, as the wizards do with missing input.
class Refusing : public TFormTemplateDialog {
public:
    using TFormTemplateDialog::TFormTemplateDialog;
    bool refuse = false;

protected:
    bool CanClose() override { return !refuse; }
};

class TemplateDialog : public ::testing::Test {
protected:
    QApplication& app_ = testApp(); // before the skin and the dialog, which need it
    cookvale::TFormImageContainer images_{1.0};
    Refusing dialog_{images_};
};

TEST_F(TemplateDialog, StartsAsCancelAndEachCloseHidesWithItsResult) {
    EXPECT_EQ(dialog_.PendingResult, TFormTemplateDialog::mrCancel);
    dialog_.show();
    dialog_.CloseOk();
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), QDialog::Accepted);
    // Shown again, the result stays until the next close sets it.
    dialog_.show();
    EXPECT_EQ(dialog_.PendingResult, TFormTemplateDialog::mrOk);
    dialog_.BtnCancelClick();
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), TFormTemplateDialog::mrCancel);
}

TEST_F(TemplateDialog, ButtonsCloseWithTheirResults) {
    struct Case {
        TGraphicButton* button;
        int result;
    } cases[] = {{dialog_.BtnOk, TFormTemplateDialog::mrOk},
                 {dialog_.BtnCancel, TFormTemplateDialog::mrCancel},
                 {dialog_.ButtonExit, TFormTemplateDialog::mrCancel}};
    for (const Case& c : cases) {
        dialog_.show();
        QTest::mouseClick(c.button, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(dialog_.isVisible()) << c.button->objectName().toStdString();
        EXPECT_EQ(dialog_.result(), c.result) << c.button->objectName().toStdString();
    }
}

TEST_F(TemplateDialog, EscapeCancelsAndEnterDoesNothingOfItsOwn) {
    dialog_.show();
    dialog_.PendingResult = TFormTemplateDialog::mrOk;
    QTest::keyClick(&dialog_, Qt::Key_Return);
    EXPECT_TRUE(dialog_.isVisible());
    QTest::keyClick(&dialog_, Qt::Key_Escape);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), TFormTemplateDialog::mrCancel);
}

TEST_F(TemplateDialog, ARefusedCloseKeepsTheDialogOpenUntilAllowed) {
    dialog_.show();
    dialog_.refuse = true;
    dialog_.CloseOk();
    EXPECT_TRUE(dialog_.isVisible());
    dialog_.refuse = false;
    dialog_.CloseCancel();
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), TFormTemplateDialog::mrCancel);
}

TEST_F(TemplateDialog, AWindowSystemCloseCountsAsCancelEvenAfterAnEarlierOk) {
    dialog_.show();
    dialog_.CloseOk();
    dialog_.show();
    dialog_.close(); // as the window system's close button does
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), TFormTemplateDialog::mrCancel);
}

TEST_F(TemplateDialog, DraggingTheFrameMovesByTheMouseMovementButNotWhenMaximised) {
    dialog_.show();
    dialog_.move(100, 100);
    const QPoint start = dialog_.pos();
    for (QWidget* part :
         {static_cast<QWidget*>(dialog_.Panel4), static_cast<QWidget*>(dialog_.lblDialogTitle),
          dialog_.Image7, dialog_.clientArea()}) {
        const QPoint from = dialog_.pos();
        QTest::mousePress(part, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_TRUE(dialog_.Dragging);
        QMouseEvent move(QEvent::MouseMove, QPointF(12.7, 7.2),
                         part->mapToGlobal(QPointF(12.7, 7.2)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(part, &move);
        // Sent straight to the part: QTest would first synthesise a move to the release point,
        // which after the window moved is a movement of its own.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(12.7, 7.2),
                            part->mapToGlobal(QPointF(12.7, 7.2)), Qt::LeftButton, Qt::NoButton,
                            {});
        QApplication::sendEvent(part, &release);
        EXPECT_FALSE(dialog_.Dragging);
        // 10.7 and 5.2 pixels, truncated.
        EXPECT_EQ(dialog_.pos() - from, QPoint(10, 5)) << part->objectName().toStdString();
    }
    EXPECT_NE(dialog_.pos(), start);

    // A press on a control of the client area is that control's own, not a frame drag.
    auto* label = new QLabel("Group Name:", dialog_.clientArea());
    label->setGeometry(10, 10, 80, 16);
    label->show();
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(dialog_.Dragging);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(2, 2));

    dialog_.showMaximized();
    const QPoint maximised = dialog_.pos();
    QTest::mousePress(dialog_.Panel4, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(dialog_.Panel4, QPoint(40, 40));
    QTest::mouseRelease(dialog_.Panel4, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(dialog_.pos(), maximised);
}

// Sends a press at a point of the part, a move by `by` and the release there, as the window
// system delivers them while the button is held (all to the pressed part).
void dragPart(QWidget* part, QPoint at, QPoint by) {
    const auto send = [part](QEvent::Type type, QPoint p, Qt::MouseButton button,
                             Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(p), part->mapToGlobal(QPointF(p)), button, held, {});
        QApplication::sendEvent(part, &e);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    const QPoint global = part->mapToGlobal(at) + by;
    QMouseEvent move(QEvent::MouseMove, QPointF(part->mapFromGlobal(global)), QPointF(global),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(part, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(part->mapFromGlobal(global)),
                        QPointF(global), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(part, &release);
}

TEST_F(TemplateDialog, AResizableDialogResizesByItsEdgesNeverBelowItsOwnSize) {
    dialog_.setObjectName("Resizing");
    dialog_.resize(400, 300);
    dialog_.setResizable(true);
    dialog_.show();
    dialog_.move(100, 100);
    struct Case {
        const char* name;
        QWidget* part;
        QPoint at; // in the part
        QPoint by;
        QRect expected; // relative to the geometry before
    };
    const int w = 400;
    const Case cases[] = {
        {"bottom right corner", dialog_.Panel2, QPoint(w - 3, 2), QPoint(50, 30),
         QRect(0, 0, 450, 330)},
        {"right edge", dialog_.Image8, QPoint(2, 100), QPoint(20, 40), QRect(0, 0, 470, 330)},
        {"left edge", dialog_.Image7, QPoint(1, 100), QPoint(-10, 0), QRect(-10, 0, 480, 330)},
        {"lower than its own size", dialog_.Panel2, QPoint(200, 2), QPoint(0, -200),
         QRect(0, 0, 480, 300)},
    };
    for (const Case& c : cases) {
        const QRect before = dialog_.geometry();
        dragPart(c.part, c.at, c.by);
        const QRect expected(before.topLeft() + c.expected.topLeft(), c.expected.size());
        EXPECT_EQ(dialog_.geometry(), expected) << c.name;
    }
    // A corner of a dialog that is not resizable moves it, as the rest of the frame does.
    dialog_.setResizable(false);
    const QRect before = dialog_.geometry();
    dragPart(dialog_.Panel2, QPoint(dialog_.width() - 3, 2), QPoint(20, 10));
    EXPECT_EQ(dialog_.size(), before.size());
    EXPECT_EQ(dialog_.pos(), before.topLeft() + QPoint(20, 10));
}

TEST_F(TemplateDialog, TheSizeTheUserGaveComesBackInTheNextRun) {
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath("dialogs.conf");
    TFormTemplateDialog::keepSizesIn(file);
    {
        Refusing first(images_);
        first.setObjectName("Sized");
        first.resize(300, 200);
        first.setResizable(true);
        first.show();
        first.resize(520, 410);
        first.CloseCancel();
    }
    ASSERT_TRUE(QFile::exists(file));
    // The next run reads the file; a size below the dialog's own is not taken.
    TFormTemplateDialog::keepSizesIn(file);
    Refusing second(images_);
    second.setObjectName("Sized");
    second.resize(300, 200);
    second.setResizable(true);
    second.show();
    EXPECT_EQ(second.size(), QSize(520, 410));
    second.CloseCancel();
    // A garbled file keeps nothing and breaks nothing.
    QFile garbled(file);
    ASSERT_TRUE(garbled.open(QIODevice::WriteOnly));
    garbled.write("Sized wide tall\nSized -4 10\n");
    garbled.close();
    TFormTemplateDialog::keepSizesIn(file);
    Refusing third(images_);
    third.setObjectName("Sized");
    third.resize(300, 200);
    third.setResizable(true);
    third.show();
    EXPECT_EQ(third.size(), QSize(300, 200));
    third.CloseCancel();
    TFormTemplateDialog::keepSizesIn({});
}

TEST_F(TemplateDialog, OpensCentredOnItsOpenerUntilTheUserMovesIt) {
    QWidget opener(nullptr, Qt::Window | Qt::FramelessWindowHint);
    opener.setGeometry(300, 200, 600, 500);
    const auto activate = [&opener] {
        opener.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
    };
    opener.show();
    activate();
    dialog_.resize(200, 100);
    for (int opening = 1; opening <= 2; ++opening) {
        dialog_.show();
        EXPECT_EQ(dialog_.opener(), &opener);
        EXPECT_LE((dialog_.geometry().center() - opener.geometry().center()).manhattanLength(), 2)
            << opening;
        dialog_.CloseCancel();
        activate();
    }
    dialog_.show();
    const QPoint centred = dialog_.pos();
    dragPart(dialog_.lblDialogTitle, QPoint(30, 5), QPoint(-40, 25));
    const QPoint placed = dialog_.pos();
    EXPECT_EQ(placed, centred + QPoint(-40, 25));
    dialog_.CloseCancel();
    opener.move(350, 250); // the opener moved: the user's place stays the user's
    activate();
    dialog_.show();
    EXPECT_EQ(dialog_.pos(), placed);
    dialog_.CloseCancel();
}

TEST_F(TemplateDialog, TabEndsAtCancelAndOkWhichTheKeyboardPresses) {
    auto* name = new QLineEdit(dialog_.clientArea());
    auto* more = new QLineEdit(dialog_.clientArea());
    dialog_.show();
    // The dialog's own boxes first, then Cancel and OK; the title bar's close button is left out.
    std::vector<QWidget*> chain;
    QWidget* w = name;
    for (int i = 0; i < 4; ++i, w = w->nextInFocusChain()) {
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&dialog_))
            w = w->nextInFocusChain();
        chain.push_back(w);
    }
    EXPECT_EQ(chain, (std::vector<QWidget*>{name, more, dialog_.BtnCancel, dialog_.BtnOk}));
    EXPECT_EQ(dialog_.ButtonExit->focusPolicy(), Qt::NoFocus);

    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        dialog_.show();
        dialog_.BtnOk->setFocus();
        QTest::keyClick(dialog_.BtnOk, key);
        EXPECT_FALSE(dialog_.isVisible()) << key;
        EXPECT_EQ(dialog_.result(), TFormTemplateDialog::mrOk) << key;
    }
    dialog_.show();
    QTest::keyClick(dialog_.BtnCancel, Qt::Key_Space);
    EXPECT_EQ(dialog_.result(), TFormTemplateDialog::mrCancel);
}

TEST_F(TemplateDialog, TitleNamesTheDialogAndTheWindow) {
    dialog_.setTitle("Food Groups");
    EXPECT_EQ(dialog_.lblDialogTitle->text(), "Food Groups");
    EXPECT_EQ(dialog_.windowTitle(), "Food Groups");
}

} // namespace
