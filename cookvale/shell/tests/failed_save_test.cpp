// SPDX-License-Identifier: MIT
// A save the database refuses after the window opened (here a table that refuses every write,
// as a read-only or full disk would) is told, and the dialog that made it comes back with what
// was typed; nothing is stored, and Cancel then drops the edit.
#include "main_fixture.h"

#include "controls/GraphicButton.h"
#include "dialogs/DialogFood.h"
#include "dialogs/DialogPreference.h"
#include "dialogs/DialogRecipe.h"
#include "dialogs/DialogRecipeAdvancedSearch.h"
#include "dialogs/DialogRecipeCuisineEdit.h"
#include "dialogs/Wizardmenu.h"
#include "food_answers.h"
#include "recipe_driving.h"
#include "ui/dataaware.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using driving::click;
using driving::typeInto;
using ui::Button;
using ui::ModalResult;

const char* const kRefusal = "disk I/O error";

class FailedSave : public RecipeDriving<MainFixture> {
public:
    void SetUp() override {
        RecipeDriving<MainFixture>::SetUp();
        openMain();
        sizeRecipeDialogs();
    }

    // From another connection, while the window has the database open.
    void refuseWritesTo(const std::string& table) {
        rows("CREATE TRIGGER refuse_" + table + " BEFORE INSERT ON \"" + table +
             "\" BEGIN SELECT RAISE(ABORT, '" + kRefusal + "'); END;");
    }

    void expectToldOnce() {
        EXPECT_EQ(ui_.pendingAnswers(), 0u);
        ASSERT_EQ(ui_.messages().size(), 1);
        EXPECT_TRUE(ui_.messages()[0].contains(kRefusal)) << ui_.messages()[0].toStdString();
    }
};

TEST_F(FailedSave, RecipeWizardComesBackWithItsRecipe) {
    const auto recipesBefore = tableRows("SELECT * FROM Recipe_Des ORDER BY R_ID");
    const auto ingredientsBefore = tableRows("SELECT * FROM Recipe_Ingredients ORDER BY R_ID");
    refuseWritesTo("Recipe_Des");
    ui_.answerModal(ModalResult::Ok, [this](QDialog&) {
        wizard().show();
        page("GeneralInfo");
        typeInto(wizard().DBEditRecipeName, "Pho");
        page("Ingredients");
        click(wizard().BtnCreate);
        page("Procedure");
        QTest::keyClicks(wizard().DBMemoProcedures, "Simmer the broth.");
        click(wizard().BtnOk);
        wizard().hide();
    });
    answerIngredient("rice noodles", "200", "g");
    ui_.answerMessage(Button::Ok);
    ui_.answerModal(ModalResult::Cancel, [this](QDialog&) {
        wizard().show();
        EXPECT_TRUE(wizard().isVisible());
        EXPECT_EQ(wizard().DBEditRecipeName->text(), "Pho");
        EXPECT_EQ(wizard().DBMemoProcedures->toPlainText(), "Simmer the broth.");
        EXPECT_EQ(driving::column(recipes().tblRecipeIngredientsAddEditOnly, "Ingredient Name"),
                  std::vector<std::string>{"rice noodles"});
        wizard().hide();
    });
    click(w().BtnNewRecipe);
    expectToldOnce();
    EXPECT_EQ(tableRows("SELECT * FROM Recipe_Des ORDER BY R_ID"), recipesBefore);
    EXPECT_EQ(tableRows("SELECT * FROM Recipe_Ingredients ORDER BY R_ID"), ingredientsBefore);
    EXPECT_FALSE(recipes().RecipeEditOpen());
    EXPECT_EQ(recipeList(), (QStringList{"Apple snack", "Tarte"}));
}

