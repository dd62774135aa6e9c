// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as an RPF file must read to an answer, never a crash or hang.
#include "interchange/recipe_file.h"
#include "store/userprompt.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    cookvale::RecipeT recipe;
    cookvale::SilentPrompt prompt(false);
    cookvale::ReadRecipeFile(in, recipe, prompt);
    return 0;
}
