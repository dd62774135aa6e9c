// SPDX-License-Identifier: MIT
#include "fixture.h"

#include <vector>

using db::Cursor;
using db::QueryCursor;
using db::TableCursor;
using db::Value;

namespace {

std::vector<std::string> column(Cursor& c, const std::string& field) {
    std::vector<std::string> out;
    for (int i = 0; i < c.recordCount(); ++i) out.push_back(c.valueAt(i, field).asText());
    return out;
}

} // namespace

using ChangeSetTest = DbFixture;

TEST_F(ChangeSetTest, PostedRowIsVisibleThroughItsCursorOnlyUntilApplied) {
    TableCursor edit(*db_, "tblRecipe", "Recipe", true);
    TableCursor other(*db_, "tblRecipe2", "Recipe", true);
    edit.open();
    other.open();
    edit.append();
    edit.setValue("R_ID", 8);
    edit.setValue("Recipe Name", "Pie");
    edit.post();
    EXPECT_TRUE(edit.hasPendingChanges());
    EXPECT_EQ(column(edit, "Recipe Name"),
              (std::vector<std::string>{"Soup", "Stew", "Cake", "Pie"}));
    EXPECT_EQ(edit.value("Recipe Name").asText(), "Pie") << "the posted row stays current";
    other.refresh();
    EXPECT_EQ(other.recordCount(), 3);
    EXPECT_EQ(storedCount("Recipe"), 3);

    edit.applyUpdates();
    EXPECT_FALSE(edit.hasPendingChanges());
    EXPECT_EQ(storedCount("Recipe"), 4);
    other.refresh();
    EXPECT_EQ(other.recordCount(), 4);
}

TEST_F(ChangeSetTest, EditAndDeleteAreHeldAndDiscardDropsThem) {
    TableCursor edit(*db_, "tblRecipe", "Recipe", true);
    edit.open();
    ASSERT_TRUE(edit.locate("R_ID", 2));
    edit.edit();
    edit.setValue("Recipe Name", "Goulash");
    edit.post();
    ASSERT_TRUE(edit.locate("R_ID", 7));
    edit.remove();
    EXPECT_EQ(column(edit, "Recipe Name"), (std::vector<std::string>{"Soup", "Goulash"}));
    EXPECT_EQ(storedCount("Recipe", "\"Recipe Name\" = 'Stew'"), 1);

    edit.discardUpdates();
    EXPECT_FALSE(edit.hasPendingChanges());
    EXPECT_EQ(column(edit, "Recipe Name"), (std::vector<std::string>{"Soup", "Stew", "Cake"}));
    EXPECT_EQ(storedCount("Recipe"), 3);
}

// After an apply a cursor reads back only the rows it wrote, and a refresh reads nothing, as
// long as nobody else wrote to the table; every other write must still show.
TEST_F(ChangeSetTest, ApplyAndRefreshShowWritesMadeBesideTheCursor) {
    using Names = std::vector<std::string>;
    TableCursor edit(*db_, "tblRecipe", "Recipe", true);
    edit.open();
    db_->connection().exec("INSERT INTO Recipe (R_ID, \"Recipe Name\") VALUES (9, 'Pie')");
    edit.append();
    edit.setValue("R_ID", 8);
    edit.setValue("Recipe Name", "Tart");
    edit.post();
    ASSERT_TRUE(edit.locate("R_ID", 2));
    edit.edit();
    edit.setValue("Recipe Name", "Goulash");
    edit.post();
    edit.applyUpdates();
    EXPECT_EQ(column(edit, "Recipe Name"), (Names{"Soup", "Goulash", "Cake", "Tart", "Pie"}))
        << "a statement on the connection";
    EXPECT_EQ(edit.value("Recipe Name").asText(), "Goulash") << "the current row stays";

    edit.append();
    edit.setValue("R_ID", 3);
    edit.setValue("Recipe Name", "Broth");
    edit.post();
    edit.applyUpdates();
    EXPECT_EQ(column(edit, "Recipe Name"),
              (Names{"Soup", "Goulash", "Broth", "Cake", "Tart", "Pie"}));
    EXPECT_EQ(edit.value("R_ID").asInt(), 3) << "the applied row, now stored, stays current";
    edit.refresh();
    EXPECT_EQ(edit.recordCount(), 6);

    {
        db::Connection other(file_);
        other.exec("DELETE FROM Recipe WHERE R_ID = 9");
    }
    edit.refresh();
    EXPECT_EQ(edit.recordCount(), 5) << "another connection";

    TableCursor now(*db_, "tblRecipeNow", "Recipe", false);
    now.open();
    {
        db::Transaction t(db_->connection());
        now.append();
        now.setValue("R_ID", 11);
        now.post();
        EXPECT_EQ(now.recordCount(), 6);
    }
    now.refresh();
    EXPECT_EQ(now.recordCount(), 5) << "a rolled-back write";
    edit.refresh();
    EXPECT_EQ(edit.recordCount(), 5);
    EXPECT_EQ(storedCount("Recipe"), 5);
}

