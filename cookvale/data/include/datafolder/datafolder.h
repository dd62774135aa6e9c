// SPDX-License-Identifier: MIT
// Creating a cookvale data folder: one SQLite file, cookvale.db, holding every table of the
// program, either empty or with the food tables filled from the USDA SR28 files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace datafolder {

// A refusal or bad source data. Source errors name the file and the line.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kDatabaseFileName = "cookvale.db";

std::filesystem::path databasePath(const std::filesystem::path& folder);

// The CREATE statements of every table and index (the text of schema.sql).
std::string_view schemaSql();

// The statement of the schema that creates the table, index or trigger of that name, with its
// ';'. Throws Error when the schema makes no such object.
std::string_view schemaStatement(std::string_view name);
// The statement that creates the table of that name followed by those of the triggers that keep
// it in step (the triggers named NAME_...), in the schema's order.
std::string schemaStatementWithTriggers(std::string_view table);

// Creates the folder if needed and cookvale.db in it with every table empty. Refuses (Error) when
// cookvale.db already exists. The file is built under another name and renamed when complete,
// so a failure never leaves a cookvale.db behind.
void createEmpty(const std::filesystem::path& folder);

// What an import changed in the source texts to make them fit their fields, one line each
// ("groups.tsv, line 25, FdGrp_Desc: "..." shortened to "...""), for the caller to show.
struct ImportReport {
    std::vector<std::string> shortenedTexts;
};

// Like createEmpty, with FD_GROUP, FOOD_DES, NUTR_DEF, NUT_DATA, WEIGHT and Nutr_Preference filled
// from the files ABBREV.txt, FOOD_DES.txt, groups.tsv and nutrients.tsv in sourceFolder. Bad
// source data throws Error naming the file and line; nothing is left behind then.
ImportReport createFromSr28(const std::filesystem::path& folder,
                            const std::filesystem::path& sourceFolder);

struct TableRows {
    std::string name;
    std::int64_t rows = 0;
};

// Every table of folder/cookvale.db in schema order with its row count. Opens the file read-only;
// a missing file or engine error throws db::Error with the engine's message.
std::vector<TableRows> listTables(const std::filesystem::path& folder);

} // namespace datafolder
