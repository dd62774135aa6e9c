// SPDX-License-Identifier: MIT
#include "db/collation.h"
#include "db/sqlite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

struct Case {
    const char* a;
    const char* b;
    int order; // of a against b
    const char* why;
};

const Case kCases[] = {
    {"\u00c9minc\u00e9", "Eggs", 1, "an accented capital sorts as its letter"},
    {"\u00c9minc\u00e9", "Fish", -1, "not after every unaccented name"},
    {"\u00d6lm\u00fchle", "Oats", 1, "an umlaut sorts as its vowel"},
    {"\u00d6lm\u00fchle", "Onions", -1, "an umlaut sorts as its vowel"},
    {"BURGER KING", "Babyfood", 1, "case does not count"},
    {"\u0141oso\u015b", "Zwieback", -1, "Latin Extended-A letters fold too"},
    {"Stra\u00dfe", "Strast", -1, "sharp s reads as two letters"},
    {"\u00c6bleskiver", "Af", -1, "a ligature reads as its two letters"},
    {"\u00e6bleskiver", "AEble", 1, "a ligature reads as its two letters"},
    {"apple", "APPLE", 1, "names alike but for case keep one order, by their bytes"},
    {"Emince", "\u00c9minc\u00e9", -1,
     "names alike but for accents keep one order, by their bytes"},
    {"Stra\u00dfe", "Strasse", 1, "alike when folded: by their bytes"},
    {"same", "same", 0, "only the same text is equal"},
    {"", "a", -1, "the empty text comes first"},
    {"a b", "a, b", -1, "other characters keep their code point order"},
    {"\u03a9mega", "Zeta", 1, "letters of other scripts keep their code point"},
    {"\xff", "\u00e9", 1, "a byte that is not UTF-8 sorts after every character"},
    {"a\xc3", "a", 1, "a cut sequence is a character of its own"},
    {"a\xc3(", "a\xc3\xa9", 1, "a bad continuation is a character of its own"},
    {"caf\u00e9 au lait", "caf\u00e8 noir", -1,
     "a shared first byte of two letters is no shared letter"},
    {"caf\u00e9", "caf\u00e8", 1, "alike when folded after a shared beginning: by their bytes"},
    {"a\xc3", "a\xc3\xa9", 1, "a cut sequence at the end of a shared beginning stays a character"},
    {"x\u00c6b", "xaec", -1, "a ligature after a shared beginning reads as its two letters"},
};

TEST(FoldCollation, OrdersNamesAsAPersonReads) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b + ": " + c.why);
        EXPECT_EQ(sign(db::compareFolded(c.a, c.b)), c.order);
        EXPECT_EQ(sign(db::compareFolded(c.b, c.a)), -c.order);
    }
}

TEST(FoldCollation, EveryConnectionSortsByIt) {
    db::Connection c(":memory:", db::Connection::Mode::Create);
    c.exec("CREATE TABLE t (name TEXT);"
           "INSERT INTO t VALUES ('Oats'), ('\u00d6lm\u00fchle'), ('eggs'), ('\u00c9minc\u00e9'), "
           "('Fish'), ('Onions');");
    db::Statement st(c,
                     std::string("SELECT name FROM t ORDER BY name COLLATE ") + db::kFoldCollation);
    std::vector<std::string> names;
    while (st.step()) names.push_back(st.getText(0));
    EXPECT_EQ(names, (std::vector<std::string>{"eggs", "\u00c9minc\u00e9", "Fish", "Oats",
                                               "\u00d6lm\u00fchle", "Onions"}));
}

} // namespace
