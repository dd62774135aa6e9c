// SPDX-License-Identifier: MIT
// The main window: its first show, the measure box, the header and its links, the recipe
// details and the food and recipe commands.
#include "main_fixture.h"

#include "controls/AdvButton.h"
#include "controls/GraphicButton.h"
#include "dialogs/Templatedialog.h"
#include "ui/dataaware.h"
#include "placement.h"
#include "widgets.h"
#include "RecipeBreakdown.h"

#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

using cookvale::TFormMain;
using ui::ScriptedUiServices;

namespace {

QColor textColour(const QWidget* w) {
    return w->palette().color(QPalette::WindowText);
}

} // namespace

TEST_F(MainFixture, FormShowSelectsBothListsAndSetsThePage) {
    openMain(false);
    EXPECT_EQ(w().LabelHeaderDescriptionFood->text(), "<<<Update This Screen as needed >>>");
    w().FormShow();

    EXPECT_TRUE(w().BtnRecipes->down());
    EXPECT_FALSE(w().BtnFoods->down());
    EXPECT_EQ(w().NoteBookPages->currentWidget(), w().PageRecipes);
    EXPECT_EQ(w().PageControlRecipe->currentIndex(), 0);
    EXPECT_EQ(w().PageControlRecipe->tabText(0), "Info");

    EXPECT_EQ(w().TreeViewFoods->currentItem(), w().ViewAllFoodsNode);
    EXPECT_EQ(w().PreviousFoodNode, w().ViewAllFoodsNode);
    EXPECT_EQ(w().LabelHeaderDescriptionFood->text(), "View All Foods");
    EXPECT_EQ(foodList(), (QStringList{"Apples, frozen, raw", "Apples, raw", "Butter, salted",
                                       "Cheese, raw milk"}));

    EXPECT_EQ(w().TreeViewRecipes->currentItem(), w().ViewAllRecipesNode);
    EXPECT_EQ(w().PreviousRecipeNode, w().ViewAllRecipesNode);
    EXPECT_EQ(w().LabelHeaderDescriptionRecipes->text(), "View All Recipes");
    EXPECT_EQ(recipeList(), (QStringList{"Apple snack", "Tarte"}));

    for (const QLabel* link :
         {w().btnPreference, w().btnHelp, w().btnmailinglist, w().btnForum, w().btnHomePage})
        EXPECT_EQ(textColour(link), QColor(132, 209, 251)) << link->text().toStdString();
    EXPECT_TRUE(ui_.shown().empty());
}

TEST_F(MainFixture, ShowingTheWindowRunsFormShowOnce) {
    openMain(false);
    w().show();
    EXPECT_EQ(w().size(), QSize(720, 520));
    EXPECT_EQ(w().LabelHeaderDescriptionRecipes->text(), "View All Recipes");
    w().BtnFoodsClick();
    w().hide();
    w().show();
    // A second show keeps the page and the lists the user has chosen.
    EXPECT_EQ(w().NoteBookPages->currentWidget(), w().PageFoods);
}

TEST_F(MainFixture, TabButtonsShowTheirPages) {
    openMain();
    w().BtnFoodsClick();
    EXPECT_EQ(w().NoteBookPages->currentWidget(), w().PageFoods);
    w().BtnInfoBaseClick();
    EXPECT_EQ(w().NoteBookPages->currentWidget(), w().PageInfoBase);
    w().BtnRecipesClick();
    EXPECT_EQ(w().NoteBookPages->currentWidget(), w().PageRecipes);
}

// A skinned button shows its face at the face's size; a layout must not squeeze it away.
TEST_F(MainFixture, EverySkinnedButtonIsShownAtItsFacesSize) {
    openMain();
    w().show();
    for (auto page : {&cookvale::TFormMain::BtnRecipesClick, &cookvale::TFormMain::BtnFoodsClick,
                      &cookvale::TFormMain::BtnInfoBaseClick}) {
        (w().*page)();
        QApplication::processEvents();
        for (auto* b : w().findChildren<TGraphicButton*>()) {
            if (!b->isVisible()) continue; // on another page
            ASSERT_NE(b->image(), nullptr) << b->objectName().toStdString();
            EXPECT_EQ(b->size(), b->image()->deviceIndependentSize().toSize())
                << b->objectName().toStdString();
        }
        for (auto* t : w().findChildren<TAdvButton*>())
            EXPECT_EQ(t->size(), QSize(106, 31)) << t->objectName().toStdString();
    }
    EXPECT_EQ(w().BtnNewRecipe->size(), QSize(32, 32));
    EXPECT_EQ(w().BtnNewFood->size(), QSize(32, 32));
}

// ---- A window that uses the screen --------------------------------------------------------------

