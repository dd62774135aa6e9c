// SPDX-License-Identifier: MIT
// schema.org Recipe data. JSON through Qt's parser, pages through an HTML5 parser, so that
// scripts, comments and broken markup are read as a browser reads them.
#include "interchange/ingredient_line.h"
#include "interchange/recipe_sources.h"

#include "text.h"

#include "utf8.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <gumbo.h>

#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace cookvale {

namespace {

constexpr std::array<std::pair<std::string_view, std::uint32_t>, 14> kEntities{{
    {"amp", '&'},
    {"lt", '<'},
    {"gt", '>'},
    {"quot", '"'},
    {"apos", '\''},
    {"nbsp", ' '},
    {"deg", 0xB0},
    {"frac12", 0xBD},
    {"frac14", 0xBC},
    {"frac34", 0xBE},
    {"eacute", 0xE9},
    {"egrave", 0xE8},
    {"ndash", 0x2013},
    {"mdash", 0x2014},
}};

// Sites often put their text into the JSON already escaped for HTML ("Mac &amp; Cheese"), and
// sometimes with markup; what a user reads is the text.
std::string plainText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<') {
            std::size_t close = s.find('>', i);
            if (close != std::string_view::npos && i + 1 < s.size() &&
                (std::isalpha(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '/')) {
                i = close;
                continue;
            }
        }
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        std::size_t semi = s.find(';', i);
        if (semi == std::string_view::npos || semi - i > 10) {
            out += '&';
            continue;
        }
        std::string_view ref = s.substr(i + 1, semi - i - 1);
        std::optional<std::uint32_t> cp;
        if (ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x' || ref[1] == 'X';
            std::uint32_t v = 0;
            std::string_view digits = ref.substr(hex ? 2 : 1);
            bool ok = !digits.empty();
            for (char c : digits) {
                int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                        : hex && std::isxdigit(static_cast<unsigned char>(c))
                            ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                            : -1;
                if (d < 0 || v > 0x10FFFF)
                    ok = false;
                else
                    v = v * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
            }
            if (ok) cp = v;
        } else {
            for (const auto& [name, value] : kEntities)
                if (name == ref) cp = value;
        }
        if (!cp) {
            out += '&';
            continue;
        }
        text::appendUtf8(out, *cp);
        i = semi;
    }
    // Blanks and line breaks collapse to single blanks, as a page shows them.
    std::string tidy;
    for (char c : out) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        if (c == ' ' && (tidy.empty() || tidy.back() == ' ')) continue;
        tidy += c;
    }
    while (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
    return tidy;
}

std::string text(const QJsonValue& v) {
    if (v.isString()) return plainText(v.toString().toStdString());
    if (v.isDouble()) {
        double d = v.toDouble();
        return d == std::floor(d) ? std::to_string(static_cast<long long>(d)) : std::to_string(d);
    }
    if (v.isObject()) return text(v.toObject().value("name"));
    if (v.isArray() && !v.toArray().isEmpty()) return text(v.toArray().first());
    return {};
}

// A value that may be one item or a list of them.
std::vector<QJsonValue> items(const QJsonValue& v) {
    if (v.isArray()) {
        std::vector<QJsonValue> out;
        for (const auto& i : v.toArray()) out.push_back(i);
        return out;
    }
    if (v.isUndefined() || v.isNull()) return {};
    return {v};
}

bool hasType(const QJsonObject& o, const char* type) {
    for (const QJsonValue& t : items(o.value("@type"))) {
        QString s = t.toString();
        if (s == type || s.endsWith(QString("/") + type) || s.endsWith(QString(":") + type))
            return true;
    }
    return false;
}

