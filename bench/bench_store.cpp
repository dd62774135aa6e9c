// SPDX-License-Identifier: MIT
// The data modules on the shipped data, each beside the bare SQLite work it needs:
// opening both modules, moving through the food list, a recipe's nutrient calculation, saving
// a new recipe and linking one ingredient.
#include "db/session.h"
#include "store/Databasefoods.h"
#include "store/userprompt.h"
#include "store/Databaserecipes.h"
#include "store/session.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A program folder whose Data is a private copy of the shipped one, so writes do no harm.
struct ProgramCopy {
    ProgramCopy() {
        folder = fs::temp_directory_path() / ("cookvale-bench-store-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "Data");
        fs::copy_file(fs::path(SHIPPED_DATA_DIR) / "cookvale.db", folder / "Data" / "cookvale.db");
    }
    ~ProgramCopy() { fs::remove_all(folder); }
    fs::path folder;
};

ProgramCopy& program() {
    static ProgramCopy copy;
    return copy;
}

std::string dbFile() {
    return (program().folder / "Data" / "cookvale.db").string();
}

// Steps a statement to its end, reading every column in its own storage class, with no copy.
std::size_t drain(db::Statement& st) {
    std::size_t sum = 0;
    while (st.step()) {
        for (int i = 0; i < st.columnCount(); ++i) {
            switch (st.kind(i)) {
            case db::Statement::Kind::Integer:
                sum += static_cast<std::size_t>(st.getInt(i));
                break;
            case db::Statement::Kind::Real:
                sum += static_cast<std::size_t>(st.getDouble(i));
                break;
            case db::Statement::Kind::Text:
                sum += st.getTextView(i).size();
                break;
            case db::Statement::Kind::Null:
                break;
            }
        }
    }
    return sum;
}

std::size_t bareQuery(const db::Connection& c, const std::string& sql, std::int64_t key = -1) {
    db::Statement st(c, sql);
    if (key >= 0) st.bind(1, db::Value(key));
    return drain(st);
}

void BM_OpenBothModules(benchmark::State& state) {
    cookvale::SilentPrompt prompt{false};
    for (auto _ : state) {
        db::Session session = cookvale::makeSession();
        cookvale::TDataModuleFoods foods(session, program().folder.string(), prompt);
        cookvale::TDataModuleRecipes recipes(foods);
        benchmark::DoNotOptimize(recipes.qryFoodDesc_Lookup.recordCount());
    }
}

// The reads the two modules' open made when every cursor read its rows at open, straight from
// SQLite on one connection. Cursors now read when first needed, so the open above reads less
// than this (the preferences and the lookup list it counts).
void BM_OpenBareReads(benchmark::State& state) {
    for (auto _ : state) {
        db::Connection c(dbFile());
        std::size_t n = 0;
        // Food side: the table cursors, the food list and the first listed food's details.
        for (const char* sql :
             {"SELECT rowid, * FROM FD_GROUP ORDER BY FdGrp_Cd",
              "SELECT rowid, * FROM FOOD_DES ORDER BY NDB_No",
              "SELECT rowid, * FROM NUTR_DEF ORDER BY Nutr_No",
              "SELECT rowid, * FROM Nutr_Preference", "SELECT rowid, * FROM Food_SimpleSearch",
              "SELECT rowid, * FROM FD_AdvancedSearch",
              "SELECT NDB_No, FdGrp_Cd, \"Desc\" FROM FOOD_DES ORDER BY \"Desc\"",
              // Recipe side: the three lookup queries and the (empty) recipe tables.
              "SELECT Nutr_No, Units, NutrDesc FROM NUTR_DEF",
              "SELECT NDB_No, FdGrp_Cd, \"Desc\" FROM FOOD_DES",
              "SELECT Weight_ID, NDB_No, Amount, Msre_Desc, Gm_Wgt FROM WEIGHT",
              "SELECT rowid, * FROM Recipe_Cuisine", "SELECT rowid, * FROM Recipe_Des",
              "SELECT rowid, * FROM Recipe_Types", "SELECT rowid, * FROM Recipe_DesAndTypes",
              "SELECT rowid, * FROM Recipe_SimpleSearch", "SELECT rowid, * FROM R_AdvancedSearch"})
            n += bareQuery(c, sql);
        for (std::int64_t food : {1001, 28354})
            for (const char* sql :
                 {"SELECT rowid, * FROM NUT_DATA WHERE NDB_No = ? ORDER BY NDB_No, Nutr_No",
                  "SELECT rowid, * FROM WEIGHT WHERE NDB_No = ? ORDER BY NDB_No, Weight_ID"})
                n += bareQuery(c, sql, food);
        benchmark::DoNotOptimize(n);
    }
}

struct Modules {
    cookvale::SilentPrompt prompt{false};
    db::Session session = cookvale::makeSession();
    std::unique_ptr<cookvale::TDataModuleFoods> foods;
    std::unique_ptr<cookvale::TDataModuleRecipes> recipes;
    Modules() {
        foods = std::make_unique<cookvale::TDataModuleFoods>(session, program().folder.string(),
                                                             prompt);
        recipes = std::make_unique<cookvale::TDataModuleRecipes>(*foods);
    }
};

void BM_MoveThroughFoodList(benchmark::State& state) {
    Modules m;
    auto& list = m.foods->qryFoodDescDisplay;
    for (auto _ : state) {
        if (list.currentIndex() + 1 >= list.recordCount())
            list.first();
        else
            list.next();
        const auto& measures = m.foods->GetFoodMeasures();
        if (!measures.empty()) m.foods->SelectMeasure(0, 1);
        m.foods->tblNutrDataDisplay.refresh();
        benchmark::DoNotOptimize(m.foods->tblNutrDataDisplay.displayTextAt(0, "ValPerMeasure"));
    }
}

void BM_MoveThroughFoodListBare(benchmark::State& state) {
    db::Connection c(dbFile());
    std::vector<std::int64_t> foods;
    {
        db::Statement st(c, "SELECT NDB_No FROM FOOD_DES ORDER BY \"Desc\"");
        while (st.step()) foods.push_back(st.getInt(0));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        std::int64_t food = foods[i++ % foods.size()];
        std::size_t n = bareQuery(
            c, "SELECT rowid, * FROM NUT_DATA WHERE NDB_No = ? ORDER BY NDB_No, Nutr_No", food);
        n += bareQuery(c, "SELECT rowid, * FROM WEIGHT WHERE NDB_No = ? ORDER BY NDB_No, Weight_ID",
                       food);
        benchmark::DoNotOptimize(n);
    }
}

// 25 foods spread over the table, each as one linked ingredient of 100 g.
std::vector<std::int64_t> someFoods(const db::Connection& c) {
    std::vector<std::int64_t> out;
    db::Statement st(c, "SELECT NDB_No FROM FOOD_DES ORDER BY NDB_No");
    for (int i = 0; st.step(); ++i)
        if (i % 350 == 0 && out.size() < 25) out.push_back(st.getInt(0));
    return out;
}

void BM_CalculateRecipe25(benchmark::State& state) {
    Modules m;
    auto& r = *m.recipes;
    r.BeginNewRecipe();
    for (std::int64_t food : someFoods(r.database().connection())) {
        auto& s = r.tblRecipeIngredientsAddEditOnly;
        s.append();
        s.setValue("Ingredient Name", "x");
        s.setValue("R_ID", r.tblRecipeDesc.value("R_ID"));
        s.setValue("NDB_No", food);
        s.setValue("WeightInGram", 100.0);
        s.post();
    }
    for (auto _ : state) r.CalculateRecipeNutrients();
    state.counters["totals"] = r.tblRecipeNutrAddEditOnly.recordCount();
    r.CancelRecipeEdit();
}

// The same work straight on SQLite: read each food's values, replace the staged totals.
void BM_CalculateRecipe25Bare(benchmark::State& state) {
    db::Connection c(dbFile());
    auto foods = someFoods(c);
    for (auto _ : state) {
        db::Transaction t(c);
        db::Statement(c, "DELETE FROM Recipe_NUT_DATA_Add").run();
        std::vector<std::pair<std::int64_t, float>> totals;
        db::Statement read(
            c, "SELECT Nutr_No, Nutr_Val FROM NUT_DATA WHERE NDB_No = ? ORDER BY NDB_No, Nutr_No");
        for (std::int64_t food : foods) {
            read.bind(1, db::Value(food));
            while (read.step()) {
                auto no = read.getInt(0);
                float v = static_cast<float>(read.getDouble(1));
                auto it = std::find_if(totals.begin(), totals.end(),
                                       [&](auto& p) { return p.first == no; });
                if (it == totals.end())
                    totals.emplace_back(no, v);
                else
                    it->second += v;
            }
            read.reset();
        }
        db::Statement ins(
            c, "INSERT INTO Recipe_NUT_DATA_Add (R_ID, Nutr_No, Nutr_Val) VALUES (1, ?, ?)");
        for (auto& [no, v] : totals) {
            ins.bind(1, db::Value(no)).bind(2, db::Value(static_cast<double>(v)));
            ins.run();
            ins.reset();
        }
        t.commit();
    }
}

// What a user sees of a search's list: its length (the scroll bar) and the first screenful.
constexpr int kScreenRows = 30;

// A keyword search through the data module, as the window shows it: keywords of 3+ characters
// use the trigram index, and the list is counted and read a screenful at a time.
void BM_SimpleFoodSearch(benchmark::State& state, const char* keyword) {
    Modules m;
    auto& list = m.foods->qryFoodDescDisplay;
    for (auto _ : state) {
        m.foods->RunSimpleSearch(keyword);
        std::size_t n = static_cast<std::size_t>(list.recordCount());
        for (int i = 0; i < kScreenRows; ++i) n += list.valueAt(i, "Desc").asText().size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["rows"] = list.recordCount();
}

// The scan every search was before the index: LIKE over every description.
void BM_SimpleFoodSearchBareScan(benchmark::State& state, const char* keyword) {
    db::Connection c(dbFile());
    for (auto _ : state) {
        db::Statement st(c, "SELECT NDB_No, \"Desc\", FdGrp_Cd FROM FOOD_DES "
                            "WHERE LOWER(\"Desc\") LIKE ? ORDER BY \"Desc\" COLLATE FOLD, NDB_No");
        st.bind(1, db::Value("%" + std::string(keyword) + "%"));
        benchmark::DoNotOptimize(drain(st));
    }
}

// The whole sorted list straight from the index, as the module read it before it read a
// screenful at a time.
void BM_SimpleFoodSearchBareIndexed(benchmark::State& state, const char* keyword) {
    db::Connection c(dbFile());
    db::Statement st(c, "SELECT NDB_No, \"Desc\", FdGrp_Cd FROM FOOD_DES WHERE NDB_No IN "
                        "(SELECT rowid FROM FOOD_DES_Search WHERE FOOD_DES_Search MATCH ?) "
                        "ORDER BY \"Desc\" COLLATE FOLD, NDB_No");
    for (auto _ : state) {
        st.tryReset();
        st.bind(1, db::Value("\"" + std::string(keyword) + "\""));
        benchmark::DoNotOptimize(drain(st));
    }
}

// The least SQLite does for what the module reads for the window: the count from the index,
// then the list's first rows (as many as the module reads at once) by the quicker way for the
// list's length (the module's two ways, prepared once): the matches sorted, or the name index
// walked with the LIKE test.
void BM_SimpleFoodSearchBareScreen(benchmark::State& state, const char* keyword) {
    db::Connection c(dbFile());
    db::Statement count(c, "SELECT count(*) FROM FOOD_DES_Search WHERE FOOD_DES_Search MATCH ?");
    const std::string screen = " ORDER BY \"Desc\" COLLATE FOLD, NDB_No LIMIT " +
                               std::to_string(db::ListPaging().headRows);
    db::Statement sorted(c, "SELECT NDB_No, \"Desc\", FdGrp_Cd FROM FOOD_DES WHERE NDB_No IN "
                            "(SELECT rowid FROM FOOD_DES_Search WHERE FOOD_DES_Search MATCH ?)" +
                                screen);
    db::Statement walked(
        c, "SELECT NDB_No, \"Desc\", FdGrp_Cd FROM FOOD_DES WHERE \"Desc\" LIKE ?" + screen);
    const db::Value phrase("\"" + std::string(keyword) + "\""),
        pattern("%" + std::string(keyword) + "%");
    for (auto _ : state) {
        count.tryReset();
        count.bind(1, phrase);
        const std::int64_t n = count.step() ? count.getInt(0) : 0;
        db::Statement& st = n >= 700 ? walked : sorted;
        st.tryReset();
        st.bind(1, n >= 700 ? pattern : phrase);
        benchmark::DoNotOptimize(drain(st) + static_cast<std::size_t>(n));
    }
}

void runSavedFoodSearch(benchmark::State& state, std::vector<std::vector<std::string>> rules);

// A saved search of one nutrient rule, "Protein > 30".
void BM_NutrientRuleSearch(benchmark::State& state) {
    runSavedFoodSearch(state, {{"Protein", ">", "30", "203"}});
}

void BM_NutrientRuleSearchBare(benchmark::State& state) {
    db::Connection c(dbFile());
    for (auto _ : state) {
        db::Statement st(c, "SELECT NDB_No, FdGrp_Cd, \"Desc\" FROM FOOD_DES WHERE NDB_No IN "
                            "(SELECT NDB_No FROM NUT_DATA WHERE Nutr_No = 203 AND Nutr_Val > 30) "
                            "ORDER BY \"Desc\"");
        benchmark::DoNotOptimize(drain(st));
    }
}

// The same statement without the index on nutrient values, as every such search was before.
void BM_NutrientRuleSearchBareScan(benchmark::State& state) {
    db::Connection c(dbFile());
    for (auto _ : state) {
        db::Statement st(
            c, "SELECT NDB_No, FdGrp_Cd, \"Desc\" FROM FOOD_DES WHERE NDB_No IN "
               "(SELECT NDB_No FROM NUT_DATA NOT INDEXED WHERE Nutr_No = 203 AND Nutr_Val > 30) "
               "ORDER BY \"Desc\"");
        benchmark::DoNotOptimize(drain(st));
    }
}

// Runs a saved food search of these rules (Field, Condition, RValue, ExtraInfo), posted but
// never applied, so the shared copy of the data stays as it was.
void runSavedFoodSearch(benchmark::State& state, std::vector<std::vector<std::string>> rules) {
    Modules m;
    auto& s = m.foods->tblAdvancedSearch;
    auto& r = m.foods->tblAdvancedSearchRules;
    s.append();
    s.setValue("SID", m.foods->NewAdvancedSearchID());
    s.setValue("S_NAME", "benchmark");
    s.post();
    for (const auto& rule : rules) {
        r.append();
        r.setValue("Field", rule[0]);
        r.setValue("Condition", rule[1]);
        r.setValue("RValue", rule[2]);
        r.setValue("ExtraInfo", rule[3]);
        r.post();
    }
    for (auto _ : state) {
        m.foods->RunAdvancedSearch("benchmark");
        benchmark::DoNotOptimize(m.foods->qryFoodDescDisplay.recordCount());
    }
    state.counters["rows"] = m.foods->qryFoodDescDisplay.recordCount();
    s.discardUpdates();
    r.discardUpdates();
}

// "raw" foods with more than 20 g protein per 100 g.
void BM_AdvancedFoodSearch(benchmark::State& state) {
    runSavedFoodSearch(state, {{"FoodName", "contains", "raw", ""}, {"Protein", ">", "20", "203"}});
}

void BM_AdvancedFoodSearchBare(benchmark::State& state) {
    db::Connection c(dbFile());
    for (auto _ : state) {
        db::Statement st(
            c, "SELECT NDB_No, FdGrp_Cd, \"Desc\" FROM FOOD_DES WHERE LOWER(\"Desc\") LIKE '%raw%' "
               "AND NDB_No IN (SELECT NDB_No FROM NUT_DATA WHERE Nutr_No = 203 AND Nutr_Val > 20) "
               "ORDER BY \"Desc\"");
        benchmark::DoNotOptimize(drain(st));
    }
}

// A new recipe of 25 linked ingredients, typed in and saved: begin, the staged rows, OK. Each
// saved recipe is removed again outside the timing, so every round saves into the same tables.
void BM_SaveNewRecipe25(benchmark::State& state) {
    Modules m;
    auto& r = *m.recipes;
    const auto foods = someFoods(r.database().connection());
    for (auto _ : state) {
        r.BeginNewRecipe();
        r.tblRecipeDesc.setValue("Recipe Name", "Bench stew");
        for (std::int64_t food : foods) {
            auto& s = r.tblRecipeIngredientsAddEditOnly;
            s.append();
            s.setValue("Ingredient Name", "x");
            s.setValue("R_ID", r.tblRecipeDesc.value("R_ID"));
            s.setValue("Quantity", 1.0);
            s.setValue("Unit", "cup");
            s.setValue("NDB_No", food);
            s.setValue("WeightInGram", 100.0);
            s.post();
        }
        r.EndRecipeEdit(cookvale::EditEnd::Ok);
        state.PauseTiming();
        r.database().connection().exec("DELETE FROM Recipe_Ingredients; DELETE FROM Recipe_Des;");
        r.tblRecipeDesc.refresh();
        r.tblRecipeIngredients.refresh();
        state.ResumeTiming();
    }
}

// The writes such a save needs: the recipe row and its 25 ingredients in one transaction.
void BM_SaveNewRecipe25Bare(benchmark::State& state) {
    db::Connection c(dbFile());
    const auto foods = someFoods(c);
    for (auto _ : state) {
        {
            db::Transaction t(c);
            db::Statement desc(
                c, "INSERT INTO Recipe_Des (R_ID, \"Recipe Name\") VALUES (1, 'Bench stew')");
            desc.run();
            db::Statement ing(c, "INSERT INTO Recipe_Ingredients (\"Ingredient Name\", R_ID, "
                                 "Quantity, Unit, NDB_No, "
                                 "NDB_ByGram, NDB_Quantity, NDB_Weight_ID, WeightInGram) "
                                 "VALUES ('x', 1, 1, 'cup', ?, 0, 0, 0, 100)");
            for (std::int64_t food : foods) {
                ing.bind(1, db::Value(food));
                ing.run();
                ing.reset();
            }
            t.commit();
        }
        state.PauseTiming();
        c.exec("DELETE FROM Recipe_Ingredients; DELETE FROM Recipe_Des;");
        state.ResumeTiming();
    }
}

// A stored recipe of 25 ingredients whose links are changed one at a time, as cookvale-cli
// link does: each link is one transaction.
void storeRecipe25(db::Connection& c) {
    c.exec("DELETE FROM Recipe_Ingredients; DELETE FROM Recipe_Des;"
           "INSERT INTO Recipe_Des (R_ID, \"Recipe Name\") VALUES (1, 'Bench stew');");
    for (std::int64_t food : someFoods(c)) {
        db::Statement ing(
            c, "INSERT INTO Recipe_Ingredients (\"Ingredient Name\", R_ID, NDB_No, WeightInGram) "
               "VALUES ('x', 1, ?, 100)");
        ing.bind(1, db::Value(food));
        ing.run();
    }
}

void BM_LinkIngredient(benchmark::State& state) {
    {
        db::Connection c(dbFile());
        storeRecipe25(c);
    }
    Modules m;
    auto& r = *m.recipes;
    r.tblRecipeDesc.locate("R_ID", db::Value(std::int64_t{1}));
    int i = 0;
    for (auto _ : state) {
        r.RelinkStoredIngredient(i % 25 + 1, cookvale::IngredientLink{1001, 50.0 + i % 7, true,
                                                                      std::nullopt, 50.0 + i % 7});
        ++i;
    }
    r.database().connection().exec("DELETE FROM Recipe_Ingredients; DELETE FROM Recipe_Des;");
}

void BM_LinkIngredientBare(benchmark::State& state) {
    db::Connection c(dbFile());
    storeRecipe25(c);
    std::vector<std::int64_t> ids;
    {
        db::Statement st(c, "SELECT R_ING_ID FROM Recipe_Ingredients ORDER BY R_ING_ID");
        while (st.step()) ids.push_back(st.getInt(0));
    }
    int i = 0;
    for (auto _ : state) {
        db::Transaction t(c);
        db::Statement up(
            c, "UPDATE Recipe_Ingredients SET NDB_No = 1001, NDB_Quantity = ?, NDB_ByGram = 1, "
               "WeightInGram = ? WHERE R_ING_ID = ?");
        up.bind(1, db::Value(50.0 + i % 7))
            .bind(2, db::Value(50.0 + i % 7))
            .bind(3, db::Value(ids[i % 25]));
        up.run();
        t.commit();
        ++i;
    }
    c.exec("DELETE FROM Recipe_Ingredients; DELETE FROM Recipe_Des;");
}

} // namespace

BENCHMARK_CAPTURE(BM_SimpleFoodSearch, cheddar, "cheddar")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SimpleFoodSearchBareScreen, cheddar, "cheddar")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SimpleFoodSearchBareIndexed, cheddar, "cheddar")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SimpleFoodSearchBareScan, cheddar, "cheddar")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SimpleFoodSearch, raw, "raw")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SimpleFoodSearchBareScreen, raw, "raw")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SimpleFoodSearchBareIndexed, raw, "raw")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SimpleFoodSearchBareScan, raw, "raw")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SimpleFoodSearch, cooked, "cooked")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SimpleFoodSearchBareScreen, cooked, "cooked")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SimpleFoodSearchBareIndexed, cooked, "cooked")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SimpleFoodSearch, short_mi, "mi")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SimpleFoodSearchBareScan, short_mi, "mi")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NutrientRuleSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NutrientRuleSearchBare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NutrientRuleSearchBareScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdvancedFoodSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdvancedFoodSearchBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBothModules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBareReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveThroughFoodList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveThroughFoodListBare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculateRecipe25)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculateRecipe25Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveNewRecipe25)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveNewRecipe25Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkIngredient)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkIngredientBare)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
