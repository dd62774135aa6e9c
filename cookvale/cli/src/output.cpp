// SPDX-License-Identifier: MIT
#include "output.h"

#include "db/cursor.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace cli {

// ---- JSON ----

void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) return;
    if (!levels_.back().first) out_ += ',';
    levels_.back().first = false;
}

JsonWriter& JsonWriter::open(char bracket, bool map) {
    std::string under = afterKey_ ? lastKey_ : std::string();
    separate();
    out_ += bracket;
    levels_.push_back({.first = true, .map = map, .key = std::move(under), .outOfRange = {}});
    return *this;
}

JsonWriter& JsonWriter::beginObject() {
    return open('{', false);
}

JsonWriter& JsonWriter::beginMap() {
    return open('{', true);
}

JsonWriter& JsonWriter::endObject() {
    Level& level = levels_.back();
    if (level.map && levels_.size() > 1) {
        auto& enclosing = levels_[levels_.size() - 2].outOfRange;
        for (const auto& k : level.outOfRange) enclosing.push_back(level.key + '/' + k);
    } else if (!level.outOfRange.empty()) {
        const std::vector<std::string> keys = std::move(level.outOfRange);
        key("out_of_range").beginArray();
        for (const auto& k : keys) text(k);
        endArray();
    }
    levels_.pop_back();
    out_ += '}';
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    return open('[', false);
}

JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    levels_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    text(name);
    out_ += ':';
    lastKey_ = name;
    afterKey_ = true;
    return *this;
}

