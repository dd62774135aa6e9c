// SPDX-License-Identifier: MIT
#include "interchange/ingredient_line.h"
#include "interchange/recipe_sources.h"

#include "text.h"

#include <array>
#include <optional>
#include <cctype>
#include <utility>

namespace cookvale {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool containsNoCase(std::string_view s, std::string_view what) {
    for (std::size_t i = 0; i + what.size() <= s.size(); ++i) {
        std::size_t k = 0;
        while (k < what.size() && std::tolower(static_cast<unsigned char>(s[i + k])) == what[k])
            ++k;
        if (k == what.size()) return true;
    }
    return false;
}

// A recipe's first line: "MMMMM----- Recipe via Meal-Master (tm) v8.05" or the same with dashes.
bool isHeader(std::string_view line) {
    line = trim(line);
    return (line.starts_with("MMMMM") || line.starts_with("-----")) &&
           (containsNoCase(line, "meal-master") || containsNoCase(line, "recipe via"));
}

bool isEnd(std::string_view line) {
    line = trim(line);
    return line == "MMMMM" || line == "-----";
}

// "MMMMM-----SAUCE-----": a heading inside a recipe.
bool isHeading(std::string_view line) {
    line = trim(line);
    return line.size() > 5 && (line.starts_with("MMMMM") || line.starts_with("-----"));
}

// The two-letter unit codes of the format and what they stand for.
constexpr std::array<std::pair<std::string_view, std::string_view>, 35> kCodes{{
    {"x", "per serving"}, {"sm", "small"}, {"md", "medium"}, {"lg", "large"}, {"cn", "can"},
    {"pk", "package"},    {"pn", "pinch"}, {"dr", "drop"},   {"ds", "dash"},  {"ct", "carton"},
    {"bn", "bunch"},      {"sl", "slice"}, {"ea", "each"},   {"t", "tsp"},    {"ts", "tsp"},
    {"T", "tbsp"},        {"tb", "tbsp"},  {"fl", "fl oz"},  {"c", "cup"},    {"pt", "pt"},
    {"qt", "qt"},         {"ga", "gal"},   {"oz", "oz"},     {"lb", "lb"},    {"ml", "ml"},
    {"cb", "cc"},         {"cl", "cl"},    {"dl", "dl"},     {"l", "l"},      {"mg", "mg"},
    {"cg", "cg"},         {"dg", "dg"},    {"g", "g"},       {"kg", "kg"},    {"", ""},
}};

const std::string_view* unitFor(std::string_view code) {
    for (const auto& [c, unit] : kCodes)
        if (c == code) return &unit;
    return nullptr;
}

// One ingredient column: quantity in 7 columns, a blank, the unit code in 2, a blank, the name.
struct Column {
    bool ok = false;
    bool continuation = false; // "-finely chopped" goes on the name above
    IngredientT ing;
};

Column parseColumn(std::string_view col) {
    Column c;
    while (!col.empty() && (col.back() == ' ' || col.back() == '\r')) col.remove_suffix(1);
    if (col.size() < 12 || col[7] != ' ' || col[10] != ' ') return c;
    std::string_view qty = trim(col.substr(0, 7));
    std::string_view code = trim(col.substr(8, 2));
    std::string_view name = trim(col.substr(11));
    if (name.empty()) return c;
    const std::string_view* unit = unitFor(code);
    if (!unit) return c;
    if (!qty.empty()) {
        std::size_t used = 0;
        auto q = ParseQuantity(qty, &used);
        if (!q || used != qty.size()) return c;
        c.ing.quantity = text::toSingle(*q);
    } else if (!code.empty()) {
        return c;
    } else if (col.find_first_not_of(' ') != 11) {
        return c; // text that only happens to fit the columns
    }
    c.ing.unit = std::string(*unit);
    c.continuation = qty.empty() && code.empty() && name.front() == '-';
    c.ing.name = std::string(c.continuation ? trim(name.substr(1)) : name);
    c.ok = true;
    return c;
}

void addColumn(std::vector<IngredientT>& list, Column c) {
    if (c.continuation && !list.empty())
        list.back().name += " " + c.ing.name;
    else
        list.push_back(std::move(c.ing));
}

class RecipeParser {
public:
    explicit RecipeParser(int line) : line_(line) {}

