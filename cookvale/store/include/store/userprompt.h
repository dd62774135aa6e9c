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

// For unattended runs (benchmarks, fuzzing, the window renderer): tells nobody and gives
// every question the same answer.
class SilentPrompt : public UserPrompt {
public:
    explicit SilentPrompt(bool answer) : answer_(answer) {}
    void tell(const std::string&) override {}
    bool askYesNo(const std::string&, const std::string&) override { return answer_; }

private:
    bool answer_;
};

} // namespace cookvale
