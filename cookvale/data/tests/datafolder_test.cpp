// SPDX-License-Identifier: MIT
#include "datafolder/datafolder.h"
#include "sr28.h"
#include "testsupport/temp_folder.h"

#include "db/sqlite.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace fs = std::filesystem;
using datafolder::detail::decodeWindows1252;
using datafolder::detail::shortenToFit;
using testsupport::TempFolder;

namespace {

// One ABBREV.txt record: 53 fields, NDB_No in ~~, everything else empty unless given (raw).
std::string abbrev(const std::string& ndb, const std::map<int, std::string>& fields) {
    // Builds the record field by field, joining 53 fields with ^. A given field is used raw, so
    // text fields must bring their own ~ quotes. A given field 1 or 2 also replaces the default.
    // For abbrev("35001", {}) the result is ~35001~^~SHORT~, then 51 more carets for the empty
    // fields, then CR LF.
    std::string line;
    for (int c = 1; c <= 53; ++c) {
        if (c > 1) line += '^';
        auto it = fields.find(c);
        if (it != fields.end())
            line += it->second;
        else if (c == 1)
            line += "~" + ndb + "~";
        else if (c == 2)
            line += "~SHORT~";
    }
    return line + "\r\n";
}

// Builds a 14-field FOOD_DES.txt record. Only the number, group code and description vary; the
// other fields are fixed filler. Like the ABBREV records, the line ends in CR LF.
std::string foodDes(const std::string& ndb, const std::string& group, const std::string& desc) {
    return "~" + ndb + "~^~" + group + "~^~" + desc + "~^~SHRT~^~~^~~^~Y~^~~^0^~~^6.25^4^9^4\r\n";
}

// A small source folder: our real group and nutrient lists, three foods.
struct Source {
    // Holds the four source files, which are removed together with the Source.
    TempFolder dir;
    // The contents for FOOD_DES.txt and ABBREV.txt are kept as strings, so a test can replace them
    // before writeAll puts them on disk.
    std::string foods;
    std::string abbrevText;

    Source() {
        // The group and nutrient lists are copied unchanged from the real source folder, so the
        // counts of 25 groups and 46 nutrients checked below come from those files.
        fs::copy_file(fs::path(SR28_SOURCE_DIR) / "groups.tsv", dir.path() / "groups.tsv");
        fs::copy_file(fs::path(SR28_SOURCE_DIR) / "nutrients.tsv", dir.path() / "nutrients.tsv");
        foods = foodDes("01001", "0100", "Butter, salted") +
                foodDes("09521", "0900", "Kiwifruit, \x91Zesy002\x92, raw") +
                foodDes("35001", "3500", "Acorn stew");
        // 01001: water, energy; two measures. 09521: a value in the last column, one measure
        // with a Windows-1252 letter and no gram weight. 35001: no values, no measures.
        abbrevText = abbrev("01001", {{3, "15.87"},
                                      {4, "717"},
                                      {49, "5"},
                                      {50, "~1 pat~"},
                                      {51, "227"},
                                      {52, "~.5 cup, stick~"},
                                      {53, "0"}}) +
                     abbrev("09521", {{48, "0.5"},
                                      {50, "~1 Entr\xe9"
                                           "e~"}}) +
                     abbrev("35001", {});
    }

    // Must run after any change to foods or abbrevText, because nothing reaches the folder before
    // it does.
    void writeAll() const {
        dir.write("FOOD_DES.txt", foods);
        dir.write("ABBREV.txt", abbrevText);
    }
};

// Steps once and reads column 0, so it suits only queries that yield a single row, such as
// COUNT(*).
std::int64_t count(const db::Connection& c, const std::string& sql) {
    db::Statement s(c, sql);
    s.step();
    return s.getInt(0);
}

// Returns bare file names in whatever order the directory lists them. The tests compare the result
// only against an empty list or a single name.
std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
    return out;
}

