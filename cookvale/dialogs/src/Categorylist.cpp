// SPDX-License-Identifier: MIT
#include "dialogs/Categorylist.h"

#include "controls/GraphicButton.h"
#include "dialogs/Imagecontainer.h"
#include "dialogparts.h"
#include "ui/dataaware.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>

namespace cookvale {

// ---------------------------------------------------------------------------------------------
// The list

TCategoryListDialog::TCategoryListDialog(DialogContext& context, QWidget* owner, db::Cursor& cursor,
                                         const Texts& texts)
    : TFormTemplateDialog(context.images, owner), context_(context), cursor_(cursor) {
    setTitle(texts.title);
    resize(340, 330);

    const TFormImageContainer& img = context.images;
    QWidget* area = clientArea();
    List = new ui::DBGrid(cursor_, {{texts.field, texts.columnTitle}}, area);
    List->setObjectName("List");
    // Listed as a person reads them, whatever order they were made in.
    List->model().sortByText(texts.field);
    List->verticalHeader()->hide();
    List->horizontalHeader()->setStretchLastSection(true);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    BtnCreate = skinnedButton(area, img.ImgCreateUp, img.ImgCreateDown, img.ImgCreateOver,
                              texts.createHint, "BtnCreate");
    BtnDelete = skinnedButton(area, img.ImgDeleteUp, img.ImgDeleteDown, img.ImgDeleteOver,
                              texts.deleteHint, "BtnDelete");
    BtnEdit = skinnedButton(area, img.ImgEditUp, img.ImgEditDown, img.ImgEditOver, texts.editHint,
                            "BtnEdit");
    BtnCreate->OnClick = [this] { BtnCreateClick(); };
    BtnDelete->OnClick = [this] { BtnDeleteClick(); };
    BtnEdit->OnClick = [this] { BtnEditClick(); };

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(BtnCreate);
    buttons->addWidget(BtnDelete);
    buttons->addWidget(BtnEdit);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(List, 1);
    row->addLayout(buttons);
    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(8, 8, 8, 4);
    outer->addLayout(row, 1);
    outer->addSpacing(kOkRowHeight);
    if (BtnOk) BtnOk->raise();
    if (BtnCancel) BtnCancel->raise();

    // A double click on a row chooses it, as OK does.
    connect(List, &QAbstractItemView::doubleClicked, this, slotGuard([this] { BtnOkClick(); }));
    new EventHook(List, [this](QEvent* e) {
        if (!isKey(e, {Qt::Key_Escape})) return false;
        CloseCancel();
        return true;
    });
}

void TCategoryListDialog::BtnCreateClick() {
    startNewRow();
    editStartedRow();
}

void TCategoryListDialog::BtnEditClick() {
    // On an empty list the data layer would start a new row instead; there is nothing to edit.
    if (!cursor_.isOpen() || cursor_.isEmpty()) return;
    startEditRow();
    editStartedRow();
}

void TCategoryListDialog::BtnDeleteClick() {
    if (!cursor_.isOpen() || cursor_.isEmpty()) return;
    deleteRow();
}

void TCategoryListDialog::editStartedRow() {
    try {
        // A name the store refuses has been told; the edit dialog comes back with it.
        while (context_.services.showModal(editDialog()) == ui::ModalResult::Ok)
            if (postRow()) return;
    } catch (...) {
        // A row left half-inserted would be posted by the next move of the list.
        if (cursor_.state() == db::Cursor::State::Insert ||
            cursor_.state() == db::Cursor::State::Edit)
            cancelRow();
        throw;
    }
    cancelRow();
}

void TCategoryListDialog::ShowEditButtons(bool show) {
    BtnCreate->setVisible(show);
    BtnDelete->setVisible(show);
    BtnEdit->setVisible(show);
}

bool TCategoryListDialog::EditButtonsShown() const {
    return !BtnCreate->isHidden() && !BtnDelete->isHidden() && !BtnEdit->isHidden();
}

// ---------------------------------------------------------------------------------------------
// The edit dialog

TCategoryEditDialog::TCategoryEditDialog(DialogContext& context, QWidget* owner, db::Cursor& cursor,
                                         const Texts& texts)
    : TFormTemplateDialog(context.images, owner), context_(context),
      missing_(texts.missingMessage) {
    setTitle(texts.title);
    resize(320, 150);

    QWidget* area = clientArea();
    label_ = new QLabel(texts.label, area);
    label_->setObjectName("Label1");
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label_->setPalette(pal);
    box_ = new ui::DBEdit(cursor, texts.field, area);
    if (cursor.fieldIndex(texts.field) >= 0 && cursor.field(texts.field).maxLength > 0)
        box_->setMaxLength(cursor.field(texts.field).maxLength); // longer names would fail at post
    label_->setBuddy(box_);

    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(12, 12, 12, 4);
    outer->setSpacing(4);
    outer->addWidget(label_);
    outer->addWidget(box_);
    outer->addStretch(1);
    outer->addSpacing(kOkRowHeight);
    if (BtnOk) BtnOk->raise();
    if (BtnCancel) BtnCancel->raise();

    enterIsOkEscapeIsCancel(box_, *this);
}

void TCategoryEditDialog::BtnOkClick() {
    // A name of blanks only would show as an empty entry in the lists and the trees.
    if (box_->text().trimmed().isEmpty()) {
        context_.services.message(QApplication::applicationDisplayName(), missing_, ui::Button::Ok,
                                  ui::Icon::Warning);
        box_->setFocus();
        return;
    }
    CloseOk();
}

void TCategoryEditDialog::showEvent(QShowEvent* e) {
    TFormTemplateDialog::showEvent(e);
    box_->setFocus();
    box_->selectAll();
}

} // namespace cookvale
