// SPDX-License-Identifier: MIT
#include "store/suggest.h"

#include "store/autolink.h"

#include "datafolder/datafolder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <string_view>

namespace cookvale {

// The typical weights table, embedded from typical_weights.tsv at build time.
std::string_view typicalWeightsText();

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Latin letters with accents as their plain letters, so "jalapeño" and "sautéed" meet the food
// data's "jalapeno" and "sauteed" (UTF-8: the two-byte letters of Latin-1).
std::string foldAccents(std::string_view s) {
    // The plain letters of U+00C0 to U+00FF, upper and lower case alike; '\0' keeps the letter.
    static constexpr char kPlain[] = "aaaaaaaceeeeiiiidnooooo\0ouuuuyts"
                                     "aaaaaaaceeeeiiiidnooooo\0ouuuuyty";
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == 0xC3 && i + 1 < s.size()) {
            const auto next = static_cast<unsigned char>(s[i + 1]);
            if (next >= 0x80 && next <= 0xBF && kPlain[next - 0x80] != '\0') {
                out += kPlain[next - 0x80];
                if (next == 0x86 || next == 0xA6) out += 'e'; // æ
                if (next == 0x9F) out += 's';                 // ß
                ++i;
                continue;
            }
        }
        out += s[i];
    }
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
    if (w == "leaves") return "leaf";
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
    "a",           "an",       "and",     "or",       "of",        "the",      "to",
    "for",         "into",     "in",      "at",       "taste",     "cut",      "about",
    "chopped",     "diced",    "minced",  "sliced",   "grated",    "shredded", "melted",
    "softened",    "beaten",   "peeled",  "finely",   "coarsely",  "thinly",   "roughly",
    "freshly",     "fresh",    "packed",  "sifted",   "large",     "medium",   "small",
    "optional",    "divided",  "crushed", "cubed",    "halved",    "trimmed",  "room",
    "temperature", "cold",     "warm",    "hot",      "lightly",   "firmly",   "level",
    "heaping",     "pure",     "good",    "quality",  "your",      "favorite", "chunk",
    "piece",       "pieces",   "inch",    "deveined", "seeded",    "rinsed",   "mashed",
    "juiced",      "whisked",  "needed",  "garnish",  "serving",   "plus",     "more",
    "boneless",    "skinless", "well",    "zested",   "stemmed",   "pitted",   "torn",
    "julienned",   "jumbo",    "ripe",    "organic",  "quartered",
};

// Description words that mark a processed, prepared or special form of a food: a food with
// them is passed over unless the ingredient's name asks for them.
const std::set<std::string, std::less<>> kPreparedWords = {
    "cooked",   "boiled",    "canned",     "frozen",      "dried",      "dehydrated", "fried",
    "roasted",  "baked",     "braised",    "stewed",      "grilled",    "broiled",    "microwaved",
    "prepared", "mix",       "sweetened",  "breaded",     "imitation",  "substitute", "babyfood",
    "juice",    "sauce",     "soup",       "drained",     "heated",     "toasted",    "pickled",
    "smoked",   "condensed", "evaporated", "powder",      "flakes",     "chips",      "cake",
    "pie",      "candies",   "sandwich",   "concentrate", "lowfat",     "nonfat",     "reduced",
    "light",    "low",       "free",       "diet",        "fortified",  "unenriched", "added",
    "stuffed",  "glazed",    "dressing",   "spread",      "crumbs",     "bran",       "germ",
    "instant",  "quick",     "flavored",   "syrup",       "paste",      "puree",      "nectar",
    "sprouted", "dry",       "simmered",   "cured",       "seasoned",   "creamed",    "style",
    "drink",    "beverage",  "whipped",    "skim",        "commercial", "made",       "home",
    "recipe",   "ready",     "oil",        "pan",         "bottled",    "shelf",      "stable",
    "packaged", "peeled",    "cubed",
};

// Description words of the plain, raw or generic entry.
const std::set<std::string, std::less<>> kPlainWords = {
    "raw",        "fresh",  "plain",      "regular",  "whole",    "table",
    "granulated", "all",    "purpose",    "average",  "year",     "round",
    "ripe",       "red",    "salted",     "green",    "white",    "generic",
    "yellow",     "common", "unprepared", "uncooked", "original", "unsweetened",
};

// Description words that say nothing of how generic a food is.
const std::set<std::string, std::less<>> kNeutralWords = {
    "with",  "and",     "or",      "of",       "in",      "a",   "d",     "vitamin",
    "added", "milkfat", "fluid",   "enriched", "cooking", "ns",  "as",    "to",
    "nfs",   "solids",  "liquids", "grams",    "protein", "per", "ounce", "oz",
};

// Food groups of dishes, branded or special foods rather than ingredients.
const std::set<std::int64_t> kDishGroups = {300, 2100, 2200, 2500, 3500, 3600};
// Sliced, cured and deli forms of meats: rarely what a recipe's "chicken breast" means.
constexpr std::int64_t kLuncheonMeats = 700;
// Legumes and grains, whose dry, uncooked entries the food data calls "raw".
constexpr std::int64_t kLegumes = 1600, kGrains = 2000;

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
        {"mg", {"mg", 0.001}},
        {"cl", {"cl", 0, 10}},
        {"dl", {"dl", 0, 100}},
        {"gal", {"gal", 0, 3785.411784}},
        {"gallon", {"gal", 0, 3785.411784}},
        {"gallons", {"gal", 0, 3785.411784}},
        // The cook's small measures as kitchen measuring sets define them.
        {"pinch", {"pinch", 0, 4.92892159375 / 16}},
        {"dash", {"dash", 0, 4.92892159375 / 8}},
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
    std::string one = stem(squeezed);
    if (one == "packet" || one == "pkg" || one == "envelope" || one == "sachet") return "package";
    if (one == "tin") return "can";
    if (one == "rib") return "stalk";
    if (one == "strip" || one == "rasher") return "slice";
    return one;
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

// Measures of one piece, in the order a count with no size named tries them.
const char* const kCountUnits[] = {"medium", "whole", "fruit", "each", "item", "egg", "piece"};
// Words of a line that count pieces rather than name a food ("2 stalks celery").
const std::set<std::string, std::less<>> kPieceUnits = {
    "clove",    "slice", "stick",   "stalk",  "rib",    "head",      "bunch", "sprig",  "leaf",
    "piece",    "can",   "package", "packet", "carton", "container", "jar",   "bottle", "bag",
    "envelope", "tin",   "box",     "fillet", "link",   "ear",       "strip", "sheet",  "cube",
};
// Units a size in brackets applies to: "1 (14 oz) can", "2 (6 oz) fillets".
const std::set<std::string, std::less<>> kPackUnits = {
    "",         "can", "package", "packet", "carton", "container", "jar",  "bottle", "bag",
    "envelope", "tin", "box",     "fillet", "piece",  "stick",     "link", "cube",
};
const char* const kSizes[] = {"extra large", "jumbo", "large", "medium", "small"};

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

