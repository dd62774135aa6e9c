// SPDX-License-Identifier: MIT
// The one reader of every command's arguments: each command declares its options and the
// positional arguments it takes, and gets them back read, or a UsageError in the same words
// for every command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct Option {
    enum class Kind {
        Flag,     // --yes
        Value,    // --measure N, once
        Repeated, // --nutrient N, as often as wanted
    };
    const char* name;
    Kind kind = Kind::Flag;
    const char* valueName = "a value"; // "--data needs a folder"
};

struct ArgumentSpec {
    const char* command = ""; // names the command in messages; empty before a command is chosen
    std::vector<Option> options = {};
    // The positional arguments, in order; the first `required` must be given. With `more`,
    // any number may follow the named ones.
    std::vector<const char*> positional = {};
    std::size_t required = 0;
    bool more = false;
    // Said instead of "unexpected argument X" when too many are given (empty: that text).
    const char* tooMany = "";
    // The first positional argument ends the options: the rest is left unread (the command and
    // its arguments after the tool's own options).
    bool stopAtPositional = false;
};

class Arguments {
public:
    bool has(std::string_view option) const;
    // The option's value (the last one given of a repeated option); none when not given.
    std::optional<std::string> value(std::string_view option) const;
    // Every value of a repeated option, in order.
    std::vector<std::string> values(std::string_view option) const;
    const std::vector<std::string>& positional() const { return positional_; }
    // With stopAtPositional: the arguments after the first positional one.
    const std::vector<std::string>& rest() const { return rest_; }

private:
    friend Arguments readArguments(std::span<const std::string>, const ArgumentSpec&);
    std::map<std::string, std::vector<std::string>, std::less<>> given_;
    std::vector<std::string> positional_, rest_;
};

// Reads arguments as spec declares them. "--name value" and "--name=value" both give a value;
// "--" ends the options; "-" and negative numbers ("-5") are positional. Throws UsageError for
// an unknown option, a missing value, an option given twice, and too few or too many
// positional arguments.
Arguments readArguments(std::span<const std::string> args, const ArgumentSpec& spec);

// A whole number (a key such as R_ID or NDB_No); `what` names it. A number too large to hold
// is refused, not cut to another one.
std::int64_t wholeNumber(const std::string& text, const char* what);
// The same within the range of an int (a position, a measure's number, a count).
int smallNumber(const std::string& text, const char* what);
// An amount given on the command line, read and refused as every window reads and refuses it.
double amount(const std::string& text, const char* what);

} // namespace cli
