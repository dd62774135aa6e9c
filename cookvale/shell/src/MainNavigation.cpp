// SPDX-License-Identifier: MIT
// The navigation trees of the main window: building them, what each node does when it is
// selected, and the commands behind the "New ..." and "Edit ..." nodes.
#include "Main.h"

#include "Navigation.h"

#include "dialogs/DialogFoodAdvancedSearch.h"
#include "dialogs/DialogFoodAdvancedSearchList.h"
#include "dialogs/DialogFoodGroupEdit.h"
#include "dialogs/DialogFoodGroups.h"
#include "dialogs/DialogFoodSimpleSearch.h"
#include "dialogs/DialogRecipeAdvancedSearch.h"
#include "dialogs/DialogRecipeAdvancedSearchList.h"
#include "dialogs/DialogRecipeCuisineEdit.h"
#include "dialogs/DialogRecipeCuisines.h"
#include "dialogs/DialogRecipeSimpleSearch.h"
#include "dialogs/DialogRecipeTypeEdit.h"
#include "dialogs/DialogRecipeTypes.h"
#include "dialogs/DialogSet.h"
#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"
#include "ui/uiservices.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace cookvale {

namespace {

QString text(const db::Cursor& c, const char* field) { return QString::fromStdString(c.value(field).asText()); }

// Sets `previous` to the tree's selection when the selection change it belongs to ends, also
// when its action fails.
class RememberSelection {
public:
    RememberSelection(QTreeWidget& tree, QTreeWidgetItem*& previous) : tree_(tree), previous_(previous) {}
    ~RememberSelection() { previous_ = tree_.currentItem(); }
    RememberSelection(const RememberSelection&) = delete;
    RememberSelection& operator=(const RememberSelection&) = delete;

private:
    QTreeWidget& tree_;
    QTreeWidgetItem*& previous_;
};

// A node whose action failed does not stay selected: the tree, the header and the list go back to
// the node selected before it (or to the "View All" node), and that node is the one remembered,
// so a later cancelled command does not meet the same error again. The error itself goes on.
template <typename Action>
void fallBack(QTreeWidget& tree, QTreeWidgetItem* failed, QTreeWidgetItem* before, QTreeWidgetItem* viewAll,
              QTreeWidgetItem*& previous, Action action) {
    QTreeWidgetItem* target = before && before != failed ? before : viewAll;
    if (!target || target == failed) return;
    {
        const QSignalBlocker block(&tree);
        tree.setCurrentItem(target);
    }
    previous = target;
    try {
        action(target);
    } catch (...) {
        // The first error is the one the user is told about.
    }
}

// Runs the node's action and remembers the node; a failed action falls back (see above).
template <typename Action>
void runNode(QTreeWidget& tree, QTreeWidgetItem* node, QTreeWidgetItem*& previous, QTreeWidgetItem* viewAll,
             Action action) {
    QTreeWidgetItem* const before = previous;
    try {
        const RememberSelection remember(tree, previous);
        action(node);
    } catch (...) {
        fallBack(tree, node, before, viewAll, previous, action);
        throw;
    }
}

void select(QTreeWidget& tree, QTreeWidgetItem* node, void (TFormMain::*change)(QTreeWidgetItem*), TFormMain& w) {
    if (!node) return;
    // Selecting the selected node again is no change for the tree, but its action runs again.
    if (tree.currentItem() == node) (w.*change)(node);
    else tree.setCurrentItem(node);
}

} // namespace

void TFormMain::selectFoodNode(QTreeWidgetItem* node) {
    select(*TreeViewFoods, node, &TFormMain::TreeViewFoodsChange, *this);
}

void TFormMain::selectRecipeNode(QTreeWidgetItem* node) {
    select(*TreeViewRecipes, node, &TFormMain::TreeViewRecipesChange, *this);
}

// ---- Building ---------------------------------------------------------------------------------

