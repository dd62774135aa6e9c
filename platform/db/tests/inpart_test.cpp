// SPDX-License-Identifier: MIT
// Questions about one row of a table cursor (is it empty, the current row's values, the row of
// a key, a new row, an edit or removal of that row) read that row, not the table; whatever asks
// for positions afterwards gets those of the whole view, as if it had been read whole.
#include "fixture.h"

#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using db::Cursor;
using db::TableCursor;
using db::Value;

namespace {

constexpr int kRecipes = 300; // besides the fixture's three (R_ID 1, 2 and 7)

// Counts the rows the table cursors' statements over Recipe produced (they all begin
// "SELECT rowid" and read FROM "Recipe").
int g_recipeRows = 0;

int countRecipeRows(unsigned, void*, void* statement, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql && std::strncmp(sql, "SELECT rowid", 12) == 0 && std::strstr(sql, "FROM \"Recipe\""))
        ++g_recipeRows;
    return 0;
}

class InPartTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        auto& conn = db_->connection();
        db::Transaction t(conn);
        db::Statement ins(conn,
                          "INSERT INTO Recipe (R_ID, \"Recipe Name\", Serves) VALUES (?, ?, 2)");
        for (int i = 0; i < kRecipes; ++i) {
            ins.bindAll(100 + i, "Dish " + std::to_string(i)).run();
            ins.reset();
        }
        t.commit();
        sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_ROW, countRecipeRows, nullptr);
        g_recipeRows = 0;
    }
    void TearDown() override {
        sqlite3_trace_v2(db_->connection().handle(), 0, nullptr, nullptr);
        DbFixture::TearDown();
    }

    // What a cursor that reads everything shows: its names and its current row's place.
    static std::vector<std::string> names(Cursor& c) {
        std::vector<std::string> out;
        for (int i = 0; i < c.recordCount(); ++i)
            out.push_back(c.valueAt(i, "Recipe Name").asText());
        return out;
    }
};

struct OneRowCase {
    const char* name;
    std::function<void(Cursor&)> act;
    int mostRowsRead;
    // Then, as the whole view shows it: the current row's name and place, and the row count.
    std::string currentName;
    int currentIndex;
    int rows;
};

void PrintTo(const OneRowCase& c, std::ostream* os) {
    *os << c.name;
}

class OneRowQuestions : public InPartTest, public ::testing::WithParamInterface<OneRowCase> {};

TEST_P(OneRowQuestions, ReadOneRowAndLeaveTheWholeViewAsAWholeReadGivesIt) {
    const OneRowCase& k = GetParam();
    TableCursor c(*db_, "tblRecipe", "Recipe", true);
    c.open();
    k.act(c);
    EXPECT_LE(g_recipeRows, k.mostRowsRead) << "rows of Recipe read for the question itself";
    EXPECT_EQ(c.value("Recipe Name").asText(), k.currentName);
    EXPECT_EQ(c.currentIndex(), k.currentIndex);
    EXPECT_EQ(c.recordCount(), k.rows);

    TableCursor whole(*db_, "whole", "Recipe", false);
    whole.open();
    EXPECT_EQ(names(c), names(whole)) << "the view, once read, is the table's";
}