TEST_F(ChangeSetTest, InsertedThenDeletedRowLeavesNothingToApply) {
    TableCursor edit(*db_, "tblCuisine", "Cuisine", true);
    edit.open();
    edit.append();
    edit.setValue("Cuisine", "Greek");
    edit.post();
    edit.remove();
    EXPECT_FALSE(edit.hasPendingChanges());
    edit.applyUpdates();
    EXPECT_EQ(storedCount("Cuisine"), 2);
}

TEST_F(ChangeSetTest, ApplyOfSeveralSetsIsAllOrNothing) {
    TableCursor cuisines(*db_, "tblCuisine", "Cuisine", true);
    TableCursor recipes(*db_, "tblRecipe", "Recipe", true);
    cuisines.open();
    recipes.open();
    cuisines.append();
    cuisines.setValue("Cuisine", "Greek");
    cuisines.post();
    recipes.append();
    recipes.setValue("R_ID", 1); // the key of a stored recipe: the insert fails
    recipes.setValue("Recipe Name", "Clash");
    recipes.post();

    EXPECT_THROW(db_->applyUpdates({&cuisines, &recipes}), db::Error);
    EXPECT_EQ(storedCount("Cuisine"), 2) << "the first set must be rolled back";
    EXPECT_EQ(storedCount("Recipe"), 3);
    EXPECT_TRUE(cuisines.hasPendingChanges());
    EXPECT_TRUE(recipes.hasPendingChanges());
    EXPECT_EQ(cuisines.recordCount(), 3) << "the change set is intact";

    ASSERT_TRUE(recipes.locate("Recipe Name", "Clash"));
    recipes.edit();
    recipes.setValue("R_ID", 8);
    recipes.post();
    db_->applyUpdates({&cuisines, &recipes});
    EXPECT_EQ(storedCount("Cuisine"), 3);
    EXPECT_EQ(storedCount("Recipe"), 4);
}

TEST_F(ChangeSetTest, FailureOfAWriteAlongsideKeepsTheSetsAndUndoesThem) {
    TableCursor cuisines(*db_, "tblCuisine", "Cuisine", true);
    cuisines.open();
    cuisines.append();
    cuisines.setValue("Cuisine", "Greek");
    cuisines.post();
    auto& conn = db_->connection();
    conn.exec("INSERT INTO Recipe (R_ID, \"Recipe Name\") VALUES (9, 'Held')");
    EXPECT_ANY_THROW(db_->applyUpdates({&cuisines}, [&] {
        conn.exec("DELETE FROM Recipe WHERE R_ID = 9");
        throw db::Error("refused");
    }));
    EXPECT_EQ(storedCount("Cuisine"), 2);
    EXPECT_EQ(storedCount("Recipe", "R_ID = 9"), 1) << "the write alongside is undone";
    EXPECT_TRUE(cuisines.hasPendingChanges());
    EXPECT_EQ(cuisines.recordCount(), 3);

    db_->applyUpdates({&cuisines}, [&] { conn.exec("DELETE FROM Recipe WHERE R_ID = 9"); });
    EXPECT_FALSE(cuisines.hasPendingChanges());
    EXPECT_EQ(storedCount("Cuisine"), 3);
    EXPECT_EQ(storedCount("Recipe", "R_ID = 9"), 0);
}