void TFormMain::buildFoodTree() {
    {
        const QSignalBlocker block(TreeViewFoods);
        TreeViewFoods->clear();
        PreviousFoodNode = nullptr;
        FoodGroupsNode = nav::addRoot(*TreeViewFoods, nav::kFoodGroups, nav::foodGroupChildren(foods_.GetFoodGroupNames()));
        ViewAllFoodsNode = nav::addRoot(*TreeViewFoods, nav::kViewAllFoods);
        FoodSimpleSearchNode = nav::addRoot(*TreeViewFoods, nav::kSimpleSearch,
                                            nav::simpleSearchChildren(foods_.GetSimpleSearchKeywords()));
        FoodAdvancedSearchNode = nav::addRoot(*TreeViewFoods, nav::kAdvancedSearch,
                                              nav::advancedSearchChildren(foods_.GetAdvancedSearchNames()));
    }
}

void TFormMain::buildRecipeTree() {
    {
        const QSignalBlocker block(TreeViewRecipes);
        TreeViewRecipes->clear();
        PreviousRecipeNode = nullptr;
        CuisinesNode = nav::addRoot(*TreeViewRecipes, nav::kCuisines, nav::cuisineChildren(recipes_.GetCuisineNames()));
        RecipeTypesNode =
            nav::addRoot(*TreeViewRecipes, nav::kRecipesTypes, nav::typeChildren(recipes_.GetRecipeTypeNames()));
        ViewAllRecipesNode = nav::addRoot(*TreeViewRecipes, nav::kViewAllRecipes);
        RecipeSimpleSearchNode = nav::addRoot(*TreeViewRecipes, nav::kSimpleSearch,
                                              nav::simpleSearchChildren(recipes_.GetSimpleSearchKeywords()));
        RecipeAdvancedSearchNode = nav::addRoot(*TreeViewRecipes, nav::kAdvancedSearch,
                                                nav::advancedSearchChildren(recipes_.GetAdvancedSearchNames()));
    }
}

void TFormMain::rebuildFoodGroups() {
    nav::replaceChildren(*TreeViewFoods, *FoodGroupsNode, nav::foodGroupChildren(foods_.GetFoodGroupNames()),
                         PreviousFoodNode);
}
void TFormMain::rebuildFoodKeywords() {
    nav::replaceChildren(*TreeViewFoods, *FoodSimpleSearchNode,
                         nav::simpleSearchChildren(foods_.GetSimpleSearchKeywords()), PreviousFoodNode);
}
void TFormMain::rebuildFoodSearches() {
    nav::replaceChildren(*TreeViewFoods, *FoodAdvancedSearchNode,
                         nav::advancedSearchChildren(foods_.GetAdvancedSearchNames()), PreviousFoodNode);
}
void TFormMain::rebuildCuisines() {
    nav::replaceChildren(*TreeViewRecipes, *CuisinesNode, nav::cuisineChildren(recipes_.GetCuisineNames()),
                         PreviousRecipeNode);
}
void TFormMain::rebuildTypes() {
    nav::replaceChildren(*TreeViewRecipes, *RecipeTypesNode, nav::typeChildren(recipes_.GetRecipeTypeNames()),
                         PreviousRecipeNode);
}
void TFormMain::rebuildRecipeKeywords() {
    nav::replaceChildren(*TreeViewRecipes, *RecipeSimpleSearchNode,
                         nav::simpleSearchChildren(recipes_.GetSimpleSearchKeywords()), PreviousRecipeNode);
}
void TFormMain::rebuildRecipeSearches() {
    nav::replaceChildren(*TreeViewRecipes, *RecipeAdvancedSearchNode,
                         nav::advancedSearchChildren(recipes_.GetAdvancedSearchNames()), PreviousRecipeNode);
}

// ---- Food tree ------------------------------------------------------------------------------