namespace {

// One line as the ranking reads it: the words that name the food, those that only qualify it,
// and what says how much.
struct ReadLine {
    std::vector<std::string> main; // stems of the food's words before the first comma
    std::string head;              // the last of them: what the food is ("cumin" of "ground cumin")
    std::set<std::string> soft;    // words that favour a food that has them, never count against
    std::set<std::string> all;     // stems of every word, cutting and size words included
    std::optional<double> percent; // "85% lean", "2% milk", "70% dark chocolate"
    std::optional<double> packGrams, packMl; // "1 (14 oz) can", "1 can (400 ml)"
    std::optional<double> totalGrams;        // "2 chicken breasts (about 1 lb)": the whole amount
    std::string size;                        // "large", "medium", ... when the line names one
    std::string unit;                        // canonical
    double quantity = 1;
    bool toTaste = false;            // no amount given: nothing to weigh
    bool fresh = false;              // "fresh" or "raw" named
    bool dried = false;              // "dried" or "dry" named: not the fresh herb or fruit
    std::string extraOf;             // "extra firm": the word "extra" raises
    std::set<std::string> namedSoft; // qualifiers the name itself gives ("dried", "smoked")
    bool fatLevel = false;           // "low-fat", "skim", "fat-free" named
    bool unsalted = false;           // "unsalted" named: "without salt" in the food's words
    bool solidForm = false;          // read as chips, flakes or powder: not a drink
    std::string grainLength;         // "medium" of arborio rice: the other lengths are passed over
};

// Two words that name one food by another name the food data uses.
struct Synonym {
    std::vector<std::string> from, to;
    std::vector<std::string> favoured = {}; // words of the food data's name a line leaves out
};
const Synonym kSynonyms[] = {
    {{"green", "onion"}, {"scallion"}},
    {{"spring", "onion"}, {"scallion"}},
    {{"confectioner", "sugar"}, {"powdered", "sugar"}},
    {{"confectioners", "sugar"}, {"powdered", "sugar"}},
    {{"icing", "sugar"}, {"powdered", "sugar"}},
    {{"caster", "sugar"}, {"sugar"}},
    {{"garbanzo", "bean"}, {"chickpea"}},
    {{"bell", "pepper"}, {"sweet", "pepper"}},
    {{"minced", "beef"}, {"ground", "beef"}},
    {{"beef", "mince"}, {"ground", "beef"}},
    {{"heavy", "cream"}, {"heavy", "whipping", "cream"}},
    {{"double", "cream"}, {"heavy", "whipping", "cream"}},
    {{"plain", "flour"}, {"all", "purpose", "flour"}},
    {{"aubergine"}, {"eggplant"}},
    {{"courgette"}, {"zucchini"}},
    {{"chile"}, {"chili"}},
    {{"vegetable", "oil"}, {"soybean", "oil"}},
    {{"chily"}, {"chili"}},
    {{"lemongrass"}, {"lemon", "grass"}},
    {{"zest"}, {"peel"}},
    {{"bean", "sprout"}, {"mung", "bean", "sprouted"}},
    {{"creamy", "peanut"}, {"smooth", "peanut"}},
    {{"scallion"}, {"scallion"}},
    {{"ketchup"}, {"catsup"}},
    {{"ghee"}, {"butter", "oil"}},
    {{"clarified", "butter"}, {"butter", "oil"}},
    {{"mint"}, {"spearmint"}},
    {{"napa", "cabbage"}, {"chinese", "pe", "tsai", "cabbage"}},
    {{"bok", "choy"}, {"pak", "choi", "chinese", "cabbage"}},
    {{"pak", "choi"}, {"pak", "choi", "chinese", "cabbage"}},
    {{"flax", "seed"}, {"flaxseed"}},
    {{"flax"}, {"flaxseed"}},
    {{"dutch", "process"}, {"alkali"}},
    {{"dutch", "processed"}, {"alkali"}},
    {{"instant", "yeast"}, {"dry", "yeast"}},
    {{"rapid", "rise", "yeast"}, {"dry", "yeast"}},
    {{"quick", "rise", "yeast"}, {"dry", "yeast"}},
    {{"bread", "machine", "yeast"}, {"dry", "yeast"}},
    {{"hot", "sauce"}, {"pepper", "sauce"}},
    {{"yoghurt"}, {"yogurt"}},
    {{"cornflour"}, {"cornstarch"}},
    {{"prawn"}, {"shrimp"}},
    {{"capsicum"}, {"sweet", "pepper"}},
    {{"beetroot"}, {"beet"}},
    {{"rocket"}, {"arugula"}},
    {{"pepita"}, {"pumpkin", "seed"}},
    {{"bulgur", "wheat"}, {"bulgur"}},
    {{"black", "olive"}, {"olive"}, {"ripe"}},
    {{"kalamata", "olive"}, {"olive"}, {"ripe"}},
    {{"tinned"}, {"canned"}},
    // Mince is ground meat, whatever the animal.
    {{"lamb", "mince"}, {"ground", "lamb"}},
    {{"pork", "mince"}, {"ground", "pork"}},
    {{"veal", "mince"}, {"ground", "veal"}},
    {{"chicken", "mince"}, {"ground", "chicken"}},
    {{"turkey", "mince"}, {"ground", "turkey"}},
    {{"kiwi"}, {"kiwifruit"}, {"green"}},
    {{"agave", "nectar"}, {"agave", "syrup"}},
    {{"monterey", "jack"}, {"monterey"}, {"cheese"}},
    {{"peppercorn"}, {"pepper"}, {"black", "spice"}},
    {{"crab", "meat"}, {"crab"}},
    {{"crabmeat"}, {"crab"}},
    {{"hot", "dog"}, {"frankfurter"}},
    {{"soy", "milk"}, {"soymilk"}},
    {{"yellow", "squash"}, {"squash"}, {"crookneck", "straightneck"}},
    {{"bittersweet", "chocolate"}, {"dark", "chocolate"}},
    {{"white", "vinegar"}, {"distilled", "vinegar"}},
    {{"breadcrumb"}, {"bread", "crumb"}},
    {{"vegetable", "stock"}, {"vegetable", "broth"}},
    {{"free", "range"}, {"organic"}},
    {{"cage", "free"}, {"organic"}},
    {{"mayo"}, {"mayonnaise"}},
    {{"parmigiano", "reggiano"}, {"parmesan"}},
    {{"parmigiano"}, {"parmesan"}},
    {{"pecorino", "romano"}, {"romano"}},
    {{"pecorino"}, {"romano"}},
    {{"nori"}, {"seaweed", "laver"}},
    {{"rice", "vermicelli"}, {"rice", "noodle"}},
    {{"semi", "skimmed"}, {"reduced", "fat"}},
    {{"skimmed"}, {"skim"}},
    {{"fast", "action", "yeast"}, {"dry", "yeast"}},
    {{"easy", "blend", "yeast"}, {"dry", "yeast"}},
    {{"chilli"}, {"chili"}},
    {{"chilly"}, {"chili"}},
    {{"chili", "flake"}, {"red", "pepper", "flake"}},
    {{"single", "cream"}, {"light", "cream"}, {"coffee", "table"}},
    {{"tomato", "passata"}, {"tomato", "puree"}},
    {{"passata"}, {"tomato", "puree"}},
    {{"snow", "pea"}, {"edible", "podded", "pea"}},
    {{"sugar", "snap", "pea"}, {"edible", "podded", "pea"}},
    {{"mangetout"}, {"edible", "podded", "pea"}},
    {{"old", "fashioned", "oat"}, {"rolled", "oat"}},
    {{"porridge", "oat"}, {"rolled", "oat"}},
    {{"sultana"}, {"golden", "raisin"}},
    {{"swede"}, {"rutabaga"}},
    {{"wholemeal"}, {"whole", "wheat"}},
    {{"sweetcorn"}, {"sweet", "corn"}},
    {{"natural", "yogurt"}, {"plain", "yogurt"}},
    {{"garbanzo"}, {"chickpea"}},
    {{"self", "raising"}, {"self", "rising"}},
    {{"soured", "cream"}, {"sour", "cream"}},
    {{"rapeseed", "oil"}, {"canola", "oil"}},
    {{"groundnut", "oil"}, {"peanut", "oil"}},
    {{"haricot", "bean"}, {"navy", "bean"}},
    {{"broad", "bean"}, {"broadbean"}},
    {{"string", "bean"}, {"green", "bean"}},
    {{"polenta"}, {"cornmeal"}},
    // The butcher's names of ground beef by its cut; its lean level follows as for ground beef.
    {{"ground", "chuck"}, {"ground", "beef"}},
    {{"ground", "round"}, {"ground", "beef"}},
    {{"ground", "sirloin"}, {"ground", "beef"}},
    // A way of cooking the food data calls "cooked" (it boils): steamed broccoli is cooked.
    {{"steamed"}, {"cooked"}},
    {{"hamburger", "bun"}, {"hamburger", "roll"}},
    {{"hot", "dog", "bun"}, {"hotdog", "roll"}},
    {{"chestnut", "mushroom"}, {"crimini", "mushroom"}},
    {{"cremini"}, {"crimini"}},
    {{"butter", "bean"}, {"lima", "bean"}},
    // Rices named by a variety of their grain: risotto rice is medium-grain, sushi rice short.
    {{"arborio", "rice"}, {"rice"}, {"medium"}},
    {{"carnaroli", "rice"}, {"rice"}, {"medium"}},
    {{"risotto", "rice"}, {"rice"}, {"medium"}},
    {{"sushi", "rice"}, {"rice"}, {"short"}},
};

// Last words of a name that say what form the food takes, where the food data may name the food
// alone: "pumpkin puree", "chocolate chips", "parsley flakes", "almond flour" (ground almonds).
const std::set<std::string, std::less<>> kFormWords = {"puree", "chip", "morsel", "flake", "powder",
                                                       "paste", "ball", "flour",  "meal"};

// Count units a line may write after the food: "2 garlic cloves", "4 rosemary sprigs".
const std::set<std::string, std::less<>> kTrailingPieces = {
    "clove", "stalk", "sprig", "head", "bunch", "stick", "link", "ear", "pod",
};

// Pasta shapes are all the one dry pasta of the food data.
const std::set<std::string, std::less<>> kPastaShapes = {
    "spaghetti",   "penne",    "linguine",  "fettuccine", "rigatoni", "fusilli",     "farfalle",
    "tagliatelle", "orzo",     "ziti",      "angel",      "lasagna",  "macaroni",    "elbow",
    "rotini",      "ditalini", "cavatappi", "gemelli",    "bucatini", "pappardelle",
};
// Grains a flour may be milled from; a flour naming none of them is wheat flour.
const std::set<std::string, std::less<>> kFlourGrains = {
    "rice",      "corn",      "potato",   "rye",    "oat",    "almond",  "coconut",
    "buckwheat", "chickpea",  "soy",      "spelt",  "barley", "tapioca", "sorghum",
    "millet",    "arrowroot", "semolina", "peanut", "sesame", "carob",   "cassava",
};
// Words of a line that favour a food when it has them and do not count against one without them.
// A line word is in one of kIgnoredWords and this list; "dried" or "toasted" here and among the
// description words of kPreparedWords are two different roles of the same word.
const std::set<std::string, std::less<>> kSoftWords = {
    "ground",  "dried",    "dry",    "lean",    "virgin",  "extra", "toasted",
    "basmati", "jasmine",  "smooth", "creamy",  "rolled",  "old",   "fashioned",
    "bell",    "raw",      "plain",  "natural", "italian", "greek", "white",
    "regular", "uncooked", "wild",   "farmed",  "sharp",   "mild",  "yellow",
};
// First words of a description that name a kind of food, not the food: "Spices, cumin seed".
const std::set<std::string, std::less<>> kKindWords = {
    "spice",  "soup",      "nut",      "seed",  "leavening", "cereal",     "beverage",
    "milk",   "alcoholic", "candy",    "snack", "fish",      "crustacean", "mollusk",
    "game",   "chicken",   "turkey",   "beef",  "pork",      "lamb",       "veal",
    "cheese", "salad",     "dressing", "agent", "meat",
};
// Words of a fat level; where the line names a percentage, that decides and these do not count.
const std::set<std::string, std::less<>> kFatWords = {
    "reduced", "fat", "low", "lowfat", "lean", "milkfat", "free", "light",
};
// Description text naming the generic, everyday entry of a food.
const char* const kGenericPhrases[] = {
    "commercially prepared",
    "all commercial varieties",
    "year round average",
    "mixed species",
    "ready-to-serve",
    "ready to serve",
    "flesh and skin",
    "mature seeds",
    "salad or cooking",
    "regular and quick",
    "includes skin",
    "not fortified",
    "broilers or fryers",
    "solids and liquids",
    "prepared with calcium sulfate",
    "prepared with nigari",
    "canned or bottled",
    "without peel",
    "all-purpose",
    "long-grain",
    "double-acting",
    "packed in tomato juice",
    "with skin",
    "smooth style",
    "cut off cob",
    "broiler or fryers",
    "large or small curd",
    "original and vanilla",
    "all types",
};
// Description words of a way of cooking: a food with one is cooked, and is not the raw food a
// line means unless it names a cooking state.
const std::set<std::string, std::less<>> kCookingWords = {
    "cooked",     "boiled",  "fried",   "roasted", "baked",     "braised",
    "stewed",     "grilled", "broiled", "heated",  "simmered",  "steamed",
    "microwaved", "toasted", "sauteed", "poached", "scrambled", "rotisserie",
};
// Foods named after another food: "rice noodles", "peanut butter", "coconut milk".
const std::set<std::string, std::less<>> kAfterHeadFoods = {
    "noodle", "butter", "milk",    "cream", "water", "flour", "bread",
    "cheese", "wine",   "vinegar", "shake", "drink", "bar",   "cracker",
    "cookie", "muffin", "peel",    "rind",  "zest",  "skin",  "chocolate",
};
// What a description adds "with" that is not another food: "with added vitamin D", "with salt".
const std::set<std::string, std::less<>> kWithAsides = {
    "added",   "salt", "skin", "bone",   "peel",  "vitamin",
    "calcium", "iron", "hull", "liquid", "water", "tap",
};
// Words of how a food is cut, which change how much of it a cup holds.
const std::set<std::string, std::less<>> kCutWords = {
    "shredded", "grated", "chopped", "diced", "sliced", "crumbled", "cubed", "mashed",
};
// Ways of cooking that add fat or a coating: not what a line's plain "cooked" means.
const std::set<std::string, std::less<>> kRichCookingWords = {"fried", "batter", "breaded",
                                                              "flour"};
// Description words of another food in a food's name: a meatless bacon is not bacon.
const std::set<std::string, std::less<>> kOtherFoodWords = {
    "meatless",  "imitation",  "substitute", "vegetarian", "vegan",   "analog",
    "simulated", "evaporated", "condensed",  "blend",      "variety",
};

std::vector<std::string> replacePhrases(std::vector<std::string> w,
                                        std::set<std::string>& favoured) {
    for (const Synonym& s : kSynonyms) {
        for (std::size_t i = 0; i + s.from.size() <= w.size(); ++i) {
            if (!std::equal(s.from.begin(), s.from.end(), w.begin() + static_cast<long>(i)))
                continue;
            w.erase(w.begin() + static_cast<long>(i),
                    w.begin() + static_cast<long>(i + s.from.size()));
            w.insert(w.begin() + static_cast<long>(i), s.to.begin(), s.to.end());
            favoured.insert(s.favoured.begin(), s.favoured.end());
            i += s.to.size() - 1;
        }
    }
    return w;
}

// A mass with words of estimate before it ("about 1 1/2 lb", "approx. 200 g"): its grams, and
// whether it says it is for each piece ("about 6 oz each").
struct EstimatedMass {
    double grams;
    bool each;
};
std::optional<EstimatedMass> estimatedMass(const std::string& text) {
    auto w = words(text);
    const bool estimate =
        !w.empty() && (w[0] == "about" || w[0] == "approx" || w[0] == "approximately" ||
                       w[0] == "around" || w[0] == "roughly" || w[0] == "total");
    if (!estimate) return std::nullopt;
    const std::string rest = text.substr(text.find(w[0]) + w[0].size());
    const char* p = rest.c_str();
    while (*p == ' ' || *p == '.') ++p;
    char* end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p) return std::nullopt;
    if (*end == '/') { // "1/2 lb"
        char* den = nullptr;
        const double d = std::strtod(end + 1, &den);
        if (den == end + 1 || !(d > 0)) return std::nullopt;
        v /= d;
        end = den;
    } else if (*end == ' ') { // "1 1/2 lb"
        char* num = nullptr;
        const double n = std::strtod(end + 1, &num);
        if (num != end + 1 && *num == '/') {
            char* den = nullptr;
            const double d = std::strtod(num + 1, &den);
            if (den != num + 1 && d > 0) {
                v += n / d;
                end = den;
            }
        }
    }
    const auto after = words(end);
    if (after.empty()) return std::nullopt;
    const UnitDef* d = unitDef(canonicalUnit(after[0]));
    if (!d || !(d->grams > 0) || !(v > 0)) return std::nullopt;
    const bool each = std::find(after.begin(), after.end(), "each") != after.end();
    return EstimatedMass{v * d->grams, each};
}