namespace {

// The length of the well-formed UTF-8 character at s[i], or 0 when none starts there
// (a stray continuation byte, a cut sequence, an overlong form, a surrogate).
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t n = 0;
    unsigned lowest = 0, highest = 0x10FFFF;
    unsigned cp = 0;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, cp = c & 0x1Fu, lowest = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, cp = c & 0x0Fu, lowest = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, cp = c & 0x07u, lowest = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    if (cp < lowest || cp > highest || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

} // namespace

JsonWriter& JsonWriter::text(std::string_view v) {
    separate();
    out_ += '"';
    for (std::size_t i = 0; i < v.size();) {
        // Plain ASCII goes over in runs: most names are nothing else.
        std::size_t plain = i;
        while (plain < v.size()) {
            const unsigned char b = static_cast<unsigned char>(v[plain]);
            if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\') break;
            ++plain;
        }
        if (plain > i) {
            out_.append(v.substr(i, plain - i));
            i = plain;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(v[i]);
        switch (c) {
        case '"':
            out_ += "\\\"";
            break;
        case '\\':
            out_ += "\\\\";
            break;
        case '\n':
            out_ += "\\n";
            break;
        case '\r':
            out_ += "\\r";
            break;
        case '\t':
            out_ += "\\t";
            break;
        case '\b':
            out_ += "\\b";
            break;
        case '\f':
            out_ += "\\f";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out_ += buf;
            } else if (c < 0x80) {
                out_ += static_cast<char>(c);
            } else if (const std::size_t n = utf8Length(v, i); n > 0) {
                out_.append(v.substr(i, n));
                i += n;
                continue;
            } else {
                out_ += "\xEF\xBF\xBD";
            }
        }
        ++i;
    }
    out_ += '"';
    return *this;
}

JsonWriter& JsonWriter::number(double v, Precision p) {
    if (!std::isfinite(v)) {
        if (afterKey_ && !levels_.empty()) levels_.back().outOfRange.push_back(lastKey_);
        return null();
    }
    separate();
    char buf[32];
    const auto single = static_cast<float>(v);
    const auto end = p == Precision::Single && std::isfinite(single)
                         ? std::to_chars(buf, buf + sizeof buf, single).ptr
                         : std::to_chars(buf, buf + sizeof buf, v).ptr;
    out_.append(buf, end);
    return *this;
}

JsonWriter& JsonWriter::integer(std::int64_t v) {
    separate();
    out_ += std::to_string(v);
    return *this;
}

JsonWriter& JsonWriter::boolean(bool v) {
    separate();
    out_ += v ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::value(const db::Value& v, Precision p) {
    if (v.isNull()) return null();
    if (v.isInteger()) return integer(v.asInt());
    if (v.isReal()) return number(v.asDouble(), p);
    return text(v.asText());
}

namespace {

// A figure the data overflows reads as such, never as "inf" or "nan" a user cannot tell from
// a value.
std::string decimals(const char* format, double v, const char* suffix = "") {
    if (!std::isfinite(v)) return kOutOfRange;
    char buf[48];
    std::snprintf(buf, sizeof buf, format, v);
    return buf + std::string(suffix);
}

const std::string& shown(const Cell& c) {
    static const std::string outOfRange = kOutOfRange;
    return c.value.isReal() && !std::isfinite(c.value.asDouble()) ? outOfRange : c.text;
}

std::string listText(const ListRows& rows) {
    std::string out;
    char number[24];
    rows([&](std::int64_t id, std::string_view name) {
        const auto end = std::to_chars(number, number + sizeof number, id).ptr;
        out.append(number, end).append(1, '\t').append(name).append(1, '\n');
    });
    return out;
}

std::string listJson(const ListRows& rows, const char* idKey) {
    JsonWriter j;
    j.beginArray();
    rows([&](std::int64_t id, std::string_view name) {
        j.beginObject().key(idKey).integer(id).key("name").text(name).endObject();
    });
    j.endArray();
    return j.str() + '\n';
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
    for (const auto& [name, key] : known)
        if (stored == name) return key;
    std::string key;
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
    j.beginObject().key("ndb_no").integer(r.food).key("name").text(r.name);
    j.key("measure").optional(r.measure).key("amount").number(r.amount);
    j.key("grams").number(r.grams);
    j.key("measures").beginArray();
    int number = 0;
    for (const auto& m : r.measures)
        j.beginObject()
            .key("number")
            .integer(++number)
            .key("description")
            .text(m.description)
            .key("grams")
            .number(m.gramsPerUnit)
            .endObject();
    j.endArray().key("nutrients").beginArray();
    for (const auto& n : r.nutrients)
        j.beginObject()
            .key("nutr_no")
            .integer(n.number)
            .key("name")
            .text(n.name)
            .key("per_100g")
            .value(n.per100g.value)
            .key("per_measure")
            .value(n.perMeasure.value)
            .key("units")
            .text(n.units)
            .endObject();
    j.endArray().endObject();
    return j.str() + '\n';
}

// ---- recipe, calc ----

std::string toText(const RecipeReport& r) {
    std::string out;
    for (const auto& f : r.fields) out += f.name + '\t' + shown(f.cell) + '\n';
    out += "Types";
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
    JsonWriter j;
    j.beginObject();
    for (const auto& f : r.fields) j.key(fieldKey(f.name)).value(f.cell.value);
    j.key("types").beginArray();
    for (const auto& t : r.types) j.text(t);
    j.endArray().key("ingredients").beginArray();
    int position = 0;
    for (const auto& i : r.ingredients) {
        j.beginObject().key("position").integer(++position);
        j.key("quantity").value(i.quantity.value).key("unit").text(i.unit);
        j.key("name").text(i.name).key("ndb_no").optional(i.food);
        j.key("food").optional(i.food ? std::optional<std::string>(i.foodName) : std::nullopt);
        j.key("grams").value(i.grams.value).endObject();
    }
    j.endArray();
    j.key("ingredient_count").integer(r.ingredientCount).key("unlinked").integer(r.unlinked);
    j.key("linked_grams").number(r.linkedGrams);
    j.key("nutrients").beginArray();
    for (const auto& n : r.nutrients)
        j.beginObject()
            .key("nutr_no")
            .integer(n.number)
            .key("name")
            .text(n.name)
            .key("total")
            .value(n.total.value, Precision::Single)
            .key("per_serve")
            .value(n.perServe.value, Precision::Single)
            .key("units")
            .text(n.units)
            .key("per_100g")
            .optional(n.per100g, Precision::Single)
            .endObject();
    j.endArray().endObject();
    return j.str() + '\n';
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
    j.beginObject().key("line").beginObject();
    j.key("quantity").number(r.quantity).key("unit").text(r.unit).key("name").text(r.name);
    j.endObject().key("foods").beginArray();
    for (const auto& f : r.foods) {
        j.beginObject().key("ndb_no").integer(f.food).key("description").text(f.description);
        j.key("amount").text(f.amountText).key("grams").optional(f.grams);
        j.key("measure").text(f.measure).key("sure").boolean(f.sure).key("why").text(f.why);
        j.endObject();
    }
    j.endArray().endObject();
    return j.str() + '\n';
}

// ---- breakdown ----

std::string toText(const BreakdownReport& r) {
    std::string out = "Ingredient\tGrams";
    for (const auto& n : r.nutrients)
        out += '\t' + (n.name ? *n.name : "Nutrient " + std::to_string(n.number));
    out += '\n';
    for (const auto& i : r.ingredients) {
        out += i.name + '\t';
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
    JsonWriter j;
    j.beginObject().key("r_id").integer(r.recipe).key("nutrients").beginArray();
    for (const auto& n : r.nutrients)
        j.beginObject()
            .key("nutr_no")
            .integer(n.number)
            .key("name")
            .optional(n.name)
            .key("units")
            .optional(n.units)
            .endObject();
    j.endArray().key("ingredients").beginArray();
    for (const auto& i : r.ingredients) {
        j.beginObject().key("name").text(i.name).key("ndb_no").optional(i.food);
        if (i.food) {
            j.key("grams").number(i.grams).key("shares").beginMap();
            for (std::size_t k = 0; k < r.nutrients.size(); ++k)
                j.key(std::to_string(r.nutrients[k].number))
                    .optional(i.shares[k], Precision::Single);
            j.endObject();
        }
        j.endObject();
    }
    j.endArray().key("total").beginObject().key("grams").number(r.linkedGrams);
    j.key("nutrients").beginMap();
    for (std::size_t k = 0; k < r.nutrients.size(); ++k)
        j.key(std::to_string(r.nutrients[k].number)).optional(r.totals[k], Precision::Single);
    j.endObject().endObject();
    j.key("ingredient_count").integer(r.ingredientCount).key("unlinked").integer(r.unlinked);
    j.endObject();
    return j.str() + '\n';
}

int writeOutput(const std::string& output) {
    std::cout << output;
    return 0;
}

} // namespace cli
