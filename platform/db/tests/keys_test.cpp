// SPDX-License-Identifier: MIT
// Keys of pending rows: the largest stored key is read once for the rows of an edit, and read
// again as soon as anything may have stored a larger one.
#include "fixture.h"

#include <functional>

namespace {

struct BesideCase {
    const char* name;
    // Stores a row beside the cursor, between its two posts; returns the largest key stored.
    std::function<std::int64_t(db::Database&, const std::string& file)> write;
};

class KeysTest : public DbFixture, public ::testing::WithParamInterface<BesideCase> {};

TEST_P(KeysTest, KeyPostedAfterAWriteBesideTheCursorComesAfterEveryStoredKey) {
    db::TableCursor cuisines(*db_, "tblCuisine", "Cuisine", true);
    cuisines.open();
    cuisines.append();
    cuisines.setValue("Cuisine", "Greek");
    cuisines.post();
    EXPECT_EQ(cuisines.value("Cuisine_ID").asInt(), 3);
    const std::int64_t stored = GetParam().write(*db_, file_);
    cuisines.append();
    cuisines.setValue("Cuisine", "Basque");
    cuisines.post();
    EXPECT_EQ(cuisines.value("Cuisine_ID").asInt(), std::max<std::int64_t>(stored, 3) + 1);
    db_->applyUpdates({&cuisines});
    EXPECT_EQ(storedCount("Cuisine", "Cuisine IN ('Greek', 'Basque')"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, KeysTest,
    ::testing::Values(
        BesideCase{"None", [](db::Database&, const std::string&) -> std::int64_t { return 0; }},
        BesideCase{"AnotherConnection",
                   [](db::Database&, const std::string& file) -> std::int64_t {
                       db::Connection c(file);
                       c.exec("INSERT INTO Cuisine (Cuisine_ID, Cuisine) VALUES (50, 'Lao')");
                       return 50;
                   }},
        BesideCase{"ThisConnectionsOwnStatement",
                   [](db::Database& db, const std::string&) -> std::int64_t {
                       db.connection().exec(
                           "INSERT INTO Cuisine (Cuisine_ID, Cuisine) VALUES (60, 'Lao')");
                       return 60;
                   }}),
    [](const auto& tc) { return std::string(tc.param.name); });

} // namespace

namespace {

using KeysInTransactions = DbFixture;

// Inside a write transaction no other connection can commit; between two of them one can,
// and the second must see what it stored.
TEST_F(KeysInTransactions, CommitBesideBetweenTwoWriteTransactionsIsSeen) {
    db::TableCursor cuisines(*db_, "tblCuisine", "Cuisine", true);
    cuisines.open();
    auto postInTransaction = [&](const char* name) {
        db::Transaction t(db_->connection());
        cuisines.append();
        cuisines.setValue("Cuisine", name);
        cuisines.post();
        t.commit();
        return cuisines.value("Cuisine_ID").asInt();
    };
    EXPECT_EQ(postInTransaction("Greek"), 3);
    {
        db::Connection c(file_);
        c.exec("INSERT INTO Cuisine (Cuisine_ID, Cuisine) VALUES (50, 'Lao')");
    }
    EXPECT_EQ(postInTransaction("Basque"), 51);
}

} // namespace
