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

// Sites often put their text into the JSON already escaped for HTML ("Mac &amp; Cheese"), and
// sometimes with markup; what a user reads is the text.
std::string plainText(std::string_view s) {
    // A "<" starts a tag only when a letter or "/" follows it and a ">" comes later. So "a
    // <b>bold</b> step" gives "a bold step", while "3 < 4" keeps its "<".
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
        // A nonzero result is the number of characters the reference took, counted from the "&".
        // The loop's own increment covers the last of them. When no reference is recognised, the
        // "&" is kept as a plain character.
        if (std::size_t used = text::appendCharacterReference(s, i, out)) {
            i += used - 1;
            continue;
        }
        out += '&';
    }
    // Blanks and line breaks collapse to single blanks, as a page shows them.
    std::string tidy;
    for (char c : out) {
        // For example, "  Stir\n\twell " becomes "Stir well". Tabs and line breaks turn into
        // blanks, runs of blanks and leading blanks are skipped, and the trailing blank is trimmed
        // below.
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        if (c == ' ' && (tidy.empty() || tidy.back() == ' ')) continue;
        tidy += c;
    }
    while (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
    return tidy;
}

// Reduces any JSON value to one display string. Strings are cleaned by plainText, objects stand
// for their "name", and arrays for their first entry. Booleans, null and empty arrays give an
// empty string.
std::string text(const QJsonValue& v) {
    if (v.isString()) return plainText(v.toString().toStdString());
    if (v.isDouble()) {
        double d = v.toDouble();
        // Whole numbers lose the fraction, so 4.0 gives "4". Others go through std::to_string, so
        // 2.5 gives "2.500000".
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
    // Missing or null keys give no items, so callers can loop without first checking that the key
    // is there.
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
        // Only these exact spellings split the text into steps. Other line-break markup is removed
        // by plainText, and the text on both sides joins into one step.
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
    // Arrays recurse, so nested lists of steps and sections are flattened in document order.
    if (v.isArray()) {
        for (const auto& i : v.toArray()) addInstructions(i, lines);
        return;
    }
    if (!v.isObject()) return;
    const QJsonObject o = v.toObject();
    // A section adds its name with a trailing colon as a heading line, then its own steps, e.g.
    // "For the sauce:" followed by the sauce steps.
    if (hasType(o, "HowToSection")) {
        std::string name = text(o.value("name"));
        if (!name.empty()) lines.push_back(name + ":");
        addInstructions(o.value("itemListElement"), lines);
        return;
    }
    // A step prefers "text" over "name". If the chosen value isn't a string, an itemListElement
    // list is read instead; otherwise the step adds nothing.
    QJsonValue body = o.contains("text") ? o.value("text") : o.value("name");
    if (body.isString()) {
        std::string line = plainText(body.toString().toStdString());
        if (!line.empty()) lines.push_back(line);
    } else if (o.contains("itemListElement")) {
        addInstructions(o.value("itemListElement"), lines);
    }
}

// Returns the quantity starting at the first digit that begins one, or -1 if none does. So "Serves
// 4" gives 4 and "a few" gives -1. When a digit doesn't start a quantity, the later digits are
// still tried.
int firstNumber(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(s[i]))) {
            if (auto q = ParseQuantity(std::string_view(s).substr(i))) return text::toInt32(*q);
        }
    return -1;
}

