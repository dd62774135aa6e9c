// SPDX-License-Identifier: MIT
// Filter texts: comparisons of a field with a number or 'text', joined by AND, OR, NOT
// and parentheses. Evaluated in memory, so a filter never becomes statement text.
#pragma once

#include "db/value.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db {

class Filter {
public:
    // resolve maps a field name to its index, -1 when unknown (an error).
    Filter(const std::string& text, const std::function<int(const std::string&)>& resolve);
    ~Filter();
    bool empty() const { return !root_; }
    bool matches(const std::function<Value(int)>& field) const;

    struct Node;

private:
    std::unique_ptr<Node> root_;
};

} // namespace db