TEST(Sr28Import, FillsFoodTablesFromGoodRecords) {
    Source src;
    src.writeAll();
    TempFolder data;
    // The report is kept so the test can check which texts the import had to shorten.
    auto report = datafolder::createFromSr28(data.path(), src.dir.path());

    db::Connection c(datafolder::databasePath(data.path()).string(),
                     db::Connection::Mode::ReadOnly);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM FD_GROUP"), 25);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM NUTR_DEF"), 46);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM FOOD_DES"), 3);
    // 01001 gives water and energy, 09521 gives one value and 35001 gives none. Fields 49 to 53 of
    // 01001 add no NUT_DATA rows.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM NUT_DATA"), 3); // empty fields give no row
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM Recipe_Des"), 0);

    // NDB_No and FdGrp_Cd are stored as integers, so the codes 09521 and 0900 lose their leading
    // zeros.
    db::Statement food(c, "SELECT FdGrp_Cd, \"Desc\" FROM FOOD_DES WHERE NDB_No = 9521");
    ASSERT_TRUE(food.step());
    EXPECT_EQ(food.getInt(0), 900);
    // The two Windows-1252 quote bytes in the source come back as UTF-8 curly quotes.
    EXPECT_EQ(food.getText(1), "Kiwifruit, \u2018Zesy002\u2019, raw");

    db::Statement nut(c, "SELECT NDB_No, Nutr_No, Nutr_Val FROM NUT_DATA ORDER BY rowid");
    std::vector<std::tuple<std::int64_t, std::int64_t, double>> values;
    while (nut.step()) values.emplace_back(nut.getInt(0), nut.getInt(1), nut.getDouble(2));
    // Column 3 is Water (255), 4 Energy (208), 48 Cholesterol (601); stored in key order.
    std::vector<std::tuple<std::int64_t, std::int64_t, double>> expected = {
        {1001, 208, 717.0}, {1001, 255, 15.87}, {9521, 601, 0.5}};
    EXPECT_EQ(values, expected);

    db::Statement w(
        c, "SELECT Weight_ID, NDB_No, Amount, Msre_Desc, Gm_Wgt FROM WEIGHT ORDER BY Weight_ID");
    // nullGrams stands for a NULL Gm_Wgt, and grams is compared only when it is false.
    struct Row {
        std::int64_t id, ndb;
        double amount;
        std::string desc;
        bool nullGrams;
        double grams;
    };
    // Measures are numbered in file order. ".5 cup, stick" splits into amount 0.5 and description
    // "cup, stick". The measure for 09521 has no gram field, so its Gm_Wgt is NULL and its é
    // arrives decoded.
    std::vector<Row> expectedWeights = {
        {1, 1001, 1.0, "pat", false, 5.0},
        {2, 1001, 0.5, "cup, stick", false, 227.0},
        {3, 9521, 1.0, "Entr\u00e9e", true, 0.0},
    };
    for (const Row& e : expectedWeights) {
        ASSERT_TRUE(w.step());
        EXPECT_EQ(w.getInt(0), e.id);
        EXPECT_EQ(w.getInt(1), e.ndb);
        EXPECT_DOUBLE_EQ(w.getDouble(2), e.amount);
        EXPECT_EQ(w.getText(3), e.desc);
        EXPECT_EQ(w.isNull(4), e.nullGrams);
        if (!e.nullGrams) {
            EXPECT_DOUBLE_EQ(w.getDouble(4), e.grams);
        }
    }
    // No fourth measure may follow, since 35001 has none.
    EXPECT_FALSE(w.step());

    db::Statement units(c, "SELECT Units FROM NUTR_DEF WHERE Nutr_No = 317");
    ASSERT_TRUE(units.step());
    // The micro sign in the nutrient units arrives as UTF-8.
    EXPECT_EQ(units.getText(0), "\u00b5g");

    db::Statement pref(c, "SELECT Nutr_No FROM Nutr_Preference ORDER BY rowid");
    std::vector<std::int64_t> prefs;
    while (pref.step()) prefs.push_back(pref.getInt(0));
    // The list holds nutrients such as 203 that no food here has, so it is not derived from the
    // imported values.
    EXPECT_EQ(prefs, (std::vector<std::int64_t>{208, 203, 204, 205, 291, 269, 307}));

    db::Statement group(c, "SELECT FdGrp_Desc FROM FD_GROUP WHERE FdGrp_Cd = 3500");
    ASSERT_TRUE(group.step());
    // The full group name is longer than the 33 characters of FdGrp_Desc, so it is abbreviated.
    // That shortening is the only one reported, and the report names the file, the line and the
    // field.
    EXPECT_EQ(group.getText(0), "Amer. Indian/Alaska Native Foods");
    ASSERT_EQ(report.shortenedTexts.size(), 1u);
    EXPECT_NE(report.shortenedTexts[0].find("groups.tsv, line 25, FdGrp_Desc"), std::string::npos);

    // Afterwards the data folder holds only the database, with no journal or scratch files left.
    EXPECT_EQ(filesIn(data.path()), std::vector<fs::path>{"cookvale.db"});
}

// Describes one refused input: the test name, the source file that receives the record, the record
// itself and a fragment of the expected message.
struct BadCase {
    const char* name;
    const char* file;     // which source file the bad record goes to
    std::string record;   // appended as its second record (line 2 in ABBREV/FOOD_DES)
    const char* expected; // part of the message
};

