// SPDX-License-Identifier: MIT
// The two navigation trees of the main window: what each side's tree holds and where its
// commands go. Both sides are driven by one SideNavigation.
#include "Main.h"

#include "Navigation.h"
#include "SideNavigation.h"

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
#include "ui/cursormodel.h"

#include <QLabel>
#include <QTreeWidget>

namespace cookvale {

namespace {

template <auto member>
QDialog& dialog(DialogSet& set) {
    return *(set.*member);
}

// A category's names as a person reads them, whatever order they were made in.
std::function<const std::vector<std::string>&()>
readingOrder(std::function<const std::vector<std::string>&()> names) {
    auto sorted = std::make_shared<std::vector<std::string>>();
    return [names = std::move(names), sorted]() -> const std::vector<std::string>& {
        *sorted = names();
        ui::sortAsRead(*sorted);
        return *sorted;
    };
}

EditedRoot recipeCategory(TDataModuleRecipes& recipes, RecipeCategory which,
                          QTreeWidgetItem*& node) {
    const bool types = which == RecipeCategory::Types;
    return {types ? nav::kRecipesTypes : nav::kCuisines,
            types ? nav::kNewRecipeType : nav::kNewCuisine,
            types ? nav::kEditRecipeType : nav::kEditCuisines,
            (types ? nav::kRecipesTypes : nav::kCuisines) + ": ",
            node,
            readingOrder([&recipes, types]() -> const std::vector<std::string>& {
                return types ? recipes.GetRecipeTypeNames() : recipes.GetCuisineNames();
            }),
            [&recipes, types](const std::string& name) {
                types ? recipes.ShowRecipesOfType(name) : recipes.ShowRecipesOfCuisine(name);
            },
            [&recipes, which] { recipes.BeginNewRecipeCategory(which); },
            [&recipes, which](EditEnd how) { recipes.EndRecipeCategoryEdit(which, how); },
            recipes.categoryCursor(which),
            types ? "Recipe Type" : "Cuisine",
            types ? dialog<&DialogSet::DialogRecipeTypeEdit>
                  : dialog<&DialogSet::DialogRecipeCuisineEdit>,
            types ? dialog<&DialogSet::DialogRecipeTypes>
                  : dialog<&DialogSet::DialogRecipeCuisines>};
}

} // namespace

void TFormMain::buildNavigation() {
    const auto set = [this]() -> DialogSet& { return dialogs(); };
    SideTable foods{
        {{nav::kFoodGroups, nav::kNewFoodGroup, nav::kEditFoodGroups,
          "Food Group: ", FoodGroupsNode, readingOrder([this]() -> const std::vector<std::string>& {
              return foods_.GetFoodGroupNames();
          }),
          [this](const std::string& group) { foods_.ShowFoodsOfGroup(group); },
          [this] { foods_.BeginNewFoodGroup(); },
          [this](EditEnd how) { foods_.EndFoodGroupEdit(how); }, foods_.tblFoodGroups, "FdGrp_Desc",
          dialog<&DialogSet::DialogFoodGroupEdit>, dialog<&DialogSet::DialogFoodGroups>}},
        nav::kViewAllFoods,
        ViewAllFoodsNode,
        [this] { foods_.ShowAllFoods(); },
        foods_,
        FoodSimpleSearchNode,
        dialog<&DialogSet::DialogFoodSimpleSearch>,
        FoodAdvancedSearchNode,
        dialog<&DialogSet::DialogFoodAdvancedSearch>,
        dialog<&DialogSet::DialogFoodAdvancedSearchList>};
    foodNav_ = std::make_unique<SideNavigation>(*TreeViewFoods, *LabelHeaderDescriptionFood,
                                                PreviousFoodNode, services_, set, std::move(foods));

    SideTable recipes{{recipeCategory(recipes_, RecipeCategory::Cuisines, CuisinesNode),
                       recipeCategory(recipes_, RecipeCategory::Types, RecipeTypesNode)},
                      nav::kViewAllRecipes,
                      ViewAllRecipesNode,
                      [this] { recipes_.ShowAllRecipes(); },
                      recipes_,
                      RecipeSimpleSearchNode,
                      dialog<&DialogSet::DialogRecipeSimpleSearch>,
                      RecipeAdvancedSearchNode,
                      dialog<&DialogSet::DialogRecipeAdvancedSearch>,
                      dialog<&DialogSet::DialogRecipeAdvancedSearchList>};
    recipeNav_ =
        std::make_unique<SideNavigation>(*TreeViewRecipes, *LabelHeaderDescriptionRecipes,
                                         PreviousRecipeNode, services_, set, std::move(recipes));
}

void TFormMain::buildFoodTree() {
    foodNav_->build();
}
void TFormMain::buildRecipeTree() {
    recipeNav_->build();
}
void TFormMain::selectFoodNode(QTreeWidgetItem* node) {
    foodNav_->select(node);
}
void TFormMain::selectRecipeNode(QTreeWidgetItem* node) {
    recipeNav_->select(node);
}
namespace {

// The tree's command nodes that write: categories, saved searches and the keyword history.
bool writesData(const QTreeWidgetItem* node) {
    if (!node || !node->parent()) return false;
    for (const QString& t : {nav::kNewFoodGroup, nav::kEditFoodGroups, nav::kNewSearch,
                             nav::kClearSearchHistory, nav::kEditAdvancedSearch, nav::kNewCuisine,
                             nav::kEditCuisines, nav::kNewRecipeType, nav::kEditRecipeType})
        if (node->text(0) == t) return true;
    return false;
}

} // namespace

void TFormMain::TreeViewFoodsChange(QTreeWidgetItem* node) {
    if (readOnly_ && writesData(node)) {
        refuseReadOnly();
        selectFoodNode(PreviousFoodNode && PreviousFoodNode != node ? PreviousFoodNode
                                                                    : ViewAllFoodsNode);
        return;
    }
    foodNav_->change(node);
}
void TFormMain::TreeViewRecipesChange(QTreeWidgetItem* node) {
    if (readOnly_ && writesData(node)) {
        refuseReadOnly();
        selectRecipeNode(PreviousRecipeNode && PreviousRecipeNode != node ? PreviousRecipeNode
                                                                          : ViewAllRecipesNode);
        return;
    }
    recipeNav_->change(node);
}

} // namespace cookvale
