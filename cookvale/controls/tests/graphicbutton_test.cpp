// SPDX-License-Identifier: MIT
#include "buttontesting.h"

#include "controls/AdvButton.h"
#include "controls/GraphicButton.h"
#include "controls/eventguard.h"

#include <stdexcept>
#include <string>
#include <type_traits>

using namespace buttontesting;

namespace {

constexpr unsigned kI = 1, kD = 2, kO = 4; // which faces a case sets

struct Faces {
    QPixmap image = solid({60, 30}, kImage);
    QPixmap down = solid({60, 30}, kImageDown);
    QPixmap over = solid({60, 30}, kImageOver);
};

class GraphicButtonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApp(); }
    void SetUp() override {
        btn.setFont(testFont());
        btn.setFontColor(kFontColor);
        btn.setFontOver(testFont(), kFontOverColor);
        btn.setText("Ab");
        btn.OnClick = [this] { ++clicks; };
    }
    void setFaces(unsigned which) {
        btn.setImage(which & kI ? &faces.image : nullptr);
        btn.setImageDown(which & kD ? &faces.down : nullptr);
        btn.setImageOver(which & kO ? &faces.over : nullptr);
        if (!(which & kI)) btn.resize(60, 30);
    }
    Observed look() { return observe(btn, btn.text()); }

    Faces faces;
    TGraphicButton btn;
    int clicks = 0;
};

// ---- The face table: every state row, with the fallbacks of each -------------------------

struct FaceCase {
    const char* name;
    bool over, pressed, allowDown;
    unsigned images;
    Face face;
    int d;         // -1: nothing drawn
    bool overFont; // FontOver chosen
};

std::ostream& operator<<(std::ostream& os, const FaceCase& c) {
    return os << c.name;
}

class GraphicButtonFaces : public GraphicButtonTest,
                           public ::testing::WithParamInterface<FaceCase> {};

const FaceCase kFaceCases[] = {
    // over, pressed, allowDown, images, face, d, FontOver
    {"Held_DownFace", false, true, false, kI | kD | kO, Face::Down, 1, false},
    {"Held_NoDownFallsBackToImage", false, true, false, kI | kO, Face::Image, 0, false},
    {"Held_OnlyOverDrawsNothing", false, true, false, kO, Face::None, -1, false},
    {"ToggledDown_DownFaceInFontOver", false, true, true, kI | kD | kO, Face::Down, 1, true},
    {"ToggledDown_NoDownFace", false, true, true, kI, Face::Image, 0, true},
    {"Idle_Image", false, false, false, kI | kD | kO, Face::Image, 0, false},
    {"Idle_NoImageDrawsNothing", false, false, false, kD | kO, Face::None, -1, false},
    {"IdleToggle_Image", false, false, true, kI | kD | kO, Face::Image, 0, false},
    {"HeldOver_DownFace", true, true, false, kI | kD | kO, Face::Down, 1, true},
    {"HeldOver_NoDownFallsBackToImage", true, true, false, kI | kO, Face::Image, 0, true},
    {"ToggledDownOver_DownFace", true, true, true, kI | kD | kO, Face::Down, 1, false},
    {"Hover_OverFace", true, false, false, kI | kD | kO, Face::Over, 0, true},
    {"Hover_NoOverFallsBackToDown", true, false, false, kI | kD, Face::Down, 1, true},
    {"Hover_OnlyImage", true, false, false, kI, Face::Image, 0, true},
    {"Hover_NoFaceDrawsNothing", true, false, false, 0, Face::None, -1, true},
    {"HoverToggle_NoHoverFace", true, false, true, kI | kD | kO, Face::Image, 0, false},
    {"HoverToggle_NoImageDrawsNothing", true, false, true, kD | kO, Face::None, -1, false},
};

