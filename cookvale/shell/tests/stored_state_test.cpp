// SPDX-License-Identifier: MIT
// After a change the window shows what was stored, without the user choosing the list again: the
// recipe list, the detail tabs, the totals, the breakdown and the HTML preview; and the trees
// show categories an import created.
#include "main_fixture.h"

#include "RecipeBreakdown.h"
#include "controls/GraphicButton.h"
#include "dialogs/DialogRecipeCuisineEdit.h"
#include "dialogs/DialogRecipeTypeEdit.h"
#include "dialogs/DialogRecipeTypes.h"
#include "dialogs/DialogSaveHTM.h"
#include "recipe_driving.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using driving::click;
using driving::clickRow;
using driving::typeInto;
using ui::ModalResult;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream b;
    b << in.rdbuf();
    return b.str();
}

class StoredState : public RecipeDriving<MainFixture> {
protected:
    void SetUp() override {
        qputenv("COOKVALE_WEBPREVIEW", "/nonexistent/cookvale-webpreview.so");
        MainFixture::SetUp();
        fs::create_directories(program_ / "SaveHTML Templates");
        std::ofstream(program_ / "SaveHTML Templates" / "card.rht")
            << "<html><body>\n<h1>\n#RECIPENAME\n</h1>\n#LIST_PROCEDURE_START\n#PROCEDURE_ELEMENT\n"
               "#LIST_PROCEDURE_END\n#LIST_NUTRIENTS_START\n#NUTRIENT_NAME\n#NUTRIENT_VAL_TOTAL\n"
               "#LIST_NUTRIENTS_END\n</body></html>\n";
        openMain();
        sizeRecipeDialogs();
        dialogs().DialogSaveHTM->FormCreate(QString::fromStdString(program_.string()));
    }
    void TearDown() override {
        dialogs().DialogSaveHTM->hide();
        RecipeDriving<MainFixture>::TearDown();
    }

    db::Cursor& list() { return recipes().qryRecipeDescDisplay; }

    // The HTML the preview shows for the displayed recipe, as "View Selected Recipe in HTML"
    // makes it.
    std::string htmlPreview() {
        std::string html;
        ui_.answerModal(ModalResult::Cancel, [&](QDialog& d) {
            d.show();
            html = slurp(program_ / "TEMP.%%%" / "abfws3244.htm");
            d.hide();
        });
        click(w().BtnHtmlView);
        return html;
    }

    bool infoShows(const QString& text) {
        for (const QLabel* l : w().PageControlRecipe->widget(0)->findChildren<QLabel*>())
            if (l->text() == text) return true;
        return false;
    }

    QStringList column(db::Cursor& c, const char* field) {
        QStringList out;
        for (int i = 0; i < c.recordCount(); ++i)
            out << QString::fromStdString(c.displayTextAt(i, field));
        return out;
    }

    // The breakdown's total of one nutrient column, by its header.
    QString breakdownTotal(const QString& header) {
        QTableWidget& grid = *w().RecipeBreakdown->GridBreakdown;
        w().RecipeBreakdown->Refresh();
        for (int col = 0; col < grid.columnCount(); ++col)
            if (grid.horizontalHeaderItem(col)->text() == header)
                for (int row = 0; row < grid.rowCount(); ++row)
                    if (grid.item(row, 0) && grid.item(row, 0)->text() == "Total")
                        return grid.item(row, col)->text();
        return "(none)";
    }

    void editTarte(std::function<void()> inWizard) {
        ASSERT_TRUE(list().locate("Recipe Name", db::Value("Tarte")));
        ui_.answerModal(ModalResult::Ok, [this, inWizard](QDialog&) {
            wizard().show();
            inWizard();
            click(wizard().BtnOk);
        });
        click(w().BtnEditRecipes);
        EXPECT_EQ(ui_.pendingAnswers(), 0u);
    }
};

