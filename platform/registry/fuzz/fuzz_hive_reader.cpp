// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as a hive file or an import file must read to an answer (a tree or a
// line-numbered error), never a crash or hang; a tree that was read must be written and read back
// to the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hive.h"

using namespace registry::detail;

namespace {

std::string roundTrip(const std::string& text, RegText kind, bool* ok) {
    *ok = false;
    try {
        std::vector<Section> sections = parseRegText(text, kind);
        Key root;
        root.name = rootName(Root::LocalMachine);
        applySections(root, Root::LocalMachine, sections);
        *ok = true;
        return regFileText(root, root.name);
    } catch (const ParseError&) {
        return {};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (RegText kind : {RegText::Hive, RegText::Import}) {
        bool ok = false;
        const std::string written = roundTrip(input, kind, &ok);
        if (!ok) continue;
        bool again = false;
        if (roundTrip(written, RegText::Hive, &again) != written || !again) std::abort();
    }
    return 0;
}
