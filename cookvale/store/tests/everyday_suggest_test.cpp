// SPDX-License-Identifier: MIT
// Suggestions on the shipped food data for forty ingredient lines of everyday recipes, each with
// the food (or the equivalent foods) and the grams a careful cook would choose.
#include "store/suggest.h"

#include "db/sqlite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Line {
    const char* name;
    double quantity;
    const char* unit;
    std::set<std::int64_t> foods; // nutritionally equivalent entries a cook may take alike
    double grams;
};

const Line kLines[] = {
    {"all-purpose flour", 2, "cup", {20081, 20581}, 250},
    {"sugar", 1, "cup", {19335}, 200},
    {"eggs", 2, "", {1123}, 100},
    {"milk", 1, "cup", {1077}, 244},
    {"butter", 2, "tbsp", {1001}, 28.4},
    {"salt", 1, "tsp", {2047}, 6},
    {"baking soda", 1, "tsp", {18372}, 4.6},
    {"baking powder", 2, "tsp", {18369, 18370}, 9.2},
    {"olive oil", 1, "tbsp", {4053}, 13.5},
    {"chopped onion", 1, "cup", {11282}, 160},
    {"white rice", 1, "cup", {20044}, 185},
    {"honey", 1, "tbsp", {19296}, 21},
    {"brown sugar", 1, "cup", {19334}, 220},
    {"vanilla extract", 1, "tsp", {2050}, 4.2},
    {"water", 1, "cup", {14411, 14555}, 237},
    {"soy sauce", 1, "tbsp", {16123}, 16},
    {"spinach", 100, "g", {11457}, 100},
    {"rolled oats", 1, "cup", {8120}, 81},
    {"milk", 250, "ml", {1077}, 258},
    {"canola oil", 1, "tbsp", {4582}, 14},
    {"chopped walnuts", 0.5, "cup", {12155}, 58.5},
    {"ground cinnamon", 1, "tsp", {2010}, 2.6},
    {"black pepper", 1, "tsp", {2030}, 2.3},
    {"sour cream", 1, "cup", {1056}, 230},
    {"mayonnaise", 1, "tbsp", {4025}, 13.8},
    {"grated parmesan cheese", 1, "oz", {1032, 1033}, 28.35},
    {"frozen peas", 1, "cup", {11312}, 134},
    {"white bread", 2, "slices", {18069}, 58},
    {"blueberries", 1, "cup", {9050}, 148},
    {"lemon juice", 2, "tbsp", {9152}, 30.5},
    {"chicken breast", 1, "lb", {5062}, 453.6},
    {"unsweetened cocoa powder", 3, "tbsp", {19165}, 16.2},
    {"cornstarch", 2, "tbsp", {20027}, 16},
    {"maple syrup", 2, "tbsp", {19353}, 40},
    {"chopped tomatoes", 1, "cup", {11529}, 180},
    {"sliced bananas", 1, "cup", {9040}, 150},
    {"chopped broccoli", 2, "cups", {11090}, 182},
    {"chopped celery", 1, "cup", {11143}, 101},
    {"powdered sugar", 1, "cup", {19336}, 120},
    {"cheddar cheese", 4, "ounces", {1009}, 113.4},
};

TEST(EverydaySuggestions, PickTheFoodAndGramsACarefulCookWould) {
    const auto file = std::filesystem::path(SHIPPED_DATA_DIR) / "cookvale.db";
    db::Connection conn(file.string(), db::Connection::Mode::ReadOnly);
    cookvale::FoodSuggester suggester(conn);

    int best = 0, topThree = 0;
    std::ostringstream misses;
    for (const Line& l : kLines) {
        cookvale::IngredientLine line{l.name, l.quantity, l.unit};
        auto found = suggester.suggest(line, 3);
        auto right = [&](const cookvale::FoodSuggestion& s) { return l.foods.count(s.food) > 0; };
        if (!found.empty() && right(found.front())) {
            ++best;
            SCOPED_TRACE(l.name);
            ASSERT_TRUE(found.front().grams.has_value());
            EXPECT_NEAR(*found.front().grams, l.grams, 0.05 * l.grams);
        } else {
            misses << "  " << l.name << ": "
                   << (found.empty() ? "nothing" : found.front().description) << '\n';
        }
        if (std::any_of(found.begin(), found.end(), right)) ++topThree;
    }
    std::cout << "best " << best << " of 40, top three " << topThree << " of 40\n" << misses.str();
    EXPECT_GE(best, 30) << misses.str();
    EXPECT_GE(topThree, 36) << misses.str();
}

} // namespace
