// SPDX-License-Identifier: MIT
#include "interchange/batch_import.h"

#include "interchange/rpf.h"

#include "text.h"

#include "db/database.h"
#include "db/sqlite.h"
#include "db/utf8.h"
#include "store/Databasefoods.h"
#include "store/numbers.h"
#include "store/recipebatch.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <sstream>

namespace cookvale {

namespace {

namespace fs = std::filesystem;

// Keeps what the RPF reader tells, to give it as the reason of the refusal.
class KeepMessages : public UserPrompt {
public:
    void tell(const std::string& text) override { told += (told.empty() ? "" : "; ") + text; }
    bool askYesNo(const std::string&, const std::string&) override { return false; }
    std::string told;
};

enum class Format { Rpf, Page, Json, MealMaster, MasterCookText, MasterCookXml };

Format formatOf(const fs::path& path, std::string_view head) {
    const std::string ext = text::lowerAscii(path.extension().string());
    if (ext == ".rpf") return Format::Rpf;
    if (ext == ".html" || ext == ".htm" || ext == ".xhtml") return Format::Page;
    if (ext == ".json" || ext == ".jsonld") return Format::Json;
    if (ext == ".mx2") return Format::MasterCookXml;
    if (ext == ".mxp") return Format::MasterCookText;
    std::size_t first = head.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && (head[first] == '{' || head[first] == '['))
        return Format::Json;
    const std::string low = text::lowerAscii(std::string(head.substr(0, 4096)));
    if (low.find("<mx2") != std::string::npos) return Format::MasterCookXml;
    if (low.find("<html") != std::string::npos || low.find("<!doctype html") != std::string::npos ||
        low.find("<script") != std::string::npos)
        return Format::Page;
    if (low.find("rpfversion") != std::string::npos) return Format::Rpf;
    const std::size_t mealMaster = low.find("meal-master"), masterCook = low.find("exported from");
    if (masterCook != std::string::npos && low.find("mastercook") != std::string::npos &&
        (mealMaster == std::string::npos || masterCook < mealMaster))
        return Format::MasterCookText;
    return Format::MealMaster;
}

// The bytes a code page is told from, and a file's first bytes for its format.
constexpr std::size_t kSample = 4 << 20;

std::string readSample(std::ifstream& in) {
    std::string sample(kSample, '\0');
    in.read(sample.data(), static_cast<std::streamsize>(sample.size()));
    sample.resize(static_cast<std::size_t>(in.gcount()));
    in.clear();
    in.seekg(0);
    return sample;
}

RecipesRead readWhole(Format format, const std::string& raw, TextEncoding encoding) {
    RecipesRead out;
    switch (format) {
    case Format::Rpf: {
        std::istringstream rpf(raw);
        KeepMessages messages;
        RecipeT r;
        if (ReadRecipeFile(rpf, r, messages))
            out.recipes.push_back({std::move(r), 0});
        else
            out.refused.push_back({0, r.name, messages.told});
        return out;
    }
    case Format::Page:
        return ReadRecipePage(DecodeText(raw, encoding));
    case Format::Json:
        return ReadRecipeJson(DecodeText(raw, encoding));
    case Format::MealMaster:
        return ReadMealMaster(DecodeText(raw, encoding));
    case Format::MasterCookText:
        return ReadMasterCookText(DecodeText(raw, encoding));
    case Format::MasterCookXml:
        return ReadMasterCookXml(DecodeText(raw, encoding));
    }
    return out;
}

std::string refusalText(const std::string& file, const RecipeRefusal& r) {
    std::string s = file + ": ";
    if (r.line > 0) s += "line " + std::to_string(r.line) + ": ";
    if (!r.recipe.empty()) s += "\"" + r.recipe + "\": ";
    return s + r.reason;
}

} // namespace

