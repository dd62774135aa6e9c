// SPDX-License-Identifier: MIT
// MasterCook exports: the framed text export and the XML one. Both only read.
#include "interchange/ingredient_line.h"
#include "interchange/recipe_sources.h"

#include "text.h"

#include <QString>
#include <QXmlStreamReader>

#include <optional>

namespace cookvale {

namespace {

// "1:30" (hours and minutes) or "45" as minutes; -1 when it is neither.
int elapsedMinutes(std::string_view s) {
    // Blanks around the whole value and around each side of the colon are ignored, so " 1 : 30 "
    // gives 90. Minutes aren't capped at 59, so "0:90" also gives 90.
    s = text::trimBlanks(s);
    if (s.empty()) return -1;
    std::size_t colon = s.find(':');
    auto whole = [](std::string_view d) -> std::optional<long> {
        // At most six digits per part keeps stol within range and the result within int. Signs,
        // fractions and units make the value unreadable.
        if (d.empty() || d.size() > 6 ||
            d.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        return std::stol(std::string(d));
    };
    if (colon == std::string_view::npos) {
        auto m = whole(s);
        return m ? static_cast<int>(*m) : -1;
    }
    auto h = whole(text::trimBlanks(s.substr(0, colon))),
         m = whole(text::trimBlanks(s.substr(colon + 1)));
    if (!h || !m) return -1;
    return static_cast<int>(*h * 60 + *m);
}

// Ingredient fields as the exports hold them: amount, measure, name (with " -- " and the
// preparation when there is one).
IngredientT ingredientOf(std::string_view amount, std::string_view measure, std::string name) {
    IngredientT ing;
    amount = text::trimBlanks(amount);
    if (!amount.empty()) {
        std::size_t used = 0;
        // When the parser takes only the start of the amount, the rest is moved to the front of
        // the name. An amount that doesn't parse at all goes wholly into the name and leaves the
        // quantity unset.
        if (auto q = ParseQuantity(amount, &used)) {
            ing.quantity = text::toSingle(*q);
            if (used < amount.size())
                name = std::string(text::trimBlanks(amount.substr(used))) +
                       (name.empty() ? "" : " " + name);
        } else {
            name = std::string(amount) + (name.empty() ? "" : " " + name);
        }
    }
    measure = text::trimBlanks(measure);
    if (!measure.empty()) {
        // Known measures become the canonical unit name; others are kept as written.
        auto unit = CanonicalUnit(measure);
        ing.unit = unit ? *unit : std::string(measure);
    }
    ing.name = std::move(name);
    return ing;
}

// --- The text export -------------------------------------------------------------------

bool isTextHeader(std::string_view line) {
    // A header is a line starting with "*" that mentions both phrases in any letter case.
    line = text::trimBlanks(line);
    if (!line.starts_with("*")) return false;
    const std::string l = text::lowerAscii(line);
    return l.find("exported from") != std::string::npos &&
           l.find("mastercook") != std::string::npos;
}

// "- - - - - - -": the end of the directions.
bool isDivider(std::string_view line) {
    return text::trimBlanks(line).starts_with("- - - - -");
}

// "Label : value" with the label as written before the colon.
std::optional<std::pair<std::string, std::string_view>> labelled(std::string_view line) {
    // The colon must come within the first 21 characters, so a direction sentence with a colon
    // further along is not taken for a field. The label comes back lower-cased and the value
    // untrimmed.
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon > 20) return std::nullopt;
    return std::pair{text::lowerAscii(text::trimBlanks(line.substr(0, colon))),
                     line.substr(colon + 1)};
}

// Category names, two to a line, in columns at least two blanks apart.
void addCategories(std::string_view s, RecipeT& r) {
    // For example, "Main Dish        Italian" gives "Main Dish" and "Italian". A single blank
    // stays inside a name.
    s = text::trimBlanks(s);
    while (!s.empty()) {
        std::size_t gap = s.find("  ");
        std::string_view name = text::trimBlanks(s.substr(0, gap));
        if (!name.empty()) r.types.push_back({0, std::string(name)});
        if (gap == std::string_view::npos) break;
        s = text::trimBlanks(s.substr(gap));
    }
}

// Reads one recipe of the text export a line at a time through the phases title, fields,
// ingredients, directions and after. finish flushes the last paragraph and moves the recipe out,
// so the object is used up afterwards.
class TextRecipe {
public:
    void add(std::string_view raw) {
        std::string_view line = text::trimBlanks(raw);
        switch (phase_) {
        case Phase::Title:
            if (line.empty()) return;
            r_.name = std::string(line);
            phase_ = Phase::Fields;
            return;
        case Phase::Fields:
            if (line.empty()) return;
            // The column heading row is skipped, and the dashed rule beneath it starts the
            // ingredient list.
            if (line.starts_with("Amount") || line.starts_with("--------")) {
                if (line.starts_with("--------")) phase_ = Phase::Ingredients;
                return;
            }
            // A line indented by at least sixteen blanks, right after a Categories field, carries
            // more category columns. The raw line is checked because trimming would hide the
            // indent.
            if (raw.starts_with("                ") && lastLabel_ == "categories") {
                addCategories(raw, r_);
                return;
            }
            if (auto f = labelled(line)) {
                lastLabel_ = f->first;
                field(f->first, f->second);
                return;
            }
            // The first line that is neither a field nor a heading starts the directions and falls
            // through, so it becomes part of the first paragraph.
            phase_ = Phase::Directions;
            break;
        case Phase::Ingredients:
            // A blank line ends the list, so ingredients must stand on consecutive lines.
            if (line.empty()) {
                phase_ = Phase::Directions;
                return;
            }
            ingredient(raw);
            return;
        case Phase::Directions:
        case Phase::After:
            break;
        }
        // After the divider, only lines starting with "per serving" in any case are kept, each as
        // its own procedure line.
        if (phase_ == Phase::After) {
            if (text::lowerAscii(line).starts_with("per serving")) note(std::string(line));
            return;
        }
        if (isDivider(line)) {
            flush();
            phase_ = Phase::After;
            return;
        }
        // Blank lines end a paragraph; consecutive direction lines are joined with blanks into one
        // step.
        if (line.empty()) {
            flush();
            return;
        }
        // The line after a "Source:" line is the source, with one pair of surrounding quotes
        // removed.
        if (wantSource_) {
            std::string_view s = line;
            if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
            r_.source = std::string(s);
            wantSource_ = false;
            return;
        }
        if (text::lowerAscii(line) == "source:") {
            flush();
            wantSource_ = true;
            return;
        }
        if (!paragraph_.empty()) paragraph_ += ' ';
        paragraph_ += line;
    }

