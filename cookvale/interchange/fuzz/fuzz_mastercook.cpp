// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as a MasterCook text export and as its XML export must read to
// an answer, never a crash or hang.
#include "interchange/recipe_sources.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = cookvale::DecodeText(bytes);
    cookvale::ReadMasterCookText(text);
    cookvale::ReadMasterCookXml(text);
    return 0;
}