TEST_F(StoredState, AnEditWithOkShowsInTheListTabsAndHtml) {
    ASSERT_TRUE(list().locate("Recipe Name", db::Value("Tarte")));
    EXPECT_NE(htmlPreview().find("<h1>\nTarte\n</h1>"), std::string::npos);
    editTarte([this] {
        page("GeneralInfo");
        typeInto(wizard().DBEditRecipeName, "Tarte Tatin");
        typeInto(wizard().DBEditServes, "6");
        page("Procedure");
        wizard().DBMemoProcedures->selectAll();
        QTest::keyClicks(wizard().DBMemoProcedures, "Caramelise the apples.");
    });
    EXPECT_EQ(recipeList(), (QStringList{"Apple snack", "Tarte Tatin"}));
    EXPECT_EQ(list().value("Recipe Name").asText(), "Tarte Tatin") << "the edited recipe is shown";
    EXPECT_EQ(w().DBMemoProcedures->toPlainText(), "Caramelise the apples.");
    EXPECT_TRUE(infoShows("6")) << "Number of Serves on the Info tab";
    const std::string html = htmlPreview();
    EXPECT_NE(html.find("<h1>\nTarte Tatin\n</h1>"), std::string::npos) << html;
    EXPECT_NE(html.find("Caramelise the apples."), std::string::npos) << html;
}

// A new recipe appears at once in the list that is shown, when it belongs there.
struct NewRecipeCase {
    const char* name;
    const char* type; // nullptr: View All is shown
};
void PrintTo(const NewRecipeCase& c, std::ostream* os) {
    *os << c.name;
}

class NewRecipe : public StoredState, public ::testing::WithParamInterface<NewRecipeCase> {};

TEST_P(NewRecipe, IsListedAndShownAtOnce) {
    const char* type = GetParam().type;
    w().selectRecipeNode(type ? child(w().RecipeTypesNode, type) : w().ViewAllRecipesNode);
    ui_.answerModal(ModalResult::Ok, [this, type](QDialog&) {
        wizard().show();
        page("GeneralInfo");
        typeInto(wizard().DBEditRecipeName, "Crumble");
        if (type) {
            ui_.answerModal(ModalResult::Ok, [type](QDialog& d) {
                auto& types = dynamic_cast<cookvale::TDialogRecipeTypes&>(d);
                ASSERT_TRUE(types.cursor().locate("Recipe Type", db::Value(type)));
            });
            click(wizard().btnAddType);
        }
        click(wizard().BtnOk);
    });
    click(w().BtnNewRecipe);
    EXPECT_TRUE(recipeList().contains("Crumble")) << recipeList().join(", ").toStdString();
    EXPECT_EQ(list().value("Recipe Name").asText(), "Crumble");
    EXPECT_EQ(w().DBGridRecipeList->model().rowCount(), recipeList().size());
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lists, NewRecipe,
                         ::testing::Values(NewRecipeCase{"ViewAll", nullptr},
                                           NewRecipeCase{"OfItsType", "Snack"}),
                         [](const testing::TestParamInfo<NewRecipeCase>& tested) {
                             return std::string(tested.param.name);
                         });

// Tarte: 2 tbsp of butter (30 g, linked) and apples (not linked), with totals typed long ago.
TEST_F(StoredState, ChangedIngredientsChangeTheTotalsEverywhere) {
    editTarte([this] {
        page("Ingredients");
        clickRow(wizard().DBGridIngredients, 0);
        answerIngredient("butter", "3", "tbsp");
        click(wizard().BtnEdit);
        clickRow(wizard().DBGridIngredients, 1);
        ui_.answerMessage(ui::Button::Yes);
        click(wizard().BtnDelete);
    });
    ASSERT_EQ(list().value("Recipe Name").asText(), "Tarte");
    auto& ingredients = recipes().tblRecipeIngredientsDisplay;
    EXPECT_EQ(column(ingredients, "Ingredient Name"), QStringList{"butter"});
    EXPECT_EQ(column(ingredients, "WeightInGram"), QStringList{"45"})
        << "the weight follows the amount: 3 tbsp of 15 g";
    // Totals of 45 g of butter: protein 0.85, fat 81.11, energy 717 per 100 g.
    EXPECT_EQ(column(recipes().tblRecipeNutrDisplay, "Nutr_Val"),
              (QStringList{"0.38", "36.5", "322.65"}));
    EXPECT_EQ(breakdownTotal("Energy"), "322.6 kcal") << "the breakdown gives the same figures";
    EXPECT_TRUE(w().RecipeBreakdown->LabelCompleteness->text().isEmpty());
    EXPECT_NE(htmlPreview().find("322.6"), std::string::npos);
}

