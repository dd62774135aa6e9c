// SPDX-License-Identifier: MIT
// Other tools and the cursor layer rely on these exact names and declared types.
#include "datafolder/datafolder.h"
#include "testsupport/temp_folder.h"

#include "db/sqlite.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using testsupport::TempFolder;

namespace {

struct Field {
    std::string name;
    std::string type;
    bool key = false;
};

// autoincrement says whether the table's stored CREATE statement contains AUTOINCREMENT.
struct Table {
    std::string name;
    std::vector<Field> fields;
    bool autoincrement = false;
};

// Shared by Recipe_Ingredients and Recipe_Ingredients_Add, so the two tables must match column for
// column. The same holds for the three lists below.
const std::vector<Field> kIngredientFields = {
    {"R_ING_ID", "INTEGER", true}, {"Ingredient Name", "TEXT(179)"},
    {"R_ID", "INTEGER"},           {"Quantity", "REAL"},
    {"Unit", "TEXT(80)"},          {"NDB_No", "INTEGER"},
    {"NDB_ByGram", "INTEGER"},     {"NDB_Quantity", "REAL"},
    {"NDB_Weight_ID", "REAL"},     {"WeightInGram", "REAL"}};
const std::vector<Field> kRecipeNutFields = {
    {"ID", "INTEGER", true}, {"R_ID", "INTEGER"}, {"Nutr_No", "INTEGER"}, {"Nutr_Val", "REAL"}};
const std::vector<Field> kSearchFields = {{"SID", "INTEGER", true}, {"S_NAME", "TEXT(255)"}};
const std::vector<Field> kRuleFields = {{"Rule_ID", "INTEGER", true}, {"Field", "TEXT(128)"},
                                        {"Condition", "TEXT(128)"},   {"RValue", "TEXT(255)"},
                                        {"ExtraInfo", "TEXT(255)"},   {"SID", "INTEGER"}};

// The tables are listed in the order listTables must return them, and fields are in cid order.
// NUT_DATA has two key flags, which means a composite primary key. Nutr_Preference has none.
const std::vector<Table> kTables = {
    {"FD_GROUP", {{"FdGrp_Cd", "INTEGER", true}, {"FdGrp_Desc", "TEXT(33)"}}},
    {"FOOD_DES", {{"NDB_No", "INTEGER", true}, {"FdGrp_Cd", "INTEGER"}, {"Desc", "TEXT(177)"}}},
    {"NUT_DATA", {{"NDB_No", "INTEGER", true}, {"Nutr_No", "INTEGER", true}, {"Nutr_Val", "REAL"}}},
    {"NUTR_DEF", {{"Nutr_No", "INTEGER", true}, {"Units", "TEXT(7)"}, {"NutrDesc", "TEXT(34)"}}},
    {"WEIGHT",
     {{"Weight_ID", "INTEGER", true},
      {"NDB_No", "INTEGER"},
      {"Amount", "REAL"},
      {"Msre_Desc", "TEXT(77)"},
      {"Gm_Wgt", "REAL"}},
     true},
    {"Nutr_Preference", {{"Nutr_No", "INTEGER"}}},
    {"Recipe_Des",
     {{"R_ID", "INTEGER", true},
      {"Recipe Name", "TEXT(179)"},
      {"Cuisine_ID", "REAL"},
      {"Preperation Time", "REAL"},
      {"Cooking Time", "REAL"},
      {"Number of Serves", "REAL"},
      {"Procedures", "TEXT"},
      {"Author", "TEXT(80)"},
      {"Source", "TEXT(179)"},
      {"Web Page Name", "TEXT(225)"},
      {"Web Page Link", "TEXT"}}},
    {"Recipe_Cuisine", {{"Cuisine_ID", "INTEGER", true}, {"Cuisine", "TEXT(50)"}}, true},
    {"Recipe_Types", {{"RTYPE_ID", "INTEGER", true}, {"Recipe Type", "TEXT(60)"}}, true},
    {"Recipe_DesAndTypes",
     {{"ID", "INTEGER", true}, {"RTYPE_ID", "INTEGER"}, {"R_ID", "INTEGER"}},
     true},
    {"Recipe_Ingredients", kIngredientFields, true},
    {"Recipe_NUT_DATA", kRecipeNutFields, true},
    {"Recipe_Ingredients_Add", kIngredientFields, true},
    {"Recipe_NUT_DATA_Add", kRecipeNutFields, true},
    {"Food_SimpleSearch", {{"Keyword", "TEXT(255)"}}},
    {"Recipe_SimpleSearch", {{"Keyword", "TEXT(255)"}}},
    {"FD_AdvancedSearch", kSearchFields},
    {"R_AdvancedSearch", kSearchFields},
    {"FD_AdvancedSearchRules", kRuleFields, true},
    {"R_AdvancedSearchRules", kRuleFields, true},
};

// columns is in index order and is compared against seqno order, so for multi-column indexes the
// order matters.
struct Index {
    std::string name, table;
    std::vector<std::string> columns;
};

const std::vector<Index> kIndexes = {
    {"NUT_DATA_NDB_Index", "NUT_DATA", {"NDB_No"}},
    {"NUT_DATA_Nutr_Index", "NUT_DATA", {"Nutr_No", "Nutr_Val"}},
    {"WEIGHT_NDB_Index", "WEIGHT", {"NDB_No"}},
    {"Recipe_Des_Name_Index", "Recipe_Des", {"Recipe Name"}},
    {"Recipe_Des_List_Index", "Recipe_Des", {"Recipe Name", "R_ID"}},
    {"Recipe_Des_Cuisine_Index", "Recipe_Des", {"Cuisine_ID"}},
    {"Recipe_Ingredients_R_INDEX", "Recipe_Ingredients", {"R_ID"}},
    {"Recipe_Ingredients_NDB_Index", "Recipe_Ingredients", {"NDB_No"}},
    {"Recipe_NUT_DATA_R_Index", "Recipe_NUT_DATA", {"R_ID"}},
    {"Recipe_DesAndTypes_R_Index", "Recipe_DesAndTypes", {"R_ID"}},
    {"Recipe_DesAndTypes_Type_Index", "Recipe_DesAndTypes", {"RTYPE_ID"}},
    {"FD_AdvancedSearchRules_SQL_Index", "FD_AdvancedSearchRules", {"SID"}},
    {"R_AdvancedSearchRules_SQL_Index", "R_AdvancedSearchRules", {"SID"}},
};

class Schema : public ::testing::Test {
protected:
    // Each test gets a new empty folder. The shared connection is read-only, so tests that write
    // open their own.
    void SetUp() override {
        datafolder::createEmpty(dir.path());
        conn = std::make_unique<db::Connection>(datafolder::databasePath(dir.path()).string(),
                                                db::Connection::Mode::ReadOnly);
    }
    TempFolder dir;
    std::unique_ptr<db::Connection> conn;
};

TEST_F(Schema, EveryTableHasExactlyItsFieldsAndDeclaredTypes) {
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.name);
        // pk is the column's position in the primary key and 0 when the column is not in it, so >
        // 0 marks key columns.
        db::Statement info(*conn, "SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid");
        info.bind(1, t.name);
        std::vector<Field> actual;
        while (info.step())
            actual.push_back({info.getText(0), info.getText(1), info.getInt(2) > 0});
        // On a count mismatch the ASSERT ends the test, which keeps the indexing below in range.
        ASSERT_EQ(actual.size(), t.fields.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].name, t.fields[i].name);
            EXPECT_EQ(actual[i].type, t.fields[i].type) << actual[i].name;
            EXPECT_EQ(actual[i].key, t.fields[i].key) << actual[i].name;
        }
        db::Statement sql(*conn, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
        sql.bind(1, t.name);
        ASSERT_TRUE(sql.step());
        // AUTOINCREMENT leaves no trace in table_info, so the test looks for it in the stored
        // CREATE text.
        EXPECT_EQ(sql.getText(0).find("AUTOINCREMENT") != std::string::npos, t.autoincrement);
    }
}

