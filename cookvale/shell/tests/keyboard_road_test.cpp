// SPDX-License-Identifier: MIT
// A first recipe on an empty database by the keyboard alone: entered through the wizard with
// its cuisine and type made there, linked to foods from the main window, and printed on paper
// through the browser engine. Every step is a key to the widget that has the focus; a dialog
// that opens is made the active window, as the window system makes it.
#include "main_fixture.h"
#include "recipe_driving.h"

#include "controls/GraphicButton.h"
#include "dialogs/DialogLinkRecipes.h"
#include "dialogs/DialogRecipeCuisineEdit.h"
#include "dialogs/DialogRecipeIngredientEdit.h"
#include "dialogs/DialogRecipeTypeEdit.h"
#include "dialogs/DialogSaveHTM.h"
#include "dialogs/HtmlPreview.h"

#include "engine_driving.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using cookvale::TFormTemplateDialog;
using ui::ModalResult;

using enginetest::pdfText;
using enginetest::q;
using enginetest::waitFor;

QWidget* focused() {
    return QApplication::focusWidget();
}

QString nameOf(const QWidget* w) {
    return w ? w->metaObject()->className() + QStringLiteral(" ") + w->objectName()
             : QStringLiteral("nothing");
}

// A key to the widget that has the focus.
bool press(QKeyCombination k) {
    QWidget* f = focused();
    EXPECT_NE(f, nullptr) << "no widget has the focus for the key";
    if (!f) return false;
    QTest::keyClick(f, k.key(), k.keyboardModifiers());
    return true;
}

bool press(Qt::Key k) {
    return press(QKeyCombination(k));
}

bool type(const QString& text) {
    QWidget* f = focused();
    EXPECT_NE(f, nullptr) << "no widget has the focus to type " << text.toStdString();
    if (!f) return false;
    QTest::keyClicks(f, text);
    return true;
}

// Tab until the control has the focus, as the user does; false when Tab never reaches it.
bool tabTo(QWidget* target) {
    for (int i = 0; i < 60 && focused() != target; ++i)
        if (!press(Qt::Key_Tab)) return false;
    EXPECT_EQ(focused(), target) << nameOf(target).toStdString() << " is out of Tab's reach";
    return focused() == target;
}

// The window opens and is the active one, as a dialog that opens is made by the window system.
// (A dialog's window counts as active while the window it opened over is, so the wait is for
// the application's active window.)
bool activate(QWidget& w) {
    w.show();
    w.activateWindow();
    const bool active = QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; });
    EXPECT_TRUE(active) << nameOf(&w).toStdString();
    return active;
}

// One column of a list as it shows it.
QStringList shown(QAbstractItemView* view, int column) {
    QStringList out;
    const QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString();
    return out;
}

class KeyboardRoad : public RecipeDriving<MainFixture> {
protected:
    // Foods only: no cuisine, no type, no recipe.
    void sampleData() override {
        rows(R"(
            INSERT INTO FD_GROUP VALUES (100, 'Dairy');
            INSERT INTO FOOD_DES VALUES (1001, 100, 'Butter, salted'), (1002, 100, 'Cheese, raw milk');
            INSERT INTO NUTR_DEF VALUES (203, 'g', 'Protein'), (204, 'g', 'Total lipid (fat)'),
                                        (208, 'kcal', 'Energy');
            INSERT INTO NUT_DATA VALUES (1001, 203, 0.85), (1001, 204, 81.11), (1001, 208, 717),
                                        (1002, 203, 25);
            INSERT INTO WEIGHT (NDB_No, Amount, Msre_Desc, Gm_Wgt) VALUES
                (1001, 2, 'tbsp', 30), (1002, 1, 'cup', 240);
        )");
    }
    void SetUp() override {
        // The engine's module beside the test program.
        qunsetenv("COOKVALE_WEBPREVIEW");
        RecipeDriving<MainFixture>::SetUp();
        fs::create_directories(program_ / "SaveHTML Templates");
        fs::copy_file(fs::path(TEMPLATE_DIR) / "Printable Card.rht",
                      program_ / "SaveHTML Templates" / "Printable Card.rht");
        openMain();
        dialogs().DialogSaveHTM->FormCreate(q(program_));
    }

