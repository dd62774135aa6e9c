// SPDX-License-Identifier: MIT
// The main window's frame, window events, measure box and food and recipe commands. The pages
// are built in MainPages.cpp and the navigation trees run in MainNavigation.cpp.
#include "Main.h"

#include "DialogEncoding.h"

#include "placement.h"
#include "widgets.h"

#include "controls/AdvButton.h"
#include "controls/GraphicButton.h"
#include "controls/buttonfactory.h"
#include "controls/eventguard.h"
#include "dialogs/DialogFood.h"
#include "dialogs/DialogLinkRecipes.h"
#include "dialogs/MessagePrompt.h"
#include "dialogs/DialogPreference.h"
#include "dialogs/DialogSaveHTM.h"
#include "dialogs/DialogRecipe.h"
#include "dialogs/DialogSet.h"
#include "dialogs/filechoice.h"
#include "dialogs/Imagecontainer.h"
#include "interchange/batch_import.h"
#include "interchange/rpf.h"
#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"
#include "ui/dataaware.h"
#include "ui/uiservices.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QScreen>
#include <QKeyEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace cookvale {

double amountFromText(const QString& text, const QLocale& locale) {
    QString number = text;
    // The user's own decimal separator ("2,5") reads as the point; a point is always one.
    if (locale.decimalPoint() != ".") number.replace(locale.decimalPoint(), ".");
    return leadingNumber(number.toStdString());
}

double amountFromText(const QString& text) {
    return amountFromText(text, QLocale());
}

bool dataIsReadOnly(const QString& databaseFile) {
    const QFileInfo file(databaseFile);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isWritable() || (file.exists() && !file.isWritable())) return true;
    // Permissions do not tell a read-only file system (nor anything for root): try the folder.
    QTemporaryFile probe(QDir(folder.absoluteFilePath()).filePath(".cookvale-write-XXXXXX"));
    return !probe.open();
}