TEST_F(Schema, ListsEveryTableEmptyAndNoOther) {
    // The names must equal kTables in order, all with zero rows, so no further tables such as the
    // keyword indexes may appear.
    auto tables = datafolder::listTables(dir.path());
    std::vector<std::string> names;
    for (const auto& t : tables) {
        names.push_back(t.name);
        EXPECT_EQ(t.rows, 0) << t.name;
    }
    std::vector<std::string> expected;
    for (const Table& t : kTables) expected.push_back(t.name);
    EXPECT_EQ(names, expected);
}

TEST_F(Schema, NamedIndexesExistOnTheirColumns) {
    for (const Index& ix : kIndexes) {
        // The index must exist and must belong to the stated table.
        db::Statement owner(*conn,
                            "SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?");
        owner.bind(1, ix.name);
        ASSERT_TRUE(owner.step()) << ix.name;
        EXPECT_EQ(owner.getText(0), ix.table);
        db::Statement cols(*conn, "SELECT name FROM pragma_index_info(?) ORDER BY seqno");
        cols.bind(1, ix.name);
        std::vector<std::string> actual;
        while (cols.step()) actual.push_back(cols.getText(0));
        EXPECT_EQ(actual, ix.columns) << ix.name;
    }
}

// The keyword indexes follow every change of the texts they index, whoever writes them.
TEST_F(Schema, KeywordIndexesFollowInsertsUpdatesAndDeletes) {
    db::Connection rw(datafolder::databasePath(dir.path()).string());
    // After these statements FOOD_DES holds 2 'Buttermilk', 3 'Cream' (inserted as NULL, then set)
    // and 4 'Milk, whole' (its key moved from 1). Recipe_Des holds only 2 'Milk crumble'.
    rw.exec(R"(
        INSERT INTO FOOD_DES VALUES (1, 100, 'Milk, whole'), (2, 100, 'Butter'), (3, 100, NULL);
        UPDATE FOOD_DES SET "Desc" = 'Buttermilk' WHERE NDB_No = 2;
        UPDATE FOOD_DES SET NDB_No = 4 WHERE NDB_No = 1;
        UPDATE FOOD_DES SET "Desc" = 'Cream' WHERE NDB_No = 3;
        INSERT INTO Recipe_Des (R_ID, "Recipe Name") VALUES (1, 'Milk tart'), (2, 'Crumble');
        DELETE FROM Recipe_Des WHERE R_ID = 1;
        UPDATE Recipe_Des SET "Recipe Name" = 'Milk crumble' WHERE R_ID = 2;
    )");
    // Returns the matching rowids joined by commas in ascending order. The text is wrapped in
    // double quotes so MATCH reads it as a string rather than as query syntax.
    auto found = [&](const std::string& index, const std::string& text) {
        db::Statement st(rw, "SELECT group_concat(rowid) FROM (SELECT rowid FROM " + index +
                                 " WHERE " + index + " MATCH ? ORDER BY rowid)");
        st.bind(1, "\"" + text + "\"");
        st.step();
        return st.getText(0);
    };
    // The indexes hold the names lowered as LOWER() lowers them; searches lower the keyword.
    EXPECT_EQ(found("FOOD_DES_Search", "milk"), "2,4");
    // MILK finds nothing, because the stored text is lower case and the index does not fold the
    // query.
    EXPECT_EQ(found("FOOD_DES_Search", "MILK"), "");
    EXPECT_EQ(found("FOOD_DES_Search", "butter"), "2");
    // Cream reached the index through the update of a row whose Desc was NULL.
    EXPECT_EQ(found("FOOD_DES_Search", "cream"), "3");
    EXPECT_EQ(found("Recipe_Des_Search", "milk"), "2");
    // Nothing remains of the deleted 'Milk tart'.
    EXPECT_EQ(found("Recipe_Des_Search", "tart"), "");
    // 'integrity-check' is the FTS5 command that compares an index with its content, and it throws
    // if they disagree.
    for (const char* index : {"FOOD_DES_Search", "Recipe_Des_Search"})
        EXPECT_NO_THROW(rw.exec(std::string("INSERT INTO ") + index + " (" + index +
                                ") VALUES ('integrity-check')"))
            << index;
}