// The nutrition a page declares, kept as a line of the procedure: the program's own totals
// come from linked foods, and a page's figures must not pass for them.
std::string declaredNutrition(const QJsonValue& v) {
    if (!v.isObject()) return {};
    const QJsonObject o = v.toObject();
    // The table fixes the output order, whatever the order of the keys in the page's JSON.
    static constexpr std::pair<const char*, const char*> kNames[] = {
        {"servingSize", "Serving size"},
        {"calories", "Calories"},
        {"fatContent", "Fat"},
        {"saturatedFatContent", "Saturated fat"},
        {"unsaturatedFatContent", "Unsaturated fat"},
        {"transFatContent", "Trans fat"},
        {"cholesterolContent", "Cholesterol"},
        {"sodiumContent", "Sodium"},
        {"carbohydrateContent", "Carbohydrate"},
        {"fiberContent", "Fiber"},
        {"sugarContent", "Sugar"},
        {"proteinContent", "Protein"},
    };
    std::string line;
    for (const auto& [key, label] : kNames) {
        std::string value = text(o.value(key));
        if (value.empty()) continue;
        // For example, calories "250 kcal" and fatContent "9 g" give "Calories 250 kcal; Fat 9 g".
        // Missing or empty keys are skipped. A page with none of them gives an empty string, so no
        // line is added.
        line += (line.empty() ? "" : "; ") + std::string(label) + " " + value;
    }
    return line.empty() ? std::string() : "Nutrition as the page declares it: " + line;
}

// The page's address and title, applied to every recipe read from that page.
struct PageInfo {
    std::string address, title;
};

// Maps one schema.org Recipe object onto RecipeT. The line number in the result is 0 here; collect
// sets it afterwards.
ReadRecipe toRecipe(const QJsonObject& o, const PageInfo& page) {
    RecipeT r;
    r.name = text(o.value("name"));
    if (r.name.empty()) r.name = text(o.value("headline"));
    r.cuisine = text(o.value("recipeCuisine"));
    // Categories may be a list, and each entry may itself hold several names split by commas. So
    // ["Dinner, Main", "Pasta"] gives three types, and empty pieces such as those in
    // "Dinner,,Main" are dropped.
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
    // Yields are tried in order, and the first one holding a number sets serves. If none does,
    // serves ends at -1; with no recipeYield at all it keeps its default.
    for (const QJsonValue& y : items(o.value("recipeYield"))) {
        r.serves = firstNumber(text(y));
        if (r.serves >= 0) break;
    }
    r.prepTime = DurationMinutes(text(o.value("prepTime")));
    r.cookTime = DurationMinutes(text(o.value("cookTime")));
    // The standard key wins; the "ingredients" key is read only when recipeIngredient is absent.
    const QJsonValue ingredients =
        o.contains("recipeIngredient") ? o.value("recipeIngredient") : o.value("ingredients");
    for (const QJsonValue& i : items(ingredients)) {
        std::string line = text(i);
        if (!line.empty()) r.ingredients.push_back(ParseIngredientLine(line));
    }
    addInstructions(o.value("recipeInstructions"), r.procedure);
    std::string authors;
    // Authors may be given as objects or as plain names; their names are joined with ", ".
    for (const QJsonValue& a : items(o.value("author"))) {
        std::string name = text(a);
        if (!name.empty()) authors += (authors.empty() ? "" : ", ") + name;
    }
    r.author = authors;
    r.source = text(o.value("publisher"));
    // Added after the steps, so the declared nutrition is the last line of the procedure.
    if (std::string n = declaredNutrition(o.value("nutrition")); !n.empty())
        r.procedure.push_back(n);
    // The page's canonical or og:url address outranks the recipe's own url. The recipe's url is
    // used only for plain JSON files or for pages that have neither.
    r.webLink = page.address.empty() ? text(o.value("url")) : page.address;
    r.webName = page.title;
    return {std::move(r), 0};
}

