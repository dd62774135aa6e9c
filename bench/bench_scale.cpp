// SPDX-License-Identifier: MIT
// What a large collection costs the user, as whole processes: the program's start-up to both
// lists filled, and the command-line tool's one-recipe commands, at 0, 20,000 and 250,000
// stored recipes side by side, with each process's peak resident memory.
//
// The collections are the shipped food data with generated recipes (8 linked ingredients,
// 10 totals and 2 types each, names with accents and mixed case), written with bare SQLite
// inserts and kept under /tmp between runs; each size is used through a working copy, since
// the commands write. Every size also holds one more recipe, the one the commands work on.
#include "process_run.h"

#include "db/sqlite.h"
#include "statements.h" // the recipe list's own statement

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kRepetitions = 7;
constexpr int kTypesPerRecipe = 2;
constexpr int kIngredientsPerRecipe = 8;
constexpr int kTotalsPerRecipe = 10;
constexpr const char* kTargetName = "Harvest vegetable soup";

// A small generator of its own, so the same collection comes out on every machine.
struct Random {
    std::uint64_t state;
    explicit Random(std::uint64_t seed) : state(seed * 2862933555777941757ULL + 3037000493ULL) {}
    std::uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
    template <typename T>
    const T& pick(const std::vector<T>& v) {
        return v[next() % v.size()];
    }
    double between(double lo, double hi) { return lo + (hi - lo) * (next() % 10000) / 10000.0; }
};

const std::vector<std::string> kFirst = {
    "Roasted", "crème de", "Émincé of", "spicy",   "Golden", "purée of", "Braised",     "zesty",
    "Smoky",   "jalapeño", "Øster",     "grilled", "Crispy", "éclair",   "slow-cooked", "Hearty"};
const std::vector<std::string> kMain = {
    "chicken",  "Lentil",    "Beef", "tofu", "Salmon",  "pork", "Mushroom", "squash",
    "Chickpea", "àubergine", "Lamb", "cod",  "Pumpkin", "Bean", "rice",     "Apple"};
const std::vector<std::string> kDish = {"stew",   "Soup",   "tart",  "Curry",
                                        "salad",  "Pie",    "bake",  "Risotto",
                                        "gratin", "Tagine", "Pilaf", "casserole"};
const std::vector<std::string> kLines = {
    "Heat the oil in a heavy pan over a medium flame.",
    "Add the onions and cook until soft and golden, about ten minutes.",
    "Stir in the spices and cook for one minute more.",
    "Pour in the stock, bring to the boil, then lower the heat and simmer.",
    "Season to taste with salt and freshly ground pepper.",
    "Bake in a hot oven until the top is browned and bubbling.",
    "Leave to rest for five minutes before serving."};
const std::vector<std::int64_t> kNutrients = {203, 204, 205, 208, 269, 291, 301, 307, 401, 601};

std::string recipeName(Random& r) {
    std::string name = r.pick(kFirst) + " " + r.pick(kMain) + " " + r.pick(kDish);
    if (r.next() % 3 == 0) name += " no. " + std::to_string(r.next() % 500);
    return name;
}

std::string procedure(Random& r) {
    std::string text;
    const int lines = 3 + static_cast<int>(r.next() % 4);
    for (int i = 0; i < lines; ++i) text += (i ? "\r\n" : "") + r.pick(kLines);
    return text;
}

std::string schemaOf(const fs::path& file) {
    db::Connection c(file.string(), db::Connection::Mode::ReadOnly);
    db::Statement st(c, "SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master "
                        "WHERE sql IS NOT NULL ORDER BY name)");
    return st.step() ? st.getText(0) : std::string();
}

// Writes one recipe with its types, ingredients and totals through prepared statements.
struct RecipeWriter {
    explicit RecipeWriter(db::Connection& c)
        : recipe(c, R"(INSERT INTO Recipe_Des (R_ID, "Recipe Name", Cuisine_ID, "Preperation Time",
                      "Cooking Time", "Number of Serves", Procedures, Author, Source)
                      VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?))"),
          type(c, "INSERT INTO Recipe_DesAndTypes (RTYPE_ID, R_ID) VALUES (?, ?)"),
          ingredient(c, R"(INSERT INTO Recipe_Ingredients ("Ingredient Name", R_ID, Quantity, Unit,
                          NDB_No, NDB_ByGram, NDB_Quantity, NDB_Weight_ID, WeightInGram)
                          VALUES (?, ?, ?, 'g', ?, 1, ?, 0, ?))"),
          total(c, "INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) VALUES (?, ?, ?)") {
        db::Statement foods(c, "SELECT NDB_No, \"Desc\" FROM FOOD_DES ORDER BY NDB_No");
        while (foods.step()) {
            foodNumbers.push_back(foods.getInt(0));
            foodNames.push_back(foods.getText(1));
        }
    }

    void write(std::int64_t id, const std::string& name, Random& r) {
        recipe.reset();
        recipe
            .bindAll(id, name, static_cast<std::int64_t>(1 + r.next() % 10),
                     static_cast<double>(5 + r.next() % 40), static_cast<double>(r.next() % 120),
                     static_cast<double>(1 + r.next() % 8), procedure(r), "Generated",
                     "Scale benchmark")
            .run();
        for (int t = 0; t < kTypesPerRecipe; ++t) {
            type.reset();
            type.bindAll(static_cast<std::int64_t>(1 + (id + t * 5) % 12), id).run();
        }
        for (int i = 0; i < kIngredientsPerRecipe; ++i) {
            const std::size_t food = r.next() % foodNumbers.size();
            const double grams = r.between(5, 400);
            ingredient.reset();
            ingredient
                .bindAll(foodNames[food].substr(0, 60), id, grams, foodNumbers[food], grams, grams)
                .run();
        }
        for (int n = 0; n < kTotalsPerRecipe; ++n) {
            total.reset();
            total.bindAll(id, kNutrients[static_cast<std::size_t>(n)], r.between(0, 900)).run();
        }
    }

    db::Statement recipe, type, ingredient, total;
    std::vector<std::int64_t> foodNumbers;
    std::vector<std::string> foodNames;
};