// "14 oz", "400 ml", "7 g" in a bracket: the size of one piece; "about 1 lb" the whole amount.
void readSize(const std::string& inside, ReadLine& r) {
    if (auto m = estimatedMass(inside)) {
        if (m->each)
            r.packGrams = m->grams;
        else
            r.totalGrams = m->grams;
        return;
    }
    char* end = nullptr;
    const double v = std::strtod(inside.c_str(), &end);
    if (end == inside.c_str() || !(v > 0)) return;
    std::string unit = trim(std::string(end));
    if (const UnitDef* d = unitDef(canonicalUnit(unit))) {
        if (d->grams > 0)
            r.packGrams = v * d->grams;
        else
            r.packMl = v * d->millilitres;
    }
}

std::optional<double> percentIn(const std::string& text) {
    auto at = text.find('%');
    if (at == std::string::npos) return std::nullopt;
    std::size_t b = at;
    while (b > 0 && (std::isdigit(static_cast<unsigned char>(text[b - 1])) || text[b - 1] == '.'))
        --b;
    if (b == at) return std::nullopt;
    return std::strtod(text.substr(b, at - b).c_str(), nullptr);
}

// Pieces of a bird that come with their skin unless the line takes it off.
bool withSkinPiece(const ReadLine& r) {
    const bool piece = r.all.count("drumstick") || r.all.count("thigh") || r.all.count("wing") ||
                       r.all.count("leg");
    return piece && !r.all.count("skinless") && !r.all.count("boneless");
}