void TFormMain::TreeViewFoodsChange(QTreeWidgetItem* node) {
    runNode(*TreeViewFoods, node, PreviousFoodNode, ViewAllFoodsNode, [this](QTreeWidgetItem* n) { foodNodeAction(n); });
}

void TFormMain::foodNodeAction(QTreeWidgetItem* node) {
    // The node may go away with a rebuild below: only its texts are used.
    const QString name = node->text(0);
    if (!node->parent()) {
        if (name == nav::kViewAllFoods) {
            foods_.ShowAllFoods();
            LabelHeaderDescriptionFood->setText("View All Foods");
        }
        return;
    }
    const QString parent = node->parent()->text(0);
    if (parent == nav::kFoodGroups) {
        if (name == nav::kNewFoodGroup) newFoodGroup();
        else if (name == nav::kEditFoodGroups) editFoodGroups();
        else {
            foods_.ShowFoodsOfGroup(name.toStdString());
            LabelHeaderDescriptionFood->setText("Food Group: " + name);
        }
    } else if (parent == nav::kSimpleSearch) {
        if (name == nav::kNewSearch) newFoodSimpleSearch();
        else if (name == nav::kClearSearchHistory) clearFoodSearchHistory();
        else {
            foods_.RunSimpleSearch(name.toStdString());
            LabelHeaderDescriptionFood->setText("Simple Search : " + name);
        }
    } else if (parent == nav::kAdvancedSearch) {
        if (name == nav::kNewSearch) newFoodAdvancedSearch();
        else if (name == nav::kEditAdvancedSearch) editFoodAdvancedSearches();
        else {
            foods_.RunAdvancedSearch(name.toStdString());
            LabelHeaderDescriptionFood->setText("Advanced Search : " + name);
        }
    }
}

void TFormMain::newFoodGroup() {
    foods_.BeginNewFoodGroup();
    const EditEnd end = endOf(showOrAbandon(*dialogs().DialogFoodGroupEdit, [this] { foods_.EndFoodGroupEdit(EditEnd::Cancel); }));
    const QString group = text(foods_.tblFoodGroups, "FdGrp_Desc");
    foods_.EndFoodGroupEdit(end);
    if (end == EditEnd::Ok) {
        rebuildFoodGroups();
        selectFoodNode(nav::childNamed(*FoodGroupsNode, group));
    } else {
        selectFoodNode(PreviousFoodNode);
    }
}

void TFormMain::editFoodGroups() {
    const EditEnd end = endOf(showOrAbandon(*dialogs().DialogFoodGroups, [this] { foods_.EndFoodGroupEdit(EditEnd::Cancel); }));
    foods_.EndFoodGroupEdit(end);
    if (end == EditEnd::Ok) {
        rebuildFoodGroups();
        selectFoodNode(nav::childNamed(*FoodGroupsNode, text(foods_.tblFoodGroups, "FdGrp_Desc")));
    } else {
        selectFoodNode(PreviousFoodNode);
    }
}

namespace {

// After a new keyword: the newest one (third child) runs, or the root opens when there is none.
void selectNewestKeyword(QTreeWidgetItem& root, TFormMain& w, void (TFormMain::*selectNode)(QTreeWidgetItem*)) {
    if (root.childCount() < 3) {
        (w.*selectNode)(&root);
        root.setExpanded(true);
    } else {
        (w.*selectNode)(root.child(2));
    }
}

} // namespace

void TFormMain::newFoodSimpleSearch() {
    if (services_.showModal(*dialogs().DialogFoodSimpleSearch) == ui::ModalResult::Ok) {
        rebuildFoodKeywords();
        selectNewestKeyword(*FoodSimpleSearchNode, *this, &TFormMain::selectFoodNode);
    } else {
        selectFoodNode(PreviousFoodNode);
    }
}

void TFormMain::clearFoodSearchHistory() {
    if (services_.askYesNo("WARNING", "Are you sure you want to clear all the Search History")) {
        foods_.ClearSimpleSearchHistory();
        rebuildFoodKeywords();
    } else {
        selectFoodNode(FoodSimpleSearchNode);
    }
}

