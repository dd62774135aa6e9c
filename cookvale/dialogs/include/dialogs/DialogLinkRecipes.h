// SPDX-License-Identifier: MIT
// Links every recipe at once: the sure lines when it opens, then a review list of the rest,
// each line with its best foods and why; a line is settled with one click on a food (or on
// another food found by its words), and the choice is remembered for that wording. The
// remembered choices are listed beside, and can be forgotten.
#pragma once

#include "dialogs/DialogSet.h"
#include "dialogs/Templatedialog.h"
#include "store/autolink.h"

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace cookvale {

class TDialogLinkRecipes : public TFormTemplateDialog {
    Q_OBJECT
public:
    TDialogLinkRecipes(DialogContext& context, QWidget* owner = nullptr);
    ~TDialogLinkRecipes() override;

    // Links the sure lines of every recipe and fills the review list; run before showing.
    void Start();
    // Links review line `line` (from 0) to its suggestion `choice` and remembers the choice.
    void Accept(int line, int choice);
    void btnAcceptClick();
    void btnFindFoodClick();
    void btnForgetClick();

    QLabel* LabelLinkCount = nullptr;
    QTreeWidget* TreeReview = nullptr;
    QLineEdit* EditOtherFood = nullptr;
    QPushButton* btnFindFood = nullptr;
    QPushButton* btnAccept = nullptr;
    QListWidget* ListChoices = nullptr;
    QPushButton* btnForget = nullptr;

    const std::vector<ReviewLine>& review() const { return review_; }

private:
    void ShowReview();
    void ShowChoices();
    void tell(const QString& text);
    int selectedLine() const;

    DialogContext& context_;
    std::unique_ptr<RememberingSuggester> linking_;
    std::vector<ReviewLine> review_;
    std::vector<RememberedChoice> choices_;
};

} // namespace cookvale
