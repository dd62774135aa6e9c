// SPDX-License-Identifier: MIT
// Suggestions on the shipped food data for nine sets of everyday ingredient lines, each line with
// the food (or the equivalent foods) and the grams a careful cook would choose: forty lines given
// as quantity, unit and name, fifty whole lines read as an import reads them, sixty whole lines
// written for developing the ranking, eighty-six more written for its third round, seventy-four
// more for its fourth (other and regional names, two foods in a line, counts with no size),
// eighty-five more for its fifth (everyday and regional words, counts of many kinds, sized cans
// and packets, cooking states, foods of other kitchens), and
// three sets of fifty whole lines kept apart from the ranking's development (the second and third
// written later, each by a developer who has not worked on the ranking). Four figures are measured on each:
// the right food first, the right food among the first three, the right grams, and links called
// sure that are right.
#include "store/suggest.h"

#include "db/sqlite.h"
#include "interchange/ingredient_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Line {
    std::string text; // as the report names it
    cookvale::IngredientLine line;
    std::set<std::int64_t> foods; // nutritionally equivalent entries a cook may take alike
    std::optional<double> grams;  // none: the line has no right weight ("to taste")
};

struct Given {
    const char* name;
    double quantity;
    const char* unit;
    std::set<std::int64_t> foods;
    double grams;
};

