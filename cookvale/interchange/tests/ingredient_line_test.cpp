// SPDX-License-Identifier: MIT
#include "interchange/ingredient_line.h"
#include "testsupport/case_name.h"

#include <gtest/gtest.h>

namespace cookvale {
namespace {

struct LineCase {
    const char* line;
    float quantity;
    const char* unit;
    const char* name;
};

class IngredientLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(IngredientLine, SplitsQuantityUnitAndName) {
    const LineCase& c = GetParam();
    IngredientT ing = ParseIngredientLine(c.line);
    EXPECT_FLOAT_EQ(ing.quantity, c.quantity) << c.line;
    EXPECT_EQ(ing.unit, c.unit) << c.line;
    EXPECT_EQ(ing.name, c.name) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, IngredientLine,
    ::testing::Values(LineCase{"1 1/2 c flour", 1.5f, "cup", "flour"},
                      LineCase{"\xC2\xBD cup sugar", 0.5f, "cup", "sugar"},
                      LineCase{"1\xC2\xBD cups milk", 1.5f, "cup", "milk"},
                      LineCase{"1 \xC2\xBC tsp salt", 1.25f, "tsp", "salt"},
                      LineCase{"2-3 tbsp oil", 2.0f, "tbsp", "oil"},
                      LineCase{"2 to 3 Tablespoons olive oil", 2.0f, "tbsp", "olive oil"},
                      LineCase{"1-1/2 lbs beef", 1.5f, "lb", "beef"},
                      LineCase{"1 (14 oz) can tomatoes", 1.0f, "can", "tomatoes (14 oz)"},
                      LineCase{"salt to taste", 0.0f, "", "salt to taste"},
                      LineCase{"200g butter", 200.0f, "g", "butter"},
                      LineCase{"0.5 kg potatoes", 0.5f, "kg", "potatoes"},
                      LineCase{"1,5 l stock", 1.5f, "l", "stock"},
                      LineCase{"1 onion, finely chopped", 1.0f, "", "onion, finely chopped"},
                      LineCase{"2 cloves garlic, minced", 2.0f, "clove", "garlic, minced"},
                      LineCase{"1 T. butter", 1.0f, "tbsp", "butter"},
                      LineCase{"1 t vanilla", 1.0f, "tsp", "vanilla"},
                      LineCase{"3 fl oz cream", 3.0f, "fl oz", "cream"},
                      LineCase{"1 cup of rice", 1.0f, "cup", "rice"},
                      LineCase{"1/3 cup water", 1.0f / 3, "cup", "water"},
                      LineCase{"  4 large eggs  ", 4.0f, "", "large eggs"},
                      LineCase{"Tomatoes", 0.0f, "", "Tomatoes"},
                      LineCase{"1/0 cup nothing", 1.0f, "", "/0 cup nothing"}),
    [](const auto& p) { return testsupport::caseName(p.param.line, p.index); });

} // namespace
} // namespace cookvale
