// SPDX-License-Identifier: MIT
// Linking a collection of 1,000 imported recipes as the user meets it: the whole process
// `cookvale-cli autolink --all` (links and review list), beside the same run with --dry-run
// (ranking and review list, no writes) and `cookvale-cli recipes` (start-up and one listing)
// on the same data.
#include "process_run.h"

#include "interchange/ingredient_line.h"

#include "db/sqlite.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kRecipes = 1000;
constexpr int kLinesPerRecipe = 10;

// Ingredient lines as recipes print them: the fifty everyday lines of the tests, each also with
// the notes recipes add to a line, so that the collection has several hundred wordings.
std::vector<std::string> vocabulary() {
    std::vector<std::string> base;
    std::ifstream in(fs::path(TEST_DATA_DIR) / "everyday_lines.tsv");
    for (std::string row; std::getline(in, row);)
        if (!row.empty() && row[0] != '#') base.push_back(row.substr(0, row.find('\t')));
    const char* notes[] = {"", ", divided", " (optional)", ", at room temperature", ", or more"};
    std::vector<std::string> out;
    for (const auto& b : base)
        for (const char* n : notes) out.push_back(b + n);
    return out;
}

// A copy of the shipped data with kRecipes recipes whose lines are stored as an import stores
// them (quantity, unit and name read from each line), none linked.
fs::path makeCollection(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(fs::path(SHIPPED_DATA_DIR) / "cookvale.db", folder / "cookvale.db");
    db::Connection c((folder / "cookvale.db").string());
    const auto lines = vocabulary();
    std::mt19937 pick(27);
    db::Transaction t(c);
    db::Statement recipe(c, "INSERT INTO Recipe_Des (R_ID, \"Recipe Name\") VALUES (?, ?)");
    db::Statement ingredient(c, "INSERT INTO Recipe_Ingredients (\"Ingredient Name\", R_ID, "
                                "Quantity, Unit) VALUES (?, ?, ?, ?)");
    for (int r = 1; r <= kRecipes; ++r) {
        recipe.reset();
        recipe.bindAll(std::int64_t{r}, "Recipe " + std::to_string(r));
        recipe.run();
        for (int i = 0; i < kLinesPerRecipe; ++i) {
            const auto parsed = cookvale::ParseIngredientLine(lines[pick() % lines.size()]);
            ingredient.reset();
            ingredient.bindAll(parsed.name, std::int64_t{r}, static_cast<double>(parsed.quantity),
                               parsed.unit);
            ingredient.run();
        }
    }
    t.commit();
    return folder;
}

const fs::path& pristine() {
    static const fs::path p = makeCollection(
        fs::temp_directory_path() / ("cookvale-bench-autolink-" + std::to_string(::getpid())));
    return p;
}

// Each run starts from the unlinked collection: a linking run changes it.
void runOnFreshCopy(benchmark::State& state, const std::vector<std::string>& tail) {
    const fs::path work = pristine().string() + "-work";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(work);
        fs::create_directories(work);
        fs::copy_file(pristine() / "cookvale.db", work / "cookvale.db");
        state.ResumeTiming();
        std::vector<std::string> args = {COOKVALE_CLI, "--data", work.string()};
        args.insert(args.end(), tail.begin(), tail.end());
        const bench::ProcessRun r = bench::runProcess(args);
        if (!r.ok) {
            state.SkipWithError("cookvale-cli failed");
            break;
        }
        bench::countProcess(state, r);
    }
    fs::remove_all(work);
}

void BM_AutolinkAll(benchmark::State& state) {
    runOnFreshCopy(state, {"autolink", "--all"});
}
void BM_AutolinkAllDryRun(benchmark::State& state) {
    runOnFreshCopy(state, {"autolink", "--all", "--dry-run"});
}
void BM_ListRecipes(benchmark::State& state) {
    runOnFreshCopy(state, {"recipes"});
}

} // namespace

BENCHMARK(BM_AutolinkAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AutolinkAllDryRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListRecipes)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(pristine());
    return 0;
}
