// SPDX-License-Identifier: MIT
// Renders each page of the main window and each dialog to a PNG file, for the README and for
// review. It works on a copy of a data folder (the shipped one, say) with a few sample
// recipes, keywords and saved searches added, so the pictures show what a user sees after a
// while; the folder given is never written.
//
//   cookvale-render-windows --data DIR --out DIR [--rpf FILE]...
#include "Main.h"
#include "Navigation.h"
#include "RecipeBreakdown.h"
#include "store/session.h"

#include "controls/AdvButton.h"

#include "dialogs/DialogFood.h"
#include "dialogs/DialogFoodAdvancedSearch.h"
#include "dialogs/DialogFoodAdvancedSearchList.h"
#include "dialogs/DialogFoodGroupEdit.h"
#include "dialogs/DialogFoodGroups.h"
#include "dialogs/DialogFoodNutrientValue.h"
#include "dialogs/DialogFoodSimpleSearch.h"
#include "dialogs/DialogMeasurement.h"
#include "dialogs/DialogPreference.h"
#include "dialogs/DialogRecipeAdvancedSearch.h"
#include "dialogs/DialogRecipe.h"
#include "dialogs/DialogRecipeAdvancedSearchList.h"
#include "dialogs/DialogRecipeCuisineEdit.h"
#include "dialogs/DialogRecipeCuisines.h"
#include "dialogs/DialogRecipeIngredientEdit.h"
#include "dialogs/DialogRecipeIngredientLink.h"
#include "dialogs/DialogRecipeNutrientValue.h"
#include "dialogs/DialogRecipeSimpleSearch.h"
#include "dialogs/DialogRecipeTypeEdit.h"
#include "dialogs/DialogRecipeTypes.h"
#include "dialogs/DialogSaveHTM.h"
#include "dialogs/DialogSet.h"
#include "dialogs/Imagecontainer.h"
#include "dialogs/Templatedialog.h"
#include "dialogs/Wizardmenu.h"
#include "interchange/rpf.h"
#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"
#include "store/userprompt.h"

#include "db/session.h"
#include "db/sqlite.h"
#include "ui/dataaware.h"
#include "ui/scripteduiservices.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
    fs::path data;
    fs::path out;
    std::vector<fs::path> rpf;
};

Options parse(const QStringList& args) {
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size())
            throw std::invalid_argument("missing value after " + a.toStdString());
        const fs::path value = args[++i].toStdString();
        if (a == "--data")
            o.data = value;
        else if (a == "--out")
            o.out = value;
        else if (a == "--rpf")
            o.rpf.push_back(value);
        else
            throw std::invalid_argument("unknown option " + a.toStdString());
    }
    if (o.data.empty() || o.out.empty())
        throw std::invalid_argument("--data and --out are required");
    return o;
}

// Keywords and saved searches as a user would have left them.
void seedSearches(const fs::path& db) {
    db::Connection c(db.string());
    c.exec(R"(
        INSERT INTO Food_SimpleSearch (Keyword) VALUES ('apple'), ('oats'), ('cheddar');
        INSERT INTO Recipe_SimpleSearch (Keyword) VALUES ('pancake');
        INSERT INTO FD_AdvancedSearch (SID, S_NAME) VALUES (1, 'Protein-rich cheeses');
        INSERT INTO FD_AdvancedSearchRules (Field, Condition, RValue, ExtraInfo, SID) VALUES
            ('FoodGroup', 'is', 'Dairy and Egg Products', '100', 1),
            ('FoodName', 'contains', 'cheese', NULL, 1),
            ('Protein', '>', '25', '203', 1);
        INSERT INTO R_AdvancedSearch (SID, S_NAME) VALUES (1, 'Quick breakfasts');
        INSERT INTO R_AdvancedSearchRules (Field, Condition, RValue, ExtraInfo, SID) VALUES
            ('RecipeType', 'contains', 'Breakfast', NULL, 1),
            ('Energy', '<', '800', '208', 1);
    )");
}

