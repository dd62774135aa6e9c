// SPDX-License-Identifier: MIT
// The three pages of the main window.
#include "Main.h"

#include "Navigation.h"
#include "widgets.h"

#include "controls/GraphicButton.h"
#include "controls/buttonfactory.h"
#include "controls/eventguard.h"
#include "dialogs/Imagecontainer.h"
#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"
#include "store/completeness.h"
#include "RecipeBreakdown.h"
#include "ui/dataaware.h"

#include <algorithm>

#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cookvale {

namespace {

QWidget* toolbar(QWidget* parent, QHBoxLayout*& row) {
    auto* bar = new QWidget(parent);
    bar->setFixedHeight(35);
    row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 1, 4, 1);
    row->setSpacing(2);
    return bar;
}

QLabel* headerLabel(QWidget* parent) {
    auto* label = new QLabel("<<<Update This Screen as needed >>>", parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, controls::skin::kTitleBlue);
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    // A long heading ("USDA Nutrient Database Nagivation") wraps in a narrow panel rather
    // than losing its ends.
    label->setWordWrap(true);
    label->setMinimumHeight(20);
    label->setMinimumWidth(0);
    return label;
}

// Nutrient grids: the numbers and units take what they need and the description the rest,
// so every column stays in sight without scrolling sideways.
void fitNutrientColumns(QTableView& grid) {
    QHeaderView* h = grid.horizontalHeader();
    h->setStretchLastSection(false);
    h->setSectionResizeMode(QHeaderView::ResizeToContents);
    h->setSectionResizeMode(0, QHeaderView::Stretch);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid is never narrower than its headers side by side, so no heading is cut; the
    // lists beside it give way instead.
    // Measured bold, as some styles draw headings, so that the estimate errs on the wide side.
    QFont headingFont = h->font();
    headingFont.setBold(true);
    const QFontMetrics fm(headingFont);
    const int margin = 2 * grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 8;
    int least = 2 * grid.frameWidth() +
                grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    for (int i = 0; i < grid.model()->columnCount(); ++i)
        least +=
            fm.horizontalAdvance(grid.model()->headerData(i, Qt::Horizontal).toString()) + margin;
    grid.setMinimumWidth(least);
}

// A caption and a field's text, side by side, with an optional unit after it.
bool isUnknownTime(const db::Value& v) {
    return v.isNumber() && v.asDouble() < 0;
}

void fieldRow(QFormLayout& form, const QString& caption, ui::DBText* text,
              const QString& unit = {}) {
    if (unit.isEmpty()) {
        form.addRow(caption, text);
        return;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(text);
    row->addWidget(new QLabel(unit));
    row->addStretch(1);
    form.addRow(caption, row);
}

} // namespace

TGraphicButton* TFormMain::toolButton(const char* name, const QString& hint, const QPixmap& up,
                                      const QPixmap& down, const QPixmap& over,
                                      void (TFormMain::*click)()) {
    auto* b = controls::skinButton(this, name, up, down, over, hint, QSize(32, 32));
    if (click) b->OnClick = [this, click] { (this->*click)(); };
    return b;
}

QWidget* TFormMain::buildNavigationPanel(const QString& title, QTreeWidget*& tree) {
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(heading(title, panel));
    tree = new nav::NavigationTree(panel);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setItemDelegate(new nav::NodeDelegate(tree));
    column->addWidget(tree, 1);
    panel->setMinimumWidth(150);
    return panel;
}

