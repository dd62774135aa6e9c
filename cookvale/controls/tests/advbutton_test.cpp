// SPDX-License-Identifier: MIT
#include "buttontesting.h"

#include "controls/AdvButton.h"
#include "controls/eventguard.h"

#include <stdexcept>
#include <string>

using namespace buttontesting;

namespace {

class AdvButtonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApp(); }
    void SetUp() override { setUp(tab); }
    void setUp(TAdvButton& b) {
        b.setFont(testFont());
        b.setFontColor(kFontColor);
        b.setFontOver(testFont(), kFontOverColor);
        b.setCaption("Foods");
        b.setGroupIndex(1);
    }
    Observed look() { return observe(tab, tab.caption()); }

    QPixmap up = solid({106, 31}, kImage);
    QPixmap down = solid({106, 31}, kImageDown);
    TAdvButton tab;
};

// ---- Faces and fonts ------------------------------------------------------------------------

struct TabCase {
    const char* name;
    bool down, over;
    bool image, imageDown;
    Face face;
    int d;
    bool overFont;
};

std::ostream& operator<<(std::ostream& os, const TabCase& c) {
    return os << c.name;
}

class AdvButtonFaces : public AdvButtonTest, public ::testing::WithParamInterface<TabCase> {};

const TabCase kTabCases[] = {
    // down, over, Image, ImageDown, face, d, FontOver
    {"Selected_RaisedFace", true, false, true, true, Face::Image, 0, false},
    {"SelectedOver_RaisedFace", true, true, true, true, Face::Image, 0, false},
    {"Other_RecessedFaceShifted", false, false, true, true, Face::Down, 1, true},
    {"OtherOver_NormalFont", false, true, true, true, Face::Down, 1, false},
    {"Other_NoRecessedFaceUsesImageShifted", false, false, true, false, Face::Image, 1, true},
    {"SelectedWithoutImage_Nothing", true, false, false, true, Face::None, -1, false},
    {"OtherWithoutFaces_Nothing", false, false, false, false, Face::None, -1, false},
};

