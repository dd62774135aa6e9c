// SPDX-License-Identifier: MIT
// The buttons inside a shown window, driven through the platform's own event dispatch (window
// system events, implicit grab, synthesized enter and leave) rather than events sent directly.
#include "buttontesting.h"

#include "controls/AdvButton.h"
#include "controls/GraphicButton.h"

#include <QCursor>
#include <QTest>

using namespace buttontesting;

namespace {

class DispatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApp(); }
    void SetUp() override {
        window.resize(200, 100);
        btn = new TGraphicButton(&window);
        btn->setImage(&image);
        btn->setImageDown(&down);
        btn->setImageOver(&over);
        btn->move(20, 20);
        btn->OnClick = [this] { ++clicks; };
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QPoint onButton() const { return btn->geometry().center(); }
    QPoint offButton() const { return {150, 80}; }

    QPixmap image = solid({60, 30}, kImage);
    QPixmap down = solid({60, 30}, kImageDown);
    QPixmap over = solid({60, 30}, kImageOver);
    QWidget window;
    TGraphicButton* btn = nullptr;
    int clicks = 0;
};

TEST_F(DispatchTest, ClickThroughTheWindow) {
    QTest::mouseMove(window.windowHandle(), onButton());
    EXPECT_TRUE(btn->mouseOver());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onButton());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(observe(*btn, QString()).face, Face::Over);
    QTest::mouseMove(window.windowHandle(), offButton());
    EXPECT_FALSE(btn->mouseOver());
    EXPECT_EQ(observe(*btn, QString()).face, Face::Image);
}

TEST_F(DispatchTest, DragOutWhileHeldShowsTheNormalFaceAndReleasingOutsideIsNoClick) {
    QTest::mouseMove(window.windowHandle(), onButton());
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, onButton());
    EXPECT_TRUE(btn->pressed());
    QTest::mouseMove(window.windowHandle(), offButton());
    EXPECT_FALSE(btn->pressed());
    EXPECT_FALSE(btn->mouseOver());
    EXPECT_EQ(observe(*btn, QString()).face, Face::Image);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, offButton());
    EXPECT_EQ(clicks, 0);
}

// The caption buttons of a frameless window move when it is maximised, under a pointer that
// does not move; no leave event comes then.
TEST_F(DispatchTest, MovingFromUnderTheRestingPointerDropsTheHoverFace) {
    QCursor::setPos(window.mapToGlobal(onButton()));
    QApplication::processEvents();
    ASSERT_TRUE(btn->mouseOver());
    btn->move(btn->pos() + QPoint(btn->width() / 4, 0)); // still under the pointer
    EXPECT_TRUE(btn->mouseOver());
    btn->move(120, 50);
    EXPECT_FALSE(btn->mouseOver());
    EXPECT_EQ(observe(*btn, QString()).face, Face::Image);
    QCursor::setPos(window.mapToGlobal(btn->geometry().center()));
    QApplication::processEvents();
    EXPECT_TRUE(btn->mouseOver()) << "the pointer coming over it shows the hover face again";
}

TEST_F(DispatchTest, TabClickThroughTheWindowSelectsIt) {
    auto* a = new TAdvButton(&window);
    auto* b = new TAdvButton(&window);
    for (TAdvButton* t : {a, b}) {
        t->setGroupIndex(1);
        t->setImage(&image);
        t->show(); // created after the window was shown
    }
    b->move(100, 0);
    a->setDown(true);
    window.update();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, b->geometry().center());
    EXPECT_TRUE(b->down());
    EXPECT_FALSE(a->down());
}

} // namespace