QWidget* TFormMain::buildRecipesPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QHBoxLayout* row = nullptr;
    column->addWidget(toolbar(page, row));
    const TFormImageContainer& im = images_;
    BtnNewRecipe =
        toolButton("BtnNewRecipe", "Create New Recipe", im.ImgCreate32Up, im.ImgCreate32Down,
                   im.ImgCreate32Over, &TFormMain::BtnNewRecipeClick);
    ButtonDeleteRecipe =
        toolButton("ButtonDeleteRecipe", "Delete Selected Recipe", im.ImgDelete32Up,
                   im.ImgDelete32Down, im.ImgDelete32Over, &TFormMain::ButtonDeleteRecipeClick);
    BtnEditRecipes =
        toolButton("BtnEditRecipes", "Edit Selected Recipe", im.ImgEdit32Up, im.ImgEdit32Down,
                   im.ImgEdit32Over, &TFormMain::BtnEditRecipesClick);
    BtnHtmlView = toolButton("BtnHtmlView", "View Selected Recipe in HTML (Ready for Printing)",
                             im.ImgViewHTML32Up, im.ImgViewHTML32Down, im.ImgViewHTML32Over,
                             &TFormMain::BtnHtmlViewClick);
    // The export button has always pressed onto its own face.
    BtnExportRecipe =
        toolButton("BtnExportRecipe", "Export Selected Recipe (Ready for email)", im.ImgSave32Up,
                   im.ImgSave32Up, im.ImgSave32Over, &TFormMain::BtnExportRecipeClick);
    BtnImportRecipe =
        toolButton("BtnImportRecipe", "Import Recipe from a file", im.ImgLoad32Up, im.ImgLoad32Down,
                   im.ImgLoad32Over, &TFormMain::BtnImportRecipeClick);
    for (TGraphicButton* b : {BtnNewRecipe, ButtonDeleteRecipe, BtnEditRecipes, BtnHtmlView,
                              BtnExportRecipe, BtnImportRecipe})
        row->addWidget(b);
    BtnLinkRecipes = new QPushButton("Link Recipes\u2026", page);
    BtnLinkRecipes->setObjectName("BtnLinkRecipes");
    BtnLinkRecipes->setToolTip(
        "Link the ingredients of every recipe to foods, then check the rest");
    connect(BtnLinkRecipes, &QPushButton::clicked, this,
            controls::slotGuard([this] { BtnLinkRecipesClick(); }));
    row->addWidget(BtnLinkRecipes);
    LabelHeaderDescriptionRecipes = headerLabel(page);
    row->addWidget(LabelHeaderDescriptionRecipes, 1);

    auto* split = new QSplitter(Qt::Horizontal, page);
    auto* left = new QWidget;
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(2);
    auto* lists = new QSplitter(Qt::Horizontal, left);
    DBGridRecipeList =
        new ui::DBGrid(recipes_.qryRecipeDescDisplay, {{"Recipe Name", {}}, {"Linked", {}}}, lists);
    DBGridRecipeList->setObjectName("DBGridRecipeList");
    {
        // Beside each name the share of its weight that is linked, in a column just wide enough
        // for its heading and "100%"; the name takes the rest. Fixed, so that no row is measured.
        QHeaderView* h = DBGridRecipeList->horizontalHeader();
        h->setStretchLastSection(false);
        h->setSectionResizeMode(0, QHeaderView::Stretch);
        h->setSectionResizeMode(1, QHeaderView::Fixed);
        QFont bold = h->font();
        bold.setBold(true);
        const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 8;
        h->resizeSection(1, std::max(QFontMetrics(bold).horizontalAdvance("Linked"),
                                     DBGridRecipeList->fontMetrics().horizontalAdvance("100%")) +
                                margin);
    }
    // Several recipes at once leave as one MealMaster file.
    DBGridRecipeList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridRecipeNutrientList = new ui::DBGrid(recipes_.tblRecipeNutrDisplay,
                                              {{"NutrDesc", "Nutrient Description"},
                                               {"Nutr_Val", "Total"},
                                               {"Serve_Val", "Per Serve"},
                                               {"Units", {}}},
                                              lists);
    DBGridRecipeNutrientList->setObjectName("DBGridRecipeNutrientList");
    fitNutrientColumns(*DBGridRecipeNutrientList);
    lists->addWidget(DBGridRecipeList);
    lists->addWidget(DBGridRecipeNutrientList);
    // A wider window widens the lists; the navigation panel keeps its width.
    lists->setStretchFactor(0, 1);
    lists->setStretchFactor(1, 1);
    lists->setSizes({190, 298});
    // The details share the height evenly with the lists: the Breakdown tab needs rows to show.
    leftColumn->addWidget(lists, 1);
    LabelTotalsCover = new QLabel(left);
    LabelTotalsCover->setObjectName("LabelTotalsCover");
    LabelTotalsCover->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    leftColumn->addWidget(LabelTotalsCover);
    // The recipe shown, its links and its totals change what the totals cover.
    for (db::Cursor* c : {static_cast<db::Cursor*>(&recipes_.qryRecipeDescDisplay),
                          static_cast<db::Cursor*>(&recipes_.tblRecipeIngredientsDisplay),
                          static_cast<db::Cursor*>(&recipes_.tblRecipeNutrDisplay)})
        coverSubs_.push_back(c->subscribe([this](db::CursorEvent e) {
            if (e != db::CursorEvent::StateChanged && e != db::CursorEvent::FieldChanged)
                refreshTotalsCover();
        }));
    leftColumn->addWidget(buildRecipeDetails(), 1);
    split->addWidget(left);
    split->addWidget(buildNavigationPanel("Recipes Navigation", TreeViewRecipes));
    TreeViewRecipes->setObjectName("TreeViewRecipes");
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({488, 200});
    column->addWidget(split, 1);

    connect(TreeViewRecipes, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) {
                if (current) TreeViewRecipesChange(current);
            });
    return page;
}