TEST_F(FailedSave, EditedRecipeComesBackAsEdited) {
    const auto before = tableRows("SELECT * FROM Recipe_Ingredients ORDER BY R_ID");
    refuseWritesTo("Recipe_Ingredients");
    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("Recipe Name", db::Value("Tarte")));
    ui_.answerModal(ModalResult::Ok, [this](QDialog&) {
        wizard().show();
        page("GeneralInfo");
        typeInto(wizard().DBEditRecipeName, "Tarte fine");
        click(wizard().BtnOk);
        wizard().hide();
    });
    ui_.answerMessage(Button::Ok);
    // The second OK fails as well; the third answer gives up.
    ui_.answerModal(ModalResult::Ok, [this](QDialog&) {
        wizard().show();
        EXPECT_EQ(wizard().DBEditRecipeName->text(), "Tarte fine");
        EXPECT_EQ(recipes().tblRecipeIngredientsAddEditOnly.recordCount(), 2);
        wizard().hide();
    });
    ui_.answerMessage(Button::Ok);
    ui_.answerModal(ModalResult::Cancel);
    click(w().BtnEditRecipes);
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
    EXPECT_EQ(ui_.messages().size(), 2);
    EXPECT_EQ(tableRows("SELECT * FROM Recipe_Ingredients ORDER BY R_ID"), before);
    EXPECT_EQ(tableRows(R"(SELECT "Recipe Name" FROM Recipe_Des ORDER BY R_ID)"),
              (std::vector<std::string>{"Tarte|", "Apple snack|"}));
}

TEST_F(FailedSave, FoodWizardComesBackWithItsFood) {
    w().BtnFoodsClick();
    const auto before = tableRows("SELECT * FROM FOOD_DES ORDER BY NDB_No");
    refuseWritesTo("FOOD_DES");
    ui_.answerModal(ModalResult::Ok, [this](QDialog& d) {
        auto& wz = dynamic_cast<cookvale::TDialogFood&>(d);
        wz.show();
        wz.WizardMenu->SelectWizardPage("FoodNameAndGroup");
        QTest::keyClicks(wz.DBEditFoodName, "Apricots, raw");
        auto* group = wz.DBLookupComboBoxFoodGroup;
        group->setCurrentIndex(group->findText("Fruits"));
        emit group->activated(group->currentIndex());
        wz.WizardMenu->SelectWizardPage("UsefulMeasures");
        click(wz.BtnNewMeasure);
        click(wz.BtnOk);
        wz.hide();
    });
    answerMeasure(ui_, "halves", "2", "70");
    ui_.answerMessage(Button::Ok);
    ui_.answerModal(ModalResult::Cancel, [this](QDialog& d) {
        auto& wz = dynamic_cast<cookvale::TDialogFood&>(d);
        wz.show();
        EXPECT_EQ(wz.DBEditFoodName->text(), "Apricots, raw");
        EXPECT_EQ(wz.DBLookupComboBoxFoodGroup->currentText(), "Fruits");
        EXPECT_EQ(driving::column(foods().tblWeight, "Msre_Desc"),
                  std::vector<std::string>{"halves"});
        wz.hide();
    });
    click(w().BtnNewFood);
    expectToldOnce();
    EXPECT_EQ(tableRows("SELECT * FROM FOOD_DES ORDER BY NDB_No"), before);
    EXPECT_TRUE(tableRows("SELECT * FROM WEIGHT WHERE NDB_No = 9005").empty());
    EXPECT_FALSE(foods().FoodEditOpen());
    EXPECT_FALSE(foodList().contains("Apricots, raw"));
}

std::unique_ptr<db::Statement> refusingWrites(FailedSave& f, const char* table) {
    f.refuseWritesTo(table);
    return nullptr;
}
// A reader in the middle of its rows holds the file; the commit then finds it locked.
std::unique_ptr<db::Statement> lockedAtCommit(db::Connection& other) {
    auto reading = std::make_unique<db::Statement>(other, "SELECT * FROM FOOD_DES");
    EXPECT_TRUE(reading->step());
    return reading;
}

// An edit of a food that a recipe uses writes the food and then the recipe's totals; a failure
// after the food's rows went in (the totals refused, or the database locked by a reader when
// the change is committed) must still leave the whole edit to come back and nothing stored.
struct LateFailure {
    const char* name;
    const char* told; // in the message the user gets
    std::function<std::unique_ptr<db::Statement>(FailedSave&, db::Connection&)> arrange;
};

void PrintTo(const LateFailure& c, std::ostream* os) {
    *os << c.name;
}

