// SPDX-License-Identifier: MIT
// Every row of every table of a data file, as text: two dumps are equal when the file holds the
// same data. Rows are sorted, since tables without a rowid (the full-text index's own) have no
// order of their own.
#pragma once

#include "db/sqlite.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

inline std::string dumpTables(const std::filesystem::path& file) {
    db::Connection c(file.string(), db::Connection::Mode::ReadOnly);
    std::string out;
    db::Statement tables(c, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (tables.step()) {
        const std::string t = tables.getText(0);
        std::vector<std::string> lines;
        db::Statement rows(c, "SELECT * FROM \"" + t + "\"");
        while (rows.step()) {
            std::string line;
            for (int i = 0; i < rows.columnCount(); ++i) line += rows.getText(i) + '|';
            lines.push_back(std::move(line));
        }
        std::sort(lines.begin(), lines.end());
        out += "# " + t + '\n';
        for (const std::string& l : lines) out += l + '\n';
    }
    return out;
}
