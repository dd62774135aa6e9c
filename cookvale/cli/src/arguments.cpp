// SPDX-License-Identifier: MIT
#include "arguments.h"

#include "commands.h"

#include "store/numbers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace cli {

namespace {

// "-5" is a number, "-" a name (standard input in other tools): neither is an option.
bool looksLikeOption(std::string_view a) {
    return a.size() > 1 && a[0] == '-' && !std::isdigit(static_cast<unsigned char>(a[1])) &&
           a[1] != '.';
}

} // namespace

bool Arguments::has(std::string_view option) const {
    return given_.find(option) != given_.end();
}

std::optional<std::string> Arguments::value(std::string_view option) const {
    auto it = given_.find(option);
    if (it == given_.end() || it->second.empty()) return std::nullopt;
    return it->second.back();
}

std::vector<std::string> Arguments::values(std::string_view option) const {
    auto it = given_.find(option);
    return it == given_.end() ? std::vector<std::string>{} : it->second;
}

Arguments readArguments(std::span<const std::string> args, const ArgumentSpec& spec) {
    const std::string prefix = *spec.command ? std::string(spec.command) + ": " : std::string();
    Arguments out;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !looksLikeOption(a)) {
            if (spec.stopAtPositional) {
                out.positional_.push_back(a);
                out.rest_.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
                break;
            }
            out.positional_.push_back(a);
            continue;
        }
        const std::size_t equals = a.find('=');
        const std::string name = a.substr(0, equals);
        const auto option = std::find_if(spec.options.begin(), spec.options.end(),
                                         [&](const Option& o) { return name == o.name; });
        if (option == spec.options.end()) throw UsageError(prefix + "unknown option " + a);
        auto& slot = out.given_[name];
        if (option->kind == Option::Kind::Flag) {
            if (equals != std::string::npos) throw UsageError(prefix + name + " takes no value");
            continue;
        }
        if (option->kind == Option::Kind::Value && !slot.empty())
            throw UsageError(prefix + name + " is given twice");
        if (equals != std::string::npos) {
            slot.push_back(a.substr(equals + 1));
        } else {
            // The next argument is the value whatever it looks like: "--grams -5" is refused
            // as an amount, in the words of the amount.
            if (i + 1 >= args.size())
                throw UsageError(prefix + name + " needs " + option->valueName);
            slot.push_back(args[++i]);
        }
    }
    const auto& pos = out.positional_;
    if (pos.size() < spec.required) {
        const bool several = spec.required - pos.size() > 1;
        std::string missing;
        for (std::size_t k = pos.size(); k < spec.required; ++k)
            missing += (missing.empty() ? "" : " ") + std::string(spec.positional[k]);
        throw UsageError(prefix + missing + (several ? " are missing" : " is missing"));
    }
    if (!spec.more && !spec.stopAtPositional && pos.size() > spec.positional.size())
        throw UsageError(prefix + (*spec.tooMany
                                       ? std::string(spec.tooMany)
                                       : "unexpected argument " + pos[spec.positional.size()]));
    return out;
}

std::int64_t wholeNumber(const std::string& text, const char* what) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE)
        throw UsageError(std::string(what) + " must be a whole number: " + text);
    return v;
}

int smallNumber(const std::string& text, const char* what) {
    const std::int64_t v = wholeNumber(text, what);
    if (v < INT_MIN || v > INT_MAX)
        throw UsageError(std::string(what) + " must be a whole number: " + text);
    return static_cast<int>(v);
}

double amount(const std::string& text, const char* what) {
    const cookvale::AmountReading read = cookvale::readAmount(what, text);
    if (!read.value) throw UsageError(read.refusal);
    return *read.value;
}

} // namespace cli
