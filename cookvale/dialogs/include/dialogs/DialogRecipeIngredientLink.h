// SPDX-License-Identifier: MIT
#pragma once

#include "db/cursor.h"
#include "dialogs/DialogSet.h"
#include "dialogs/Templatedialog.h"
#include "store/Databasefoods.h"
#include "store/autolink.h"

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;

namespace ui {
class DBGrid;
class DBText;
} // namespace ui

namespace cookvale {

// Links the recipe wizard's ingredients, one at a time, to a food of the food list: by a
// measure of the food and a quantity, or by a weight in grams. Each link is posted at once,
// so it survives moving on and closing; OK and Cancel both just close.
class TDialogRecipeIngredientLink : public TFormTemplateDialog {
    Q_OBJECT
public:
    TDialogRecipeIngredientLink(DialogContext& context, QWidget* owner = nullptr);

    // Makes the first ingredient current and shows its position, measures and link.
    void Start();
    void ShowPosition();
    void RefreshMeasures();
    void RecomputeGrams();
    void ShowLinked();
    void ShowUnitMode();

    void btnFirstClick();
    void btnPriorClick();
    void btnNextClick();
    void btnLastClick();
    void btnAddLinkIngredientClick();
    void GraphicButton1Click();
    void rdByMeasureClick();
    void rdInGramClick();
    void DisplayAllFoodsClick();
    void DisplayByFoodGroupClick();
    void SimpleSearchClick();
    void AdvancedSearchClick();
    // The foods suggested for the current ingredient, a choice the user made for its wording
    // first; a click on one links it, as the user's choice.
    void RefreshSuggestions();
    void ShowSuggestionWhy(int row);
    void SuggestionClick(int index);
    // Links every unlinked ingredient whose best suggestion is confident and says how many
    // were linked and how many are left.
    void btnLinkAllSuggestedClick();

    double LinkGrams = 0.0;
    const std::vector<FoodMeasure>& measures() const { return measures_; }

    // Current ingredient and its link.
    ui::DBText* DBTextIngredientName = nullptr;
    ui::DBText* DBTextQuantity = nullptr;
    ui::DBText* DBTextUnit = nullptr;
    ui::DBText* DBTextFoodDesc = nullptr;
    ui::DBText* DBTextNdbQuantity = nullptr;
    ui::DBText* DBTextNdbUnit = nullptr;
    QLabel* lblUnit = nullptr;
    // Navigation and position.
    QPushButton* btnFirst = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnLast = nullptr;
    QLabel* lblRecordMonitor = nullptr;
    ui::DBText* DBTextLinked = nullptr;
    // Food list and its choice menu.
    ui::DBGrid* DBGridFoods = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QMenu* PopupMenuFoods = nullptr;
    QAction* mnuDisplayAllFoods = nullptr;
    QAction* mnuDisplayByFoodGroup = nullptr;
    QAction* mnuSimpleSearch = nullptr;
    QAction* mnuAdvancedSearch = nullptr;
    // Measure setting.
    QRadioButton* rdByMeasure = nullptr;
    QRadioButton* rdInGram = nullptr;
    QComboBox* ComboBoxMeasures = nullptr;
    QLineEdit* EditAmount = nullptr;
    QLabel* LabelAmountIngram = nullptr;
    TGraphicButton* btnAddLinkIngredient = nullptr;
    TGraphicButton* GraphicButton1 = nullptr;
    // Suggestions.
    QListWidget* ListSuggestions = nullptr;
    // Why the selected suggestion (the first, when an ingredient is shown) weighs what it does.
    QLabel* LabelSuggestionWhy = nullptr;
    QPushButton* btnLinkAllSuggested = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    db::Cursor& ingredients() const;
    void move(void (db::Cursor::*step)());
    void tell(const QString& text);

    FoodSuggester& suggester();
    IngredientLine currentLine() const;

    DialogContext& context_;
    std::vector<FoodMeasure> measures_;
    std::unique_ptr<RememberingSuggester> suggester_;
    std::vector<FoodSuggestion> suggestions_;
    db::Cursor::Subscription foodListSub_;
    db::Cursor::Subscription weightSub_;
};

} // namespace cookvale