TEST_P(GraphicButtonFaces, DrawsTheFaceTheStateSelects) {
    const FaceCase& c = GetParam();
    setFaces(c.images);
    // Reach the state through the control's own paths.
    btn.setAllowDown(c.allowDown);
    if (c.pressed && c.allowDown) btn.setDown(true);
    if (c.over) enter(btn);
    if (c.pressed && !c.allowDown) press(btn);
    ASSERT_EQ(btn.mouseOver(), c.over);
    ASSERT_EQ(btn.pressed(), c.pressed);

    const Observed o = look();
    EXPECT_EQ(o.face, c.face) << faceName(o.face);
    if (c.d < 0) {
        EXPECT_FALSE(o.text) << "no face, so no text either";
    } else {
        EXPECT_EQ(o.d, c.d);
        EXPECT_EQ(o.overFont, c.overFont);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GraphicButtonFaces, ::testing::ValuesIn(kFaceCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- Text placement ---------------------------------------------------------------------

TEST_F(GraphicButtonTest, TextOriginIsCentredOnTheImageInFloatingPoint) {
    setFaces(kI);
    btn.setText("Abc");
    const QFontMetrics fm(testFont());
    look();
    EXPECT_DOUBLE_EQ(btn.textOrigin().x(), 30 - fm.horizontalAdvance("Abc") * 0.5);
    EXPECT_DOUBLE_EQ(btn.textOrigin().y(), 15 - fm.height() * 0.5);
}

TEST_F(GraphicButtonTest, WithoutImageTheButtonSizeIsTheTextBox) {
    btn.setImageDown(&faces.down); // 60 x 30, but the button is bigger
    btn.resize(90, 50);
    press(btn);
    const Observed o = look();
    const QFontMetrics fm(testFont());
    EXPECT_EQ(o.face, Face::Down);
    EXPECT_DOUBLE_EQ(o.origin.x(), 45 - fm.horizontalAdvance("Ab") * 0.5);
    EXPECT_DOUBLE_EQ(o.origin.y(), 25 - fm.height() * 0.5);
    EXPECT_EQ(o.d, 1);
}

TEST_F(GraphicButtonTest, TextWiderThanTheFaceIsTruncatedTowardZeroAndClipped) {
    const QString wide = "A caption far too wide";
    const int tw = QFontMetrics(testFont()).horizontalAdvance(wide);
    const QPixmap narrow = solid({tw - 5, 30}, kImage); // origin x = -2.5
    btn.setImage(&narrow);
    btn.setText(wide);
    const Observed o = look();
    EXPECT_DOUBLE_EQ(o.origin.x(), -2.5);
    EXPECT_EQ(o.d, 0) << "drawn at x = -2 (toward zero), not -3";
}

TEST_F(GraphicButtonTest, SameImageAsDownFaceStillShiftsTheTextWhilePressed) {
    btn.setImage(&faces.image);
    btn.setImageDown(&faces.image);
    EXPECT_EQ(look().d, 0);
    press(btn);
    const Observed o = look();
    EXPECT_EQ(o.face, Face::Image);
    EXPECT_EQ(o.d, 1);
}

// ---- Plain button: hover, press, release, leave while held ----------------------------------

TEST_F(GraphicButtonTest, PlainButtonFollowsTheMouse) {
    setFaces(kI | kD | kO);
    EXPECT_EQ(look().face, Face::Image);
    enter(btn);
    EXPECT_EQ(look().face, Face::Over);
    press(btn);
    Observed o = look();
    EXPECT_EQ(o.face, Face::Down);
    EXPECT_EQ(o.d, 1);
    EXPECT_EQ(clicks, 0) << "the click comes at the release";
    release(btn);
    EXPECT_EQ(look().face, Face::Over);
    EXPECT_EQ(clicks, 1);
    leave(btn);
    EXPECT_EQ(look().face, Face::Image);
}

TEST_F(GraphicButtonTest, LeavingWhileHeldShowsTheNormalFaceAndReturningTheHoverFace) {
    setFaces(kI | kD | kO);
    enter(btn);
    press(btn);
    leave(btn);
    EXPECT_FALSE(btn.pressed());
    EXPECT_EQ(look().face, Face::Image);
    enter(btn);
    EXPECT_EQ(look().face, Face::Over) << "held, but no longer pressed";
    release(btn);
    EXPECT_EQ(clicks, 1) << "pressed and released inside";
}

// A dialog's OK button hidden under the pointer and shown again shows its normal face; the
// tabs of the main window likewise.
TEST_F(GraphicButtonTest, HidingForgetsTheHover) {
    setFaces(kI | kD | kO);
    QWidget dialog;
    btn.setParent(&dialog);
    TAdvButton tab(&dialog);
    dialog.show();
    enter(btn);
    enter(tab);
    ASSERT_EQ(look().face, Face::Over);
    ASSERT_TRUE(tab.mouseOver());
    dialog.hide();
    dialog.show();
    EXPECT_FALSE(btn.mouseOver());
    EXPECT_FALSE(tab.mouseOver());
    EXPECT_EQ(look().face, Face::Image);
    btn.setParent(nullptr);
}

TEST_F(GraphicButtonTest, ReleaseOutsideIsNoClick) {
    setFaces(kI | kD | kO);
    enter(btn);
    press(btn);
    leave(btn);
    release(btn, outside(btn));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(look().face, Face::Image);
}

TEST_F(GraphicButtonTest, DraggingOutAndBackWhileHeldCountsAsLeaveAndEnter) {
    setFaces(kI | kD | kO);
    enter(btn);
    press(btn);
    moveHeld(btn, outside(btn));
    EXPECT_FALSE(btn.mouseOver());
    EXPECT_FALSE(btn.pressed());
    moveHeld(btn, inside(btn));
    EXPECT_TRUE(btn.mouseOver());
    EXPECT_EQ(look().face, Face::Over);
}

TEST_F(GraphicButtonTest, RightButtonIsNoPress) {
    setFaces(kI | kD | kO);
    sendMouse(btn, QEvent::MouseButtonPress, inside(btn), Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(btn.pressed());
    sendMouse(btn, QEvent::MouseButtonRelease, inside(btn), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(clicks, 0);
}

// ---- Toggling button ----------------------------------------------------------------------

TEST_F(GraphicButtonTest, ToggleChangesDownAtThePressButShowsItAtTheRelease) {
    setFaces(kI | kD | kO);
    btn.setAllowDown(true);
    enter(btn);
    EXPECT_EQ(look().face, Face::Image) << "a toggling button has no hover face";

    press(btn);
    EXPECT_TRUE(btn.down());
    EXPECT_EQ(look().face, Face::Image) << "still the previous state while held";
    release(btn);
    EXPECT_EQ(look().face, Face::Down);
    EXPECT_EQ(clicks, 1);

    press(btn);
    EXPECT_FALSE(btn.down());
    EXPECT_EQ(look().face, Face::Down);
    release(btn);
    EXPECT_EQ(look().face, Face::Image);
    EXPECT_EQ(clicks, 2);
}

TEST_F(GraphicButtonTest, DoubleClickTogglesTwice) {
    setFaces(kI | kD);
    btn.setAllowDown(true);
    press(btn);
    release(btn);
    EXPECT_TRUE(btn.down());
    doubleClick(btn); // the platform's second press of a double-click
    EXPECT_FALSE(btn.down());
    release(btn);
    EXPECT_FALSE(btn.down());
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(look().face, Face::Image);
}

TEST_F(GraphicButtonTest, DownNeedsAllowDownAndSwitchingAllowDownOffKeepsIt) {
    setFaces(kI | kD);
    btn.setDown(true);
    EXPECT_FALSE(btn.down());
    EXPECT_EQ(look().face, Face::Image);

    btn.setAllowDown(true); // the stored order: AllowDown, then Down
    btn.setDown(true);
    EXPECT_TRUE(btn.down());
    EXPECT_EQ(look().face, Face::Down);

    btn.setAllowDown(false);
    EXPECT_TRUE(btn.down());
    EXPECT_EQ(look().face, Face::Down);
    btn.setDown(true); // the setter now refuses
    EXPECT_FALSE(btn.down());
}

// ---- Fonts and repaints ----------------------------------------------------------------------

TEST_F(GraphicButtonTest, FontOverChangeShowsOnlyAtTheNextRepaint) {
    QWidget window;
    window.resize(100, 60);
    TGraphicButton* b = new TGraphicButton(&window);
    b->setImage(&faces.image);
    b->setText("Ab");
    PaintCounter paints(*b);
    settle(window);
    ASSERT_GT(paints.count, 0) << "the window never painted";

    const int before = paints.count;
    QFont bigger = testFont();
    bigger.setPixelSize(16);
    b->setFontOver(bigger, kFontOverColor);
    settle(window);
    EXPECT_EQ(paints.count, before);
    EXPECT_EQ(b->fontOver().pixelSize(), 16);

    b->setText("Cd");
    settle(window);
    EXPECT_GT(paints.count, before);
}

// ---- Failures in a click handler --------------------------------------------------------------

class EventGuardTest : public GraphicButtonTest {
protected:
    void SetUp() override {
        GraphicButtonTest::SetUp();
        controls::setEventExceptionHandler(
            [this](const std::exception& e) { reported += e.what(); });
    }
    void TearDown() override { controls::setEventExceptionHandler(nullptr); }
    std::string reported;
};

TEST_F(EventGuardTest, ThrowingClickHandlerGoesToTheApplicationHandler) {
    setFaces(kI | kD | kO);
    btn.setAllowDown(true);
    btn.OnClick = [this] {
        ++clicks;
        throw std::runtime_error("handler failed");
    };
    enter(btn);
    press(btn);
    EXPECT_NO_THROW(release(btn));
    EXPECT_EQ(reported, "handler failed");
    // The flags keep what they had reached before the handler ran.
    EXPECT_TRUE(btn.down());
    EXPECT_TRUE(btn.pressed());
    EXPECT_TRUE(btn.mouseOver());

    click(btn);
    EXPECT_EQ(clicks, 2) << "the button goes on working";
    EXPECT_FALSE(btn.down());
}

TEST_F(EventGuardTest, FailingReportDoesNotEscapeEither) {
    controls::setEventExceptionHandler([](const std::exception&) { throw std::logic_error("x"); });
    setFaces(kI);
    btn.OnClick = [] { throw std::runtime_error("handler failed"); };
    press(btn);
    EXPECT_NO_THROW(release(btn));
}

// ---- Image setters of both buttons -----------------------------------------------------------

template <class Button>
class ImageSetterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApp(); }
};
using Buttons = ::testing::Types<TGraphicButton, TAdvButton>;
TYPED_TEST_SUITE(ImageSetterTest, Buttons);

TYPED_TEST(ImageSetterTest, ImageSetsTheSizeAndClearingItKeepsIt) {
    TypeParam b;
    EXPECT_EQ(b.size(), QSize(25, 25));
    b.resize(200, 100); // the size a stored form had
    const QPixmap face = solid({48, 32}, kImage);
    b.setImage(&face);
    EXPECT_EQ(b.size(), QSize(48, 32));
    b.setImage(nullptr);
    EXPECT_EQ(b.size(), QSize(48, 32));
    const QPixmap nothing;
    b.setImage(&nothing);
    EXPECT_EQ(b.size(), QSize(48, 32)) << "a null picture is no picture";
}

TYPED_TEST(ImageSetterTest, HighResolutionImageGivesItsDeviceIndependentSize) {
    TypeParam b;
    const QPixmap crisp = solid({106, 31}, kImage, 2.0);
    ASSERT_EQ(crisp.width(), 212);
    b.setImage(&crisp);
    EXPECT_EQ(b.size(), QSize(106, 31));
}

TYPED_TEST(ImageSetterTest, OtherFacesLeaveTheSize) {
    TypeParam b;
    const QPixmap face = solid({48, 32}, kImage);
    b.setImageDown(&face);
    b.setImageOver(&face);
    EXPECT_EQ(b.size(), QSize(25, 25));
    EXPECT_EQ(b.imageDown(), &face);
    EXPECT_EQ(b.imageOver(), &face);
}

TYPED_TEST(ImageSetterTest, FaceIsDrawnAtTheTopLeftAtItsOwnSize) {
    TypeParam b;
    if constexpr (std::is_same_v<TypeParam, TAdvButton>) b.setGroupIndex(1);
    const QPixmap crisp = solid({40, 20}, kImage, 2.0); // 80 x 40 pixels
    b.setImage(&crisp);
    b.resize(60, 30); // larger than the face: it is neither stretched nor centred
    const QImage img = render(b);
    EXPECT_EQ(faceAt(img, {0, 0}), Face::Image);
    EXPECT_EQ(faceAt(img, {39, 19}), Face::Image);
    EXPECT_EQ(faceAt(img, {40, 10}), Face::None);
    EXPECT_EQ(faceAt(img, {10, 20}), Face::None);
    EXPECT_EQ(faceAt(img, {59, 29}), Face::None);
}
} // namespace