QTreeWidgetItem* existingChild(const QTreeWidgetItem& root, const QString& text) {
    if (QTreeWidgetItem* node = cookvale::nav::childNamed(root, text)) return node;
    throw std::runtime_error("no tree node " + text.toStdString());
}

class Renderer {
public:
    explicit Renderer(fs::path out) : out_(std::move(out)) { fs::create_directories(out_); }

    void save(QWidget& w, const QString& name) {
        settle();
        const fs::path file = out_ / (name.toStdString() + ".png");
        if (!w.grab().save(QString::fromStdString(file.string())))
            throw std::runtime_error("cannot write " + file.string());
        std::cout << file.string() << '\n';
    }

    // Shows the dialog without a modal loop, renders it and hides it again. typed, when given,
    // runs once the dialog is shown (which may reset its boxes), as the user's typing would.
    void dialog(cookvale::TFormTemplateDialog& d, const QString& name,
                const std::function<void()>& typed = {}) {
        d.show();
        d.raise();
        if (typed) {
            settle();
            typed();
        }
        save(d, name);
        d.hide();
    }

    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(20);
        }
    }

private:
    fs::path out_;
};

int run(const Options& o) {
    // A scratch program folder with a copy of the data.
    const fs::path program =
        fs::temp_directory_path() / ("cookvale-render-" + std::to_string(::getpid()));
    fs::remove_all(program);
    fs::create_directories(program / "Data");
    fs::copy_file(o.data / "cookvale.db", program / "Data" / "cookvale.db");
    struct Cleanup {
        fs::path p;
        ~Cleanup() { fs::remove_all(p); }
    } cleanup{program};
    seedSearches(program / "Data" / "cookvale.db");

    db::Session session =
        cookvale::makeSession(); // no alias file: the copy beside the scratch program is used
    cookvale::SilentPrompt prompt(true);
    cookvale::TDataModuleFoods foods(session, program.string(), prompt);
    cookvale::TDataModuleRecipes recipes(foods);
    for (const fs::path& file : o.rpf)
        if (!cookvale::ImportRecipe(recipes, file))
            throw std::runtime_error("cannot import " + file.string());

    ui::ScriptedUiServices services; // nothing modal is opened here
    cookvale::TFormImageContainer images;
    cookvale::TFormMain main(foods, recipes, services, images,
                             QString::fromStdString(program.string()));
    cookvale::DialogSet dialogs(foods, recipes, services, images, &main);
    main.setDialogs(dialogs);
    main.show();
    // As a user who enlarged the window sees it: the lists wide enough for whole names.
    main.resize(1100, 720);
    Renderer r(o.out);

    // Recipes: the first recipe of the list with its Info tab, then its ingredients.
    main.BtnRecipes->setDown(true);
    main.BtnRecipesClick();
    for (QTreeWidgetItem* root :
         {main.CuisinesNode, main.RecipeTypesNode, main.RecipeSimpleSearchNode})
        main.TreeViewRecipes->expandItem(root);
    recipes.qryRecipeDescDisplay.first();
    main.PageControlRecipe->setCurrentIndex(0);
    r.save(main, "main-recipes");
    main.PageControlRecipe->setCurrentIndex(1);
    r.save(main, "main-recipes-ingredients");
    main.PageControlRecipe->setCurrentIndex(0);

    // Foods: a group, one of its foods, and a household measure.
    main.BtnFoods->setDown(true);
    main.BtnFoodsClick();
    main.selectFoodNode(existingChild(*main.FoodGroupsNode, "Dairy and Egg Products"));
    main.TreeViewFoods->expandItem(main.FoodGroupsNode);
    main.TreeViewFoods->expandItem(main.FoodSimpleSearchNode);
    main.TreeViewFoods->expandItem(main.FoodAdvancedSearchNode);
    foods.qryFoodDescDisplay.locate("NDB_No", db::Value(std::int64_t{1009})); // cheddar
    if (main.ComboBoxMeasures->count() > 1) main.ComboBoxMeasures->setCurrentIndex(1);
    main.EditAmount->setText("2");
    r.save(main, "main-foods");

    main.BtnInfoBase->setDown(true);
    main.BtnInfoBaseClick();
    r.save(main, "main-infobase");
    main.BtnRecipes->setDown(true);
    main.BtnRecipesClick();

    // Dialogs, each on the rows it would open on.
    r.dialog(*dialogs.DialogFoodGroups, "dialog-food-groups");
    foods.tblFoodGroups.locate("FdGrp_Cd", db::Value(std::int64_t{100}));
    r.dialog(*dialogs.DialogFoodGroupEdit, "dialog-food-group-edit");
    r.dialog(*dialogs.DialogRecipeTypes, "dialog-recipe-types");
    r.dialog(*dialogs.DialogRecipeTypeEdit, "dialog-recipe-type-edit");
    r.dialog(*dialogs.DialogRecipeCuisines, "dialog-recipe-cuisines");
    r.dialog(*dialogs.DialogRecipeCuisineEdit, "dialog-recipe-cuisine-edit");
    r.dialog(*dialogs.DialogFoodSimpleSearch, "dialog-food-simple-search",
             [&] { dialogs.DialogFoodSimpleSearch->EditSearchSimple->setText("cheddar"); });
    r.dialog(*dialogs.DialogRecipeSimpleSearch, "dialog-recipe-simple-search",
             [&] { dialogs.DialogRecipeSimpleSearch->EditSearchSimple->setText("pancake"); });
    foods.tblAdvancedSearch.first();
    r.dialog(*dialogs.DialogFoodAdvancedSearchList, "dialog-food-advanced-search-list");
    r.dialog(*dialogs.DialogFoodAdvancedSearch, "dialog-food-advanced-search");
    recipes.tblAdvancedSearch.first();
    r.dialog(*dialogs.DialogRecipeAdvancedSearchList, "dialog-recipe-advanced-search-list");
    r.dialog(*dialogs.DialogRecipeAdvancedSearch, "dialog-recipe-advanced-search");

    {
        // The food wizard on cheddar, page by page, and its two small dialogs on rows it starts.
        foods.qryFoodDescDisplay.locate("NDB_No", db::Value(std::int64_t{1009}));
        if (!foods.BeginEditFood()) throw std::runtime_error("cannot edit the food 1009");
        cookvale::TDialogFood& wizard = *dialogs.DialogFood;
        for (const char* page :
             {"Overview", "FoodNameAndGroup", "NutrientValues", "UsefulMeasures"})
            r.dialog(wizard, QString("dialog-food-") + page,
                     [&] { wizard.WizardMenu->SelectWizardPage(page); });
        foods.tblNutrData.append();
        foods.tblNutrData.setValue("Nutr_No", 291); // fibre
        r.dialog(*dialogs.DialogFoodNutrientValue, "dialog-food-nutrient-value",
                 [&] { dialogs.DialogFoodNutrientValue->DBEditValue->setText("2.4"); });
        foods.tblNutrData.cancel();
        foods.tblWeight.first();
        foods.tblWeight.edit();
        r.dialog(*dialogs.DialogMeasurement, "dialog-measurement");
        foods.EndFoodEdit(false);
        r.dialog(*dialogs.DialogPreference, "dialog-preference");

        // The HTML dialog on the first recipe, its preview drawn by the browser engine, with the
        // shipped templates copied beside the scratch program.
        const fs::path shipped =
            fs::path(QCoreApplication::applicationDirPath().toStdString()) / "SaveHTML Templates";
        fs::copy(shipped, program / "SaveHTML Templates", fs::copy_options::recursive);
        cookvale::TDialogSaveHTM& html = *dialogs.DialogSaveHTM;
        html.FormCreate(QString::fromStdString(program.string()));
        bool loaded = false;
        html.OnPreviewLoaded = [&loaded](bool) { loaded = true; };
        html.resize(900, 640);
        r.dialog(html, "dialog-save-htm", [&] {
            if (html.FileListBox1->count() > 1) {
                loaded = false;
                html.FileListBox1->setCurrentRow(1);
            }
            QElapsedTimer t;
            t.start();
            while (!loaded && t.elapsed() < 30000) QTest::qWait(50);
            QTest::qWait(500); // the engine paints a moment after it has loaded
        });
    }
    {
        // The recipe wizard on the pancakes (or the first recipe), page by page, and its dialogs;
        // the edit is cancelled afterwards.
        if (!recipes.qryRecipeDescDisplay.locate("Recipe Name", db::Value("Buttermilk Pancakes")))
            recipes.qryRecipeDescDisplay.first();
        if (!recipes.tblRecipeDesc.locate("R_ID", recipes.qryRecipeDescDisplay.value("R_ID")))
            throw std::runtime_error("no recipe to open in the wizard");
        recipes.BeginEditRecipe();
        cookvale::TDialogRecipe& wizard = *dialogs.DialogRecipe;
        wizard.resize(820, 560);
        for (int i = 0; i < wizard.WizardMenu->entryCount(); ++i) {
            const QString page = wizard.WizardMenu->entry(i).pageName;
            r.dialog(wizard, "dialog-recipe-wizard-" + page.toLower(),
                     [&] { wizard.WizardMenu->SelectWizardPage(page); });
        }
        recipes.tblRecipeIngredientsAddEditOnly.first();
        r.dialog(*dialogs.DialogRecipeIngredientEdit, "dialog-recipe-ingredient-edit");
        recipes.tblRecipeNutrAddEditOnly.first();
        r.dialog(*dialogs.DialogRecipeNutrientValue, "dialog-recipe-nutrient-value");

        // Linking: the first ingredient linked by measure, the second on its way.
        cookvale::TDialogRecipeIngredientLink& link = *dialogs.DialogRecipeIngredientLink;
        link.resize(820, 560);
        link.Start();
        r.dialog(link, "dialog-recipe-ingredient-link", [&] {
            foods.RunSimpleSearch("flour, white");
            link.ComboBoxMeasures->setCurrentIndex(
                std::max(0, link.ComboBoxMeasures->findText("cup")));
            link.EditAmount->setText("2");
            link.btnAddLinkIngredientClick();
            link.btnNextClick();
            foods.RunSimpleSearch("milk, buttermilk, fluid");
            link.ComboBoxMeasures->setCurrentIndex(
                std::max(0, link.ComboBoxMeasures->findText("cup")));
            link.EditAmount->setText("2");
        });
        // Kept (on the scratch copy), so that the Breakdown tab has linked ingredients to show.
        recipes.EndRecipeEdit(cookvale::EditEnd::Ok);
    }
    // The Breakdown tab of the pancakes, at the window's opening size and enlarged.
    main.selectRecipeNode(main.ViewAllRecipesNode);
    if (!recipes.qryRecipeDescDisplay.locate("Recipe Name", db::Value("Buttermilk Pancakes")))
        recipes.qryRecipeDescDisplay.first();
    main.PageControlRecipe->setCurrentWidget(main.RecipeBreakdown);
    main.resize(cookvale::TFormMain::kOpeningSize);
    r.save(main, "main-recipes-breakdown-default");
    main.resize(1100, 720);
    r.save(main, "main-recipes-breakdown");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Cookvale");
    QApplication::setApplicationDisplayName("Cookvale");
    try {
        return run(parse(QApplication::arguments()));
    } catch (const std::invalid_argument& e) {
        std::cerr << "cookvale-render-windows: " << e.what()
                  << "\nusage: cookvale-render-windows --data DIR --out DIR [--rpf FILE]...\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "cookvale-render-windows: " << e.what() << '\n';
        return 1;
    }
}