ReadLine readLine(const IngredientLine& line) {
    ReadLine r;
    r.quantity = line.quantity > 0 ? line.quantity : 1.0;
    r.unit = canonicalUnit(line.unit);
    std::string text = lower(foldAccents(line.name));
    // "2 x 400 g tins chickpeas": the size of each, as if in brackets.
    if (text.starts_with("x ")) {
        std::size_t end = 2;
        while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) ||
                                     text[end] == '.' || text[end] == ' '))
            ++end;
        while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
        const std::string size = trim(text.substr(2, end - 2));
        std::string number, unit;
        for (char c : size) (std::isalpha(static_cast<unsigned char>(c)) ? unit : number) += c;
        if (!trim(number).empty() && (gramsPerMassUnit(canonicalUnit(unit)) ||
                                      millilitresPerVolumeUnit(canonicalUnit(unit))))
            text = "(" + size + ")" + text.substr(end);
    }
    // Brackets hold a size or a note: "(14 oz)", "(85% lean)", "(optional)".
    for (auto open = text.find('('); open != std::string::npos; open = text.find('(')) {
        auto close = text.find(')', open);
        std::string inside =
            text.substr(open + 1, (close == std::string::npos ? text.size() : close) - open - 1);
        readSize(inside, r);
        if (auto p = percentIn(inside)) r.percent = p;
        for (const auto& w : words(inside))
            if (!std::isdigit(static_cast<unsigned char>(w[0]))) r.soft.insert(stem(w));
        text.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
    }
    if (auto p = percentIn(text)) r.percent = p;
    for (const char* none : {"to taste", "as needed", "as required"})
        if (auto at = text.find(none); at != std::string::npos) {
            r.toTaste = line.quantity <= 0;
            text.erase(at, std::string_view(none).size());
        }
    // "juice of 1 lemon", "1 lime, juiced": the juice, counted by the fruit ("zest of 1 lemon"
    // likewise, the zest).
    auto w = words(text);
    if (w.size() >= 3 && (w[0] == "juice" || w[0] == "zest") && w[1] == "of") {
        std::size_t k = 2;
        if (std::isdigit(static_cast<unsigned char>(w[k][0]))) {
            if (line.quantity <= 0) r.quantity = std::strtod(w[k].c_str(), nullptr);
            ++k;
        } else if (w[k] == "a" || w[k] == "one" || w[k] == "the") {
            ++k;
        }
        text = (k < w.size() ? w[k] : std::string()) + " " + w[0];
        r.unit = w[0];
        r.toTaste = false;
    } else if (std::find(w.begin(), w.end(), "juiced") != w.end() && r.unit.empty()) {
        text = text.substr(0, text.find(',')) + " juice";
        r.unit = "juice";
    } else if (std::find(w.begin(), w.end(), "zested") != w.end() && r.unit.empty()) {
        // "1 lemon, zested": its zest, not the fruit without its peel.
        text = text.substr(0, text.find(',')) + " zest";
        r.unit = "zest";
    }
    // The food is named before the first comma; what follows says how it is prepared. A part
    // before it with no word of a food ("boneless, skinless chicken thighs") only qualifies it.
    std::size_t from = 0;
    for (std::size_t comma = text.find(','); comma != std::string::npos;
         comma = text.find(',', from)) {
        const auto part = words(text.substr(from, comma - from));
        if (std::any_of(part.begin(), part.end(), [](const std::string& x) {
                return !std::isdigit(static_cast<unsigned char>(x[0])) &&
                       !kIgnoredWords.count(stem(x));
            }))
            break;
        from = comma + 1;
    }
    const std::string before = text.substr(0, from);
    std::string named = text.substr(from, text.find(',', from) - from);
    std::string after =
        from + named.size() < text.size() ? text.substr(from + named.size() + 1) : "";
    // "1 chicken breast, about 200 g": the weight of the whole amount.
    for (std::size_t at = 0; at < after.size();) {
        const auto next = after.find(',', at);
        const std::string part =
            trim(after.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (auto m = estimatedMass(part)) {
            if (m->each)
                r.packGrams = m->grams;
            else
                r.totalGrams = m->grams;
        }
        if (next == std::string::npos) break;
        at = next + 1;
    }
    after += " " + before;
    for (const auto& x : words(after)) {
        r.all.insert(stem(x));
        r.soft.insert(stem(x));
    }
    std::vector<std::string> stems;
    for (const auto& x : words(named)) {
        if (std::isdigit(static_cast<unsigned char>(x[0]))) continue;
        stems.push_back(stem(x));
    }
    // "a pinch of salt": the article counts one.
    while (stems.size() > 1 && (stems.front() == "a" || stems.front() == "an"))
        stems.erase(stems.begin());
    // "salt and pepper": two foods; the first is linked. "olive or vegetable oil", "lemon or
    // lime juice": one word before "or" shares the words after the other choice's first.
    for (std::size_t i = 1; i + 1 < stems.size(); ++i)
        if (stems[i] == "and" || stems[i] == "or") {
            const auto foodWords =
                std::count_if(stems.begin(), stems.begin() + static_cast<long>(i),
                              [](const std::string& x) { return !kIgnoredWords.count(x); });
            // A second choice that opens with a qualifier of its own ("raisins or dried
            // cranberries") is a whole name: nothing is shared.
            if (stems[i] == "or" && foodWords == 1 && stems.size() >= i + 3 &&
                !kSoftWords.count(stems[i + 1]) && !kIgnoredWords.count(stems[i + 1]))
                stems.erase(stems.begin() + static_cast<long>(i),
                            stems.begin() + static_cast<long>(i + 2));
            else
                stems.resize(i);
            break;
        }
    // "1 dozen eggs": twelve of them.
    if ((r.unit == "dozen" || (r.unit.empty() && stems.size() > 1 && stems.front() == "dozen"))) {
        if (r.unit.empty()) stems.erase(stems.begin());
        r.unit.clear();
        r.quantity *= 12;
    }
    // "pinch of salt", "dash of hot sauce": one of the cook's small measures.
    if (r.unit.empty() && stems.size() > 1 &&
        (stems.front() == "pinch" || stems.front() == "dash")) {
        r.unit = stems.front();
        r.toTaste = false;
        stems.erase(stems.begin());
    }
    // A count unit left in the name ("2 stalks celery") and the size it gives.
    if (r.unit.empty() && !stems.empty() && kPieceUnits.count(canonicalUnit(stems.front())) &&
        stems.size() > 1) {
        r.unit = canonicalUnit(stems.front());
        stems.erase(stems.begin());
    }
    // A count unit after the food ("2 garlic cloves", "3 celery ribs"), when a word before it
    // names the food ("whole cloves" are the spice).
    // A rib is a stalk of celery; "pork ribs" and "beef short ribs" are the meat.
    const bool celeryRib = stems.size() > 1 && stems.back() == "rib" && stems.end()[-2] == "celery";
    if (stems.size() > 1 && (kTrailingPieces.count(stems.back()) || celeryRib) &&
        std::any_of(stems.begin(), stems.end() - 1, [](const std::string& x) {
            return !kIgnoredWords.count(x) && !kSoftWords.count(x) && !kPlainWords.count(x) &&
                   !std::isdigit(static_cast<unsigned char>(x[0]));
        })) {
        if (r.unit.empty()) r.unit = canonicalUnit(stems.back());
        r.all.insert(stems.back());
        stems.pop_back();
    }
    // The last word names the food; a cut or a count after it does not: "salmon fillets",
    // "bacon strips", "basil leaves" (counted when no unit is given).
    if (stems.size() > 1) {
        const std::string last = stems.back();
        if (last == "leaf" || last == "fillet" || last == "strip" || last == "cube" ||
            last == "chunk" || last == "wedge") {
            if (r.unit.empty() && last == "leaf") r.unit = "leaf";
            r.soft.insert(last);
            r.all.insert(last);
            stems.pop_back();
        }
    }
    for (std::size_t i = 0; i + 1 < stems.size(); ++i)
        if (stems[i] == "extra" && stems[i + 1] != "large") r.extraOf = stems[i + 1];
    stems = replacePhrases(std::move(stems), r.soft);
    for (std::size_t i = 0; i < stems.size(); ++i) {
        const std::string& s = stems[i];
        r.all.insert(s);
        if (s == "extra" && i + 1 < stems.size() && stems[i + 1] == "large") {
            r.size = "extra large";
            r.all.insert("large");
            ++i;
            continue;
        }
        if (s == "large" || s == "medium" || s == "small" || s == "jumbo") {
            if (r.size.empty()) r.size = s;
            continue;
        }
        if (s == "unsalted") {
            r.unsalted = true;
            r.main.push_back("without");
            r.main.push_back("salt");
            r.all.insert("without");
            r.all.insert("salt");
            continue;
        }
        if (kIgnoredWords.count(s) || kIgnoredWords.count(stems[i])) {
            // "crushed tomatoes", "diced tomatoes": a food the data sells cut favours that entry.
            if (kCutWords.count(s) || s == "crushed") r.soft.insert(s);
            continue;
        }
        // A fat level qualifies the food; the food data words it several ways.
        // "free" alone ("gluten-free", "sugar free") says nothing of the fat.
        if (s == "free" && !(i > 0 && stems[i - 1] == "fat")) continue;
        if (s == "reduced" || s == "low" || s == "lowfat" || s == "light" || s == "lite" ||
            s == "fat" || s == "free" || s == "nonfat" || s == "skim") {
            const bool none = s == "free" || s == "nonfat" || s == "skim" ||
                              (s == "fat" && i + 1 < stems.size() && stems[i + 1] == "free");
            // "Light" cream is a kind of cream as much as a fat level, and light brown sugar a
            // colour: "light" favours the food data's words of both and counts as neither.
            const bool light = s == "light" || s == "lite";
            const auto& same =
                none ? std::vector<std::string>{"nonfat", "fat", "free", "skim"}
                : light
                    ? std::vector<std::string>{"light", "lite", "low", "lowfat", "reduced", "fat"}
                : s == "reduced" ? std::vector<std::string>{"reduced", "low", "lowfat", "fat"}
                                 : std::vector<std::string>{"low", "lowfat", "fat"};
            for (const auto& x : same) r.soft.insert(x);
            r.namedSoft.insert(s);
            continue;
        }
        // Ground meat is its own cut; a ground spice is the spice.
        if (s == "ground" && std::any_of(stems.begin(), stems.end(), [](const std::string& x) {
                return x == "beef" || x == "pork" || x == "turkey" || x == "chicken" ||
                       x == "lamb" || x == "veal" || x == "bison";
            })) {
            r.main.push_back(s);
            continue;
        }
        if (kSoftWords.count(s) && !(s == "white" && i + 1 == stems.size() && !r.main.empty())) {
            r.soft.insert(s);
            r.namedSoft.insert(s);
            continue;
        }
        if (kPastaShapes.count(s)) {
            r.soft.insert(s);
            if (std::find(r.main.begin(), r.main.end(), "pasta") == r.main.end())
                r.main.push_back("pasta");
            // "lasagna noodles" are the pasta, not egg noodles.
            if (i + 1 < stems.size() && stems[i + 1] == "noodle") ++i;
            continue;
        }
        if (std::find(r.main.begin(), r.main.end(), s) == r.main.end()) r.main.push_back(s);
    }
    if (r.main.empty() && !r.soft.empty()) {
        // "2 tbsp dry white wine" keeps its words; only qualifiers: they name the food.
        for (const auto& x : words(named))
            if (kSoftWords.count(stem(x))) r.main.push_back(stem(x));
    }
    if (!r.main.empty()) r.head = r.main.back();
    if ((r.head == "without" || r.head == "salt") &&
        std::find(r.main.begin(), r.main.end(), "without") != r.main.end()) {
        // "unsalted butter": the head is still the butter.
        for (auto it = r.main.rbegin(); it != r.main.rend(); ++it)
            if (*it != "without" && *it != "salt") {
                r.head = *it;
                break;
            }
    }
    r.fresh = r.all.count("fresh") || r.all.count("raw");
    r.dried = r.all.count("dried") || r.all.count("dry");
    // The food data says "dry" and "dried", "roasted" and "toasted", alike.
    for (const auto& [one, other] : {std::pair<const char*, const char*>{"dried", "dry"},
                                     {"dry", "dried"},
                                     {"toasted", "roasted"},
                                     {"roasted", "toasted"}})
        if (r.soft.count(one)) r.soft.insert(other);
    // Kinds of salt are all the one salt of the food data.
    if (r.head == "salt") {
        for (const char* kind : {"kosher", "sea", "coarse", "flaky", "fine", "rock"}) {
            auto at = std::find(r.main.begin(), r.main.end(), kind);
            if (at == r.main.end()) continue;
            r.main.erase(at);
            r.soft.insert(kind);
        }
    }
    // A food named without a part is the whole food: an egg, not its white.
    const bool fatNamed = std::any_of(r.namedSoft.begin(), r.namedSoft.end(), [](const auto& x) {
        return x == "reduced" || x == "low" || x == "lowfat" || x == "fat" || x == "free" ||
               x == "nonfat" || x == "skim";
    });
    r.fatLevel = fatNamed;
    if (r.head != "flour" && r.head != "wheat" && !fatNamed) r.soft.insert("whole");
    // What the name leaves unsaid and a cook takes for granted.
    auto names = [&](const char* x) { return r.all.count(x) > 0; };
    if (r.head == "flour" && std::none_of(r.main.begin(), r.main.end(), [](const std::string& s) {
            return kFlourGrains.count(s) > 0;
        })) {
        r.soft.insert("wheat");
        if (!names("whole")) {
            r.soft.insert("white");
            r.soft.insert("all");
            r.soft.insert("purpose");
        } else {
            r.soft.insert("grain");
        }
    }
    // Rice, and the flour milled from it, is white unless the line names another.
    if ((r.head == "rice" || (r.head == "flour" && names("rice"))) && !names("brown") &&
        !names("wild") && !names("glutinous")) {
        r.soft.insert("white");
        for (const char* length : {"medium", "short"})
            if (r.soft.count(length)) r.grainLength = length;
        if (r.grainLength.empty()) {
            r.soft.insert("long");
            r.soft.insert("regular");
        }
    }
    if (r.head == "milk" && r.main.size() == 1 && !r.percent) r.soft.insert("whole");
    // The corn of a recipe is yellow sweet corn; its salmon the Atlantic fish of the counter.
    if (names("corn") && !names("white")) {
        r.soft.insert("sweet");
        r.soft.insert("yellow");
    }
    if (r.head == "salmon") r.soft.insert("atlantic");
    // Ground beef with no lean level named is the shop's everyday 80% lean grind; "lean" on a
    // label means at most 10% fat, "extra lean" at most 5%.
    if (r.head == "beef" && names("ground") && !r.percent && !r.fatLevel)
        r.percent = !names("lean") ? 80 : names("extra") ? 95 : 90;
    // Brown sugar is measured packed unless the line says otherwise.
    if (r.head == "sugar" && names("brown") && !names("unpacked") && !names("loosely"))
        r.all.insert("packed");
    // Coconut milk and cream come from a can unless the line says otherwise.
    if (names("coconut") && (r.head == "milk" || r.head == "cream") && !r.fresh)
        r.soft.insert("canned");
    // Pepper by the spoonful or to taste is the ground black spice, not the vegetable.
    // A pepper of another colour by the spoonful ("red pepper flakes") is the spice too.
    if (r.head == "pepper" && (r.toTaste || r.unit == "tsp" || r.unit == "tbsp" ||
                               r.unit == "pinch" || r.unit == "dash")) {
        // A colour the line names ("white pepper") is the spice of that colour.
        if (r.main.size() == 1 && !names("white") && !names("green") && !names("pink"))
            r.soft.insert("black");
        r.soft.insert("spice");
    }
    if (r.head == "sugar" && r.main.size() == 1) r.soft.insert("granulated");
    if (names("rolled") && r.head == "oat") {
        r.soft.insert("cereal");
        r.soft.insert("regular");
        r.soft.insert("quick");
    }
    if (names("chicken") || names("turkey")) {
        r.soft.insert("meat");
        // A drumstick, thigh, wing or leg comes with its skin unless the line takes it off.
        if (!withSkinPiece(r)) r.soft.insert("only");
    }
    if ((r.unit == "can" || names("canned")) &&
        std::find(r.main.begin(), r.main.end(), "canned") == r.main.end())
        r.main.insert(r.main.begin(), "canned");
    if (std::any_of(r.soft.begin(), r.soft.end(),
                    [](const std::string& x) { return kPastaShapes.count(x) > 0; }))
        r.soft.insert("dry");
    if (r.unit == "juice" && std::find(r.main.begin(), r.main.end(), "juice") == r.main.end())
        r.main.push_back("juice");
    // A stock cube is a dry bouillon cube, not a cube's worth of stock.
    if ((r.unit == "cube" || (r.unit.empty() && r.all.count("cube"))) && !r.main.empty() &&
        (r.head == "stock" || r.head == "broth")) {
        r.unit = "cube";
        r.main.back() = r.head = "bouillon";
        r.soft.insert("dry");
    }
    return r;
}

// The ranges of percentages a description gives: "70-85%" -> {70, 85}, "3.25%" -> {3.25, 3.25}.
std::vector<std::pair<double, double>> percentRanges(const std::string& desc) {
    std::vector<std::pair<double, double>> out;
    for (std::size_t at = desc.find('%'); at != std::string::npos; at = desc.find('%', at + 1)) {
        std::size_t b = at;
        while (b > 0 &&
               (std::isdigit(static_cast<unsigned char>(desc[b - 1])) || desc[b - 1] == '.'))
            --b;
        if (b == at) continue;
        double hi = std::strtod(desc.substr(b, at - b).c_str(), nullptr), lo = hi;
        std::size_t d = b;
        while (d > 0 && desc[d - 1] == ' ') --d;
        if (d > 0 && desc[d - 1] == '-') {
            std::size_t e = d - 1;
            while (e > 0 && desc[e - 1] == ' ') --e;
            std::size_t s = e;
            while (s > 0 &&
                   (std::isdigit(static_cast<unsigned char>(desc[s - 1])) || desc[s - 1] == '.'))
                --s;
            if (s < e) lo = std::strtod(desc.substr(s, e - s).c_str(), nullptr);
        }
        out.push_back({lo, hi});
    }
    return out;
}