namespace {

// A press, a move and a release of the left button on the widget, in global coordinates from the
// widget's point at.
void dragOn(QWidget* w, QPoint at, QPoint by) {
    const QPoint from = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, from, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent move(QEvent::MouseMove, at + by, from + by, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, at + by, from + by, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    QApplication::processEvents();
}

} // namespace

TEST_F(MainFixture, TheBordersResizeTheWindowAndTheListsTakeTheWidth) {
    openMain(false);
    w().show();
    w().setGeometry(20, 20, 720, 520);
    QApplication::processEvents();
    QWidget* left = w().findChild<QWidget*>("BorderLeft");
    QWidget* right = w().findChild<QWidget*>("BorderRight");
    QWidget* bottom = w().findChild<QWidget*>("PanelBottom");
    ASSERT_TRUE(left && right && bottom);
    const int listWidth = w().DBGridRecipeList->width();
    const int treeWidth = w().TreeViewRecipes->width();

    struct Case {
        const char* name;
        QWidget* image;
        QPoint at; // a negative x counts from the right
        QPoint by;
        QRect after;
    } cases[] = {
        {"right border", right, {8, 100}, {60, 30}, {20, 20, 780, 520}},
        {"left border", left, {8, 100}, {-10, 30}, {10, 20, 790, 520}},
        {"bottom", bottom, {300, 38}, {40, 20}, {10, 20, 790, 540}},
        {"bottom right corner", bottom, {-4, 38}, {-50, -10}, {10, 20, 740, 530}},
        {"never below the smallest size", bottom, {2, 38}, {400, -400}, {110, 20, 640, 460}},
        {"a link on the bottom is no border",
         w().btnPreference,
         {3, 3},
         {50, 50},
         {110, 20, 640, 460}},
    };
    ui_.answerModal(ui::ModalResult::Cancel); // the preference link's dialog
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dragOn(c.image, c.at.x() < 0 ? QPoint(c.image->width() + c.at.x(), c.at.y()) : c.at, c.by);
        EXPECT_EQ(w().geometry(), c.after);
    }
    EXPECT_EQ(w().minimumSize(), TFormMain::kSmallestSize);

    w().resize(800, 560);
    QApplication::processEvents();
    EXPECT_GT(w().DBGridRecipeList->width(), listWidth);
    EXPECT_EQ(w().TreeViewRecipes->width(), treeWidth);
}

class PlacementFixture : public MainFixture {
protected:
    void SetUp() override {
        MainFixture::SetUp();
        ASSERT_TRUE(config_.isValid());
        saved_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }
    void TearDown() override {
        qputenv("XDG_CONFIG_HOME", saved_);
        MainFixture::TearDown();
    }
    QTemporaryDir config_;
    QByteArray saved_;
};

TEST_F(PlacementFixture, SizeAndPositionAreKeptInTheUsersConfigFolder) {
    const QString file = cookvale::userPlacementFile();
    EXPECT_EQ(file, config_.path() + "/cookvale/window.conf");
    openMain(false);
    // The next run's window, on the same modules.
    auto nextRun = [&] {
        TFormMain next(foods(), recipes(), ui_, *images_,
                       QString::fromStdString(program_.string()));
        next.usePlacementFile(file);
        return next.geometry();
    };
    EXPECT_EQ(nextRun().size(), TFormMain::kOpeningSize) << "no file yet: the opening size";
    w().usePlacementFile(file);
    w().show();
    w().setGeometry(30, 40, 760, 540);
    w().close();
    ASSERT_TRUE(QFileInfo::exists(file));
    // Nothing of it beside the program and its data.
    EXPECT_TRUE(QDir(QString::fromStdString(program_.string()))
                    .entryList({"window*"}, QDir::Files)
                    .isEmpty());
    EXPECT_EQ(nextRun(), QRect(30, 40, 760, 540));

    // A file that is not ours, or cut short, leaves the window at its opening size.
    for (const char* content :
         {"", "window1 1 2 3\n", "window1 a b c d 0\n", "window1 0 0 -5 10 0\n", "\x01\x02"}) {
        SCOPED_TRACE(content);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
        out.close();
        EXPECT_EQ(nextRun().size(), TFormMain::kOpeningSize);
    }
}

TEST(Placement, AKeptGeometryIsBroughtOntoTheDesktop) {
    const QRect desk(0, 0, 1024, 768);
    const QSize least(640, 460);
    struct Case {
        QRect kept;
        QRect shown;
    } cases[] = {
        {{10, 20, 800, 600}, {10, 20, 800, 600}},       // on the desktop: as it was
        {{3000, 2000, 800, 600}, {224, 168, 800, 600}}, // a screen that is gone
        {{-500, -50, 800, 600}, {0, 0, 800, 600}},
        {{0, 0, 3000, 2000}, {0, 0, 1024, 768}}, // larger than the desktop
        {{0, 0, 100, 100}, {0, 0, 640, 460}},    // never below the smallest size
    };
    for (const auto& c : cases)
        EXPECT_EQ(cookvale::fitOnDesktop(c.kept, desk, least), c.shown) << c.kept.x();
}

