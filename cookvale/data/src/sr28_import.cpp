// SPDX-License-Identifier: MIT
// Reads the USDA SR28 files (SR "ASCII" format) and our two tab-separated lists into the food
// tables. Every record is checked; the first bad one stops the import with its file and line.
#include "sr28.h"

#include "db/sqlite.h"
#include "db/utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

namespace datafolder::detail {

namespace {

// Nutrients shown by default: energy, protein, fat, carbohydrate, fibre, sugars, sodium.
constexpr std::array<int, 7> kEverydayNutrients = {208, 203, 204, 205, 291, 269, 307};

// ABBREV.txt: 1 NDB_No, 2 Shrt_Desc, 3..48 nutrient values, 49..52 two measures, 53 Refuse_Pct.
constexpr int kAbbrevFields = 53;
constexpr int kFirstValueColumn = 3;
constexpr int kLastValueColumn = 48;
constexpr int kFoodDesFields = 14;

// Field limits of the schema.
constexpr std::size_t kGroupDescChars = 33;
constexpr std::size_t kFoodDescChars = 177;
constexpr std::size_t kUnitsChars = 7;
constexpr std::size_t kNutrDescChars = 34;
constexpr std::size_t kMeasureChars = 77;

struct Abbreviation {
    std::string_view word;
    std::string_view shortForm;
};

// Abbreviations the SR descriptions themselves use; none changes a text's meaning.
constexpr Abbreviation kAbbreviations[] = {
    {"American", "Amer."},  {"without", "w/o"},     {"with", "w/"},
    {"excluding", "excl."}, {"including", "incl."}, {"package", "pkg."},
};

// Windows-1252 characters of the bytes 0x80..0x9F; 0 marks the five bytes without one.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::string hexByte(unsigned char b) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[b >> 4] + digits[b & 0xF];
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Checks UTF-8 and control characters; our own lists are UTF-8.
void checkUtf8Text(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        if (extra < 0 ||
            (extra > 0 && (b < 0xC2 || i + static_cast<std::size_t>(extra) >= s.size())))
            throw std::invalid_argument("byte " + hexByte(b) + " is not valid UTF-8");
        if (b < 0x20 || b == 0x7F)
            throw std::invalid_argument("control character " + hexByte(b) + " in text");
        for (int k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80)
                throw std::invalid_argument("byte " + hexByte(b) + " is not valid UTF-8");
        }
        i += 1 + static_cast<std::size_t>(extra);
    }
}

std::string readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("Cannot read \"" + path.string() + "\": the file is missing or unreadable");
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) throw Error("Cannot read \"" + path.string() + "\"");
    return std::move(buffer).str();
}

