// SPDX-License-Identifier: MIT
#include "interchange/recipe_file.h"

#include "text.h"

#include "db/utf8.h"

#include <iterator>
#include <string_view>

namespace cookvale {

namespace {

using text::startsWith;

// The text of a whole file as UTF-8. Files written on Windows are in its ANSI code page, so a
// file that is not valid UTF-8 is read as Windows-1252; a UTF-8 byte order mark is dropped.
std::string fileText(std::istream& in) {
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (startsWith(bytes, kBom)) bytes.erase(0, kBom.size());
    return db::isValidUtf8(bytes) ? bytes : text::windows1252ToUtf8(bytes);
}

// Hands out the significant lines of a file (empty lines and those starting with ";" or a
// blank are skipped). A line ends at CR LF, LF or a lone CR. A line longer than the limit
// ends the reading instead of being cut, since a cut piece would be read as a line of its own.
class LineReader {
public:
    LineReader(std::istream& in, UserPrompt& prompt) : text_(fileText(in)), prompt_(prompt) {}

    // False at the end of the file or after a line that is too long (then failed() is true).
    bool next(std::string& line) {
        while (physical(line)) {
            if (line.empty() || line[0] == ';' || line[0] == ' ') continue;
            return true;
        }
        return false;
    }
    bool failed() const { return failed_; }

private:
    bool physical(std::string& line) {
        line.clear();
        if (failed_ || pos_ >= text_.size()) return false;
        ++number_;
        std::size_t end = text_.find_first_of("\r\n", pos_);
        if (end == std::string::npos) end = text_.size();
        std::string_view piece = std::string_view(text_).substr(pos_, end - pos_);
        pos_ = end;
        if (pos_ < text_.size() && text_[pos_++] == '\r' && pos_ < text_.size() &&
            text_[pos_] == '\n')
            ++pos_;
        if (db::utf8Length(piece) > kMaxRecipeFileLine) {
            prompt_.tell("Invalid File: line " + std::to_string(number_) + " is longer than " +
                         std::to_string(kMaxRecipeFileLine) + " characters");
            failed_ = true;
            return false;
        }
        line.assign(piece);
        return true;
    }

    std::string text_;
    std::size_t pos_ = 0;
    UserPrompt& prompt_;
    long number_ = 0;
    bool failed_ = false;
};

double numberOrEmpty(const std::string& value) {
    return value.empty() ? -1.0 : text::number(value);
}

void handleKey(RecipeT& r, std::string_view key, const std::string& value) {
    if (startsWith(key, "RECIPENAME"))
        r.name = value;
    else if (startsWith(key, "RECIPECUISINE"))
        r.cuisine = value;
    else if (startsWith(key, "RECIPETYPE"))
        r.types.push_back({0, value});
    else if (startsWith(key, "NUMBEROFSERVES"))
        r.serves = text::toInt32(numberOrEmpty(value));
    else if (startsWith(key, "PREPTIME"))
        r.prepTime = text::toInt32(numberOrEmpty(value));
    else if (startsWith(key, "COOKTIME"))
        r.cookTime = text::toInt32(numberOrEmpty(value));
    else if (startsWith(key, "PROCEDURE"))
        r.procedure.push_back(value);
    else if (startsWith(key, "AUTHOR"))
        r.author = value;
    else if (startsWith(key, "SOURCE"))
        r.source = value;
    else if (startsWith(key, "WEBNAME"))
        r.webName = value;
    else if (startsWith(key, "WEBLINK"))
        r.webLink = value;
}

// "Description=number units"; false when the line is not of that form.
bool parseNutrient(const std::string& line, NutrientT& n) {
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    std::string part = line.substr(eq + 1);
    if (part.empty()) return false;
    std::size_t blank = part.find(' ');
    if (blank == std::string::npos) return false;
    n.description = line.substr(0, eq);
    n.value = text::toSingle(numberOrEmpty(part.substr(0, blank)));
    std::size_t units = part.find_first_not_of(' ', blank);
    n.units = units == std::string::npos ? std::string() : part.substr(units);
    return true;
}

} // namespace

bool ReadRecipeFile(std::istream& in, RecipeT& recipe, UserPrompt& prompt) {
    LineReader reader(in, prompt);
    std::string line;
    if (!reader.next(line) || !startsWith(line, "RPFVERSION")) {
        if (!reader.failed())
            prompt.tell(
                "Invalid File: Missing Version Number (Should be the fisrt line of the file)");
        return false;
    }
    std::size_t eq = line.find('=');
    if (eq == std::string::npos || !startsWith(std::string_view(line).substr(eq + 1), "1.0")) {
        prompt.tell("Invalid File: wrong Version Number (expecting 1.0)");
        return false;
    }
    while (reader.next(line)) {
        eq = line.find('=');
        if (eq != std::string::npos) {
            handleKey(recipe, std::string_view(line).substr(0, eq), line.substr(eq + 1));
        } else if (startsWith(line, "RECIPE NUTRIENTS START")) {
            while (reader.next(line) && !startsWith(line, "RECIPE NUTRIENTS END")) {
                NutrientT n;
                if (!parseNutrient(line, n)) {
                    prompt.tell("Error Reading the Nutrient line:" + line);
                    return false;
                }
                recipe.nutrients.push_back(std::move(n));
            }
        } else if (startsWith(line, "INGREDIENT")) {
            const std::string block = line;
            // The "{" is skipped by position, whatever the line holds.
            reader.next(line);
            IngredientT ing;
            while (reader.next(line) && line[0] != '}') {
                eq = line.find('=');
                if (eq == std::string::npos) {
                    prompt.tell("Error reading... " + block);
                    return false;
                }
                std::string_view key = std::string_view(line).substr(0, eq);
                std::string value = line.substr(eq + 1);
                if (startsWith(key, "NAME"))
                    ing.name = value;
                else if (startsWith(key, "QUANTITY"))
                    ing.quantity = text::toSingle(numberOrEmpty(value));
                else if (startsWith(key, "UNIT"))
                    ing.unit = value;
            }
            if (reader.failed()) return false;
            recipe.ingredients.push_back(std::move(ing));
        }
    }
    if (reader.failed()) return false;
    // Junk after a valid version line reads as a file of nothing; a recipe needs its name.
    if (recipe.name.find_first_not_of(' ') == std::string::npos) {
        prompt.tell(kNamelessRecipe);
        return false;
    }
    return true;
}

} // namespace cookvale
