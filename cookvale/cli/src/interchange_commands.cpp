// SPDX-License-Identifier: MIT
// RPF export and import and the HTML export, as the main window's buttons run them.
#include "commands.h"
#include "store_access.h"

#include "interchange/batch_import.h"
#include "interchange/html.h"
#include "interchange/rpf.h"
#include "renderpdf.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace cli {

namespace {

// The positional arguments of a command, and --yes where it takes one.
std::vector<std::string> positional(const Invocation& inv, const char* command, std::size_t count,
                                    bool* yes = nullptr) {
    std::vector<std::string> out;
    for (const auto& a : inv.args) {
        if (yes && a == "--yes")
            *yes = true;
        else if (a.size() > 1 && a[0] == '-' && !std::isdigit(static_cast<unsigned char>(a[1])))
            throw UsageError(std::string(command) + ": unknown option " + a);
        else
            out.push_back(a);
    }
    if (out.size() != count)
        throw UsageError(std::string(command) + ": takes " + std::to_string(count) +
                         " argument(s)");
    return out;
}

long recipeId(const std::string& text) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') throw UsageError("R_ID must be a whole number: " + text);
    return v;
}

// Lists all recipes and makes the one with that R_ID the displayed recipe.
bool display(StoreAccess& s, long id) {
    s.recipes->ShowAllRecipes();
    if (s.recipes->qryRecipeDescDisplay.locate("R_ID", db::Value(static_cast<std::int64_t>(id))))
        return true;
    std::cerr << "No recipe with R_ID " << id << '\n';
    return false;
}

} // namespace

int exportRpf(const Invocation& inv) {
    auto args = positional(inv, "export-rpf", 2);
    long id = recipeId(args[0]);
    StoreAccess s(inv, false);
    if (!display(s, id)) return 1;
    if (!cookvale::ExportRecipe(*s.recipes, args[1])) {
        std::cerr << "Can't write the file: " << args[1] << '\n';
        return 1;
    }
    return 0;
}

int importRpf(const Invocation& inv) {
    bool yes = false;
    auto args = positional(inv, "import-rpf", 1, &yes);
    StoreAccess s(inv, yes);
    std::optional<int> id = cookvale::ImportRecipe(*s.recipes, args[0]);
    if (!id) return 1;
    std::cout << *id << '\n';
    return 0;
}

// Many files of any format; a duplicate is asked on a terminal and otherwise declined, unless
// --yes adds or --skip-duplicates skips it without a word. Exit code 1 when anything was refused.
int importFiles(const Invocation& inv) {
    bool yes = false, skip = false;
    std::vector<std::filesystem::path> files;
    for (const auto& a : inv.args) {
        if (a == "--yes")
            yes = true;
        else if (a == "--skip-duplicates")
            skip = true;
        else if (a.size() > 1 && a[0] == '-')
            throw UsageError("import: unknown option " + a);
        else
            files.emplace_back(a);
    }
    if (files.empty()) throw UsageError("import: FILE is missing");
    if (yes && skip) throw UsageError("import: --yes and --skip-duplicates exclude each other");
    StoreAccess s(inv, false, StoreAccess::Modules::Both, true);
    const auto duplicates = yes    ? cookvale::Duplicates::Add
                            : skip ? cookvale::Duplicates::Skip
                                   : cookvale::Duplicates::Ask;
    const cookvale::ImportSummary summary =
        cookvale::ImportRecipeFiles(*s.recipes, files, duplicates);
    std::cout << summary.text() << '\n';
    return summary.refused.empty() ? 0 : 1;
}

int renderHtml(const Invocation& inv) {
    auto args = positional(inv, "render-html", 3);
    long id = recipeId(args[0]);
    StoreAccess s(inv, false);
    if (!display(s, id)) return 1;
    cookvale::TemplateProblem problem = cookvale::TemplateProblem::None;
    if (!cookvale::RenderRecipeHTML(*s.recipes, args[1], args[2], &problem)) {
        std::cerr << "Can't write the file: " << args[2] << '\n';
        return 1;
    }
    // The page then says "ERROR in the Template File", as the program shows it; a script
    // also learns it from the exit code.
    if (problem != cookvale::TemplateProblem::None) {
        std::cerr << cookvale::TemplateProblemMessage(problem, args[1]) << '\n';
        return 1;
    }
    return 0;
}

namespace {

// The browser engine's module: COOKVALE_WEBPREVIEW when set, else beside this program. Loaded
// only by render-pdf, so the other commands never pay for the engine.
CookvaleRenderPdf loadPdfRenderer(std::string& error) {
    std::filesystem::path module;
    if (const char* chosen = std::getenv("COOKVALE_WEBPREVIEW"); chosen && *chosen) {
        module = chosen;
    } else {
        std::error_code ec;
        module =
            std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / kWebPreviewModule;
    }
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        error = "Can't load the browser engine module " + module.string() +
                (why ? std::string(": ") + why : "");
        return nullptr;
    }
    // Never closed: the engine's threads live to the end of the process.
    auto render = reinterpret_cast<CookvaleRenderPdf>(::dlsym(handle, kRenderPdfSymbol));
    if (!render) error = "The browser engine module has no " + std::string(kRenderPdfSymbol);
    return render;
}

} // namespace

int renderPdf(const Invocation& inv) {
    auto args = positional(inv, "render-pdf", 3);
    long id = recipeId(args[0]);
    const std::filesystem::path templ = args[1];
    StoreAccess s(inv, false);
    if (!display(s, id)) return 1;
    // The page goes to a private file first; the PDF is made from it as the preview shows it.
    const std::filesystem::path page = std::filesystem::temp_directory_path() /
                                       ("cookvale-render-" + std::to_string(::getpid()) + ".htm");
    struct Remove {
        std::filesystem::path p;
        ~Remove() {
            std::error_code ec;
            std::filesystem::remove(p, ec);
        }
    } removePage{page};
    cookvale::TemplateProblem problem = cookvale::TemplateProblem::None;
    if (!cookvale::RenderRecipeHTML(*s.recipes, templ, page, &problem)) {
        std::cerr << "Can't write the file: " << page.string() << '\n';
        return 1;
    }
    if (problem != cookvale::TemplateProblem::None) {
        std::cerr << cookvale::TemplateProblemMessage(problem, templ) << '\n';
        return 1;
    }
    std::string error;
    CookvaleRenderPdf render = loadPdfRenderer(error);
    if (!render) {
        std::cerr << error << '\n';
        return 1;
    }
    std::array<char, 1024> message{};
    const std::filesystem::path base = std::filesystem::absolute(templ).parent_path();
    if (render(page.c_str(), base.c_str(), args[2].c_str(), message.data(),
               static_cast<int>(message.size())) != 0) {
        std::cerr << message.data() << '\n';
        return 1;
    }
    return 0;
}

} // namespace cli
