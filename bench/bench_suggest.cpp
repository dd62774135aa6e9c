// SPDX-License-Identifier: MIT
// Suggesting foods for an ingredient line on the shipped data, beside the bare full-text query
// it is built on (the same words, ranked by bm25, read to the end).
#include "db/sqlite.h"
#include "store/suggest.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const cookvale::IngredientLine kLines[] = {
    {"all-purpose flour", 2, "cup"}, {"milk", 250, "ml"},           {"eggs", 2, ""},
    {"chopped onion", 1, "cup"},     {"olive oil", 1, "tbsp"},      {"chicken breast", 1, "lb"},
    {"brown sugar", 1, "cup"},       {"ground cinnamon", 1, "tsp"},
};
constexpr std::size_t kCount = sizeof kLines / sizeof kLines[0];

std::string dbFile() {
    return (std::filesystem::path(SHIPPED_DATA_DIR) / "cookvale.db").string();
}

void BM_Suggest(benchmark::State& state) {
    db::Connection c(dbFile(), db::Connection::Mode::ReadOnly);
    cookvale::FoodSuggester suggester(c);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(suggester.suggest(kLines[i++ % kCount], 5));
}

void BM_SuggestBareFts(benchmark::State& state) {
    db::Connection c(dbFile(), db::Connection::Mode::ReadOnly);
    // The words each line's suggestion searches for.
    const std::vector<std::string> match = {"\"all\" OR \"purpose\" OR \"flour\"",
                                            "\"milk\"",
                                            "\"egg\"",
                                            "\"onion\"",
                                            "\"olive\" OR \"oil\"",
                                            "\"chicken\" OR \"breast\"",
                                            "\"brown\" OR \"sugar\"",
                                            "\"ground\" OR \"cinnamon\""};
    db::Statement st(c, "SELECT f.NDB_No, f.\"Desc\", f.FdGrp_Cd, bm25(FOOD_DES_Words) "
                        "FROM FOOD_DES_Words JOIN FOOD_DES f ON f.NDB_No = FOOD_DES_Words.rowid "
                        "WHERE FOOD_DES_Words MATCH ? ORDER BY rank LIMIT 400");
    std::size_t i = 0;
    for (auto _ : state) {
        st.reset();
        st.bind(1, db::Value(match[i++ % match.size()]));
        std::size_t sum = 0;
        while (st.step()) sum += st.getTextView(1).size();
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_Suggest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SuggestBareFts)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
