// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as a MealMaster collection (and every ingredient line in it) must
// read to an answer, never a crash or hang.
#include "interchange/ingredient_line.h"
#include "interchange/recipe_sources.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    cookvale::ReadMealMaster(cookvale::DecodeText(bytes));
    std::size_t lineStart = 0;
    while (lineStart < bytes.size()) {
        std::size_t end = bytes.find('\n', lineStart);
        if (end == std::string_view::npos) end = bytes.size();
        cookvale::ParseIngredientLine(bytes.substr(lineStart, end - lineStart));
        lineStart = end + 1;
    }
    return 0;
}