// The words of a part of a description before its word head.
std::vector<std::string> segWordsBefore(const std::vector<std::string>& segment,
                                        const std::string& head) {
    std::vector<std::string> out;
    for (const auto& w : segment) {
        if (stem(w) == head) break;
        out.push_back(w);
    }
    return out;
}

std::vector<std::string> segmentsOf(const std::string& desc) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    for (char c : desc) {
        if (c == '(') ++depth;
        if (c == ')') depth = std::max(0, depth - 1);
        if (c == ',' && depth == 0)
            out.push_back(std::move(cur)), cur.clear();
        else
            cur += c;
    }
    out.push_back(cur);
    return out;
}

// The words of a description that are not the same food in other words: brackets, the generic
// phrases and the neutral words left out.
const std::set<std::string, std::less<>> kSameFoodWords = {
    "unenriched", "bleached", "unbleached", "without", "added", "vitamin", "a", "d", "e",
};
// A description with its bracketed asides left out.
std::string outsideBrackets(const std::string& desc) {
    std::string plain;
    for (int depth = 0; char c : desc) {
        if (c == '(')
            ++depth;
        else if (c == ')')
            depth = std::max(0, depth - 1);
        else if (depth == 0)
            plain += c;
    }
    return plain;
}

// A description's part without its bracketed asides: "(includes soft bread crumbs)" says what
// else the entry covers; "(cilantro)" of "Coriander (cilantro) leaves" names the food.
std::string withoutAsides(const std::string& segment) {
    std::string out = segment;
    for (auto open = out.find('('); open != std::string::npos; open = out.find('(', open + 1)) {
        const auto inside = words(out.substr(open + 1, 12));
        if (inside.empty() || (inside.front() != "includes" && inside.front() != "include" &&
                               inside.front() != "may"))
            continue;
        const auto close = out.find(')', open);
        out.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
    }
    return out;
}

// Whether the head comes after "with" in its part: "Chicken, canned, meat only, with broth".
bool afterWith(const std::string& segment, const std::string& head) {
    bool with = false;
    for (const auto& w : words(segment)) {
        if (w == "with") with = true;
        if (stem(w) == head) return with;
    }
    return false;
}

std::set<std::string> distinctWords(const std::string& desc) {
    std::set<std::string> out;
    for (const auto& w : words(outsideBrackets(desc)))
        if (!kNeutralWords.count(w) && !kSameFoodWords.count(w)) out.insert(stem(w));
    return out;
}

std::string grams1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, v < 100 ? "%.1f" : "%.0f", v);
    std::string t = buf;
    if (t.ends_with(".0")) t.resize(t.size() - 2);
    return t;
}

struct WeightRow {
    std::int64_t food;
    std::string unit;
    TypicalWeight weight;
};

const std::vector<WeightRow>& typicalWeights() {
    static const std::vector<WeightRow> rows = [] {
        std::vector<WeightRow> out;
        std::string_view text = typicalWeightsText();
        while (!text.empty()) {
            auto nl = text.find('\n');
            std::string_view row = text.substr(0, nl);
            text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
            if (row.empty() || row.front() == '#') continue;
            std::vector<std::string> f;
            std::size_t from = 0;
            for (std::size_t tab = row.find('\t'); tab != std::string_view::npos;
                 from = tab + 1, tab = row.find('\t', from))
                f.emplace_back(row.substr(from, tab - from));
            f.emplace_back(row.substr(from));
            if (f.size() < 4) continue;
            out.push_back({std::stoll(f[0]), f[1], {std::stod(f[2]), f[3]}});
        }
        return out;
    }();
    return rows;
}

} // namespace

std::optional<TypicalWeight> typicalWeight(std::int64_t food, const std::string& unit) {
    const std::string u = unit.empty() ? std::string() : canonicalUnit(unit);
    for (const auto& r : typicalWeights())
        if (r.food == food && r.unit == u) return r.weight;
    return std::nullopt;
}