// Recipes anywhere in the document: at the top, in lists, in @graph, as a page's mainEntity.
void collect(const QJsonValue& v, const PageInfo& page, int line, RecipesRead& out, int depth = 0) {
    // Caps recursion on deeply nested JSON. Anything nested deeper than 32 levels is ignored
    // without a message.
    if (depth > 32) return;
    if (v.isArray()) {
        for (const auto& i : v.toArray()) collect(i, page, line, out, depth + 1);
        return;
    }
    if (!v.isObject()) return;
    const QJsonObject o = v.toObject();
    // A Recipe's members are not searched further, so a recipe nested inside another is not
    // collected separately.
    if (hasType(o, "Recipe")) {
        ReadRecipe r = toRecipe(o, page);
        r.line = line;
        // A recipe without a name is refused at the block's line instead of being added.
        if (r.recipe.name.empty())
            out.refused.push_back({line, {}, "the recipe has no name"});
        else
            out.recipes.push_back(std::move(r));
        return;
    }
    // Objects that are not recipes are searched through every member, which reaches @graph,
    // mainEntity and any other nesting.
    for (auto it = o.begin(); it != o.end(); ++it) collect(it.value(), page, line, out, depth + 1);
}

// Returns false only when the JSON doesn't parse. The refusal then carries Qt's error message and
// the character offset of the error.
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

// The attribute's value, or an empty string when the element doesn't have it.
std::string attribute(const GumboElement& e, const char* name) {
    const GumboAttribute* a = gumbo_get_attribute(&e.attributes, name);
    return a ? a->value : std::string();
}

// Only direct text children are joined, which for script and title elements is their content.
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

// One JSON-LD script's text and the source line of its script element, so that refusals can point
// back into the page.
struct Block {
    std::string json;
    int line;
};

// Every text below an element, as a page shows it.
std::string allText(const GumboNode* node) {
    std::string s;
    // Children are pushed in reverse so they pop in document order. Script and style content is
    // skipped below.
    std::vector<const GumboNode*> stack{node};
    while (!stack.empty()) {
        const GumboNode* n = stack.back();
        stack.pop_back();
        if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_CDATA ||
            n->type == GUMBO_NODE_WHITESPACE) {
            s += n->v.text.text;
            continue;
        }
        if (n->type != GUMBO_NODE_ELEMENT) continue;
        const GumboElement& e = n->v.element;
        if (e.tag == GUMBO_TAG_SCRIPT || e.tag == GUMBO_TAG_STYLE) continue;
        // A line break is added before the content of br, p and li, so paragraphs and list items
        // stay apart in the text.
        if (e.tag == GUMBO_TAG_BR || e.tag == GUMBO_TAG_P || e.tag == GUMBO_TAG_LI) s += '\n';
        for (unsigned i = e.children.length; i-- > 0;)
            stack.push_back(static_cast<const GumboNode*>(e.children.data[i]));
    }
    return s;
}

bool hasAttribute(const GumboElement& e, const char* name) {
    return gumbo_get_attribute(&e.attributes, name) != nullptr;
}

// A property's value as microdata defines it for its element.
QJsonValue propertyValue(const GumboNode* node) {
    const GumboElement& e = node->v.element;
    auto q = [](const std::string& v) { return QJsonValue(QString::fromStdString(v)); };
    switch (e.tag) {
    case GUMBO_TAG_META:
        return q(attribute(e, "content"));
    case GUMBO_TAG_A:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_AREA:
        return q(attribute(e, "href"));
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_EMBED:
        return q(attribute(e, "src"));
    case GUMBO_TAG_DATA:
    case GUMBO_TAG_METER:
        return q(attribute(e, "value"));
    case GUMBO_TAG_TIME:
        if (hasAttribute(e, "datetime")) return q(attribute(e, "datetime"));
        break;
    default:
        break;
    }
    // A content attribute says what a page shows otherwise ("<span content="PT20M">20 min").
    if (hasAttribute(e, "content")) return q(attribute(e, "content"));
    return q(allText(node));
}

// Declared ahead because it and collectProperties call each other for nested items.
QJsonObject microdataItem(const GumboNode* item, int depth = 0);

