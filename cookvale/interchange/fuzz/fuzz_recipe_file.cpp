// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as an RPF file must read to an answer, never a crash or hang.
#include "interchange/recipe_file.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {
class SilentPrompt : public cookvale::UserPrompt {
public:
    void tell(const std::string&) override {}
    bool askYesNo(const std::string&, const std::string&) override { return false; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    cookvale::RecipeT recipe;
    SilentPrompt prompt;
    cookvale::ReadRecipeFile(in, recipe, prompt);
    return 0;
}
