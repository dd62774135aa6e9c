// SPDX-License-Identifier: MIT
#include "store/suggest.h"

#include "datafolder/datafolder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>

namespace cookvale {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t.");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t.");
    return std::string(s.substr(b, e - b + 1));
}

// A word's singular, so "tomatoes", "berries" and "eggs" meet "tomato", "berry" and "egg".
std::string stem(std::string w) {
    auto ends = [&](std::string_view tail) {
        return w.size() > tail.size() + 2 && w.ends_with(tail);
    };
    if (ends("ies")) return w.substr(0, w.size() - 3) + "y";
    if (ends("oes") || ends("ches") || ends("shes") || ends("sses"))
        return w.substr(0, w.size() - 2);
    if (w.size() > 3 && w.back() == 's' && !w.ends_with("ss") && !w.ends_with("us")) w.pop_back();
    return w;
}

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            cur += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!cur.empty())
            out.push_back(std::move(cur)), cur.clear();
    }
    if (!cur.empty()) out.push_back(std::move(cur));
    return out;
}

// Words of an ingredient line that say how it is cut or measured, not what it is.
const std::set<std::string, std::less<>> kIgnoredWords = {
    "a",        "an",       "and",         "or",       "of",      "the",      "to",      "for",
    "into",     "in",       "at",          "taste",    "cut",     "about",    "chopped", "diced",
    "minced",   "sliced",   "grated",      "shredded", "melted",  "softened", "beaten",  "peeled",
    "finely",   "coarsely", "thinly",      "roughly",  "freshly", "fresh",    "packed",  "sifted",
    "large",    "medium",   "small",       "optional", "divided", "crushed",  "cubed",   "halved",
    "trimmed",  "room",     "temperature", "cold",     "warm",    "hot",      "lightly", "firmly",
    "level",    "heaping",  "extra",       "virgin",   "pure",    "good",     "quality", "your",
    "favorite", "chunk",    "piece",       "pieces",   "inch",
};

// Description words that mark a processed, prepared or special form of a food: a food with
// them is passed over unless the ingredient's name asks for them.
const std::set<std::string, std::less<>> kPreparedWords = {
    "cooked",     "boiled",    "canned",     "frozen",   "dried",     "dehydrated",  "fried",
    "roasted",    "baked",     "braised",    "stewed",   "grilled",   "broiled",     "microwaved",
    "prepared",   "mix",       "sweetened",  "breaded",  "imitation", "substitute",  "babyfood",
    "juice",      "sauce",     "soup",       "drained",  "heated",    "toasted",     "pickled",
    "smoked",     "condensed", "evaporated", "powder",   "flakes",    "chips",       "cake",
    "pie",        "candies",   "sandwich",   "solids",   "liquids",   "concentrate", "lowfat",
    "nonfat",     "reduced",   "light",      "low",      "free",      "diet",        "fortified",
    "unenriched", "added",     "stuffed",    "glazed",   "dressing",  "spread",      "crumbs",
    "bran",       "germ",      "instant",    "quick",    "flavored",  "syrup",       "paste",
    "puree",      "nectar",    "sprouted",   "dry",      "simmered",  "cured",       "seasoned",
    "creamed",    "style",     "drink",      "beverage", "whipped",   "uncooked",    "unprepared",
    "calcium",    "skim",      "commercial", "made",     "home",      "recipe",      "ready",
    "serve",      "oil",       "pan",        "bottled",  "shelf",     "stable",      "packaged",
};

// Description words of the plain, raw or generic entry.
const std::set<std::string, std::less<>> kPlainWords = {
    "raw",    "fresh",   "plain",   "regular", "whole",  "table", "granulated",
    "all",    "purpose", "average", "year",    "round",  "ripe",  "red",
    "salted", "white",   "green",   "yellow",  "common",
};

// Description words that say nothing of how generic a food is.
const std::set<std::string, std::less<>> kNeutralWords = {
    "with",    "and",   "or",       "of",      "in", "a",  "d",  "vitamin", "added",
    "milkfat", "fluid", "enriched", "cooking", "ns", "as", "to", "nfs",
};

// Food groups of dishes, branded or special foods rather than ingredients.
const std::set<std::int64_t> kDishGroups = {300, 2100, 2200, 2500, 3500, 3600};
// Sliced, cured and deli forms of meats: rarely what a recipe's "chicken breast" means.
constexpr std::int64_t kLuncheonMeats = 700;