// A name cut by its column shows whole as a tooltip; a name that fits has none.
TEST_F(MainFixture, CutNamesShowWholeAsTooltips) {
    openMain(false);
    rows("INSERT INTO FOOD_DES VALUES (1003, 100, 'Beef, Australian, imported, grass-fed, ground, "
         "85% lean meat / "
         "15% fat, raw');");
    w().show();
    w().FormShow();
    w().BtnFoodsClick();
    QApplication::processEvents();
    ui::DBGrid* grid = w().DBGridFoodDesc;
    auto pointOf = [grid](int row) {
        return grid->visualRect(grid->model().index(row, 0)).center();
    };
    const int beef = static_cast<int>(foodList().indexOf(
        "Beef, Australian, imported, grass-fed, ground, 85% lean meat / 15% fat, raw"));
    ASSERT_GE(beef, 0);
    const int apples = static_cast<int>(foodList().indexOf("Apples, raw"));
    EXPECT_EQ(ui::cutText(*grid, pointOf(beef)), foodList()[beef]);
    EXPECT_EQ(ui::cutText(*grid, pointOf(apples)), QString());

    QHelpEvent help(QEvent::ToolTip, pointOf(beef), grid->viewport()->mapToGlobal(pointOf(beef)));
    QApplication::sendEvent(grid->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), foodList()[beef]);
    QToolTip::hideText();

    // The navigation tree too.
    QTreeWidget* tree = w().TreeViewFoods;
    QTreeWidgetItem* node = w().ViewAllFoodsNode;
    const QPoint at = tree->visualItemRect(node).center();
    EXPECT_EQ(ui::cutText(*tree, at), QString());
    node->setText(0, QString(80, 'W'));
    EXPECT_EQ(ui::cutText(*tree, at), QString(80, 'W'));
}

namespace {

double luminance(QColor c) {
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the drawn text with its background: the strongest of any pixel in the area
// against the background pixel at bg (text is drawn with full-strength pixels at its core).
double drawnContrast(const QImage& picture, QRect area, QPoint bg) {
    const QColor background = picture.pixelColor(bg);
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, contrast(picture.pixelColor(x, y), background));
    return best;
}

} // namespace

// Dialog titles and the tree's selected node, as drawn, read at 4.5:1 at least.
TEST_F(MainFixture, TitlesAndTheSelectedNodeAreDrawnInReadableContrast) {
    openMain(false);
    cookvale::TFormTemplateDialog dialog(*images_);
    dialog.setTitle("Food Groups");
    dialog.resize(300, 200);
    dialog.show();
    QApplication::processEvents();
    QLabel* title = dialog.lblDialogTitle;
    // The title bar behind the label, with the label on it.
    const QImage titlePicture = title->parentWidget()->grab().toImage();
    const QRect at = title->geometry();
    const int textWidth = title->fontMetrics().horizontalAdvance(title->text());
    ASSERT_LT(textWidth + 4, at.width());
    EXPECT_GE(drawnContrast(titlePicture, QRect(at.left(), at.top(), textWidth, at.height()),
                            QPoint(at.left() + textWidth + 4, at.center().y())),
              4.5);

    w().show();
    w().FormShow();
    w().BtnFoodsClick();
    QApplication::processEvents();
    QTreeWidget* tree = w().TreeViewFoods;
    QTreeWidgetItem* node = w().ViewAllFoodsNode; // a navy root node, selected
    ASSERT_EQ(tree->currentItem(), node);
    for (bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "focused" : "not focused");
        if (focused) {
            QApplication::setActiveWindow(&w());
            tree->setFocus();
        } else {
            tree->clearFocus();
        }
        QApplication::processEvents();
        const QImage picture = tree->viewport()->grab().toImage();
        const QRect row = tree->visualItemRect(node);
        const int textRight = row.left() + tree->fontMetrics().horizontalAdvance(node->text(0)) + 8;
        ASSERT_LT(textRight, row.right());
        EXPECT_GE(drawnContrast(
                      picture,
                      QRect(row.left(), row.top() + 1, textRight - row.left(), row.height() - 2),
                      QPoint(row.right() - 2, row.center().y())),
                  4.5);
    }
}

// At the opening size, every heading of the nutrient grids is shown whole.
TEST_F(MainFixture, NoGridHeadingIsCutAtTheOpeningSize) {
    openMain(false);
    w().show();
    w().FormShow();
    ASSERT_TRUE(foods().qryFoodDescDisplay.locate("NDB_No", db::Value(1001)));
    for (auto page : {&TFormMain::BtnRecipesClick, &TFormMain::BtnFoodsClick}) {
        (w().*page)();
        QApplication::processEvents();
        EXPECT_EQ(w().size(), TFormMain::kOpeningSize);
        for (ui::DBGrid* grid : {w().DBGridRecipeNutrientList, w().DBGridFoodNutrient}) {
            if (!grid->isVisible()) continue;
            QHeaderView* h = grid->horizontalHeader();
            for (int i = 0; i < h->count(); ++i) {
                const QString text =
                    grid->model().headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
                SCOPED_TRACE(grid->objectName().toStdString() + ": " + text.toStdString());
                if (h->isSectionHidden(i)) continue;
                EXPECT_GE(h->sectionSize(i), h->fontMetrics().horizontalAdvance(text));
            }
        }
    }
}

// ---- Measure box ----------------------------------------------------------------------------

