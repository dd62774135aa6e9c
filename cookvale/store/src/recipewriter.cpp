// SPDX-License-Identifier: MIT
#include "recipewriter.h"

#include "store/Databaserecipes.h"
#include "store/limits.h"
#include "store/numbers.h"

#include "db/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace cookvale {

namespace {

// A null reads as empty text, so a refusal can still be built for an ingredient with no name.
std::string textOf(const db::Value& v) {
    return v.isNull() ? std::string() : v.asText();
}

} // namespace

std::string linkRefusal(double quantity, bool inGrams, double grams) {
    // The quantity is checked first and is named "Grams" when the link is by gram. With a valid
    // quantity and grams of NaN, the refusal names "Grams" for the weight.
    if (!isAmount(quantity)) return amountRefusal(inGrams ? "Grams" : "Quantity", quantity);
    if (!isAmount(grams)) return amountRefusal("Grams", grams);
    return {};
}

RecipeWriter::RecipeWriter(db::Database& db) : db_(db), c_(db.connection()) {}

// Each slot is prepared once and then reused. tryReset runs on every call, so each use starts the
// statement from its first step.
db::Statement& RecipeWriter::statement(db::Statement*& slot, const char* sql) {
    if (!slot) slot = &db_.prepared(sql);
    slot->tryReset();
    return *slot;
}

// Lengths are cached per table and field, compared as text. A field that is not found, or that has
// no declared length, caches 0, which lengthRefusal reads as no limit.
int RecipeWriter::maxLength(const char* table, const char* field) {
    for (const Length& l : lengths_)
        if (std::strcmp(l.table, table) == 0 && std::strcmp(l.field, field) == 0) return l.max;
    int max = 0;
    for (const auto& col : db_.columns(table))
        if (col.name == field) max = col.maxLength;
    lengths_.push_back({table, field, max});
    return max;
}

std::string RecipeWriter::lengthRefusal(const char* table, const char* field, const db::Value& v) {
    if (!v.isText()) return {};
    const int max = maxLength(table, field);
    if (max <= 0) return {};
    // The length is counted in UTF-8 characters, not bytes. With a limit of 5, the five-letter
    // "crème" takes 6 bytes and still fits.
    const std::size_t n = db::utf8Length(v.asText());
    if (n <= static_cast<std::size_t>(max)) return {};
    return "Field '" + std::string(field) + "' holds at most " + std::to_string(max) +
           " characters; the value has " + std::to_string(n);
}

std::string RecipeWriter::refusal(const RecipeRecord& r, RecipeRoad road, bool linkedBefore) {
    const bool file = road == RecipeRoad::File;
    // A null amount counts as 0. A value from a file may also be -1, its mark of an empty number.
    auto amount = [&](const db::Value& v) {
        const double d = v.isNull() ? 0.0 : v.asDouble();
        return isAmount(d) || (file && d == -1.0);
    };
    auto number = [](const db::Value& v) { return v.isNull() ? 0.0 : v.asDouble(); };
    // Amounts first, in the order the recipe lists them; a file's numbers are then named by
    // what they are, the wizard's by the ingredient the user sees.
    for (const auto& ing : r.ingredients) {
        std::string why;
        if (!amount(ing.quantity))
            why = file ? amountRefusal("Quantity of " + textOf(ing.name), number(ing.quantity))
                       : amountRefusal("Quantity", number(ing.quantity));
        else if (!ing.food.isNull())
            why = linkRefusal(number(ing.linkQuantity), !ing.byGram.isNull() && ing.byGram.asBool(),
                              number(ing.grams));
        // On the wizard road the ingredient's name is prefixed, as in "apples: Quantity ...". On
        // the file road the name is already inside the message.
        if (!why.empty()) return file ? why : textOf(ing.name) + ": " + why;
    }
    // Totals are stored as given when write() keeps them (no linked ingredient, now or before):
    // typed in the wizard or read from a file, they are held to the limit of the box a total is
    // typed in, named by their nutrient. Otherwise the linked ingredients' sums replace them.
    const bool linked = std::any_of(r.ingredients.begin(), r.ingredients.end(),
                                    [](const auto& ing) { return !ing.food.isNull(); });
    // Totals are checked only when write() would keep them as given, under the same condition
    // write() uses. Otherwise they are about to be replaced by sums.
    if (!linked && !linkedBefore) {
        for (const auto& t : r.totals) {
            const double v = number(t.value);
            if (file && v == -1.0) continue; // the file's mark of an empty number
            if (!withinLimit(v, kRecipeNutrientLimit))
                return t.description + ": " +
                       limitRefusal(kNutrientValueName, v, kRecipeNutrientLimit);
        }
    }
    // Serves, preparation and cooking times are refused only when they are NaN or infinite. A null
    // passes.
    for (const db::Value* v : {&r.serves, &r.prepTime, &r.cookTime})
        if (!v->isNull() && !std::isfinite(v->asDouble()))
            return amountRefusal("Number", v->asDouble());
    const std::pair<const char*, const db::Value*> texts[] = {{"Recipe Name", &r.name},
                                                              {"Author", &r.author},
                                                              {"Source", &r.source},
                                                              {"Web Page Name", &r.webName},
                                                              {"Web Page Link", &r.webLink}};
    // Texts are checked after all numbers, recipe fields before ingredient fields, and the first
    // text that is too long is the refusal returned.
    for (const auto& [field, v] : texts)
        if (auto why = lengthRefusal("Recipe_Des", field, *v); !why.empty()) return why;
    for (const auto& ing : r.ingredients) {
        for (const auto& [field, v] :
             {std::pair{"Ingredient Name", &ing.name}, std::pair{"Unit", &ing.unit}})
            if (auto why = lengthRefusal("Recipe_Ingredients", field, *v); !why.empty()) return why;
    }
    return {};
}

