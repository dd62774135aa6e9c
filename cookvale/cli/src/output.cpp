// SPDX-License-Identifier: MIT
#include "output.h"

#include "json_writer.h"

#include "db/cursor.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace cli {

namespace {

// What the text output shows for a figure the data overflows (or that is no number at all).
constexpr const char* kOutOfRange = "out of range";

// A figure the data overflows reads as such, never as "inf" or "nan" a user cannot tell from
// a value.
std::string decimals(const char* format, double v, const char* suffix = "") {
    // For a finite value, the number is formatted and the suffix appended, so ("%.1f", 12.345,
    // "%") gives "12.3%".
    if (!std::isfinite(v)) return kOutOfRange;
    char buf[48];
    std::snprintf(buf, sizeof buf, format, v);
    return buf + std::string(suffix);
}

const std::string& shown(const Cell& c) {
    static const std::string outOfRange = kOutOfRange;
    // The string is static so that the returned reference stays valid after the call. Only a real
    // cell that is not finite is replaced; every other cell shows its own text.
    return c.value.isReal() && !std::isfinite(c.value.asDouble()) ? outOfRange : c.text;
}

std::string listText(const ListRows& rows) {
    std::string out;
    char number[24];
    rows([&](std::int64_t id, std::string_view name) {
        // A 24-character buffer holds any 64-bit id, which needs at most 20 characters including
        // the sign.
        const auto end = std::to_chars(number, number + sizeof number, id).ptr;
        out.append(number, end).append(1, '\t').append(name).append(1, '\n');
    });
    return out;
}

std::string listJson(const ListRows& rows, const char* idKey) {
    JsonWriter j;
    j.beginArray();
    rows([&](std::int64_t id, std::string_view name) {
        j.object([&] { j.field(idKey, id).field("name", name); });
    });
    j.endArray();
    return j.line();
}

// A recipe field's key: the stored name in lower case, words joined by '_', with the few
// names whose stored spelling would surprise a script given plainly.
std::string fieldKey(const std::string& stored) {
    static const std::pair<const char*, const char*> known[] = {
        {"Recipe Name", "name"},
        {"Preperation Time", "preparation_time"},
        {"Number of Serves", "serves"},
        {"CuisineDesc", "cuisine"},
    };
    // The fixed names are checked first and return their plain key whole.
    for (const auto& [name, key] : known)
        if (stored == name) return key;
    std::string key;
    // Each character maps to exactly one: letters and digits are lower-cased and everything else
    // becomes '_'. So "Total Time (min)" becomes "total_time__min_".
    for (char c : stored)
        key += std::isalnum(static_cast<unsigned char>(c))
                   ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                   : '_';
    return key;
}

} // namespace

// ---- foods, recipes ----

std::string toText(const FoodList& r) {
    return listText(r.rows);
}
std::string toText(const RecipeList& r) {
    return listText(r.rows);
}
std::string toJson(const FoodList& r) {
    return listJson(r.rows, "ndb_no");
}
std::string toJson(const RecipeList& r) {
    return listJson(r.rows, "r_id");
}

// ---- food ----

std::string toText(const FoodReport& r) {
    std::string out;
    for (const auto& m : r.measures)
        out += m.description + '\t' +
               (std::isfinite(m.gramsPerUnit) ? db::formatNumber("#.##", m.gramsPerUnit)
                                              : kOutOfRange) +
               '\n';
    for (const auto& n : r.nutrients)
        out +=
            n.name + '\t' + shown(n.per100g) + '\t' + shown(n.perMeasure) + '\t' + n.units + '\n';
    return out;
}

std::string toJson(const FoodReport& r) {
    JsonWriter j;
    j.object([&] {
        j.field("ndb_no", r.food).field("name", r.name).field("measure", r.measure);
        j.field("amount", r.amount).field("grams", r.grams);
        // Measures are numbered from 1 in listed order, because ++number runs before each use.
        int number = 0;
        j.key("measures").objects(r.measures, [&](const FoodReport::Measure& m) {
            j.field("number", ++number).field("description", m.description);
            j.field("grams", m.gramsPerUnit);
        });
        j.key("nutrients").objects(r.nutrients, [&](const FoodReport::Nutrient& n) {
            j.field("nutr_no", n.number).field("name", n.name);
            // The cells' values are written by kind. A real that is not finite becomes null, and
            // its key is listed in that nutrient object's "out_of_range".
            j.field("per_100g", n.per100g.value).field("per_measure", n.perMeasure.value);
            j.field("units", n.units);
        });
    });
    return j.line();
}

// ---- recipe, calc ----

std::string toText(const RecipeReport& r) {
    std::string out;
    for (const auto& f : r.fields) out += f.name + '\t' + shown(f.cell) + '\n';
    out += "Types";
    // The types share one line, each preceded by a tab.
    for (const auto& t : r.types) out += '\t' + t;
    out += "\nIngredients\n";
    for (const auto& i : r.ingredients)
        out += shown(i.quantity) + '\t' + i.unit + '\t' + i.name + '\t' + i.foodName + '\t' +
               shown(i.grams) + '\n';
    if (!r.completenessText.empty()) out += r.completenessText + '\n';
    out += "Nutrients\n";
    for (const auto& n : r.nutrients)
        out += n.name + '\t' + shown(n.total) + '\t' + shown(n.perServe) + '\t' + n.units + '\t' +
               (n.per100g ? decimals("%.2f", *n.per100g) : std::string()) + '\n';
    return out;
}