namespace {
struct Ranked {
    FoodSuggestion s;
    bool allWords = false, headFound = false;
    bool cookedUnasked = false; // the food is cooked and the line names no cooking
    bool otherKind = false; // a word before the head the line does not name: "poultry seasoning"
    // The head names the food, not a part of another (the "chocolate chip" of a granola bar).
    bool strongHead = false;
    std::string kin; // the description up to the part naming the head: "nuts, cashew nuts"
};
struct Ranking {
    std::vector<Ranked> top;
    bool clearLead = true;
    std::string leftOut; // a last word of the name no food has, read as a form of the food
};
} // namespace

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
    // Rankings by name and unit, good while the food tables are as they were.
    std::map<std::string, Ranking> rankings;
    std::int64_t seenChanges = -1, seenVersion = -1;
    db::Statement dataVersion{conn, "PRAGMA data_version"};

    void dropStaleRankings() {
        dataVersion.reset();
        dataVersion.step();
        const std::int64_t version = dataVersion.getInt(0);
        dataVersion.reset();
        if (version != seenVersion || conn.totalChanges() != seenChanges) rankings.clear();
        seenVersion = version;
        seenChanges = conn.totalChanges();
    }

    Ranking rank(const ReadLine& r);
    Ranking rankLine(const ReadLine& r);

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

    // The volume a serving measure names: "serving, 1/2 cup" -> half a cup of the same grams.
    static std::optional<Measure> servingVolume(const Measure& m) {
        if (m.parts.unit != "serving") return std::nullopt;
        const std::string q = trim(m.parts.qualifier);
        double amount = 0;
        std::size_t at = 0;
        const auto slash = q.find('/');
        char* end = nullptr;
        const double whole = std::strtod(q.c_str(), &end);
        at = static_cast<std::size_t>(end - q.c_str());
        if (at == 0 || !(whole > 0)) return std::nullopt;
        amount = whole;
        if (slash == at) {
            const double under = std::strtod(q.c_str() + at + 1, &end);
            if (!(under > 0)) return std::nullopt;
            amount = whole / under;
            at = static_cast<std::size_t>(end - q.c_str());
        }
        const std::string unit = canonicalUnit(trim(q.substr(at)));
        const UnitDef* d = unitDef(unit);
        if (!d || d->millilitres == 0) return std::nullopt;
        Measure v = m;
        v.amount = m.amount * amount;
        v.parts = {unit, ""};
        return v;
    }

    // A cutting word's root, so "cubed" meets "cubes" and "sliced" meets "slices".
    static std::string root(std::string w) {
        if (w.size() > 4 && w.ends_with("ed")) w.resize(w.size() - 2);
        if (w.size() > 4 && w.ends_with("s")) w.pop_back();
        if (w.size() > 3 && w.ends_with("e")) w.pop_back();
        return w;
    }

    // Of the measures in one unit, the one whose qualifier the line asks for, else the plain
    // one, else one that does not change the food's state (a cup of cream is not whipped).
    static const Measure* pick(const std::vector<const Measure*>& same, const ReadLine& r) {
        if (same.empty()) return nullptr;
        std::set<std::string> asked;
        for (const auto& w : r.all)
            if (std::find(r.main.begin(), r.main.end(), w) == r.main.end()) asked.insert(root(w));
        // Mashed is how a cook says pureed: "1 cup mashed avocado" is the pureed cup.
        if (asked.count(root("mashed"))) asked.insert(root("pureed"));
        for (const Measure* m : same)
            for (const auto& w : words(m->parts.qualifier))
                if (asked.count(root(w))) return m;
        for (const Measure* m : same)
            if (m->parts.qualifier.empty()) return m;
        // A line that names no cut means the food as it comes: "1 cup snow peas" is a cup of
        // whole pods, not of chopped ones.
        if (std::none_of(r.all.begin(), r.all.end(),
                         [](const std::string& w) { return kCutWords.count(w) > 0; }))
            for (const Measure* m : same)
                if (auto q = words(m->parts.qualifier); !q.empty() && q.front() == "whole")
                    return m;
        static const std::set<std::string, std::less<>> changed = {
            "whipped", "melted", "mashed", "pureed", "puree",
            "packed",  "sifted", "cooked", "yields", "crumbled"};
        for (const Measure* m : same) {
            auto q = words(m->parts.qualifier.substr(0, m->parts.qualifier.find('(')));
            if (std::none_of(q.begin(), q.end(),
                             [](const std::string& w) { return changed.count(w) > 0; }))
                return m;
        }
        return same.front();
    }

    // A volume of a food with no measure of volume ("½ cup raw cashews"), through the volume
    // measure of another entry of the same food ("Nuts, cashew nuts, dry roasted": 137 g a
    // cup): near enough to suggest, never sure.
    bool borrowDensity(FoodSuggestion& s, const ReadLine& r, const Ranking& ranking,
                       const Ranked& self) {
        const UnitDef* d = unitDef(r.unit);
        if (r.toTaste || self.kin.empty()) return false;
        if (!d && (r.unit.empty() || kPieceUnits.count(r.unit))) {
            // A count of an entry with no weight for one piece ("6 anchovy fillets" of the raw
            // fish): the piece of another entry of the same food, as that entry weighs it.
            for (const Ranked& other : ranking.top) {
                if (other.s.food == self.s.food || other.kin != self.kin) continue;
                if (other.cookedUnasked) continue; // a cooked piece weighs another amount
                FoodSuggestion t = other.s;
                fillGrams(t, r);
                if (!t.grams || t.measure.find("cooked") != std::string::npos ||
                    t.measure.find("yield") != std::string::npos)
                    continue;
                const double one = *t.grams / r.quantity;
                s.inGrams = true;
                s.measure = "g";
                s.grams = t.grams;
                s.why = (r.unit.empty() ? std::string("one") : r.unit) + " \u2192 " + grams1(one) +
                        " g through " + other.s.description +
                        " (this entry has no weight for one piece)";
                return true;
            }
            return false;
        }
        if (!d || d->millilitres == 0) return false;
        for (const Ranked& other : ranking.top) {
            if (other.s.food == self.s.food || other.kin != self.kin) continue;
            auto all = measuresOf(other.s.food);
            std::vector<const Measure*> volumes;
            for (const auto& m : all)
                if (const UnitDef* md = unitDef(m.parts.unit); md && md->millilitres > 0)
                    volumes.push_back(&m);
            const Measure* m = pick(volumes, r);
            if (!m) continue;
            const double perMl = m->gramsPerUnit() / unitDef(m->parts.unit)->millilitres;
            s.inGrams = true;
            s.measure = "g";
            s.grams = r.quantity * d->millilitres * perMl;
            s.why = r.unit + " \u2192 " + grams1(d->millilitres * perMl) + " g through the " +
                    m->desc + " of " + other.s.description + " (this entry has no volume)";
            return true;
        }
        return false;
    }

    // Set by fillGrams when the measure it took names another cut than the line ("cup, halves"
    // for sliced strawberries): the grams are a guess, and the link is not sure.
    bool doubtfulMeasure = false;

    void fillGrams(FoodSuggestion& s, const ReadLine& r) {
        doubtfulMeasure = false;
        if (r.toTaste) {
            s.why = "no amount (to taste): choose one";
            return;
        }
        const double q = r.quantity;
        const std::string& unit = r.unit;
        auto byGrams = [&](double g, std::string why) {
            s.inGrams = true;
            s.measure = "g";
            s.grams = g;
            s.why = std::move(why);
        };
        if (const UnitDef* d = unitDef(unit); d && d->grams > 0) {
            if (unit == "g")
                byGrams(q, "grams as written");
            else
                byGrams(q * d->grams, unit + " \u2192 " + grams1(d->grams) + " g by definition");
            return;
        }
        if (r.totalGrams)
            return byGrams(*r.totalGrams, grams1(*r.totalGrams) + " g as the line gives them");
        auto all = measuresOf(s.food);
        std::vector<const Measure*> volumes;
        for (const auto& m : all)
            if (const UnitDef* md = unitDef(m.parts.unit); md && md->millilitres > 0)
                volumes.push_back(&m);
        // "1 serving, 1/2 cup": a serving that names its volume gives the food's density when
        // no measure is a volume itself (its grams are the serving's, so it is never linked
        // as a measure).
        std::vector<Measure> servings;
        if (volumes.empty())
            for (const auto& m : all)
                if (auto v = servingVolume(m)) servings.push_back(*v);
        for (const auto& m : servings) volumes.push_back(&m);
        const Measure* density = pick(volumes, r);
        auto gramsPerMl = [&]() {
            return density->gramsPerUnit() / unitDef(density->parts.unit)->millilitres;
        };
        // "1 cup (200 g) sugar": the weight the line gives for the whole amount.
        if (const UnitDef* d = unitDef(unit); d && d->millilitres > 0 && r.packGrams)
            return byGrams(*r.packGrams, grams1(*r.packGrams) + " g as the line gives them");
        const std::string packName = unit.empty() ? std::string("piece") : unit;
        if (kPackUnits.count(unit)) {
            if (r.packGrams)
                return byGrams(q * *r.packGrams, packName + " \u2192 " + grams1(*r.packGrams) +
                                                     " g by the size in brackets");
            if (r.packMl && density)
                return byGrams(q * *r.packMl * gramsPerMl(),
                               packName + " of " + grams1(*r.packMl) + " ml \u2192 " +
                                   grams1(*r.packMl * gramsPerMl()) + " g through the food's " +
                                   density->desc);
        }
        auto inUnit = [&](const std::string& u) {
            std::vector<const Measure*> out;
            for (const auto& m : all)
                if (m.parts.unit == u) out.push_back(&m);
            return out;
        };
        auto useMeasure = [&](const Measure* m, const std::string& named) {
            const auto qualifier = words(m->parts.qualifier);
            for (const auto& cut : r.all)
                if (kCutWords.count(cut) && !qualifier.empty() &&
                    std::none_of(qualifier.begin(), qualifier.end(),
                                 [&](const std::string& w) { return root(w) == root(cut); }))
                    doubtfulMeasure = true;
            s.weightId = m->weightId;
            s.measure = m->desc;
            s.grams = q * m->gramsPerUnit();
            s.why = named + " \u2192 " + grams1(m->gramsPerUnit()) + " g by the food's own measure";
        };
        auto typical = [&](const std::string& u) {
            auto t = typicalWeight(s.food, u);
            if (!t) return false;
            byGrams(q * t->grams, (u.empty() ? std::string("one") : u) + " \u2192 " +
                                      grams1(t->grams) + " g typical weight (" + t->source + ")");
            return true;
        };
        if (unit.empty()) {
            // A count: the size the line names, else the food's everyday piece.
            // Measures named after the food itself ("1 cucumber", "1 Potato, large", "1 pepper"
            // of "Peppers, jalapeno").
            // ... also written as one word ("1 sweetpotato" of "Sweet potato").
            std::set<std::string> namesFood;
            std::string joined;
            for (const auto& w : words(segmentsOf(lower(s.description)).front())) {
                namesFood.insert(stem(w));
                joined += w;
            }
            namesFood.insert(stem(joined));
            std::vector<const Measure*> own;
            for (const auto& m : all)
                if (r.all.count(stem(m.parts.unit)) || namesFood.count(stem(m.parts.unit)))
                    own.push_back(&m);
            auto ownSized = [&](const std::string& size) -> const Measure* {
                for (const Measure* m : own)
                    if (m->parts.qualifier.find(size) != std::string::npos) return m;
                return nullptr;
            };
            if (!r.size.empty()) {
                if (const Measure* m = pick(inUnit(r.size), r)) return useMeasure(m, r.size);
                if (const Measure* m = ownSized(r.size)) return useMeasure(m, r.size);
                if (typical(r.size)) return;
                s.why = "choose a measure: the food has no \"" + r.size + "\" size";
                return;
            }
            if (const Measure* m = pick(inUnit("medium"), r)) return useMeasure(m, "medium");
            for (const Measure* m : own) {
                const auto& qual = m->parts.qualifier;
                if (qual.empty() || (qual.find("large") == std::string::npos &&
                                     qual.find("small") == std::string::npos &&
                                     qual.find("mini") == std::string::npos))
                    return useMeasure(m, "one");
            }
            for (const char* u : kCountUnits)
                if (const Measure* m = pick(inUnit(u), r)) return useMeasure(m, "one");
            // A kind the line names that has its own typical weight ("cherry tomatoes").
            for (const auto& w : r.all)
                if (typical(w)) return;
            if (typical("")) return;
            if (typical("medium")) return;
            for (const char* u : {"large", "small"})
                if (const Measure* m = pick(inUnit(u), r)) return useMeasure(m, u);
            // Only sized pieces of its own ("1 pita, large", "1 pita, small"): the one the food
            // lists first, its usual piece; a guess, never sure.
            if (!own.empty()) {
                useMeasure(own.front(), "one");
                doubtfulMeasure = true;
                return;
            }
            s.why = "choose a measure: the food has no weight for one piece";
            return;
        }
        // A cut the line names that none of the food's measures in its unit has ("a cup of
        // shredded cheddar" where the food lists only a cup diced): the typical weight of it.
        {
            const auto same = inUnit(unit);
            for (const auto& w : r.all) {
                if (!kCutWords.count(w)) continue;
                const bool listed = std::any_of(same.begin(), same.end(), [&](const Measure* m) {
                    return m->parts.qualifier.find(w) != std::string::npos;
                });
                if (!listed && typical(unit + ", " + w)) return;
            }
        }
        if (const Measure* m = pick(inUnit(unit), r)) return useMeasure(m, unit);
        const UnitDef* d = unitDef(unit);
        if (d && d->millilitres > 0 && density) {
            // A volume no measure names: through a measure of the food that has a volume.
            return byGrams(q * d->millilitres * gramsPerMl(),
                           unit + " \u2192 " + grams1(d->millilitres * gramsPerMl()) +
                               " g through the food's " + density->desc + " (" +
                               grams1(density->gramsPerUnit()) + " g)");
        }
        if (typical(unit)) return;
        s.why = "choose a measure: the food has no \"" + unit + "\"";
    }
};

// How many of the best foods a line's ranking keeps for its suggestions.
constexpr std::size_t kKept = 10;

// How much worse the runner-up must score for the first food to be sure: more than one plain
// qualifier the line does not ask for (a state such as "canned" or "cooked" is worth more).
constexpr double kSureMargin = 3.5;

FoodSuggester::FoodSuggester(db::Connection& conn) : impl_(std::make_unique<Impl>(conn)) {}
FoodSuggester::~FoodSuggester() = default;

void FoodSuggester::keepRankings() {
    impl_->seenChanges = impl_->conn.totalChanges();
}

std::vector<FoodSuggestion> FoodSuggester::suggest(const IngredientLine& line, int limit) {
    const ReadLine r = readLine(line);
    if (r.main.empty() || limit <= 0) return {};
    std::optional<FoodSuggestion> chosen;
    if (memory_) chosen = memory_->recall(line);

    // The ranking depends on the name and the unit only; a collection repeats its lines.
    const std::string key = line.name + '\x1f' + r.unit;
    impl_->dropStaleRankings();
    auto hit = impl_->rankings.find(key);
    if (hit == impl_->rankings.end()) {
        if (impl_->rankings.size() > 20000) impl_->rankings.clear();
        hit = impl_->rankings.emplace(key, impl_->rankLine(r)).first;
    }
    const Ranking& ranking = hit->second;
    std::vector<FoodSuggestion> out;
    if (chosen) out.push_back(std::move(*chosen));
    for (std::size_t i = 0; i < ranking.top.size() && out.size() < static_cast<std::size_t>(limit);
         ++i) {
        const auto& x = ranking.top[i];
        if (!out.empty() && out.front().food == x.s.food && chosen) continue;
        FoodSuggestion s = x.s;
        impl_->fillGrams(s, r);
        const bool borrowed = !s.grams && impl_->borrowDensity(s, r, ranking, x);
        // A fresh herb or fruit the food data has only dried is near enough to suggest, but
        // it is another food.
        const auto descWords = words(x.s.description);
        const bool driedForFresh =
            r.fresh && !r.dried &&
            std::any_of(descWords.begin(), descWords.end(),
                        [](const auto& w) { return w == "dried" || w == "dehydrated"; });
        s.confident = !chosen && i == 0 && x.allWords && x.headFound && ranking.clearLead &&
                      !x.cookedUnasked && !x.otherKind && !impl_->doubtfulMeasure && !borrowed &&
                      !driedForFresh && s.grams.has_value();
        if (!chosen && i == 0 && x.allWords && s.grams && !ranking.leftOut.empty())
            s.why += "; not sure: no food is called \"" + ranking.leftOut + "\"";
        else if (!chosen && i == 0 && s.grams && driedForFresh)
            s.why += "; not sure: the line says fresh, the food is dried";
        else if (!chosen && i == 0 && x.allWords && s.grams && !ranking.clearLead)
            s.why += "; not sure: the next food matches almost as well";
        out.push_back(std::move(s));
    }
    return out;
}