class MeasureFixture : public MainFixture {
protected:
    void showButter() {
        openMain();
        ASSERT_TRUE(foods().qryFoodDescDisplay.locate("NDB_No", db::Value(1001)));
    }
    QStringList measures() const {
        QStringList out;
        for (int i = 0; i < main_->ComboBoxMeasures->count(); ++i)
            out << main_->ComboBoxMeasures->itemText(i);
        return out;
    }
    // Per-measure values must be the per-100 g values times grams / 100.
    void expectPerMeasure(double grams) {
        auto& n = foods().tblNutrDataDisplay;
        ASSERT_GT(n.recordCount(), 0);
        for (int i = 0; i < n.recordCount(); ++i)
            EXPECT_NEAR(n.valueAt(i, "ValPerMeasure").asDouble(),
                        n.valueAt(i, "Nutr_Val").asDouble() * grams / 100.0, 1e-9);
    }
};

TEST_F(MeasureFixture, ThreeOfTwoUnitsWeighingThirtyGramsAreFortyFiveGrams) {
    showButter();
    EXPECT_EQ(measures(), (QStringList{"pat", "tbsp"}));
    EXPECT_EQ(w().ComboBoxMeasures->currentIndex(), 0);
    EXPECT_EQ(w().EditAmount->text(), "1");
    EXPECT_DOUBLE_EQ(foods().CurrentGrams(), 5.0);

    w().ComboBoxMeasures->setCurrentIndex(1);
    w().EditAmount->setText("3");
    EXPECT_DOUBLE_EQ(foods().CurrentGrams(), 45.0);
    EXPECT_EQ(w().DBTextAmountInGram->text(), "45");
    expectPerMeasure(45.0);
    ASSERT_TRUE(foods().tblNutrDataDisplay.locate("Nutr_No", db::Value(208)));
    EXPECT_NEAR(foods().tblNutrDataDisplay.value("ValPerMeasure").asDouble(), 0.45 * 717, 1e-9);
}

TEST_F(MeasureFixture, AmountTextReadsItsLeadingNumber) {
    showButter();
    w().ComboBoxMeasures->setCurrentIndex(1); // tbsp: 15 g a unit
    struct Case {
        const char* text;
        double amount;
    } cases[] = {
        {"3", 3},    {"2.5abc", 2.5}, {"abc", 0}, {"", 0},    {"  2", 2}, {"1,5", 1},
        {".5", 0.5}, {"1e1", 10},     {"inf", 0}, {"nan", 0}, {"2 3", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(cookvale::amountFromText(c.text, QLocale::c()), c.amount);
        w().EditAmount->setText(c.text);
        EXPECT_DOUBLE_EQ(foods().CurrentGrams(), 15.0 * c.amount);
        expectPerMeasure(15.0 * c.amount);
    }
    w().EditAmount->setText("abc");
    EXPECT_EQ(w().DBTextAmountInGram->text(), "0");
}

TEST_F(MeasureFixture, TheBoxFollowsTheFoodList) {
    showButter();
    w().ComboBoxMeasures->setCurrentIndex(1);
    w().EditAmount->setText("3");

    ASSERT_TRUE(foods().qryFoodDescDisplay.locate("NDB_No", db::Value(9003)));
    EXPECT_EQ(measures(), QStringList{"cup"});
    EXPECT_EQ(w().EditAmount->text(), "1");
    EXPECT_DOUBLE_EQ(foods().CurrentGrams(), 125.0);
    EXPECT_FALSE(w().DBGridFoodNutrient->isColumnHidden(2));

    // No measures: nothing to convert to, so no per-measure values are shown.
    ASSERT_TRUE(foods().qryFoodDescDisplay.locate("NDB_No", db::Value(1002)));
    EXPECT_TRUE(measures().isEmpty());
    EXPECT_EQ(w().ComboBoxMeasures->currentIndex(), -1);
    EXPECT_TRUE(w().DBGridFoodNutrient->isColumnHidden(2));
    EXPECT_TRUE(w().DBTextAmountInGram->isHidden());
    w().EditAmount->setText("7"); // nothing chosen: nothing recomputed
    EXPECT_DOUBLE_EQ(foods().CurrentGrams(), 125.0);

    // A new list (a group) rebuilds the box too.
    foods().ShowFoodsOfGroup("Dairy");
    EXPECT_EQ(measures(), (QStringList{"pat", "tbsp"}));
    EXPECT_FALSE(w().DBGridFoodNutrient->isColumnHidden(2));
    EXPECT_FALSE(w().DBTextAmountInGram->isHidden());
}

// Typed as a user types: a negative amount is refused in sight, the user's decimal comma is a
// decimal separator, and an absurd amount neither prints a hundred digits nor widens the window.
TEST_F(MeasureFixture, TypedAmountsRefusedCommaAndHuge) {
    openMain(false);
    w().show();
    w().BtnFoodsClick();
    ASSERT_TRUE(foods().qryFoodDescDisplay.locate("NDB_No", db::Value(1001)));
    w().ComboBoxMeasures->setCurrentIndex(1); // tbsp: 15 g a unit
    ASSERT_EQ(w().ComboBoxMeasures->currentText(), "tbsp");
    auto type = [this](const char* text) {
        w().EditAmount->clear();
        QTest::keyClicks(w().EditAmount, text);
        QApplication::processEvents();
    };
    struct Case {
        const char* text;
        QLocale::Language language;
        double grams; // -1: refused, the last sensible amount's values stay
    } cases[] = {
        {"2,5", QLocale::German, 37.5}, {"2.5", QLocale::German, 37.5},
        {"2,5", QLocale::English, 30},  {"-3", QLocale::English, -1},
        {"-0,5", QLocale::German, -1},  {"0", QLocale::English, 0},
    };
    const QLocale saved;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + QLocale::languageToCode(c.language).toStdString());
        QLocale::setDefault(QLocale(c.language));
        type("4");
        type(c.text);
        const bool refused = c.grams < 0;
        EXPECT_DOUBLE_EQ(foods().CurrentGrams(), refused ? 0.0 : c.grams); // "-" alone reads as 0
        EXPECT_GE(foods().CurrentGrams(), 0.0);
        EXPECT_EQ(w().EditAmount->toolTip(),
                  refused ? QString(TFormMain::kNegativeAmount) : QString());
        EXPECT_EQ(w().EditAmount->palette().color(QPalette::Text) == QColor(200, 0, 0), refused);
    }
    QLocale::setDefault(saved);

    const int width = w().width();
    type("1e100");
    EXPECT_TRUE(w().DBTextAmountInGram->text().contains("e+"))
        << w().DBTextAmountInGram->text().toStdString();
    const QModelIndex perMeasure = w().DBGridFoodNutrient->model().index(0, 2);
    EXPECT_LE(perMeasure.data().toString().size(), 12)
        << perMeasure.data().toString().toStdString();
    EXPECT_EQ(w().width(), width);
    EXPECT_LE(w().minimumSizeHint().width(), width);
    type("1");
    EXPECT_EQ(w().width(), width);
    EXPECT_EQ(w().DBTextAmountInGram->text(), "15");
}

