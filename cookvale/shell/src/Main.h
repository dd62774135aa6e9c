// SPDX-License-Identifier: MIT
// The main window: three pages (recipes, foods, info base) in a skinned frameless frame, the
// two navigation trees, the measure box of the food page, and the food and recipe commands.
// The window owns no data; it shows the data modules' cursors and calls their operations.
#pragma once

#include "SideNavigation.h"

#include "controls/edgeresize.h"
#include "controls/windowdrag.h"
#include "db/cursor.h"
#include "store/changes.h"
#include "store/editunit.h"
#include "ui/uiservices.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLocale;
class QLabel;
class QLineEdit;
class QPixmap;
class QStackedWidget;
class QTabWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QDialog;
class QGridLayout;
class TAdvButton;
class TGraphicButton;

namespace ui {
class UiServices;
class DBGrid;
class DBMemo;
class DBText;
} // namespace ui

namespace cookvale {

class TDataModuleFoods;
class TDataModuleRecipes;
class RecipeBreakdownView;
class TFormImageContainer;
class TDialogEncoding;
class DialogSet;
class SkinImage;

// The Amount box's number: leading blanks skipped, a point or the locale's decimal separator,
// reading stops at the first character that does not fit; no leading number (or no finite one)
// is 0.
double amountFromText(const QString& text, const QLocale& locale);
double amountFromText(const QString& text);

// Whether the data in the database file can be read but not changed: the file or its folder
// (where the database keeps its journal) is not writable, or the file system is read-only.
bool dataIsReadOnly(const QString& databaseFile);

class TFormMain : public QWidget, public controls::WindowDrag {
public:
    // The skin must exist first: the buttons take their faces and sizes from it here.
    // programFolder holds help/help.htm and the internet shortcut files.
    TFormMain(TDataModuleFoods& foods, TDataModuleRecipes& recipes, ui::UiServices& services,
              const TFormImageContainer& images, QString programFolder, QWidget* parent = nullptr);
    ~TFormMain() override;

    // The dialogs are created after the window (they centre on it); the tree commands need them.
    void setDialogs(DialogSet& dialogs) { dialogs_ = &dialogs; }

    // Events, named as the window has always named them.
    void FormShow();
    void BtnRecipesClick();
    void BtnFoodsClick();
    void BtnInfoBaseClick();
    // Positions in the pressed header image's coordinates.
    void ImgHeaderCenterMouseDown(double x, double y);
    void ImgHeaderCenterMouseMove(double x, double y);
    void ImgHeaderCenterMouseUp();
    void ImgHeaderCenterDblClick();
    // The frame's border images resize the window: through the window system where it can,
    // else by following the pointer. Positions are global.
    void BorderMouseDown(Qt::Edges edges, QPoint global);
    void BorderMouseMove(QPoint global);
    void BorderMouseUp();
    // Restores the placement kept in the file and keeps the placement there at each close.
    void usePlacementFile(const QString& path);
    void ButtonMaximizedClick();
    void ButtonMinimizedClick();
    void ButtonExitClick();

    void TreeViewFoodsChange(QTreeWidgetItem* node);
    void TreeViewRecipesChange(QTreeWidgetItem* node);

    void ComboBoxMeasuresChange();
    void RebuildMeasureBox();

    void BtnNewFoodClick();
    void BtnEditFoodClick();
    void BtnDeleteFoodClick();
    void BtnNewRecipeClick();
    void BtnEditRecipesClick();
    void ButtonDeleteRecipeClick();
    void BtnHtmlViewClick();
    void BtnExportRecipeClick();
    void BtnImportRecipeClick();
    // The R_IDs of the recipes selected in the list, in list order; the displayed one when
    // none is.
    std::vector<int> selectedRecipeIds() const;

    // Data that can be read but not changed: the commands that change it are turned off (their
    // buttons, keys and links), so that nothing typed is lost to a save that must fail.
    void setReadOnly(bool readOnly);
    bool readOnly() const { return readOnly_; }
    // Says, once the window is up, that the data can be read but not changed, and where it is.
    void tellReadOnly(const QString& databaseFile);
    // A command that would change read-only data: said, and nothing is opened.
    void refuseReadOnly();

    // The commands of the keys, on the page in sight (nothing on the info base page).
    void NewOnPage();
    void EditOnPage();
    void DeleteOnPage();
    // Links the sure lines of every recipe, then shows the lines left for review.
    void BtnLinkRecipesClick();