    // Returns an empty string on success, or the reason for refusal. The recipe is handed out
    // either way.
    std::string finish(RecipeT& out) {
        flush();
        out = std::move(r_);
        return out.name.empty() ? "the recipe has no title" : std::string();
    }
    const std::string& title() const { return r_.name; }

private:
    enum class Phase { Title, Fields, Ingredients, Directions, After };

    void field(const std::string& label, std::string_view value) {
        if (label == "recipe by") {
            r_.author = std::string(text::trimBlanks(value));
        } else if (label == "serving size") {
            // "4     Preparation Time :1:30" shares the line.
            std::string_view v = value;
            // When "preparation time" shares the line, the serving count is read from the text
            // before it and the time from after the next colon. So "4     Preparation Time :1:30"
            // gives serves 4 and 90 minutes.
            std::size_t prep = text::lowerAscii(v).find("preparation time");
            std::string_view serves = text::trimBlanks(v.substr(0, prep));
            if (auto q = ParseQuantity(serves)) r_.serves = text::toInt32(*q);
            if (prep != std::string_view::npos) {
                std::size_t colon = v.find(':', prep);
                if (colon != std::string_view::npos)
                    r_.prepTime = elapsedMinutes(v.substr(colon + 1));
            }
        } else if (label == "preparation time") {
            r_.prepTime = elapsedMinutes(value);
        } else if (label == "categories") {
            addCategories(value, r_);
        }
    }

    // Amount in 8 columns, two blanks, the measure in 12, two blanks, the ingredient.
    void ingredient(std::string_view raw) {
        // Columns past the end of a short line read as empty instead of going out of range.
        auto part = [&](std::size_t from, std::size_t n) {
            return from < raw.size() ? raw.substr(from, n) : std::string_view();
        };
        std::string name(text::trimBlanks(part(24, std::string_view::npos)));
        // A line blank through its first 24 columns and with no name is skipped. A line with only
        // an amount or a measure is still kept.
        if (name.empty() && text::trimBlanks(part(0, 24)).empty()) return;
        r_.ingredients.push_back(ingredientOf(part(0, 8), part(10, 12), std::move(name)));
    }

    void note(std::string text) { r_.procedure.push_back(std::move(text)); }

    void flush() {
        // The clear is needed because a moved-from string is not guaranteed to be empty.
        if (!paragraph_.empty()) r_.procedure.push_back(std::move(paragraph_));
        paragraph_.clear();
    }

    Phase phase_ = Phase::Title;
    RecipeT r_;
    std::string paragraph_, lastLabel_;
    bool wantSource_ = false;
};

// --- The XML export ----------------------------------------------------------------------

std::string str(const QString& s) {
    return s.trimmed().toStdString();
}

} // namespace

// Splits the export into recipes at each header line; text before the first header is skipped.
// Each recipe keeps the 1-based line of its header and its raw text.
RecipesRead ReadMasterCookText(std::string_view text) {
    RecipesRead out;
    std::optional<TextRecipe> current;
    int start = 0, number = 0;
    std::string source;
    // Closes the current recipe: named ones are accepted and others refused, both carrying the raw
    // text. Then source and current are reset for the next header.
    auto end = [&] {
        RecipeT r;
        std::string problem = current->finish(r);
        if (problem.empty())
            out.recipes.push_back({std::move(r), start, std::move(source)});
        else
            out.refused.push_back({start, r.name, problem, std::move(source)});
        source.clear();
        current.reset();
    };
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++number;
        if (isTextHeader(line)) {
            if (current) end();
            current.emplace();
            start = number;
        }
        if (!current) continue;
        // The raw text is rebuilt with CRLF line ends, header line included.
        source += line;
        source += "\r\n";
        // The header line goes into the source but is not passed to the recipe.
        if (number != start) current->add(line);
    }
    if (current) end();
    if (out.recipes.empty() && out.refused.empty())
        out.refused.push_back({0, {}, "no MasterCook recipe in the file"});
    return out;
}