// Makes n copies of 'x', which gives a text with no word that can be abbreviated.
std::string longText(std::size_t n) {
    return std::string(n, 'x');
}

class Sr28BadRecord : public ::testing::TestWithParam<BadCase> {};

TEST_P(Sr28BadRecord, StopsNamingFileAndLineAndLeavesNoDatabase) {
    const BadCase& bad = GetParam();
    Source src;
    // Every case starts from one good food with one good value, so the bad record is always the
    // second record of its file.
    std::string firstFood = foodDes("01001", "0100", "Butter, salted");
    std::string firstAbbrev = abbrev("01001", {{3, "1"}});
    std::string line = "line 2";
    // The bad description becomes record two, while ABBREV.txt keeps only food 01001.
    if (std::string(bad.file) == "FOOD_DES.txt") {
        src.foods = firstFood + bad.record;
        src.abbrevText = firstAbbrev;
    } else if (std::string(bad.file) == "ABBREV.txt") {
        // A second described food, 01002, lets a bad ABBREV record for it fail on its own content.
        // FoodNotDescribed and FoodTwice use 02002 and 01001 instead.
        src.foods = firstFood + foodDes("01002", "0100", "Butter, whipped");
        src.abbrevText = firstAbbrev + bad.record;
    } else {
        src.foods = firstFood;
        src.abbrevText = firstAbbrev;
        // The temporary stream appends to the copied list and is closed at the end of this
        // statement, before the import reads the file.
        std::ofstream(src.dir.path() / bad.file, std::ios::app) << bad.record;
        // after the header and the 25 groups or 46 nutrients
        line = std::string(bad.file) == "groups.tsv" ? "line 27" : "line 48";
    }
    src.writeAll();
    TempFolder data;
    try {
        datafolder::createFromSr28(data.path(), src.dir.path());
        // FAIL() is fatal and returns from the test, so an import that succeeds also skips the
        // leftover check below.
        FAIL() << "import succeeded";
    } catch (const datafolder::Error& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find(std::string(bad.file) + ", " + line + ":"), std::string::npos) << msg;
        EXPECT_NE(msg.find(bad.expected), std::string::npos) << msg;
    }
    // The streamed message is built only when the expectation fails, so front() is reached only
    // when some file remains.
    EXPECT_TRUE(filesIn(data.path()).empty()) << "left behind: " << filesIn(data.path()).front();
}

// The lambda turns each case's name field into the gtest test name, so every name must be a unique
// identifier. NutrientColumnTwice reuses column 3, which the comment above gives to Water.
// GroupNameCannotFit offers 34 letters for a 33-character field.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sr28BadRecord,
    ::testing::Values(
        BadCase{"ShortAbbrevLine", "ABBREV.txt", "~01002~^~X~^1^2\r\n",
                "has 4 fields, expected 53"},
        BadCase{"NumberDoesNotParse", "ABBREV.txt", abbrev("01002", {{5, "1.2.3"}}),
                "\"1.2.3\" is not a number"},
        BadCase{"NanIsNotANumber", "ABBREV.txt", abbrev("01002", {{5, "nan"}}), "field 5"},
        BadCase{"TextWhereNumberBelongs", "ABBREV.txt", abbrev("01002", {{6, "~3~"}}),
                "a number was expected"},
        BadCase{"MeasureWithoutNumber", "ABBREV.txt", abbrev("01002", {{49, "28"}, {50, "~cup~"}}),
                "is not of the form \"<number> <measure>\""},
        BadCase{"GramsWithoutMeasure", "ABBREV.txt", abbrev("01002", {{51, "28"}}),
                "without its measure"},
        BadCase{"FoodNotDescribed", "ABBREV.txt", abbrev("02002", {}),
                "food 2002 is not in FOOD_DES.txt"},
        BadCase{"FoodTwice", "ABBREV.txt", abbrev("01001", {}), "appears twice"},
        BadCase{"LineFeedOnly", "ABBREV.txt", "~01002~^x\n", "does not end in CR LF"},
        BadCase{"UnknownGroup", "FOOD_DES.txt", foodDes("01002", "4400", "Odd"),
                "food group 4400 is not in groups.tsv"},
        BadCase{"UndefinedWindows1252Byte", "FOOD_DES.txt",
                foodDes("01002", "0100", "Bad \x81 byte"),
                "byte 0x81 is not a Windows-1252 character"},
        BadCase{"DescriptionTooLong", "FOOD_DES.txt", foodDes("01002", "0100", longText(178)),
                "has 178 characters, more than the field's 177"},
        BadCase{"TextNotClosed", "FOOD_DES.txt", "~01002~^~0100~^~Open\r\n", "not closed by ~"},
        BadCase{"MissingCode", "FOOD_DES.txt", foodDes("", "0100", "No number"),
                "(NDB_No): the value is missing"},
        BadCase{"GroupCodeNotNumber", "groups.tsv", "12A0\tOdd Group\n", "is not a whole number"},
        BadCase{"GroupTwice", "groups.tsv", "0100\tDairy again\n", "appears twice"},
        BadCase{"GroupNameCannotFit", "groups.tsv", "4000\t" + longText(34) + "\n",
                "no abbreviation makes it fit"},
        BadCase{"NutrientColumnTwice", "nutrients.tsv", "999\tg\tExtra\t3\n",
                "given to two nutrients"}),
    [](const auto& p) { return std::string(p.param.name); });