// The properties below node (not below a nested item, whose properties are its own).
void collectProperties(const GumboNode* node,
                       std::vector<std::pair<std::string, QJsonValue>>& props, int depth) {
    const GumboElement& e = node->v.element;
    for (unsigned i = 0; i < e.children.length; ++i) {
        auto* child = static_cast<const GumboNode*>(e.children.data[i]);
        if (child->type != GUMBO_NODE_ELEMENT) continue;
        const GumboElement& c = child->v.element;
        // A child with itemscope is a nested item. When it also carries itemprop it becomes an
        // object value here; either way, its descendants are left to that item.
        const bool scope = hasAttribute(c, "itemscope");
        if (hasAttribute(c, "itemprop")) {
            QJsonValue value =
                scope ? QJsonValue(microdataItem(child, depth + 1)) : propertyValue(child);
            // itemprop may name several properties separated by whitespace, so itemprop="name
            // headline" adds the same value under both names. Repeated separators give empty
            // names, which are skipped.
            std::string names = attribute(c, "itemprop");
            std::size_t start = 0;
            while (start < names.size()) {
                std::size_t end = names.find_first_of(" \t\n", start);
                if (end == std::string::npos) end = names.size();
                if (end > start) props.emplace_back(names.substr(start, end - start), value);
                start = end + 1;
            }
        }
        // Elements without itemscope are searched further down, whether or not they carry itemprop
        // themselves.
        if (!scope) collectProperties(child, props, depth);
    }
}

// An itemscope element as the JSON-LD object it stands for; a property given twice is a list.
QJsonObject microdataItem(const GumboNode* item, int depth) {
    QJsonObject o;
    const std::string type = attribute(item->v.element, "itemtype");
    if (!type.empty()) {
        std::size_t slash = type.find_last_of("/#");
        o.insert("@type", QString::fromStdString(
                              slash == std::string::npos ? type : type.substr(slash + 1)));
    }
    // Beyond depth 16 an item keeps only its type, which bounds the mutual recursion with
    // collectProperties.
    if (depth > 16) return o;
    std::vector<std::pair<std::string, QJsonValue>> props;
    collectProperties(item, props, depth);
    // For example, three recipeIngredient properties give a single value, then a two-value array,
    // then a three-value array, in page order.
    for (auto& [name, value] : props) {
        const QString key = QString::fromStdString(name);
        if (!o.contains(key)) {
            o.insert(key, value);
        } else if (o.value(key).isArray()) {
            QJsonArray list = o.value(key).toArray();
            list.append(value);
            o.insert(key, list);
        } else {
            o.insert(key, QJsonArray{o.value(key), value});
        }
    }
    return o;
}

// A microdata Recipe already converted to a JSON object, and the line of its element.
struct MicroRecipe {
    QJsonObject item;
    int line;
};

// Gathers the page's title, canonical address, og:url, JSON-LD blocks and microdata recipes in one
// pass in document order. For title, canonical link and og:url, the first one found is kept.
void walk(const GumboNode* node, PageInfo& page, std::string& ogUrl, std::vector<Block>& blocks,
          std::vector<MicroRecipe>& micro) {
    // An explicit stack: a deep page must not exhaust the call stack.
    std::vector<const GumboNode*> stack{node};
    while (!stack.empty()) {
        const GumboNode* n = stack.back();
        stack.pop_back();
        if (n->type != GUMBO_NODE_ELEMENT) continue;
        const GumboElement& e = n->v.element;
        switch (e.tag) {
        // Script, title, link and meta elements are never searched below. A script counts as
        // JSON-LD when its type contains "ld+json" in any letter case.
        case GUMBO_TAG_SCRIPT:
            if (text::lowerAscii(attribute(e, "type")).find("ld+json") != std::string::npos)
                blocks.push_back({childText(e), static_cast<int>(e.start_pos.line)});
            continue;
        case GUMBO_TAG_TITLE:
            if (page.title.empty()) page.title = plainText(childText(e));
            continue;
        case GUMBO_TAG_LINK:
            if (text::lowerAscii(attribute(e, "rel")) == "canonical" && page.address.empty())
                page.address = attribute(e, "href");
            continue;
        case GUMBO_TAG_META:
            if (attribute(e, "property") == "og:url" && ogUrl.empty())
                ogUrl = attribute(e, "content");
            continue;
        default:
            break;
        }
        if (hasAttribute(e, "itemscope")) {
            const std::string type = attribute(e, "itemtype");
            // Only a Recipe item is converted, and its subtree is not walked further. The children
            // of other items are still searched.
            if (type.ends_with("/Recipe") || type == "Recipe") {
                micro.push_back({microdataItem(n), static_cast<int>(e.start_pos.line)});
                continue;
            }
        }
        // Pushing in reverse keeps document order, so the first title or canonical link in the
        // page is the one kept.
        for (unsigned i = e.children.length; i-- > 0;)
            stack.push_back(static_cast<const GumboNode*>(e.children.data[i]));
    }
}

} // namespace

