// SPDX-License-Identifier: MIT
#include "ui/dataaware.h"

#include "cursor_fixture.h"

#include <QTest>

namespace {

using DataAware = CursorFixture;

TEST_F(DataAware, EditFollowsTheCurrentRowAndItsData) {
    ui::DBEdit edit(*cursor_, "Name");
    EXPECT_EQ(edit.text(), "a");
    cursor_->next();
    EXPECT_EQ(edit.text(), "b");
    cursor_->edit();
    cursor_->setValue("Name", db::Value("bee"));
    EXPECT_EQ(edit.text(), "bee");
    cursor_->cancel();
    EXPECT_EQ(edit.text(), "b");
}

TEST_F(DataAware, TypingEditsABrowsingRowAndEmptyTextSetsNull) {
    ui::DBEdit edit(*cursor_, "Name");
    edit.setFocus();
    QTest::keyClicks(&edit, "z");
    EXPECT_EQ(cursor_->state(), db::Cursor::State::Edit);
    EXPECT_EQ(cursor_->value("Name").asText(), "az");
    EXPECT_EQ(edit.text(), "az");
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_TRUE(cursor_->value("Name").isNull());
    cursor_->post();
    EXPECT_EQ(edit.text(), "");
}

// Typing into one box of a row must not rewrite what was typed into another: a number box's
// "1." holds 1 and would otherwise turn into "1" (and "-" into "0") under the user's hands.
TEST_F(DataAware, TypingIntoAnotherBoxKeepsTheTextTypedHere) {
    ui::DBEdit value(*cursor_, "Val");
    ui::DBEdit name(*cursor_, "Name");
    for (const char* typed : {"1.", "-", "2e"}) {
        value.selectAll();
        QTest::keyClick(&value, Qt::Key_Delete);
        QTest::keyClicks(&value, typed);
        QTest::keyClicks(&name, "x");
        EXPECT_EQ(value.text(), typed);
    }
    cursor_->cancel();
    EXPECT_EQ(value.text(), "1.23") << "the row's own value once the edit is over";
    cursor_->edit();
    cursor_->setValue("Val", db::Value(5.0));
    EXPECT_EQ(value.text(), "5") << "a value set by the program is shown";
}

TEST_F(DataAware, EditWritesIntoARowBeingInserted) {
    ui::DBEdit edit(*cursor_, "Name");
    cursor_->insert();
    EXPECT_EQ(edit.text(), "");
    QTest::keyClicks(&edit, "new");
    EXPECT_EQ(cursor_->state(), db::Cursor::State::Insert);
    cursor_->post();
    EXPECT_EQ(cursor_->value("Name").asText(), "new");
}

TEST_F(DataAware, TextAndMemoShowTheFormattedValueAndNothingOnAnEmptyCursor) {
    ui::DBText text(*cursor_, "Val");
    ui::DBMemo memo(*cursor_, "Name");
    EXPECT_EQ(text.text(), "1.23");
    EXPECT_EQ(memo.toPlainText(), "a");
    EXPECT_TRUE(memo.isReadOnly());
    cursor_->last();
    EXPECT_EQ(text.text(), "");
    cursor_->setFilter("ID = 99");
    cursor_->setFiltered(true);
    EXPECT_EQ(memo.toPlainText(), "");
}

TEST_F(DataAware, LookupStartsWithoutChoiceAndChoosingMovesTheList) {
    ui::DBLookupComboBox box(*cursor_, "Name");
    ASSERT_EQ(box.count(), 3);
    EXPECT_FALSE(box.hasChoice());
    EXPECT_EQ(box.currentText(), "");
    // A user's choice, as the popup reports it.
    box.setCurrentIndex(2);
    emit box.activated(2);
    EXPECT_EQ(cursor_->currentIndex(), 2);
    EXPECT_EQ(cursor_->value("Name").asText(), "c");
}

TEST_F(DataAware, LookupEntriesFollowTheListAndKeepTheChoiceByText) {
    ui::DBLookupComboBox box(*cursor_, "Name");
    box.setCurrentIndex(1);
    emit box.activated(1);
    cursor_->insert();
    cursor_->setValue("ID", db::Value(0));
    cursor_->setValue("Name", db::Value("0-first"));
    cursor_->post();
    ASSERT_EQ(box.count(), 4);
    EXPECT_EQ(box.currentText(), "b");
}

// Val of T looked up as the Name of the row whose ID it holds: 1.234 and null match none.
TEST_F(DataAware, LookupFieldShowsTheKeysEntryAndChoosingSetsTheKey) {
    db::TableCursor names(*db_, "tblNames", "T", false);
    names.open();
    ui::DBLookupFieldBox box(*cursor_, "Val", names, "ID", "Name");
    ASSERT_EQ(box.count(), 3);
    EXPECT_FALSE(box.hasChoice());
    cursor_->next();
    EXPECT_EQ(box.currentText(), "b");
    cursor_->next();
    EXPECT_FALSE(box.hasChoice());

    box.setCurrentIndex(0);
    emit box.activated(0);
    EXPECT_EQ(cursor_->state(), db::Cursor::State::Edit);
    EXPECT_EQ(cursor_->value("Val").asInt(), 1);
    cursor_->cancel();
    EXPECT_FALSE(box.hasChoice());
    cursor_->insert();
    EXPECT_FALSE(box.hasChoice());
}

TEST_F(DataAware, GridSelectsWholeRowsInStepWithTheCursor) {
    ui::DBGrid grid(*cursor_, {{"Name", "Food"}});
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    cursor_->moveTo(2);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    grid.setCurrentIndex(grid.model().index(1, 0));
    EXPECT_EQ(cursor_->currentIndex(), 1);
}

} // namespace