bool isDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A plain decimal: optional minus, digits, optional fraction ("12", "0.40", ".5", "-3.1").
// Stricter than from_chars alone, which would also take "inf" and "nan".
std::optional<double> parseDecimal(std::string_view s) {
    std::string_view body = s;
    if (!body.empty() && body.front() == '-') body.remove_prefix(1);
    auto dot = body.find('.');
    std::string_view whole = body.substr(0, dot);
    std::string_view frac =
        dot == std::string_view::npos ? std::string_view() : body.substr(dot + 1);
    bool wholeOk = whole.empty() || isDigits(whole);
    bool fracOk = dot == std::string_view::npos ? true : (frac.empty() || isDigits(frac));
    if (!wholeOk || !fracOk || (whole.empty() && frac.empty())) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<int> parseCode(std::string_view s) {
    if (!isDigits(s)) return std::nullopt;
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// One source file, read whole and walked line by line; fail() names file and line.
class SourceLines {
public:
    SourceLines(fs::path path, bool crlf)
        : path_(std::move(path)), name_(path_.filename().string()), crlf_(crlf),
          content_(readWholeFile(path_)) {}

    bool next() {
        if (pos_ >= content_.size()) return false;
        ++number_;
        std::string_view rest = std::string_view(content_).substr(pos_);
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        pos_ = end == std::string_view::npos ? content_.size() : pos_ + end + 1;
        if (end != std::string_view::npos) {
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            else if (crlf_)
                fail("the line does not end in CR LF");
        }
        if (line.find('\r') != std::string_view::npos) fail("stray CR inside the line");
        line_ = line;
        return true;
    }

    std::string_view line() const { return line_; }
    int number() const { return number_; }
    const std::string& name() const { return name_; }
    std::string where() const { return name_ + ", line " + std::to_string(number_); }

    [[noreturn]] void fail(const std::string& what) const {
        throw Error(path_.string() + ", line " + std::to_string(number_) + ": " + what);
    }

private:
    fs::path path_;
    std::string name_;
    bool crlf_;
    std::string content_;
    std::size_t pos_ = 0;
    int number_ = 0;
    std::string_view line_;
};

// Applies the length limit of a field, shortening by the abbreviation rule and recording it.
std::string fitField(const SourceLines& src, ImportReport& report, std::string_view fieldName,
                     std::string text, std::size_t maxChars) {
    std::size_t length = utf8Length(text);
    if (length <= maxChars) return text;
    auto shortened = shortenToFit(text, maxChars);
    if (!shortened) {
        src.fail(std::string(fieldName) + ": " + inQuotes(text) + " has " + std::to_string(length) +
                 " characters, more than the field's " + std::to_string(maxChars) +
                 ", and no abbreviation makes it fit");
    }
    report.shortenedTexts.push_back(src.where() + ", " + std::string(fieldName) + ": " +
                                    inQuotes(text) + " shortened to " + inQuotes(*shortened));
    return *shortened;
}

// The fields of one SR "ASCII" record: text between ~ (may hold ^), numbers bare.
struct SrField {
    std::string_view raw;
    bool text = false;
};

class SrRecord {
public:
    SrRecord(const SourceLines& src, int expectedFields) : src_(src) {
        std::string_view s = src.line();
        std::size_t i = 0;
        for (;;) {
            if (i < s.size() && s[i] == '~') {
                std::size_t close = s.find('~', i + 1);
                if (close == std::string_view::npos)
                    src.fail("field " + std::to_string(fields_.size() + 1) +
                             ": text not closed by ~");
                fields_.push_back({s.substr(i + 1, close - i - 1), true});
                i = close + 1;
                if (i == s.size()) break;
                if (s[i] != '^')
                    src.fail("field " + std::to_string(fields_.size()) + ": text followed by " +
                             inQuotes(s.substr(i, 1)) + " instead of ^");
                ++i;
            } else {
                std::size_t sep = s.find('^', i);
                fields_.push_back(
                    {s.substr(i, sep == std::string_view::npos ? s.npos : sep - i), false});
                if (sep == std::string_view::npos) break;
                i = sep + 1;
            }
        }
        if (static_cast<int>(fields_.size()) != expectedFields)
            src.fail("the record has " + std::to_string(fields_.size()) + " fields, expected " +
                     std::to_string(expectedFields));
    }

    // A text field: ~text~, or empty; an empty text is no value.
    std::optional<std::string> text(int column, std::string_view name) const {
        const SrField& f = at(column);
        if (!f.text) {
            if (f.raw.empty()) return std::nullopt;
            fail(column, name, "text " + inQuotes(f.raw) + " is not enclosed in ~");
        }
        if (f.raw.empty()) return std::nullopt;
        try {
            return decodeWindows1252(f.raw);
        } catch (const std::invalid_argument& e) {
            fail(column, name, e.what());
        }
    }

    std::optional<double> number(int column, std::string_view name) const {
        const SrField& f = at(column);
        if (f.text) fail(column, name, "a number was expected, found text " + inQuotes(f.raw));
        if (f.raw.empty()) return std::nullopt;
        auto v = parseDecimal(f.raw);
        if (!v) fail(column, name, inQuotes(f.raw) + " is not a number");
        return v;
    }

    // A required code in ~digits~ ("01001" is 1001).
    int code(int column, std::string_view name) const {
        const SrField& f = at(column);
        if (f.raw.empty()) fail(column, name, "the value is missing");
        auto v = parseCode(f.raw);
        if (!v) fail(column, name, inQuotes(f.raw) + " is not a whole number");
        return *v;
    }

    [[noreturn]] void fail(int column, std::string_view name, const std::string& what) const {
        src_.fail("field " + std::to_string(column) + " (" + std::string(name) + "): " + what);
    }

private:
    const SrField& at(int column) const { return fields_[static_cast<std::size_t>(column - 1)]; }

    const SourceLines& src_;
    std::vector<SrField> fields_;
};

// One line of our tab-separated lists, after a fixed header line.
std::vector<std::string_view> tsvFields(const SourceLines& src, std::size_t count) {
    std::vector<std::string_view> out;
    std::string_view s = src.line();
    for (;;) {
        std::size_t tab = s.find('\t');
        out.push_back(s.substr(0, tab));
        if (tab == std::string_view::npos) break;
        s.remove_prefix(tab + 1);
    }
    if (out.size() != count)
        src.fail("the line has " + std::to_string(out.size()) + " fields, expected " +
                 std::to_string(count));
    for (auto f : out) {
        try {
            checkUtf8Text(f);
        } catch (const std::invalid_argument& e) {
            src.fail(e.what());
        }
    }
    return out;
}

void expectHeader(SourceLines& src, std::string_view header) {
    if (!src.next()) src.fail("the file is empty; expected the header " + inQuotes(header));
    if (src.line() != header) src.fail("expected the header " + inQuotes(header));
}

struct Nutrient {
    int number;
    int column;
};

class Importer {
public:
    Importer(db::Connection& conn, fs::path source) : conn_(conn), source_(std::move(source)) {}

    ImportReport run() {
        readGroups();
        readNutrients();
        readFoods();
        readAbbrev();
        writePreferences();
        return std::move(report_);
    }

private:
    void readGroups() {
        SourceLines src(source_ / "groups.tsv", false);
        expectHeader(src, "FdGrp_Cd\tFdGrp_Desc");
        db::Statement insert(conn_, "INSERT INTO FD_GROUP (FdGrp_Cd, FdGrp_Desc) VALUES (?, ?)");
        while (src.next()) {
            auto f = tsvFields(src, 2);
            auto code = parseCode(f[0]);
            if (!code) src.fail("FdGrp_Cd " + inQuotes(f[0]) + " is not a whole number");
            if (f[1].empty()) src.fail("FdGrp_Desc is empty");
            if (!groups_.insert(*code).second)
                src.fail("food group " + std::string(f[0]) + " appears twice");
            std::string desc =
                fitField(src, report_, "FdGrp_Desc", std::string(f[1]), kGroupDescChars);
            insert.bindAll(*code, desc).run();
            insert.reset();
        }
        if (groups_.empty()) src.fail("the file lists no food group");
    }

    void readNutrients() {
        SourceLines src(source_ / "nutrients.tsv", false);
        expectHeader(src, "Nutr_No\tUnits\tNutrDesc\tABBREV_Column");
        db::Statement insert(conn_,
                             "INSERT INTO NUTR_DEF (Nutr_No, Units, NutrDesc) VALUES (?, ?, ?)");
        std::map<int, int> byColumn;
        while (src.next()) {
            auto f = tsvFields(src, 4);
            auto number = parseCode(f[0]);
            if (!number) src.fail("Nutr_No " + inQuotes(f[0]) + " is not a whole number");
            auto column = parseCode(f[3]);
            if (!column || *column < kFirstValueColumn || *column > kLastValueColumn)
                src.fail("ABBREV_Column " + inQuotes(f[3]) + " is not a value column (" +
                         std::to_string(kFirstValueColumn) + " to " +
                         std::to_string(kLastValueColumn) + ")");
            if (!nutrientNumbers_.insert(*number).second)
                src.fail("nutrient " + std::string(f[0]) + " appears twice");
            if (!byColumn.emplace(*column, *number).second)
                src.fail("ABBREV column " + std::string(f[3]) + " is given to two nutrients");
            std::string units = fitField(src, report_, "Units", std::string(f[1]), kUnitsChars);
            std::string desc =
                fitField(src, report_, "NutrDesc", std::string(f[2]), kNutrDescChars);
            insert.bindAll(*number, units, desc).run();
            insert.reset();
        }
        // Every value column needs a nutrient, or its values would be dropped unseen.
        for (int c = kFirstValueColumn; c <= kLastValueColumn; ++c) {
            if (!byColumn.count(c))
                src.fail("no nutrient is given for ABBREV column " + std::to_string(c));
        }
        for (auto [column, number] : byColumn) nutrients_.push_back({number, column});
    }

    void readFoods() {
        SourceLines src(source_ / "FOOD_DES.txt", true);
        db::Statement insert(conn_,
                             "INSERT INTO FOOD_DES (NDB_No, FdGrp_Cd, \"Desc\") VALUES (?, ?, ?)");
        while (src.next()) {
            SrRecord rec(src, kFoodDesFields);
            int ndb = rec.code(1, "NDB_No");
            int group = rec.code(2, "FdGrp_Cd");
            auto desc = rec.text(3, "Long_Desc");
            if (!desc) rec.fail(3, "Long_Desc", "the food has no description");
            if (!groups_.count(group))
                rec.fail(2, "FdGrp_Cd",
                         "food group " + std::to_string(group) + " is not in groups.tsv");
            if (!foods_.insert(ndb).second)
                rec.fail(1, "NDB_No", "food " + std::to_string(ndb) + " appears twice");
            std::string text = fitField(src, report_, "Desc", std::move(*desc), kFoodDescChars);
            insert.bindAll(ndb, group, text).run();
            insert.reset();
        }
        if (foods_.empty()) throw Error(src.name() + " holds no food");
    }

    struct NutValue {
        int ndb;
        int nutr;
        double value;
    };

    void readAbbrev() {
        SourceLines src(source_ / "ABBREV.txt", true);
        db::Statement weight(
            conn_, "INSERT INTO WEIGHT (NDB_No, Amount, Msre_Desc, Gm_Wgt) VALUES (?, ?, ?, ?)");
        std::vector<NutValue> values;
        values.reserve(foods_.size() * nutrients_.size());
        std::unordered_set<int> seen;
        while (src.next()) {
            SrRecord rec(src, kAbbrevFields);
            int ndb = rec.code(1, "NDB_No");
            if (!foods_.count(ndb))
                rec.fail(1, "NDB_No", "food " + std::to_string(ndb) + " is not in FOOD_DES.txt");
            if (!seen.insert(ndb).second)
                rec.fail(1, "NDB_No", "food " + std::to_string(ndb) + " appears twice");
            rec.text(2, "Shrt_Desc"); // not stored, but must be well formed
            for (const Nutrient& n : nutrients_) {
                if (auto v = rec.number(n.column, "value of nutrient " + std::to_string(n.number)))
                    values.push_back({ndb, n.number, *v});
            }
            addMeasure(src, rec, weight, ndb, 49, 50);
            addMeasure(src, rec, weight, ndb, 51, 52);
            rec.number(53, "Refuse_Pct");
        }
        // Written in key order, so the table reads in the order of its primary index.
        std::sort(values.begin(), values.end(), [](const NutValue& a, const NutValue& b) {
            return a.ndb != b.ndb ? a.ndb < b.ndb : a.nutr < b.nutr;
        });
        db::Statement insert(conn_,
                             "INSERT INTO NUT_DATA (NDB_No, Nutr_No, Nutr_Val) VALUES (?, ?, ?)");
        for (const NutValue& v : values) {
            insert.bindAll(v.ndb, v.nutr, v.value).run();
            insert.reset();
        }
    }

    // A measure is "<number> <measure>" with its gram weight, e.g. "6.75 fl oz" and 200.
    void addMeasure(const SourceLines& src, const SrRecord& rec, db::Statement& insert, int ndb,
                    int gramColumn, int descColumn) {
        const std::string gramName = "GmWt_" + std::to_string(gramColumn == 49 ? 1 : 2);
        const std::string descName = "GmWt_Desc" + std::to_string(gramColumn == 49 ? 1 : 2);
        auto grams = rec.number(gramColumn, gramName);
        auto desc = rec.text(descColumn, descName);
        if (!desc) {
            if (grams) rec.fail(descColumn, descName, "a gram weight is given without its measure");
            return;
        }
        std::size_t blank = desc->find(' ');
        std::optional<double> amount;
        if (blank != std::string::npos && blank + 1 < desc->size() && (*desc)[blank + 1] != ' ')
            amount = parseDecimal(std::string_view(*desc).substr(0, blank));
        if (!amount || *amount <= 0)
            rec.fail(descColumn, descName,
                     inQuotes(*desc) + " is not of the form \"<number> <measure>\"");
        std::string measure =
            fitField(src, report_, "Msre_Desc", desc->substr(blank + 1), kMeasureChars);
        // A measure without a gram weight (one in SR28) is kept with a null Gm_Wgt.
        insert.bindAll(ndb, *amount, measure);
        if (grams)
            insert.bind(4, *grams);
        else
            insert.bind(4, nullptr);
        insert.run();
        insert.reset();
    }

    void writePreferences() {
        db::Statement insert(conn_, "INSERT INTO Nutr_Preference (Nutr_No) VALUES (?)");
        for (int n : kEverydayNutrients) {
            if (!nutrientNumbers_.count(n))
                throw Error((source_ / "nutrients.tsv").string() + ": the everyday nutrient " +
                            std::to_string(n) + " is not defined");
            insert.bindAll(n).run();
            insert.reset();
        }
    }

    db::Connection& conn_;
    fs::path source_;
    ImportReport report_;
    std::unordered_set<int> groups_;
    std::unordered_set<int> nutrientNumbers_;
    std::vector<Nutrient> nutrients_;
    std::unordered_set<int> foods_;
};

} // namespace

std::string decodeWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7F)
            throw std::invalid_argument("control character " + hexByte(b) + " in text");
        if (b < 0x80) {
            out += ch;
        } else if (b < 0xA0) {
            char32_t c = kCp1252High[b - 0x80];
            if (c == 0)
                throw std::invalid_argument("byte " + hexByte(b) +
                                            " is not a Windows-1252 character");
            db::appendUtf8(out, c);
        } else {
            db::appendUtf8(out, b); // 0xA0..0xFF are the Latin-1 characters of the same number
        }
    }
    return out;
}

std::size_t utf8Length(std::string_view text) {
    return db::utf8Length(text);
}

std::optional<std::string> shortenToFit(std::string_view text, std::size_t maxChars) {
    std::string t(text);
    while (utf8Length(t) > maxChars) {
        bool replaced = false;
        for (std::size_t i = 0; i < t.size() && !replaced;) {
            if (!isAsciiLetter(t[i])) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < t.size() && isAsciiLetter(t[end])) ++end;
            std::string_view word(t.data() + i, end - i);
            for (const Abbreviation& a : kAbbreviations) {
                if (word == a.word) {
                    t.replace(i, end - i, a.shortForm);
                    replaced = true;
                    break;
                }
            }
            i = end;
        }
        if (!replaced) return std::nullopt;
    }
    return t;
}

ImportReport importSr28(db::Connection& conn, const fs::path& sourceFolder) {
    return Importer(conn, sourceFolder).run();
}

} // namespace datafolder::detail
