// SPDX-License-Identifier: MIT
// The small text helpers every reader of a recipe file leans on: the blanks around a field and
// a case-blind comparison's lower case, the same whatever the process locale.
#include "text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace cookvale;

struct TextCase {
    const char* name;
    std::string in, trimmed, lowered;
};
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class TextHelpers : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextHelpers, TrimBlanksAndLowerAscii) {
    const auto& c = GetParam();
    EXPECT_EQ(text::trimBlanks(c.in), c.trimmed);
    EXPECT_EQ(text::lowerAscii(c.in), c.lowered);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TextHelpers,
    ::testing::Values(
        TextCase{"Empty", "", "", ""}, TextCase{"OnlyBlanks", " \t \r", "", " \t \r"},
        TextCase{"SpacesAndTabsAround", " \tServes: 4\t ", "Serves: 4", " \tserves: 4\t "},
        // A DOS line's CR goes at the end; a leading one is no blank.
        TextCase{"TrailingCarriageReturn", "MMMMM\r", "MMMMM", "mmmmm\r"},
        TextCase{"LeadingCarriageReturnStays", "\rTitle", "\rTitle", "\rtitle"},
        TextCase{"InnerBlanksStay", "2  Cups\tFlour", "2  Cups\tFlour", "2  cups\tflour"},
        // Bytes beyond ASCII (UTF-8 of "CRÈME") are left as they are.
        TextCase{"BeyondAscii", "CR\xC3\x88ME", "CR\xC3\x88ME", "cr\xC3\x88me"}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