TFormMain::TFormMain(TDataModuleFoods& foods, TDataModuleRecipes& recipes, ui::UiServices& services,
                     const TFormImageContainer& images, QString programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      WindowDrag(static_cast<QWidget&>(*this)), foods_(foods), recipes_(recipes),
      services_(services), images_(images), programFolder_(std::move(programFolder)) {
    setObjectName("FormMain");
    setWindowTitle("Cookvale");
    storeSub_ = foods_.changes().subscribe([this](const StoreChange& c) { storeChanged(c); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    auto* borderLeft = new SkinImage(frame::borderLeft(), this);
    borderLeft->setObjectName("BorderLeft");
    borderLeft->setFixedWidth(16);
    auto* borderRight = new SkinImage(frame::borderRight(), this);
    borderRight->setObjectName("BorderRight");
    borderRight->setFixedWidth(16);
    resizeBy(borderLeft, [](QWidget&, QPoint) { return Qt::Edges(Qt::LeftEdge); });
    resizeBy(borderRight, [](QWidget&, QPoint) { return Qt::Edges(Qt::RightEdge); });
    NoteBookPages = new QStackedWidget(this);
    NoteBookPages->setObjectName("NoteBookPages");
    NoteBookPages->setAutoFillBackground(true);
    PageRecipes = buildRecipesPage();
    PageFoods = buildFoodsPage();
    PageInfoBase = buildInfoBasePage();
    buildNavigation();
    PageRecipes->setObjectName("Recipes");
    PageFoods->setObjectName("Foods");
    PageInfoBase->setObjectName("InfoBase");
    NoteBookPages->addWidget(PageRecipes);
    NoteBookPages->addWidget(PageFoods);
    NoteBookPages->addWidget(PageInfoBase);
    middle->addWidget(borderLeft);
    middle->addWidget(NoteBookPages, 1);
    middle->addWidget(borderRight);
    layout->addLayout(middle, 1);
    QWidget* bottom = buildBottom();
    layout->addWidget(bottom);
    // The bottom panel resizes by its free space; its corners take both edges. The links on it
    // stay links.
    resizeBy(bottom, [](QWidget& panel, QPoint at) {
        if (panel.childAt(at)) return Qt::Edges();
        Qt::Edges edges = Qt::BottomEdge;
        if (at.x() < 16)
            edges |= Qt::LeftEdge;
        else if (at.x() >= panel.width() - 16)
            edges |= Qt::RightEdge;
        return edges;
    });

    setMinimumSize(kSmallestSize);
    resize(kOpeningSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->availableGeometry();
        move(desk.center() - rect().center());
    }

    installShortcuts();

    foodListSub_ = foods_.onFoodListChanged([this] { RebuildMeasureBox(); });
    // The food list reports its moves before its measures have followed; the measures'
    // own change rebuilds the box once more, from the new food's measures.
    weightSub_ = foods_.tblWeightDisplay.subscribe([this](db::CursorEvent e) {
        if (e == db::CursorEvent::DataChanged) RebuildMeasureBox();
    });
}

TFormMain::~TFormMain() = default;

DialogSet& TFormMain::dialogs() {
    if (!dialogs_) throw std::logic_error("the main window's dialogs are not set");
    return *dialogs_;
}

// ---- Frame ------------------------------------------------------------------------------

QWidget* TFormMain::buildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName("PanelHeader");
    header->setFixedHeight(77);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    ImgHeaderLeft = new SkinImage(frame::headerLeft(), header);
    ImgHeaderLeft->setFixedWidth(220);
    ImgHeaderCenter = new SkinImage(frame::headerCenter(), header);
    ImgHeaderRight = new SkinImage(frame::headerRight(), header);
    ImgHeaderRight->setFixedWidth(40);
    row->addWidget(ImgHeaderLeft);
    row->addWidget(ImgHeaderCenter, 1);
    row->addWidget(ImgHeaderRight);
    for (QWidget* image :
         {static_cast<QWidget*>(ImgHeaderLeft), static_cast<QWidget*>(ImgHeaderCenter),
          static_cast<QWidget*>(ImgHeaderRight)}) {
        onEvent(image, [this](QEvent* e) {
            switch (e->type()) {
            case QEvent::MouseButtonPress: {
                const auto* m = static_cast<QMouseEvent*>(e);
                ImgHeaderCenterMouseDown(m->position().x(), m->position().y());
                return true;
            }
            case QEvent::MouseMove: {
                const auto* m = static_cast<QMouseEvent*>(e);
                ImgHeaderCenterMouseMove(m->position().x(), m->position().y());
                return true;
            }
            case QEvent::MouseButtonRelease:
                ImgHeaderCenterMouseUp();
                return true;
            case QEvent::MouseButtonDblClick:
                ImgHeaderCenterDblClick();
                return true;
            default:
                return false;
            }
        });
    }

    QFont tabFont = font();
    tabFont.setPixelSize(15);
    tabFont.setBold(true);
    auto tab = [&](TAdvButton*& button, const char* name, const QString& caption,
                   void (TFormMain::*click)()) {
        button = new TAdvButton(header);
        button->setObjectName(name);
        button->setCaption(caption);
        button->setGroupIndex(1);
        button->setImage(&images_.btnTabUp);
        button->setImageDown(&images_.btnTabDown);
        button->setFont(tabFont);
        button->setFontColor(Qt::white);
        button->setFontOver(tabFont, QColor(192, 192, 192));
        button->OnClick = [this, click] { (this->*click)(); };
    };
    tab(BtnRecipes, "BtnRecipes", "Recipes", &TFormMain::BtnRecipesClick);
    tab(BtnFoods, "BtnFoods", "Foods", &TFormMain::BtnFoodsClick);
    tab(BtnInfoBase, "BtnInfoBase", "Info Base", &TFormMain::BtnInfoBaseClick);

    auto caption = [&](TGraphicButton*& button, const char* name, const QPixmap& up,
                       const QPixmap& down, const QPixmap& over, const QString& hint,
                       void (TFormMain::*click)()) {
        button = controls::skinButton(header, name, up, down, over, hint);
        button->setFocusPolicy(Qt::NoFocus); // the window system's keys do what they do
        button->OnClick = [this, click] { (this->*click)(); };
    };
    caption(ButtonMinimized, "ButtonMinimized", images_.ImgMinNormal, images_.ImgMinDown,
            images_.ImgMinOver, "Minimize", &TFormMain::ButtonMinimizedClick);
    caption(ButtonMaximized, "ButtonMaximized", images_.ImgMaxNormal, images_.ImgMaxDown,
            images_.ImgMaxOver, "Maximize", &TFormMain::ButtonMaximizedClick);
    caption(ButtonExit, "ButtonExit", images_.ImgExitNormal, images_.ImgExitDown,
            images_.ImgExitOver, "Close", &TFormMain::ButtonExitClick);

    onEvent(header, [this, header](QEvent* e) {
        if (e->type() == QEvent::Resize) placeHeaderButtons(*header);
        return false;
    });
    return header;
}

void TFormMain::placeHeaderButtons(QWidget& header) {
    // The tabs stand on the header's bottom edge at the right; the caption buttons sit in the
    // top right corner.
    int x = header.width() - 16;
    for (TAdvButton* tab : {BtnInfoBase, BtnFoods, BtnRecipes}) {
        x -= tab->width();
        tab->move(x, header.height() - tab->height());
        x -= 2;
        tab->raise();
    }
    x = header.width() - 6;
    for (TGraphicButton* b : {ButtonExit, ButtonMaximized, ButtonMinimized}) {
        x -= b->width();
        b->move(x, 5);
        x -= 2;
        b->raise();
    }
}

QLabel* TFormMain::link(const QString& text) {
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setUnderline(true);
    f.setBold(true);
    label->setFont(f);
    label->setCursor(Qt::PointingHandCursor);
    setTextColour(*label, Qt::white);
    onEvent(label, [this, label](QEvent* e) {
        if (e->type() == QEvent::Enter)
            btnPreferenceMouseEnter(*label);
        else if (e->type() == QEvent::Leave)
            btnPreferenceMouseLeave(*label);
        return false;
    });
    return label;
}

namespace {

// Runs fn on a left click (press and release) of the widget.
void onClick(QWidget* w, std::function<void()> fn) {
    onEvent(w, [fn = std::move(fn)](QEvent* e) {
        if (e->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            fn();
            return true;
        }
        return false;
    });
}

} // namespace

QWidget* TFormMain::buildBottom() {
    auto* bottom = new SkinImage(frame::bottom(), this);
    bottom->setObjectName("PanelBottom");
    bottom->setFixedHeight(40);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(22, 0, 22, 0);
    row->setSpacing(18);
    btnPreference = link("Preference");
    btnHelp = link("Help");
    btnmailinglist = link("Mailing List");
    btnForum = link("Forum");
    btnHomePage = link("Home Page");
    btnPreference->setObjectName("btnPreference");
    btnHelp->setObjectName("btnHelp");
    btnmailinglist->setObjectName("btnmailinglist");
    btnForum->setObjectName("btnForum");
    btnHomePage->setObjectName("btnHomePage");
    onClick(btnPreference, [this] { btnPreferenceClick(); });
    onClick(btnHelp, [this] { btnHelpClick(); });
    onClick(btnmailinglist, [this] { btnmailinglistClick(); });
    onClick(btnForum, [this] { btnForumClick(); });
    onClick(btnHomePage, [this] { btnHomePageClick(); });
    row->addWidget(btnPreference);
    row->addWidget(btnHelp);
    row->addStretch(1);
    row->addWidget(btnmailinglist);
    row->addWidget(btnForum);
    row->addWidget(btnHomePage);
    return bottom;
}

// ---- Window events ------------------------------------------------------------------------

void TFormMain::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Once, when the program shows the window; restoring it from the task bar is no new show.
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TFormMain::FormShow() {
    BtnRecipes->setDown(true);
    BtnRecipesClick();
    buildFoodTree();
    selectFoodNode(ViewAllFoodsNode);
    buildRecipeTree();
    selectRecipeNode(ViewAllRecipesNode);
    for (QLabel* l : {btnmailinglist, btnForum, btnHomePage, btnPreference, btnHelp})
        setTextColour(*l, LinkColor);
    PageControlRecipe->setCurrentIndex(0);
    // The keys work on the list from the start: arrows go through the recipes, Enter opens one.
    DBGridRecipeList->setFocus();
}

void TFormMain::BtnRecipesClick() {
    NoteBookPages->setCurrentWidget(PageRecipes);
}
void TFormMain::BtnFoodsClick() {
    NoteBookPages->setCurrentWidget(PageFoods);
}
void TFormMain::BtnInfoBaseClick() {
    NoteBookPages->setCurrentWidget(PageInfoBase);
}

void TFormMain::resizeBy(QWidget* image, std::function<Qt::Edges(QWidget&, QPoint)> edgesAt) {
    image->setMouseTracking(true);
    onEvent(image, [this, image, edgesAt = std::move(edgesAt)](QEvent* e) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            const auto* m = static_cast<QMouseEvent*>(e);
            const Qt::Edges edges = edgesAt(*image, m->position().toPoint());
            if (m->button() != Qt::LeftButton || !edges) return false;
            BorderMouseDown(edges, m->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseMove: {
            const auto* m = static_cast<QMouseEvent*>(e);
            if (resizing_) {
                BorderMouseMove(m->globalPosition().toPoint());
                return true;
            }
            const Qt::Edges edges = edgesAt(*image, m->position().toPoint());
            if (edges)
                image->setCursor(controls::edgeCursor(edges));
            else
                image->unsetCursor();
            return false;
        }
        case QEvent::MouseButtonRelease:
            if (!resizing_) return false;
            BorderMouseUp();
            return true;
        default:
            return false;
        }
    });
}

void TFormMain::BorderMouseDown(Qt::Edges edges, QPoint global) {
    if (isMaximized()) return;
    // The window system resizes with its own feedback where it offers that.
    if (windowHandle() && windowHandle()->startSystemResize(edges)) return;
    resizing_.begin(edges, global, geometry());
}

void TFormMain::BorderMouseMove(QPoint global) {
    if (!resizing_) return;
    setGeometry(resizing_.to(global, minimumSize()));
}

void TFormMain::BorderMouseUp() {
    resizing_.end();
}

void TFormMain::usePlacementFile(const QString& path) {
    placementFile_ = path;
    const std::optional<Placement> kept = readPlacement(path);
    if (!kept) return;
    QRect desktop;
    if (const QScreen* screen = QGuiApplication::screenAt(kept->geometry.center()))
        desktop = screen->availableGeometry();
    else if (const QScreen* primary = QGuiApplication::primaryScreen())
        desktop = primary->availableGeometry();
    setGeometry(fitOnDesktop(kept->geometry, desktop, minimumSize()));
    if (kept->maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void TFormMain::closeEvent(QCloseEvent* e) {
    // A placement that cannot be written is no reason to keep the window open.
    if (!placementFile_.isEmpty())
        writePlacement(placementFile_,
                       Placement{isMaximized() ? normalGeometry() : geometry(), isMaximized()});
    QWidget::closeEvent(e);
}

void TFormMain::ImgHeaderCenterMouseDown(double x, double y) {
    dragBegin({x, y});
}

void TFormMain::ImgHeaderCenterMouseMove(double x, double y) {
    dragTo({x, y});
}

void TFormMain::ImgHeaderCenterMouseUp() {
    dragEnd();
}

void TFormMain::ImgHeaderCenterDblClick() {
    dragEnd();
    ButtonMaximizedClick();
}

void TFormMain::ButtonMaximizedClick() {
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void TFormMain::ButtonMinimizedClick() {
    showMinimized();
}

void TFormMain::ButtonExitClick() {
    close();
}

// ---- Keys --------------------------------------------------------------------------------------

void TFormMain::installShortcuts() {
    const auto key = [this](const QKeySequence& sequence, void (TFormMain::*command)()) {
        auto* shortcut = new QShortcut(sequence, this);
        // A modal dialog has the keys while it is open; the main window's run only over it.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this, command] { controls::guarded([this, command] { (this->*command)(); }); });
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_N), &TFormMain::NewOnPage);
    key(QKeySequence(Qt::Key_F2), &TFormMain::EditOnPage);
    // A text box keeps its own Delete (the shortcut yields to a focus widget that wants the key).
    key(QKeySequence(Qt::Key_Delete), &TFormMain::DeleteOnPage);
    key(QKeySequence(Qt::CTRL | Qt::Key_F), &TFormMain::searchOnPage);
    key(QKeySequence(Qt::CTRL | Qt::Key_P), &TFormMain::BtnHtmlViewClick);
    // Enter on a row of a list opens it, as a double click does.
    for (QWidget* list :
         {static_cast<QWidget*>(DBGridRecipeList), static_cast<QWidget*>(DBGridFoodDesc)}) {
        onEvent(list, [this](QEvent* e) {
            if (e->type() != QEvent::KeyPress) return false;
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k != Qt::Key_Return && k != Qt::Key_Enter) return false;
            EditOnPage();
            return true;
        });
    }
}

void TFormMain::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    const QString why = readOnly ? QStringLiteral(" (the data can be read but not changed)") : "";
    for (TGraphicButton* b : {BtnNewRecipe, ButtonDeleteRecipe, BtnEditRecipes, BtnImportRecipe,
                              BtnNewFood, BtnDeleteFood, BtnEditFood}) {
        b->setEnabled(!readOnly);
        QString hint = b->toolTip();
        hint.remove(QStringLiteral(" (the data can be read but not changed)"));
        b->setToolTip(hint + why);
    }
    btnPreference->setEnabled(!readOnly);
}

void TFormMain::tellReadOnly(const QString& databaseFile) {
    services_.message(QGuiApplication::applicationDisplayName(),
                      "The recipes and foods in " +
                          QDir::toNativeSeparators(QFileInfo(databaseFile).absolutePath()) +
                          " can be read but not changed: the folder or its database file is "
                          "read-only.\nYou can browse, search, view, print and export recipes; "
                          "the commands that change the data are turned off.",
                      ui::Button::Ok, ui::Icon::Warning);
}

void TFormMain::refuseReadOnly() {
    services_.message(QGuiApplication::applicationDisplayName(),
                      "The data can be read but not changed.", ui::Button::Ok,
                      ui::Icon::Information);
}

bool TFormMain::onRecipesPage() const {
    return NoteBookPages->currentWidget() == PageRecipes;
}

bool TFormMain::onFoodsPage() const {
    return NoteBookPages->currentWidget() == PageFoods;
}

void TFormMain::NewOnPage() {
    if (readOnly_) return;
    if (onRecipesPage())
        BtnNewRecipeClick();
    else if (onFoodsPage())
        BtnNewFoodClick();
}

void TFormMain::EditOnPage() {
    if (readOnly_) return;
    if (onRecipesPage())
        BtnEditRecipesClick();
    else if (onFoodsPage())
        BtnEditFoodClick();
}

void TFormMain::DeleteOnPage() {
    if (readOnly_) return;
    if (onRecipesPage())
        ButtonDeleteRecipeClick();
    else if (onFoodsPage())
        BtnDeleteFoodClick();
}

// The "New Search" node under the page's "Simple Search": it asks for a word and lists what
// has it.
void TFormMain::searchOnPage() {
    QTreeWidgetItem* root = onRecipesPage() ? RecipeSimpleSearchNode
                            : onFoodsPage() ? FoodSimpleSearchNode
                                            : nullptr;
    if (!root || root->childCount() == 0) return;
    if (onRecipesPage())
        selectRecipeNode(root->child(0));
    else
        selectFoodNode(root->child(0));
}

// ---- Links ---------------------------------------------------------------------------------

void TFormMain::btnPreferenceClick() {
    if (readOnly_) return; // the preference is stored with the data
    // A write that fails is told and the dialog comes back with the nutrients chosen.
    for (;;) {
        const ui::ModalResult result =
            showOrAbandon(services_, *dialogs().DialogPreference,
                          [this] { foods_.EndPreferenceEdit(EditEnd::Cancel); });
        if (endKeepingDialog([&] {
                foods_.EndPreferenceEdit(endOf(result));
                return true;
            }))
            break;
    }
}

void TFormMain::btnPreferenceMouseEnter(QLabel& link) {
    setTextColour(link, LinkHoverColor);
}
void TFormMain::btnPreferenceMouseLeave(QLabel& link) {
    setTextColour(link, LinkColor);
}

void TFormMain::openPage(const QString& page) {
    if (services_.open(page)) return;
    // Without a browser the click would do nothing at all; the user can still open the page.
    services_.message(QGuiApplication::applicationDisplayName(),
                      "The page could not be opened. It is at:\n" + QDir::toNativeSeparators(page),
                      ui::Button::Ok, ui::Icon::Warning);
}

void TFormMain::openInProgramFolder(const QString& relative) {
    openPage(QDir(programFolder_).filePath(relative));
}

void TFormMain::btnmailinglistClick() {
    openInProgramFolder("Cookvale's Mailing List.url");
}
void TFormMain::btnForumClick() {
    openInProgramFolder("Cookvale's Forum.url");
}
void TFormMain::btnHomePageClick() {
    openInProgramFolder("Cookvale's Home Page.url");
}
void TFormMain::btnHelpClick() {
    openInProgramFolder("help/help.htm");
}

void TFormMain::lblEnterMouseEnter() {
    setTextColour(*lblEnter, QColor(0, 0, 255));
}
void TFormMain::lblEnterMouseLeave() {
    setTextColour(*lblEnter, QColor(255, 0, 0));
}
void TFormMain::lblEnterClick() {
    openPage(kInformationAddress);
}

namespace {

QString webLink(db::Cursor& recipes) {
    if (!recipes.isOpen() || recipes.isEmpty()) return {};
    return QString::fromStdString(recipes.value("Web Page Link").asText());
}

} // namespace

void TFormMain::dbTextWebNameMouseMove() {
    const QString link = webLink(recipes_.qryRecipeDescDisplay);
    dbTextWebName->setToolTip(link.isEmpty() ? "No web link has been provided" : link);
}

void TFormMain::dbTextWebNameClick() {
    const QString link = webLink(recipes_.qryRecipeDescDisplay);
    if (!link.isEmpty()) openPage(link);
}

// ---- Measure box ----------------------------------------------------------------------------

void TFormMain::RebuildMeasureBox() {
    {
        const QSignalBlocker amount(EditAmount);
        const QSignalBlocker box(ComboBoxMeasures);
        EditAmount->clear();
        EditAmount->setText("1");
        ComboBoxMeasures->clear();
        for (const auto& m : foods_.GetFoodMeasures())
            ComboBoxMeasures->addItem(QString::fromStdString(m.Description));
        if (ComboBoxMeasures->count() > 0) ComboBoxMeasures->setCurrentIndex(0);
    }
    // A food without measures has no per-measure values; the last food's would mislead.
    const bool measures = ComboBoxMeasures->count() > 0;
    DBGridFoodNutrient->setColumnHidden(2, !measures);
    DBTextAmountInGram->setHidden(!measures);
    if (measures) ComboBoxMeasuresChange();
}

void TFormMain::ComboBoxMeasuresChange() {
    const int index = ComboBoxMeasures->currentIndex();
    if (index < 0) return;
    const double amount = amountFromText(EditAmount->text());
    // No food weighs less than nothing: a negative amount is refused, in sight, and the values
    // stay those of the last amount that made sense.
    const bool refused = amount < 0;
    QPalette look = EditAmount->palette();
    look.setColor(QPalette::Text, refused ? QColor(200, 0, 0) : palette().color(QPalette::Text));
    EditAmount->setPalette(look);
    EditAmount->setToolTip(refused ? kNegativeAmount : QString());
    if (refused) return;
    foods_.SelectMeasure(index, amount);
    foods_.tblNutrDataDisplay.refresh();
}

// ---- Food and recipe commands ------------------------------------------------------------------

void TFormMain::BtnNewFoodClick() {
    foods_.BeginNewFood();
    runFoodWizard();
}

void TFormMain::BtnEditFoodClick() {
    if (!foods_.BeginEditFood()) return;
    runFoodWizard();
}

void TFormMain::runFoodWizard() {
    ui::ModalResult result = ui::ModalResult::Cancel;
    try {
        result = services_.showModal(*dialogs().DialogFood);
    } catch (...) {
        foods_.EndFoodEdit(false);
        throw;
    }
    const bool ok = result == ui::ModalResult::Ok;
    // An OK the store refuses (a value no food can hold) has been told; the wizard comes back.
    if (!endKeepingDialog([&] { return foods_.EndFoodEdit(ok); })) {
        if (foods_.FoodEditOpen()) runFoodWizard();
        return;
    }
    // The list shows the food as written (its node runs again) and the food is selected.
    showStoredState();
    if (!ok) return;
    foods_.qryFoodDescDisplay.locate("NDB_No", foods_.EditedFoodNumber());
}

void TFormMain::BtnDeleteFoodClick() {
    foods_.DeleteFood();
    showStoredState();
}

// A list the window's own command changed shows the change at once: the selected node runs again,
// keeping the row that was shown when it is still there.
void TFormMain::rerunFoodNode() {
    const db::Value shown =
        foods_.qryFoodDescDisplay.isOpen() && !foods_.qryFoodDescDisplay.isEmpty()
            ? foods_.qryFoodDescDisplay.value("NDB_No")
            : db::Value();
    QTreeWidgetItem* node = PreviousFoodNode ? PreviousFoodNode : TreeViewFoods->currentItem();
    if (node) selectFoodNode(node);
    if (!shown.isNull()) foods_.qryFoodDescDisplay.locate("NDB_No", shown);
}

void TFormMain::rerunRecipeNode() {
    db::Cursor& list = recipes_.qryRecipeDescDisplay;
    const bool shownAny = list.isOpen() && !list.isEmpty();
    const db::Value shown = shownAny ? list.value("R_ID") : db::Value();
    const int row = list.isOpen() ? list.currentIndex() : -1;
    QTreeWidgetItem* node =
        PreviousRecipeNode ? PreviousRecipeNode : TreeViewRecipes->currentItem();
    if (node) selectRecipeNode(node);
    if (!list.isOpen() || list.isEmpty()) return;
    // A recipe just saved is shown; otherwise the one shown before, still there.
    if (stale_.recipeToShow && list.locate("R_ID", *stale_.recipeToShow)) return;
    if (!shown.isNull() && list.locate("R_ID", shown)) return;
    // The row after a deleted one takes its place, as in any list.
    if (row > 0) list.moveTo(std::min(row, list.recordCount() - 1));
}

void TFormMain::storeChanged(const StoreChange& change) {
    switch (change.what) {
    case Change::RecipeSaved:
        stale_.recipeToShow = change.key;
        stale_.recipes = true;
        break;
    case Change::RecipeDeleted:
        stale_.recipes = true;
        break;
    case Change::FoodSaved:
    case Change::FoodDeleted:
        stale_.foods = true;
        break;
    case Change::RecipeCategories:
        stale_.recipeTree = true;
        break;
    case Change::FoodGroups:
        stale_.foodTree = true;
        break;
    case Change::Searches:
        stale_.searches = true;
        break;
    }
    if (!stale_.queued) workOffStaleLater(0);
}

void TFormMain::workOffStaleLater(int ms) {
    stale_.queued = true;
    QTimer::singleShot(ms, this, [this] {
        // A dialog's own work goes first: the lists are not run again under an open dialog,
        // whose lists (the linking dialog's food list) are the window's. The category trees
        // are the window's alone and run no node when rebuilt: a cuisine or group made from a
        // dialog shows in them at once.
        if (QApplication::activeModalWidget()) {
            rebuildStaleTrees();
            if (stale_.recipes || stale_.foods || stale_.searches)
                workOffStaleLater(100);
            else
                stale_.queued = false;
            return;
        }
        stale_.queued = false;
        showStoredState();
    });
}

void TFormMain::rebuildStaleTrees() {
    if (!recipeNav_ || !foodNav_ || !ViewAllRecipesNode || !ViewAllFoodsNode) return;
    if (std::exchange(stale_.recipeTree, false)) recipeNav_->rebuildCategories();
    if (std::exchange(stale_.foodTree, false)) foodNav_->rebuildCategories();
}

void TFormMain::showStoredState() {
    Stale now = stale_;
    stale_ = Stale{};
    stale_.queued = now.queued;
    // Before the first show there are no nodes to run: the show fills the lists.
    if (!recipeNav_ || !foodNav_ || !ViewAllRecipesNode || !ViewAllFoodsNode) return;
    // The trees first: their rebuilds run no node, and keep the node whose list is shown.
    if (now.recipeTree) recipeNav_->rebuildCategories();
    if (now.foodTree) foodNav_->rebuildCategories();
    if (now.searches) {
        for (SideNavigation* nav : {foodNav_.get(), recipeNav_.get()}) {
            nav->rebuildKeywords();
            nav->rebuildSearches();
        }
    }
    if (now.recipes) {
        stale_.recipeToShow = now.recipeToShow;
        rerunRecipeNode();
        stale_.recipeToShow.reset();
    }
    if (now.foods) rerunFoodNode();
}

void TFormMain::BtnEditRecipesClick() {
    if (!recipes_.qryRecipeDescDisplay.isOpen() || recipes_.qryRecipeDescDisplay.isEmpty()) {
        services_.message(QGuiApplication::applicationDisplayName(), "No Selected Recipe to Edit",
                          ui::Button::Ok, ui::Icon::Information);
        return;
    }
    if (!recipes_.tblRecipeDesc.locate("R_ID", recipes_.qryRecipeDescDisplay.value("R_ID"))) {
        services_.message(QGuiApplication::applicationDisplayName(),
                          "Internal Error: \"Recipe Edit\" can't locate the physical record",
                          ui::Button::Ok, ui::Icon::Error);
        return;
    }
    recipes_.BeginEditRecipe();
    runRecipeWizard();
}

void TFormMain::BtnNewRecipeClick() {
    recipes_.BeginNewRecipe();
    runRecipeWizard();
}

bool TFormMain::endKeepingDialog(const std::function<bool()>& end) {
    try {
        return end();
    } catch (const std::exception& e) {
        // Nothing was written and the edit is open as it stood: the dialog comes back with it.
        TellNothingSaved(services_, e);
        return false;
    }
}

void TFormMain::runRecipeWizard() {
    QTreeWidgetItem* const foodNode = TreeViewFoods->currentItem();
    // The food list is the one the linking dialog left; the node selected before rebuilds it,
    // after a pass through the "Simple Search" root so that its action runs even when the
    // node is selected still. It runs whatever happens to the edit.
    struct RestoreFoodList {
        TFormMain& w;
        QTreeWidgetItem* node;
        ~RestoreFoodList() {
            try {
                // The linking dialog may have written saved searches and keywords.
                // The rebuilds move a remembered node that goes with them to its new twin.
                w.PreviousFoodNode = node;
                w.foodNav_->rebuildKeywords();
                w.foodNav_->rebuildSearches();
                node = w.PreviousFoodNode;
                w.selectFoodNode(w.FoodSimpleSearchNode);
                w.selectFoodNode(node);
            } catch (...) {
                // The edit's own error, if any, is the one to report.
            }
        }
    } restore{*this, foodNode};
    // An OK the store refuses (an amount no recipe can hold) has been told; the wizard comes
    // back with everything typed, until OK is taken or Cancel drops the edit.
    for (;;) {
        const ui::ModalResult result = showOrAbandon(services_, *dialogs().DialogRecipe, [this] {
            recipes_.EndRecipeEdit(EditEnd::Cancel);
        });
        if (endKeepingDialog([&] { return recipes_.EndRecipeEdit(endOf(result)); }) ||
            !recipes_.RecipeEditOpen())
            break;
    }
    showStoredState();
}

void TFormMain::ButtonDeleteRecipeClick() {
    recipes_.DeleteRecipe();
    showStoredState();
}

namespace {

// The save dialog adds ".rpf" to a name typed without an extension; a MealMaster name takes
// every selected recipe.
const QString kRecipeFileFilter =
    "Recipe Portable Format(*.rpf);;MealMaster, selected recipes (*.mmf)";
// The import takes every format it reads, several files at a time.
const QString kImportFilter =
    "Recipe files (*.rpf *.mmf *.mm *.txt *.mxp *.mx2 *.html *.htm *.json);;"
    "Recipe Portable Format(*.rpf);;MealMaster (*.mmf *.mm *.txt);;MasterCook (*.mxp *.mx2);;"
    "Saved web pages (*.html *.htm);;Recipe data (*.json);;All files (*)";

bool isMealMasterName(const QString& file) {
    return file.endsWith(".mmf", Qt::CaseInsensitive) ||
           file.endsWith(".mm", Qt::CaseInsensitive) || file.endsWith(".txt", Qt::CaseInsensitive);
}

// The first file whose bytes are not UTF-8, whose code page the user then chooses.
std::optional<QString> firstNotUtf8(const QStringList& files) {
    for (const QString& f : files) {
        std::ifstream in(f.toStdString(), std::ios::binary);
        std::string sample(1 << 20, '\0');
        in.read(sample.data(), static_cast<std::streamsize>(sample.size()));
        sample.resize(static_cast<std::size_t>(in.gcount()));
        if (DetectEncoding(sample, true) != TextEncoding::Utf8) return f;
    }
    return std::nullopt;
}

// "12,345 recipes, about 3 min left".
QString progressText(const ImportStep& step) {
    QString text = QString("%1 (%2 of %3): %4 recipes")
                       .arg(QString::fromStdString(step.fileName))
                       .arg(step.file + 1)
                       .arg(step.files)
                       .arg(QLocale().toString(static_cast<qulonglong>(step.done)));
    if (step.secondsLeft >= 0) {
        const long left = static_cast<long>(step.secondsLeft + 0.5);
        text += left < 90 ? QString(", about %1 s left").arg(left)
                          : QString(", about %1 min left").arg((left + 30) / 60);
    }
    return text;
}

} // namespace

void TFormMain::BtnExportRecipeClick() {
    // Without a displayed recipe there is nothing to write; an empty file would only puzzle
    // whoever receives it.
    if (!recipes_.qryRecipeDescDisplay.isOpen() || recipes_.qryRecipeDescDisplay.isEmpty()) {
        services_.message(QGuiApplication::applicationDisplayName(), "No Selected Recipe to Export",
                          ui::Button::Ok, ui::Icon::Information);
        return;
    }
    const QString name =
        QString::fromStdString(recipes_.qryRecipeDescDisplay.value("Recipe Name").asText());
    const std::optional<QString> chosen =
        services_.saveFile("Save Recipe Dialog", kRecipeFileFilter, proposedFile(name, "rpf"));
    if (!chosen) return;
    rememberFileFolder(*chosen);
    if (isMealMasterName(*chosen)) {
        const std::vector<int> ids = selectedRecipeIds();
        if (!ExportMealMaster(recipes_, ids, chosen->toStdString()))
            throw std::runtime_error("Can't write the file: " +
                                     QDir::toNativeSeparators(*chosen).toStdString());
        const QString what =
            ids.size() == 1 ? QString("1 recipe was") : QString("%1 recipes were").arg(ids.size());
        services_.message(QGuiApplication::applicationDisplayName(),
                          what + " exported to:\n" + QDir::toNativeSeparators(*chosen),
                          ui::Button::Ok, ui::Icon::Information);
        return;
    }
    if (!ExportRecipe(recipes_, chosen->toStdString()))
        throw std::runtime_error("Can't write the file: " +
                                 QDir::toNativeSeparators(*chosen).toStdString());
    // Nothing else shows that the file was written, nor where.
    services_.message(QGuiApplication::applicationDisplayName(),
                      "The recipe \"" + name + "\" was exported to:\n" +
                          QDir::toNativeSeparators(*chosen),
                      ui::Button::Ok, ui::Icon::Information);
}

std::vector<int> TFormMain::selectedRecipeIds() const {
    auto& list = recipes_.qryRecipeDescDisplay;
    std::vector<int> rows;
    if (auto* selection = DBGridRecipeList->selectionModel())
        for (const QModelIndex& i : selection->selectedRows()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    // Nothing selected: the displayed recipe.
    if (rows.empty()) rows.push_back(list.currentIndex());
    std::vector<int> ids;
    for (int row : rows)
        if (row >= 0 && row < list.recordCount())
            ids.push_back(static_cast<int>(list.valueAt(row, "R_ID").asInt()));
    return ids;
}

void TFormMain::BtnHtmlViewClick() {
    // Without a displayed recipe every template would render an empty page.
    if (!recipes_.qryRecipeDescDisplay.isOpen() || recipes_.qryRecipeDescDisplay.isEmpty()) {
        services_.message(QGuiApplication::applicationDisplayName(), "No Selected Recipe to View",
                          ui::Button::Ok, ui::Icon::Information);
        return;
    }
    services_.showModal(*dialogs().DialogSaveHTM);
}

void TFormMain::BtnLinkRecipesClick() {
    TDialogLinkRecipes& dialog = *dialogs().DialogLinkRecipes;
    dialog.Start();
    rerunRecipeNode();
    services_.showModal(dialog);
    rerunRecipeNode();
}

void TFormMain::BtnImportRecipeClick() {
    const QStringList chosen =
        services_.openFiles("Open Recipe Dialog", kImportFilter, lastFileFolder());
    if (chosen.isEmpty()) return;
    rememberFileFolder(chosen.front());
    if (chosen.size() == 1 && chosen.front().endsWith(".rpf", Qt::CaseInsensitive)) {
        // One RPF file: messages, the duplicate question and the new row are the import's own.
        ImportRecipe(recipes_, chosen.front().toStdString());
        showStoredState();
        return;
    }
    // Text from DOS and Windows programs does not say its code page: the user confirms or
    // changes the one its bytes suggest.
    TextEncoding encoding = TextEncoding::Detect;
    if (const auto file = firstNotUtf8(chosen)) {
        if (!DialogEncoding) DialogEncoding = new TDialogEncoding(this);
        DialogEncoding->setFile(*file);
        if (services_.showModal(*DialogEncoding) != ui::ModalResult::Ok) return;
        encoding = DialogEncoding->encoding();
    }
    std::vector<std::filesystem::path> files;
    for (const QString& f : chosen) files.emplace_back(f.toStdString());
    // The bar follows the bytes read, the label the recipes done and the time left.
    QProgressDialog progress("Importing recipes...", "Cancel", 0, 1000, this);
    progress.setWindowTitle("Import");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    QElapsedTimer shown;
    // Questions about duplicates come as message boxes between the steps, over the progress.
    const ImportSummary summary = ImportRecipeFiles(
        recipes_, files, Duplicates::Ask,
        [&](const ImportStep& step) {
            // A quarter of a million recipes must not mean as many repaints.
            if (shown.isValid() && shown.elapsed() < 100 && step.recipe != 0)
                return !progress.wasCanceled();
            shown.start();
            progress.setLabelText(progressText(step));
            progress.setValue(
                step.bytesTotal ? static_cast<int>(step.bytesDone * 999 / step.bytesTotal) : 0);
            return !progress.wasCanceled();
        },
        encoding);
    progress.reset();
    showStoredState();
    services_.message(QGuiApplication::applicationDisplayName(),
                      QString::fromStdString(summary.text()), ui::Button::Ok,
                      summary.refusedCount == 0 ? ui::Icon::Information : ui::Icon::Warning);
}

} // namespace cookvale