fs::path shippedDatabase() {
    return fs::path(SHIPPED_DATA_DIR) / "cookvale.db";
}

// The collection of `recipes` generated recipes plus the target recipe (R_ID recipes + 1),
// built once and kept while the shipped schema stays the same. Its folder is named by the
// schema too, so builds of two schemas on one machine keep a collection each instead of
// building over each other's.
fs::path cachedCollection(int recipes) {
    const std::string schema = schemaOf(shippedDatabase());
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016zx", std::hash<std::string>{}(schema));
    const fs::path folder =
        fs::path("/tmp") / ("cookvale-scale-" + std::to_string(recipes) + "-" + tag);
    const fs::path file = folder / "cookvale.db";
    std::error_code ec;
    if (fs::exists(file, ec) && fs::exists(folder / "complete", ec) && schemaOf(file) == schema)
        return file;
    fs::create_directories(folder);
    fs::remove(folder / "complete", ec);
    const fs::path building = folder / "cookvale.db.building";
    fs::remove(building, ec);
    fs::copy_file(shippedDatabase(), building);
    {
        db::Connection c(building.string());
        c.exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;");
        db::Transaction t(c);
        c.exec("DELETE FROM Recipe_Cuisine; DELETE FROM Recipe_Types;");
        for (int i = 1; i <= 10; ++i)
            c.exec("INSERT INTO Recipe_Cuisine (Cuisine_ID, Cuisine) VALUES (" + std::to_string(i) +
                   ", 'Cuisine " + std::to_string(i) + "')");
        for (int i = 1; i <= 12; ++i)
            c.exec("INSERT INTO Recipe_Types (RTYPE_ID, \"Recipe Type\") VALUES (" +
                   std::to_string(i) + ", 'Type " + std::to_string(i) + "')");
        RecipeWriter w(c);
        Random r(static_cast<std::uint64_t>(recipes) + 17);
        for (int id = 1; id <= recipes; ++id) w.write(id, recipeName(r), r);
        w.write(recipes + 1, kTargetName, r);
        t.commit();
    }
    fs::rename(building, file);
    std::ofstream(folder / "complete") << "built\n";
    return file;
}

// A working copy of one size's collection, made once per run; the commands write to it.
struct Collection {
    int recipes = 0;
    fs::path folder;       // holds cookvale.db
    fs::path configFolder; // an alias file that points the program at `folder`
    std::int64_t target() const { return recipes + 1; }
};

const Collection& collection(int recipes) {
    static std::map<int, Collection> made;
    auto it = made.find(recipes);
    if (it != made.end()) return it->second;
    Collection c;
    c.recipes = recipes;
    const fs::path base =
        fs::temp_directory_path() /
        ("cookvale-bench-scale-" + std::to_string(::getpid()) + "-" + std::to_string(recipes));
    fs::remove_all(base);
    c.folder = base / "Data";
    c.configFolder = base / "config";
    fs::create_directories(c.folder);
    fs::create_directories(c.configFolder / "cookvale");
    fs::copy_file(cachedCollection(recipes), c.folder / "cookvale.db");
    std::ofstream(c.configFolder / "cookvale" / "aliases.ini")
        << "[CK_DB_REL2]\nPATH=" << c.folder.string() << "\n";
    return made.emplace(recipes, c).first->second;
}

struct Removal {
    ~Removal() {
        std::error_code ec;
        for (int n : {0, 20000, 250000})
            fs::remove_all(fs::temp_directory_path() /
                               ("cookvale-bench-scale-" + std::to_string(::getpid()) + "-" +
                                std::to_string(n)),
                           ec);
    }
} removal;

using Run = bench::ProcessRun;

Run run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
    return bench::runProcess(args, {.keepOutput = true, .extraEnv = extraEnv});
}

std::vector<std::string> cli(const Collection& c, std::vector<std::string> args) {
    args.insert(args.begin(), {COOKVALE_CLI, "--data", c.folder.string()});
    return args;
}

void count(benchmark::State& state, const Run& r) {
    bench::countProcess(state, r);
}