    void btnPreferenceClick();
    void btnPreferenceMouseEnter(QLabel& link);
    void btnPreferenceMouseLeave(QLabel& link);
    void btnmailinglistClick();
    void btnForumClick();
    void btnHomePageClick();
    void btnHelpClick();
    void lblEnterMouseEnter();
    void lblEnterMouseLeave();
    void lblEnterClick();
    void dbTextWebNameMouseMove();
    void dbTextWebNameClick();

    // The recipe type names the "Types" tab shows, in order.
    QStringList shownTypes() const;

    // Selects a node so that its action runs, also when it is already selected.
    void selectFoodNode(QTreeWidgetItem* node);
    void selectRecipeNode(QTreeWidgetItem* node);
    void buildFoodTree();
    void buildRecipeTree();

    // Tree state.
    QTreeWidgetItem* FoodGroupsNode = nullptr;
    QTreeWidgetItem* ViewAllFoodsNode = nullptr;
    QTreeWidgetItem* FoodSimpleSearchNode = nullptr;
    QTreeWidgetItem* FoodAdvancedSearchNode = nullptr;
    QTreeWidgetItem* CuisinesNode = nullptr;
    QTreeWidgetItem* RecipeTypesNode = nullptr;
    QTreeWidgetItem* ViewAllRecipesNode = nullptr;
    QTreeWidgetItem* RecipeSimpleSearchNode = nullptr;
    QTreeWidgetItem* RecipeAdvancedSearchNode = nullptr;
    QTreeWidgetItem* PreviousFoodNode = nullptr;
    QTreeWidgetItem* PreviousRecipeNode = nullptr;

    // Window state.
    static constexpr QSize kOpeningSize{720, 520};
    static constexpr QSize kSmallestSize{640, 460};
    const QColor LinkColor{132, 209, 251};
    const QColor LinkHoverColor{214, 240, 254};

    // Frame.
    SkinImage* ImgHeaderLeft = nullptr;
    SkinImage* ImgHeaderCenter = nullptr;
    SkinImage* ImgHeaderRight = nullptr;
    TAdvButton* BtnRecipes = nullptr;
    TAdvButton* BtnFoods = nullptr;
    TAdvButton* BtnInfoBase = nullptr;
    TGraphicButton* ButtonMinimized = nullptr;
    TGraphicButton* ButtonMaximized = nullptr;
    TGraphicButton* ButtonExit = nullptr;
    QStackedWidget* NoteBookPages = nullptr;
    QWidget* PageRecipes = nullptr;
    QWidget* PageFoods = nullptr;
    QWidget* PageInfoBase = nullptr;
    QLabel* btnPreference = nullptr;
    QLabel* btnHelp = nullptr;
    QLabel* btnmailinglist = nullptr;
    QLabel* btnForum = nullptr;
    QLabel* btnHomePage = nullptr;

    // Page "Recipes".
    TGraphicButton* BtnNewRecipe = nullptr;
    TGraphicButton* ButtonDeleteRecipe = nullptr;
    TGraphicButton* BtnEditRecipes = nullptr;
    TGraphicButton* BtnHtmlView = nullptr;
    TGraphicButton* BtnExportRecipe = nullptr;
    TGraphicButton* BtnImportRecipe = nullptr;
    QPushButton* BtnLinkRecipes = nullptr;
    QLabel* LabelHeaderDescriptionRecipes = nullptr;
    ui::DBGrid* DBGridRecipeList = nullptr;
    TDialogEncoding* DialogEncoding = nullptr;
    ui::DBGrid* DBGridRecipeNutrientList = nullptr;
    // How much of the recipe the totals cover ("Totals of 5 of 7 ingredients (82% of the weight)").
    QLabel* LabelTotalsCover = nullptr;
    QTabWidget* PageControlRecipe = nullptr;
    ui::DBGrid* DBGridIngredients = nullptr;
    ui::DBMemo* DBMemoProcedures = nullptr;
    RecipeBreakdownView* RecipeBreakdown = nullptr; // where the totals come from
    QGridLayout* TypesGrid = nullptr;
    ui::DBText* dbTextWebName = nullptr;
    QTreeWidget* TreeViewRecipes = nullptr;

