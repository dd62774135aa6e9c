// SPDX-License-Identifier: MIT
#include "store/completeness.h"

#include "statements.h"

namespace cookvale {

std::string LinkedShare::text() const {
    if (ingredients == 0) return {};
    const std::string all = std::to_string(ingredients);
    if (complete())
        return ingredients == 1 ? "Totals of the one ingredient"
                                : "Totals of all " + all + " ingredients";
    return "Totals of " + std::to_string(linked) + " of " + all +
           (ingredients == 1 ? " ingredient (" : " ingredients (") +
           std::to_string(percent.value_or(0)) + "% of the weight)";
}

LinkedShare RecipeLinkedShare(db::Connection& conn, std::int64_t rId) {
    // The same expressions as the lists' column, so that the page and the list never differ.
    db::Statement s(conn, "SELECT count(*), count(NDB_No), " COOKVALE_SQL_LINKED_GRAMS
                          ", " COOKVALE_SQL_UNLINKED_GRAMS ", " COOKVALE_SQL_LINKED_PERCENT
                          " FROM Recipe_Ingredients WHERE R_ID = ?");
    s.bind(1, db::Value(rId));
    LinkedShare share;
    if (!s.step()) return share;
    share.ingredients = static_cast<int>(s.getInt(0));
    share.linked = static_cast<int>(s.getInt(1));
    share.linkedGrams = s.getDouble(2);
    share.unlinkedGrams = s.getDouble(3);
    if (!s.isNull(4)) share.percent = static_cast<int>(s.getInt(4));
    return share;
}

} // namespace cookvale
