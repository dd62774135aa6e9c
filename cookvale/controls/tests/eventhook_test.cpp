// SPDX-License-Identifier: MIT
// An event hook on a real box: what the handler answers decides whether the box sees a key, and
// a handler that throws is reported and stops the key without leaving the box or the loop broken.
#include "buttontesting.h"

#include "controls/eventguard.h"
#include "controls/eventhook.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <stdexcept>
#include <string>

namespace {

enum class Answer { PassOn, Swallow, Throw };

struct HookCase {
    const char* name;
    Answer onX;           // what the handler does with the key "x"
    const char* boxHolds; // after typing "axb"
    const char* reported;
};

class EventHookTest : public ::testing::TestWithParam<HookCase> {
protected:
    static void SetUpTestSuite() { buttontesting::ensureApp(); }
    void SetUp() override {
        controls::setEventExceptionHandler(
            [this](const std::exception& e) { reported += e.what(); });
    }
    void TearDown() override { controls::setEventExceptionHandler(nullptr); }
    std::string reported;
};

const HookCase kHookCases[] = {
    {"PassedOnReachesTheBox", Answer::PassOn, "axb", ""},
    {"SwallowedNeverReachesTheBox", Answer::Swallow, "ab", ""},
    {"ThrowingIsReportedAndStopsOnlyThatKey", Answer::Throw, "ab", "no x here"},
};

TEST_P(EventHookTest, HandlerDecidesWhatTheControlSees) {
    const HookCase& c = GetParam();
    QLineEdit box;
    controls::onEvent(&box, [&c](QEvent* e) {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->text() != "x")
            return false;
        if (c.onX == Answer::Throw) throw std::runtime_error("no x here");
        return c.onX == Answer::Swallow;
    });
    EXPECT_NO_THROW(QTest::keyClicks(&box, "axb"));
    EXPECT_EQ(box.text(), c.boxHolds);
    EXPECT_EQ(reported, c.reported);
}

INSTANTIATE_TEST_SUITE_P(Table, EventHookTest, ::testing::ValuesIn(kHookCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