void addInstructions(const QJsonValue& v, std::vector<std::string>& lines) {
    if (v.isString()) {
        // One text: its lines (or paragraphs) are the steps.
        QString s = v.toString();
        s.replace("<br>", "\n")
            .replace("<br/>", "\n")
            .replace("<br />", "\n")
            .replace("</p>", "\n");
        for (const QString& part : s.split('\n')) {
            std::string line = plainText(part.toStdString());
            if (!line.empty()) lines.push_back(line);
        }
        return;
    }
    if (v.isArray()) {
        for (const auto& i : v.toArray()) addInstructions(i, lines);
        return;
    }
    if (!v.isObject()) return;
    const QJsonObject o = v.toObject();
    if (hasType(o, "HowToSection")) {
        std::string name = text(o.value("name"));
        if (!name.empty()) lines.push_back(name + ":");
        addInstructions(o.value("itemListElement"), lines);
        return;
    }
    QJsonValue body = o.contains("text") ? o.value("text") : o.value("name");
    if (body.isString()) {
        std::string line = plainText(body.toString().toStdString());
        if (!line.empty()) lines.push_back(line);
    } else if (o.contains("itemListElement")) {
        addInstructions(o.value("itemListElement"), lines);
    }
}

int firstNumber(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(s[i]))) {
            if (auto q = ParseQuantity(std::string_view(s).substr(i))) return text::toInt32(*q);
        }
    return -1;
}

struct PageInfo {
    std::string address, title;
};

