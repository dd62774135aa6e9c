// SPDX-License-Identifier: MIT
// What the listing commands find, as data: the commands fill these, output.h writes them as
// the tool's tab-separated text or as JSON. A cell keeps the stored value (for JSON) beside the
// text the program shows for it (for the text output, which scripts already read).
#pragma once

#include "db/value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct Cell {
    db::Value value;
    std::string text;
};

// foods and recipes: a number and a name a row. Every food is thousands of rows: the list
// hands them to the writer as they are read, kept nowhere.
using ListRowVisitor = std::function<void(std::int64_t id, std::string_view name)>;
using ListRows = std::function<void(const ListRowVisitor&)>;
struct FoodList {
    ListRows rows;
};
struct RecipeList {
    ListRows rows;
};

// food NDB_No: its measures, then its nutrients per 100 g and per the chosen measure.
struct FoodReport {
    struct Measure {
        std::string description;
        double gramsPerUnit = 0.0;
    };
    struct Nutrient {
        std::int64_t number = 0; // Nutr_No
        std::string name, units;
        Cell per100g, perMeasure;
    };
    std::int64_t food = 0;
    std::string name;
    std::optional<int> measure; // numbered from 1; none when the food has no measures
    double amount = 1.0;
    double grams = 0.0; // behind the per-measure values
    std::vector<Measure> measures;
    std::vector<Nutrient> nutrients;
};

// recipe R_ID and calc R_ID: the recipe's fields, types, ingredients and nutrient totals.
struct RecipeReport {
    struct Field {
        std::string name; // as stored ("Recipe Name")
        Cell cell;
    };
    struct Ingredient {
        Cell quantity, grams;
        std::string unit, name, foodName;
        std::optional<std::int64_t> food; // none: not linked
    };
    struct Nutrient {
        std::int64_t number = 0;
        std::string name, units;
        Cell total, perServe;
        std::optional<double> per100g;
    };
    std::vector<Field> fields;
    std::vector<std::string> types;
    std::vector<Ingredient> ingredients;
    int ingredientCount = 0, unlinked = 0;
    double linkedGrams = 0.0;
    std::string completenessText; // empty when every ingredient is linked
    std::vector<Nutrient> nutrients;
};

// suggest LINE: the line as read and the foods ranked for it.
struct SuggestReport {
    struct Food {
        std::int64_t food = 0;
        std::string description, amountText, measure, why;
        std::optional<double> grams;
        bool sure = false;
    };
    double quantity = 0.0;
    std::string unit, name;
    std::vector<Food> foods;
};

// breakdown R_ID: each ingredient's grams and share of the chosen nutrients, and the totals.
struct BreakdownReport {
    struct Nutrient {
        int number = 0;
        std::optional<std::string> name, units; // none: no such nutrient
    };
    struct Ingredient {
        std::string name;
        std::optional<std::int64_t> food;
        double grams = 0.0;
        std::vector<std::optional<double>> shares; // 0..1, one per nutrient
    };
    std::int64_t recipe = 0;
    std::vector<Nutrient> nutrients;
    std::vector<Ingredient> ingredients;
    double linkedGrams = 0.0;
    std::vector<std::optional<double>> totals; // one per nutrient
    int ingredientCount = 0, unlinked = 0;
    std::string completenessText;
};

} // namespace cli