    std::string stored(const std::string& sql) {
        db::Connection c((program_ / "Data" / "cookvale.db").string());
        db::Statement s(c, sql);
        std::string out;
        while (s.step()) {
            if (!out.empty()) out += "; ";
            for (int i = 0; i < s.columnCount(); ++i)
                out += (i ? " | " : "") + (s.isNull(i) ? std::string("-") : s.getText(i));
        }
        return out;
    }

    // The wizard by keys: the name, a cuisine and a type made there, two ingredients, OK.
    void enterRecipe() {
        auto& wz = wizard();
        ASSERT_TRUE(activate(wz));
        EXPECT_EQ(wz.WizardMenu->currentPageName(), "Overview");
        EXPECT_EQ(focused(), wz.WizardMenu->PanelMenu) << nameOf(focused()).toStdString();
        ASSERT_TRUE(tabTo(wz.WizardMenu->PanelMenu));
        press(Qt::Key_Down);
        ASSERT_EQ(wz.WizardMenu->currentPageName(), "GeneralInfo");
        ASSERT_TRUE(tabTo(wz.DBEditRecipeName));
        type("Tom yum");

        // No cuisine yet: one is made where it is chosen.
        EXPECT_EQ(wz.DBLookupComboBoxCuisine->count(), 0);
        ASSERT_TRUE(tabTo(wz.btnNewCuisine));
        ui_.answerModal(ModalResult::Ok, [](QDialog& d) {
            auto& edit = dynamic_cast<cookvale::TDialogRecipeCuisineEdit&>(d);
            ASSERT_TRUE(activate(edit));
            EXPECT_EQ(focused(), edit.DBEditCuisine);
            type("Thai");
            press(Qt::Key_Return);
            EXPECT_EQ(edit.PendingResult, TFormTemplateDialog::mrOk);
            EXPECT_FALSE(edit.isVisible());
        });
        press(Qt::Key_Space);
        ASSERT_TRUE(activate(wz));
        EXPECT_EQ(focused(), wz.btnNewCuisine) << nameOf(focused()).toStdString();
        EXPECT_EQ(wz.DBLookupComboBoxCuisine->currentText(), "Thai");

        ASSERT_TRUE(tabTo(wz.DBEditServes));
        type("2");

        ASSERT_TRUE(tabTo(wz.btnNewType));
        ui_.answerModal(ModalResult::Ok, [](QDialog& d) {
            auto& edit = dynamic_cast<cookvale::TDialogRecipeTypeEdit&>(d);
            ASSERT_TRUE(activate(edit));
            EXPECT_EQ(focused(), edit.DBEditType);
            type("Soup");
            press(Qt::Key_Return);
            EXPECT_EQ(edit.PendingResult, TFormTemplateDialog::mrOk);
        });
        press(Qt::Key_Space);
        ASSERT_TRUE(activate(wz));
        EXPECT_EQ(shown(wz.DBGridTypes, 0), QStringList{"Soup"});

        // The next page, and its + button.
        press(Qt::CTRL | Qt::Key_PageDown);
        ASSERT_EQ(wz.WizardMenu->currentPageName(), "Ingredients");
        ASSERT_TRUE(tabTo(wz.BtnCreate));
        const auto ingredient = [this](const QString& name, const QString& quantity,
                                       const QString& unit) {
            ui_.answerModal(ModalResult::Ok, [=](QDialog& d) {
                auto& edit = dynamic_cast<cookvale::TDialogRecipeIngredientEdit&>(d);
                ASSERT_TRUE(activate(edit));
                EXPECT_EQ(focused(), edit.DBEditIngredientName);
                type(name);
                press(Qt::Key_Tab);
                type(quantity);
                press(Qt::Key_Tab);
                type(unit);
                press(Qt::Key_Return);
                EXPECT_EQ(edit.PendingResult, TFormTemplateDialog::mrOk);
            });
            press(Qt::Key_Space);
            ASSERT_TRUE(activate(wizard()));
            EXPECT_EQ(focused(), wizard().BtnCreate) << nameOf(focused()).toStdString();
        };
        ingredient("butter", "2", "tbsp");
        ingredient("goat cheese", "1", "cup");
        EXPECT_EQ(shown(wz.DBGridIngredients, 2), (QStringList{"butter", "goat cheese"}));

        ASSERT_TRUE(tabTo(wz.BtnOk));
        press(Qt::Key_Space);
        EXPECT_EQ(wz.PendingResult, TFormTemplateDialog::mrOk);
        EXPECT_FALSE(wz.isVisible());
    }

