// SPDX-License-Identifier: MIT
// Scripted answers for the food wizard's two small dialogs, typed and confirmed through their
// widgets as the user would.
#pragma once

#include "controls/GraphicButton.h"
#include "dialogs/DialogFoodNutrientValue.h"
#include "dialogs/DialogMeasurement.h"
#include "ui/scripteduiservices.h"
#include "widget_driving.h"

// The nutrient value dialog: the value typed, then Enter.
inline void answerNutrientValue(ui::ScriptedUiServices& ui, const QString& text) {
    ui.answerModal(ui::ModalResult::Ok, [text](QDialog& d) {
        auto& dlg = dynamic_cast<cookvale::TDialogFoodNutrientValue&>(d);
        dlg.show();
        driving::typeInto(dlg.DBEditValue, text);
        QTest::keyClick(dlg.DBEditValue, Qt::Key_Return);
        EXPECT_EQ(dlg.PendingResult, cookvale::TFormTemplateDialog::mrOk);
        EXPECT_FALSE(dlg.isVisible());
    });
}

// The measure dialog: the three boxes typed from the first (which has the focus), then OK.
inline void answerMeasure(ui::ScriptedUiServices& ui, const QString& name, const QString& amount,
                          const QString& grams) {
    ui.answerModal(ui::ModalResult::Ok, [=](QDialog& d) {
        auto& dlg = dynamic_cast<cookvale::TDialogMeasurement&>(d);
        dlg.show();
        EXPECT_EQ(dlg.focusWidget(), dlg.DBEditMeasureName);
        driving::typeInto(dlg.DBEditMeasureName, name);
        driving::typeInto(dlg.DBEditAmount, amount);
        driving::typeInto(dlg.DBEditInGram, grams);
        driving::click(dlg.BtnOk);
        EXPECT_EQ(dlg.PendingResult, cookvale::TFormTemplateDialog::mrOk);
    });
}