// Tab in a list moves the focus on; the list keeps its row.
TEST_F(MeasureFixture, TabLeavesTheFoodList) {
    openMain(false);
    w().show();
    ASSERT_TRUE(foods().qryFoodDescDisplay.locate("NDB_No", db::Value(1001)));
    w().BtnFoodsClick();
    QApplication::setActiveWindow(&w());
    w().DBGridFoodDesc->setFocus();
    const int row = foods().qryFoodDescDisplay.currentIndex();
    QTest::keyClick(w().DBGridFoodDesc, Qt::Key_Tab);
    EXPECT_EQ(foods().qryFoodDescDisplay.currentIndex(), row);
    EXPECT_EQ(w().DBGridFoodDesc->currentIndex().row(), row);
    if (QApplication::focusWidget()) {
        EXPECT_NE(QApplication::focusWidget(), w().DBGridFoodDesc);
    }
}

// ---- Header -----------------------------------------------------------------------------------

TEST_F(MainFixture, DraggingTheHeaderMovesTheWindowUnlessMaximised) {
    openMain();
    w().show();
    w().move(100, 100);
    const QPoint start = w().pos();
    w().ImgHeaderCenterMouseDown(10, 10);
    w().ImgHeaderCenterMouseMove(30.7, 25.2);
    EXPECT_EQ(w().pos(), start + QPoint(20, 15));
    w().ImgHeaderCenterMouseUp();
    w().ImgHeaderCenterMouseMove(60, 60);
    EXPECT_EQ(w().pos(), start + QPoint(20, 15));

    // Real mouse events on the header images take the same path.
    const QPoint before = w().pos();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w().ImgHeaderLeft, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(8, 9), QPointF(8, 9), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(w().ImgHeaderLeft, &move);
    EXPECT_EQ(w().pos(), before + QPoint(3, 4));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(8, 9), QPointF(8, 9), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w().ImgHeaderLeft, &release);
    EXPECT_FALSE(w().Dragging);

    w().ImgHeaderCenterDblClick();
    EXPECT_TRUE(w().isMaximized());
    const QPoint maximised = w().pos();
    w().ImgHeaderCenterMouseDown(10, 10);
    w().ImgHeaderCenterMouseMove(50, 50);
    EXPECT_EQ(w().pos(), maximised);
    w().ImgHeaderCenterMouseUp();
    w().ImgHeaderCenterDblClick();
    EXPECT_FALSE(w().isMaximized());
    w().ButtonMaximizedClick();
    EXPECT_TRUE(w().isMaximized());
    w().ButtonMaximizedClick();
    EXPECT_FALSE(w().isMaximized());
}

// Maximising moves the caption buttons to the new right edge while the pointer rests where the
// click was: the button must not keep its hover face there.
TEST_F(MainFixture, MaximiseButtonIsNotLeftHoveredAtItsNewPlace) {
    openMain();
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    w().move(100, 100);
    TGraphicButton& button = *w().ButtonMaximized;
    const QPoint at = button.mapToGlobal(button.rect().center());
    QCursor::setPos(at);
    QApplication::processEvents();
    ASSERT_TRUE(button.mouseOver());

    QTest::mouseClick(w().windowHandle(), Qt::LeftButton, {}, w().mapFromGlobal(at));
    QApplication::processEvents();
    ASSERT_TRUE(w().isMaximized());
    ASSERT_NE(button.mapToGlobal(button.rect().center()), at) << "the button did not move";
    EXPECT_FALSE(button.mouseOver());

    // At its new place the pointer brings the hover face, and a click there restores the window.
    const QPoint moved = button.mapToGlobal(button.rect().center());
    QCursor::setPos(moved);
    QApplication::processEvents();
    EXPECT_TRUE(button.mouseOver());
    QTest::mouseClick(w().windowHandle(), Qt::LeftButton, {}, w().mapFromGlobal(moved));
    QApplication::processEvents();
    EXPECT_FALSE(w().isMaximized());
}

