// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace cookvale {

// How the store speaks to the user: the windows answer with message boxes, the
// command-line tool on its streams, the tests with scripted answers.
class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    // A message the user only acknowledges.
    virtual void tell(const std::string& text) = 0;
    // A yes/no question; true for Yes.
    virtual bool askYesNo(const std::string& caption, const std::string& text) = 0;
};

} // namespace cookvale
