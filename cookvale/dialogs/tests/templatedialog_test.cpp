// SPDX-License-Identifier: MIT
#include "dialogs/Templatedialog.h"

#include "controls/GraphicButton.h"
#include "dialogs/Imagecontainer.h"
#include "test_app.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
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

TEST_F(TemplateDialog, TitleNamesTheDialogAndTheWindow) {
    dialog_.setTitle("Food Groups");
    EXPECT_EQ(dialog_.lblDialogTitle->text(), "Food Groups");
    EXPECT_EQ(dialog_.windowTitle(), "Food Groups");
}

} // namespace
