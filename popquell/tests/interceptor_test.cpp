// SPDX-License-Identifier: MIT
// The event filter, the sweep and the list edits, driven through a scripted browser and keys.
#include "popquell/interceptor.h"
#include "testsupport/case_name.h"

#include "scripted.h"

#include <gtest/gtest.h>

namespace {

using popquell::In_List;

constexpr std::uint16_t kHeld = 0x8000;

class Filters : public testing::Test {
protected:
    Filters() : filter(browser, keys, sound, ui, "/opt/pq/crack.wav") {
        filter.Blocking_Enabled = true;
    }

    // A page watched by a sink after one sweep.
    void watch(const std::string& id, const std::string& url) {
        browser.page(id, url);
        filter.sweep();
    }
    void hold(int vk, std::uint16_t state = kHeld) { keys.state[vk] = state; }
    void release() { keys.state.clear(); }
    const std::vector<std::string>& whitelist() { return filter.lstWhiteList.entries(); }
    const std::vector<std::string>& blocked() { return filter.lstBlockedUrls.entries(); }

    scripted::Browser browser;
    scripted::Keys keys;
    scripted::Sound sound;
    scripted::Ui ui;
    popquell::Interceptor filter;
};

// --- the event filter -----------------------------------------------------------------------

TEST_F(Filters, AnUnlistedPageIsStoppedAndListedOnceHoweverOften) {
    watch("a", "http://ads.example/");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(browser.openFrom("a", "p" + std::to_string(i), "http://ads.example/pop"));
    EXPECT_EQ(filter.Blocked_Total, 3);
    EXPECT_EQ(ui.totalText, "3");
    EXPECT_EQ(blocked(), std::vector<std::string>{"http://ads.example/"});
    EXPECT_TRUE(whitelist().empty());
    EXPECT_FALSE(filter.Allow_Flag);
    EXPECT_EQ(ui.log.front(), "blocked http://ads.example/");
}

TEST_F(Filters, CtrlLetsOneWindowThroughAndRecordsNothing) {
    watch("a", "http://news.example/");
    hold(popquell::VK_CONTROL);
    EXPECT_TRUE(browser.openFrom("a", "p", "http://news.example/pop"));
    EXPECT_EQ(filter.Blocked_Total, 0);
    EXPECT_TRUE(whitelist().empty());
    EXPECT_TRUE(blocked().empty());
    EXPECT_TRUE(filter.Allow_Flag);
    EXPECT_EQ(filter.Ctrl_State, 0);
}

TEST_F(Filters, ShiftLetsTheWindowThroughAndWhitelistsThePageOnce) {
    watch("a", "http://shop.example/cart");
    hold(popquell::VK_SHIFT);
    EXPECT_TRUE(browser.openFrom("a", "p1", "http://shop.example/pay"));
    EXPECT_TRUE(browser.openFrom("a", "p2", "http://shop.example/pay"));
    EXPECT_EQ(whitelist(), std::vector<std::string>{"http://shop.example/cart"});
    EXPECT_EQ(filter.Blocked_Total, 0);
    EXPECT_TRUE(blocked().empty());
}

// The keys the page saw on its click decide over the keyboard's state; the keyboard counts only
// when the page said nothing.
struct PageKeysCase {
    const char* name;
    std::optional<browser::Modifiers> page;
    int keyboard; // a virtual key held on the keyboard, or 0
    bool opens;
    bool whitelisted;
};

class PageKeys : public Filters, public testing::WithParamInterface<PageKeysCase> {};

TEST_P(PageKeys, TheClicksOwnKeysComeFirst) {
    const auto& c = GetParam();
    watch("a", "http://page.example/");
    browser.find("a")->input = c.page;
    if (c.keyboard != 0) hold(c.keyboard);
    EXPECT_EQ(browser.openFrom("a", "p", "http://page.example/pop"), c.opens);
    EXPECT_EQ(In_List(filter.lstWhiteList, "http://page.example/"), c.whitelisted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageKeys,
    testing::Values(PageKeysCase{"PageCtrl", browser::Modifiers{true, false}, 0, true, false},
                    PageKeysCase{"PageShift", browser::Modifiers{false, true}, 0, true, true},
                    PageKeysCase{"PageNoneOverKeyboardCtrl", browser::Modifiers{},
                                 popquell::VK_CONTROL, false, false},
                    PageKeysCase{"SilentPageKeyboardShift", std::nullopt, popquell::VK_SHIFT, true,
                                 true},
                    PageKeysCase{"SilentPageNoKeys", std::nullopt, 0, false, false}),
    [](const testing::TestParamInfo<PageKeysCase>& i) { return std::string(i.param.name); });

TEST_F(Filters, ThePopupsOpeningKeysMarkItInTheSweep) {
    watch("a", "http://page.example/");
    browser.find("a")->input = browser::Modifiers{true, false};
    browser.page("p", "http://page.example/pop", "a"); // opened past the sinks
    filter.sweep();
    ASSERT_TRUE(browser.isOpen("p"));
    EXPECT_TRUE(browser.find("p")->mark);
}

TEST_F(Filters, AWindowWhoseAddressIsNotKnownYetIsJudgedLater) {
    browser.page("a", "http://page.example/");
    browser.page("p", "", "a");
    filter.sweep();
    ASSERT_TRUE(browser.isOpen("p"));
    EXPECT_EQ(filter.Blocked_Total, 0);
    browser.find("p")->url = "http://ads.example/";
    filter.sweep();
    EXPECT_FALSE(browser.isOpen("p"));
    EXPECT_EQ(ui.log, std::vector<std::string>{"closed http://ads.example/"});
}

TEST_F(Filters, AWhitelistedPageOpensAndItsAllowanceLastsUntilTheEndOfTheNextSweep) {
    filter.lstWhiteList.append("http://bank.example/");
    watch("a", "http://bank.example/");
    EXPECT_TRUE(browser.openFrom("a", "p", "http://bank.example/statement"));
    EXPECT_TRUE(filter.Allow_Flag);
    filter.sweep();
    EXPECT_FALSE(filter.Allow_Flag);
    EXPECT_TRUE(browser.isOpen("p")) << "the allowed window survives the sweep";
    EXPECT_TRUE(browser.find("p")->mark) << "and is marked allowed";
    filter.sweep();
    EXPECT_TRUE(browser.isOpen("p"));
}

struct NearMiss {
    const char* listed;
    const char* page;
};

class AddressesMatchExactly : public Filters, public testing::WithParamInterface<NearMiss> {};

TEST_P(AddressesMatchExactly, ANearMissIsStopped) {
    filter.lstWhiteList.append(GetParam().listed);
    watch("a", GetParam().page);
    EXPECT_FALSE(browser.openFrom("a", "p", "http://x/pop"));
    EXPECT_EQ(filter.Blocked_Total, 1);
    EXPECT_EQ(blocked(), std::vector<std::string>{GetParam().page});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressesMatchExactly,
    testing::Values(NearMiss{"http://site.example", "http://site.example/"},
                    NearMiss{"http://site.example/", "http://site.example"},
                    NearMiss{"http://site.example/", "http://SITE.example/"},
                    NearMiss{"http://site.example/", "http://site.example/?q=1"},
                    NearMiss{"http://site.example/", " http://site.example/"},
                    NearMiss{"site.example", "http://site.example/"}),
    [](const auto& p) { return testsupport::caseName(p.param.page, p.index); });

struct KeyValue {
    std::uint16_t state;
    bool held;
};

class KeyReading : public Filters, public testing::WithParamInterface<KeyValue> {};

TEST_P(KeyReading, OnlyTheTopBitWithOrWithoutTheLowBitCountsAsHeld) {
    watch("a", "http://x/");
    hold(popquell::VK_CONTROL, GetParam().state);
    EXPECT_EQ(browser.openFrom("a", "p", "http://x/pop"), GetParam().held);
}

INSTANTIATE_TEST_SUITE_P(States, KeyReading,
                         testing::Values(KeyValue{0x8000, true}, KeyValue{0x8001, true},
                                         KeyValue{0x0000, false}, KeyValue{0x0001, false},
                                         KeyValue{0x8002, false}, KeyValue{0xC000, false},
                                         KeyValue{0xFFFF, false}, KeyValue{0x7FFF, false}),
                         [](const auto& p) { return "state_" + std::to_string(p.param.state); });

struct SinkKey {
    int sink;
    int key;
};

class SinkRule : public Filters, public testing::WithParamInterface<SinkKey> {};

// Sinks 1 to 5 turn a held key into an allowance and forget the key; sinks 6 and 7 keep the key
// state as read and let only the whitelist decide. A page past the seventh has no sink and is
// decided as on the first ones.
TEST_P(SinkRule, OnlyTheFirstFiveSinksTurnAKeyIntoAnAllowance) {
    const int sink = GetParam().sink;
    for (int i = 1; i <= 8; ++i)
        browser.page("w" + std::to_string(i), "http://page" + std::to_string(i) + ".example/");
    filter.sweep();
    ASSERT_EQ(browser.sinkOf("w" + std::to_string(sink)), sink <= 7 ? sink : 0);

    hold(GetParam().key);
    EXPECT_TRUE(browser.openFrom("w" + std::to_string(sink), "p", "http://x/pop"));
    const bool shift = GetParam().key == popquell::VK_SHIFT;
    const std::int16_t state = shift ? filter.Shift_State : filter.Ctrl_State;
    if (sink <= 5 || sink > 7) {
        EXPECT_TRUE(filter.Allow_Flag);
        EXPECT_EQ(state, 0);
    } else {
        // Shift whitelisted the page, so the whitelist test allows it; Ctrl leaves it unallowed.
        EXPECT_EQ(filter.Allow_Flag, shift);
        EXPECT_EQ(state, 1);
    }
    EXPECT_EQ(filter.Blocked_Total, 0);
}

INSTANTIATE_TEST_SUITE_P(
    AllSinks, SinkRule,
    testing::Values(SinkKey{1, popquell::VK_CONTROL}, SinkKey{5, popquell::VK_CONTROL},
                    SinkKey{6, popquell::VK_CONTROL}, SinkKey{7, popquell::VK_CONTROL},
                    SinkKey{1, popquell::VK_SHIFT}, SinkKey{5, popquell::VK_SHIFT},
                    SinkKey{6, popquell::VK_SHIFT}, SinkKey{7, popquell::VK_SHIFT},
                    SinkKey{8, popquell::VK_CONTROL}, SinkKey{8, popquell::VK_SHIFT}),
    [](const testing::TestParamInfo<SinkKey>& i) {
        return (i.param.sink <= 7 ? "Sink" + std::to_string(i.param.sink) : "NoSink") +
               (i.param.key == popquell::VK_SHIFT ? "Shift" : "Ctrl");
    });

TEST_F(Filters, BlockingOffLetsEveryNewWindowOpenWithoutReadingKeys) {
    watch("a", "http://ads.example/");
    filter.Toggle_Enable();
    EXPECT_FALSE(filter.Blocking_Enabled);
    EXPECT_EQ(ui.blockingChanges, std::vector<bool>{false});
    keys.reads = 0;
    EXPECT_TRUE(browser.openFrom("a", "p", "http://ads.example/pop"));
    EXPECT_EQ(keys.reads, 0);
    filter.Allow_Flag = true;
    filter.sweep();
    EXPECT_FALSE(filter.Allow_Flag) << "cleared on every tick";
    EXPECT_TRUE(browser.isOpen("p"));
    EXPECT_EQ(filter.Blocked_Total, 0);
    EXPECT_EQ(browser.sinkOf("a"), 1) << "the sinks keep their windows";

    filter.Toggle_Enable();
    EXPECT_FALSE(browser.openFrom("a", "q", "http://ads.example/pop"));
}

// The pages refuse, themselves, what the event filter would stop: they learn the whitelist on
// every sweep (the same set while it is unchanged, a new one after a change, the one handed out
// before left as it was), and that blocking went off at once, before any sweep.
TEST_F(Filters, ThePagesAreToldWhatToRefuse) {
    using Set = browser::AddressSet;
    filter.lstWhiteList.append("http://good.example/");
    watch("a", "http://ads.example/");
    ASSERT_TRUE(browser.refusal && browser.refusal->first);
    const browser::AllowedPages first = browser.refusal->second;
    EXPECT_EQ(*first, Set{"http://good.example/"});
    filter.sweep();
    EXPECT_EQ(browser.refusal->second, first) << "no copy of an unchanged list";
    std::string typed = "http://better.example/";
    filter.Add_URL_Click(typed);
    filter.sweep();
    EXPECT_EQ(*browser.refusal->second, (Set{"http://good.example/", "http://better.example/"}));
    EXPECT_EQ(*first, Set{"http://good.example/"});
    filter.lstWhiteList_DblClick(0);
    filter.sweep();
    EXPECT_EQ(*browser.refusal->second, (Set{"http://good.example/", "http://better.example/"}))
        << "answered No";
    ui.answers = {true};
    filter.lstWhiteList_DblClick(0);
    filter.sweep();
    EXPECT_EQ(*browser.refusal->second, Set{"http://better.example/"});
    filter.Toggle_Enable();
    ASSERT_TRUE(browser.refusal);
    EXPECT_FALSE(browser.refusal->first);
    filter.Toggle_Enable();
    filter.sweep();
    EXPECT_TRUE(browser.refusal->first);
}

TEST_F(Filters, AnOpenerThatCannotBeReadLetsTheWindowOpenForTheSweepToJudge) {
    watch("a", "http://ads.example/");
    browser.find("a")->failing.insert("url");
    EXPECT_TRUE(browser.openFrom("a", "p", "http://ads.example/pop"));
    EXPECT_EQ(filter.Blocked_Total, 0);
    EXPECT_TRUE(blocked().empty());
    browser.find("a")->failing.clear();
    filter.sweep();
    EXPECT_FALSE(browser.isOpen("p"));
    EXPECT_EQ(filter.Blocked_Total, 1);
}

// --- the block actions ----------------------------------------------------------------------

TEST_F(Filters, EveryStopPlaysTheSoundAndShowsTheNoticeWhenAskedTo) {
    filter.Play_Sound = 1;
    filter.Notify_Flag = 1;
    watch("a", "http://ads.example/");
    browser.openFrom("a", "p", "http://x/");
    browser.page("q", "http://x/q", "a");
    filter.sweep();
    EXPECT_EQ(sound.played, (std::vector<std::string>{"/opt/pq/crack.wav", "/opt/pq/crack.wav"}));
    EXPECT_EQ(sound.flags, (std::vector<unsigned>{2, 2}));
    EXPECT_EQ(ui.notices, 2);

    filter.Play_Sound = 0;
    filter.Notify_Flag = 0;
    browser.openFrom("a", "r", "http://x/");
    EXPECT_EQ(sound.played.size(), 2u);
    EXPECT_EQ(ui.notices, 2);
}

TEST_F(Filters, TheReminderComesOnEveryTenthStopWhileItsFlagIsOn) {
    filter.Reminder_Flag = 1;
    watch("a", "http://ads.example/");
    std::vector<int> shownAt;
    for (int i = 1; i <= 35; ++i) {
        const int before = ui.reminders;
        // Alternate the two filters: both count towards the same total.
        if (i % 2 == 0) {
            browser.openFrom("a", "p", "http://x/");
        } else {
            browser.page("s" + std::to_string(i), "http://x/s", "a");
            filter.sweep();
        }
        if (ui.reminders > before) shownAt.push_back(filter.Blocked_Total);
    }
    EXPECT_EQ(shownAt, (std::vector<int>{10, 20, 30}));

    filter.Reminder_Flag = 0;
    for (int i = 0; i < 10; ++i) browser.openFrom("a", "p", "http://x/");
    EXPECT_EQ(filter.Blocked_Total, 45);
    EXPECT_EQ(ui.reminders, 3);
}

TEST_F(Filters, TheTotalStopsAt32767AndStopsGoOn) {
    filter.Reminder_Flag = 1;
    filter.setTotal(32766);
    watch("a", "http://ads.example/");
    EXPECT_FALSE(browser.openFrom("a", "p", "http://x/"));
    EXPECT_EQ(filter.Blocked_Total, 32767);
    EXPECT_FALSE(browser.openFrom("a", "p", "http://x/"));
    browser.page("s", "http://x/s", "a");
    filter.sweep();
    EXPECT_FALSE(browser.isOpen("s"));
    EXPECT_EQ(filter.Blocked_Total, 32767);
    EXPECT_EQ(ui.totalText, "32767");
    EXPECT_EQ(ui.reminders, 0);
}

// --- the sweep ------------------------------------------------------------------------------

TEST_F(Filters, NineWindowsGetSevenSinksAndThePopupOfTheNinthIsStoppedAllTheSame) {
    for (int i = 1; i <= 9; ++i)
        browser.page("w" + std::to_string(i), "http://page" + std::to_string(i) + ".example/");
    filter.sweep();
    EXPECT_EQ(filter.Html_Count, 9);
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(browser.sinkOf("w" + std::to_string(i)), i);
        EXPECT_EQ(filter.IE_Events[static_cast<std::size_t>(i - 1)], "w" + std::to_string(i));
    }
    EXPECT_EQ(browser.sinkOf("w8"), 0);
    EXPECT_EQ(browser.sinkOf("w9"), 0);

    EXPECT_FALSE(browser.openFrom("w9", "pop", "http://ads.example/pop"));
    EXPECT_EQ(filter.Blocked_Total, 1);
    EXPECT_EQ(blocked(), std::vector<std::string>{"http://page9.example/"});
    EXPECT_EQ(ui.log, std::vector<std::string>{"blocked http://page9.example/"});
}

// A window of a page the browser had not yet shown to any sweep is decided all the same.
TEST_F(Filters, APageNoSweepHasSeenIsWatchedFromItsFirstWindow) {
    browser.page("new", "http://new.example/");
    EXPECT_FALSE(browser.openFrom("new", "pop", "http://ads.example/pop"));
    EXPECT_EQ(blocked(), std::vector<std::string>{"http://new.example/"});
}

TEST_F(Filters, FileSystemWindowsAreSkippedAndTakeNoSinkSlot) {
    browser.folder("f1", "file:///home");
    browser.page("a", "http://a.example/");
    browser.folder("f2", "file:///tmp", "a");
    browser.page("b", "http://b.example/");
    filter.sweep();
    EXPECT_EQ(filter.Html_Count, 2);
    EXPECT_EQ(browser.sinkOf("a"), 1);
    EXPECT_EQ(browser.sinkOf("b"), 2);
    EXPECT_EQ(browser.sinkOf("f1"), 0);
    EXPECT_TRUE(browser.isOpen("f2")) << "not a page, so never closed";
}

TEST_F(Filters, SinksAreRefilledEverySweepAndKeptWhenNoPageIsOpen) {
    browser.page("a", "http://a.example/");
    browser.page("b", "http://b.example/");
    filter.sweep();
    browser.windows.erase(browser.windows.begin());
    filter.sweep();
    EXPECT_EQ(browser.sinkOf("b"), 1);
    EXPECT_FALSE(filter.IE_Events[1].has_value());
    browser.windows.clear();
    filter.sweep();
    EXPECT_EQ(filter.IE_Events[0], "b");
    EXPECT_EQ(browser.sinkOf("b"), 1);
}

TEST_F(Filters, AWindowWithAnOpenerWhoseOwnAddressIsListedIsNeverClosed) {
    filter.lstWhiteList.append("http://pay.example/window");
    browser.page("a", "http://shop.example/");
    browser.page("p", "http://pay.example/window", "a");
    for (int i = 0; i < 3; ++i) filter.sweep();
    EXPECT_TRUE(browser.isOpen("p"));
    EXPECT_EQ(filter.Blocked_Total, 0);
}

TEST_F(Filters, AWindowSweptWhileCtrlIsHeldIsMarkedAndNeverClosedLater) {
    browser.page("a", "http://a.example/");
    browser.page("p", "http://a.example/pop", "a");
    hold(popquell::VK_CONTROL);
    filter.sweep();
    EXPECT_TRUE(browser.find("p")->mark);
    release();
    filter.sweep();
    filter.sweep();
    EXPECT_TRUE(browser.isOpen("p"));
}

TEST_F(Filters, TheMarkNeedsTheBrowsersApplicationName) {
    browser.page("a", "http://a.example/");
    browser.page("p", "http://a.example/pop", "a").parent = "Windows Explorer";
    hold(popquell::VK_SHIFT);
    filter.sweep();
    EXPECT_FALSE(browser.find("p")->mark);
    EXPECT_TRUE(whitelist().empty()) << "Shift in the sweep whitelists nothing";
    release();
    filter.sweep();
    EXPECT_FALSE(browser.isOpen("p"));
}

TEST_F(Filters, AnAllowanceSparesAndMarksEveryPopupOfTheNextSweep) {
    browser.page("a", "http://a.example/");
    browser.page("p", "http://a.example/pop", "a");
    browser.page("q", "http://b.example/pop", "a").parent = "Other";
    filter.Allow_Flag = true;
    filter.sweep();
    EXPECT_TRUE(browser.isOpen("p"));
    EXPECT_TRUE(browser.isOpen("q"));
    EXPECT_TRUE(browser.find("p")->mark);
    EXPECT_FALSE(browser.find("q")->mark);
    filter.sweep();
    EXPECT_TRUE(browser.isOpen("p"));
    EXPECT_FALSE(browser.isOpen("q"));
}

TEST_F(Filters, AWindowMarkedByAnyoneIsNeverClosed) {
    browser.page("a", "http://a.example/");
    browser.page("p", "http://a.example/pop", "a").mark = true;
    filter.sweep();
    EXPECT_TRUE(browser.isOpen("p"));
}

// A failing browser call abandons only its own step; the sweep goes on with the next, and no
// window is closed or counted on a call that failed.
struct Failure {
    const char* op;   // on the first popup
    bool firstClosed; // whether that popup is closed all the same
    int total;        // the total after the sweep (the second popup always closes)
};

class SweepFailures : public Filters, public testing::WithParamInterface<Failure> {};

TEST_P(SweepFailures, TheSweepGoesOnWithTheNextStepAndWindow) {
    browser.page("a", "http://a.example/");
    browser.page("p1", "http://x/1", "a").failing.insert(GetParam().op);
    browser.page("p2", "http://x/2", "a");
    filter.Allow_Flag = false;
    filter.sweep();
    EXPECT_EQ(browser.isOpen("p1"), !GetParam().firstClosed);
    EXPECT_FALSE(browser.isOpen("p2"));
    EXPECT_EQ(filter.Blocked_Total, GetParam().total);
}

INSTANTIATE_TEST_SUITE_P(Steps, SweepFailures,
                         testing::Values(Failure{"document", false, 1}, Failure{"opener", false, 1},
                                         Failure{"url", false, 1}, Failure{"mark", false, 1},
                                         Failure{"quit", false, 1}, Failure{"parent", true, 2},
                                         Failure{"setMark", true, 2}),
                         [](const testing::TestParamInfo<Failure>& i) {
                             return std::string(i.param.op);
                         });

TEST_F(Filters, AFailedEnumerationOrSinkConnectionDoesNotStopTheTick) {
    browser.page("a", "http://a.example/");
    browser.page("p", "http://x/", "a");
    browser.enumerateFails = true;
    filter.Allow_Flag = true;
    filter.sweep();
    EXPECT_FALSE(filter.Allow_Flag);
    EXPECT_TRUE(browser.isOpen("p"));

    browser.enumerateFails = false;
    browser.connectFails = true;
    filter.sweep();
    EXPECT_FALSE(browser.isOpen("p"));
    EXPECT_EQ(filter.IE_Events[0], "a");
}

TEST_F(Filters, MarksOfAFailedWindowDoNotSpillOntoTheNext) {
    // Ctrl held in the sweep: the first popup's mark cannot be written, the second is marked.
    browser.page("a", "http://a.example/");
    browser.page("p1", "http://x/1", "a").failing.insert("setMark");
    browser.page("p2", "http://x/2", "a");
    hold(popquell::VK_CONTROL);
    filter.sweep();
    EXPECT_FALSE(browser.find("p1")->mark);
    EXPECT_TRUE(browser.find("p2")->mark);
}

// --- editing the lists ----------------------------------------------------------------------

TEST_F(Filters, ManualAddAppendsOnceAndAlwaysResetsTheBox) {
    std::string box = "http://mine.example/";
    filter.Add_URL_Click(box);
    EXPECT_EQ(box, "http://");
    box = "http://mine.example/";
    filter.Add_URL_Click(box);
    EXPECT_EQ(box, "http://");
    box = "not even an address";
    filter.Add_URL_Click(box);
    EXPECT_EQ(whitelist(),
              (std::vector<std::string>{"http://mine.example/", "not even an address"}));
}

TEST_F(Filters, DoubleClickOnTheBlockedListAsksAndWhitelistsOnYes) {
    filter.lstBlockedUrls_DblClick(0);
    EXPECT_TRUE(ui.questions.empty()) << "an empty list asks nothing";

    filter.lstBlockedUrls.append("http://a.example/");
    filter.lstBlockedUrls.append("http://b.example/");
    ui.answers = {false, true, true};
    filter.lstBlockedUrls_DblClick(1);
    EXPECT_TRUE(whitelist().empty());
    filter.lstBlockedUrls_DblClick(1);
    filter.lstBlockedUrls_DblClick(1);
    EXPECT_EQ(ui.questions.front(), "Add http://b.example/ to White List?");
    EXPECT_EQ(whitelist(), std::vector<std::string>{"http://b.example/"});
    EXPECT_EQ(blocked().size(), 2u) << "the entry stays in the blocked list";
    filter.lstBlockedUrls_DblClick(-1);
    filter.lstBlockedUrls_DblClick(2);
    EXPECT_EQ(ui.questions.size(), 3u) << "no selection asks nothing";
}

TEST_F(Filters, DoubleClickOnTheWhitelistAsksAndRemovesOnYes) {
    filter.lstWhiteList_DblClick(0);
    EXPECT_TRUE(ui.questions.empty());
    filter.lstWhiteList.append("http://a.example/");
    filter.lstWhiteList.append("http://b.example/");
    ui.answers = {false, true};
    filter.lstWhiteList_DblClick(0);
    EXPECT_EQ(whitelist().size(), 2u);
    filter.lstWhiteList_DblClick(0);
    EXPECT_EQ(ui.questions.back(), "Remove http://a.example/ from White List?");
    EXPECT_EQ(whitelist(), std::vector<std::string>{"http://b.example/"});
}

TEST(UrlList, TheBlockedListHoldsAtMost32767Entries) {
    popquell::UrlList list(popquell::UrlList::kMaxEntries);
    for (int i = 0; i < popquell::UrlList::kMaxEntries; ++i)
        ASSERT_TRUE(list.append(std::to_string(i)));
    EXPECT_FALSE(list.append("one more"));
    EXPECT_EQ(list.count(), 32767);
    EXPECT_FALSE(In_List(list, "one more"));
    list.removeAt(32767);
    list.removeAt(-1);
    EXPECT_EQ(list.count(), 32767);
}

// The whitelist is the user's own: it takes any number of entries, and the lookup follows every
// append and removal, a text listed twice staying listed until both are gone.
TEST(UrlList, TheWhitelistTakesAnyNumberAndLooksUpWhatItHolds) {
    popquell::UrlList list;
    for (int i = 0; i < 40000; ++i) ASSERT_TRUE(list.append("http://" + std::to_string(i) + "/"));
    EXPECT_TRUE(In_List(list, "http://39999/"));
    EXPECT_TRUE(list.append("http://0/"));
    list.removeAt(0);
    EXPECT_TRUE(In_List(list, "http://0/"));
    list.removeAt(list.count() - 1);
    EXPECT_FALSE(In_List(list, "http://0/"));
    EXPECT_EQ(list.count(), 39999);
    list.clear();
    EXPECT_FALSE(In_List(list, "http://1/"));
}

TEST_F(Filters, ALongWhitelistStillTakesShiftAndManualAdds) {
    for (int i = 0; i < popquell::UrlList::kMaxEntries; ++i)
        filter.lstWhiteList.append("http://" + std::to_string(i) + "/");
    std::string box = "http://new.example/";
    filter.Add_URL_Click(box);
    EXPECT_TRUE(In_List(filter.lstWhiteList, "http://new.example/"));
    watch("a", "http://shift.example/");
    hold(popquell::VK_SHIFT);
    EXPECT_TRUE(browser.openFrom("a", "p", "http://x/"));
    EXPECT_EQ(filter.lstWhiteList.count(), 32769);
    EXPECT_EQ(filter.lstWhiteList.entries().back(), "http://shift.example/");
}

} // namespace