TEST_F(Schema, NutrientValuesAreUniquePerFoodAndNutrient) {
    db::Connection rw(datafolder::databasePath(dir.path()).string());
    // A second value for the same food and nutrient must be refused by the composite key.
    rw.exec("INSERT INTO NUT_DATA VALUES (1, 203, 1.5)");
    EXPECT_THROW(rw.exec("INSERT INTO NUT_DATA VALUES (1, 203, 2.5)"), db::Error);
}

} // namespace

// Code that builds one index or table again (in an older folder) takes its statement by name;
// every object a new folder has must be reachable so, exactly as the folder holds it.
TEST_F(Schema, EveryObjectsStatementIsFoundByName) {
    // Skips FTS shadow tables by their suffixes and skips SQLite's own objects. ESCAPE makes _
    // literal, since in LIKE it matches any character. sql IS NOT NULL drops automatic indexes,
    // which have no statement.
    db::Statement objects(*conn, "SELECT name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                                 "AND name NOT LIKE '%\\_data' ESCAPE '\\' "
                                 "AND name NOT LIKE '%\\_idx' ESCAPE '\\' "
                                 "AND name NOT LIKE '%\\_content' ESCAPE '\\' "
                                 "AND name NOT LIKE '%\\_docsize' ESCAPE '\\' "
                                 "AND name NOT LIKE '%\\_config' ESCAPE '\\' "
                                 "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    int seen = 0;
    while (objects.step()) {
        const std::string name = objects.getText(0);
        // The returned statement carries a trailing semicolon that SQLite does not store. Once the
        // semicolon is removed, the rest must equal the stored sql byte for byte.
        std::string statement(datafolder::schemaStatement(name));
        ASSERT_FALSE(statement.empty()) << name;
        EXPECT_EQ(statement.back(), ';') << name;
        statement.pop_back();
        EXPECT_EQ(statement, objects.getText(1)) << name;
        ++seen;
    }
    // Keeps the loop from passing just because the query found nothing.
    EXPECT_GT(seen, 20);
    EXPECT_THROW(datafolder::schemaStatement("No_Such_Object"), datafolder::Error);
    // Lookup is by whole name, so a prefix of FOOD_DES throws just like an unknown name.
    EXPECT_THROW(datafolder::schemaStatement("FOOD"), datafolder::Error) << "a name, not a prefix";
}

TEST_F(Schema, ATableComesWithTheTriggersThatKeepItInStep) {
    // The virtual table and its insert, delete and update triggers come back as one text.
    const std::string words = datafolder::schemaStatementWithTriggers("FOOD_DES_Words");
    for (const char* part :
         {"CREATE VIRTUAL TABLE FOOD_DES_Words ", "TRIGGER FOOD_DES_Words_Insert",
          "TRIGGER FOOD_DES_Words_Delete", "TRIGGER FOOD_DES_Words_Update"})
        EXPECT_NE(words.find(part), std::string::npos) << part;
    EXPECT_EQ(words.find("FOOD_DES_Search"), std::string::npos) << "another index's triggers";
    // Searching from offset 1 finds no second CREATE VIRTUAL TABLE. So the one found above starts
    // the text and is the only one.
    EXPECT_EQ(words.find("CREATE VIRTUAL TABLE", 1), std::string::npos);
}