struct UnitDef {
    const char* canonical;
    double grams = 0;       // mass units
    double millilitres = 0; // volume units
};

const std::map<std::string, UnitDef, std::less<>>& unitTable() {
    static const std::map<std::string, UnitDef, std::less<>> t = {
        {"g", {"g", 1}},
        {"gram", {"g", 1}},
        {"grams", {"g", 1}},
        {"gm", {"g", 1}},
        {"gr", {"g", 1}},
        {"kg", {"kg", 1000}},
        {"kilogram", {"kg", 1000}},
        {"kilograms", {"kg", 1000}},
        {"oz", {"oz", 28.349523125}},
        {"ounce", {"oz", 28.349523125}},
        {"ounces", {"oz", 28.349523125}},
        {"lb", {"lb", 453.59237}},
        {"lbs", {"lb", 453.59237}},
        {"pound", {"lb", 453.59237}},
        {"pounds", {"lb", 453.59237}},
        {"ml", {"ml", 0, 1}},
        {"milliliter", {"ml", 0, 1}},
        {"milliliters", {"ml", 0, 1}},
        {"millilitre", {"ml", 0, 1}},
        {"millilitres", {"ml", 0, 1}},
        {"l", {"l", 0, 1000}},
        {"liter", {"l", 0, 1000}},
        {"liters", {"l", 0, 1000}},
        {"litre", {"l", 0, 1000}},
        {"litres", {"l", 0, 1000}},
        {"cup", {"cup", 0, 236.5882365}},
        {"cups", {"cup", 0, 236.5882365}},
        {"c", {"cup", 0, 236.5882365}},
        {"tbsp", {"tbsp", 0, 14.78676478125}},
        {"tbs", {"tbsp", 0, 14.78676478125}},
        {"tbl", {"tbsp", 0, 14.78676478125}},
        {"tablespoon", {"tbsp", 0, 14.78676478125}},
        {"tablespoons", {"tbsp", 0, 14.78676478125}},
        {"tsp", {"tsp", 0, 4.92892159375}},
        {"teaspoon", {"tsp", 0, 4.92892159375}},
        {"teaspoons", {"tsp", 0, 4.92892159375}},
        {"fl oz", {"fl oz", 0, 29.5735295625}},
        {"fluid ounce", {"fl oz", 0, 29.5735295625}},
        {"fluid ounces", {"fl oz", 0, 29.5735295625}},
        {"floz", {"fl oz", 0, 29.5735295625}},
        {"pint", {"pint", 0, 473.176473}},
        {"pints", {"pint", 0, 473.176473}},
        {"pt", {"pint", 0, 473.176473}},
        {"quart", {"quart", 0, 946.352946}},
        {"quarts", {"quart", 0, 946.352946}},
        {"qt", {"quart", 0, 946.352946}},
    };
    return t;
}

// The unit's one name ("tablespoons" -> "tbsp", "Cloves" -> "clove"); "T" and "t" are the
// cook's short tablespoon and teaspoon.
std::string canonicalUnit(std::string_view text) {
    std::string t = trim(text);
    if (t == "T") return "tbsp";
    if (t == "t") return "tsp";
    t = lower(t);
    std::string squeezed;
    for (char c : t) {
        if (c == '.') continue;
        if (c == ' ' && (squeezed.empty() || squeezed.back() == ' ')) continue;
        squeezed += c;
    }
    if (auto it = unitTable().find(squeezed); it != unitTable().end()) return it->second.canonical;
    return stem(squeezed);
}

const UnitDef* unitDef(const std::string& canonical) {
    auto it = unitTable().find(canonical);
    return it == unitTable().end() ? nullptr : &it->second;
}

// A measure as the food lists it, split into its unit and what qualifies it:
// "cup, chopped" -> {"cup", "chopped"}, "fl oz" -> {"fl oz", ""}.
struct MeasureParts {
    std::string unit, qualifier;
};

MeasureParts measureParts(const std::string& desc) {
    std::string d = lower(trim(desc));
    for (std::string_view two : {"fl oz", "extra large"})
        if (d.starts_with(two)) return {std::string(two), trim(d.substr(two.size()))};
    auto cut = d.find_first_of(" ,(");
    std::string head = d.substr(0, cut);
    std::string rest = cut == std::string::npos ? std::string() : trim(d.substr(cut));
    if (!rest.empty() && rest.front() == ',') rest = trim(rest.substr(1));
    return {canonicalUnit(head), rest};
}