RecipesRead ReadRecipesFromFile(const fs::path& path, TextEncoding encoding) {
    std::ifstream in(path, std::ios::binary);
    std::string raw;
    if (in) raw.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        RecipesRead out;
        out.refused.push_back({0, {}, "can't read the file"});
        return out;
    }
    return readWhole(formatOf(path, raw), raw, encoding);
}

fs::path ErrorFileOf(const fs::path& source) {
    return source.parent_path() / (source.filename().string() + ".errors.txt");
}

std::string ImportSummary::text() const {
    std::string s = std::to_string(imported) + " imported, " + std::to_string(skipped) +
                    " skipped as duplicates, " + std::to_string(refusedCount) + " refused";
    if (refusedCount == 1 && refused.size() == 1)
        s += ": " + refused.front();
    else
        for (const auto& r : refused) s += "\n  " + r;
    if (refusedCount > static_cast<int>(refused.size()))
        s += "\n  ... and " + std::to_string(refusedCount - static_cast<int>(refused.size())) +
             " more";
    for (const auto& f : errorFiles)
        s += "\nThe refused recipes of " +
             f.filename().string().substr(0, f.filename().string().size() -
                                                 std::string_view(".errors.txt").size()) +
             " are in " + f.string() + ": mend them there and import that file.";
    if (cancelled) s += "\nCancelled: the file under way was not imported.";
    return s;
}

namespace {

// One file's import: its recipes go to the store as they are read, its refusals to the summary
// and, with their lines, to its error file. Nothing here outlives the file.
class FileImport {
public:
    FileImport(TDataModuleRecipes& recipes, ImportSummary& summary, Duplicates duplicates,
               const fs::path& path, std::function<bool(std::size_t)> step)
        : recipes_(recipes), summary_(summary), duplicates_(duplicates), path_(path),
          name_(path.filename().string()), step_(std::move(step)), idsBefore_(summary.ids.size()) {}

    // Inside the file's transaction, before its first recipe is stored.
    void begin() { writer_ = std::make_unique<RecipeBatch>(recipes_); }
    // After the file's transaction ended; false when it was rolled back.
    void finish(bool stored) {
        if (writer_)
            writer_->finish(stored);
        else
            showStoredImportRows(recipes_);
    }

    // Refusals of reading; recorded even when the file is rolled back later.
    void refuse(const RecipeRefusal& r) {
        addRefusal(refusalText(name_, r));
        if (!r.source.empty()) writeError(r, r.reason);
    }

    // False when the batch is cancelled.
    bool store(ReadRecipe& read) {
        if (!step_(recipe_)) return false;
        ++recipe_;
        RecipeT& recipe = read.recipe;
        if (duplicates_ != Duplicates::Add && FindDuplicateRecipe(recipes_, recipe)) {
            const bool add =
                duplicates_ == Duplicates::Ask &&
                recipes_.foods().prompt().askYesNo(
                    "Information", "\"" + recipe.name + "\" in " + name_ +
                                       ":\nRecipe with the same name and ingredient already exist\n"
                                       "click Yes to add anyway or No to cancel");
            if (!add) {
                ++skipped_;
                return true;
            }
        }
        // A recipe the database cannot hold (a name too long for its field) is refused before
        // it is written; the file goes on.
        try {
            RecipeData data = RecipeDataOf(recipe);
            // Kept in the summary at once (and taken out again if the file is rolled back),
            // so an archive's keys are held once.
            summary_.ids.push_back(static_cast<int>(writer_->add(data)));
        } catch (const RefusedValue& e) {
            RecipeRefusal r{read.line, recipe.name, e.what(), std::move(read.source)};
            refuse(r);
        }
        return true;
    }