QWidget* TFormMain::buildRecipeDetails() {
    PageControlRecipe = new QTabWidget;
    PageControlRecipe->setObjectName("PageControlRecipe");
    db::Cursor& recipe = recipes_.qryRecipeDescDisplay;

    auto* info = new QWidget;
    auto* infoForm = new QFormLayout(info);
    fieldRow(*infoForm, "Cuisine:", new ui::DBText(recipe, "CuisineDesc"));
    fieldRow(*infoForm, "Number of Serves:", new ui::DBText(recipe, "Number of Serves"));
    // A negative time is the recipe files' mark of an unknown one.
    for (auto [caption, field] : {std::pair{"Preparation Time:", "Preperation Time"},
                                  std::pair{"Cooking Time:", "Cooking Time"}}) {
        auto* time = new ui::DBText(recipe, field);
        time->setUnknownWhen(isUnknownTime);
        fieldRow(*infoForm, caption, time, "Min.");
    }
    PageControlRecipe->addTab(info, "Info");

    DBGridIngredients = new ui::DBGrid(recipes_.tblRecipeIngredientsDisplay,
                                       {{"Quantity", {}}, {"Unit", {}}, {"Ingredient Name", {}}});
    PageControlRecipe->addTab(DBGridIngredients, "Ingredients");

    DBMemoProcedures = new ui::DBMemo(recipe, "Procedures");
    PageControlRecipe->addTab(DBMemoProcedures, "Procedures");

    // The recipe's types, two to a row, four rows in sight.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* typesPanel = new QWidget;
    TypesGrid = new QGridLayout(typesPanel);
    TypesGrid->setAlignment(Qt::AlignTop);
    scroll->setWidget(typesPanel);
    PageControlRecipe->addTab(scroll, "Types");
    typesSub_ = recipes_.tblRecipeDesAndTypesDisplay.subscribe([this](db::CursorEvent e) {
        if (e == db::CursorEvent::DataChanged || e == db::CursorEvent::Posted) refreshTypes();
    });

    auto* source = new QWidget;
    auto* sourceForm = new QFormLayout(source);
    fieldRow(*sourceForm, "Author's Name:", new ui::DBText(recipe, "Author"));
    fieldRow(*sourceForm, "Source:", new ui::DBText(recipe, "Source"));
    dbTextWebName = new ui::DBText(recipe, "Web Page Name");
    dbTextWebName->setObjectName("dbTextWebName");
    QFont f = dbTextWebName->font();
    f.setUnderline(true);
    dbTextWebName->setFont(f);
    setTextColour(*dbTextWebName, QColor(0, 0, 255));
    dbTextWebName->setCursor(Qt::PointingHandCursor);
    dbTextWebName->setMouseTracking(true);
    onEvent(dbTextWebName, [this](QEvent* e) {
        if (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter)
            dbTextWebNameMouseMove();
        else if (e->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            dbTextWebNameClick();
        return false;
    });
    fieldRow(*sourceForm, "WebPage:", dbTextWebName);
    PageControlRecipe->addTab(source, "Source");
    RecipeBreakdown = new RecipeBreakdownView(recipes_);
    PageControlRecipe->addTab(RecipeBreakdown, "Breakdown");
    return PageControlRecipe;
}

void TFormMain::refreshTotalsCover() {
    auto& q = recipes_.qryRecipeDescDisplay;
    const LinkedShare share =
        q.isOpen() && !q.isEmpty()
            ? RecipeLinkedShare(recipes_.database().connection(), q.value("R_ID").asInt())
            : LinkedShare{};
    LabelTotalsCover->setText(QString::fromStdString(share.text()));
    // Totals that leave an ingredient out stand out; complete ones read plainly.
    LabelTotalsCover->setStyleSheet(share.complete() || share.ingredients == 0
                                        ? QString()
                                        : "QLabel { color: #a00000; font-weight: bold; }");
}

void TFormMain::refreshTypes() {
    while (QLayoutItem* item = TypesGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    db::Cursor& types = recipes_.tblRecipeDesAndTypesDisplay;
    if (!types.isOpen()) return;
    for (int row = 0; row < types.recordCount(); ++row) {
        auto* label = new QLabel(QString::fromStdString(types.displayTextAt(row, "TypeDesc")));
        label->setObjectName("TypeDesc");
        label->setFrameShape(QFrame::StyledPanel);
        TypesGrid->addWidget(label, row / 2, row % 2);
    }
}

QStringList TFormMain::shownTypes() const {
    QStringList out;
    for (int i = 0; i < TypesGrid->count(); ++i)
        if (auto* l = qobject_cast<QLabel*>(TypesGrid->itemAt(i)->widget())) out << l->text();
    return out;
}

QWidget* TFormMain::buildFoodsPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QHBoxLayout* row = nullptr;
    column->addWidget(toolbar(page, row));
    const TFormImageContainer& im = images_;
    BtnNewFood = toolButton("BtnNewFood", "Create New Food/Ingredient", im.ImgCreate32Up,
                            im.ImgCreate32Down, im.ImgCreate32Over, &TFormMain::BtnNewFoodClick);
    BtnDeleteFood =
        toolButton("BtnDeleteFood", "Delete Selected Food", im.ImgDelete32Up, im.ImgDelete32Down,
                   im.ImgDelete32Over, &TFormMain::BtnDeleteFoodClick);
    BtnEditFood = toolButton("BtnEditFood", "Edit Selected Food/Ingredient", im.ImgEdit32Up,
                             im.ImgEdit32Down, im.ImgEdit32Over, &TFormMain::BtnEditFoodClick);
    for (TGraphicButton* b : {BtnNewFood, BtnDeleteFood, BtnEditFood}) row->addWidget(b);
    LabelHeaderDescriptionFood = headerLabel(page);
    row->addWidget(LabelHeaderDescriptionFood, 1);

    auto* split = new QSplitter(Qt::Horizontal, page);
    auto* lists = new QSplitter(Qt::Horizontal);
    DBGridFoodDesc = new ui::DBGrid(foods_.qryFoodDescDisplay, {{"Desc", {}}}, lists);
    DBGridFoodDesc->setObjectName("DBGridFoodDesc");
    lists->addWidget(DBGridFoodDesc);

    auto* right = new QWidget;
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(2);
    rightColumn->addWidget(heading("Measure Setting", right));
    auto* form = new QFormLayout;
    form->setContentsMargins(4, 2, 4, 2);
    EditAmount = new QLineEdit("1", right);
    EditAmount->setObjectName("EditAmount");
    ComboBoxMeasures = new QComboBox(right);
    ComboBoxMeasures->setObjectName("ComboBoxMeasures");
    ComboBoxMeasures->setEditable(false);
    DBTextAmountInGram = new ui::DBText(foods_.tblNutrDataDisplay, "Gm_Wgt", right);
    DBTextAmountInGram->setObjectName("DBTextAmountInGram");
    // However long the number, it is no reason to widen the window.
    DBTextAmountInGram->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    form->addRow("Amount", EditAmount);
    form->addRow("Measure Type:", ComboBoxMeasures);
    form->addRow("Amount (g):", DBTextAmountInGram);
    rightColumn->addLayout(form);
    DBGridFoodNutrient = new ui::DBGrid(foods_.tblNutrDataDisplay,
                                        {{"NutrDesc", {}},
                                         {"Nutr_Val", "Per 100g"},
                                         {"ValPerMeasure", "Per Measure"},
                                         {"Units", {}}},
                                        right);
    DBGridFoodNutrient->setObjectName("DBGridFoodNutrient");
    fitNutrientColumns(*DBGridFoodNutrient);
    rightColumn->addWidget(DBGridFoodNutrient, 1);
    lists->addWidget(right);
    // The food names are the longest texts here: they take the extra width; the nutrient grid
    // keeps the width its headings need.
    lists->setStretchFactor(0, 1);
    lists->setStretchFactor(1, 0);
    lists->setSizes({200, 288});

    split->addWidget(lists);
    split->addWidget(buildNavigationPanel("USDA Nutrient Database Nagivation", TreeViewFoods));
    TreeViewFoods->setObjectName("TreeViewFoods");
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({488, 200});
    column->addWidget(split, 1);

    // Only the recipe tree selects on a right click.
    onEvent(TreeViewFoods->viewport(), [](QEvent* e) {
        return (e->type() == QEvent::MouseButtonPress ||
                e->type() == QEvent::MouseButtonDblClick) &&
               static_cast<QMouseEvent*>(e)->button() == Qt::RightButton;
    });
    connect(ComboBoxMeasures, &QComboBox::currentIndexChanged, this,
            [this] { ComboBoxMeasuresChange(); });
    connect(EditAmount, &QLineEdit::textChanged, this, [this] { ComboBoxMeasuresChange(); });
    connect(TreeViewFoods, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) {
                if (current) TreeViewFoodsChange(current);
            });
    return page;
}