TEST_F(ChangeSetTest, PendingAutoincrementKeyIsTheStoredKey) {
    TableCursor cuisines(*db_, "tblCuisine", "Cuisine", true);
    TableCursor recipes(*db_, "tblRecipe", "Recipe", true);
    cuisines.open();
    recipes.open();
    cuisines.append();
    cuisines.setValue("Cuisine", "Greek");
    cuisines.post();
    Value key = cuisines.value("Cuisine_ID");
    ASSERT_FALSE(key.isNull()) << "a pending row carries its key at once";
    recipes.append();
    recipes.setValue("R_ID", 8);
    recipes.setValue("Cuisine_ID", key);
    recipes.post();
    db_->applyUpdates({&cuisines, &recipes});

    db::Connection c(file_, db::Connection::Mode::ReadOnly);
    db::Statement st(c,
                     "SELECT Cuisine FROM Cuisine JOIN Recipe USING (Cuisine_ID) WHERE R_ID = 8");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.getText(0), "Greek");
}

TEST_F(ChangeSetTest, DiscardedKeyIsNeverHandedOutAgain) {
    TableCursor cuisines(*db_, "tblCuisine", "Cuisine", true);
    TableCursor direct(*db_, "tblCuisineDirect", "Cuisine", false);
    cuisines.open();
    direct.open();
    cuisines.append();
    cuisines.setValue("Cuisine", "Greek");
    cuisines.post();
    auto first = cuisines.value("Cuisine_ID").asInt();
    EXPECT_EQ(first, 3);
    cuisines.discardUpdates();
    direct.append();
    direct.setValue("Cuisine", "Thai2");
    direct.post();
    EXPECT_EQ(direct.value("Cuisine_ID").asInt(), 4);
    cuisines.append();
    cuisines.setValue("Cuisine", "Greek");
    cuisines.post();
    EXPECT_EQ(cuisines.value("Cuisine_ID").asInt(), 5);
}

TEST_F(ChangeSetTest, CursorWithoutChangeSetWritesEachPostAtOnce) {
    TableCursor direct(*db_, "tblIngredient", "Ingredient", false);
    direct.open();
    direct.append();
    direct.setValue("R_ID", 7);
    direct.setValue("Name", "flour");
    direct.post();
    EXPECT_EQ(storedCount("Ingredient", "Name = 'flour'"), 1);
    direct.remove();
    EXPECT_EQ(storedCount("Ingredient", "Name = 'flour'"), 0);

    // A key the engine assigns is read back, so the row sorts by it and stays current.
    TableCursor recipes(*db_, "tblRecipe", "Recipe", false);
    recipes.open();
    recipes.first();
    recipes.append();
    recipes.setValue("Recipe Name", "Pie");
    recipes.post();
    EXPECT_EQ(recipes.value("R_ID").asInt(), 8);
    EXPECT_EQ(recipes.currentIndex(), 3);
}

TEST_F(ChangeSetTest, FailedPostOfLongTextKeepsEditOpenAndTableUnchanged) {
    TableCursor cuisines(*db_, "tblCuisine", "Cuisine", false);
    cuisines.open();
    cuisines.append();
    cuisines.setValue("Cuisine", "Mediterranean"); // 13 > 10
    try {
        cuisines.post();
        FAIL() << "expected the post to be refused";
    } catch (const db::Error& e) {
        EXPECT_STREQ(e.what(), "Field 'Cuisine' holds at most 10 characters; the value has 13");
    }
    EXPECT_EQ(cuisines.state(), Cursor::State::Insert);
    EXPECT_EQ(storedCount("Cuisine"), 2);
    cuisines.setValue("Cuisine", "Crème brû"); // 9 characters, more bytes
    EXPECT_NO_THROW(cuisines.post());
}

using MasterDetailTest = DbFixture;

