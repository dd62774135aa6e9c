// SPDX-License-Identifier: MIT
#include "dialogs/DialogFoodGroups.h"

#include "dialogs/DialogFoodGroupEdit.h"
#include "store/Databasefoods.h"

namespace cookvale {

TDialogFoodGroups::TDialogFoodGroups(DialogContext& context, QWidget* owner)
    : TCategoryListDialog(context, owner, context.foods.tblFoodGroups,
                          {"Food Groups", "FdGrp_Desc", "Food Group", "Create New Food Group",
                           "Delete Selected Food Group", "Edit Selected Group"}) {
    setObjectName("DialogFoodGroups");
}

// The food store gives a new group its code and refuses to delete a group that foods use.
void TDialogFoodGroups::startNewRow() {
    context_.foods.InsertFoodGroup();
}
void TDialogFoodGroups::startEditRow() {
    context_.foods.EditFoodGroup();
}
bool TDialogFoodGroups::postRow() {
    return context_.foods.PostFoodGroup();
}
void TDialogFoodGroups::cancelRow() {
    context_.foods.CancelFoodGroup();
}
void TDialogFoodGroups::deleteRow() {
    context_.foods.DeleteFoodGroup();
}
TFormTemplateDialog& TDialogFoodGroups::editDialog() {
    return *context_.dialogs.DialogFoodGroupEdit;
}

} // namespace cookvale
