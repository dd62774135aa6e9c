// SPDX-License-Identifier: MIT
// Whole-process figures a user of cookvale-cli feels: each command run as a process on a copy
// of the shipped data, beside the sqlite3 shell reading the same rows from the same file.
#include "process_run.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct DataCopy {
    DataCopy() {
        folder = fs::temp_directory_path() / ("cookvale-bench-cli-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy_file(fs::path(SHIPPED_DATA_DIR) / "cookvale.db", folder / "cookvale.db");
    }
    ~DataCopy() { fs::remove_all(folder); }
    fs::path folder;
};

const DataCopy& data() {
    static DataCopy copy;
    return copy;
}

// Each process is one iteration, timed as a whole; its processor time and peak memory go
// beside the time.
void runEach(benchmark::State& state, const std::vector<std::string>& args) {
    if (!bench::runProcess(args).ok) {
        state.SkipWithError((args[0] + " could not be run").c_str());
        return;
    }
    for (auto _ : state) {
        const bench::ProcessRun r = bench::runProcess(args);
        if (!r.ok) {
            state.SkipWithError((args[0] + " failed").c_str());
            return;
        }
        bench::countProcess(state, r);
    }
}

std::vector<std::string> cli(std::vector<std::string> args) {
    args.insert(args.begin(), {COOKVALE_CLI, "--data", data().folder.string()});
    return args;
}

// The sqlite3 shell lacks the program's FOLD collation; its twins sort by NOCASE, which gives
// the same order for these all-ASCII names.
std::vector<std::string> sqlite3(const std::string& sql) {
    return {"sqlite3", (data().folder / "cookvale.db").string(), sql};
}

void BM_CliFoods(benchmark::State& state) {
    runEach(state, cli({"foods"}));
}
// The same list as JSON, for scripts: escaping every name is the difference.
void BM_CliFoodsJson(benchmark::State& state) {
    runEach(state, cli({"foods", "--json"}));
}
void BM_Sqlite3Foods(benchmark::State& state) {
    // The same rows, in the table's own order: sqlite3 cannot sort by the program's collation,
    // and reading without any sort is the least work it can do for them.
    runEach(state, sqlite3("SELECT NDB_No, \"Desc\" FROM FOOD_DES"));
}

void BM_CliFoodSearch(benchmark::State& state) {
    runEach(state, cli({"foods", "--search", "cheddar"}));
}
void BM_Sqlite3FoodSearch(benchmark::State& state) {
    runEach(state,
            sqlite3("SELECT NDB_No, \"Desc\" FROM FOOD_DES WHERE NDB_No IN (SELECT rowid FROM "
                    "FOOD_DES_Search WHERE FOOD_DES_Search MATCH '\"cheddar\"') ORDER BY \"Desc\" "
                    "COLLATE NOCASE, NDB_No"));
}

void BM_CliFood(benchmark::State& state) {
    runEach(state, cli({"food", "1001"}));
}
void BM_Sqlite3Food(benchmark::State& state) {
    runEach(
        state,
        sqlite3("SELECT Msre_Desc, Gm_Wgt / Amount FROM WEIGHT WHERE NDB_No = 1001; "
                "SELECT d.NutrDesc, n.Nutr_Val, d.Units FROM NUT_DATA n JOIN NUTR_DEF d USING "
                "(Nutr_No) "
                "WHERE n.NDB_No = 1001 AND n.Nutr_No IN (SELECT Nutr_No FROM Nutr_Preference)"));
}

void BM_CliRecipes(benchmark::State& state) {
    runEach(state, cli({"recipes"}));
}
void BM_Sqlite3Recipes(benchmark::State& state) {
    runEach(state, sqlite3("SELECT R_ID, \"Recipe Name\" FROM Recipe_Des ORDER BY \"Recipe Name\" "
                           "COLLATE NOCASE"));
}

} // namespace

BENCHMARK(BM_CliFoods)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliFoodsJson)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite3Foods)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliFoodSearch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite3FoodSearch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliFood)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite3Food)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliRecipes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite3Recipes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