void RecipeWriter::insert(db::Statement& st, const char* table) {
    st.run();
    // The connection's last inserted rowid is the row this statement just added, so the cursors
    // are told of exactly that row.
    db_.noteWrite(table, c_.lastInsertRowid());
}

// Deletes the rows of one recipe from a table, each noted, so that the cursors showing them
// drop them without reading their tables again.
void RecipeWriter::deleteOf(const char* table, const char* keyColumn, db::Statement*& select,
                            db::Statement*& drop, std::int64_t rId) {
    // The table name is quoted but keyColumn is put in as given. Each table has its own pair of
    // statement slots, so a kept statement always matches its SQL.
    const std::string t = db::Database::quote(table);
    std::vector<std::int64_t> rows;
    db::Statement& s = statement(
        select, ("SELECT " + std::string(keyColumn) + " FROM " + t + " WHERE R_ID = ?").c_str());
    s.bind(1, db::Value(rId));
    while (s.step()) rows.push_back(s.getInt(0));
    if (rows.empty()) return;
    db::Statement& d = statement(drop, ("DELETE FROM " + t + " WHERE R_ID = ?").c_str());
    d.bind(1, db::Value(rId));
    d.run();
    for (std::int64_t row : rows) db_.noteWrite(table, row);
}

void RecipeWriter::write(const RecipeRecord& r, bool replace, bool linkedBefore) {
    const db::Value id(r.id);
    // Replacing updates the recipe row in place and deletes its children. The children are then
    // inserted anew below, in the record's order, the same as for a new recipe.
    if (replace) {
        db::Statement& u = statement(updateRecipe_, R"(UPDATE Recipe_Des SET "Recipe Name" = ?,
            Cuisine_ID = ?, "Preperation Time" = ?, "Cooking Time" = ?, "Number of Serves" = ?,
            Procedures = ?, Author = ?, Source = ?, "Web Page Name" = ?, "Web Page Link" = ?
            WHERE R_ID = ?)");
        u.bindAll(r.name, r.cuisine, r.prepTime, r.cookTime, r.serves, r.procedures, r.author,
                  r.source, r.webName, r.webLink, id)
            .run();
        db_.noteWrite("Recipe_Des", r.id);
        deleteOf("Recipe_DesAndTypes", "ID", typesOf_, dropTypes_, r.id);
        deleteOf("Recipe_Ingredients", "R_ING_ID", ingredientsOf_, dropIngredients_, r.id);
        deleteOf("Recipe_NUT_DATA", "ID", totalsOf_, dropTotals_, r.id);
    }
    for (const db::Value& type : r.types) {
        db::Statement& s =
            statement(insertType_, "INSERT INTO Recipe_DesAndTypes (RTYPE_ID, R_ID) VALUES (?, ?)");
        s.bindAll(type, id);
        insert(s, "Recipe_DesAndTypes");
    }
    bool linked = false;
    for (const auto& ing : r.ingredients) {
        db::Statement& s = statement(insertIngredient_, R"(INSERT INTO Recipe_Ingredients
            ("Ingredient Name", R_ID, Quantity, Unit, NDB_No, NDB_ByGram, NDB_Quantity,
             NDB_Weight_ID, WeightInGram) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?))");
        s.bindAll(ing.name, id, ing.quantity, ing.unit, ing.food, ing.byGram, ing.linkQuantity,
                  ing.weightId, ing.grams);
        insert(s, "Recipe_Ingredients");
        // This is true once any ingredient carries a food. It decides whether totals are summed
        // from links or stored as given.
        linked = linked || !ing.food.isNull();
    }
    if (linked || linkedBefore) {
        // Totals follow the ingredients as stored; a recipe that never had a link keeps the
        // totals given for it.
        storeTotals(r.id);
    } else {
        // Totals given with a -1 value from a file are stored as given; refusal() only skips them
        // in its limit check.
        for (const auto& t : r.totals) {
            db::Statement& s =
                statement(insertTotal_,
                          "INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) VALUES (?, ?, ?)");
            s.bindAll(id, t.number, t.value);
            insert(s, "Recipe_NUT_DATA");
        }
    }
    // The recipe row goes last, as the name indexes then join the transaction only at its end:
    // every statement after it would work on them too.
    if (!replace) {
        db::Statement& s = statement(insertRecipe_, R"(INSERT INTO Recipe_Des (R_ID, "Recipe Name",
            Cuisine_ID, "Preperation Time", "Cooking Time", "Number of Serves", Procedures, Author,
            Source, "Web Page Name", "Web Page Link") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
        s.bindAll(id, r.name, r.cuisine, r.prepTime, r.cookTime, r.serves, r.procedures, r.author,
                  r.source, r.webName, r.webLink);
        insert(s, "Recipe_Des");
    }
}

