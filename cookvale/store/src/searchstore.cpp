// SPDX-License-Identifier: MIT
#include "store/searchstore.h"

#include "searches.h"

namespace cookvale {

namespace {

struct SideTables {
    const char* history;
    const char* searches;
    const char* rules;
};

SideTables tablesOf(search::Side side) {
    if (side == search::Side::Foods)
        return {"Food_SimpleSearch", "FD_AdvancedSearch", "FD_AdvancedSearchRules"};
    return {"Recipe_SimpleSearch", "R_AdvancedSearch", "R_AdvancedSearchRules"};
}

} // namespace

SearchStore::SearchStore(db::Database& db, search::Side side, UserPrompt& prompt)
    : tblSimpleSearch(db, "tblSimpleSearch", tablesOf(side).history, false),
      tblAdvancedSearch(db, "tblAdvancedSearch", tablesOf(side).searches, true),
      tblAdvancedSearchRules(db, "tblAdvancedSearchRules", tablesOf(side).rules, true), db_(db),
      side_(side), prompt_(prompt) {
    tblAdvancedSearchRules.setMaster(&tblAdvancedSearch, "SID", "SID");
    for (db::Cursor* c : {&tblSimpleSearch, &tblAdvancedSearch, &tblAdvancedSearchRules}) c->open();
}

void SearchStore::fillList(const std::string& sql, std::vector<db::Value> params,
                           db::ListPaging paging) {
    db::QueryCursor& list = searchList();
    list.close();
    list.setSql(sql, std::move(params), std::move(paging));
    list.open();
}

void SearchStore::RunSimpleSearch(const std::string& keyword) {
    search::Statement st = search::simpleStatement(side_, db_, keyword);
    fillList(st.sql, std::move(st.params), std::move(st.paging));
}

void SearchStore::RunAdvancedSearch(const std::string& name) {
    if (!search::selectSearch(tblAdvancedSearch, name)) return;
    search::Statement st;
    try {
        st = search::advancedStatement(side_, tblAdvancedSearchRules);
    } catch (...) {
        searchList().close(); // the list shows nothing until the next statement runs
        throw;
    }
    fillList(st.sql, std::move(st.params));
}

const std::vector<std::string>& SearchStore::GetSimpleSearchKeywords() {
    return search::keywords(tblSimpleSearch, keywords_);
}

void SearchStore::AddSimpleSearchKeyword(const std::string& keyword) {
    search::addKeyword(tblSimpleSearch, keyword);
    searchesChanged();
}
void SearchStore::ClearSimpleSearchHistory() {
    search::clearHistory(tblSimpleSearch);
    searchesChanged();
}

const std::vector<std::string>& SearchStore::GetAdvancedSearchNames() {
    return search::searchNames(tblAdvancedSearch, searchNames_);
}

int SearchStore::NewAdvancedSearchID() {
    return search::newSearchID(db_, tblAdvancedSearch.table(), tblAdvancedSearch,
                               pendingSearchInserts_);
}

void SearchStore::DeleteAdvancedSearch() {
    search::deleteSearch(prompt_, tblAdvancedSearch, tblAdvancedSearchRules);
}

void SearchStore::BeginNewAdvancedSearch() {
    const int id = NewAdvancedSearchID();
    tblAdvancedSearch.insert();
    tblAdvancedSearch.setValue("SID", id);
}

void SearchStore::BeginSearchRow(bool newSearch, bool append) {
    db::Cursor& searches = tblAdvancedSearch;
    if (!newSearch) {
        searches.edit();
        return;
    }
    if (append)
        searches.append();
    else
        searches.insert();
    try {
        searches.setValue("SID", NewAdvancedSearchID());
    } catch (...) {
        searches.cancel();
        throw;
    }
}

void SearchStore::EndSearchRow(EditEnd how) {
    db::Cursor& searches = tblAdvancedSearch;
    if (how == EditEnd::Ok) {
        searches.post();
        return;
    }
    if (searches.state() == db::Cursor::State::Insert) {
        // While the row is still being inserted the rules cursor shows exactly the rules under
        // its number, none of which belongs to a stored search.
        while (!tblAdvancedSearchRules.isEmpty()) tblAdvancedSearchRules.remove();
    }
    searches.cancel();
}

void SearchStore::RemoveSearchRule() {
    if (!tblAdvancedSearchRules.isEmpty()) tblAdvancedSearchRules.remove();
}

bool SearchStore::AddSearchRule(const std::string& field, const std::string& condition,
                                const std::string& value, const std::string& extraInfo) {
    if (std::string refusal = search::ruleRefusal(side_, field, condition, value, extraInfo);
        !refusal.empty()) {
        prompt_.tell(refusal);
        return false;
    }
    db::Cursor& searches = tblAdvancedSearch;
    db::Cursor& rules = tblAdvancedSearchRules;
    if (searches.isEmpty()) return false;
    const db::Value sid = searches.value("SID");
    if (sid.isNull()) return false;
    rules.append();
    try {
        rules.setValue("SID", sid);
        rules.setValue("Field", field);
        rules.setValue("Condition", condition);
        rules.setValue("RValue", value);
        if (!extraInfo.empty()) rules.setValue("ExtraInfo", extraInfo);
        rules.post();
    } catch (...) {
        // A half-made rule would be posted by the next move of the rules cursor.
        rules.cancel();
        throw;
    }
    return true;
}

void SearchStore::EndAdvancedSearchEdit(EditEnd how) {
    const bool changed =
        how == EditEnd::Ok &&
        (tblAdvancedSearch.hasPendingChanges() || tblAdvancedSearchRules.hasPendingChanges() ||
         tblAdvancedSearch.state() != db::Cursor::State::Browse ||
         tblAdvancedSearchRules.state() != db::Cursor::State::Browse);
    EditUnit(db_, {&tblAdvancedSearch, &tblAdvancedSearchRules}).endKeeping(how);
    if (changed) searchesChanged();
}

} // namespace cookvale