struct Measure {
    int weightId;
    double amount, grams;
    std::string desc;
    MeasureParts parts;
    double gramsPerUnit() const { return grams / amount; }
};

// Units an ingredient given by count ("2 eggs", "1 onion") is most likely measured in.
const char* const kCountUnits[] = {"medium", "large", "whole", "fruit", "each", "item",  "egg",
                                   "piece",  "small", "clove", "slice", "bulb", "stalk", "head"};

} // namespace

std::optional<double> gramsPerMassUnit(const std::string& unit) {
    const UnitDef* d = unitDef(canonicalUnit(unit));
    if (!d || d->grams == 0) return std::nullopt;
    return d->grams;
}

std::optional<double> millilitresPerVolumeUnit(const std::string& unit) {
    const UnitDef* d = unitDef(canonicalUnit(unit));
    if (!d || d->millilitres == 0) return std::nullopt;
    return d->millilitres;
}

std::optional<IngredientLink> FoodSuggestion::link(const IngredientLine& line) const {
    if (!grams) return std::nullopt;
    IngredientLink l;
    l.food = food;
    l.grams = *grams;
    if (inGrams) {
        l.inGrams = true;
        l.quantity = *grams;
    } else {
        l.quantity = line.quantity > 0 ? line.quantity : 1.0;
        l.weightId = weightId;
    }
    return l;
}

namespace {

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    std::string t = buf;
    if (t.ends_with(".0")) t.resize(t.size() - 2);
    return t;
}

} // namespace

std::string CookAmount(double amount) {
    if (!std::isfinite(amount)) return number(amount);
    const bool negative = amount < 0;
    const double a = std::fabs(amount);
    // The fractions of kitchen measures, and how close a decimal must come to count as one.
    static constexpr struct {
        double value;
        const char* glyph;
    } kFractions[] = {{1.0 / 8, "⅛"}, {1.0 / 4, "¼"}, {1.0 / 3, "⅓"},
                      {3.0 / 8, "⅜"}, {1.0 / 2, "½"}, {5.0 / 8, "⅝"},
                      {2.0 / 3, "⅔"}, {3.0 / 4, "¾"}, {7.0 / 8, "⅞"}};
    constexpr double kClose = 0.011; // 0.33 and 0.67 are thirds; 0.3 is not
    double whole = std::floor(a);
    double part = a - whole;
    if (part > 1 - kClose) {
        whole += 1;
        part = 0;
    }
    std::string out;
    if (part < kClose) {
        out = number(whole);
    } else {
        const char* glyph = nullptr;
        for (const auto& f : kFractions)
            if (std::fabs(part - f.value) < kClose) glyph = f.glyph;
        if (glyph) {
            out = whole > 0 ? number(whole) + " " + glyph : std::string(glyph);
        } else {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.2f", a);
            out = buf;
            while (out.ends_with('0')) out.pop_back();
            if (out.ends_with('.')) out.pop_back();
        }
    }
    return negative ? "-" + out : out;
}

std::string FoodSuggestion::amountText(const IngredientLine& line) const {
    const double q = line.quantity > 0 ? line.quantity : 1.0;
    if (!grams)
        return CookAmount(q) + " " + (line.unit.empty() ? std::string("?") : line.unit) +
               " (choose a measure)";
    if (inGrams) {
        if (gramsPerMassUnit(line.unit) && canonicalUnit(line.unit) == "g")
            return number(*grams) + " g";
        return CookAmount(q) + " " + line.unit + " = " + number(*grams) + " g";
    }
    return CookAmount(q) + " " + measure + " = " + number(*grams) + " g";
}

std::string AutolinkCount::message(bool dryRun) const {
    auto plural = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    return std::string(dryRun ? "Would link " : "Linked ") +
           plural(linked, "ingredient", "ingredients") + "; " +
           plural(left, "ingredient is", "ingredients are") + " left for you to link";
}