    // The file is stored: its counts join the summary and its error file replaces any old one.
    void commit() {
        summary_.imported += static_cast<int>(summary_.ids.size() - idsBefore_);
        summary_.skipped += skipped_;
        if (!errors_.is_open()) return;
        errors_.close();
        std::error_code ec;
        fs::rename(errorsTemp(), ErrorFileOf(path_), ec);
        if (ec) {
            addRefusal(name_ + ": can't write " + ErrorFileOf(path_).string() + ": " +
                       ec.message());
            fs::remove(errorsTemp(), ec);
        } else {
            summary_.errorFiles.push_back(ErrorFileOf(path_));
        }
    }
    void abandon() {
        summary_.ids.resize(idsBefore_);
        if (!errors_.is_open()) return;
        errors_.close();
        std::error_code ec;
        fs::remove(errorsTemp(), ec);
    }

private:
    fs::path errorsTemp() const { return ErrorFileOf(path_).string() + ".part"; }

    void addRefusal(std::string text) {
        ++summary_.refusedCount;
        if (summary_.refused.size() < ImportSummary::kMaxListed)
            summary_.refused.push_back(std::move(text));
    }

    // The error file holds each refused recipe as it was written, after a line saying where it
    // was and why; readers pass over such lines, so the file imports again once mended.
    void writeError(const RecipeRefusal& r, const std::string& reason) {
        if (!errors_.is_open()) {
            errors_.open(errorsTemp(), std::ios::binary | std::ios::trunc);
            if (!errors_) return;
            errors_ << "Recipes of " << name_ << " that were not imported. Mend each one and "
                    << "import this file again.\r\n\r\n";
        }
        errors_ << "Refused: " << name_ << ": line " << r.line << ": " << reason << "\r\n"
                << r.source << "\r\n";
    }

    TDataModuleRecipes& recipes_;
    ImportSummary& summary_;
    Duplicates duplicates_;
    fs::path path_;
    std::string name_;
    std::function<bool(std::size_t)> step_;
    std::size_t recipe_ = 0;
    int skipped_ = 0;
    std::size_t idsBefore_; // the summary's keys before this file's
    std::ofstream errors_;
    std::unique_ptr<RecipeBatch> writer_;
};

} // namespace

