// SPDX-License-Identifier: MIT
// Lists read in parts: the count and the first rows at once, the rest when a row past them is
// needed, and always the rows and order a whole read gives.
#include "fixture.h"

#include <sqlite3.h>

#include <functional>
#include <vector>

using db::ListPaging;
using db::QueryCursor;
using db::Value;

namespace {

// Counts the rows each statement of a list produced, through a function the statements call
// per row (the name index lets a LIMIT stop the walk, so only produced rows call it).
int g_listRows = 0;
int g_longRows = 0;

void countInto(sqlite3_context* ctx, int, sqlite3_value** argv) {
    ++*static_cast<int*>(sqlite3_user_data(ctx));
    sqlite3_result_value(ctx, argv[0]);
}

constexpr int kItems = 200;
constexpr const char* kList = "SELECT id, listed(name) AS name FROM Item ORDER BY Item.name, id";
constexpr const char* kLongHead =
    "SELECT id, walked(name) AS name FROM Item WHERE +id > 0 ORDER BY Item.name, id";

class PagingTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        auto& conn = db_->connection();
        conn.exec("CREATE TABLE Item (id INTEGER PRIMARY KEY, name TEXT); CREATE INDEX Item_Name "
                  "ON Item (name, id);");
        // Keys out of name order, so the order comes from the names.
        db::Statement ins(conn, "INSERT INTO Item VALUES (?, ?)");
        for (int i = 0; i < kItems; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "item %03d", (i * 37) % kItems);
            ins.bind(1, Value(std::int64_t{1000 - i})).bind(2, Value(std::string(name)));
            ins.run();
            ins.reset();
        }
        sqlite3_create_function(conn.handle(), "listed", 1, SQLITE_UTF8, &g_listRows, countInto,
                                nullptr, nullptr);
        sqlite3_create_function(conn.handle(), "walked", 1, SQLITE_UTF8, &g_longRows, countInto,
                                nullptr, nullptr);
        whole_ = std::make_unique<QueryCursor>(*db_, "whole");
        whole_->setSql(kList);
        whole_->open();
        for (int i = 0; i < whole_->recordCount(); ++i)
            expected_.push_back(whole_->valueAt(i, "name").asText());
        g_listRows = g_longRows = 0;
    }

    ListPaging paging(int headRows = 10) {
        ListPaging p("SELECT count(*) FROM Item");
        p.headRows = headRows;
        return p;
    }

    std::vector<std::string> names(QueryCursor& c) {
        std::vector<std::string> out;
        for (int i = 0; i < c.recordCount(); ++i) out.push_back(c.valueAt(i, "name").asText());
        return out;
    }

    std::unique_ptr<QueryCursor> whole_;
    std::vector<std::string> expected_;
};

} // namespace

