// SPDX-License-Identifier: MIT
#include "filter.h"

#include "db/sqlite.h"

#include <cctype>
#include <cstdlib>

namespace db {

struct Filter::Node {
    enum Kind { And, Or, Not, Compare } kind;
    std::string op;
    int field = -1;
    Value literal;
    std::unique_ptr<Node> a, b;
};

namespace {

class Parser {
public:
    Parser(const std::string& text, const std::function<int(const std::string&)>& resolve)
        : s_(text), resolve_(resolve) {}

    std::unique_ptr<Filter::Node> parse() {
        skip();
        if (pos_ == s_.size()) return nullptr;
        auto n = parseOr();
        skip();
        if (pos_ != s_.size()) fail("unexpected text");
        return n;
    }

private:
    [[noreturn]] void fail(const std::string& what) {
        throw Error("Invalid filter \"" + s_ + "\": " + what + " at position " +
                    std::to_string(pos_ + 1));
    }
    void skip() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    bool keyword(const char* kw) {
        skip();
        std::size_t n = std::char_traits<char>::length(kw);
        if (s_.size() - pos_ < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::toupper(static_cast<unsigned char>(s_[pos_ + i])) != kw[i]) return false;
        if (pos_ + n < s_.size() &&
            (std::isalnum(static_cast<unsigned char>(s_[pos_ + n])) || s_[pos_ + n] == '_'))
            return false;
        pos_ += n;
        return true;
    }
    std::unique_ptr<Filter::Node> binary(Filter::Node::Kind k, std::unique_ptr<Filter::Node> a,
                                         std::unique_ptr<Filter::Node> b) {
        auto n = std::make_unique<Filter::Node>();
        n->kind = k;
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }
    std::unique_ptr<Filter::Node> parseOr() {
        auto left = parseAnd();
        while (keyword("OR")) left = binary(Filter::Node::Or, std::move(left), parseAnd());
        return left;
    }
    std::unique_ptr<Filter::Node> parseAnd() {
        auto left = parseNot();
        while (keyword("AND")) left = binary(Filter::Node::And, std::move(left), parseNot());
        return left;
    }
    std::unique_ptr<Filter::Node> parseNot() {
        if (keyword("NOT")) return binary(Filter::Node::Not, parseNot(), nullptr);
        skip();
        if (pos_ < s_.size() && s_[pos_] == '(') {
            ++pos_;
            auto n = parseOr();
            skip();
            if (pos_ >= s_.size() || s_[pos_] != ')') fail("missing )");
            ++pos_;
            return n;
        }
        return parseCompare();
    }
    std::unique_ptr<Filter::Node> parseCompare() {
        skip();
        std::string name;
        if (pos_ < s_.size() && s_[pos_] == '[') {
            auto end = s_.find(']', pos_);
            if (end == std::string::npos) fail("missing ]");
            name = s_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
        } else {
            while (pos_ < s_.size() &&
                   (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
                name += s_[pos_++];
        }
        if (name.empty()) fail("field name expected");
        int idx = resolve_(name);
        if (idx < 0) fail("unknown field " + name);
        skip();
        static const char* ops[] = {"<>", "<=", ">=", "=", "<", ">"};
        std::string op;
        for (const char* o : ops) {
            if (s_.compare(pos_, std::char_traits<char>::length(o), o) == 0) {
                op = o;
                break;
            }
        }
        if (op.empty()) fail("comparison expected");
        pos_ += op.size();
        skip();
        auto n = std::make_unique<Filter::Node>();
        n->kind = Filter::Node::Compare;
        n->op = op;
        n->field = idx;
        if (pos_ < s_.size() && s_[pos_] == '\'') {
            std::string text;
            ++pos_;
            for (;;) {
                if (pos_ >= s_.size()) fail("unterminated text");
                if (s_[pos_] == '\'') {
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                        text += '\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                text += s_[pos_++];
            }
            n->literal = Value(text);
        } else {
            const char* start = s_.c_str() + pos_;
            char* end = nullptr;
            double d = std::strtod(start, &end);
            if (end == start) fail("value expected");
            std::string num(start, static_cast<std::size_t>(end - start));
            pos_ += num.size();
            bool integral = num.find_first_of(".eE") == std::string::npos;
            n->literal =
                integral ? Value(static_cast<std::int64_t>(std::strtoll(num.c_str(), nullptr, 10)))
                         : Value(d);
        }
        return n;
    }

    const std::string& s_;
    const std::function<int(const std::string&)>& resolve_;
    std::size_t pos_ = 0;
};

bool eval(const Filter::Node& n, const std::function<Value(int)>& field) {
    switch (n.kind) {
    case Filter::Node::And:
        return eval(*n.a, field) && eval(*n.b, field);
    case Filter::Node::Or:
        return eval(*n.a, field) || eval(*n.b, field);
    case Filter::Node::Not:
        return !eval(*n.a, field);
    case Filter::Node::Compare:
        break;
    }
    Value v = field(n.field);
    if (v.isNull()) return false; // as in SQL, a null compares with nothing
    Value lit = n.literal;
    if (v.isText() && lit.isNumber()) v = Value(v.asDouble());
    if (v.isNumber() && lit.isText()) lit = Value(lit.asDouble());
    if (n.op == "=") return v == lit;
    if (n.op == "<>") return !(v == lit);
    if (n.op == "<") return v < lit;
    if (n.op == ">") return lit < v;
    if (n.op == "<=") return !(lit < v);
    return !(v < lit); // ">="
}

} // namespace

Filter::Filter(const std::string& text, const std::function<int(const std::string&)>& resolve) {
    root_ = Parser(text, resolve).parse();
}

Filter::~Filter() = default;

bool Filter::matches(const std::function<Value(int)>& field) const {
    return !root_ || eval(*root_, field);
}

} // namespace db
