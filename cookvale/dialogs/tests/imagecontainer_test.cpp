// SPDX-License-Identifier: MIT
#include "dialogs/Imagecontainer.h"
#include "test_app.h"

#include <QApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct Named {
    const char* name;
    int width, height;
};

// Every picture the forms refer to, with the size its button takes.
const Named kPictures[] = {
    {"ImgMinNormal", 19, 19},      {"ImgMinDown", 19, 19},        {"ImgMinOver", 19, 19},
    {"ImgMaxNormal", 20, 19},      {"ImgMaxDown", 20, 19},        {"ImgMaxOver", 20, 19},
    {"ImgExitNormal", 19, 19},     {"ImgExitDown", 20, 19},       {"ImgExitOver", 20, 19},
    {"btnTabUp", 106, 31},         {"btnTabDown", 106, 31},       {"ImgCreate32Up", 32, 32},
    {"ImgCreate32Down", 32, 32},   {"ImgCreate32Over", 32, 32},   {"ImgEdit32Up", 32, 32},
    {"ImgEdit32Down", 32, 32},     {"ImgEdit32Over", 32, 32},     {"ImgDelete32Up", 32, 32},
    {"ImgDelete32Down", 32, 32},   {"ImgDelete32Over", 32, 32},   {"ImgSave32Up", 32, 32},
    {"ImgSave32Down", 32, 32},     {"ImgSave32Over", 32, 32},     {"ImgViewHTML32Up", 32, 32},
    {"ImgViewHTML32Down", 32, 32}, {"ImgViewHTML32Over", 32, 32}, {"ImgLoad32Up", 32, 32},
    {"ImgLoad32Down", 32, 32},     {"ImgLoad32Over", 32, 32},     {"ImgAddUp", 48, 48},
    {"ImgAddDown", 48, 48},        {"ImgAddOver", 48, 48},        {"ImgRemoveUp", 48, 48},
    {"ImgRemoveDown", 48, 48},     {"ImgRemoveOver", 48, 48},     {"ImgCreateUp", 48, 48},
    {"ImgCreateDown", 48, 48},     {"ImgCreateOver", 48, 48},     {"ImgDeleteUp", 48, 48},
    {"ImgDeleteDown", 48, 48},     {"ImgDeleteOver", 48, 48},     {"ImgEditUp", 48, 48},
    {"ImgEditDown", 48, 48},       {"ImgEditOver", 48, 48},       {"ImgOkUp", 48, 48},
    {"ImgOkDown", 48, 48},         {"ImgOkOver", 48, 48},         {"ImgCancelUp", 48, 48},
    {"ImgCancelDown", 48, 48},     {"ImgCancelOver", 48, 48},     {"ImgCalcUp", 48, 48},
    {"ImgCalcDown", 48, 48},       {"ImgCalcOver", 48, 48},       {"ImgSearchUp", 48, 48},
    {"ImgSearchDown", 48, 48},     {"ImgSearchOver", 48, 48},     {"ImgPrevUp", 48, 48},
    {"ImgPrevDown", 48, 48},       {"ImgPrevOver", 48, 48},       {"ImgNextUp", 48, 48},
    {"ImgNextDown", 48, 48},       {"ImgNextOver", 48, 48},       {"ImgLinkUp", 48, 48},
    {"imgLinkDown", 48, 48},       {"ImgLinkOver", 48, 48},
};

// The three faces of each button: normal, pressed, hover.
struct Trio {
    const char* up;
    const char* down;
    const char* over;
};
const Trio kButtons[] = {
    {"ImgMinNormal", "ImgMinDown", "ImgMinOver"},
    {"ImgMaxNormal", "ImgMaxDown", "ImgMaxOver"},
    {"ImgExitNormal", "ImgExitDown", "ImgExitOver"},
    {"ImgCreate32Up", "ImgCreate32Down", "ImgCreate32Over"},
    {"ImgEdit32Up", "ImgEdit32Down", "ImgEdit32Over"},
    {"ImgDelete32Up", "ImgDelete32Down", "ImgDelete32Over"},
    {"ImgSave32Up", "ImgSave32Down", "ImgSave32Over"},
    {"ImgViewHTML32Up", "ImgViewHTML32Down", "ImgViewHTML32Over"},
    {"ImgLoad32Up", "ImgLoad32Down", "ImgLoad32Over"},
    {"ImgAddUp", "ImgAddDown", "ImgAddOver"},
    {"ImgRemoveUp", "ImgRemoveDown", "ImgRemoveOver"},
    {"ImgCreateUp", "ImgCreateDown", "ImgCreateOver"},
    {"ImgDeleteUp", "ImgDeleteDown", "ImgDeleteOver"},
    {"ImgEditUp", "ImgEditDown", "ImgEditOver"},
    {"ImgOkUp", "ImgOkDown", "ImgOkOver"},
    {"ImgCancelUp", "ImgCancelDown", "ImgCancelOver"},
    {"ImgCalcUp", "ImgCalcDown", "ImgCalcOver"},
    {"ImgSearchUp", "ImgSearchDown", "ImgSearchOver"},
    {"ImgPrevUp", "ImgPrevDown", "ImgPrevOver"},
    {"ImgNextUp", "ImgNextDown", "ImgNextOver"},
    {"ImgLinkUp", "imgLinkDown", "ImgLinkOver"},
};