TEST_F(MasterDetailTest, DetailFollowsTheMastersCurrentRow) {
    TableCursor recipes(*db_, "tblRecipe", "Recipe", false);
    TableCursor ingredients(*db_, "tblIngredient", "Ingredient", true);
    ingredients.setMaster(&recipes, "R_ID", "R_ID");
    recipes.open();
    ingredients.open();
    EXPECT_EQ(column(ingredients, "Name"), (std::vector<std::string>{"leek", "salt"}));
    recipes.next();
    EXPECT_EQ(column(ingredients, "Name"), (std::vector<std::string>{"beef"}));
    recipes.next();
    EXPECT_TRUE(ingredients.isEmpty());

    // A new detail row takes the link value; a pending row shows only under its master.
    ingredients.append();
    ingredients.setValue("Name", "sugar");
    ingredients.post();
    EXPECT_EQ(ingredients.value("R_ID").asInt(), 7);
    recipes.first();
    EXPECT_EQ(column(ingredients, "Name"), (std::vector<std::string>{"leek", "salt"}));
    recipes.last();
    EXPECT_EQ(column(ingredients, "Name"), (std::vector<std::string>{"sugar"}));
}

TEST_F(MasterDetailTest, DetailFollowsAMasterRowBeingInserted) {
    TableCursor recipes(*db_, "tblRecipe", "Recipe", true);
    TableCursor ingredients(*db_, "tblIngredient", "Ingredient", true);
    ingredients.setMaster(&recipes, "R_ID", "R_ID");
    recipes.open();
    ingredients.open();
    recipes.append();
    EXPECT_TRUE(ingredients.isEmpty());
    recipes.setValue("R_ID", 2);
    EXPECT_EQ(column(ingredients, "Name"), (std::vector<std::string>{"beef"}));
}

TEST_F(MasterDetailTest, QueryMasterDrivesTableDetailInKeyOrder) {
    QueryCursor foods(*db_, "qryFoods");
    foods.setSql("SELECT DISTINCT NDB_No FROM Nutr ORDER BY NDB_No DESC");
    TableCursor nutr(*db_, "tblNutr", "Nutr", false);
    nutr.setMaster(&foods, "NDB_No", "NDB_No");
    foods.open();
    nutr.open();
    EXPECT_EQ(column(nutr, "Nutr_No"), (std::vector<std::string>{"203", "208"}));
    foods.next();
    EXPECT_EQ(column(nutr, "Nutr_No"), (std::vector<std::string>{"203", "204"}));
}

using FieldsTest = DbFixture;

TEST_F(FieldsTest, LookupFieldsReadTheSourceIncludingItsPendingRows) {
    TableCursor cuisines(*db_, "tblCuisine", "Cuisine", true);
    TableCursor recipes(*db_, "tblRecipe", "Recipe", true);
    recipes.addLookupField("CuisineDesc", "Cuisine_ID", cuisines, "Cuisine_ID", "Cuisine");
    cuisines.open();
    recipes.open();
    EXPECT_EQ(column(recipes, "CuisineDesc"),
              (std::vector<std::string>{"Thai", "French", "French"}));
    cuisines.append();
    cuisines.setValue("Cuisine", "Greek");
    cuisines.post();
    recipes.edit();
    recipes.setValue("Cuisine_ID", cuisines.value("Cuisine_ID"));
    EXPECT_EQ(recipes.value("CuisineDesc").asText(), "Greek") << "lookups read the edit buffer";
    recipes.setValue("Cuisine_ID", Value());
    EXPECT_TRUE(recipes.value("CuisineDesc").isNull());
    EXPECT_THROW(recipes.setValue("CuisineDesc", "x"), db::Error);
}

TEST_F(FieldsTest, CalculatedFieldsAreComputedPerRowWithTheirFormat) {
    TableCursor recipes(*db_, "tblRecipe", "Recipe", false);
    recipes.addCalculatedField(
        "PerServe",
        [](const db::RowRef& r) {
            Value s = r.value("Serves");
            return s.isNull() ? Value() : Value(10.0 / s.asDouble());
        },
        "#.##");
    recipes.open();
    EXPECT_EQ(recipes.displayTextAt(0, "PerServe"), "2.5");
    EXPECT_EQ(recipes.displayTextAt(1, "PerServe"), "");
    EXPECT_EQ(recipes.displayTextAt(2, "PerServe"), "1.25");
    EXPECT_EQ(recipes.field("PerServe").kind, db::FieldKind::Calculated);
}

