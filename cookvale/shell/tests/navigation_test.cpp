// SPDX-License-Identifier: MIT
// The navigation trees: their nodes, what selecting each kind of node does, the commands behind
// the "New ..." and "Edit ..." nodes, and how nodes are drawn.
#include "main_fixture.h"

#include "Navigation.h"
#include "db/sqlite.h"
#include "ui/dataaware.h"

#include <QLabel>
#include <QTest>
#include <QStyleOptionViewItem>

#include <functional>

namespace nav = cookvale::nav;
using cookvale::TFormMain;
using ui::Button;
using ui::ModalResult;

TEST_F(MainFixture, TreesHaveTheirFixedNodesAndTheCategories) {
    openMain();
    QStringList roots;
    for (int i = 0; i < w().TreeViewFoods->topLevelItemCount(); ++i)
        roots << w().TreeViewFoods->topLevelItem(i)->text(0);
    EXPECT_EQ(roots,
              (QStringList{"Food Groups", "View All Foods", "Simple Search", "Advanced Search"}));
    EXPECT_EQ(childTexts(w().FoodGroupsNode),
              (QStringList{"New Food Group", "Edit Food Groups", "Dairy", "Fruits"}));
    EXPECT_EQ(w().ViewAllFoodsNode->childCount(), 0);
    // No history: no "Clear Search History".
    EXPECT_EQ(childTexts(w().FoodSimpleSearchNode), QStringList{"New Search"});
    EXPECT_EQ(childTexts(w().FoodAdvancedSearchNode),
              (QStringList{"New Search", "Edit Advanced Search"}));

    roots.clear();
    for (int i = 0; i < w().TreeViewRecipes->topLevelItemCount(); ++i)
        roots << w().TreeViewRecipes->topLevelItem(i)->text(0);
    EXPECT_EQ(roots, (QStringList{"Cuisines", "Recipes Types", "View All Recipes", "Simple Search",
                                  "Advanced Search"}));
    EXPECT_EQ(childTexts(w().CuisinesNode),
              (QStringList{"New Cuisine", "Edit Cuisines", "French"}));
    EXPECT_EQ(childTexts(w().RecipeTypesNode),
              (QStringList{"New Recipe Type", "Edit Recipe Type", "Dessert", "Snack"}));
    EXPECT_EQ(childTexts(w().RecipeSimpleSearchNode), QStringList{"New Search"});
}

TEST_F(MainFixture, ListNodesFillTheListsAndNameThem) {
    openMain();
    w().selectFoodNode(child(w().FoodGroupsNode, "Fruits"));
    EXPECT_EQ(w().LabelHeaderDescriptionFood->text(), "Food Group: Fruits");
    EXPECT_EQ(foodList(), (QStringList{"Apples, frozen, raw", "Apples, raw"}));
    EXPECT_EQ(w().PreviousFoodNode, child(w().FoodGroupsNode, "Fruits"));

    w().selectRecipeNode(child(w().RecipeTypesNode, "Dessert"));
    EXPECT_EQ(w().LabelHeaderDescriptionRecipes->text(), "Recipes Types: Dessert");
    EXPECT_EQ(recipeList(), QStringList{"Tarte"});
    w().selectRecipeNode(child(w().CuisinesNode, "French"));
    EXPECT_EQ(w().LabelHeaderDescriptionRecipes->text(), "Cuisines: French");
    EXPECT_EQ(recipeList(), (QStringList{"Apple snack", "Tarte"}));

    // Other roots do nothing.
    w().selectFoodNode(w().FoodGroupsNode);
    EXPECT_EQ(w().LabelHeaderDescriptionFood->text(), "Food Group: Fruits");
    EXPECT_EQ(foodList().size(), 2);
    EXPECT_EQ(w().PreviousFoodNode, w().FoodGroupsNode);
    EXPECT_TRUE(ui_.shown().empty());
}

TEST_F(MainFixture, ReselectingTheSelectedNodeRunsItAgain) {
    openMain();
    QTreeWidgetItem* fruits = child(w().FoodGroupsNode, "Fruits");
    w().selectFoodNode(fruits);
    foods().ShowAllFoods();
    w().selectFoodNode(fruits);
    EXPECT_EQ(foodList().size(), 2);
}