void TFormMain::newFoodAdvancedSearch() {
    foods_.BeginNewAdvancedSearch();
    const EditEnd end = endOf(showOrAbandon(*dialogs().DialogFoodAdvancedSearch, [this] { foods_.EndAdvancedSearchEdit(EditEnd::Cancel); }));
    const QString search = text(foods_.tblAdvancedSearch, "S_NAME");
    foods_.EndAdvancedSearchEdit(end);
    if (end == EditEnd::Ok) {
        rebuildFoodSearches();
        selectFoodNode(nav::childNamed(*FoodAdvancedSearchNode, search));
    } else {
        selectFoodNode(PreviousFoodNode);
    }
}

void TFormMain::editFoodAdvancedSearches() {
    const EditEnd end = endOf(showOrAbandon(*dialogs().DialogFoodAdvancedSearchList, [this] { foods_.EndAdvancedSearchEdit(EditEnd::Cancel); }));
    foods_.EndAdvancedSearchEdit(end);
    if (end == EditEnd::Ok) {
        rebuildFoodSearches();
        selectFoodNode(nav::childNamed(*FoodAdvancedSearchNode, text(foods_.tblAdvancedSearch, "S_NAME")));
    } else {
        selectFoodNode(PreviousFoodNode);
    }
}

// ---- Recipe tree ----------------------------------------------------------------------------

void TFormMain::TreeViewRecipesChange(QTreeWidgetItem* node) {
    runNode(*TreeViewRecipes, node, PreviousRecipeNode, ViewAllRecipesNode,
            [this](QTreeWidgetItem* n) { recipeNodeAction(n); });
}

void TFormMain::recipeNodeAction(QTreeWidgetItem* node) {
    const QString name = node->text(0);
    if (!node->parent()) {
        if (name == nav::kViewAllRecipes) {
            recipes_.ShowAllRecipes();
            LabelHeaderDescriptionRecipes->setText("View All Recipes");
        }
        return;
    }
    const QString parent = node->parent()->text(0);
    if (parent == nav::kRecipesTypes) {
        if (name == nav::kNewRecipeType) newRecipeCategory(true);
        else if (name == nav::kEditRecipeType) editRecipeCategories(true);
        else {
            recipes_.ShowRecipesOfType(name.toStdString());
            LabelHeaderDescriptionRecipes->setText(parent + ": " + name);
        }
    } else if (parent == nav::kCuisines) {
        if (name == nav::kNewCuisine) newRecipeCategory(false);
        else if (name == nav::kEditCuisines) editRecipeCategories(false);
        else {
            recipes_.ShowRecipesOfCuisine(name.toStdString());
            LabelHeaderDescriptionRecipes->setText(parent + ": " + name);
        }
    } else if (parent == nav::kSimpleSearch) {
        if (name == nav::kNewSearch) newRecipeSimpleSearch();
        else if (name == nav::kClearSearchHistory) clearRecipeSearchHistory();
        else {
            recipes_.RunSimpleSearch(name.toStdString());
            LabelHeaderDescriptionRecipes->setText("Simple Search : " + name);
        }
    } else if (parent == nav::kAdvancedSearch) {
        if (name == nav::kNewSearch) newRecipeAdvancedSearch();
        else if (name == nav::kEditAdvancedSearch) editRecipeAdvancedSearches();
        else {
            recipes_.RunAdvancedSearch(name.toStdString());
            LabelHeaderDescriptionRecipes->setText("Advanced Search : " + name);
        }
    }
}