class FailedFoodSave : public FailedSave, public ::testing::WithParamInterface<LateFailure> {
protected:
    void arrangeFailure() {
        other_ = std::make_unique<db::Connection>((program_ / "Data" / "cookvale.db").string());
        held_ = GetParam().arrange(*this, *other_);
    }
    std::unique_ptr<db::Connection> other_;
    std::unique_ptr<db::Statement> held_; // goes before its connection
};

TEST_P(FailedFoodSave, EditOfAFoodInARecipeComesBackWhole) {
    w().BtnFoodsClick();
    const std::vector<std::string> queries = {
        "SELECT * FROM FOOD_DES ORDER BY NDB_No", "SELECT * FROM NUT_DATA ORDER BY NDB_No, Nutr_No",
        "SELECT * FROM WEIGHT ORDER BY Weight_ID", "SELECT * FROM Recipe_NUT_DATA ORDER BY ID"};
    std::vector<std::vector<std::string>> before;
    for (const auto& q : queries) before.push_back(tableRows(q));
    ASSERT_TRUE(foods().qryFoodDescDisplay.locate("NDB_No", db::Value(1001)));
    arrangeFailure();

    const auto expectEdit = [this](cookvale::TDialogFood& wz) {
        EXPECT_EQ(wz.DBEditFoodName->text(), "Butter, unsalted");
        EXPECT_EQ(driving::column(foods().tblNutrData, "Nutr_No"),
                  (std::vector<std::string>{"203", "208"}));
        EXPECT_EQ(driving::column(foods().tblWeight, "Msre_Desc"),
                  std::vector<std::string>{"tbsp"});
    };
    // What comes after OK is scripted once the wizard's own questions have been answered.
    const auto afterOk = [&] {
        ui_.answerMessage(Button::Ok);
        ui_.answerModal(ModalResult::Cancel, [&](QDialog& d) {
            auto& wz = dynamic_cast<cookvale::TDialogFood&>(d);
            wz.show();
            EXPECT_TRUE(foods().FoodEditOpen());
            expectEdit(wz);
            wz.hide();
        });
    };
    ui_.answerModal(ModalResult::Ok, [&](QDialog& d) {
        auto& wz = dynamic_cast<cookvale::TDialogFood&>(d);
        wz.show();
        wz.WizardMenu->SelectWizardPage("FoodNameAndGroup");
        typeInto(wz.DBEditFoodName, "Butter, unsalted");
        wz.WizardMenu->SelectWizardPage("NutrientValues");
        driving::chooseRow(wz.grdNutrientBy100g, "Nutr_No", 204);
        ui_.answerMessage(Button::Yes);
        click(wz.btnRemoveNutrient);
        wz.WizardMenu->SelectWizardPage("UsefulMeasures");
        driving::chooseRow(wz.grdMeasures, "Msre_Desc", "pat");
        ui_.answerMessage(Button::Yes);
        click(wz.BtnDeleteMeasure);
        click(wz.BtnOk);
        expectEdit(wz);
        wz.hide();
        afterOk();
    });
    click(w().BtnEditFood);
    held_.reset();

    EXPECT_EQ(ui_.pendingAnswers(), 0u);
    // The two questions of the removals, then the failure.
    ASSERT_EQ(ui_.messages().size(), 3);
    EXPECT_EQ(ui_.messages().back(),
              QString("Nothing was saved: %1\nWhat you entered is kept: OK tries again, Cancel "
                      "drops it.")
                  .arg(GetParam().told));
    for (std::size_t i = 0; i < queries.size(); ++i)
        EXPECT_EQ(tableRows(queries[i]), before[i]) << queries[i];
    EXPECT_FALSE(foods().FoodEditOpen());
    EXPECT_TRUE(foodList().contains("Butter, salted"));
    EXPECT_FALSE(foodList().contains("Butter, unsalted"));
    EXPECT_EQ(driving::column(foods().tblWeightDisplay, "Msre_Desc"),
              (std::vector<std::string>{"pat", "tbsp"}));
}

