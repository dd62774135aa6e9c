// SPDX-License-Identifier: MIT
// The searches of one side of the database, foods or recipes: the keyword history, the saved
// rule-based searches and the list they fill. Both data modules offer them, through this one
// class; the navigation trees, the search dialogs and the command line use it by this name.
#pragma once

#include "db/cursor.h"
#include "store/editunit.h"
#include "store/userprompt.h"

#include <string>
#include <vector>

namespace cookvale {

namespace search {
enum class Side;
}

class SearchStore {
public:
    SearchStore(const SearchStore&) = delete;
    SearchStore& operator=(const SearchStore&) = delete;

    db::Database& database() { return db_; }

    // Keyword history (newest first, at most 12; a keyword that is not UTF-8 text is searched
    // but not kept) and saved rule-based searches. A rule whose value is not a decimal number
    // where one is needed, or a text holding a NUL, fails the list, which then shows no rows.
    void RunSimpleSearch(const std::string& keyword);
    void RunAdvancedSearch(const std::string& name);
    const std::vector<std::string>& GetSimpleSearchKeywords();
    void AddSimpleSearchKeyword(const std::string& keyword);
    void ClearSimpleSearchHistory();
    const std::vector<std::string>& GetAdvancedSearchNames();
    int NewAdvancedSearchID();
    void DeleteAdvancedSearch();
    // A saved-search edit: a new search (begin) or the list dialog (no begin); the end writes
    // the searches and their rules together, or drops both. A write that fails is thrown with
    // the edit kept as it stood, for the dialog to show again (Cancel then drops it).
    void BeginNewAdvancedSearch();
    // A saved search of that edit, for the list dialog's create and edit: a new search, with
    // its number, appended at the end or inserted at the current row, or the current one put
    // in edit; the end posts it (OK) or drops it, and for a search being created also the rules
    // added meanwhile, which would otherwise be written without a search and show up under the
    // next new one, which gets the same number.
    void BeginSearchRow(bool newSearch, bool append);
    void EndSearchRow(EditEnd how);
    // Takes the current rule out of the edit.
    void RemoveSearchRule();
    // Adds a rule to the current saved search of the edit (written with it at the end). A rule
    // the search could not run by (a value that is not a number where one is needed, an
    // operator that is not a comparison, a text holding a NUL) is refused, told, with nothing
    // added (false), in the words a run of such a rule fails with.
    bool AddSearchRule(const std::string& field, const std::string& condition,
                       const std::string& value, const std::string& extraInfo);
    void EndAdvancedSearchEdit(EditEnd how);

    db::TableCursor tblSimpleSearch;
    db::TableCursor tblAdvancedSearch;
    db::TableCursor tblAdvancedSearchRules; // the rules of the current saved search

protected:
    // Opens the side's search tables.
    SearchStore(db::Database& db, search::Side side, UserPrompt& prompt);
    ~SearchStore() = default;

    // The list the searches fill; it is closed when a search fails.
    virtual db::QueryCursor& searchList() = 0;
    // Called after keywords or saved searches were written.
    virtual void searchesChanged() {}
    // Closes the list, gives it the statement and opens it again.
    void fillList(const std::string& sql, std::vector<db::Value> params,
                  db::ListPaging paging = {});

private:
    db::Database& db_;
    search::Side side_;
    UserPrompt& prompt_;
    std::vector<std::string> keywords_, searchNames_;
    int pendingSearchInserts_ = 0;
};

} // namespace cookvale