TEST(FormatNumber, HashDotHashShowsAtMostTwoDecimals) {
    struct Case {
        double v;
        const char* shown;
    } cases[] = {{0, "0"},
                 {2.5, "2.5"},
                 {1.005, "1.01"},
                 {1.006, "1.01"},
                 {15, "15"},
                 {0.30000001192092896, "0.3"},
                 {-0.001, "0"},
                 {1234.567, "1234.57"},
                 {1.485, "1.49"},
                 {0.995, "1"},
                 {9.999, "10"},
                 {-2.345, "-2.35"},
                 {0.004, "0"},
                 {0.005, "0.01"},
                 {1e-20, "0"},
                 {123456789.125, "123456789.13"},
                 // Beyond any real quantity: scientific, never a hundred digits.
                 {1e9, "1e+09"},
                 {1.5e101, "1.5e+101"},
                 {-4.56e102, "-4.56e+102"}};
    for (auto& c : cases) EXPECT_EQ(db::formatNumber("#.##", c.v), c.shown) << c.v;
}

struct FilterCase {
    const char* text;
    std::vector<std::string> names;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class FilterTest : public DbFixture, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterTest, ShowsOnlyMatchingRowsWhileOn) {
    TableCursor recipes(*db_, "tblRecipe", "Recipe", true);
    recipes.open();
    recipes.setFilter(GetParam().text);
    EXPECT_EQ(recipes.recordCount(), 3) << "the filter waits until filtering is on";
    recipes.setFiltered(true);
    EXPECT_EQ(column(recipes, "Recipe Name"), GetParam().names);
    recipes.setFiltered(false);
    EXPECT_EQ(recipes.recordCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Texts, FilterTest,
                         ::testing::Values(FilterCase{"", {"Soup", "Stew", "Cake"}},
                                           FilterCase{"R_ID=1 OR R_ID=7", {"Soup", "Cake"}},
                                           FilterCase{"r_id = 2",
                                                      {"Stew"}}, // field names are case-insensitive
                                           FilterCase{"Cuisine_ID=2 AND NOT (R_ID>=7)", {"Stew"}},
                                           FilterCase{"[Recipe Name]='Soup'", {"Soup"}},
                                           FilterCase{"Serves<>4", {"Cake"}}),
                         [](const auto& param) { return "Case" + std::to_string(param.index); });

TEST_F(DbFixture, FilterAppliesToPendingRowsAndRejectsBadText) {
    TableCursor recipes(*db_, "tblRecipe", "Recipe", true);
    recipes.open();
    recipes.setFilter("Serves>5");
    recipes.setFiltered(true);
    recipes.append();
    recipes.setValue("R_ID", 9);
    recipes.setValue("Serves", 2);
    recipes.post();
    EXPECT_EQ(column(recipes, "Recipe Name"), (std::vector<std::string>{"Cake"}));
    for (const char* bad : {"R_ID=", "Nope=1", "R_ID=1 OR", "(R_ID=1", "R_ID=1; DROP TABLE Recipe"})
        EXPECT_THROW(recipes.setFilter(bad), db::Error) << bad;
}

TEST_F(DbFixture, NavigationFlagsFollowTheUsualWalk) {
    TableCursor recipes(*db_, "tblRecipe", "Recipe", false);
    recipes.open();
    std::vector<std::string> seen;
    for (recipes.first(); !recipes.eof(); recipes.next())
        seen.push_back(recipes.value("Recipe Name").asText());
    EXPECT_EQ(seen, (std::vector<std::string>{"Soup", "Stew", "Cake"}));
    EXPECT_FALSE(recipes.locate("R_ID", 99));
    EXPECT_EQ(recipes.value("R_ID").asInt(), 7) << "a failed locate does not move";
    EXPECT_EQ(db_->largestValue("Recipe", "R_ID"), 7);
}

TEST_F(DbFixture, MissingTableReportsTheEnginesText) {
    TableCursor missing(*db_, "tblMissing", "NoSuchTable", false);
    try {
        missing.open();
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("no such table: NoSuchTable"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(missing.isOpen());
}

TEST_F(DbFixture, EventsReachSubscribersAndAreHeldWhileControlsAreDisabled) {
    TableCursor recipes(*db_, "tblRecipe", "Recipe", false);
    recipes.open();
    int scrolled = 0, changed = 0;
    {
        auto sub = recipes.subscribe([&](db::CursorEvent e) {
            scrolled += e == db::CursorEvent::Scrolled;
            changed += e == db::CursorEvent::DataChanged;
        });
        recipes.next();
        EXPECT_EQ(scrolled, 1);
        recipes.disableControls();
        recipes.first();
        recipes.last();
        EXPECT_EQ(scrolled, 1);
        recipes.enableControls();
        EXPECT_EQ(changed, 1);
    }
    recipes.first();
    EXPECT_EQ(scrolled, 1) << "a dropped subscription hears nothing";
}

// A cursor that rows were written beside (by another cursor of the same database) reads back
// only those rows at its refresh; what it then shows must be what a fresh read shows.
struct WrittenBesideCase {
    const char* name;
    void (*write)(TableCursor& writer);
};

class WrittenBesideTest : public DbFixture,
                          public ::testing::WithParamInterface<WrittenBesideCase> {};

TEST_P(WrittenBesideTest, RefreshShowsWhatAFreshReadShows) {
    TableCursor watcher(*db_, "tblWatcher", "Ingredient", false);
    TableCursor recipes(*db_, "tblRecipe", "Recipe", false);
    TableCursor detail(*db_, "tblDetail", "Ingredient", false);
    detail.setMaster(&recipes, "R_ID", "R_ID");
    watcher.open();
    recipes.open();
    detail.open();
    ASSERT_EQ(watcher.recordCount(), 3); // read before the writes
    ASSERT_EQ(detail.recordCount(), 2);  // the ingredients of recipe 1
    ASSERT_TRUE(watcher.locate("Name", Value("beef")));

    TableCursor writer(*db_, "tblWriter", "Ingredient", false);
    writer.open();
    GetParam().write(writer);

    watcher.refresh();
    detail.refresh();
    TableCursor fresh(*db_, "tblFresh", "Ingredient", false);
    fresh.open();
    EXPECT_EQ(column(watcher, "ING_ID"), column(fresh, "ING_ID"));
    EXPECT_EQ(column(watcher, "Name"), column(fresh, "Name"));
    EXPECT_EQ(column(watcher, "Grams"), column(fresh, "Grams"));
    std::vector<std::string> ofRecipe1;
    for (int i = 0; i < fresh.recordCount(); ++i)
        if (fresh.valueAt(i, "R_ID").asInt() == 1)
            ofRecipe1.push_back(fresh.valueAt(i, "Name").asText());
    EXPECT_EQ(column(detail, "Name"), ofRecipe1) << "a detail keeps to its master's rows";
    if (watcher.locate("Name", Value("beef"))) {
        EXPECT_EQ(watcher.value("Name").asText(), "beef");
    }
}

std::string writtenBesideCaseName(const ::testing::TestParamInfo<WrittenBesideCase>& c) {
    return c.param.name;
}

void appendIngredient(TableCursor& w, int recipe, const char* name, double grams) {
    w.append();
    w.setValue("R_ID", recipe);
    w.setValue("Name", name);
    w.setValue("Grams", grams);
    w.post();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenBesideTest,
    ::testing::Values(WrittenBesideCase{"Inserts",
                                        [](TableCursor& w) {
                                            appendIngredient(w, 1, "dill", 2);
                                            appendIngredient(w, 7, "flour", 250);
                                        }},
                      WrittenBesideCase{"Edit",
                                        [](TableCursor& w) {
                                            ASSERT_TRUE(w.locate("Name", Value("leek")));
                                            w.edit();
                                            w.setValue("Name", "onion");
                                            w.setValue("R_ID", 2);
                                            w.post();
                                        }},
                      WrittenBesideCase{"Delete",
                                        [](TableCursor& w) {
                                            ASSERT_TRUE(w.locate("Name", Value("salt")));
                                            w.remove();
                                        }},
                      WrittenBesideCase{"InsertThenDeleteOfTheSameRow",
                                        [](TableCursor& w) {
                                            appendIngredient(w, 1, "dill", 2);
                                            w.remove();
                                        }},
                      WrittenBesideCase{"MoreWritesThanAreRemembered",
                                        [](TableCursor& w) {
                                            db::Transaction batch(w.database().connection());
                                            for (int i = 0; i < 5000; ++i)
                                                appendIngredient(w, 1 + i % 2, "pinch", i);
                                            batch.commit();
                                        }}),
    writtenBesideCaseName);
