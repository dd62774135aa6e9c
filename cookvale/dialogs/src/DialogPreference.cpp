// SPDX-License-Identifier: MIT
#include "dialogs/DialogPreference.h"

#include "dialogparts.h"
#include "dialogs/Imagecontainer.h"
#include "store/Databasefoods.h"
#include "ui/dataaware.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>

#include <exception>
#include <functional>

namespace cookvale {

namespace {

ui::DBGrid* nutrientList(db::Cursor& cursor, const QString& title, const char* name,
                         QWidget* parent) {
    auto* g = new ui::DBGrid(cursor, {{"NutrDesc", title}, {"Units", {}}}, parent);
    g->setObjectName(name);
    fitToDescription(*g);
    return g;
}

} // namespace

TDialogPreference::TDialogPreference(DialogContext& context, QWidget* owner)
    : TFormTemplateDialog(context.images, owner), context_(context) {
    setObjectName("DialogPreference");
    setTitle("Preference Dialog");
    resize(560, 420);
    setResizable(true);
}

void TDialogPreference::setVisible(bool visible) {
    if (visible) build();
    TFormTemplateDialog::setVisible(visible);
}

void TDialogPreference::build() {
    // Made at the first opening, not with the dialog at start-up.
    if (DBGrid1) return;
    DialogContext& context = context_;
    const TFormImageContainer& img = context.images;
    QWidget* area = clientArea();
    DBGrid1 = nutrientList(context.foods.tblNutrDef, "Available Nutrient", "DBGrid1", area);
    DBGridSFNutrientListByServing = nutrientList(context.foods.tblNutrPref, "My Nutrients",
                                                 "DBGridSFNutrientListByServing", area);
    btnAddNutrient = skinnedButton(area, img.ImgAddUp, img.ImgAddDown, img.ImgAddOver,
                                   "Add Nutrient to My \"Nutrient List\"", "btnAddNutrient");
    btnRemoveNutrient =
        skinnedButton(area, img.ImgRemoveUp, img.ImgRemoveDown, img.ImgRemoveOver,
                      "Delete Selected Nutrient from \"My Nutrient List\"", "btnRemoveNutrient");
    btnAddNutrient->OnClick = [this] { btnAddNutrientClick(); };
    btnRemoveNutrient->OnClick = [this] { btnRemoveNutrientClick(); };
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            slotGuard([this] { btnAddNutrientClick(); }));
    connect(DBGridSFNutrientListByServing, &QAbstractItemView::doubleClicked, this,
            slotGuard([this] { btnRemoveNutrientClick(); }));

    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnAddNutrient);
    buttons->addWidget(btnRemoveNutrient);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(DBGrid1, 1);
    row->addLayout(buttons);
    row->addWidget(DBGridSFNutrientListByServing, 1);
    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(8, 8, 8, 4);
    outer->addLayout(row, 1);
    outer->addSpacing(kOkRowHeight);
    BtnCancel->raise();
    BtnOk->raise();
}

void TDialogPreference::btnAddNutrientClick() {
    build();
    db::Cursor& all = context_.foods.tblNutrDef;
    if (!all.isOpen() || all.isEmpty()) return;
    context_.foods.AddPreferredNutrient(all.value("Nutr_No").asInt());
}

void TDialogPreference::btnRemoveNutrientClick() {
    build();
    context_.foods.RemovePreferredNutrient();
}

} // namespace cookvale
