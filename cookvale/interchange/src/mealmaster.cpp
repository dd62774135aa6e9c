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
    line = text::trimBlanks(line);
    return (line.starts_with("MMMMM") || line.starts_with("-----")) &&
           (containsNoCase(line, "meal-master") || containsNoCase(line, "recipe via"));
}

bool isEnd(std::string_view line) {
    line = text::trimBlanks(line);
    return line == "MMMMM" || line == "-----";
}

// "MMMMM-----SAUCE-----": a heading inside a recipe.
bool isHeading(std::string_view line) {
    line = text::trimBlanks(line);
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
    enum Kind { Bad, Blank, Ingredient, Continuation } kind = Bad;
    bool coded = false; // a quantity or a unit code was there: the columns are where they seem
    IngredientT ing;
};

bool quantityChars(std::string_view q) {
    return q.find_first_not_of(" 0123456789./") == std::string_view::npos;
}

// A unit code as written; upper-case codes ("TB", "C") come from some writers.
const std::string_view* unitOfCode(std::string_view code) {
    if (const auto* u = unitFor(code)) return u;
    if (code.size() != 2) return nullptr;
    std::string lowered(code);
    for (char& ch : lowered) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return unitFor(lowered);
}

Column parseColumn(std::string_view col) {
    Column c;
    while (!col.empty() && (col.back() == ' ' || col.back() == '\r' || col.back() == '\t'))
        col.remove_suffix(1);
    if (col.empty()) {
        c.kind = Column::Blank;
        return c;
    }
    if (col.size() < 12 || col[7] != ' ' || col[10] != ' ') return c;
    std::string_view qty = text::trimBlanks(col.substr(0, 7));
    std::string_view code = text::trimBlanks(col.substr(8, 2));
    std::string_view name = text::trimBlanks(col.substr(11));
    if (name.empty() || !quantityChars(col.substr(0, 7))) return c;
    const std::string_view* unit = unitOfCode(code);
    if (!unit) return c;
    if (!qty.empty()) {
        std::size_t used = 0;
        auto q = ParseQuantity(qty, &used);
        if (!q || used != qty.size()) return c;
        c.ing.quantity = text::toSingle(*q);
    }
    c.coded = !qty.empty() || !code.empty();
    if (!c.coded && name.front() == '-') {
        c.kind = Column::Continuation;
        c.ing.name = std::string(text::trimBlanks(name.substr(1)));
        return c;
    }
    // Text that only happens to fit the columns starts its name elsewhere.
    if (!c.coded && col.find_first_not_of(' ') != 11) return c;
    c.kind = Column::Ingredient;
    c.ing.unit = std::string(*unit);
    c.ing.name = std::string(name);
    return c;
}

bool usable(const Column& c) {
    return c.kind != Column::Bad;
}

// The second column starts at column 40 (from 0): the first is padded to 39 characters and a
// blank. A line whose second column sits one column off is taken only where a quantity or a
// unit code puts it there and nowhere else.
std::optional<std::pair<Column, Column>> twoColumns(std::string_view line) {
    constexpr std::size_t kRight = 40;
    auto at = [&](std::size_t right) -> std::optional<std::pair<Column, Column>> {
        if (line.size() <= right || line[right - 1] != ' ') return std::nullopt;
        Column left = parseColumn(line.substr(0, right - 1));
        Column second = parseColumn(line.substr(right));
        if (!usable(left) || second.kind == Column::Bad || second.kind == Column::Blank)
            return std::nullopt;
        return std::pair{std::move(left), std::move(second)};
    };
    if (auto exact = at(kRight)) return exact;
    auto early = at(kRight - 1), late = at(kRight + 1);
    if (early && early->second.coded && !(late && late->second.coded)) return early;
    if (late && late->second.coded && !(early && early->second.coded)) return late;
    return std::nullopt;
}

void addColumn(std::vector<IngredientT>& list, Column c) {
    if (c.kind == Column::Blank) return;
    if (c.kind == Column::Continuation && !list.empty()) {
        list.back().name += " " + c.ing.name;
        return;
    }
    list.push_back(std::move(c.ing));
}