QWidget* TFormMain::buildInfoBasePage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    const char* lines[] = {"Your Health, Fitness and Nutrition Center",
                           "Excellent Collection of free Articles...",
                           "Books and Magazines suggestions...",
                           "Shop for Vitamins and Supplements...",
                           "Shop for Food, Wine and Gourmet",
                           "Great Set of Links to useful sites...",
                           "even fun and games section... ",
                           "... AND MANY MORE..."};
    bool first = true;
    for (const char* line : lines) {
        auto* label = new QLabel(line, page);
        label->setAlignment(Qt::AlignCenter);
        QFont f = label->font();
        f.setBold(true);
        f.setPixelSize(first ? 20 : 14);
        label->setFont(f);
        setTextColour(*label, controls::skin::kPanelNavy);
        column->addWidget(label);
        first = false;
    }
    column->addSpacing(18);
    lblEnter = new QLabel("<<<CLICK HERE TO ENTER >>>", page);
    lblEnter->setObjectName("lblEnter");
    lblEnter->setAlignment(Qt::AlignCenter);
    QFont f = lblEnter->font();
    f.setBold(true);
    f.setUnderline(true);
    f.setPixelSize(16);
    lblEnter->setFont(f);
    lblEnter->setCursor(Qt::PointingHandCursor);
    setTextColour(*lblEnter, QColor(255, 0, 0));
    onEvent(lblEnter, [this](QEvent* e) {
        if (e->type() == QEvent::Enter)
            lblEnterMouseEnter();
        else if (e->type() == QEvent::Leave)
            lblEnterMouseLeave();
        else if (e->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            lblEnterClick();
        return false;
    });
    column->addWidget(lblEnter);
    auto* note = new QLabel("NOTE: Internet connection is required.", page);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    column->addStretch(1);
    return page;
}

} // namespace cookvale