    // The review list of "Link Recipes…" by keys: the line left, its first food, then OK.
    void linkTheRest(QDialog& d) {
        auto& dialog = dynamic_cast<cookvale::TDialogLinkRecipes&>(d);
        ASSERT_TRUE(activate(dialog));
        EXPECT_EQ(dialog.LabelLinkCount->text(),
                  "Linked 1 ingredient; 1 ingredient is left for you to link");
        QTreeWidget* tree = dialog.TreeReview;
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), "Tom yum: 1 cup goat cheese");
        EXPECT_EQ(focused(), tree) << nameOf(focused()).toStdString();
        ASSERT_TRUE(tabTo(tree));
        press(Qt::Key_Down);
        ASSERT_NE(tree->currentItem(), nullptr);
        EXPECT_TRUE(tree->currentItem()->text(0).startsWith("Cheese, raw milk"))
            << tree->currentItem()->text(0).toStdString();
        press(Qt::Key_Return);
        EXPECT_EQ(tree->topLevelItemCount(), 0) << "Enter on a food links its line";
        ASSERT_TRUE(tabTo(dialog.BtnOk));
        press(Qt::Key_Space);
        EXPECT_EQ(dialog.PendingResult, TFormTemplateDialog::mrOk);
        EXPECT_FALSE(dialog.isVisible());
    }

    // The page for printing by keys: Ctrl+P prints, the print dialog prints to a PDF file,
    // Escape closes.
    void print(QDialog& d, const fs::path& pdf) {
        auto& view = dynamic_cast<cookvale::TDialogSaveHTM&>(d);
        int loads = 0;
        view.OnPreviewLoaded = [&loads](bool) { ++loads; };
        ASSERT_TRUE(activate(view));
        if (!view.preview()) {
            view.OnPreviewLoaded = {};
            GTEST_SKIP() << "the browser engine's module did not load: the road stops at the "
                            "page for printing";
        }
        EXPECT_TRUE(waitFor([&] { return loads > 0; })) << "the page never loaded";
        view.OnPreviewLoaded = {};
        EXPECT_EQ(view.FileListBox1->currentItem()->text(), "Printable Card.rht");
        ui_.answerModal(ModalResult::Ok, [&](QDialog& dlg) {
            auto& printDialog = dynamic_cast<QPrintDialog&>(dlg);
            printDialog.printer()->setOutputFormat(QPrinter::PdfFormat);
            printDialog.printer()->setOutputFileName(q(pdf));
        });
        press(Qt::CTRL | Qt::Key_P);
        EXPECT_TRUE(waitFor([&] { return view.btnPrint->isEnabled() && fs::exists(pdf); }))
            << "nothing was printed";
        press(Qt::Key_Escape);
        EXPECT_FALSE(view.isVisible());
    }
};