ImportSummary ImportRecipeFiles(TDataModuleRecipes& recipes, const std::vector<fs::path>& files,
                                Duplicates duplicates, const ImportProgress& progress,
                                TextEncoding encoding) {
    ImportSummary summary;
    const auto started = std::chrono::steady_clock::now();
    ImportStep step;
    step.files = files.size();
    std::vector<std::uintmax_t> sizes;
    for (const auto& f : files) {
        std::error_code ec;
        const auto size = fs::file_size(f, ec);
        sizes.push_back(ec ? 0 : size);
        step.bytesTotal += sizes.back();
    }
    std::uintmax_t before = 0; // bytes of the files finished
    auto go = [&](std::size_t file, std::size_t recipe, std::uintmax_t read) {
        if (!progress) return true;
        step.file = file;
        step.recipe = recipe;
        step.bytesDone = before + read;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        step.secondsLeft =
            step.bytesDone > 0 && seconds > 0.5
                ? seconds *
                      static_cast<double>(step.bytesTotal -
                                          std::min(step.bytesTotal, step.bytesDone)) /
                      static_cast<double>(step.bytesDone)
                : -1;
        return progress(step);
    };

    for (std::size_t f = 0; f < files.size() && !summary.cancelled; ++f) {
        const fs::path& path = files[f];
        const std::string name = path.filename().string();
        step.fileName = name;
        if (!go(f, 0, 0)) {
            summary.cancelled = true;
            break;
        }
        std::uintmax_t read = 0;
        FileImport file(recipes, summary, duplicates, path, [&](std::size_t recipe) {
            const bool on = go(f, recipe, read);
            ++step.done;
            return on;
        });
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            file.refuse({0, {}, "can't read the file"});
            before += sizes[f];
            continue;
        }
        const std::string sample = readSample(in);
        const Format format = formatOf(path, sample);
        TextEncoding lineEncoding = encoding;
        if (encoding == TextEncoding::Detect) lineEncoding = DetectEncoding(sample, true);
        // The whole file or none of it: a failure or a Cancel half-way stores nothing of it.
        bool stored = false;
        try {
            db::Transaction transaction(recipes.database().connection());
            file.begin();
            auto take = [&](RecipesRead& ready) {
                for (const auto& r : ready.refused) file.refuse(r);
                ready.refused.clear();
                for (auto& r : ready.recipes)
                    if (!summary.cancelled && !file.store(r)) summary.cancelled = true;
                ready.recipes.clear();
            };
            if (format == Format::MealMaster) {
                // Read as stored: memory holds one recipe, whatever the size of the file.
                MealMasterStream stream;
                std::string line;
                while (!summary.cancelled && std::getline(in, line)) {
                    read += line.size() + 1;
                    // A line that is not UTF-8 in a UTF-8 file is told from its own bytes.
                    stream.addLine(DecodeText(line, lineEncoding));
                    take(stream.ready());
                }
                if (!summary.cancelled) {
                    stream.finish();
                    take(stream.ready());
                }
            } else {
                std::string raw((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
                read = raw.size();
                RecipesRead all = readWhole(format, raw, encoding);
                take(all);
            }
            if (!summary.cancelled) {
                transaction.commit();
                stored = true;
            }
        } catch (const std::exception& e) {
            file.refuse({0, {}, std::string(e.what()) + " (nothing of the file was imported)"});
        }
        before += sizes[f];
        // Stored or rolled back, the cursors read the tables again when next asked.
        file.finish(stored);
        if (!stored) {
            file.abandon();
            continue;
        }
        file.commit();
    }
    return summary;
}

namespace {

// A stored recipe with what MealMaster holds of it: name, types, serves, ingredients, procedure.
std::optional<RecipeT> storedRecipe(db::Connection& c, int id) {
    db::Statement desc(c, R"(SELECT "Recipe Name", "Number of Serves", Procedures FROM Recipe_Des
                             WHERE R_ID = ?)");
    desc.bind(1, db::Value(static_cast<std::int64_t>(id)));
    if (!desc.step()) return std::nullopt;
    RecipeT r;
    r.name = desc.getText(0);
    r.serves = desc.get(1).isNull() ? -1 : static_cast<std::int32_t>(desc.getInt(1));
    for (auto& line : text::splitLines(desc.getText(2)))
        if (line.find_first_not_of(' ') != std::string::npos)
            r.procedure.push_back(std::move(line));
    db::Statement types(c, R"(SELECT t."Recipe Type" FROM Recipe_DesAndTypes l
                              JOIN Recipe_Types t ON t.RTYPE_ID = l.RTYPE_ID WHERE l.R_ID = ?
                              ORDER BY l.ID)");
    types.bind(1, db::Value(static_cast<std::int64_t>(id)));
    while (types.step()) r.types.push_back({0, types.getText(0)});
    db::Statement ings(c, R"(SELECT "Ingredient Name", Quantity, Unit FROM Recipe_Ingredients
                             WHERE R_ID = ? ORDER BY R_ING_ID)");
    ings.bind(1, db::Value(static_cast<std::int64_t>(id)));
    while (ings.step())
        r.ingredients.push_back(
            {ings.getText(0), text::toSingle(ings.getDouble(1)), ings.getText(2)});
    return r;
}

} // namespace

std::optional<int> ExportMealMaster(TDataModuleRecipes& recipes, const std::vector<int>& ids,
                                    const fs::path& path) {
    // Written recipe by recipe into a file beside the target, which replaces it at the end:
    // a whole collection never sits in memory, and a failed export leaves the old file.
    const fs::path temp = path.string() + ".part";
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return std::nullopt;
    int written = 0;
    auto& c = recipes.database().connection();
    for (int id : ids) {
        auto r = storedRecipe(c, id);
        if (!r) continue;
        out << WriteMealMaster(*r);
        ++written;
    }
    out.close();
    std::error_code ec;
    if (!out || (fs::rename(temp, path, ec), ec)) {
        fs::remove(temp, ec);
        return std::nullopt;
    }
    return written;
}

} // namespace cookvale