TEST_F(StoredState, DeletingAFoodARecipeUsesSaysSoAndUnlinksIt) {
    ASSERT_TRUE(list().locate("Recipe Name", db::Value("Tarte")));
    ASSERT_TRUE(foods().qryFoodDescDisplay.locate("NDB_No", db::Value(1001)));
    ui_.answerMessage(ui::Button::Yes);
    click(w().BtnDeleteFood);
    ASSERT_EQ(ui_.messages().size(), 1);
    EXPECT_TRUE(ui_.messages()[0].contains("1 recipe uses this food"))
        << ui_.messages()[0].toStdString();
    EXPECT_FALSE(foodList().contains("Butter, salted"));
    EXPECT_EQ(list().value("Recipe Name").asText(), "Tarte");
    EXPECT_TRUE(recipes().tblRecipeNutrDisplay.isEmpty()) << "no linked ingredient, no totals";
    w().RecipeBreakdown->Refresh(); // as when its tab is shown
    EXPECT_EQ(w().RecipeBreakdown->LabelCompleteness->text().toStdString(),
              "2 of 2 ingredients are not linked; totals are incomplete");
}

TEST_F(StoredState, CuisinesAndTypesAnImportCreatesAreInTheTreeAtOnce) {
    const fs::path file = program_ / "pho.rpf";
    std::ofstream(file) << "RPFVERSION=1.0\nRECIPENAME=Pho\nRECIPECUISINE=Vietnamese\n"
                           "RECIPETYPE1=Soup\n";
    ui_.answerOpenFile(QString::fromStdString(file.string()));
    ui_.answerMessage(ui::Button::Ok);
    click(w().BtnImportRecipe);
    EXPECT_TRUE(childTexts(w().CuisinesNode).contains("Vietnamese"));
    EXPECT_TRUE(childTexts(w().RecipeTypesNode).contains("Soup"));
    EXPECT_EQ(list().value("Recipe Name").asText(), "Pho");
    w().selectRecipeNode(child(w().CuisinesNode, "Vietnamese"));
    EXPECT_EQ(recipeList(), QStringList{"Pho"});
}

// The wizard is modal, as in the program: the trees follow while it is still open, and keep
// what was stored when it is cancelled.
TEST_F(StoredState, CategoriesMadeInTheWizardAreInTheTreeAtOnce) {
    ui_.answerModal(ModalResult::Cancel, [this](QDialog&) {
        wizard().setWindowModality(Qt::ApplicationModal);
        wizard().show();
        page("GeneralInfo");
        ui_.answerModal(ModalResult::Ok, [](QDialog& d) {
            d.show();
            typeInto(dynamic_cast<cookvale::TDialogRecipeCuisineEdit&>(d).DBEditCuisine, "Thai");
            d.hide();
        });
        click(wizard().btnNewCuisine);
        ui_.answerModal(ModalResult::Ok, [](QDialog& d) {
            d.show();
            typeInto(dynamic_cast<cookvale::TDialogRecipeTypeEdit&>(d).DBEditType, "Soup");
            d.hide();
        });
        click(wizard().btnNewType);
        QTest::qWait(20);
        EXPECT_TRUE(childTexts(w().CuisinesNode).contains("Thai"));
        EXPECT_TRUE(childTexts(w().RecipeTypesNode).contains("Soup"));
        wizard().hide();
        wizard().setWindowModality(Qt::NonModal);
    });
    click(w().BtnNewRecipe);
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
    EXPECT_TRUE(childTexts(w().CuisinesNode).contains("Thai"));
    EXPECT_TRUE(childTexts(w().RecipeTypesNode).contains("Soup"));
}

} // namespace
