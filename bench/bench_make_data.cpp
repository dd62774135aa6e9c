// SPDX-License-Identifier: MIT
// Seconds to build the shipped Data folder from the SR28 files, beside the cost of creating the
// empty schema, the floor that every data folder pays.
#include "datafolder/datafolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path freshFolder() {
    std::random_device rd;
    return fs::temp_directory_path() /
           ("cookvale-bench-" + std::to_string(rd()) + std::to_string(rd()));
}

template <typename Build>
void runBuilds(benchmark::State& state, Build build) {
    for (auto _ : state) {
        state.PauseTiming();
        fs::path folder = freshFolder();
        state.ResumeTiming();
        build(folder);
        state.PauseTiming();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
}

void BM_MakeShippedData(benchmark::State& state) {
    runBuilds(state, [](const fs::path& f) { datafolder::createFromSr28(f, SR28_SOURCE_DIR); });
}

void BM_MakeEmptyData(benchmark::State& state) {
    runBuilds(state, [](const fs::path& f) { datafolder::createEmpty(f); });
}

} // namespace

BENCHMARK(BM_MakeShippedData)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_MakeEmptyData)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

BENCHMARK_MAIN();