TEST_F(MainFixture, NewSimpleSearchSelectsTheFreshKeyword) {
    openMain();
    foods().AddSimpleSearchKeyword("cheese");
    ui_.answerModal(ModalResult::Ok, [this](QDialog&) { foods().AddSimpleSearchKeyword("apple"); });
    w().selectFoodNode(child(w().FoodSimpleSearchNode, "New Search"));

    ASSERT_EQ(ui_.shown().size(), 1u);
    EXPECT_EQ(ui_.shown()[0].kind, ui::ScriptedUiServices::Kind::Modal);
    EXPECT_EQ(childTexts(w().FoodSimpleSearchNode),
              (QStringList{"New Search", "Clear Search History", "apple", "cheese"}));
    EXPECT_EQ(w().TreeViewFoods->currentItem(), w().FoodSimpleSearchNode->child(2));
    EXPECT_EQ(w().PreviousFoodNode, w().FoodSimpleSearchNode->child(2));
    EXPECT_EQ(w().LabelHeaderDescriptionFood->text(), "Simple Search : apple");
    EXPECT_EQ(foodList(), (QStringList{"Apples, frozen, raw", "Apples, raw"}));

    // The recipe tree works the same way.
    ui_.answerModal(ModalResult::Ok,
                    [this](QDialog&) { recipes().AddSimpleSearchKeyword("tart"); });
    w().selectRecipeNode(child(w().RecipeSimpleSearchNode, "New Search"));
    EXPECT_EQ(childTexts(w().RecipeSimpleSearchNode),
              (QStringList{"New Search", "Clear Search History", "tart"}));
    EXPECT_EQ(w().TreeViewRecipes->currentItem(), w().RecipeSimpleSearchNode->child(2));
    EXPECT_EQ(w().LabelHeaderDescriptionRecipes->text(), "Simple Search : tart");
    EXPECT_EQ(recipeList(), QStringList{"Tarte"});
}

// The same command started by the mouse: the press that selects "New Search" also runs it,
// and the row highlighted afterwards is the keyword whose results are listed.
TEST_F(MainFixture, ClickedCommandNodeLeavesTheHighlightOnTheNodeItSelected) {
    openMain();
    w().show();
    w().BtnFoodsClick();
    QTreeWidget& tree = *w().TreeViewFoods;
    tree.expandItem(w().FoodSimpleSearchNode);
    QApplication::processEvents();
    ui_.answerModal(ModalResult::Ok, [this](QDialog&) { foods().AddSimpleSearchKeyword("apple"); });
    QTreeWidgetItem* newSearch = child(w().FoodSimpleSearchNode, "New Search");
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(newSearch).center());

    QTreeWidgetItem* apple = child(w().FoodSimpleSearchNode, "apple");
    ASSERT_NE(apple, nullptr);
    EXPECT_EQ(tree.currentItem(), apple);
    EXPECT_EQ(tree.selectedItems(), QList<QTreeWidgetItem*>{apple});
    EXPECT_EQ(w().LabelHeaderDescriptionFood->text(), "Simple Search : apple");

    // A new group lands at the end of the groups, out of sight in a short tree: it is
    // scrolled into view.
    tree.collapseItem(w().FoodSimpleSearchNode);
    tree.setFixedHeight(3 * tree.visualItemRect(w().FoodGroupsNode).height());
    tree.scrollToTop();
    QApplication::processEvents();
    // Opening a root with its arrow selects nothing and scrolls nowhere.
    const QRect groups = tree.visualItemRect(w().FoodGroupsNode);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      QPoint(groups.left() - 10, groups.center().y()));
    ASSERT_TRUE(w().FoodGroupsNode->isExpanded());
    EXPECT_EQ(tree.currentItem(), apple);
    EXPECT_EQ(tree.visualItemRect(w().FoodGroupsNode), groups);
    ui_.answerModal(ModalResult::Ok, [this](QDialog&) {
        foods().tblFoodGroups.setValue("FdGrp_Desc", db::Value("Snacks"));
    });
    QTreeWidgetItem* newGroup = child(w().FoodGroupsNode, "New Food Group");
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(newGroup).center());
    QTreeWidgetItem* snacks = child(w().FoodGroupsNode, "Snacks");
    ASSERT_NE(snacks, nullptr);
    EXPECT_EQ(tree.selectedItems(), QList<QTreeWidgetItem*>{snacks});
    EXPECT_TRUE(tree.viewport()->rect().contains(tree.visualItemRect(snacks)));
}

