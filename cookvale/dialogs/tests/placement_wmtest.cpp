// SPDX-License-Identifier: MIT
// Where the dialogs open on a real X server with a real window manager (run under xvfb-run):
// a window manager places a window that asks for no position by its own rule, which the
// offscreen platform never shows. The wizard's small dialogs and the message boxes must open
// centred on the window that opened them, each time, unless the user moved them.
#include "dialog_fixture.h"
#include "widget_driving.h"

#include "dialogs/DialogRecipe.h"
#include "dialogs/DialogRecipeIngredientEdit.h"
#include "dialogs/DialogRecipeTypes.h"
#include "dialogs/Templatedialog.h"
#include "ui/qtuiservices.h"

#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using cookvale::TFormTemplateDialog;

// One window manager for the whole program, started on the X server the test runs on.
QProcess* windowManager() {
    static QProcess* wm = [] {
        const QString openbox = QStandardPaths::findExecutable("openbox");
        if (openbox.isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY")) return (QProcess*)nullptr;
        auto* p = new QProcess;
        p->start(openbox, {"--sm-disable"});
        if (!p->waitForStarted(5000)) return (QProcess*)nullptr;
        QTest::qWait(1500); // until it manages the screen
        return p;
    }();
    return wm;
}

int distance(QPoint a, QPoint b) {
    return (a - b).manhattanLength();
}

// Shown as a modal window and given time for the window manager to map and place it.
void openModal(QDialog& d) {
    d.setWindowModality(Qt::ApplicationModal);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTest::qWait(300);
}

void closeAndSettle(TFormTemplateDialog& d) {
    d.CloseCancel();
    QTest::qWait(200);
}

class DialogPlacement : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        if (QGuiApplication::platformName() != "xcb" || !windowManager())
            GTEST_SKIP() << "needs an X server (xvfb-run) and openbox";
        open();
        // The main window stands away from the screen's centre, so that a dialog centred on
        // the screen, or in a corner, is told from one centred on its opener.
        main_ = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        main_->setGeometry(560, 420, 700, 520);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        QTest::qWait(300);
    }
    void TearDown() override {
        driving::hideAllWindows();
        main_.reset();
        DialogFixture::TearDown();
    }

    std::unique_ptr<QWidget> main_;
};

TEST_F(DialogPlacement, SmallDialogsOpenCentredOnTheWizardEveryTime) {
    cookvale::TDialogRecipe& wizard = *dialogs().DialogRecipe;
    recipes().BeginNewRecipe();
    openModal(wizard);
    // The wizard over the main window.
    EXPECT_LE(distance(wizard.geometry().center(), main_->geometry().center()), 4);
    const QPoint centre = wizard.geometry().center();

    TFormTemplateDialog* small[] = {dialogs().DialogRecipeTypes.get(),
                                    dialogs().DialogRecipeIngredientEdit.get()};
    for (TFormTemplateDialog* d : small) {
        for (int opening = 1; opening <= 3; ++opening) {
            openModal(*d);
            EXPECT_LE(distance(d->geometry().center(), centre), 4)
                << d->objectName().toStdString() << ", opening " << opening << " at "
                << d->geometry().x() << "," << d->geometry().y();
            EXPECT_EQ(d->opener(), &wizard);
            closeAndSettle(*d);
        }
    }
    closeAndSettle(wizard);
    recipes().EndRecipeEdit(cookvale::EditEnd::Cancel);
}

TEST_F(DialogPlacement, AMessageBoxOpensCentredOnTheDialogThatAsks) {
    cookvale::TDialogRecipe& wizard = *dialogs().DialogRecipe;
    recipes().BeginNewRecipe();
    openModal(wizard);
    ui::QtUiServices services;
    for (int opening = 1; opening <= 2; ++opening) {
        QPoint boxCentre;
        QTimer::singleShot(600, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxCentre = box->geometry().center();
                box->accept();
            }
        });
        services.message("Cookvale", "Missing Recipe Name, Please Enter a name", ui::Button::Ok,
                         ui::Icon::Information);
        // The box has the window manager's title bar above it; the dialog has none.
        EXPECT_LE(distance(boxCentre, wizard.geometry().center()), 60)
            << "opening " << opening << " at " << boxCentre.x() << "," << boxCentre.y();
    }
    closeAndSettle(wizard);
    recipes().EndRecipeEdit(cookvale::EditEnd::Cancel);
}

TEST_F(DialogPlacement, ADialogTheUserMovedComesBackWhereTheUserPutIt) {
    TFormTemplateDialog& d = *dialogs().DialogRecipeTypes;
    openModal(d);
    const QPoint before = d.pos();
    // Dragged by its title 120 pixels right and 80 down.
    QTest::mousePress(d.lblDialogTitle, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseMove(d.lblDialogTitle, QPoint(140, 90));
    QTest::mouseRelease(d.lblDialogTitle, Qt::LeftButton, {}, QPoint(140, 90));
    QTest::qWait(300);
    const QPoint placed = d.pos();
    EXPECT_NE(placed, before);
    EXPECT_TRUE(d.placedByUser());
    closeAndSettle(d);
    openModal(d);
    EXPECT_LE(distance(d.pos(), placed), 4);
    closeAndSettle(d);
}

} // namespace