TEST_P(AdvButtonFaces, DrawsTheFaceOfItsState) {
    const TabCase& c = GetParam();
    tab.setImage(c.image ? &up : nullptr);
    tab.setImageDown(c.imageDown ? &down : nullptr);
    tab.resize(106, 31);
    tab.setDown(c.down);
    if (c.over) enter(tab);
    const Observed o = look();
    EXPECT_EQ(o.face, c.face) << faceName(o.face);
    if (c.d < 0) {
        EXPECT_FALSE(o.text);
    } else {
        EXPECT_EQ(o.d, c.d);
        EXPECT_EQ(o.overFont, c.overFont);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AdvButtonFaces, ::testing::ValuesIn(kTabCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(AdvButtonTest, ImageOverIsNeverDrawn) {
    const QPixmap over = solid({106, 31}, kImageOver);
    tab.setImage(&up);
    tab.setImageDown(&down);
    tab.setImageOver(&over);
    enter(tab);
    EXPECT_EQ(look().face, Face::Down);
    tab.setDown(true);
    EXPECT_EQ(look().face, Face::Image);
}

TEST_F(AdvButtonTest, NotGroupedPaintsNothingSoTheParentShowsThroughYetTakesClicks) {
    QWidget parent;
    parent.resize(140, 60);
    parent.setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, QColor(0, 200, 200));
    parent.setPalette(pal);
    auto* loose = new TAdvButton(&parent);
    setUp(*loose);
    loose->setGroupIndex(0);
    loose->setImage(&up);
    loose->move(10, 10);
    int clicks = 0;
    loose->OnClick = [&] { ++clicks; };

    const QImage img = render(parent);
    for (int y = 10; y < 41; ++y)
        for (int x = 10; x < 116; ++x)
            ASSERT_EQ(img.pixelColor(x, y), QColor(0, 200, 200)) << x << "," << y;

    click(*loose);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(loose->down());
    loose->setDown(true);
    EXPECT_FALSE(loose->down()) << "only a grouped button can be Down";
}

// ---- Text origin ----------------------------------------------------------------------------

TEST_F(AdvButtonTest, OriginIsKeptFromTheLastPaintWithAnImage) {
    tab.setImageDown(&down);
    tab.resize(106, 31);
    Observed o = look();
    EXPECT_EQ(o.origin, QPointF(0, 0)) << "no paint with an Image yet";
    EXPECT_EQ(o.face, Face::Down);
    EXPECT_EQ(o.d, 1) << "the caption at (1, 1)";

    const QPixmap wideUp = solid({160, 40}, kImage);
    tab.setImage(&wideUp);
    const QPointF fromImage = look().origin;
    const QFontMetrics fm(testFont());
    EXPECT_DOUBLE_EQ(fromImage.x(), 80 - fm.horizontalAdvance("Foods") * 0.5);
    EXPECT_DOUBLE_EQ(fromImage.y(), 20 - fm.height() * 0.5);

    tab.setImage(nullptr);
    tab.setCaption("Recipes"); // a wider caption, but no Image to centre it on
    o = look();
    EXPECT_EQ(o.origin, fromImage);
    EXPECT_EQ(o.d, 1);
}

TEST_F(AdvButtonTest, CaptionWiderThanTheImageIsTruncatedTowardZero) {
    const QString wide = "Info Base and a lot more";
    const int tw = QFontMetrics(testFont()).horizontalAdvance(wide);
    const QPixmap narrow = solid({tw - 5, 31}, kImage);
    tab.setImage(&narrow);
    tab.setCaption(wide);
    tab.setDown(true);
    const Observed o = look();
    EXPECT_DOUBLE_EQ(o.origin.x(), -2.5);
    EXPECT_EQ(o.d, 0) << "drawn at x = -2, clipped by the control";
}

// ---- Group behaviour -------------------------------------------------------------------------

class AdvButtonGroupTest : public AdvButtonTest {
protected:
    void SetUp() override {
        AdvButtonTest::SetUp();
        for (TAdvButton* b : {recipes, foods, infoBase, otherGroup}) {
            setUp(*b);
            b->setImage(&up);
            b->setImageDown(&down);
            b->OnClick = [this, b] {
                clicked += b == recipes ? "R" : b == foods ? "F" : b == infoBase ? "I" : "O";
            };
        }
        otherGroup->setGroupIndex(2);
        setUp(elsewhere);
        elsewhere.setDown(true); // same GroupIndex, another parent
    }
    QWidget strip;
    TAdvButton* recipes = new TAdvButton(&strip);
    TAdvButton* foods = new TAdvButton(&strip);
    TAdvButton* infoBase = new TAdvButton(&strip);
    TAdvButton* otherGroup = new TAdvButton(&strip);
    TAdvButton elsewhere;
    std::string clicked;
};

TEST_F(AdvButtonGroupTest, ClickSelectsOneTabOfTheGroup) {
    otherGroup->setDown(true);
    recipes->setDown(true);
    click(*foods);
    EXPECT_EQ(clicked, "F");
    EXPECT_TRUE(foods->down());
    EXPECT_FALSE(recipes->down());
    EXPECT_FALSE(infoBase->down());
    EXPECT_TRUE(otherGroup->down()) << "another group";
    EXPECT_TRUE(elsewhere.down()) << "another parent";
    EXPECT_EQ(observe(*foods, "Foods").face, Face::Image);
    EXPECT_EQ(observe(*recipes, "Recipes").face, Face::Down);
}

TEST_F(AdvButtonGroupTest, ClickingTheDownTabKeepsItDownAndStillClicks) {
    click(*foods);
    click(*foods);
    EXPECT_EQ(clicked, "FF");
    EXPECT_TRUE(foods->down());
}

TEST_F(AdvButtonGroupTest, AllowAllUpLetsAClickRaiseTheDownTab) {
    foods->setAllowAllUp(true);
    click(*foods);
    click(*foods);
    EXPECT_EQ(clicked, "FF");
    EXPECT_FALSE(foods->down());
}

TEST_F(AdvButtonGroupTest, DownFromCodeExcludesTooAndCannotRaiseWithoutAllowAllUp) {
    recipes->setDown(true);
    infoBase->setDown(true);
    EXPECT_FALSE(recipes->down());
    EXPECT_TRUE(infoBase->down());
    infoBase->setDown(false);
    EXPECT_TRUE(infoBase->down());
    EXPECT_EQ(clicked, "") << "setting Down is no click";
}

TEST_F(AdvButtonGroupTest, JoiningAGroupWhileDownReleasesItsDownTab) {
    recipes->setDown(true);
    otherGroup->setDown(true);
    otherGroup->setGroupIndex(1);
    EXPECT_TRUE(otherGroup->down());
    EXPECT_FALSE(recipes->down());
}

TEST_F(AdvButtonGroupTest, ReleaseOutsideIsNoClick) {
    press(*foods);
    release(*foods, outside(*foods));
    EXPECT_EQ(clicked, "");
    EXPECT_FALSE(foods->down());
}

TEST_F(AdvButtonGroupTest, DoubleClickIsASecondClick) {
    press(*foods);
    release(*foods);
    doubleClick(*foods);
    release(*foods);
    EXPECT_EQ(clicked, "FF");
    EXPECT_TRUE(foods->down());
}

TEST_F(AdvButtonGroupTest, ThrowingClickHandlerIsReportedAndTheTabStaysSelected) {
    std::string reported;
    controls::setEventExceptionHandler([&](const std::exception& e) { reported = e.what(); });
    recipes->setDown(true);
    foods->OnClick = [] { throw std::runtime_error("cannot show the foods"); };
    EXPECT_NO_THROW(click(*foods));
    controls::setEventExceptionHandler(nullptr);
    EXPECT_EQ(reported, "cannot show the foods");
    EXPECT_TRUE(foods->down());
    EXPECT_FALSE(recipes->down());
}

// ---- Hover and repaints ---------------------------------------------------------------------

TEST_F(AdvButtonTest, EnterAndLeaveSwitchTheFontOfAnUnselectedTab) {
    tab.setImage(&up);
    tab.setImageDown(&down);
    EXPECT_TRUE(look().overFont);
    enter(tab);
    EXPECT_TRUE(tab.mouseOver());
    EXPECT_FALSE(look().overFont);
    leave(tab);
    EXPECT_FALSE(tab.mouseOver());
    EXPECT_TRUE(look().overFont);
}

TEST_F(AdvButtonTest, FontOverChangeRepaintsAtOnce) {
    QWidget window;
    window.resize(120, 40);
    auto* b = new TAdvButton(&window);
    setUp(*b);
    b->setImage(&up);
    PaintCounter paints(*b);
    settle(window);
    ASSERT_GT(paints.count, 0) << "the window never painted";
    const int before = paints.count;
    b->setFontOver(testFont(), Qt::gray);
    settle(window);
    EXPECT_GT(paints.count, before);
}

} // namespace