void TFormMain::newRecipeCategory(bool types) {
    const RecipeCategory which = types ? RecipeCategory::Types : RecipeCategory::Cuisines;
    const char* field = types ? "Recipe Type" : "Cuisine";
    QDialog& editor = types ? static_cast<QDialog&>(*dialogs().DialogRecipeTypeEdit)
                            : static_cast<QDialog&>(*dialogs().DialogRecipeCuisineEdit);
    recipes_.BeginNewRecipeCategory(which);
    const EditEnd end =
        endOf(showOrAbandon(editor, [this, which] { recipes_.EndRecipeCategoryEdit(which, EditEnd::Cancel); }));
    const QString name = text(recipes_.categoryCursor(which), field);
    recipes_.EndRecipeCategoryEdit(which, end);
    if (end == EditEnd::Ok) {
        types ? rebuildTypes() : rebuildCuisines();
        selectRecipeNode(nav::childNamed(types ? *RecipeTypesNode : *CuisinesNode, name));
    } else {
        selectRecipeNode(PreviousRecipeNode);
    }
}

void TFormMain::editRecipeCategories(bool types) {
    const RecipeCategory which = types ? RecipeCategory::Types : RecipeCategory::Cuisines;
    db::Cursor& table = recipes_.categoryCursor(which);
    QDialog& list = types ? static_cast<QDialog&>(*dialogs().DialogRecipeTypes)
                          : static_cast<QDialog&>(*dialogs().DialogRecipeCuisines);
    const EditEnd end =
        endOf(showOrAbandon(list, [this, which] { recipes_.EndRecipeCategoryEdit(which, EditEnd::Cancel); }));
    recipes_.EndRecipeCategoryEdit(which, end);
    if (end == EditEnd::Ok) {
        types ? rebuildTypes() : rebuildCuisines();
        selectRecipeNode(nav::childNamed(types ? *RecipeTypesNode : *CuisinesNode,
                                         text(table, types ? "Recipe Type" : "Cuisine")));
    } else {
        selectRecipeNode(PreviousRecipeNode);
    }
}

void TFormMain::newRecipeSimpleSearch() {
    if (services_.showModal(*dialogs().DialogRecipeSimpleSearch) == ui::ModalResult::Ok) {
        rebuildRecipeKeywords();
        selectNewestKeyword(*RecipeSimpleSearchNode, *this, &TFormMain::selectRecipeNode);
    } else {
        selectRecipeNode(PreviousRecipeNode);
    }
}

void TFormMain::clearRecipeSearchHistory() {
    if (services_.askYesNo("WARNING", "Are you sure you want to clear all the Search History")) {
        recipes_.ClearSimpleSearchHistory();
        rebuildRecipeKeywords();
    } else {
        selectRecipeNode(RecipeSimpleSearchNode);
    }
}

void TFormMain::newRecipeAdvancedSearch() {
    recipes_.BeginNewAdvancedSearch();
    const EditEnd end = endOf(showOrAbandon(*dialogs().DialogRecipeAdvancedSearch, [this] { recipes_.EndAdvancedSearchEdit(EditEnd::Cancel); }));
    const QString search = text(recipes_.tblAdvancedSearch, "S_NAME");
    recipes_.EndAdvancedSearchEdit(end);
    if (end == EditEnd::Ok) {
        rebuildRecipeSearches();
        selectRecipeNode(nav::childNamed(*RecipeAdvancedSearchNode, search));
    } else {
        selectRecipeNode(PreviousRecipeNode);
    }
}

void TFormMain::editRecipeAdvancedSearches() {
    const EditEnd end = endOf(showOrAbandon(*dialogs().DialogRecipeAdvancedSearchList, [this] { recipes_.EndAdvancedSearchEdit(EditEnd::Cancel); }));
    recipes_.EndAdvancedSearchEdit(end);
    if (end == EditEnd::Ok) {
        rebuildRecipeSearches();
        selectRecipeNode(nav::childNamed(*RecipeAdvancedSearchNode, text(recipes_.tblAdvancedSearch, "S_NAME")));
    } else {
        selectRecipeNode(PreviousRecipeNode);
    }
}

} // namespace cookvale