TEST_F(MainFixture, ExitClosesTheWindow) {
    openMain();
    w().show();
    ASSERT_TRUE(w().isVisible());
    w().ButtonExitClick();
    EXPECT_FALSE(w().isVisible());
}

// ---- Links ----------------------------------------------------------------------------------

TEST_F(MainFixture, LinksOpenTheirFilesInTheProgramFolderOrSayWhereTheyAre) {
    openMain();
    w().show();
    const QString folder = QString::fromStdString(program_.string());
    struct Case {
        QLabel* TFormMain::*link;
        QString target;
    } cases[] = {
        {&TFormMain::btnmailinglist, folder + "/Cookvale's Mailing List.url"},
        {&TFormMain::btnForum, folder + "/Cookvale's Forum.url"},
        {&TFormMain::btnHomePage, folder + "/Cookvale's Home Page.url"},
        {&TFormMain::btnHelp, folder + "/help/help.htm"},
        {&TFormMain::lblEnter, TFormMain::kInformationAddress},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        QWidget* link = w().*c.link;
        // Opened: nothing of the window's own.
        ui_.answerOpen(true);
        QTest::mouseClick(link, Qt::LeftButton);
        ASSERT_FALSE(ui_.shown().empty());
        EXPECT_EQ(ui_.shown().back().kind, ScriptedUiServices::Kind::Open);
        EXPECT_EQ(ui_.shown().back().text, c.target);
        // Nothing could open it (no browser): the user is told, with where the page is.
        ui_.answerOpen(false);
        ui_.answerMessage(ui::Button::Ok);
        QTest::mouseClick(link, Qt::LeftButton);
        ASSERT_FALSE(ui_.messages().empty());
        EXPECT_EQ(ui_.messages().back(), "The page could not be opened. It is at:\n" + c.target);
    }
    EXPECT_EQ(ui_.messages().size(), std::size(cases));
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
}

TEST_F(MainFixture, LinksChangeColourUnderTheMouse) {
    openMain();
    for (QLabel* link :
         {w().btnPreference, w().btnHelp, w().btnmailinglist, w().btnForum, w().btnHomePage}) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(link, &enter);
        EXPECT_EQ(textColour(link), QColor(214, 240, 254)) << link->text().toStdString();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(link, &leave);
        EXPECT_EQ(textColour(link), QColor(132, 209, 251)) << link->text().toStdString();
    }
    EXPECT_EQ(textColour(w().lblEnter), QColor(255, 0, 0));
    w().lblEnterMouseEnter();
    EXPECT_EQ(textColour(w().lblEnter), QColor(0, 0, 255));
    w().lblEnterMouseLeave();
    EXPECT_EQ(textColour(w().lblEnter), QColor(255, 0, 0));
    EXPECT_EQ(w().lblEnter->text(), "<<<CLICK HERE TO ENTER >>>");
}

// ---- Recipe details -----------------------------------------------------------------------------

class RecipeDetailsFixture : public MainFixture {
protected:
    void sampleData() override {
        MainFixture::sampleData();
        rows(
            R"(UPDATE Recipe_Des SET "Web Page Name" = 'Tarts', "Web Page Link" = 'https://example.org/tarte',
                    Author = 'Anne', Procedures = 'Bake it.' WHERE R_ID = 1;
                INSERT INTO Recipe_DesAndTypes (RTYPE_ID, R_ID) VALUES (2, 1);)");
    }
};

TEST_F(RecipeDetailsFixture, WebLinkHintAndClick) {
    openMain();
    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("R_ID", db::Value(1)));
    EXPECT_EQ(w().dbTextWebName->text(), "Tarts");
    EXPECT_EQ(w().DBMemoProcedures->toPlainText(), "Bake it.");
    w().dbTextWebNameMouseMove();
    EXPECT_EQ(w().dbTextWebName->toolTip(), "https://example.org/tarte");
    ui_.answerOpen();
    w().dbTextWebNameClick();
    ASSERT_EQ(ui_.shown().size(), 1u);
    EXPECT_EQ(ui_.shown()[0].text, "https://example.org/tarte");

    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("R_ID", db::Value(2)));
    w().dbTextWebNameMouseMove();
    EXPECT_EQ(w().dbTextWebName->toolTip(), "No web link has been provided");
    w().dbTextWebNameClick(); // nothing to open: the script would fail on an open
    EXPECT_EQ(ui_.shown().size(), 1u);
}

TEST_F(RecipeDetailsFixture, TypesTabShowsTheRecipesTypes) {
    openMain();
    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("R_ID", db::Value(1)));
    EXPECT_EQ(w().shownTypes(), (QStringList{"Dessert", "Snack"}));
    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("R_ID", db::Value(2)));
    EXPECT_EQ(w().shownTypes(), QStringList{"Snack"});
}