Ranking FoodSuggester::Impl::rankLine(const ReadLine& r) {
    Ranking first = rank(r);
    if (r.main.size() < 2 || first.top.empty()) return first;
    // The best food lacks a word, or has the last word only as a part of another food (a
    // "chocolate chip" granola bar): where it also lacks the last word, or that word names a
    // form the food data leaves out ("pumpkin puree", "chocolate chips"), the words before it
    // may name the food. A guess, so never sure.
    const Ranked& best = first.top.front();
    const std::string form = r.main.back();
    const bool formWord = kFormWords.count(form) > 0;
    if (best.allWords && !(formWord && !best.strongHead)) return first;
    if (best.headFound && !formWord) return first;
    ReadLine shorter = r;
    shorter.main.pop_back();
    shorter.head = shorter.main.back();
    if (shorter.head == "canned" || shorter.head == "without" || shorter.head == "salt")
        return first;
    shorter.soft.insert(form);
    shorter.solidForm = form != "puree";
    if (form == "flake") {
        // Flakes are dried: "parsley flakes", "red pepper flakes".
        shorter.soft.insert("dried");
        shorter.soft.insert("spice");
        shorter.dried = true;
    }
    Ranking second = rank(shorter);
    if (second.top.empty() || !second.top.front().allWords || !second.top.front().headFound)
        return first;
    second.clearLead = false;
    second.leftOut = form;
    return second;
}