// Reads an ISO 8601 duration into whole minutes, or -1 when it can't be read. For example,
// "PT1H30M" gives 60 + 30 = 90, and "P1DT2H" gives 1440 + 120 = 1560.
int DurationMinutes(std::string_view iso) {
    if (iso.empty() || (iso[0] != 'P' && iso[0] != 'p')) return -1;
    double minutes = 0;
    bool time = false, any = false;
    for (std::size_t i = 1; i < iso.size();) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(iso[i])));
        // Before "T" an M means months, after it minutes, so "P1M" gives 43200 and "PT1M" gives 1.
        if (c == 'T') {
            time = true;
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < iso.size() &&
               (std::isdigit(static_cast<unsigned char>(iso[j])) || iso[j] == '.' || iso[j] == ','))
            ++j;
        // A designator with no number before it, or a number at the end with no designator, makes
        // the whole duration unreadable.
        if (j == i || j >= iso.size()) return -1;
        std::string number(iso.substr(i, j - i));
        // A decimal comma is accepted, so "PT1,5H" gives 90.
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
            // A month counts as 30 days here, and a year below as 365 days.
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
    // "P" or "PT" alone gives -1, as does anything above the int range. Rounding is to the nearest
    // minute, so "PT90S" gives 2.
    if (!any || minutes > 2147483647.0) return -1;
    return static_cast<int>(std::lround(minutes));
}

RecipesRead ReadRecipeJson(std::string_view json) {
    RecipesRead out;
    // The "no recipe" note is added only when parsing succeeded, since a parse failure has already
    // added its own refusal.
    if (readJson(json, {}, 0, out) && out.recipes.empty() && out.refused.empty())
        out.refused.push_back({0, {}, "no schema.org Recipe in the file"});
    return out;
}

RecipesRead ReadRecipePage(std::string_view html) {
    RecipesRead out;
    // The parse tree is freed right after walk. Everything walk keeps has been copied into
    // std::string and Qt values, so nothing refers back into the tree.
    GumboOutput* doc = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    PageInfo page;
    std::string ogUrl;
    std::vector<Block> blocks;
    std::vector<MicroRecipe> micro;
    walk(doc->root, page, ogUrl, blocks, micro);
    gumbo_destroy_output(&kGumboDefaultOptions, doc);
    // The canonical link outranks og:url.
    if (page.address.empty()) page.address = ogUrl;
    // Each block is read on its own, so a broken block is refused while the others still give
    // recipes. Refusals alone don't hold back the microdata below; only accepted recipes do.
    for (const Block& b : blocks) readJson(b.json, page, b.line, out);
    // Pages that carry both say the same twice; the JSON-LD is the fuller of the two.
    if (out.recipes.empty())
        for (const MicroRecipe& m : micro) collect(QJsonValue(m.item), page, m.line, out);
    // The closing note appears only when neither source gave a recipe or a refusal.
    if (out.recipes.empty() && out.refused.empty())
        out.refused.push_back({0, {}, "no schema.org Recipe in the page"});
    return out;
}

} // namespace cookvale
