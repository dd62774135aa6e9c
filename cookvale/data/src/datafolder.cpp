// SPDX-License-Identifier: MIT
#include "datafolder/datafolder.h"

#include "sr28.h"

#include "db/sqlite.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace datafolder {

namespace {

std::string refusal(const fs::path& target) {
    return "\"" + target.string() + "\" already exists; a data folder is never overwritten";
}

void refuseExisting(const fs::path& target) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) throw Error(refusal(target));
}

// A name beside the target that no other build (process or thread) uses at the same time.
fs::path buildingPath(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    return fs::path(target.string() + ".building-" + std::to_string(::getpid()) + "-" +
                    std::to_string(counter++));
}

// Removes the half-built file unless it has been published.
struct BuildingFile {
    fs::path path;
    ~BuildingFile() {
        std::error_code ec;
        fs::remove(path, ec);
        fs::remove(path.string() + "-journal", ec);
    }
};

// Gives the complete file its final name without replacing a cookvale.db that appeared while
// it was built: link() fails when the name exists, unlike rename().
void publish(const fs::path& building, const fs::path& target) {
    if (::link(building.c_str(), target.c_str()) == 0) return;
    int err = errno;
    if (err == EEXIST) throw Error(refusal(target));
    if (err != EPERM && err != ENOTSUP && err != EXDEV)
        throw Error("Cannot create \"" + target.string() + "\": " + std::strerror(err));
    // File systems without hard links: check, then rename.
    refuseExisting(target);
    std::error_code ec;
    fs::rename(building, target, ec);
    if (ec) throw Error("Cannot create \"" + target.string() + "\": " + ec.message());
}

ImportReport build(const fs::path& folder, const fs::path* source) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw Error("Cannot create the folder \"" + folder.string() + "\": " + ec.message());
    const fs::path target = databasePath(folder);
    refuseExisting(target);

    BuildingFile building{buildingPath(target)};
    ImportReport report;
    {
        db::Connection conn(building.path.string(), db::Connection::Mode::Create);
        db::Transaction tx(conn);
        conn.exec(std::string(schemaSql()));
        if (source) report = detail::importSr28(conn, *source);
        tx.commit();
    }
    publish(building.path, target);
    return report;
}

std::string quoteIdentifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

} // namespace

fs::path databasePath(const fs::path& folder) {
    return folder / kDatabaseFileName;
}

std::string_view schemaSql() {
    return detail::kSchemaSql;
}

namespace {

struct SchemaStatement {
    std::string_view name;
    std::string_view text;
};

// schema.sql keeps to one shape: every statement starts a line with CREATE and ends with the
// first line that ends in ';', except a trigger, which ends with its line "END;".
std::vector<SchemaStatement> parseSchema(std::string_view sql) {
    std::vector<SchemaStatement> out;
    std::size_t pos = 0;
    while (pos < sql.size()) {
        std::size_t eol = sql.find('\n', pos);
        if (eol == std::string_view::npos) eol = sql.size();
        std::string_view line = sql.substr(pos, eol - pos);
        if (!line.starts_with("CREATE ")) {
            pos = eol + 1;
            continue;
        }
        // CREATE [VIRTUAL] TABLE|INDEX|TRIGGER name ...
        std::size_t word = 0;
        std::string_view name;
        for (std::size_t i = 0, n = 0; i <= line.size(); ++i) {
            if (i < line.size() && line[i] != ' ' && line[i] != '(') continue;
            if (i > word) {
                std::string_view w = line.substr(word, i - word);
                if (++n >= 3 && w != "VIRTUAL" && w != "TABLE" && w != "INDEX" && w != "TRIGGER" &&
                    w != "UNIQUE") {
                    name = w;
                    break;
                }
            }
            word = i + 1;
        }
        const bool trigger = line.starts_with("CREATE TRIGGER ");
        std::size_t end = pos;
        for (;;) {
            std::size_t e = sql.find('\n', end);
            if (e == std::string_view::npos) e = sql.size();
            std::string_view l = sql.substr(end, e - end);
            if (trigger ? l == "END;" : l.ends_with(";")) {
                end = e;
                break;
            }
            if (e >= sql.size()) throw Error("schema.sql: no end of " + std::string(name));
            end = e + 1;
        }
        out.push_back({name, sql.substr(pos, end - pos)});
        pos = end + 1;
    }
    return out;
}

const std::vector<SchemaStatement>& schemaStatements() {
    static const std::vector<SchemaStatement> statements = parseSchema(detail::kSchemaSql);
    return statements;
}

} // namespace

std::string_view schemaStatement(std::string_view name) {
    for (const SchemaStatement& s : schemaStatements())
        if (s.name == name) return s.text;
    throw Error("The schema has no statement for " + std::string(name));
}

std::string schemaStatementWithTriggers(std::string_view table) {
    std::string out(schemaStatement(table));
    const std::string prefix = std::string(table) + "_";
    for (const SchemaStatement& s : schemaStatements())
        if (s.text.starts_with("CREATE TRIGGER ") && s.name.starts_with(prefix))
            out.append("\n").append(s.text);
    return out;
}

void createEmpty(const fs::path& folder) {
    build(folder, nullptr);
}

ImportReport createFromSr28(const fs::path& folder, const fs::path& sourceFolder) {
    return build(folder, &sourceFolder);
}

std::vector<TableRows> listTables(const fs::path& folder) {
    db::Connection conn(databasePath(folder).string(), db::Connection::Mode::ReadOnly);
    std::vector<TableRows> tables;
    // Tables of data only: the keyword indexes and their shadow tables are the engine's business.
    db::Statement names(conn, "SELECT m.name FROM sqlite_master m JOIN pragma_table_list t "
                              "ON t.schema = 'main' AND t.name = m.name AND t.type = 'table' "
                              "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                              "ORDER BY m.rowid");
    while (names.step()) tables.push_back({names.getText(0), 0});
    for (TableRows& t : tables) {
        // Names come from the catalogue, not from input; they cannot be bound as values.
        db::Statement count(conn, "SELECT COUNT(*) FROM " + quoteIdentifier(t.name));
        if (count.step()) t.rows = count.getInt(0);
    }
    return tables;
}

} // namespace datafolder