TEST_F(RecipeDetailsFixture, BreakdownTabShowsWhereTheTotalsComeFrom) {
    rows("INSERT INTO NUTR_DEF VALUES (301, 'mg', 'Calcium, Ca'); INSERT INTO NUT_DATA VALUES "
         "(1001, 301, 24);"
         "INSERT INTO Recipe_Ingredients (\"Ingredient Name\", R_ID, Quantity, Unit, NDB_No, "
         "WeightInGram)"
         " VALUES ('cheese', 1, 1, 'cup', 1002, 90)");
    openMain();
    w().show();
    w().BtnRecipesClick();
    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("R_ID", db::Value(1)));
    QTabWidget* tabs = w().PageControlRecipe;
    const int tab = tabs->indexOf(w().RecipeBreakdown);
    ASSERT_GE(tab, 0);
    EXPECT_EQ(tabs->tabText(tab), "Breakdown");
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
    EXPECT_EQ(tabs->currentIndex(), tab);
    ASSERT_TRUE(w().RecipeBreakdown->isVisible());

    auto grid = [&] {
        QStringList out;
        QTableWidget* g = w().RecipeBreakdown->GridBreakdown;
        for (int r = 0; r < g->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->columnCount(); ++c)
                cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
            out << cells.join('|');
        }
        return out;
    };
    EXPECT_EQ(w().RecipeBreakdown->LabelCompleteness->text(),
              "1 of 3 ingredients are not linked; totals are incomplete");
    // Butter: 30 g, all of the energy, 0.255 g of 22.755 g protein; cheese: the rest of the protein.
    // Totals and per 100 g of the dish's 120 linked grams last.
    EXPECT_EQ(grid(), (QStringList{"butter|30.0|100.0%|1.1%|100.0%|-|-",
                                   "apples|not linked|-|-|-|-|-", "cheese|90.0|0.0%|98.9%|0.0%|-|-",
                                   "Total|120.0|215.1 kcal|22.8 g|24.3 g|-|-",
                                   "Per 100 g|100.0|179.3 kcal|19.0 g|20.3 g|-|-"}));

    QComboBox* extra = w().RecipeBreakdown->ComboBoxExtraNutrient;
    extra->setCurrentIndex(extra->findText("Calcium, Ca"));
    EXPECT_EQ(w().RecipeBreakdown->GridBreakdown->horizontalHeaderItem(7)->text(), "Calcium, Ca");
    EXPECT_EQ(grid().at(0), "butter|30.0|100.0%|1.1%|100.0%|-|-|100.0%");

    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("R_ID", db::Value(2)));
    EXPECT_EQ(w().RecipeBreakdown->LabelCompleteness->text(), "");
    EXPECT_EQ(w().RecipeBreakdown->GridBreakdown->rowCount(), 0);
}

// ---- Commands -------------------------------------------------------------------------------------

class CommandFixture : public MainFixture {
protected:
    void sampleData() override {
        MainFixture::sampleData();
        rows("INSERT INTO Recipe_Cuisine (Cuisine) VALUES ('Thai');");
    }
};

TEST_F(CommandFixture, EditRecipeWithAnEmptyListSaysSo) {
    openMain();
    w().selectRecipeNode(child(w().CuisinesNode, "Thai"));
    ASSERT_TRUE(recipeList().isEmpty());
    ui_.answerMessage(ui::Button::Ok);
    w().BtnEditRecipesClick();
    EXPECT_EQ(ui_.messages(), QStringList{"No Selected Recipe to Edit"});
}

TEST_F(CommandFixture, EditOfARowMissingFromItsTableIsAnInternalError) {
    openMain();
    // Rows stored behind the modules' backs after the tables read theirs (a table reads when
    // first needed): the lists see them, the tables do not.
    ASSERT_GT(foods().tblFoodDesc.recordCount(), 0);
    ASSERT_GT(recipes().tblRecipeDesc.recordCount(), 0);
    rows(R"(INSERT INTO Recipe_Des (R_ID, "Recipe Name", Cuisine_ID) VALUES (7, 'Aaa ghost', 1);
            INSERT INTO FOOD_DES VALUES (1000, 100, 'Aaa ghost food');)");
    w().selectRecipeNode(w().ViewAllRecipesNode);
    w().selectFoodNode(w().ViewAllFoodsNode);
    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("R_ID", db::Value(7)));
    ASSERT_TRUE(foods().qryFoodDescDisplay.locate("NDB_No", db::Value(1000)));
    ui_.answerMessage(ui::Button::Ok);
    ui_.answerMessage(ui::Button::Ok);
    w().BtnEditRecipesClick();
    w().BtnEditFoodClick();
    EXPECT_EQ(ui_.messages(),
              (QStringList{"Internal Error: \"Recipe Edit\" can't locate the physical record",
                           "Internal Error: \"Food Edit\" can't locate the physical record"}));
}