    // Page "Foods".
    TGraphicButton* BtnNewFood = nullptr;
    TGraphicButton* BtnDeleteFood = nullptr;
    TGraphicButton* BtnEditFood = nullptr;
    QLabel* LabelHeaderDescriptionFood = nullptr;
    ui::DBGrid* DBGridFoodDesc = nullptr;
    QLineEdit* EditAmount = nullptr;
    QComboBox* ComboBoxMeasures = nullptr;
    ui::DBText* DBTextAmountInGram = nullptr;
    ui::DBGrid* DBGridFoodNutrient = nullptr;
    QTreeWidget* TreeViewFoods = nullptr;

    // Page "InfoBase".
    QLabel* lblEnter = nullptr;

    // The on-line information page behind lblEnter.
    static constexpr const char* kInformationAddress = "https://cookvale.example.org/infobase";
    static constexpr const char* kNegativeAmount = "An amount cannot be negative";

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* buildHeader();
    QWidget* buildBottom();
    QWidget* buildRecipesPage();
    QWidget* buildFoodsPage();
    QWidget* buildInfoBasePage();
    QWidget* buildRecipeDetails();
    QWidget* buildNavigationPanel(const QString& heading, QTreeWidget*& tree);
    // A 32 x 32 toolbar button with its three faces; click, when given, runs on a click.
    TGraphicButton* toolButton(const char* name, const QString& hint, const QPixmap& up,
                               const QPixmap& down, const QPixmap& over,
                               void (TFormMain::*click)() = nullptr);
    QLabel* link(const QString& text);
    void placeHeaderButtons(QWidget& header);
    // Presses on the image where edgesAt names edges resize the window by them.
    void resizeBy(QWidget* image, std::function<Qt::Edges(QWidget&, QPoint)> edgesAt);
    void refreshTypes();
    void refreshTotalsCover();
    // Shows the food wizard on the food row just begun and ends the edit by its answer.
    void runFoodWizard();
    void openInProgramFolder(const QString& relative);
    // Opens a file or address; when nothing could open it, says so and where it is.
    void openPage(const QString& page);
    void rerunFoodNode();
    void rerunRecipeNode();
    // Every list, tree and tab shows what the store holds after a change, whichever window or
    // road made it: a change heard from the store marks what it touched, and the marks are
    // worked off once the event that made them is over, or at once by the command that made it.
    void storeChanged(const StoreChange& change);
    void showStoredState();
    void workOffStaleLater(int ms);
    DialogSet& dialogs();
    // The recipe wizard for the edit just begun, then the end of the edit and the food list
    // rebuilt by the node that was selected before (the linking dialog changes it).
    void runRecipeWizard();

    // Both sides' navigation, over the trees and headers the pages made.
    void buildNavigation();
    // The keys of the commands: Ctrl+N new, Delete, F2 (Enter in a list) edit, Ctrl+F search,
    // Ctrl+P the recipe's page for printing; each acts on the page in sight.
    void installShortcuts();
    bool onRecipesPage() const;
    bool onFoodsPage() const;
    void searchOnPage();

    TDataModuleFoods& foods_;
    TDataModuleRecipes& recipes_;
    ui::UiServices& services_;
    const TFormImageContainer& images_;
    QString programFolder_;
    DialogSet* dialogs_ = nullptr;
    std::unique_ptr<SideNavigation> foodNav_;
    std::unique_ptr<SideNavigation> recipeNav_;
    bool shownOnce_ = false;
    bool readOnly_ = false;
    QString placementFile_;
    controls::EdgeResize resizing_;
    db::Cursor::Subscription foodListSub_;
    db::Cursor::Subscription typesSub_;
    std::vector<db::Cursor::Subscription> coverSubs_;
    db::Cursor::Subscription weightSub_;
    ChangeFeed::Subscription storeSub_;
    // Runs the end of a dialog's edit; a write that fails is told and false returned, the edit
    // left open (the store keeps it), so that the dialog can be shown again with its content.
    bool endKeepingDialog(const std::function<bool()>& end);
    // Rebuilds the category trees a change made stale, and nothing else.
    void rebuildStaleTrees();
    struct Stale {
        bool recipes = false, foods = false, recipeTree = false, foodTree = false, searches = false,
             queued = false;
        std::optional<std::int64_t> recipeToShow;
    } stale_;
};

} // namespace cookvale