const Given kFortyLines[] = {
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

std::vector<Line> fortyLines() {
    std::vector<Line> out;
    for (const Given& g : kFortyLines)
        out.push_back({std::string(g.name) + " (" + std::to_string(g.quantity) + " " + g.unit + ")",
                       {g.name, g.quantity, g.unit},
                       g.foods,
                       g.grams});
    return out;
}

// Whole lines: "line<TAB>foods<TAB>grams", foods separated by commas, grams empty when the line
// has no right weight; each line is read as an import reads it.
std::vector<Line> wholeLines(const char* file) {
    std::ifstream in(std::filesystem::path(TEST_DATA_DIR) / file);
    std::vector<Line> out;
    std::string row;
    while (std::getline(in, row)) {
        if (row.empty() || row[0] == '#') continue;
        std::istringstream fields(row);
        std::string text, foods, grams;
        std::getline(fields, text, '\t');
        std::getline(fields, foods, '\t');
        std::getline(fields, grams, '\t');
        Line l;
        l.text = text;
        const auto parsed = cookvale::ParseIngredientLine(text);
        l.line = {parsed.name, parsed.quantity, parsed.unit};
        std::istringstream ids(foods);
        for (std::string id; std::getline(ids, id, ',');) l.foods.insert(std::stoll(id));
        if (!grams.empty()) l.grams = std::stod(grams);
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<Line> fiftyLines() {
    return wholeLines("everyday_lines.tsv");
}
std::vector<Line> developmentLines() {
    return wholeLines("development_lines.tsv");
}
std::vector<Line> thirdRoundLines() {
    return wholeLines("third_round_lines.tsv");
}
std::vector<Line> fourthRoundLines() {
    return wholeLines("fourth_round_lines.tsv");
}
std::vector<Line> fifthRoundLines() {
    return wholeLines("fifth_round_lines.tsv");
}
std::vector<Line> heldOutLines() {
    return wholeLines("held_out_lines.tsv");
}
std::vector<Line> secondHeldOutLines() {
    return wholeLines("held_out_2_lines.tsv");
}

std::vector<Line> thirdHeldOutLines() {
    return wholeLines("held_out_3_lines.tsv");
}

struct Figures {
    int lines = 0, best = 0, topThree = 0;
    int weighed = 0, gramsRight = 0; // lines with a right weight; of them, first suggestion right
    int sure = 0, sureRight = 0;
    std::string misses;

    double share(int n, int of) const { return of == 0 ? 1.0 : static_cast<double>(n) / of; }
};

Figures measure(const std::vector<Line>& lines) {
    const auto file = std::filesystem::path(SHIPPED_DATA_DIR) / "cookvale.db";
    db::Connection conn(file.string(), db::Connection::Mode::ReadOnly);
    cookvale::FoodSuggester suggester(conn);
    Figures f;
    std::ostringstream misses;
    for (const Line& l : lines) {
        ++f.lines;
        auto found = suggester.suggest(l.line, 3);
        auto right = [&](const cookvale::FoodSuggestion& s) { return l.foods.count(s.food) > 0; };
        const bool first = !found.empty() && right(found.front());
        const bool gramsOk = first && l.grams && found.front().grams &&
                             std::abs(*found.front().grams - *l.grams) <= 0.05 * *l.grams;
        f.best += first;
        f.topThree += std::any_of(found.begin(), found.end(), right);
        if (l.grams) {
            ++f.weighed;
            f.gramsRight += gramsOk;
        }
        const bool sure = !found.empty() && found.front().confident;
        if (sure) {
            ++f.sure;
            f.sureRight += first && gramsOk;
        }
        if (std::getenv("SUGGEST_VERBOSE")) {
            std::cout << (first ? "  ok " : "  -- ") << (sure ? "sure " : "     ") << l.text
                      << '\n';
            for (const auto& s : found)
                std::cout << "        " << s.score << " " << s.description << " | " << s.why
                          << '\n';
        }
        if (!first || (l.grams && !gramsOk) || (sure && !gramsOk)) {
            misses << "  " << l.text << ": "
                   << (found.empty()
                           ? std::string("nothing")
                           : found.front().description + " — " + found.front().amountText(l.line))
                   << (sure ? " [sure]" : "") << '\n';
        }
    }
    f.misses = misses.str();
    return f;
}

// The least share of lines each figure must reach: what was last measured on each set less a
// margin of about one line, and never less than the goals on the sets the ranking was developed
// on; for each held-out set, its one measurement after the ranking's last change (for the third,
// its first measurement) less a margin, so that the test guards against getting worse without the
// set being tuned to. Their misses are not printed, so that nobody changing the ranking reads them
// by accident (SUGGEST_VERBOSE shows them).
struct Floors {
    double best, topThree, grams, sureRight;
};

struct Set {
    const char* name;
    std::vector<Line> (*lines)();
    Floors floors;
    bool heldOut;
};

class EverydaySuggestions : public ::testing::TestWithParam<Set> {};

TEST_P(EverydaySuggestions, PickTheFoodAndGramsACarefulCookWould) {
    const Figures f = measure(GetParam().lines());
    std::cout << GetParam().name << ": first " << f.best << "/" << f.lines << ", top three "
              << f.topThree << "/" << f.lines << ", grams " << f.gramsRight << "/" << f.weighed
              << ", sure right " << f.sureRight << "/" << f.sure << '\n'
              << (GetParam().heldOut && !std::getenv("SUGGEST_VERBOSE") ? "" : f.misses);
    const Floors& least = GetParam().floors;
    EXPECT_GE(f.share(f.best, f.lines), least.best);
    EXPECT_GE(f.share(f.topThree, f.lines), least.topThree);
    EXPECT_GE(f.share(f.gramsRight, f.weighed), least.grams);
    EXPECT_GE(f.share(f.sureRight, f.sure), least.sureRight);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, EverydaySuggestions,
    ::testing::Values(
        Set{"FortyGivenLines", fortyLines, Floors{0.95, 0.97, 0.95, 0.97}, false},
        Set{"FiftyWholeLines", fiftyLines, Floors{0.96, 0.97, 0.96, 0.97}, false},
        Set{"SixtyDevelopmentLines", developmentLines, Floors{0.93, 0.97, 0.93, 0.93}, false},
        Set{"ThirdRoundLines", thirdRoundLines, Floors{0.96, 0.97, 0.95, 0.95}, false},
        Set{"FourthRoundLines", fourthRoundLines, Floors{0.94, 0.97, 0.94, 0.97}, false},
        Set{"FifthRoundLines", fifthRoundLines, Floors{0.94, 0.97, 0.93, 0.97}, false},
        Set{"FiftyHeldOutLines", heldOutLines, Floors{0.96, 0.96, 0.95, 0.95}, true},
        Set{"SecondFiftyHeldOutLines", secondHeldOutLines, Floors{0.92, 0.96, 0.91, 0.94}, true},
        Set{"ThirdFiftyHeldOutLines", thirdHeldOutLines, Floors{0.94, 0.96, 0.93, 0.95}, true}),
    [](const testing::TestParamInfo<Set>& p) { return std::string(p.param.name); });

} // namespace