// Source copies both tsv files and only FOOD_DES.txt is written, so ABBREV.txt is the one file
// missing.
TEST(Sr28Import, MissingSourceFileIsNamed) {
    Source src;
    src.dir.write("FOOD_DES.txt", src.foods); // no ABBREV.txt
    TempFolder data;
    try {
        datafolder::createFromSr28(data.path(), src.dir.path());
        FAIL() << "import succeeded";
    } catch (const datafolder::Error& e) {
        EXPECT_NE(std::string(e.what()).find("ABBREV.txt"), std::string::npos) << e.what();
    }
    // A failed import leaves the data folder empty.
    EXPECT_TRUE(filesIn(data.path()).empty());
}

// A file named cookvale.db makes both creators throw, even when it is not a database. Its bytes
// and the folder's single entry stay as they were.
TEST(DataFolder, RefusesExistingDatabaseAndKeepsIt) {
    TempFolder data;
    data.write("cookvale.db", "keep me");
    EXPECT_THROW(datafolder::createEmpty(data.path()), datafolder::Error);
    Source src;
    src.writeAll();
    EXPECT_THROW(datafolder::createFromSr28(data.path(), src.dir.path()), datafolder::Error);
    std::ifstream in(data.path() / "cookvale.db");
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "keep me");
    EXPECT_EQ(filesIn(data.path()).size(), 1u);
}

TEST(DataFolder, CreatesMissingFolder) {
    TempFolder base;
    // Two levels of this path do not exist yet, and createEmpty must make them.
    fs::path folder = base.path() / "a" / "Data";
    datafolder::createEmpty(folder);
    EXPECT_TRUE(fs::exists(folder / "cookvale.db"));
}

// expected is nullopt when no abbreviation can bring the text within max characters.
struct ShortenCase {
    std::string text;
    std::size_t max;
    std::optional<std::string> expected;
};

TEST(ShortenToFit, AbbreviatesWholeWordsFromTheLeftOnlyAsFarAsNeeded) {
    // "with with with" has 14 characters. After the first w/ it has 12, still over 11, and after
    // the second it has 10, so the third "with" stays. "µg" is 2 characters but 3 bytes, so it
    // fits a limit of 2 unchanged.
    const std::vector<ShortenCase> cases = {
        {"American Indian/Alaska Native Foods", 33, "Amer. Indian/Alaska Native Foods"},
        {"roast, without refuse (Yield from 1 cooked roast, with refuse, weighing 1515g)", 77,
         "roast, w/o refuse (Yield from 1 cooked roast, with refuse, weighing 1515g)"},
        {"with with with", 11, "w/ w/ with"},   // stops as soon as it fits
        {"withstand with", 13, "withstand w/"}, // "with" inside a word is left alone
        {"Dairy and Egg Products", 33, "Dairy and Egg Products"},
        {"Plain words that have no abbreviation", 20, std::nullopt},
        {"\u00b5g", 2, "\u00b5g"}, // characters, not bytes
    };
    for (const auto& c : cases) EXPECT_EQ(shortenToFit(c.text, c.max), c.expected) << c.text;
}

TEST(DecodeWindows1252, MapsToUtf8AndRefusesUndefinedBytes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"\x91Zesy002\x92", "\u2018Zesy002\u2019"},
        {"Entr\xe9"
         "e",
         "Entr\u00e9e"},
        {"\x80 \xb5g \xff", "\u20ac \u00b5g \u00ff"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(decodeWindows1252(in), out);
    // The five bytes that Windows-1252 leaves undefined throw std::invalid_argument. A tab also
    // throws, because it is a control character, even though it is ASCII.
    for (std::string bad : {"\x81", "\x8d", "\x8f", "\x90", "\x9d", "tab\there"})
        EXPECT_THROW(decodeWindows1252(bad), std::invalid_argument) << bad;
}

} // namespace