INSTANTIATE_TEST_SUITE_P(Roads, FailedFoodSave,
                         ::testing::Values(LateFailure{"TotalsRefused", kRefusal,
                                                       [](FailedSave& f, db::Connection&) {
                                                           f.refuseWritesTo("Recipe_NUT_DATA");
                                                           return std::unique_ptr<db::Statement>();
                                                       }},
                                           LateFailure{"LockedAtCommit", "database is locked",
                                                       [](FailedSave&, db::Connection& other) {
                                                           return lockedAtCommit(other);
                                                       }}),
                         [](const auto& p) { return std::string(p.param.name); });

// A new cuisine, recipe type or food group the database refuses is told as nothing saved, in
// the words of the food and recipe saves, and its dialog comes back with the name typed;
// nothing is stored and the tree is as it was.
struct CategoryFailure {
    const char* name;
    const char* table;
    QTreeWidgetItem* cookvale::TFormMain::*root;
    const char* newNode;
    // Makes the write fail; the statement it returns holds the file while it lives.
    std::function<std::unique_ptr<db::Statement>(FailedSave&, db::Connection&)> fail;
    const char* told;
    // Through the recipe wizard's button instead of the tree (cuisines and types only).
    QPushButton* cookvale::TDialogRecipe::*wizardButton = nullptr;
};
void PrintTo(const CategoryFailure& c, std::ostream* os) {
    *os << c.name;
}

class FailedCategorySave : public FailedSave,
                           public ::testing::WithParamInterface<CategoryFailure> {};