// A nutrient's total, per serve and per 100 g are figures of a single-precision sum: the digits
// a double would add to them are noise, written out they look like a fault (8.052000045776367).
std::string toJson(const RecipeReport& r) {
    constexpr auto single = Precision::Single;
    JsonWriter j;
    j.object([&] {
        // Field keys come from fieldKey, and each cell's value is written by its kind in double
        // precision.
        for (const auto& f : r.fields) j.field(fieldKey(f.name), f.cell.value);
        j.key("types").beginArray();
        for (const auto& t : r.types) j.text(t);
        j.endArray();
        int position = 0;
        j.key("ingredients").objects(r.ingredients, [&](const RecipeReport::Ingredient& i) {
            j.field("position", ++position).field("quantity", i.quantity.value);
            j.field("unit", i.unit).field("name", i.name).field("ndb_no", i.food);
            // The food's name is written only for a linked ingredient; otherwise it is null.
            j.field("food", i.food ? std::optional<std::string>(i.foodName) : std::nullopt);
            j.field("grams", i.grams.value);
        });
        j.field("ingredient_count", r.ingredientCount).field("unlinked", r.unlinked);
        j.field("linked_grams", r.linkedGrams);
        j.key("nutrients").objects(r.nutrients, [&](const RecipeReport::Nutrient& n) {
            j.field("nutr_no", n.number).field("name", n.name);
            j.field("total", n.total.value, single).field("per_serve", n.perServe.value, single);
            // per_100g is optional, and an empty one is written as null.
            j.field("units", n.units).field("per_100g", n.per100g, single);
        });
    });
    return j.line();
}

// ---- suggest ----

std::string toText(const SuggestReport& r) {
    std::string out;
    for (const auto& f : r.foods)
        out += std::to_string(f.food) + '\t' + f.description + '\t' + f.amountText + '\t' +
               (f.sure ? "sure" : "-") + '\t' + f.why + '\n';
    return out;
}

std::string toJson(const SuggestReport& r) {
    JsonWriter j;
    j.object([&] {
        j.key("line").object(
            [&] { j.field("quantity", r.quantity).field("unit", r.unit).field("name", r.name); });
        j.key("foods").objects(r.foods, [&](const SuggestReport::Food& f) {
            j.field("ndb_no", f.food).field("description", f.description);
            j.field("amount", f.amountText).field("grams", f.grams);
            j.field("measure", f.measure).field("sure", f.sure).field("why", f.why);
        });
    });
    return j.line();
}

// ---- breakdown ----

std::string toText(const BreakdownReport& r) {
    std::string out = "Ingredient\tGrams";
    for (const auto& n : r.nutrients)
        out += '\t' + (n.name ? *n.name : "Nutrient " + std::to_string(n.number));
    out += '\n';
    for (const auto& i : r.ingredients) {
        out += i.name + '\t';
        // An unlinked ingredient gets only its name and "not linked", with no grams or share
        // columns.
        if (!i.food) {
            out += "not linked\n";
            continue;
        }
        out += decimals("%.1f", i.grams);
        for (const auto& share : i.shares)
            out += '\t' + (share ? decimals("%.1f", *share * 100.0, "%") : std::string("-"));
        out += '\n';
    }
    out += "Total\t" + decimals("%.1f", r.linkedGrams);
    for (std::size_t k = 0; k < r.nutrients.size(); ++k)
        out += '\t' + (r.totals[k] ? decimals("%.1f", *r.totals[k],
                                              (" " + r.nutrients[k].units.value_or("")).c_str())
                                   : std::string("-"));
    out += '\n';
    if (!r.completenessText.empty()) out += r.completenessText + '\n';
    return out;
}

std::string toJson(const BreakdownReport& r) {
    constexpr auto single = Precision::Single;
    JsonWriter j;
    j.object([&] {
        j.field("r_id", r.recipe);
        j.key("nutrients").objects(r.nutrients, [&](const BreakdownReport::Nutrient& n) {
            j.field("nutr_no", n.number).field("name", n.name).field("units", n.units);
        });
        // Shares and totals are keyed by nutrient number, in the order the nutrients are listed.
        const auto byNutrient = [&](const std::vector<std::optional<double>>& values) {
            // A map is opened under the pending key. So an infinite share for 208 is listed on the
            // ingredient object as "shares/208", and an infinite total as "nutrients/208" on the
            // total object.
            j.map([&] {
                for (std::size_t k = 0; k < r.nutrients.size(); ++k)
                    j.field(std::to_string(r.nutrients[k].number), values[k], single);
            });
        };
        j.key("ingredients").objects(r.ingredients, [&](const BreakdownReport::Ingredient& i) {
            j.field("name", i.name).field("ndb_no", i.food);
            // An unlinked ingredient's object ends after its name and ndb_no, with no grams or
            // shares.
            if (!i.food) return;
            j.field("grams", i.grams).key("shares");
            byNutrient(i.shares);
        });
        j.key("total").object([&] {
            j.field("grams", r.linkedGrams).key("nutrients");
            byNutrient(r.totals);
        });
        j.field("ingredient_count", r.ingredientCount).field("unlinked", r.unlinked);
    });
    return j.line();
}

int writeOutput(const std::string& output) {
    // The status is always 0. A failed write shows only when main flushes std::cout after the
    // command returns.
    std::cout << output;
    return 0;
}

} // namespace cli