void ensureFoodWordIndex(db::Connection& conn) {
    db::Statement has(
        conn, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'FOOD_DES_Words'");
    if (has.step()) return;
    // The statements a new data folder gets, so the two cannot drift apart.
    const std::string statements = datafolder::schemaStatementWithTriggers("FOOD_DES_Words");
    db::Transaction t(conn);
    conn.exec(statements);
    conn.exec("INSERT INTO FOOD_DES_Words (FOOD_DES_Words) VALUES ('rebuild')");
    t.commit();
}

struct FoodSuggester::Impl {
    explicit Impl(db::Connection& c)
        : conn(c),
          candidates(c, "SELECT f.NDB_No, f.\"Desc\", f.FdGrp_Cd, bm25(FOOD_DES_Words) "
                        "FROM FOOD_DES_Words JOIN FOOD_DES f ON f.NDB_No = FOOD_DES_Words.rowid "
                        "WHERE FOOD_DES_Words MATCH ? ORDER BY rank LIMIT 400"),
          measures(c, "SELECT Weight_ID, Amount, Msre_Desc, Gm_Wgt FROM WEIGHT WHERE NDB_No = ? "
                      "ORDER BY Weight_ID") {}

    db::Connection& conn;
    db::Statement candidates;
    db::Statement measures;

    std::vector<Measure> measuresOf(std::int64_t food) {
        measures.reset();
        measures.bind(1, db::Value(food));
        std::vector<Measure> out;
        while (measures.step()) {
            double amount = measures.getDouble(1), grams = measures.getDouble(3);
            if (!(amount > 0) || !(grams > 0)) continue; // no grams per unit to be had
            std::string desc = measures.getText(2);
            out.push_back(
                {static_cast<int>(measures.getInt(0)), amount, grams, desc, measureParts(desc)});
        }
        measures.reset();
        return out;
    }

    // Of the measures in one unit, the one whose qualifier the name asks for, else the plain one.
    static const Measure* pick(const std::vector<const Measure*>& same,
                               const std::set<std::string>& nameWords) {
        if (same.empty()) return nullptr;
        for (const Measure* m : same)
            for (const auto& w : words(m->parts.qualifier))
                if (nameWords.count(stem(w))) return m;
        for (const Measure* m : same)
            if (m->parts.qualifier.empty()) return m;
        return same.front();
    }

    void fillGrams(FoodSuggestion& s, const IngredientLine& line,
                   const std::set<std::string>& nameWords) {
        const double q = line.quantity > 0 ? line.quantity : 1.0;
        std::string unit = canonicalUnit(line.unit);
        if (const UnitDef* d = unitDef(unit); d && d->grams > 0) {
            s.inGrams = true;
            s.measure = "g";
            s.grams = q * d->grams;
            return;
        }
        auto all = measuresOf(s.food);
        auto inUnit = [&](const std::string& u) {
            std::vector<const Measure*> out;
            for (const auto& m : all)
                if (m.parts.unit == u) out.push_back(&m);
            return out;
        };
        auto useMeasure = [&](const Measure* m) {
            s.weightId = m->weightId;
            s.measure = m->desc;
            s.grams = q * m->gramsPerUnit();
        };
        if (unit.empty()) {
            // A count: the food's everyday size, or a size the name gives ("2 large eggs").
            const bool extra = nameWords.count("extra") > 0;
            if (extra && nameWords.count("large"))
                if (const Measure* m = pick(inUnit("extra large"), nameWords)) return useMeasure(m);
            for (const char* size : {"large", "medium", "small"})
                if (nameWords.count(size))
                    if (const Measure* m = pick(inUnit(size), nameWords)) return useMeasure(m);
            for (const char* u : kCountUnits)
                if (const Measure* m = pick(inUnit(u), nameWords)) return useMeasure(m);
            return;
        }
        if (const Measure* m = pick(inUnit(unit), nameWords)) return useMeasure(m);
        const UnitDef* d = unitDef(unit);
        if (!d || d->millilitres == 0) return;
        // A volume no measure names: through any measure of the food that has a volume.
        std::vector<const Measure*> volumes;
        for (const auto& m : all)
            if (const UnitDef* md = unitDef(m.parts.unit); md && md->millilitres > 0)
                volumes.push_back(&m);
        if (const Measure* m = pick(volumes, nameWords)) {
            double gramsPerMl = m->gramsPerUnit() / unitDef(m->parts.unit)->millilitres;
            s.inGrams = true;
            s.measure = "g";
            s.grams = q * d->millilitres * gramsPerMl;
        }
    }
};

FoodSuggester::FoodSuggester(db::Connection& conn) : impl_(std::make_unique<Impl>(conn)) {}
FoodSuggester::~FoodSuggester() = default;

std::vector<FoodSuggestion> FoodSuggester::suggest(const IngredientLine& line, int limit) {
    std::vector<std::string> terms;
    std::set<std::string> nameWords; // stems of every word of the name, ignored ones included
    std::set<std::string> prepWords; // the name's words of cutting and size, for the measure
    for (const auto& w : words(line.name)) {
        nameWords.insert(stem(w));
        if (kIgnoredWords.count(w)) prepWords.insert(stem(w));
        if (kIgnoredWords.count(w) || std::isdigit(static_cast<unsigned char>(w[0]))) continue;
        if (std::find(terms.begin(), terms.end(), stem(w)) == terms.end()) terms.push_back(stem(w));
    }
    if (terms.empty() || limit <= 0) return {};

    // Any word may find a food; the ranking below counts how many of them it has.
    std::string match;
    for (const auto& t : terms) match += (match.empty() ? "\"" : " OR \"") + t + "\"";
    auto& st = impl_->candidates;
    st.reset();
    st.bind(1, db::Value(match));

    struct Ranked {
        FoodSuggestion s;
        bool allWords;
    };
    std::vector<Ranked> ranked;
    while (st.step()) {
        FoodSuggestion s;
        s.food = st.getInt(0);
        s.description = st.getText(1);
        const std::int64_t group = st.getInt(2);
        double score = -0.5 * st.getDouble(3);

        auto segments = std::vector<std::string>{};
        {
            std::string cur;
            for (char c : s.description) {
                if (c == ',')
                    segments.push_back(cur), cur.clear();
                else
                    cur += c;
            }
            segments.push_back(cur);
        }
        std::set<std::string> descStems;
        for (const auto& w : words(s.description)) descStems.insert(stem(w));
        std::set<std::string> headStems;
        for (const auto& w : words(segments.front())) headStems.insert(stem(w));

        for (const auto& h : headStems)
            if (!nameWords.count(h)) score -= 2; // "Milk shakes" is not milk
        int found = 0;
        bool inHead = false;
        for (const auto& t : terms) {
            if (descStems.count(t)) {
                ++found;
                inHead = inHead || headStems.count(t);
            }
        }
        if (inHead) score += 3;
        score += 6.0 * found -
                 10.0 * static_cast<double>(terms.size() - static_cast<std::size_t>(found));
        // Text in brackets is a note on the entry, and "commercially prepared" is how the
        // store-bought generic entry is named, not a dish.
        std::string plain;
        for (int depth = 0; char c : s.description) {
            if (c == '(')
                ++depth;
            else if (c == ')')
                depth = std::max(0, depth - 1);
            else if (depth == 0)
                plain += c;
        }
        if (auto at = lower(plain).find("commercially prepared"); at != std::string::npos)
            plain.erase(at, std::string_view("commercially prepared").size());
        for (const auto& w : words(plain)) {
            std::string sw = stem(w);
            if (nameWords.count(sw) || kNeutralWords.count(w) ||
                std::isdigit(static_cast<unsigned char>(w[0])))
                continue;
            if (kPreparedWords.count(w) || kPreparedWords.count(sw))
                score -= 3;
            else if (kPlainWords.count(w))
                score += 0.5;
            else
                score -= 1.0; // each further qualifier makes the entry less generic
        }
        // Branded entries carry their brand in capitals.
        for (const auto& seg : segments) {
            int upper = 0, lowerCase = 0;
            for (char c : seg) {
                if (std::isupper(static_cast<unsigned char>(c)))
                    ++upper;
                else if (std::islower(static_cast<unsigned char>(c)))
                    ++lowerCase;
            }
            if (upper >= 3 && lowerCase == 0) score -= 8;
        }
        if (kDishGroups.count(group)) score -= 6;
        if (group == kLuncheonMeats) score -= 3;
        s.score = score;
        ranked.push_back({std::move(s), found == static_cast<int>(terms.size())});
    }
    st.reset();

    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.s.score > b.s.score; });
    if (ranked.size() > static_cast<std::size_t>(limit))
        ranked.resize(static_cast<std::size_t>(limit));
    std::vector<FoodSuggestion> out;
    out.reserve(ranked.size());
    for (auto& r : ranked) {
        impl_->fillGrams(r.s, line, prepWords);
        r.s.confident = r.allWords && r.s.grams.has_value();
        out.push_back(std::move(r.s));
    }
    return out;
}

} // namespace cookvale