TEST_P(FailedCategorySave, ComesBackWithItsNameAndStoresNothing) {
    const CategoryFailure& c = GetParam();
    const std::string query = std::string("SELECT * FROM ") + c.table;
    const auto before = tableRows(query);
    QTreeWidgetItem* root = w().*c.root;
    const QStringList nodesBefore = childTexts(root);
    db::Connection other((program_ / "Data" / "cookvale.db").string());
    const auto held = c.fail(*this, other);

    const auto answerName = [this](ModalResult how, const QString& typed) {
        ui_.answerModal(how, [typed](QDialog& d) {
            d.show();
            auto* box = d.findChild<QLineEdit*>();
            ASSERT_NE(box, nullptr);
            if (!typed.isEmpty()) typeInto(box, typed);
            EXPECT_EQ(box->text(), "Thai") << "what was typed is kept";
            d.hide();
        });
    };
    // The name typed and refused, then Cancel in the dialog that comes back.
    const auto answerNames = [&] {
        answerName(ModalResult::Ok, "Thai");
        ui_.answerMessage(Button::Ok);
        answerName(ModalResult::Cancel, {});
    };
    if (c.wizardButton) {
        ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("Recipe Name", db::Value("Tarte")));
        ui_.answerModal(ModalResult::Cancel, [this, &c, &answerNames](QDialog&) {
            wizard().show();
            page("GeneralInfo");
            answerNames();
            click(wizard().*c.wizardButton);
            click(wizard().BtnCancel);
        });
        click(w().BtnEditRecipes);
    } else {
        answerNames();
        if (root == w().FoodGroupsNode)
            w().selectFoodNode(child(root, c.newNode));
        else
            w().selectRecipeNode(child(root, c.newNode));
    }

    EXPECT_EQ(ui_.pendingAnswers(), 0u);
    ASSERT_EQ(ui_.messages().size(), 1);
    EXPECT_EQ(ui_.messages()[0],
              QString("Nothing was saved: %1\nWhat you entered is kept: OK tries again, Cancel "
                      "drops it.")
                  .arg(c.told));
    EXPECT_EQ(tableRows(query), before);
    EXPECT_EQ(childTexts(root), nodesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, FailedCategorySave,
    ::testing::Values(
        CategoryFailure{
            "CuisineTableRefuses", "Recipe_Cuisine", &cookvale::TFormMain::CuisinesNode,
            "New Cuisine",
            [](FailedSave& f, db::Connection&) { return refusingWrites(f, "Recipe_Cuisine"); },
            kRefusal},
        CategoryFailure{"CuisineLockedAtCommit", "Recipe_Cuisine",
                        &cookvale::TFormMain::CuisinesNode, "New Cuisine",
                        [](FailedSave&, db::Connection& o) { return lockedAtCommit(o); },
                        "database is locked"},
        CategoryFailure{
            "TypeTableRefuses", "Recipe_Types", &cookvale::TFormMain::RecipeTypesNode,
            "New Recipe Type",
            [](FailedSave& f, db::Connection&) { return refusingWrites(f, "Recipe_Types"); },
            kRefusal},
        CategoryFailure{"TypeLockedAtCommit", "Recipe_Types", &cookvale::TFormMain::RecipeTypesNode,
                        "New Recipe Type",
                        [](FailedSave&, db::Connection& o) { return lockedAtCommit(o); },
                        "database is locked"},
        CategoryFailure{
            "GroupTableRefuses", "FD_GROUP", &cookvale::TFormMain::FoodGroupsNode, "New Food Group",
            [](FailedSave& f, db::Connection&) { return refusingWrites(f, "FD_GROUP"); }, kRefusal},
        CategoryFailure{"GroupLockedAtCommit", "FD_GROUP", &cookvale::TFormMain::FoodGroupsNode,
                        "New Food Group",
                        [](FailedSave&, db::Connection& o) { return lockedAtCommit(o); },
                        "database is locked"},
        CategoryFailure{
            "WizardCuisineTableRefuses", "Recipe_Cuisine", &cookvale::TFormMain::CuisinesNode,
            "New Cuisine",
            [](FailedSave& f, db::Connection&) { return refusingWrites(f, "Recipe_Cuisine"); },
            kRefusal, &cookvale::TDialogRecipe::btnNewCuisine},
        CategoryFailure{"WizardTypeLockedAtCommit", "Recipe_Types",
                        &cookvale::TFormMain::RecipeTypesNode, "New Recipe Type",
                        [](FailedSave&, db::Connection& o) { return lockedAtCommit(o); },
                        "database is locked", &cookvale::TDialogRecipe::btnNewType}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(FailedSave, NewSavedSearchComesBackWithItsName) {
    refuseWritesTo("R_AdvancedSearch");
    const auto answerName = [this](ModalResult how, const QString& typed) {
        ui_.answerModal(how, [typed](QDialog& d) {
            auto& rules = dynamic_cast<cookvale::TDialogRecipeAdvancedSearch&>(d);
            rules.show();
            if (!typed.isEmpty()) typeInto(rules.dbedtRuleGroupName, typed);
            EXPECT_EQ(rules.dbedtRuleGroupName->text(), "Light");
            rules.hide();
        });
    };
    answerName(ModalResult::Ok, "Light");
    ui_.answerMessage(Button::Ok);
    answerName(ModalResult::Cancel, {});
    w().selectRecipeNode(child(w().RecipeAdvancedSearchNode, "New Search"));
    expectToldOnce();
    EXPECT_TRUE(tableRows("SELECT * FROM R_AdvancedSearch").empty());
    EXPECT_EQ(childTexts(w().RecipeAdvancedSearchNode),
              (QStringList{"New Search", "Edit Advanced Search"}));
}

TEST_F(FailedSave, PreferenceComesBackWithItsNutrients) {
    refuseWritesTo("Nutr_Preference");
    ui_.answerModal(ModalResult::Ok, [](QDialog& d) {
        auto& p = dynamic_cast<cookvale::TDialogPreference&>(d);
        p.show();
        driving::chooseRow(p.DBGrid1, "Nutr_No", 208);
        click(p.btnAddNutrient);
        p.hide();
    });
    ui_.answerMessage(Button::Ok);
    ui_.answerModal(ModalResult::Cancel, [this](QDialog& d) {
        d.show();
        EXPECT_EQ(driving::column(foods().tblNutrPref, "Nutr_No"), std::vector<std::string>{"208"});
        d.hide();
    });
    click(w().btnPreference);
    expectToldOnce();
    EXPECT_TRUE(tableRows("SELECT * FROM Nutr_Preference").empty());
    EXPECT_TRUE(foods().tblNutrPref.isEmpty());
    EXPECT_FALSE(foods().tblNutrPref.hasPendingChanges());
}

} // namespace