TEST_F(MainFixture, NewSimpleSearchWithoutAKeywordOpensTheRoot) {
    openMain();
    ui_.answerModal(ModalResult::Ok); // the dialog stored nothing
    w().selectFoodNode(child(w().FoodSimpleSearchNode, "New Search"));
    EXPECT_EQ(w().TreeViewFoods->currentItem(), w().FoodSimpleSearchNode);
    EXPECT_TRUE(w().FoodSimpleSearchNode->isExpanded());
    EXPECT_EQ(w().LabelHeaderDescriptionFood->text(), "View All Foods");
}

TEST_F(MainFixture, ClearSearchHistory) {
    openMain(false);
    foods().AddSimpleSearchKeyword("apple");
    w().FormShow();
    w().selectFoodNode(child(w().FoodSimpleSearchNode, "apple"));
    ASSERT_EQ(w().LabelHeaderDescriptionFood->text(), "Simple Search : apple");

    ui_.answerMessage(Button::No);
    w().selectFoodNode(child(w().FoodSimpleSearchNode, "Clear Search History"));
    ASSERT_EQ(ui_.shown().size(), 1u);
    EXPECT_EQ(ui_.shown()[0].caption, "WARNING");
    EXPECT_EQ(ui_.shown()[0].text, "Are you sure you want to clear all the Search History");
    EXPECT_EQ(w().TreeViewFoods->currentItem(), w().FoodSimpleSearchNode);
    EXPECT_EQ(w().PreviousFoodNode, w().FoodSimpleSearchNode);
    EXPECT_EQ(w().LabelHeaderDescriptionFood->text(),
              "Simple Search : apple"); // the root does nothing
    EXPECT_EQ(childTexts(w().FoodSimpleSearchNode),
              (QStringList{"New Search", "Clear Search History", "apple"}));

    ui_.answerMessage(Button::Yes);
    w().selectFoodNode(child(w().FoodSimpleSearchNode, "Clear Search History"));
    EXPECT_EQ(childTexts(w().FoodSimpleSearchNode), QStringList{"New Search"});
    EXPECT_TRUE(foods().GetSimpleSearchKeywords().empty());
    EXPECT_EQ(w().TreeViewFoods->currentItem(), w().FoodSimpleSearchNode);
    EXPECT_EQ(w().PreviousFoodNode, w().FoodSimpleSearchNode);
}

TEST_F(MainFixture, NewFoodGroupIsStoredAndSelected) {
    openMain();
    ui_.answerModal(ModalResult::Ok, [this](QDialog&) {
        foods().tblFoodGroups.setValue("FdGrp_Desc", db::Value("Snacks"));
    });
    w().selectFoodNode(child(w().FoodGroupsNode, "New Food Group"));
    EXPECT_EQ(childTexts(w().FoodGroupsNode),
              (QStringList{"New Food Group", "Edit Food Groups", "Dairy", "Fruits", "Snacks"}));
    EXPECT_EQ(w().TreeViewFoods->currentItem()->text(0), "Snacks");
    EXPECT_EQ(w().LabelHeaderDescriptionFood->text(), "Food Group: Snacks");
    EXPECT_TRUE(foodList().isEmpty());
    EXPECT_FALSE(foods().tblFoodGroups.hasPendingChanges());
    db::Connection c((program_ / "Data" / "cookvale.db").string());
    db::Statement count(c, "SELECT COUNT(*) FROM FD_GROUP WHERE FdGrp_Desc = ?");
    count.bindAll(std::string("Snacks"));
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.getInt(0), 1);
}

TEST_F(MainFixture, NewRecipeTypeAndCuisineAreStoredAndSelected) {
    openMain();
    ui_.answerModal(ModalResult::Ok, [this](QDialog&) {
        recipes().tblRecipeTypes.setValue("Recipe Type", db::Value("Brunch"));
    });
    w().selectRecipeNode(child(w().RecipeTypesNode, "New Recipe Type"));
    EXPECT_EQ(w().TreeViewRecipes->currentItem()->text(0), "Brunch");
    EXPECT_EQ(w().LabelHeaderDescriptionRecipes->text(), "Recipes Types: Brunch");
    EXPECT_FALSE(recipes().tblRecipeTypes.hasPendingChanges());

    ui_.answerModal(ModalResult::Ok, [this](QDialog&) {
        recipes().tblRecipeCuisine.setValue("Cuisine", db::Value("Thai"));
    });
    w().selectRecipeNode(child(w().CuisinesNode, "New Cuisine"));
    EXPECT_EQ(childTexts(w().CuisinesNode),
              (QStringList{"New Cuisine", "Edit Cuisines", "French", "Thai"}));
    EXPECT_EQ(w().LabelHeaderDescriptionRecipes->text(), "Cuisines: Thai");
    EXPECT_TRUE(recipeList().isEmpty());
}