// Mean brightness of the painted pixels, weighted by coverage.
double brightness(const QPixmap& pm) {
    const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    double sum = 0, weight = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            sum += c.alphaF() * (0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF());
            weight += c.alphaF();
        }
    return weight > 0 ? sum / weight : 0;
}

class ImageContainerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testApp(); }
};

TEST_F(ImageContainerTest, EveryPictureIsThereByNameAtItsSize) {
    cookvale::TFormImageContainer skin(1.0);
    ASSERT_EQ(skin.images().size(), std::size(kPictures));
    for (std::size_t i = 0; i < std::size(kPictures); ++i) {
        const Named& n = kPictures[i];
        SCOPED_TRACE(n.name);
        const QPixmap* pm = skin.image(QString::fromLatin1(n.name));
        ASSERT_NE(pm, nullptr);
        EXPECT_EQ(skin.images()[i].name, QString::fromLatin1(n.name)) << "listed in order";
        EXPECT_EQ(skin.images()[i].picture, pm);
        EXPECT_FALSE(pm->isNull());
        EXPECT_EQ(pm->deviceIndependentSize(), QSizeF(n.width, n.height));
        EXPECT_EQ(pm->toImage().pixelColor(n.width / 2, n.height / 2).alpha(), 255)
            << "the middle of a face is opaque";
    }
    EXPECT_EQ(skin.image("ImgOkUp"), &skin.ImgOkUp);
    EXPECT_EQ(skin.image("imgLinkDown"), &skin.imgLinkDown);
    EXPECT_EQ(skin.image("ImgLinkDown"), nullptr) << "names are exact";
    EXPECT_EQ(skin.image("nothing"), nullptr);
}

TEST_F(ImageContainerTest, FacesOfAButtonDifferPressedDarkerHoverLighter) {
    cookvale::TFormImageContainer skin(1.0);
    for (const Trio& t : kButtons) {
        SCOPED_TRACE(t.up);
        const QPixmap& up = *skin.image(t.up);
        const QPixmap& down = *skin.image(t.down);
        const QPixmap& over = *skin.image(t.over);
        EXPECT_NE(up.toImage(), down.toImage());
        EXPECT_NE(up.toImage(), over.toImage());
        EXPECT_NE(down.toImage(), over.toImage());
        EXPECT_LT(brightness(down), brightness(up));
        if (std::string(t.over) != "ImgExitOver") { // the close button turns red instead
            EXPECT_GT(brightness(over), brightness(up));
        }
    }
    EXPECT_NE(skin.btnTabUp.toImage(), skin.btnTabDown.toImage());
    EXPECT_GT(brightness(skin.btnTabUp), brightness(skin.btnTabDown)) << "raised against recessed";
}

TEST_F(ImageContainerTest, GlyphsTellTheButtonsApart) {
    cookvale::TFormImageContainer skin(1.0);
    std::set<QByteArray> seen;
    for (const Trio& t : kButtons) {
        const QImage img = skin.image(t.up)->toImage();
        const QByteArray bytes(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
        EXPECT_TRUE(seen.insert(bytes).second) << t.up << " looks like another button";
    }
}

TEST_F(ImageContainerTest, HighRatioGivesMorePixelsAtTheSameSize) {
    cookvale::TFormImageContainer crisp(2.0);
    for (const auto& e : crisp.images()) {
        SCOPED_TRACE(e.name.toStdString());
        const QSizeF size = e.picture->deviceIndependentSize();
        EXPECT_DOUBLE_EQ(e.picture->devicePixelRatio(), 2.0);
        EXPECT_EQ(e.picture->size(), (size * 2).toSize());
    }
    EXPECT_EQ(crisp.ImgOkUp.size(), QSize(96, 96));
    EXPECT_EQ(crisp.btnTabUp.deviceIndependentSize(), QSizeF(106, 31));
}

TEST_F(ImageContainerTest, DefaultRatioIsThePrimaryScreens) {
    cookvale::TFormImageContainer skin;
    const qreal expected = QGuiApplication::primaryScreen()
                               ? QGuiApplication::primaryScreen()->devicePixelRatio()
                               : 1.0;
    EXPECT_DOUBLE_EQ(skin.ImgMinNormal.devicePixelRatio(), expected);
    EXPECT_EQ(skin.ImgMinNormal.deviceIndependentSize(), QSizeF(19, 19));
}

} // namespace