RecipesRead ReadMasterCookXml(std::string_view xml) {
    RecipesRead out;
    // The text arrives as UTF-8 whatever the declaration said, so the declaration is dropped; the
    // program writes it with its attributes out of order, which an XML reader refuses.
    std::size_t lead = xml.find_first_not_of(" \t\r\n");
    // If the declaration never closes, nothing is left to read.
    if (lead != std::string_view::npos && xml.substr(lead).starts_with("<?xml")) {
        std::size_t end = xml.find("?>", lead);
        xml = end == std::string_view::npos ? std::string_view() : xml.substr(end + 2);
    }
    QXmlStreamReader x(QString::fromUtf8(xml.data(), static_cast<qsizetype>(xml.size())));
    std::optional<RecipeT> r;
    int start = 0;
    bool anyRoot = false;
    auto attr = [&](const char* name) { return str(x.attributes().value(name).toString()); };
    while (!x.atEnd()) {
        const auto token = x.readNext();
        // A recipe ends with its RcpE end tag and is kept only when it has a name. start is the
        // line of its opening tag.
        if (token == QXmlStreamReader::EndElement && x.name() == u"RcpE" && r) {
            if (r->name.empty())
                out.refused.push_back({start, {}, "the recipe has no name"});
            else
                out.recipes.push_back({std::move(*r), start});
            r.reset();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        const auto name = x.name();
        // Seeing the mx2 root lets the final message tell a MasterCook file without recipes from a
        // file of another kind.
        if (name == u"mx2") anyRoot = true;
        if (name == u"RcpE") {
            r.emplace();
            start = static_cast<int>(x.lineNumber());
            r->name = attr("name");
            r->author = attr("author");
            continue;
        }
        // Elements outside a recipe are ignored.
        if (!r) continue;
        if (name == u"Serv") {
            if (auto q = ParseQuantity(attr("qty"))) r->serves = text::toInt32(*q);
        } else if (name == u"PrpT") {
            r->prepTime = elapsedMinutes(attr("elapsed"));
        } else if (name == u"CookT") {
            r->cookTime = elapsedMinutes(attr("elapsed"));
        } else if (name == u"CatT") {
            // readElementText moves the reader to the element's end tag, so its child elements are
            // read as text and never reach this loop.
            std::string type = str(x.readElementText(QXmlStreamReader::IncludeChildElements));
            if (!type.empty()) r->types.push_back({0, type});
        } else if (name == u"Natn") {
            r->cuisine = str(x.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (name == u"Srce") {
            r->source = str(x.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (name == u"IngR") {
            const std::string amount = attr("qty"), unit = attr("unit");
            std::string ingredient = attr("name");
            // Its preparation is a child element; the rest of the element is skipped.
            std::string prep;
            // Reads up to this IngR's end tag, so the outer loop never sees its children; only the
            // IPrp text is kept.
            while (!x.atEnd()) {
                const auto t = x.readNext();
                if (t == QXmlStreamReader::EndElement && x.name() == u"IngR") break;
                if (t == QXmlStreamReader::StartElement && x.name() == u"IPrp")
                    prep = str(x.readElementText(QXmlStreamReader::IncludeChildElements));
            }
            // The preparation follows the name after " -- ", the same form the text export uses.
            if (!prep.empty()) ingredient += " -- " + prep;
            // Ingredients with neither a name nor an amount are dropped.
            if (!ingredient.empty() || !amount.empty())
                r->ingredients.push_back(ingredientOf(amount, unit, std::move(ingredient)));
        } else if (name == u"DirT") {
            const QString all = x.readElementText(QXmlStreamReader::IncludeChildElements);
            // Each nonblank line of the directions becomes its own step, unlike the text export,
            // which joins lines into paragraphs.
            for (const QString& part : all.split('\n')) {
                std::string line = str(part);
                if (!line.empty()) r->procedure.push_back(line);
            }
        } else if (name == u"Nutr" || name == u"Note") {
            std::string note = str(x.readElementText(QXmlStreamReader::IncludeChildElements));
            if (!note.empty()) r->procedure.push_back(note);
        }
    }
    // On a parse error, the refusal points to the line where reading stopped and names any
    // unfinished recipe. Recipes completed before the error are still returned.
    if (x.hasError()) {
        out.refused.push_back({static_cast<int>(x.lineNumber()), r ? r->name : std::string(),
                               "broken XML (" + x.errorString().toStdString() + ")"});
    } else if (out.recipes.empty() && out.refused.empty()) {
        // The wording depends on whether an mx2 root was seen.
        out.refused.push_back(
            {0,
             {},
             anyRoot ? "no recipe in the MasterCook file" : "no MasterCook recipe in the file"});
    }
    return out;
}

} // namespace cookvale