// A null link clears all five link columns. Otherwise the link is set, and a missing weightId
// leaves the row's NDB_Weight_ID as it was through coalesce. The row is noted either way.
void RecipeWriter::link(std::int64_t ingredientRow, const IngredientLink* l) {
    if (!l) {
        db::Statement& s = statement(clearLink_, R"(UPDATE Recipe_Ingredients SET NDB_No = NULL,
            NDB_Quantity = NULL, NDB_ByGram = NULL, NDB_Weight_ID = NULL, WeightInGram = NULL
            WHERE R_ING_ID = ?)");
        s.bind(1, db::Value(ingredientRow));
        s.run();
    } else {
        db::Statement& s = statement(setLink_, R"(UPDATE Recipe_Ingredients SET NDB_No = ?,
            NDB_Quantity = ?, NDB_ByGram = ?, WeightInGram = ?,
            NDB_Weight_ID = coalesce(?, NDB_Weight_ID) WHERE R_ING_ID = ?)");
        db::Value weightId; // NULL keeps the measure the row has
        // The weight id is bound as a double.
        if (l->weightId) weightId = db::Value(static_cast<double>(*l->weightId));
        s.bindAll(l->food, l->quantity, l->inGrams, l->grams, weightId, ingredientRow);
        s.run();
    }
    db_.noteWrite("Recipe_Ingredients", ingredientRow);
}

// Each linked ingredient contributes every nutrient value of its food, scaled by its grams divided
// by 100. For example, 250 g of a food with 4.0 of a nutrient adds 10.0. A null weight or value
// counts as 0.
void RecipeWriter::storeTotals(std::int64_t rId) {
    db::Statement& ing =
        statement(linkedIngredients_, "SELECT NDB_No, WeightInGram FROM Recipe_Ingredients "
                                      "WHERE R_ID = ? AND NDB_No IS NOT NULL ORDER BY R_ING_ID");
    ing.bind(1, db::Value(rId));
    db::Statement& nut = statement(foodValues_, "SELECT Nutr_No, Nutr_Val FROM NUT_DATA "
                                                "WHERE NDB_No = ? ORDER BY NDB_No, Nutr_No");
    // Summed as the wizard's calculation sums them, so either way a recipe gets the same
    // figures: each amount and every running sum in single precision, nutrients in the order
    // they are first met.
    std::vector<std::pair<std::int64_t, float>> totals;
    while (ing.step()) {
        const long double grams = ing.isNull(1) ? 0.0L : ing.getDouble(1);
        // The food statement finished its last run, so it is reset before being bound to the next
        // food, while the ingredient statement stays in its own run.
        nut.reset();
        nut.bind(1, db::Value(ing.getInt(0)));
        while (nut.step()) {
            const std::int64_t number = nut.getInt(0);
            const long double val = nut.isNull(1) ? 0.0L : nut.getDouble(1);
            const float v = static_cast<float>(val * grams * 0.01L);
            // A linear search keeps the nutrients in the order they are first met. A recipe's
            // totals are few, so the search stays short.
            auto it = std::find_if(totals.begin(), totals.end(),
                                   [&](const auto& t) { return t.first == number; });
            if (it != totals.end())
                it->second = it->second + v;
            else
                totals.emplace_back(number, v);
        }
    }
    // The old totals are deleted only after the sums are read. A recipe whose ingredients are no
    // longer linked ends with no totals at all.
    deleteOf("Recipe_NUT_DATA", "ID", totalsOf_, dropTotals_, rId);
    for (const auto& [number, total] : totals) {
        db::Statement& s = statement(
            insertTotal_, "INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) VALUES (?, ?, ?)");
        s.bindAll(rId, number, static_cast<double>(total));
        insert(s, "Recipe_NUT_DATA");
    }
}

} // namespace cookvale