ReadRecipe toRecipe(const QJsonObject& o, const PageInfo& page) {
    RecipeT r;
    r.name = text(o.value("name"));
    if (r.name.empty()) r.name = text(o.value("headline"));
    r.cuisine = text(o.value("recipeCuisine"));
    for (const QJsonValue& c : items(o.value("recipeCategory"))) {
        std::string all = text(c);
        std::size_t start = 0;
        while (start <= all.size()) {
            std::size_t comma = all.find(',', start);
            std::string one = plainText(
                all.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (!one.empty()) r.types.push_back({0, one});
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    for (const QJsonValue& y : items(o.value("recipeYield"))) {
        r.serves = firstNumber(text(y));
        if (r.serves >= 0) break;
    }
    r.prepTime = DurationMinutes(text(o.value("prepTime")));
    r.cookTime = DurationMinutes(text(o.value("cookTime")));
    const QJsonValue ingredients =
        o.contains("recipeIngredient") ? o.value("recipeIngredient") : o.value("ingredients");
    for (const QJsonValue& i : items(ingredients)) {
        std::string line = text(i);
        if (!line.empty()) r.ingredients.push_back(ParseIngredientLine(line));
    }
    addInstructions(o.value("recipeInstructions"), r.procedure);
    std::string authors;
    for (const QJsonValue& a : items(o.value("author"))) {
        std::string name = text(a);
        if (!name.empty()) authors += (authors.empty() ? "" : ", ") + name;
    }
    r.author = authors;
    r.source = text(o.value("publisher"));
    r.webLink = page.address.empty() ? text(o.value("url")) : page.address;
    r.webName = page.title;
    return {std::move(r), 0};
}

// Recipes anywhere in the document: at the top, in lists, in @graph, as a page's mainEntity.
void collect(const QJsonValue& v, const PageInfo& page, int line, RecipesRead& out, int depth = 0) {
    if (depth > 32) return;
    if (v.isArray()) {
        for (const auto& i : v.toArray()) collect(i, page, line, out, depth + 1);
        return;
    }
    if (!v.isObject()) return;
    const QJsonObject o = v.toObject();
    if (hasType(o, "Recipe")) {
        ReadRecipe r = toRecipe(o, page);
        r.line = line;
        if (r.recipe.name.empty())
            out.refused.push_back({line, {}, "the recipe has no name"});
        else
            out.recipes.push_back(std::move(r));
        return;
    }
    for (auto it = o.begin(); it != o.end(); ++it) collect(it.value(), page, line, out, depth + 1);
}

bool readJson(std::string_view json, const PageInfo& page, int line, RecipesRead& out) {
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
    if (doc.isNull()) {
        out.refused.push_back({line,
                               {},
                               "broken JSON (" + error.errorString().toStdString() +
                                   " at character " + std::to_string(error.offset) + ")"});
        return false;
    }
    collect(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), page, line, out);
    return true;
}

std::string attribute(const GumboElement& e, const char* name) {
    const GumboAttribute* a = gumbo_get_attribute(&e.attributes, name);
    return a ? a->value : std::string();
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string childText(const GumboElement& e) {
    std::string s;
    for (unsigned i = 0; i < e.children.length; ++i) {
        auto* child = static_cast<const GumboNode*>(e.children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_CDATA ||
            child->type == GUMBO_NODE_WHITESPACE)
            s += child->v.text.text;
    }
    return s;
}

struct Block {
    std::string json;
    int line;
};

void walk(const GumboNode* node, PageInfo& page, std::string& ogUrl, std::vector<Block>& blocks) {
    // An explicit stack: a deep page must not exhaust the call stack.
    std::vector<const GumboNode*> stack{node};
    while (!stack.empty()) {
        const GumboNode* n = stack.back();
        stack.pop_back();
        if (n->type != GUMBO_NODE_ELEMENT) continue;
        const GumboElement& e = n->v.element;
        switch (e.tag) {
        case GUMBO_TAG_SCRIPT:
            if (lower(attribute(e, "type")).find("ld+json") != std::string::npos)
                blocks.push_back({childText(e), static_cast<int>(e.start_pos.line)});
            continue;
        case GUMBO_TAG_TITLE:
            if (page.title.empty()) page.title = plainText(childText(e));
            continue;
        case GUMBO_TAG_LINK:
            if (lower(attribute(e, "rel")) == "canonical" && page.address.empty())
                page.address = attribute(e, "href");
            continue;
        case GUMBO_TAG_META:
            if (attribute(e, "property") == "og:url" && ogUrl.empty())
                ogUrl = attribute(e, "content");
            continue;
        default:
            break;
        }
        for (unsigned i = e.children.length; i-- > 0;)
            stack.push_back(static_cast<const GumboNode*>(e.children.data[i]));
    }
}

} // namespace

int DurationMinutes(std::string_view iso) {
    if (iso.empty() || (iso[0] != 'P' && iso[0] != 'p')) return -1;
    double minutes = 0;
    bool time = false, any = false;
    for (std::size_t i = 1; i < iso.size();) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(iso[i])));
        if (c == 'T') {
            time = true;
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < iso.size() &&
               (std::isdigit(static_cast<unsigned char>(iso[j])) || iso[j] == '.' || iso[j] == ','))
            ++j;
        if (j == i || j >= iso.size()) return -1;
        std::string number(iso.substr(i, j - i));
        for (char& d : number)
            if (d == ',') d = '.';
        const double v = std::strtod(number.c_str(), nullptr);
        switch (std::toupper(static_cast<unsigned char>(iso[j]))) {
        case 'W':
            minutes += v * 7 * 24 * 60;
            break;
        case 'D':
            minutes += v * 24 * 60;
            break;
        case 'H':
            minutes += v * 60;
            break;
        case 'M':
            minutes += time ? v : v * 30 * 24 * 60;
            break;
        case 'S':
            minutes += v / 60;
            break;
        case 'Y':
            minutes += v * 365 * 24 * 60;
            break;
        default:
            return -1;
        }
        any = true;
        i = j + 1;
    }
    if (!any || minutes > 2147483647.0) return -1;
    return static_cast<int>(std::lround(minutes));
}

RecipesRead ReadRecipeJson(std::string_view json) {
    RecipesRead out;
    if (readJson(json, {}, 0, out) && out.recipes.empty() && out.refused.empty())
        out.refused.push_back({0, {}, "no schema.org Recipe in the file"});
    return out;
}

RecipesRead ReadRecipePage(std::string_view html) {
    RecipesRead out;
    GumboOutput* doc = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    PageInfo page;
    std::string ogUrl;
    std::vector<Block> blocks;
    walk(doc->root, page, ogUrl, blocks);
    gumbo_destroy_output(&kGumboDefaultOptions, doc);
    if (page.address.empty()) page.address = ogUrl;
    for (const Block& b : blocks) readJson(b.json, page, b.line, out);
    if (out.recipes.empty() && out.refused.empty())
        out.refused.push_back({0, {}, "no schema.org Recipe in the page"});
    return out;
}

} // namespace cookvale