const OneRowCase kOneRowCases[] = {
    {"IsEmpty", [](Cursor& c) { EXPECT_FALSE(c.isEmpty()); }, 1, "Soup", 0, kRecipes + 3},
    {"CurrentValue", [](Cursor& c) { EXPECT_EQ(c.value("R_ID").asInt(), 1); }, 1, "Soup", 0,
     kRecipes + 3},
    {"LocateKey",
     [](Cursor& c) {
         ASSERT_TRUE(c.locate("R_ID", 150));
         EXPECT_EQ(c.value("Recipe Name").asText(), "Dish 50");
     },
     1, "Dish 50", 3 + 50, kRecipes + 3},
    {"LocateTwoKeys",
     [](Cursor& c) {
         ASSERT_TRUE(c.locate("R_ID", 150));
         ASSERT_TRUE(c.locate("R_ID", 2));
         ASSERT_TRUE(c.locate("R_ID", 150));
     },
     2, "Dish 50", 3 + 50, kRecipes + 3},
    {"LocateMissingKey", [](Cursor& c) { EXPECT_FALSE(c.locate("R_ID", 99)); }, 0, "Soup", 0,
     kRecipes + 3},
    {"LocateByANonKeyFieldReadsEverything",
     [](Cursor& c) { ASSERT_TRUE(c.locate("Recipe Name", "Dish 7")); }, kRecipes + 3, "Dish 7",
     3 + 7, kRecipes + 3},
    {"AppendPostApply",
     [](Cursor& c) {
         c.append();
         c.setValue("R_ID", 1000);
         c.setValue("Recipe Name", "Pie");
         c.post();
         c.applyUpdates();
     },
     2, "Pie", kRecipes + 3, kRecipes + 4},
    {"EditLocatedRowApply",
     [](Cursor& c) {
         ASSERT_TRUE(c.locate("R_ID", 2));
         c.edit();
         c.setValue("Recipe Name", "Goulash");
         c.post();
         c.applyUpdates();
     },
     2, "Goulash", 1, kRecipes + 3},
    {"RemoveLocatedRowApply",
     [](Cursor& c) {
         ASSERT_TRUE(c.locate("R_ID", 150));
         c.remove();
         c.applyUpdates();
     },
     1, "Dish 51", 3 + 50, kRecipes + 2},
    {"RemoveLocatedRowDiscard",
     [](Cursor& c) {
         ASSERT_TRUE(c.locate("R_ID", 150));
         c.remove();
         c.discardUpdates();
     },
     2, "Dish 50", 3 + 50, kRecipes + 3},
};

std::string oneRowCaseName(const testing::TestParamInfo<OneRowCase>& c) {
    return c.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, OneRowQuestions, ::testing::ValuesIn(kOneRowCases), oneRowCaseName);

TEST_F(InPartTest, DetailsFollowARowReadByKeyAndNothingAfterItIsRemoved) {
    TableCursor recipe(*db_, "tblRecipe", "Recipe", true);
    TableCursor ingredients(*db_, "tblIngredient", "Ingredient", true);
    ingredients.setMaster(&recipe, "R_ID", "R_ID");
    recipe.open();
    ingredients.open();
    ASSERT_TRUE(recipe.locate("R_ID", 1));
    std::vector<std::string> shown;
    for (int i = 0; i < ingredients.recordCount(); ++i)
        shown.push_back(ingredients.valueAt(i, "Name").asText());
    EXPECT_EQ(shown, (std::vector<std::string>{"leek", "salt"}));
    while (!ingredients.isEmpty()) ingredients.remove();
    recipe.remove();
    db_->applyUpdates({&ingredients, &recipe});
    EXPECT_LE(g_recipeRows, 1);
    EXPECT_EQ(storedCount("Recipe", "R_ID = 1"), 0);
    EXPECT_EQ(storedCount("Ingredient", "R_ID = 1"), 0);
    // The row after the removed one is current once the view is read.
    EXPECT_EQ(recipe.value("Recipe Name").asText(), "Stew");
    EXPECT_EQ(ingredients.value("Name").asText(), "beef");
}

TEST_F(InPartTest, AnEmptyTableIsKnownEmptyFromOneRead) {
    db_->connection().exec("DELETE FROM Recipe");
    TableCursor c(*db_, "tblRecipe", "Recipe", true);
    c.open();
    EXPECT_TRUE(c.isEmpty());
    EXPECT_TRUE(c.eof());
    EXPECT_EQ(c.recordCount(), 0);
    EXPECT_FALSE(c.locate("R_ID", 1));
}

TEST_F(InPartTest, ARowWrittenBesideTheCursorIsSeenAfterARefresh) {
    TableCursor c(*db_, "tblRecipe", "Recipe", true);
    c.open();
    ASSERT_TRUE(c.locate("R_ID", 150));
    db_->connection().exec("UPDATE Recipe SET \"Recipe Name\" = 'Renamed' WHERE R_ID = 150");
    c.refresh();
    EXPECT_EQ(c.value("Recipe Name").asText(), "Renamed");
    EXPECT_EQ(c.currentIndex(), 3 + 50);
}

} // namespace