TEST_F(PagingTest, ReadsTheCountAndFirstRowsUntilARowPastThemIsNeeded) {
    QueryCursor list(*db_, "list");
    list.setSql(kList, {}, paging());
    list.open();
    EXPECT_EQ(g_listRows, 0) << "nothing is read at the open";
    EXPECT_EQ(list.recordCount(), kItems);
    EXPECT_EQ(g_listRows, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(list.valueAt(i, "name").asText(), expected_[static_cast<std::size_t>(i)]);
    EXPECT_EQ(list.value("name").asText(), expected_.front());
    EXPECT_EQ(g_listRows, 10) << "the first rows are all the window showed";
    EXPECT_EQ(list.valueAt(150, "name").asText(), expected_[150]);
    EXPECT_EQ(g_listRows, 10 + kItems) << "the rest is read once, whole";
    EXPECT_EQ(names(list), expected_);
    EXPECT_EQ(g_listRows, 10 + kItems);
}

// Each way of reaching a row gives what a whole read gives; only rows past the first ones
// read the rest.
TEST_F(PagingTest, EveryWayToARowGivesTheWholeReadsRow) {
    struct Case {
        const char* what;
        std::function<std::string(db::Cursor&)> reach;
        bool readsRest;
    };
    auto current = [](db::Cursor& c) { return c.value("name").asText(); };
    const Case cases[] = {
        {"a value in the first rows", [](db::Cursor& c) { return c.valueAt(9, "name").asText(); },
         false},
        {"moving within them",
         [&](db::Cursor& c) {
             c.next();
             c.next();
             return current(c);
         },
         false},
        {"moving to one of them",
         [&](db::Cursor& c) {
             c.moveTo(4);
             return current(c);
         },
         false},
        {"a value past them", [](db::Cursor& c) { return c.valueAt(10, "name").asText(); }, true},
        {"moving past them",
         [&](db::Cursor& c) {
             c.moveTo(120);
             return current(c);
         },
         true},
        {"the last row",
         [&](db::Cursor& c) {
             c.last();
             return current(c);
         },
         true},
        {"stepping past them",
         [&](db::Cursor& c) {
             for (int i = 0; i < 12; ++i) c.next();
             return current(c);
         },
         true},
        {"finding a row by key",
         [&](db::Cursor& c) {
             return c.locate("id", Value(std::int64_t{1000})) ? current(c) : "-";
         },
         true},
        {"a key that is not there",
         [&](db::Cursor& c) { return c.locate("id", Value(std::int64_t{1})) ? current(c) : "-"; },
         true},
    };
    for (const Case& k : cases) {
        QueryCursor list(*db_, "list");
        list.setSql(kList, {}, paging());
        list.open();
        whole_->first();
        EXPECT_EQ(k.reach(list), k.reach(*whole_)) << k.what;
        EXPECT_EQ(g_listRows > 10, k.readsRest) << k.what;
        EXPECT_EQ(names(list), expected_) << k.what;
        g_listRows = 0;
    }
}

TEST_F(PagingTest, AListNoLongerThanTheFirstRowsIsReadWholeAtOnce) {
    QueryCursor list(*db_, "list");
    list.setSql(kList, {}, paging(kItems));
    list.open();
    EXPECT_EQ(list.recordCount(), kItems);
    EXPECT_EQ(g_listRows, kItems);
    EXPECT_EQ(names(list), expected_);
    EXPECT_EQ(g_listRows, kItems);
}

TEST_F(PagingTest, ALongListTakesItsFirstRowsTheOtherWay) {
    for (int longFrom : {kItems, kItems + 1}) {
        ListPaging p = paging();
        p.longHeadSql = kLongHead;
        p.longFrom = longFrom;
        QueryCursor list(*db_, "list");
        list.setSql(kList, {}, p);
        list.open();
        EXPECT_EQ(list.valueAt(3, "name").asText(), expected_[3]);
        const bool longList = longFrom <= kItems;
        EXPECT_EQ(g_longRows, longList ? 10 : 0) << longFrom;
        EXPECT_EQ(g_listRows, longList ? 0 : 10) << longFrom;
        EXPECT_EQ(names(list), expected_) << "the rest comes from the list's own statement";
        g_listRows = g_longRows = 0;
    }
}

TEST_F(PagingTest, RowsGoneBeforeTheRestIsReadLeaveAShorterList) {
    QueryCursor list(*db_, "list");
    list.setSql(kList, {}, paging());
    list.open();
    list.moveTo(5);
    ASSERT_EQ(list.recordCount(), kItems);
    db_->connection().exec("DELETE FROM Item WHERE id <= 900"); // 100 rows left
    EXPECT_TRUE(list.valueAt(150, "name").isNull()) << "past the end of the list as it is now";
    EXPECT_EQ(list.recordCount(), 100);
    EXPECT_EQ(list.currentIndex(), 5);
    list.refresh();
    EXPECT_EQ(list.recordCount(), 100);
    whole_->refresh();
    EXPECT_EQ(names(list), names(*whole_));
}

TEST_F(PagingTest, AFilteredListIsReadWholeAndBadStatementsFailAtTheOpen) {
    QueryCursor list(*db_, "list");
    list.setSql(kList, {}, paging());
    list.setFilter("id>=990");
    list.setFiltered(true);
    list.open();
    EXPECT_EQ(list.recordCount(), 11);
    EXPECT_EQ(g_listRows, kItems);

    for (const char* bad : {"SELECT count(*) FROM NoSuchTable", "SELECT count(* FROM Item"}) {
        QueryCursor broken(*db_, "broken");
        broken.setSql(kList, {}, ListPaging(bad));
        EXPECT_THROW(broken.open(), db::Error) << bad;
        EXPECT_FALSE(broken.isOpen());
    }
}

TEST_F(PagingTest, AListWithAKeyStatementReadsTheRowOfAKeyAlone) {
    ListPaging p = paging();
    p.keyField = "id";
    p.keySql = "SELECT id, listed(name) AS name FROM Item WHERE id = ?";
    QueryCursor list(*db_, "list");
    list.setSql(kList, {}, p);
    list.open();
    ASSERT_TRUE(list.locate("id", Value(std::int64_t{990})));
    EXPECT_FALSE(list.locate("id", Value(std::int64_t{1})));
    EXPECT_EQ(g_listRows, 1) << "the row of the key alone; none for a key not in the list";
    ASSERT_TRUE(whole_->locate("id", Value(std::int64_t{990})));
    EXPECT_EQ(list.value("name").asText(), whole_->value("name").asText());
    EXPECT_EQ(list.currentIndex(), whole_->currentIndex()) << "its place is the whole list's";
    EXPECT_EQ(names(list), expected_);
}
