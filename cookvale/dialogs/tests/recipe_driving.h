// SPDX-License-Identifier: MIT
// The recipe wizard and the linking dialog of a test's dialog set, driven as the user does.
// Base is the test's fixture (the dialog world, or the main window on top of it).
#pragma once

#include "dialogs/DialogRecipe.h"
#include "dialogs/DialogRecipeIngredientEdit.h"
#include "dialogs/DialogRecipeIngredientLink.h"
#include "dialogs/Wizardmenu.h"
#include "ui/dataaware.h"
#include "widget_driving.h"

template <class Base>
class RecipeDriving : public Base {
protected:
    void TearDown() override {
        driving::hideAllWindows();
        Base::TearDown();
    }

    // Large enough that every control is in sight, and so can be clicked.
    void sizeRecipeDialogs() {
        wizard().resize(900, 640);
        link().resize(900, 640);
    }

    cookvale::TDialogRecipe& wizard() { return *this->dialogs().DialogRecipe; }
    cookvale::TDialogRecipeIngredientLink& link() {
        return *this->dialogs().DialogRecipeIngredientLink;
    }

    // A click on the wizard's menu entry of that page.
    void page(const char* name) {
        driving::click(wizard().WizardMenu->entry(wizard().WizardMenu->indexOf(name)).label);
    }

    // Answers the next ingredient dialog by typing into its boxes and pressing Enter.
    void answerIngredient(const QString& name, const QString& quantity, const QString& unit) {
        this->ui_.answerModal(ui::ModalResult::Ok, [=](QDialog& d) {
            auto& edit = dynamic_cast<cookvale::TDialogRecipeIngredientEdit&>(d);
            edit.show();
            driving::typeInto(edit.DBEditQuantity, quantity);
            driving::typeInto(edit.DBEditUnit, unit);
            driving::typeInto(edit.DBEditIngredientName, name);
            QTest::keyClick(edit.DBEditIngredientName, Qt::Key_Return);
            EXPECT_EQ(edit.PendingResult, cookvale::TFormTemplateDialog::mrOk);
        });
    }
};