TEST_F(MainFixture, NewAdvancedSearchIsStoredAndRun) {
    openMain();
    ui_.answerModal(ModalResult::Ok, [this](QDialog&) {
        foods().tblAdvancedSearch.setValue("S_NAME", db::Value("Fruit"));
    });
    w().selectFoodNode(child(w().FoodAdvancedSearchNode, "New Search"));
    EXPECT_EQ(childTexts(w().FoodAdvancedSearchNode),
              (QStringList{"New Search", "Edit Advanced Search", "Fruit"}));
    EXPECT_EQ(w().TreeViewFoods->currentItem()->text(0), "Fruit");
    EXPECT_EQ(w().LabelHeaderDescriptionFood->text(), "Advanced Search : Fruit");
    EXPECT_FALSE(foods().tblAdvancedSearch.hasPendingChanges());
}

// Every command node that is cancelled goes back to the node selected before it, which runs
// that node's list again, and leaves no pending change behind.
struct CancelCase {
    const char* name;
    bool recipeTree;
    const char* root;
    const char* node;
};

class CancelledCommand : public MainFixture, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledCommand, ReturnsToThePreviousNode) {
    const CancelCase& c = GetParam();
    openMain();
    QTreeWidget* tree = c.recipeTree ? w().TreeViewRecipes : w().TreeViewFoods;
    auto rootNamed = [&](const QString& text) -> QTreeWidgetItem* {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == text) return tree->topLevelItem(i);
        return nullptr;
    };
    auto select = [&](QTreeWidgetItem* n) {
        c.recipeTree ? w().selectRecipeNode(n) : w().selectFoodNode(n);
    };
    QTreeWidgetItem* list =
        c.recipeTree ? child(w().RecipeTypesNode, "Dessert") : child(w().FoodGroupsNode, "Fruits");
    select(list);
    // Something else changed the list meanwhile: only a re-run brings it back.
    c.recipeTree ? recipes().ShowAllRecipes() : foods().ShowAllFoods();

    ui_.answerModal(ModalResult::Cancel);
    QTreeWidgetItem* root = rootNamed(c.root);
    ASSERT_NE(root, nullptr);
    select(child(root, c.node));

    ASSERT_EQ(ui_.shown().size(), 1u);
    EXPECT_EQ(tree->currentItem(), list);
    EXPECT_EQ(c.recipeTree ? w().PreviousRecipeNode : w().PreviousFoodNode, list);
    if (c.recipeTree)
        EXPECT_EQ(recipeList(), QStringList{"Tarte"});
    else
        EXPECT_EQ(foodList().size(), 2);
    for (db::Cursor* cursor : {static_cast<db::Cursor*>(&foods().tblFoodGroups),
                               static_cast<db::Cursor*>(&foods().tblAdvancedSearch),
                               static_cast<db::Cursor*>(&recipes().tblRecipeTypes),
                               static_cast<db::Cursor*>(&recipes().tblRecipeCuisine),
                               static_cast<db::Cursor*>(&recipes().tblAdvancedSearch)}) {
        EXPECT_FALSE(cursor->hasPendingChanges()) << cursor->name();
        EXPECT_EQ(cursor->state(), db::Cursor::State::Browse) << cursor->name();
    }
    EXPECT_EQ(childTexts(w().FoodGroupsNode).size(), 4);
    EXPECT_EQ(childTexts(w().RecipeTypesNode).size(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CancelledCommand,
    ::testing::Values(
        CancelCase{"NewFoodGroup", false, "Food Groups", "New Food Group"},
        CancelCase{"EditFoodGroups", false, "Food Groups", "Edit Food Groups"},
        CancelCase{"NewFoodSimpleSearch", false, "Simple Search", "New Search"},
        CancelCase{"NewFoodAdvancedSearch", false, "Advanced Search", "New Search"},
        CancelCase{"EditFoodAdvancedSearch", false, "Advanced Search", "Edit Advanced Search"},
        CancelCase{"NewRecipeType", true, "Recipes Types", "New Recipe Type"},
        CancelCase{"EditRecipeTypes", true, "Recipes Types", "Edit Recipe Type"},
        CancelCase{"NewCuisine", true, "Cuisines", "New Cuisine"},
        CancelCase{"EditCuisines", true, "Cuisines", "Edit Cuisines"},
        CancelCase{"NewRecipeSimpleSearch", true, "Simple Search", "New Search"},
        CancelCase{"NewRecipeAdvancedSearch", true, "Advanced Search", "New Search"},
        CancelCase{"EditRecipeAdvancedSearch", true, "Advanced Search", "Edit Advanced Search"}),
    [](const ::testing::TestParamInfo<CancelCase>& p) { return std::string(p.param.name); });

TEST_F(MainFixture, EditFoodGroupsOkAppliesAndSelectsTheCurrentGroup) {
    openMain();
    ui_.answerModal(ModalResult::Ok, [this](QDialog&) {
        auto& g = foods().tblFoodGroups;
        ASSERT_TRUE(g.locate("FdGrp_Desc", db::Value("Dairy")));
        g.edit();
        g.setValue("FdGrp_Desc", db::Value("Dairy and Egg"));
        g.post();
    });
    w().selectFoodNode(child(w().FoodGroupsNode, "Edit Food Groups"));
    EXPECT_EQ(childTexts(w().FoodGroupsNode),
              (QStringList{"New Food Group", "Edit Food Groups", "Dairy and Egg", "Fruits"}));
    EXPECT_EQ(w().LabelHeaderDescriptionFood->text(), "Food Group: Dairy and Egg");
    EXPECT_EQ(foodList(), (QStringList{"Butter, salted", "Cheese, raw milk"}));
    EXPECT_FALSE(foods().tblFoodGroups.hasPendingChanges());
}

// ---- Drawing --------------------------------------------------------------------------------------

TEST(NodeLook, ByTextAndLevel) {
    struct Case {
        const char* text;
        bool root;
        bool bold;
        QColor colour;
    } cases[] = {
        {"Food Groups", true, true, QColor(0, 0, 128)},
        {"Anything", true, true, QColor(0, 0, 128)},
        {"New Search", false, true, QColor(0, 128, 0)},
        {"New Food Group", false, true, QColor(0, 128, 0)},
        {"New Recipe Type", false, true, QColor(0, 128, 0)},
        {"New Cuisine", false, true, QColor(0, 128, 0)},
        {"Edit Food Groups", false, true, QColor(128, 0, 128)},
        {"Clear Search History", false, true, QColor(128, 0, 128)},
        {"Edit Advanced Search", false, true, QColor(128, 0, 128)},
        {"Edit Recipe Type", false, true, QColor(128, 0, 128)},
        {"Edit Cuisines", false, true, QColor(128, 0, 128)},
        {"Dairy", false, false, QColor()},
        {"new search", false, false, QColor()},
    };
    for (const auto& c : cases) {
        const nav::NodeLook look = nav::nodeLook(c.text, c.root);
        EXPECT_EQ(look.bold, c.bold) << c.text;
        EXPECT_EQ(look.colour, c.colour) << c.text;
    }
}

TEST_F(MainFixture, SelectedNodeInTheFocusedTreeKeepsTheSelectionColours) {
    openMain();
    auto* delegate = static_cast<nav::NodeDelegate*>(w().TreeViewFoods->itemDelegate());
    const QModelIndex root = w().TreeViewFoods->model()->index(0, 0);
    QStyleOptionViewItem plain;
    plain.state = QStyle::State_Enabled;
    delegate->initStyleOption(&plain, root);
    EXPECT_TRUE(plain.font.bold());
    EXPECT_EQ(plain.palette.color(QPalette::Text), QColor(0, 0, 128));

    QStyleOptionViewItem focused;
    focused.state = QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_HasFocus;
    const QColor system = focused.palette.color(QPalette::HighlightedText);
    delegate->initStyleOption(&focused, root);
    EXPECT_EQ(focused.palette.color(QPalette::HighlightedText), system);
}

// A saved search that cannot run says so once and leaves the tree, the header and the list on
// the node before it; a later cancelled command goes back there, not to the failed search.
class FailingSearch : public MainFixture {
protected:
    void sampleData() override {
        MainFixture::sampleData();
        rows(R"(INSERT INTO FD_AdvancedSearch (SID, S_NAME) VALUES (1, 'Bad protein');
                INSERT INTO FD_AdvancedSearchRules (Field, Condition, RValue, SID) VALUES ('Protein', '>', 'abc', 1);
                INSERT INTO R_AdvancedSearch (SID, S_NAME) VALUES (1, 'Bad protein');
                INSERT INTO R_AdvancedSearchRules (Field, Condition, RValue, SID) VALUES ('Protein', '>', 'abc', 1);)");
    }
};

TEST_F(FailingSearch, FallsBackToTheNodeBefore) {
    openMain();
    struct Side {
        const char* name;
        QTreeWidget* tree;
        QTreeWidgetItem* list;
        QTreeWidgetItem* search;
        QTreeWidgetItem* newCategory;
        QLabel* header;
        QString listHeader;
        std::function<void(QTreeWidgetItem*)> select;
        std::function<QStringList()> rows;
        QTreeWidgetItem* TFormMain::*previous;
    } sides[] = {
        {"foods", w().TreeViewFoods, child(w().FoodGroupsNode, "Fruits"),
         child(w().FoodAdvancedSearchNode, "Bad protein"),
         child(w().FoodGroupsNode, "New Food Group"), w().LabelHeaderDescriptionFood,
         "Food Group: Fruits", [this](QTreeWidgetItem* n) { w().selectFoodNode(n); },
         [this] { return foodList(); }, &TFormMain::PreviousFoodNode},
        {"recipes", w().TreeViewRecipes, child(w().RecipeTypesNode, "Dessert"),
         child(w().RecipeAdvancedSearchNode, "Bad protein"), child(w().CuisinesNode, "New Cuisine"),
         w().LabelHeaderDescriptionRecipes, "Recipes Types: Dessert",
         [this](QTreeWidgetItem* n) { w().selectRecipeNode(n); }, [this] { return recipeList(); },
         &TFormMain::PreviousRecipeNode},
    };
    for (auto& s : sides) {
        SCOPED_TRACE(s.name);
        s.select(s.list);
        const QStringList before = s.rows();
        ASSERT_FALSE(before.isEmpty());
        EXPECT_THROW(s.select(s.search), db::Error);
        EXPECT_EQ(s.tree->currentItem(), s.list);
        EXPECT_EQ(s.header->text(), s.listHeader);
        EXPECT_EQ(s.rows(), before);
        EXPECT_EQ(w().*s.previous, s.list);
        // A cancelled command returns to the list node, with no second error.
        ui_.answerModal(ModalResult::Cancel);
        EXPECT_NO_THROW(s.select(s.newCategory));
        EXPECT_EQ(s.tree->currentItem(), s.list);
        EXPECT_EQ(s.rows(), before);
    }
}

// Lists sort as a person reads, whatever the case of the names.
TEST_F(MainFixture, ListsSortWithoutRegardToCase) {
    openMain();
    rows(
        R"(INSERT INTO FOOD_DES VALUES (1010, 100, 'BURGER KING, burger'), (1011, 100, 'Babyfood, apple');
            INSERT INTO Recipe_Des (R_ID, "Recipe Name", Cuisine_ID) VALUES (7, 'APPLE PIE', 1), (8, 'apricot jam', 1);)");
    w().selectFoodNode(w().ViewAllFoodsNode);
    w().selectRecipeNode(w().ViewAllRecipesNode);
    EXPECT_EQ(foodList(),
              (QStringList{"Apples, frozen, raw", "Apples, raw", "Babyfood, apple",
                           "BURGER KING, burger", "Butter, salted", "Cheese, raw milk"}));
    EXPECT_EQ(w().DBGridFoodDesc->model().index(3, 0).data().toString(), "BURGER KING, burger");
    EXPECT_EQ(recipeList(), (QStringList{"APPLE PIE", "Apple snack", "apricot jam", "Tarte"}));
    w().selectFoodNode(child(w().FoodGroupsNode, "Dairy"));
    EXPECT_EQ(foodList(), (QStringList{"Babyfood, apple", "BURGER KING, burger", "Butter, salted",
                                       "Cheese, raw milk"}));
}
