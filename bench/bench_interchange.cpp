// SPDX-License-Identifier: MIT
// RPF export and import and the HTML export on a copy of the shipped data, each beside the
// bare file I/O (or SQLite writes) it needs.
#include "db/session.h"
#include "store/session.h"
#include "interchange/batch_import.h"
#include "interchange/html.h"
#include "interchange/rpf.h"
#include "store/Databasefoods.h"
#include "store/userprompt.h"
#include "store/Databaserecipes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <algorithm>
#include <chrono>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A program folder whose Data is a private copy of the shipped one, with one full recipe:
// 12 ingredients, 40 nutrient totals, 8 procedure lines, 3 types; and `stored` more recipes
// of 3 types, 6 ingredients and 20 totals each, for the costs that must not grow with them.
struct Fixture {
    explicit Fixture(int stored = 0) {
        // A folder of its own: fixtures of the same size must not remove each other's data.
        static int made = 0;
        folder =
            fs::temp_directory_path() / ("cookvale-bench-ix-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(++made) + "-" + std::to_string(stored));
        fs::remove_all(folder);
        fs::create_directories(folder / "Data");
        fs::copy_file(fs::path(SHIPPED_DATA_DIR) / "cookvale.db", folder / "Data" / "cookvale.db");
        {
            db::Connection c((folder / "Data" / "cookvale.db").string());
            c.exec(R"(
                INSERT INTO Recipe_Cuisine (Cuisine) VALUES ('French');
                INSERT INTO Recipe_Types ("Recipe Type") VALUES ('Breakfast'), ('Dessert'), ('Quick');
                INSERT INTO Recipe_Des (R_ID, "Recipe Name", Cuisine_ID, "Preperation Time", "Cooking Time",
                                        "Number of Serves", Procedures, Author, Source, "Web Page Name", "Web Page Link")
                VALUES (1, 'Buckwheat crêpes with apples', 1, 20, 35, 6,
                        'Sift the flours.' || char(13) || char(10) || 'Whisk in the eggs and half the milk.' || char(13) ||
                        char(10) || 'Add the rest of the milk and the melted butter.' || char(13) || char(10) ||
                        'Rest the batter for an hour.' || char(13) || char(10) || 'Slice and fry the apples.' ||
                        char(13) || char(10) || 'Fry thin crêpes in a hot pan.' || char(13) || char(10) ||
                        'Fill with apples and fold.' || char(13) || char(10) || 'Serve warm with cream.',
                        'Ann', 'Family book', 'Recipes', 'https://example.org/crepes');
                INSERT INTO Recipe_DesAndTypes (RTYPE_ID, R_ID) VALUES (1, 1), (2, 1), (3, 1);
            )");
            for (int i = 0; i < 12; ++i)
                c.exec("INSERT INTO Recipe_Ingredients (\"Ingredient Name\", R_ID, Quantity, Unit) "
                       "VALUES ('ingredient " +
                       std::to_string(i) + "', 1, " + std::to_string(0.25 * (i + 1)) + ", 'cup')");
            c.exec("INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) "
                   "SELECT 1, Nutr_No, Nutr_No * 1.37 FROM NUTR_DEF ORDER BY Nutr_No LIMIT 40");
            if (stored > 0) {
                const std::string n =
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                    std::to_string(stored) + ") ";
                db::Transaction t(c);
                c.exec(
                    n +
                    R"(INSERT INTO Recipe_Des (R_ID, "Recipe Name", Cuisine_ID, "Preperation Time",
                                  "Cooking Time", "Number of Serves", Procedures, Author, Source)
                              SELECT 1 + i, 'Stored recipe ' || i, 1, 10, 20, 4,
                                     'Mix the batter.' || char(13, 10) || 'Bake it.', 'Ann', 'Book' FROM n)");
                c.exec(n + "INSERT INTO Recipe_DesAndTypes (RTYPE_ID, R_ID) "
                           "SELECT t, 1 + i FROM n, (SELECT 1 AS t UNION ALL SELECT 2 UNION ALL "
                           "SELECT 3)");
                c.exec(n +
                       R"(INSERT INTO Recipe_Ingredients ("Ingredient Name", R_ID, Quantity, Unit)
                              SELECT 'stored ingredient ' || k, 1 + i, k * 0.5, 'cup' FROM n,
                                     (SELECT 1 AS k UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4
                                      UNION ALL SELECT 5 UNION ALL SELECT 6))");
                c.exec(n + "INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) "
                           "SELECT 1 + i, Nutr_No, Nutr_No * 0.5 FROM n, "
                           "(SELECT Nutr_No FROM NUTR_DEF ORDER BY Nutr_No LIMIT 20)");
                t.commit();
            }
        }
        session = std::make_unique<db::Session>(cookvale::makeSession());
        foods = std::make_unique<cookvale::TDataModuleFoods>(*session, folder.string(), prompt);
        recipes = std::make_unique<cookvale::TDataModuleRecipes>(*foods);
        recipes->ShowAllRecipes();
        recipes->qryRecipeDescDisplay.locate("R_ID", 1);
        templ = fs::path(TEMPLATE_DIR) / "Two Columns.rht";
    }
    ~Fixture() {
        recipes.reset();
        foods.reset();
        session.reset();
        fs::remove_all(folder);
    }
    fs::path folder, templ;
    cookvale::SilentPrompt prompt{true};
    std::unique_ptr<db::Session> session;
    std::unique_ptr<cookvale::TDataModuleFoods> foods;
    std::unique_ptr<cookvale::TDataModuleRecipes> recipes;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// One fixture per number of stored recipes, made on first use.
Fixture& scaled(int stored) {
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& f = fixtures[stored];
    if (!f) f = std::make_unique<Fixture>(stored);
    return *f;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream b;
    b << in.rdbuf();
    return b.str();
}

// Writes bytes as the export does: a temporary file, synced, renamed over the target.
void writeSyncedAndRename(const fs::path& path, const std::string& bytes) {
    std::string temp = path.string() + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    ::fsync(fd);
    ::close(fd);
    std::rename(temp.c_str(), path.c_str());
}

void writePlain(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Export of the displayed recipe, then reading the file back (the import's reading part).
void BM_RpfExportAndRead(benchmark::State& state) {
    auto& f = fixture();
    fs::path file = f.folder / "bench.rpf";
    for (auto _ : state) {
        cookvale::ExportRecipe(*f.recipes, file);
        std::ifstream in(file, std::ios::binary);
        cookvale::RecipeT r;
        cookvale::ReadRecipeFile(in, r, f.prompt);
        benchmark::DoNotOptimize(r.nutrients.size());
    }
}

// The same bytes written the same way and read back into memory.
void BM_RpfBareFileIO(benchmark::State& state) {
    auto& f = fixture();
    fs::path file = f.folder / "bench.rpf";
    cookvale::ExportRecipe(*f.recipes, file);
    const std::string bytes = slurp(file);
    for (auto _ : state) {
        writeSyncedAndRename(f.folder / "bare.rpf", bytes);
        benchmark::DoNotOptimize(slurp(f.folder / "bare.rpf").size());
    }
}

void BM_RpfBareFileIONoSync(benchmark::State& state) {
    auto& f = fixture();
    fs::path file = f.folder / "bench.rpf";
    cookvale::ExportRecipe(*f.recipes, file);
    const std::string bytes = slurp(file);
    for (auto _ : state) {
        writePlain(f.folder / "bare.rpf", bytes);
        benchmark::DoNotOptimize(slurp(f.folder / "bare.rpf").size());
    }
}

// A whole import: reading, duplicate check and storing (each iteration adds a recipe).
void BM_RpfImport(benchmark::State& state) {
    auto& f = fixture();
    fs::path file = f.folder / "import.rpf";
    cookvale::ExportRecipe(*f.recipes, file);
    for (auto _ : state) benchmark::DoNotOptimize(cookvale::ImportRecipe(*f.recipes, file));
}

// The rows an import stores, written straight through SQLite in one transaction, after
// reading the file into memory and taking the next R_ID.
void bareRecipeWrites(benchmark::State& state, Fixture& f) {
    fs::path file = f.folder / "import.rpf";
    f.recipes->ShowAllRecipes();
    f.recipes->qryRecipeDescDisplay.locate("R_ID", 1);
    cookvale::ExportRecipe(*f.recipes, file);
    db::Connection c((f.folder / "Data" / "cookvale.db").string());
    for (auto _ : state) {
        benchmark::DoNotOptimize(slurp(file).size());
        db::Transaction t(c);
        std::int64_t id = 0;
        {
            db::Statement top(c, "SELECT MAX(R_ID) + 1 FROM Recipe_Des");
            top.step();
            id = top.getInt(0);
        }
        db::Statement d(
            c,
            R"(INSERT INTO Recipe_Des (R_ID, "Recipe Name", Cuisine_ID, "Number of Serves", Procedures)
                              VALUES (?, 'x', 1, 6, 'p'))");
        d.bindAll(id).run();
        db::Statement ty(c, "INSERT INTO Recipe_DesAndTypes (RTYPE_ID, R_ID) VALUES (?, ?)");
        for (int i = 1; i <= 3; ++i) {
            ty.reset();
            ty.bindAll(i, id).run();
        }
        db::Statement ing(
            c,
            R"(INSERT INTO Recipe_Ingredients ("Ingredient Name", R_ID, Quantity, Unit) VALUES (?, ?, ?, ?))");
        for (int i = 0; i < 12; ++i) {
            ing.reset();
            ing.bindAll("ingredient", id, 0.5, "cup").run();
        }
        db::Statement nut(c,
                          "INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) VALUES (?, ?, ?)");
        for (int i = 0; i < 40; ++i) {
            nut.reset();
            nut.bindAll(id, 200 + i, 1.5).run();
        }
        t.commit();
    }
}

void BM_RpfImportBareWrites(benchmark::State& state) {
    bareRecipeWrites(state, fixture());
}

// The costs that must stay flat as the collection grows: an import and a save at 0, 2,000
// and 20,000 stored recipes, beside the bare writes of the same rows at the same sizes.
void BM_ImportAtScale(benchmark::State& state) {
    auto& f = scaled(static_cast<int>(state.range(0)));
    fs::path file = f.folder / "import.rpf";
    f.recipes->ShowAllRecipes();
    f.recipes->qryRecipeDescDisplay.locate("R_ID", 1);
    cookvale::ExportRecipe(*f.recipes, file);
    for (auto _ : state) benchmark::DoNotOptimize(cookvale::ImportRecipe(*f.recipes, file));
}

// The save of a new recipe as the wizard leaves it: the recipe row, 3 type links, 12 staged
// ingredients and 40 staged totals. Only the save is timed; the wizard's steps before it
// write the staging tables row by row, as the user works.
void BM_SaveNewRecipeAtScale(benchmark::State& state) {
    auto& f = scaled(static_cast<int>(state.range(0)));
    auto& r = *f.recipes;
    for (auto _ : state) {
        state.PauseTiming();
        r.BeginNewRecipe();
        db::Value id = r.tblRecipeDesc.value("R_ID");
        r.tblRecipeDesc.setValue("Recipe Name", "Saved recipe");
        r.tblRecipeDesc.setValue("Cuisine_ID", 1);
        r.tblRecipeDesc.setValue("Number of Serves", 6);
        for (int t = 1; t <= 3; ++t) {
            r.tblRecipeDesAndTypesAddEditOnly.append();
            r.tblRecipeDesAndTypesAddEditOnly.setValue("RTYPE_ID", t);
            r.tblRecipeDesAndTypesAddEditOnly.post();
        }
        for (int i = 0; i < 12; ++i) {
            auto& g = r.tblRecipeIngredientsAddEditOnly;
            g.append();
            g.setValue("Ingredient Name", "ingredient");
            g.setValue("R_ID", id);
            g.setValue("Quantity", 0.5);
            g.setValue("Unit", "cup");
            g.post();
        }
        for (int n = 0; n < 40; ++n) {
            auto& t = r.tblRecipeNutrAddEditOnly;
            t.append();
            t.setValue("R_ID", id);
            t.setValue("Nutr_No", 200 + n);
            t.setValue("Nutr_Val", 1.5);
            t.post();
        }
        state.ResumeTiming();
        r.SaveNewRecipe();
    }
}

void BM_RecipeBareWritesAtScale(benchmark::State& state) {
    bareRecipeWrites(state, scaled(static_cast<int>(state.range(0))));
}

// A MealMaster collection of 1,000 recipes: two categories, ten ingredients in two columns and
// two procedure paragraphs each.
fs::path thousandRecipes() {
    auto& f = fixture();
    fs::path file = f.folder / "thousand.mmf";
    if (fs::exists(file)) return file;
    auto ing = [](const std::string& q, const std::string& u, const std::string& n) {
        std::string s(7 - q.size(), ' ');
        return s + q + " " + u + std::string(3 - u.size(), ' ') + n;
    };
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 1000; ++i) {
        out << "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: Recipe number "
            << i << "\r\n Categories: Group " << i % 20
            << ", Main dish\r\n      Yield: 4 servings\r\n\r\n";
        for (int k = 0; k < 5; ++k) {
            std::string left = ing("1 1/2", "c", "Ingredient " + std::to_string(k));
            out << left << std::string(41 - left.size(), ' ')
                << ing("2", "tb", "Other " + std::to_string(k)) << "\r\n";
        }
        out << "\r\n  Mix everything together and cook it\r\n  until it is done.\r\n\r\n  Serve "
               "hot.\r\n\r\nMMMMM\r\n\r\n";
    }
    return file;
}

// The whole import of the collection: reading, duplicate test and storing, in one transaction.
void BM_MealMasterImport1000(benchmark::State& state) {
    auto& f = fixture();
    const fs::path file = thousandRecipes();
    for (auto _ : state) {
        auto summary = cookvale::ImportRecipeFiles(*f.recipes, {file}, cookvale::Duplicates::Ask);
        if (summary.imported != 1000) state.SkipWithError("not every recipe was imported");
    }
}

// What the bare twins of the imports write for each recipe besides its own row: two type links
// and ten ingredients, through statements prepared once. Their keys start after the stored ones,
// as the store takes them, so runs in any order never collide.
struct BareRecipeParts {
    explicit BareRecipeParts(db::Connection& c)
        : types(c, "INSERT INTO Recipe_DesAndTypes (RTYPE_ID, R_ID) VALUES (?, ?)"),
          ingredients(
              c,
              R"(INSERT INTO Recipe_Ingredients ("Ingredient Name", R_ID, Quantity, Unit) VALUES (?, ?, ?, ?))") {
    }

    static std::int64_t lastKey(db::Connection& c) {
        db::Statement top(c, "SELECT COALESCE(MAX(R_ID), 0) FROM Recipe_Des");
        top.step();
        return top.getInt(0);
    }

    void write(std::int64_t id) {
        for (int k = 1; k <= 2; ++k) {
            types.reset();
            types.bindAll(k, id).run();
        }
        for (int k = 0; k < 10; ++k) {
            ingredients.reset();
            ingredients.bindAll("Ingredient", id, 1.5, "cup").run();
        }
    }

    db::Statement types, ingredients;
};

// The same rows written straight through SQLite in one transaction, after reading the file.
void BM_MealMasterBareInserts1000(benchmark::State& state) {
    auto& f = fixture();
    const fs::path file = thousandRecipes();
    db::Connection c((f.folder / "Data" / "cookvale.db").string());
    for (auto _ : state) {
        benchmark::DoNotOptimize(slurp(file).size());
        db::Transaction t(c);
        std::int64_t id = BareRecipeParts::lastKey(c);
        db::Statement d(
            c,
            R"(INSERT INTO Recipe_Des (R_ID, "Recipe Name", Cuisine_ID, "Number of Serves", Procedures)
                              VALUES (?, 'Recipe number', 1, 4, 'Mix everything together and cook it until it is done.'))");
        BareRecipeParts parts(c);
        for (int r = 0; r < 1000; ++r) {
            d.reset();
            d.bindAll(++id).run();
            parts.write(id);
        }
        t.commit();
    }
}

// --- Archives: a whole collection imported in a process of its own -------------------------

// A MealMaster archive in the real layout: half its recipes list their ten ingredients in two
// columns, half in one; two categories and two paragraphs each.
fs::path archive(int recipes) {
    const fs::path file =
        fs::temp_directory_path() / ("cookvale-bench-archive-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(recipes) + ".mmf");
    if (fs::exists(file)) return file;
    auto ing = [](const std::string& q, const std::string& u, const std::string& n) {
        return std::string(7 - q.size(), ' ') + q + " " + u + std::string(2 - u.size(), ' ') + " " +
               n;
    };
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < recipes; ++i) {
        out << "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: Recipe number "
            << i << "\r\n Categories: Group " << i % 20
            << ", Main dish\r\n      Yield: 4 servings\r\n\r\n";
        if (i % 2 == 0) {
            for (int k = 0; k < 5; ++k) {
                std::string left = ing("1 1/2", "c", "Ingredient " + std::to_string(k));
                out << left << std::string(40 - left.size(), ' ')
                    << ing("2", "tb", "Other " + std::to_string(k)) << "\r\n";
            }
        } else {
            for (int k = 0; k < 10; ++k)
                out << ing(k % 2 ? "2" : "1 1/2", k % 2 ? "tb" : "c",
                           "Ingredient " + std::to_string(k))
                    << "\r\n";
        }
        out << "\r\n  Mix everything together and cook it\r\n  until it is done.\r\n\r\n  Serve "
               "hot.\r\n\r\nMMMMM\r\n\r\n";
    }
    return file;
}

// A fresh program folder with a copy of the shipped data.
fs::path freshFolder(const char* what) {
    static int made = 0;
    fs::path folder =
        fs::temp_directory_path() / ("cookvale-bench-" + std::string(what) + "-" +
                                     std::to_string(::getpid()) + "-" + std::to_string(++made));
    fs::remove_all(folder);
    fs::create_directories(folder / "Data");
    fs::copy_file(fs::path(SHIPPED_DATA_DIR) / "cookvale.db", folder / "Data" / "cookvale.db");
    return folder;
}

// The child's processor time (user and system) of the last inChild: on the shared machine wall
// time also holds the waits for other work.
double childCpuSeconds = 0;

// Runs work in a child process; the wall time and the child's peak resident memory (MB).
// 0 from work is success.
bool inChild(const std::function<int()>& work, double& seconds, double& peakMb) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(work());
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    auto secondsOf = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    childCpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void report(benchmark::State& state, int recipes, bool ok, double seconds, double peakMb) {
    if (!ok) {
        state.SkipWithError("the run failed");
        return;
    }
    state.SetIterationTime(seconds);
    state.counters["recipes_per_s"] = recipes / seconds;
    state.counters["recipes_per_cpu_s"] = recipes / childCpuSeconds;
    state.counters["peak_rss_MB"] = peakMb;
}

// The importer as the window and cookvale-cli run it: reading, the duplicate test, storing.
int importArchive(const fs::path& folder, const fs::path& file, int recipes) {
    db::Session session = cookvale::makeSession();
    cookvale::SilentPrompt prompt(false);
    cookvale::TDataModuleFoods foods(session, folder.string(), prompt);
    cookvale::TDataModuleRecipes r(foods);
    auto s = cookvale::ImportRecipeFiles(r, {file}, cookvale::Duplicates::Ask);
    return s.imported == recipes && s.refusedCount == 0 ? 0 : 1;
}

// The same rows written straight through SQLite in one transaction while the file is read line
// by line: one recipe row, two type links and ten ingredients per recipe.
int bareArchive(const fs::path& folder, const fs::path& file, int recipes) {
    db::Connection c((folder / "Data" / "cookvale.db").string());
    db::Transaction t(c);
    db::Statement d(
        c,
        R"(INSERT INTO Recipe_Des (R_ID, "Recipe Name", Cuisine_ID, "Number of Serves", Procedures)
                  VALUES (?, ?, NULL, 4, 'Mix everything together and cook it until it is done.' || char(10) || 'Serve hot.'))");
    BareRecipeParts parts(c);
    std::int64_t id = BareRecipeParts::lastKey(c);
    std::ifstream in(file, std::ios::binary);
    std::string line;
    int stored = 0;
    while (std::getline(in, line)) {
        if (!line.starts_with("      Title: ")) continue;
        d.reset();
        d.bindAll(++id, line.substr(13)).run();
        parts.write(id);
        ++stored;
    }
    t.commit();
    return stored == recipes ? 0 : 1;
}

void runArchive(benchmark::State& state, const char* what,
                int (*work)(const fs::path&, const fs::path&, int)) {
    const int recipes = static_cast<int>(state.range(0));
    const fs::path file = archive(recipes);
    for (auto _ : state) {
        const fs::path folder = freshFolder(what);
        double seconds = 0, peak = 0;
        const bool ok = inChild([&] { return work(folder, file, recipes); }, seconds, peak);
        report(state, recipes, ok, seconds, peak);
        fs::remove_all(folder);
    }
}

void BM_ArchiveImport(benchmark::State& state) {
    runArchive(state, "archive", importArchive);
}

void BM_ArchiveBareInserts(benchmark::State& state) {
    runArchive(state, "bare", bareArchive);
}

// The import and its bare twin one after the other, twice over (bare, import, bare, import), so
// that both meet the same load of the shared machine: the ratios of the faster run of each, in
// wall time and in the child's processor time.
void BM_ArchiveImportBesideBare(benchmark::State& state) {
    const int recipes = static_cast<int>(state.range(0));
    const fs::path file = archive(recipes);
    struct Best {
        double wall = 1e300, cpu = 1e300, peak = 0;
    } bare, import;
    bool ok = true;
    for (auto _ : state) {
        for (int round = 0; round < 2 && ok; ++round) {
            for (auto [best, work] :
                 {std::pair{&bare, &bareArchive}, std::pair{&import, &importArchive}}) {
                const fs::path folder = freshFolder("beside");
                double seconds = 0, peak = 0;
                ok = ok && inChild([&] { return work(folder, file, recipes); }, seconds, peak);
                best->wall = std::min(best->wall, seconds);
                best->cpu = std::min(best->cpu, childCpuSeconds);
                best->peak = std::max(best->peak, peak);
                fs::remove_all(folder);
            }
        }
        state.SetIterationTime(import.wall);
    }
    if (!ok) {
        state.SkipWithError("a run failed");
        return;
    }
    state.counters["import_per_s"] = recipes / import.wall;
    state.counters["bare_per_s"] = recipes / bare.wall;
    state.counters["import_per_cpu_s"] = recipes / import.cpu;
    state.counters["bare_per_cpu_s"] = recipes / bare.cpu;
    state.counters["wall_x_bare"] = import.wall / bare.wall;
    state.counters["cpu_x_bare"] = import.cpu / bare.cpu;
    state.counters["import_peak_MB"] = import.peak;
    state.counters["bare_peak_MB"] = bare.peak;
}

void BM_HtmlRender(benchmark::State& state) {
    auto& f = fixture();
    fs::path out = f.folder / "page.htm";
    for (auto _ : state)
        benchmark::DoNotOptimize(cookvale::RenderRecipeHTML(*f.recipes, f.templ, out));
}

// Reading the template and writing a page of the same size the same way.
void BM_HtmlBareFileIO(benchmark::State& state) {
    auto& f = fixture();
    fs::path out = f.folder / "page.htm";
    cookvale::RenderRecipeHTML(*f.recipes, f.templ, out);
    const std::string page = slurp(out);
    for (auto _ : state) {
        benchmark::DoNotOptimize(slurp(f.templ).size());
        writeSyncedAndRename(f.folder / "bare.htm", page);
    }
}

void BM_HtmlBareFileIONoSync(benchmark::State& state) {
    auto& f = fixture();
    fs::path out = f.folder / "page.htm";
    cookvale::RenderRecipeHTML(*f.recipes, f.templ, out);
    const std::string page = slurp(out);
    for (auto _ : state) {
        benchmark::DoNotOptimize(slurp(f.templ).size());
        writePlain(f.folder / "bare.htm", page);
    }
}

// Rendering alone, from the recipe's values to the page lines in memory.
void BM_HtmlTemplateInMemory(benchmark::State& state) {
    auto& f = fixture();
    const std::string templ = slurp(f.templ);
    for (auto _ : state) {
        std::istringstream in(templ);
        benchmark::DoNotOptimize(
            cookvale::RenderTemplate(in, cookvale::DisplayedRecipe(*f.recipes)).size());
    }
}

} // namespace

BENCHMARK(BM_RpfExportAndRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RpfBareFileIO)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RpfBareFileIONoSync)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RpfImport)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RpfImportBareWrites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImportAtScale)->Arg(0)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveNewRecipeAtScale)->Arg(0)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecipeBareWritesAtScale)->Arg(0)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MealMasterImport1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MealMasterBareInserts1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ArchiveImport)
    ->Arg(10000)
    ->Arg(250000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_ArchiveBareInserts)
    ->Arg(10000)
    ->Arg(250000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_ArchiveImportBesideBare)
    ->Arg(10000)
    ->Arg(250000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_HtmlRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HtmlBareFileIO)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HtmlBareFileIONoSync)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HtmlTemplateInMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
