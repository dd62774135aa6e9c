// SPDX-License-Identifier: MIT
// Whole-process figures a user of cookvale-cli feels: each command run as a process on a copy
// of the shipped data, beside the sqlite3 shell reading the same rows from the same file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

// Runs a program with its output thrown away; false when it cannot be started or fails.
bool runQuietly(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void runEach(benchmark::State& state, const std::vector<std::string>& args) {
    if (!runQuietly(args)) {
        state.SkipWithError((args[0] + " could not be run").c_str());
        return;
    }
    for (auto _ : state)
        if (!runQuietly(args)) state.SkipWithError((args[0] + " failed").c_str());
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
BENCHMARK(BM_Sqlite3Foods)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliFoodSearch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite3FoodSearch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliFood)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite3Food)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliRecipes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite3Recipes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