TEST_F(KeyboardRoad, AFirstRecipeIsEnteredLinkedAndPrintedByKeysAlone) {
    ASSERT_TRUE(activate(w()));
    EXPECT_TRUE(recipeList().isEmpty());
    EXPECT_EQ(childTexts(w().CuisinesNode), (QStringList{"New Cuisine", "Edit Cuisines"}));
    // The window opens with the focus where the keys work: on the recipe list.
    EXPECT_EQ(focused(), w().DBGridRecipeList) << nameOf(focused()).toStdString();

    // Ctrl+N: the wizard.
    ui_.answerModal(ModalResult::Ok, [this](QDialog&) { enterRecipe(); });
    press(Qt::CTRL | Qt::Key_N);
    ASSERT_EQ(ui_.pendingAnswers(), 0u);
    ASSERT_TRUE(activate(w()));
    EXPECT_EQ(focused(), w().DBGridRecipeList) << nameOf(focused()).toStdString();
    EXPECT_EQ(shown(w().DBGridRecipeList, 0), QStringList{"Tom yum"});
    EXPECT_EQ(w().DBGridRecipeList->currentIndex().row(), 0);
    EXPECT_EQ(shown(w().DBGridIngredients, 2), (QStringList{"butter", "goat cheese"}));
    EXPECT_EQ(w().shownTypes(), QStringList{"Soup"});
    EXPECT_EQ(childTexts(w().CuisinesNode), (QStringList{"New Cuisine", "Edit Cuisines", "Thai"}));
    EXPECT_EQ(stored(R"(SELECT d."Recipe Name", c.Cuisine, t."Recipe Type", d."Number of Serves"
                        FROM Recipe_Des d JOIN Recipe_Cuisine c ON c.Cuisine_ID = d.Cuisine_ID
                        JOIN Recipe_DesAndTypes l ON l.R_ID = d.R_ID
                        JOIN Recipe_Types t ON t.RTYPE_ID = l.RTYPE_ID)"),
              "Tom yum | Thai | Soup | 2.0");
    EXPECT_EQ(stored(R"(SELECT "Ingredient Name", Quantity, Unit, NDB_No FROM Recipe_Ingredients
                        ORDER BY R_ING_ID)"),
              "butter | 2.0 | tbsp | -; goat cheese | 1.0 | cup | -");

    // "Link Recipes…": the sure line is linked as it opens, the other by keys in its list.
    ASSERT_TRUE(tabTo(w().BtnLinkRecipes));
    ui_.answerModal(ModalResult::Ok, [this](QDialog& d) { linkTheRest(d); });
    press(Qt::Key_Space);
    ASSERT_EQ(ui_.pendingAnswers(), 0u);
    ASSERT_TRUE(activate(w()));
    EXPECT_EQ(focused(), w().BtnLinkRecipes) << nameOf(focused()).toStdString();
    EXPECT_EQ(stored(R"(SELECT "Ingredient Name", NDB_No, WeightInGram FROM Recipe_Ingredients
                        ORDER BY R_ING_ID)"),
              "butter | 1001 | 30.0; goat cheese | 1002 | 240.0");
    EXPECT_EQ(stored("SELECT Nutr_No, round(Nutr_Val, 3) FROM Recipe_NUT_DATA ORDER BY Nutr_No"),
              "203 | 60.255; 204 | 24.333; 208 | 215.1");
    // The totals in sight, and per serve.
    EXPECT_EQ(shown(w().DBGridRecipeNutrientList, 0),
              (QStringList{"Protein", "Total lipid (fat)", "Energy"}));
    EXPECT_EQ(shown(w().DBGridRecipeNutrientList, 1), (QStringList{"60.26", "24.33", "215.1"}));
    EXPECT_EQ(shown(w().DBGridRecipeNutrientList, 2), (QStringList{"30.13", "12.17", "107.55"}));

    // Ctrl+P: the page for printing, and Ctrl+P there prints it.
    const fs::path pdf = program_ / "printed.pdf";
    ui_.answerModal(ModalResult::Cancel, [&](QDialog& d) { print(d, pdf); });
    press(Qt::CTRL | Qt::Key_P);
    if (IsSkipped()) return;
    ASSERT_EQ(ui_.pendingAnswers(), 0u);
    const std::string paper = pdfText(pdf);
    EXPECT_NE(paper.find("Tom yum"), std::string::npos) << paper;
    EXPECT_NE(paper.find("goat cheese"), std::string::npos) << paper;
    EXPECT_NE(paper.find("215.1"), std::string::npos) << "the energy total\n" << paper;
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join("\n").toStdString();
    ASSERT_TRUE(activate(w()));
    EXPECT_NE(focused(), nullptr);
}

} // namespace