// Times each process as one iteration; `before` prepares the next one, untimed.
void timeProcesses(benchmark::State& state, const std::function<std::vector<std::string>()>& make,
                   const std::function<void()>& before = {}) {
    for (auto _ : state) {
        if (before) before();
        const Run r = run(make());
        if (!r.ok) {
            state.SkipWithError("the command failed");
            return;
        }
        state.SetIterationTime(r.seconds);
        count(state, r);
    }
}

const Collection& sized(benchmark::State& state) {
    return collection(static_cast<int>(state.range(0)));
}

// Start-up as the program reports it: from the process's start to the main window's first
// paint with both lists filled.
void BM_StartUp(benchmark::State& state) {
    const Collection& c = sized(state);
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen",
                                          "XDG_CONFIG_HOME=" + c.configFolder.string()};
    for (auto _ : state) {
        const Run r = run({COOKVALE_PROGRAM, "--measure-startup"}, env);
        double ms = 0;
        if (!r.ok || std::sscanf(r.out.c_str(), "startup: %lf ms", &ms) != 1) {
            state.SkipWithError("cookvale --measure-startup failed");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        count(state, r);
    }
}

void BM_CliRecipe(benchmark::State& state) {
    const Collection& c = sized(state);
    timeProcesses(state, [&] { return cli(c, {"recipe", std::to_string(c.target())}); });
}

void BM_CliLink(benchmark::State& state) {
    const Collection& c = sized(state);
    timeProcesses(state, [&] {
        return cli(c, {"link", std::to_string(c.target()), "2", "1001", "--grams", "30"});
    });
}

void BM_CliUnlink(benchmark::State& state) {
    const Collection& c = sized(state);
    timeProcesses(state, [&] { return cli(c, {"unlink", std::to_string(c.target()), "3"}); });
}

void BM_CliCalc(benchmark::State& state) {
    const Collection& c = sized(state);
    // The unlink above leaves one ingredient without a food: link it again first.
    run(cli(c, {"link", std::to_string(c.target()), "3", "1001", "--grams", "30"}));
    timeProcesses(state, [&] { return cli(c, {"calc", std::to_string(c.target())}); });
}

void BM_CliImportRpf(benchmark::State& state) {
    const Collection& c = sized(state);
    timeProcesses(state, [&] { return cli(c, {"import-rpf", "--yes", RPF_SAMPLE}); });
}

// Each run deletes a recipe written just before it, untimed, by bare inserts.
void BM_CliDeleteRecipe(benchmark::State& state) {
    const Collection& c = sized(state);
    std::int64_t victim = 0;
    timeProcesses(
        state,
        [&] {
            return cli(c, {"delete-recipe", "--yes", std::to_string(victim)});
        },
        [&] {
            db::Connection conn((c.folder / "cookvale.db").string());
            db::Transaction t(conn);
            db::Statement top(conn, "SELECT MAX(R_ID) + 1 FROM Recipe_Des");
            top.step();
            victim = top.getInt(0);
            RecipeWriter w(conn);
            Random r(static_cast<std::uint64_t>(victim));
            w.write(victim, "Victim " + recipeName(r), r);
            t.commit();
        });
}

// A screenful (64 rows) of the recipe list as the program reads it, at its head and in its
// middle, with the Linked column (the share of each recipe's weight that is linked, read from
// its ingredient rows) and without it: what the column costs, side by side in one run.
void BM_RecipeListScreen(benchmark::State& state) {
    const Collection& c = sized(state);
    const bool linked = state.range(1) != 0;
    const bool middle = state.range(2) != 0;
    std::string sql = cookvale::sql::kAllRecipes;
    if (!linked) {
        const std::string column = std::string(", ") + COOKVALE_SQL_LINKED_COLUMN;
        sql.erase(sql.find(column), column.size());
    }
    sql += " LIMIT 64 OFFSET " + std::to_string(middle ? c.recipes / 2 : 0);
    db::Connection conn((c.folder / "cookvale.db").string(), db::Connection::Mode::ReadOnly);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        db::Statement s(conn, sql);
        int rows = 0;
        while (s.step()) ++rows;
        benchmark::DoNotOptimize(rows);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// One process per repetition, the median and the least of the repetitions reported: on a
// shared machine the least is the figure other work disturbed least.
void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(0)->Arg(20000)->Arg(250000);
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions);
    b->ReportAggregatesOnly(true);
    b->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

} // namespace

BENCHMARK(BM_StartUp)->Apply(sizes);
BENCHMARK(BM_RecipeListScreen)
    ->ArgsProduct({{250000}, {0, 1}, {0, 1}})
    ->ArgNames({"recipes", "linked", "middle"})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CliRecipe)->Apply(sizes);
BENCHMARK(BM_CliLink)->Apply(sizes);
BENCHMARK(BM_CliUnlink)->Apply(sizes);
BENCHMARK(BM_CliCalc)->Apply(sizes);
BENCHMARK(BM_CliImportRpf)->Apply(sizes);
BENCHMARK(BM_CliDeleteRecipe)->Apply(sizes);
BENCHMARK_MAIN();
