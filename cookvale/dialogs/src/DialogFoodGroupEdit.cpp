// SPDX-License-Identifier: MIT
#include "dialogs/DialogFoodGroupEdit.h"

#include "store/Databasefoods.h"
#include "ui/dataaware.h"

namespace cookvale {

TDialogFoodGroupEdit::TDialogFoodGroupEdit(DialogContext& context, QWidget* owner)
    : TCategoryEditDialog(
          context, owner, context.foods.tblFoodGroups,
          {"Food Group", "Group Name:", "FdGrp_Desc", TDataModuleFoods::kMissingGroupName}) {
    setObjectName("DialogFoodGroupEdit");
    DBEditFoodGroup = nameBox();
    DBEditFoodGroup->setObjectName("DBEditFoodGroup");
}

} // namespace cookvale
