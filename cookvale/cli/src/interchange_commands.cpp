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
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace cli {

namespace {

// The positional arguments of a command that takes exactly these.
std::vector<std::string> positional(const Invocation& inv, const char* command,
                                    std::vector<const char*> names) {
    const std::size_t count = names.size();
    return readArguments(inv.args,
                         {.command = command, .positional = std::move(names), .required = count})
        .positional();
}

} // namespace

int exportRpf(const Invocation& inv) {
    auto args = positional(inv, "export-rpf", {"R_ID", "FILE"});
    const std::int64_t id = wholeNumber(args[0], "R_ID");
    StoreAccess s(inv, false);
    if (!displayRecipe(s, id)) return 1;
    if (!cookvale::ExportRecipe(*s.recipes, args[1])) {
        std::cerr << "Can't write the file: " << args[1] << '\n';
        return 1;
    }
    return 0;
}

int importRpf(const Invocation& inv) {
    const Arguments a = readArguments(
        inv.args,
        {.command = "import-rpf", .options = {{"--yes"}}, .positional = {"FILE"}, .required = 1});
    StoreAccess s(inv, a.has("--yes"));
    std::optional<int> id = cookvale::ImportRecipe(*s.recipes, a.positional()[0]);
    if (!id) return 1;
    std::cout << *id << '\n';
    return 0;
}

// Many files of any format; a duplicate is asked on a terminal and otherwise declined, unless
// --yes adds or --skip-duplicates skips it without a word. Exit code 1 when anything was refused.
int importFiles(const Invocation& inv) {
    const Arguments a =
        readArguments(inv.args, {.command = "import",
                                 .options = {{"--yes"},
                                             {"--skip-duplicates"},
                                             {"--encoding", Option::Kind::Value, "a name"}},
                                 .positional = {"FILE"},
                                 .required = 1,
                                 .more = true});
    const bool yes = a.has("--yes"), skip = a.has("--skip-duplicates");
    cookvale::TextEncoding encoding = cookvale::TextEncoding::Detect;
    if (const auto name = a.value("--encoding")) {
        auto chosen = cookvale::EncodingNamed(*name);
        if (!chosen)
            throw UsageError("import: unknown encoding " + *name +
                             " (auto, utf-8, cp437 or windows-1252)");
        encoding = *chosen;
    }
    const std::vector<std::filesystem::path> files(a.positional().begin(), a.positional().end());
    if (yes && skip) throw UsageError("import: --yes and --skip-duplicates exclude each other");
    StoreAccess s(inv, false, StoreAccess::Modules::Both, true);
    const auto duplicates = yes    ? cookvale::Duplicates::Add
                            : skip ? cookvale::Duplicates::Skip
                                   : cookvale::Duplicates::Ask;
    // Progress on the terminal only: a script reading the output gets the summary alone.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    auto last = std::chrono::steady_clock::now();
    const cookvale::ImportSummary summary = cookvale::ImportRecipeFiles(
        *s.recipes, files, duplicates,
        [&](const cookvale::ImportStep& step) {
            if (!terminal) return true;
            const auto now = std::chrono::steady_clock::now();
            if (now - last < std::chrono::milliseconds(250)) return true;
            last = now;
            std::cerr << '\r' << step.fileName << ": " << step.done << " recipes";
            if (step.secondsLeft >= 0)
                std::cerr << ", about " << static_cast<long>(step.secondsLeft + 0.5) << " s left";
            std::cerr << "   " << std::flush;
            return true;
        },
        encoding);
    if (terminal) std::cerr << '\r' << std::string(60, ' ') << '\r' << std::flush;
    std::cout << summary.text() << '\n';
    return summary.refusedCount == 0 && !summary.cancelled ? 0 : 1;
}

// Recipes out as one MealMaster file: the R_IDs given, or every recipe with --all.
int exportMealMaster(const Invocation& inv) {
    const Arguments a = readArguments(inv.args, {.command = "export-mm",
                                                 .options = {{"--all"}},
                                                 .positional = {"FILE", "R_ID"},
                                                 .required = 1,
                                                 .more = true});
    const bool all = a.has("--all");
    const auto& args = a.positional();
    if (all == (args.size() > 1))
        throw UsageError("export-mm: give the R_IDs or --all, not both or neither");
    std::vector<int> ids;
    for (std::size_t i = 1; i < args.size(); ++i) ids.push_back(smallNumber(args[i], "R_ID"));
    StoreAccess s(inv, false);
    if (all) {
        db::Statement st(s.recipes->database().connection(),
                         "SELECT R_ID FROM Recipe_Des ORDER BY R_ID");
        while (st.step()) ids.push_back(static_cast<int>(st.getInt(0)));
    }
    const auto written = cookvale::ExportMealMaster(*s.recipes, ids, args[0]);
    if (!written) {
        std::cerr << "Can't write the file: " << args[0] << '\n';
        return 1;
    }
    if (*written < static_cast<int>(ids.size())) {
        std::cerr << ids.size() - static_cast<std::size_t>(*written)
                  << " of the R_IDs are no recipe\n";
        return 1;
    }
    return 0;
}

int renderHtml(const Invocation& inv) {
    auto args = positional(inv, "render-html", {"R_ID", "TEMPLATE", "OUT"});
    const std::int64_t id = wholeNumber(args[0], "R_ID");
    StoreAccess s(inv, false);
    if (!displayRecipe(s, id)) return 1;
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
    auto args = positional(inv, "render-pdf", {"R_ID", "TEMPLATE", "OUT.pdf"});
    const std::int64_t id = wholeNumber(args[0], "R_ID");
    const std::filesystem::path templ = args[1];
    StoreAccess s(inv, false);
    if (!displayRecipe(s, id)) return 1;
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