    void add(std::string_view raw) {
        std::string_view line = trim(raw);
        if (phase_ == Phase::Header) {
            if (line.empty()) return;
            if (header(line)) return;
            phase_ = Phase::Ingredients;
        }
        if (phase_ == Phase::Ingredients) {
            if (line.empty() || isHeading(line)) {
                flushColumns();
                return;
            }
            if (ingredient(raw)) return;
            flushColumns();
            phase_ = Phase::Directions;
        }
        if (line.empty() || isHeading(line)) {
            flushParagraph();
            return;
        }
        if (!paragraph_.empty()) paragraph_ += ' ';
        paragraph_ += line;
    }

    // The recipe, or the reason it is refused.
    std::string finish(RecipeT& out) {
        flushColumns();
        flushParagraph();
        out = std::move(r_);
        return out.name.empty() ? "the recipe has no title" : std::string();
    }
    const std::string& title() const { return r_.name; }
    int line() const { return line_; }

private:
    enum class Phase { Header, Ingredients, Directions };

    bool header(std::string_view line) {
        auto value = [&](std::string_view key) -> std::optional<std::string_view> {
            if (line.size() < key.size() || !containsNoCase(line.substr(0, key.size()), key))
                return std::nullopt;
            return trim(line.substr(key.size()));
        };
        if (auto v = value("title:")) {
            r_.name = std::string(*v);
        } else if (auto c = value("categories:")) {
            std::string_view rest = *c;
            while (!rest.empty()) {
                std::size_t comma = rest.find(',');
                std::string_view type = trim(rest.substr(0, comma));
                if (!type.empty() && type != "None") r_.types.push_back({0, std::string(type)});
                if (comma == std::string_view::npos) break;
                rest = rest.substr(comma + 1);
            }
        } else if (auto y = value("yield:"); y || (y = value("servings:"))) {
            if (auto n = ParseQuantity(*y)) r_.serves = text::toInt32(*n);
        } else {
            return false;
        }
        return true;
    }

    // Two columns are read down the left one, then down the right one.
    bool ingredient(std::string_view raw) {
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\r')) raw.remove_suffix(1);
        if (raw.size() > 41) {
            Column left = parseColumn(raw.substr(0, 41)), right = parseColumn(raw.substr(41));
            if (left.ok && right.ok) {
                addColumn(left_, std::move(left));
                addColumn(right_, std::move(right));
                return true;
            }
        }
        Column c = parseColumn(raw);
        if (!c.ok) return false;
        addColumn(left_, std::move(c));
        return true;
    }

    void flushColumns() {
        for (auto* list : {&left_, &right_}) {
            for (auto& i : *list) r_.ingredients.push_back(std::move(i));
            list->clear();
        }
    }

    void flushParagraph() {
        if (!paragraph_.empty()) r_.procedure.push_back(std::move(paragraph_));
        paragraph_.clear();
    }

    int line_;
    Phase phase_ = Phase::Header;
    RecipeT r_;
    std::vector<IngredientT> left_, right_;
    std::string paragraph_;
};

} // namespace

RecipesRead ReadMealMaster(std::string_view text) {
    RecipesRead out;
    std::optional<RecipeParser> current;
    auto refuseCut = [&](const RecipeParser& p, std::string reason) {
        out.refused.push_back({p.line(), p.title(), std::move(reason)});
    };
    int number = 0;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++number;
        if (isHeader(line)) {
            if (current)
                refuseCut(*current, "the recipe has no end line; the next recipe starts at line " +
                                        std::to_string(number));
            current.emplace(number);
        } else if (!current) {
            continue;
        } else if (isEnd(line)) {
            RecipeT r;
            std::string problem = current->finish(r);
            if (problem.empty())
                out.recipes.push_back({std::move(r), current->line()});
            else
                out.refused.push_back({current->line(), r.name, problem});
            current.reset();
        } else {
            current->add(line);
        }
    }
    if (current) refuseCut(*current, "the file ends inside the recipe");
    if (out.recipes.empty() && out.refused.empty())
        out.refused.push_back({0, {}, "no MealMaster recipe in the file"});
    return out;
}

} // namespace cookvale