Ranking FoodSuggester::Impl::rank(const ReadLine& r) {
    // Foods with every word first, then foods with any of them; the ranking below counts how
    // many of the words each has. A common word alone would crowd the full match out.
    struct Row {
        std::int64_t food, group;
        std::string description;
        double bm25;
    };
    std::vector<Row> rows;
    std::set<std::int64_t> seen;
    auto query = [&](const char* joint, std::size_t skip = std::string::npos) {
        std::string match;
        for (std::size_t i = 0; i < r.main.size(); ++i) {
            if (i == skip) continue;
            const auto& t = r.main[i];
            std::string clean;
            for (char c : t)
                if (std::isalnum(static_cast<unsigned char>(c))) clean += c;
            if (clean.empty()) continue;
            match += (match.empty() ? "\"" : std::string(joint) + "\"") + clean + "\"";
        }
        if (match.empty()) return;
        auto& st = candidates;
        st.reset();
        st.bind(1, db::Value(match));
        while (st.step())
            if (seen.insert(st.getInt(0)).second)
                rows.push_back({st.getInt(0), st.getInt(2), st.getText(1), st.getDouble(3)});
        st.reset();
    };
    if (r.main.size() > 1) query(" AND ");
    // No food has every word: the foods with all but one of them come before those with any,
    // so that one word the food data does not use ("jasmine rice", "streaky bacon") or a
    // common one cannot crowd the food out of the candidates.
    if (r.main.size() > 2 && rows.empty())
        for (std::size_t skip = 0; skip < r.main.size(); ++skip) query(" AND ", skip);
    query(" OR ");

    std::vector<Ranked> ranked;
    for (const Row& row : rows) {
        FoodSuggestion s;
        s.food = row.food;
        s.description = row.description;
        const std::int64_t group = row.group;
        double score = -0.2 * row.bm25;
        const std::string desc = lower(s.description);
        const std::string bare = outsideBrackets(desc);

        // Each part's words and their stems, split once for all the rules below.
        const auto segments = segmentsOf(desc);
        std::vector<std::vector<std::string>> segWords;
        std::vector<std::set<std::string>> segStems;
        for (const auto& seg : segments) {
            segWords.push_back(words(seg));
            std::set<std::string> st2;
            for (const auto& w : segWords.back()) st2.insert(stem(w));
            segStems.push_back(std::move(st2));
        }
        std::set<std::string> descStems;
        for (const auto& ss : segStems) descStems.insert(ss.begin(), ss.end());
        // Roasted, boiled or stewed food is the cooked food a line names.
        const bool cookedFood = std::any_of(descStems.begin(), descStems.end(), [](const auto& w) {
            return kCookingWords.count(w) > 0;
        });
        if (cookedFood) descStems.insert("cooked");
        const bool lineCooks = std::any_of(r.all.begin(), r.all.end(), [](const std::string& w) {
            return kCookingWords.count(w) > 0;
        });
        // "Spices", "Pork", "Leavening agents": a first part that only names the kind of food.
        // "Tomato products" too: the food the line names, and "products".
        const auto& firstWords = segWords.front();
        const bool kindFirst =
            std::all_of(
                segStems.front().begin(), segStems.front().end(),
                [&](const std::string& w) { return kKindWords.count(w) && !r.all.count(w); }) ||
            (segStems.size() > 1 &&
             std::find(firstWords.begin(), firstWords.end(), "products") != firstWords.end() &&
             std::all_of(firstWords.begin(), firstWords.end(), [&](const std::string& w) {
                 return w == "products" || r.all.count(stem(w));
             }));
        std::size_t headSegment = 0;

        int found = 0;
        // An unsalted line takes a food that names no salt at all ("Nuts, cashew nuts, raw")
        // as without it; "Butter, salted" is not.
        const bool saltNamed =
            descStems.count("salt") || descStems.count("salted") || descStems.count("sodium");
        for (const auto& t : r.main)
            if (descStems.count(t) || (r.unsalted && !saltNamed && (t == "without" || t == "salt")))
                ++found;
        score += 6.0 * found -
                 10.0 * static_cast<double>(r.main.size() - static_cast<std::size_t>(found));
        for (const auto& t : r.soft)
            if (descStems.count(t)) score += 1.5;

        // The head word where the food names itself: first, or after the kind of food, or after
        // the food the line names ("Cocoa, dry powder"). A bracketed aside ("(includes soft
        // bread crumbs)") does not name the food; a part all in brackets ("(mandarin oranges)")
        // does.
        const bool leadNamed =
            std::all_of(segStems.front().begin(), segStems.front().end(),
                        [&](const std::string& w) { return r.all.count(w) > 0; });
        bool headFound = false, strongHead = false;
        bool otherKind = false;
        for (std::size_t i = 0; i < segStems.size(); ++i) {
            if (!segStems[i].count(r.head)) continue;
            if (const auto named = words(withoutAsides(segments[i]));
                std::none_of(named.begin(), named.end(),
                             [&](const std::string& w) { return stem(w) == r.head; }))
                continue;
            // "Nuts, mixed nuts, ..., with peanuts" are not peanuts.
            if (afterWith(segments[i], r.head)) continue;
            headFound = true;
            headSegment = i;
            // Between the kind and the head only words of state: "Pork, cured, bacon".
            bool stateBetween = true;
            for (std::size_t k = 1; k < i; ++k)
                for (const auto& w : segWords[k])
                    if (!kPreparedWords.count(w) && !kPlainWords.count(w) &&
                        !kNeutralWords.count(w))
                        stateBetween = false;
            if (i == 0)
                score += 6;
            else if (kindFirst && stateBetween)
                score += 5;
            else if (leadNamed && stateBetween)
                score += 4;
            else
                score += 1;
            strongHead = i == 0 || (kindFirst && stateBetween) || (leadNamed && stateBetween);
            // "Nuts, coconut water" is not water: words before the head name another food.
            if (i > 0 && kindFirst)
                for (const auto& w : segWordsBefore(segWords[i], r.head))
                    if (!r.all.count(stem(w)) && !r.soft.count(stem(w)) && !kNeutralWords.count(w))
                        score -= 2;
            // "Salad dressing, sesame seed dressing" is a dressing: a word after the head in its
            // own part names another food.
            {
                const auto& ws = segWords[i];
                bool after = false;
                for (const auto& w : ws) {
                    if (w == "made" || w == "from" || w == "with" || w == "in" || w == "for" ||
                        w == "or" || w == "and")
                        break;
                    if (after && !r.all.count(stem(w)) && !r.soft.count(stem(w)) &&
                        (kPreparedWords.count(w) || kAfterHeadFoods.count(stem(w)))) {
                        score -= 4;
                        break;
                    }
                    if (stem(w) == r.head) after = true;
                }
            }
            // A word just before the head that the line does not name makes another kind of the
            // food ("Spices, poultry seasoning" for "Italian seasoning"); alternatives ("spring
            // or scallions") do not.
            for (const auto& w : segWordsBefore(segWords[i], r.head)) {
                if (w == "or" || w == "and") {
                    otherKind = false;
                    continue;
                }
                if (!r.all.count(stem(w)) && !r.soft.count(stem(w)) && !kNeutralWords.count(w) &&
                    !kPlainWords.count(w) && !kPreparedWords.count(w))
                    otherKind = true;
            }
            // "Chicken, canned, no broth" has none of it.
            const auto& ws = segWords[i];
            for (std::size_t k = 0; k + 1 < ws.size(); ++k)
                if ((ws[k] == "no" || ws[k] == "without") && stem(ws[k + 1]) == r.head) score -= 20;
            break;
        }
        if (!headFound) score -= 12;
        if (!kindFirst)
            for (const auto& w : segWords.front()) {
                if (w == "made" || w == "from" || w == "with" || w == "in" || w == "for") break;
                const std::string h = stem(w);
                if (!r.all.count(h) && !r.soft.count(h) && !kNeutralWords.count(w))
                    score -= 2; // "Potato flour" is not flour, "Milk shakes" not milk
            }

        // A percentage the line names picks the food that has it.
        if (r.percent) {
            const auto ranges = percentRanges(desc);
            if (!ranges.empty()) {
                const bool hit = std::any_of(ranges.begin(), ranges.end(), [&](const auto& p) {
                    return *r.percent >= p.first - 1e-9 && *r.percent <= p.second + 1e-9;
                });
                score += hit ? 8 : -8;
            }
        }

        // What the description adds to the name: the generic entry has little.
        std::string plain = bare;
        for (const char* g : kGenericPhrases)
            if (auto at = plain.find(g); at != std::string::npos) {
                plain.erase(at, std::string_view(g).size());
                score += 0.5;
            }
        std::set<std::string> naming; // "Pork, cured, bacon": words that lead to the food
        if (kindFirst && headFound)
            for (std::size_t k = 0; k < headSegment; ++k)
                for (const auto& w : segWords[k])
                    if (k > 0 || !kPreparedWords.count(w)) naming.insert(w); // a dressing stays one
        // "Buttermilk" is not milk, nor "pineapple" apple: a longer word ending in the head.
        for (const auto& w : descStems)
            if (w.size() > r.head.size() + 2 && w.ends_with(r.head) && !r.all.count(w)) {
                score -= 3;
                break;
            }
        // A fat level named passes over the whole-milk entry; an addition the line does not
        // name ("with added nonfat milk solids") is a further qualifier.
        if (r.fatLevel && descStems.count("whole") && !r.all.count("whole")) score -= 3;
        // A fat or salt level the line does not name is a food of its own, more than a
        // further qualifier: "refried beans" are not the fat-free ones, "tomato sauce" not the
        // one with no salt added.
        auto has = [&](std::initializer_list<std::string_view> phrases) {
            return std::any_of(phrases.begin(), phrases.end(), [&](std::string_view p) {
                return bare.find(p) != std::string::npos;
            });
        };
        if (!r.fatLevel && !r.percent && !r.all.count("light") && !r.all.count("lite") &&
            has({"fat free", "fat-free", "low fat", "lowfat", "nonfat", "non-fat", "reduced fat"}))
            score -= 1.5;
        if (!r.all.count("salt") && !r.all.count("sodium") &&
            has({"no salt", "without salt added", "low sodium", "reduced sodium", "less sodium",
                 "lower sodium"}))
            score -= 1.5;
        if (desc.find("milk solids") != std::string::npos && !r.all.count("solid")) score -= 2.5;
        // A cook's chicken or turkey is skinless and boneless unless the line names the skin,
        // or counts pieces that come with it (drumsticks, thighs, wings, legs) and does not
        // take it off; the skin alone is another food.
        const bool poultry =
            (r.all.count("chicken") || r.all.count("turkey")) && !r.all.count("skin");
        const bool skinOn = poultry && withSkinPiece(r);
        if (poultry && descStems.count("skin") &&
            (!skinOn || !descStems.count("meat") || descStems.count("only")))
            score -= 3;
        if (skinOn && descStems.count("meat") && descStems.count("only")) score -= 3;
        // Meat as it is sold keeps its fat: "separable lean only" is the trimmed cut, taken
        // when the line says lean.
        const bool meat = r.all.count("pork") || r.all.count("beef") || r.all.count("lamb") ||
                          r.all.count("veal");
        if (meat && !r.all.count("lean") && !r.all.count("trimmed") &&
            desc.find("lean only") != std::string::npos)
            score -= 1;
        if (!r.grainLength.empty() && bare.find("-grain") != std::string::npos &&
            bare.find(r.grainLength + "-grain") == std::string::npos)
            score -= 4;
        // "Extra firm" is its own grade: the plain "firm" entry is another food.
        if (!r.extraOf.empty() && descStems.count(r.extraOf) && !descStems.count("extra"))
            score -= 4;
        // What the food was made from is not a qualifier of it: "Soy sauce made from soy and
        // wheat (shoyu)" is plain soy sauce.
        if (auto at = plain.find("made from"); at != std::string::npos)
            plain.erase(at, plain.find(',', at) == std::string::npos ? std::string::npos
                                                                     : plain.find(',', at) - at);
        // How a cooked food was salted ("boiled, drained, without salt") says nothing the line
        // would name.
        if (cookedFood)
            for (std::string_view cookedSalt :
                 {"without added salt", "with added salt", "without salt", "with salt"})
                if (auto at = plain.find(cookedSalt); at != std::string::npos)
                    plain.erase(at, cookedSalt.size());
        // Nor does the data's "dry heat" or "moist heat" of a cooked fish or meat, for a line
        // that names a way of cooking ("grilled salmon").
        if (cookedFood && lineCooks)
            for (std::string_view heat : {"dry heat", "moist heat"})
                if (auto at = plain.find(heat); at != std::string::npos)
                    plain.erase(at, heat.size());
        const auto plainWords = words(plain);
        for (std::size_t k = 0; k + 1 < plainWords.size(); ++k) {
            const std::string next = stem(plainWords[k + 1]);
            // "with vegetables", "with fruit": another food added, more than a qualifier.
            if (plainWords[k] == "with" && !kWithAsides.count(next) && !r.all.count(next) &&
                !r.soft.count(next))
                score -= 3;
            // "Lemons, raw, without peel" is not the peel a line names.
            if ((plainWords[k] == "without" || plainWords[k] == "no" || plainWords[k] == "non") &&
                !r.all.count("without") &&
                std::find(r.main.begin(), r.main.end(), next) != r.main.end())
                score -= 20;
        }
        // Dried is how the food data keeps nuts and seeds that are not roasted.
        const bool nutsOrSeeds = segStems.front().size() == 1 &&
                                 (segStems.front().count("nut") || segStems.front().count("seed"));
        for (std::size_t k = 0; k < plainWords.size(); ++k) {
            const std::string& w = plainWords[k];
            std::string sw = stem(w);
            if (naming.count(w)) continue;
            // "plain or vegetarian": the plain entry, whatever else it may also be.
            if (k >= 2 && plainWords[k - 1] == "or" &&
                (plainWords[k - 2] == "plain" || plainWords[k - 2] == "regular" ||
                 plainWords[k - 2] == "original"))
                continue;
            if (nutsOrSeeds && (w == "dried" || w == "kernels")) continue;
            if (r.solidForm && (w == "fluid" || sw == "beverage" || w == "drink")) {
                score -= 4; // chocolate chips are not chocolate milk
                continue;
            }
            if (poultry && (w == "skinless" || w == "boneless")) continue;
            // "cooked", "boiled, drained": how the food data cooked a food, which a line naming a
            // cooking state ("cooked", "steamed", "grilled") has already said.
            if (lineCooks && cookedFood && !kRichCookingWords.count(w) &&
                (kCookingWords.count(w) || w == "drained"))
                continue;
            if (lineCooks && r.all.count("cooked") && kRichCookingWords.count(w)) {
                score -= 5; // "cooked chicken" is not fried in batter
                continue;
            }
            if (r.all.count(sw) || r.soft.count(sw) || kNeutralWords.count(w) ||
                std::isdigit(static_cast<unsigned char>(w[0])) || (r.percent && kFatWords.count(w)))
                continue;
            if (kOtherFoodWords.count(w))
                score -= 8;
            else if (r.fresh && (w == "ground" || w == "dried" || w == "dehydrated" ||
                                 w == "powder" || w == "dry"))
                score -= 4; // "fresh ginger" is not the ground spice
            else if (r.dried && w == "fresh")
                score -= 4; // "dried basil" is not the fresh herb
            else if (r.dried && w == "raw" && group != kLegumes && group != kGrains)
                score -=
                    4; // nor "dried cranberries" the raw fruit (dry beans and grains are "raw")
            else if (!lineCooks && kCookingWords.count(w))
                score -= 5; // raw unless the line names a cooking state
            else if (w == "canned" || w == "frozen")
                score -= 4; // a can or a freezer bag the line would name
            else if (kPreparedWords.count(w) || kPreparedWords.count(sw))
                score -= 3.5;
            else if (w == "raw" && lineCooks)
                score -= 3; // "grilled salmon" is not the raw fish
            else if (w == "raw" || w == "fresh")
                score += 0.5; // raw unless the line names a cooking state
            else if (!kPlainWords.count(w))
                score -= 2.5; // each further qualifier makes the entry less generic
        }
        // Branded entries carry their brand in capitals: a part ("KRAFT, ...") or a word of one
        // ("SILK Coffee, soymilk").
        bool brandPart = false, brandWord = false;
        for (const auto& seg : segmentsOf(s.description)) {
            int upper = 0, lowerCase = 0;
            for (char c : seg) {
                if (std::isupper(static_cast<unsigned char>(c)))
                    ++upper;
                else if (std::islower(static_cast<unsigned char>(c)))
                    ++lowerCase;
            }
            if (upper >= 3 && lowerCase == 0) {
                score -= 8;
                brandPart = true;
            }
        }
        std::string capitals;
        for (char c : outsideBrackets(s.description) + " ") {
            if (std::isalpha(static_cast<unsigned char>(c))) {
                capitals += c;
                continue;
            }
            if (capitals.size() >= 3 && capitals != "USDA" &&
                std::all_of(capitals.begin(), capitals.end(),
                            [](char ch) { return std::isupper(static_cast<unsigned char>(ch)); }))
                brandWord = true;
            capitals.clear();
        }
        if (brandWord && !brandPart) score -= 8;
        if (kDishGroups.count(group)) score -= 6;
        // Game ("Game meat, bison, top sirloin") is not the steak or roast a line names without
        // naming the animal.
        if (segStems.front().count("game") && segStems.size() > 1 &&
            std::none_of(segStems[1].begin(), segStems[1].end(),
                         [&](const std::string& w) { return r.all.count(w) > 0; }))
            score -= 6;
        if (group == kLuncheonMeats) score -= 3;
        // "Fresh dill" is the herb, not the dried spice; nor is "1 inch piece ginger" counted out
        // of a jar.
        if ((r.fresh || r.unit.empty() || r.unit == "piece" || r.unit == "inch") &&
            segStems.front().count("spice") && !r.all.count("spice"))
            score -= 4;
        s.score = score;
        // Two parts at least: "Seeds, chia seeds", not every seed.
        std::string kin;
        if (headFound && segments.size() > 1)
            for (std::size_t k = 0; k <= std::max<std::size_t>(headSegment, 1); ++k)
                kin += segments[k] + ",";
        ranked.push_back({std::move(s), found == static_cast<int>(r.main.size()), headFound,
                          cookedFood && !lineCooks, otherKind, strongHead, std::move(kin)});
    }

    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& x, const Ranked& y) { return x.s.score > y.s.score; });
    // Sure only when the runner-up is clearly worse; runners-up that are the same food in
    // other words ("with added vitamin D", "unenriched") are passed over.
    Ranking out;
    if (!ranked.empty()) {
        const auto top = distinctWords(ranked[0].s.description);
        for (std::size_t i = 1; i < ranked.size(); ++i) {
            if (distinctWords(ranked[i].s.description) == top) continue;
            out.clearLead = ranked[0].s.score - ranked[i].s.score >= kSureMargin;
            break;
        }
    }
    if (ranked.size() > kKept) ranked.resize(kKept);
    // A qualifier the line names that the first food lacks and another food has: the line
    // may mean that other food, so the first is not sure ("dried basil" and "Basil, fresh").
    if (out.clearLead && !ranked.empty() && !r.namedSoft.empty()) {
        auto stemsOf = [](const std::string& d) {
            std::set<std::string> st;
            for (const auto& w : words(d)) st.insert(stem(w));
            return st;
        };
        const auto first = stemsOf(ranked[0].s.description);
        std::set<std::string> missing;
        for (const auto& w : r.namedSoft)
            if (!first.count(w)) missing.insert(w);
        for (std::size_t i = 1; i < ranked.size() && !missing.empty() && out.clearLead; ++i) {
            const auto other = stemsOf(ranked[i].s.description);
            for (const auto& w : missing)
                if (other.count(w)) out.clearLead = false;
        }
    }
    out.top = std::move(ranked);
    return out;
}

std::string FoodSuggestion::amountText(const IngredientLine& line) const {
    // The quantity and unit as the line reads them: "juice of 1 lemon", "2 stalks celery".
    const ReadLine r = readLine(line);
    const std::string unit = r.unit.empty() ? std::string() : r.unit;
    if (!grams)
        return CookAmount(r.quantity) + " " + (unit.empty() ? std::string("?") : unit) +
               " (choose a measure)";
    if (inGrams) {
        if (unit == "g") return number(*grams) + " g";
        if (unit == "juice")
            return "juice of " + CookAmount(r.quantity) + " = " + number(*grams) + " g";
        return CookAmount(r.quantity) + (unit.empty() ? std::string() : " " + unit) + " = " +
               number(*grams) + " g";
    }
    return CookAmount(r.quantity) + " " + measure + " = " + number(*grams) + " g";
}

} // namespace cookvale