// The name inside a section line ("MMMMM-----FILLING-----" gives "FILLING").
std::string sectionName(std::string_view line) {
    line = text::trimBlanks(line);
    while (!line.empty() && (line.front() == 'M' || line.front() == '-')) line.remove_prefix(1);
    while (!line.empty() && line.back() == '-') line.remove_suffix(1);
    return std::string(text::trimBlanks(line));
}

class RecipeParser {
public:
    void add(std::string_view raw) {
        std::string_view line = text::trimBlanks(raw);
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
        if (line.empty()) {
            flushParagraph();
            return;
        }
        if (isHeading(line)) {
            flushParagraph();
            if (std::string name = sectionName(line); !name.empty())
                r_.procedure.push_back(name + ":");
            return;
        }
        // A ":" at the start of a line breaks the line there.
        if (line.front() == ':') {
            flushParagraph();
            line = text::trimBlanks(line.substr(1));
            if (line.empty()) return;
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

private:
    enum class Phase { Header, Ingredients, Directions };

    bool header(std::string_view line) {
        auto value = [&](std::string_view key) -> std::optional<std::string_view> {
            if (line.size() < key.size() || !containsNoCase(line.substr(0, key.size()), key))
                return std::nullopt;
            return text::trimBlanks(line.substr(key.size()));
        };
        if (auto v = value("title:")) {
            r_.name = std::string(*v);
        } else if (auto c = value("categories:")) {
            std::string_view rest = *c;
            while (!rest.empty()) {
                std::size_t comma = rest.find(',');
                std::string_view type = text::trimBlanks(rest.substr(0, comma));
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

    // Two columns are read down the left one, then down the right one; a continuation goes on
    // the ingredient above it in its own column.
    bool ingredient(std::string_view raw) {
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\r' || raw.back() == '\t'))
            raw.remove_suffix(1);
        if (auto two = twoColumns(raw)) {
            addColumn(left_, std::move(two->first));
            addColumn(right_, std::move(two->second));
            return true;
        }
        Column c = parseColumn(raw);
        if (c.kind != Column::Ingredient && c.kind != Column::Continuation) return false;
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

    Phase phase_ = Phase::Header;
    RecipeT r_;
    std::vector<IngredientT> left_, right_;
    std::string paragraph_;
};

// The lines of one recipe kept for a refusal; a recipe that never ends keeps only its start.
constexpr std::size_t kKeptSource = 1 << 20;

} // namespace

struct MealMasterStream::State {
    int number = 0;
    int start = 0;
    bool anyRecipe = false;
    std::optional<RecipeParser> current;
    std::string source;
    RecipesRead out;

    void keep(std::string_view line) {
        if (source.size() < kKeptSource) {
            source += line;
            source += "\r\n";
        }
    }
    void refuseCurrent(std::string reason) {
        out.refused.push_back({start, current->title(), std::move(reason), std::move(source)});
        source.clear();
        current.reset();
    }
};

MealMasterStream::MealMasterStream() : s_(std::make_unique<State>()) {}
MealMasterStream::~MealMasterStream() = default;

void MealMasterStream::addLine(std::string_view line) {
    State& s = *s_;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    ++s.number;
    if (isHeader(line)) {
        if (s.current)
            s.refuseCurrent("the recipe has no end line; the next recipe starts at line " +
                            std::to_string(s.number));
        s.current.emplace();
        s.anyRecipe = true;
        s.start = s.number;
        s.source.clear();
        s.keep(line);
        return;
    }
    if (!s.current) return;
    s.keep(line);
    if (isEnd(line)) {
        RecipeT r;
        std::string problem = s.current->finish(r);
        if (problem.empty())
            s.out.recipes.push_back({std::move(r), s.start, std::move(s.source)});
        else
            s.out.refused.push_back({s.start, r.name, problem, std::move(s.source)});
        s.source.clear();
        s.current.reset();
        return;
    }
    s.current->add(line);
}

void MealMasterStream::finish() {
    State& s = *s_;
    if (s.current) s.refuseCurrent("the file ends inside the recipe");
    if (!s.anyRecipe) s.out.refused.push_back({0, {}, "no MealMaster recipe in the file"});
    s.anyRecipe = true; // told once
}

RecipesRead& MealMasterStream::ready() {
    return s_->out;
}

RecipesRead ReadMealMaster(std::string_view text) {
    MealMasterStream stream;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        stream.addLine(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    }
    stream.finish();
    return std::move(stream.ready());
}

} // namespace cookvale