TEST_F(CommandFixture, DeleteCommandsAskFirst) {
    openMain();
    ASSERT_TRUE(foods().qryFoodDescDisplay.locate("NDB_No", db::Value(9003)));
    ui_.answerMessage(ui::Button::No);
    w().BtnDeleteFoodClick();
    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("R_ID", db::Value(2)));
    ui_.answerMessage(ui::Button::Yes);
    w().ButtonDeleteRecipeClick();
    ASSERT_EQ(ui_.messages().size(), 2);
    EXPECT_EQ(ui_.messages()[0], "Are you sure you want to delete [ Apples, raw ]");
    EXPECT_TRUE(ui_.messages()[1].contains("Apple snack"));
    EXPECT_EQ(foodList().size(), 4);
    EXPECT_FALSE(recipes().tblRecipeDesc.locate("R_ID", db::Value(2)));
}

TEST_F(CommandFixture, ExportWritesTheDisplayedRecipeAndImportAddsItBack) {
    openMain();
    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("R_ID", db::Value(1)));
    const std::filesystem::path file = program_ / "tarte.rpf";
    ui_.answerSaveFile(QString::fromStdString(file.string()));
    w().BtnExportRecipeClick();
    ASSERT_EQ(ui_.shown().size(), 1u);
    EXPECT_EQ(ui_.shown()[0].caption, "Save Recipe Dialog");
    EXPECT_EQ(ui_.shown()[0].folder, "Untitled.rpf");
    std::ifstream in(file);
    std::string first, second, name;
    std::getline(in, first);
    std::getline(in, second);
    std::getline(in, name);
    EXPECT_EQ(first, "RPFVERSION=1.0\r");
    EXPECT_EQ(name, "RECIPENAME=Tarte\r");

    // The same file again is a duplicate: No keeps the recipes as they are, Yes adds one.
    ui_.answerOpenFile(QString::fromStdString(file.string()));
    ui_.answerMessage(ui::Button::No);
    w().BtnImportRecipeClick();
    ui_.answerOpenFile(QString::fromStdString(file.string()));
    ui_.answerMessage(ui::Button::Yes);
    ui_.answerMessage(ui::Button::Ok);
    w().BtnImportRecipeClick();
    const QStringList said = ui_.messages();
    ASSERT_EQ(said.size(), 3);
    EXPECT_TRUE(said[0].startsWith("Recipe with the same name and ingredient already exist"));
    EXPECT_EQ(said[2], "New Recipe has been added.");
    w().selectRecipeNode(w().ViewAllRecipesNode);
    EXPECT_EQ(recipeList().size(), 3);
}

// The window's own commands show their change in the list at once, by the toolbar buttons.
TEST_F(CommandFixture, DeleteAndImportShowInTheListAtOnce) {
    openMain();
    w().show();
    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("R_ID", db::Value(2)));
    ui_.answerMessage(ui::Button::Yes);
    QTest::mouseClick(w().ButtonDeleteRecipe, Qt::LeftButton);
    EXPECT_EQ(recipeList(), QStringList{"Tarte"});
    EXPECT_EQ(w().DBGridRecipeList->model().rowCount(), 1);
    // Delete again: the remaining recipe is the one asked about, no internal error.
    ui_.answerMessage(ui::Button::No);
    QTest::mouseClick(w().ButtonDeleteRecipe, Qt::LeftButton);
    ASSERT_EQ(ui_.messages().size(), 2);
    EXPECT_TRUE(ui_.messages()[1].contains("Tarte")) << ui_.messages()[1].toStdString();

    ASSERT_TRUE(foods().qryFoodDescDisplay.locate("NDB_No", db::Value(1002)));
    ui_.answerMessage(ui::Button::Yes);
    QTest::mouseClick(w().BtnDeleteFood, Qt::LeftButton);
    EXPECT_FALSE(foodList().contains("Cheese, raw milk"));

    const std::filesystem::path file = program_ / "tarte.rpf";
    ui_.answerSaveFile(QString::fromStdString(file.string()));
    QTest::mouseClick(w().BtnExportRecipe, Qt::LeftButton);
    ui_.answerOpenFile(QString::fromStdString(file.string()));
    ui_.answerMessage(ui::Button::Yes);
    ui_.answerMessage(ui::Button::Ok);
    QTest::mouseClick(w().BtnImportRecipe, Qt::LeftButton);
    EXPECT_EQ(recipeList(), (QStringList{"Tarte", "Tarte"}));
    EXPECT_EQ(w().DBGridRecipeList->model().rowCount(), 2);
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
}

TEST_F(CommandFixture, ExportAndImportCancelledOrWithoutARecipeDoNothing) {
    openMain();
    ui_.answerSaveFile(std::nullopt);
    w().BtnExportRecipeClick();
    ui_.answerOpenFile(std::nullopt);
    w().BtnImportRecipeClick();
    w().selectRecipeNode(child(w().CuisinesNode, "Thai"));
    ASSERT_TRUE(recipeList().isEmpty());
    ui_.answerMessage(ui::Button::Ok);
    w().BtnExportRecipeClick();
    EXPECT_EQ(ui_.messages(), QStringList{"No Selected Recipe to Export"});
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
}

TEST_F(CommandFixture, AnExportThatCannotBeWrittenIsAnError) {
    openMain();
    ui_.answerSaveFile(QString::fromStdString((program_ / "no-such-folder" / "x.rpf").string()));
    EXPECT_THROW(w().BtnExportRecipeClick(), std::runtime_error);
}
