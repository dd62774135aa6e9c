// SPDX-License-Identifier: MIT
// The layer against a real headless Chromium.
#include "browser/chromium.h"

#include "test_browser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>

#include <algorithm>
#include <ostream>
#include <set>
#include <thread>

using namespace std::chrono_literals;
using testsupport::waitUntil;

namespace {

// A page that asks for a new window a little after it loaded, so a test can watch it first,
// and a popup that reports that its script ran.
const QByteArray kOpener =
    "<html><body>opener<script>setTimeout(() => window.open('/popup.html'), 400);</script>"
    "</body></html>";
// For the pages that must have their rule before they ask: on a loaded machine the rule can
// take longer than the opener's 400 ms to arrive.
const QByteArray kLateOpener =
    "<html><body>opener<script>setTimeout(() => window.open('/popup.html'), 2000);</script>"
    "</body></html>";
const QByteArray kPopup = "<html><body>popup<script>fetch('/popup-ran');</script></body></html>";

class ChromiumLayer : public testsupport::BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        server_.page("/opener.html", kOpener);
        server_.page("/late-opener.html", kLateOpener);
        server_.page("/popup.html", kPopup);
        server_.page("/popup-ran", "ok");
    }

    bool listed(const browser::WindowId& id) {
        const auto all = layer_->enumerate();
        return std::find(all.begin(), all.end(), id) != all.end();
    }
};

TEST_F(ChromiumLayer, ListsPagesWithTheirAddressAndTheFixedParentName) {
    const auto id = open(server_.url("/popup.html"));
    ASSERT_TRUE(waitUntil([&] {
        return listed(id) && layer_->locationUrl(id) == server_.url("/popup.html").toStdString();
    }));
    EXPECT_TRUE(layer_->isHtmlDocument(id));
    EXPECT_FALSE(layer_->hasOpener(id));
    EXPECT_EQ(layer_->parentName(id), "Microsoft Internet Explorer");
}

TEST_F(ChromiumLayer, KeepsTheAllowedMarkUntilTheWindowGoes) {
    const auto id = open("about:blank");
    ASSERT_TRUE(waitUntil([&] { return listed(id); }));
    EXPECT_FALSE(layer_->registerAsBrowser(id));
    layer_->setRegisterAsBrowser(id, true);
    EXPECT_TRUE(layer_->registerAsBrowser(id));

    layer_->quit(id);
    EXPECT_FALSE(listed(id)) << "a quit window is left out at once";
    ASSERT_TRUE(waitUntil([&] {
        try {
            layer_->registerAsBrowser(id);
            return false;
        } catch (const browser::Error&) {
            return true;
        }
    }));
    EXPECT_THROW(layer_->quit(id), browser::Error);
}

TEST_F(ChromiumLayer, CancelStopsTheNewWindowBeforeItsScriptRuns) {
    std::vector<browser::WindowId> raised;
    layer_->setNewWindowHandler([&](const browser::WindowId& page) {
        raised.push_back(page);
        return true;
    });
    const auto id = open(server_.url("/opener.html"));
    ASSERT_TRUE(waitUntil([&] { return !raised.empty(); }));
    EXPECT_EQ(raised, std::vector<browser::WindowId>{id});
    ASSERT_TRUE(waitUntil([&] { return openedBy(id).empty(); }));
    testsupport::spin(300ms);
    EXPECT_EQ(server_.hits("/popup-ran"), 0);
    EXPECT_EQ(raised.size(), 1u);
}

TEST_F(ChromiumLayer, ANewWindowThatIsNotCancelledRuns) {
    int raised = 0;
    layer_->setNewWindowHandler([&](const browser::WindowId&) {
        ++raised;
        return false;
    });
    const auto id = open(server_.url("/opener.html"));
    ASSERT_TRUE(waitUntil([&] { return server_.hits("/popup-ran") == 1; }));
    EXPECT_EQ(raised, 1);
    const auto popups = openedBy(id);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_TRUE(listed(popups[0]));
    EXPECT_TRUE(layer_->hasOpener(popups[0]));
}

// A page told to refuse new windows refuses them itself, so none comes to exist; the handler
// still has the last word, once, and a window it lets through opens after all.
class RefusingPages : public ChromiumLayer, public testing::WithParamInterface<bool> {};

TEST_P(RefusingPages, AskTheHandlerOnceAndOpenWhatItLetsThrough) {
    const bool cancel = GetParam();
    int raised = 0;
    layer_->setNewWindowHandler([&](const browser::WindowId&) {
        ++raised;
        return cancel;
    });
    const auto elsewhere = std::make_shared<browser::AddressSet>();
    elsewhere->insert("http://elsewhere.example/");
    layer_->setRefusal(true, elsewhere);
    const auto id = open(server_.url("/late-opener.html"));
    ASSERT_TRUE(waitUntil([&] { return raised == 1; }));
    testsupport::spin(400ms);
    EXPECT_EQ(raised, 1);
    if (cancel) {
        EXPECT_TRUE(openedBy(id).empty());
        EXPECT_EQ(server_.hits("/popup.html"), 0);
    } else {
        EXPECT_TRUE(waitUntil([&] { return server_.hits("/popup-ran") == 1; }));
        EXPECT_EQ(openedBy(id).size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Verdicts, RefusingPages, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "Cancelled" : "LetThrough");
                         });

// However a page came to be (a tab opened straight at its address, an address typed into a tab,
// a window its opener was let open), its very first script is watched: a window it asks for
// there is put to the handler, and with the refusal in place it never comes to exist. Each road
// is taken several times, as the browser's own timing varies from one to the next.
struct FirstScriptRoad {
    const char* name;
    bool typed;        // typed into a tab that was open already
    bool throughPopup; // the page is a popup its opener was let open
    bool refusing;
};

// A failing case names its road, not the bytes of its struct.
void PrintTo(const FirstScriptRoad& road, std::ostream* os) {
    *os << road.name;
}

class FirstScripts : public ChromiumLayer, public testing::WithParamInterface<FirstScriptRoad> {
protected:
    // Navigates the tab as an address typed into it does. The browser answers once the page is
    // under way, which may wait for a decision taken on this thread: so it is asked from another.
    void typeAddress(const QString& session, const QByteArray& path,
                     const std::function<bool()>& until) {
        std::thread typing([&] {
            try {
                layer_->command("Page.navigate", {{"url", server_.url(path)}}, session);
            } catch (const browser::Error&) {}
        });
        waitUntil(until, 15s);
        typing.join();
    }
};

TEST_P(FirstScripts, AreWatchedHoweverThePageWasOpened) {
    const auto& road = GetParam();
    server_.page(
        "/first.html",
        "<html><head><script>window.open('/popup.html');</script></head><body>x</body></html>");
    server_.page("/lets-open.html",
                 "<html><head><script>window.open('/first.html');</script></head></html>");
    std::vector<browser::WindowId> raised;
    std::set<browser::WindowId> allowed;
    layer_->setNewWindowHandler([&](const browser::WindowId& page) {
        raised.push_back(page);
        return allowed.count(page) == 0;
    });
    if (road.refusing) layer_->setRefusal(true, std::make_shared<browser::AddressSet>());
    for (int run = 0; run < 4; ++run) {
        const std::size_t before = raised.size();
        browser::WindowId page;
        if (road.throughPopup) {
            const auto opener = open("about:blank");
            allowed.insert(opener);
            const QString session = attach(opener);
            ASSERT_TRUE(waitUntil([&] { return watched(session); }, 15s));
            typeAddress(session, "/lets-open.html", [&] {
                return openedBy(opener).size() == 1 && raised.size() == before + 2;
            });
            page = openedBy(opener)[0];
            ASSERT_TRUE(waitUntil([&] { return raised.size() == before + 2; }, 15s)) << run;
            EXPECT_EQ(raised.back(), page);
        } else if (road.typed) {
            page = open("about:blank");
            const QString session = attach(page);
            ASSERT_TRUE(waitUntil([&] { return watched(session); }, 15s));
            typeAddress(session, "/first.html", [&] { return raised.size() == before + 1; });
            ASSERT_TRUE(waitUntil([&] { return raised.size() == before + 1; }, 15s)) << run;
            EXPECT_EQ(raised.back(), page);
        } else {
            page = open(server_.url("/first.html"));
            ASSERT_TRUE(waitUntil([&] { return raised.size() == before + 1; }, 15s)) << run;
            EXPECT_EQ(raised.back(), page);
        }
        EXPECT_TRUE(waitUntil([&] { return openedBy(page).empty(); }, 5s)) << run;
    }
    testsupport::spin(300ms);
    EXPECT_EQ(server_.hits("/popup-ran"), 0);
    // A window stopped only once the browser made it, closed just as it asks for its page, may
    // still have that request get out.
    if (road.refusing) {
        EXPECT_EQ(server_.hits("/popup.html"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, FirstScripts,
    testing::Values(FirstScriptRoad{"NewTab", false, false, false},
                    FirstScriptRoad{"NewTabRefusing", false, false, true},
                    FirstScriptRoad{"Typed", true, false, false},
                    FirstScriptRoad{"TypedRefusing", true, false, true},
                    FirstScriptRoad{"LetThroughPopupRefusing", false, true, true}),
    [](const testing::TestParamInfo<FirstScriptRoad>& i) { return std::string(i.param.name); });

// A new window that is stopped never runs and, where the stop comes first, never has its page
// asked for, on a busy machine too: refused by its opener's page (it never exists), or, with the
// pages not refusing, held in a renderer of its own and closed before it starts. A window in its
// opener's renderer that the browser made before it was stopped may have its request out
// already (the browser starts a new window's first navigation as it makes the window, and does
// not always hold it with the window): only its script is sure never to run.
struct StoppedWindow {
    const char* name;
    const char* opens; // the opener's call
    bool refusing;
    bool neverAsked; // the page of the window is never requested
};

void PrintTo(const StoppedWindow& w, std::ostream* os) {
    *os << w.name;
}

class StoppedWindows : public ChromiumLayer, public testing::WithParamInterface<StoppedWindow> {};

TEST_P(StoppedWindows, NeverRunAndAreNotAskedForWhereTheStopComesFirst) {
    const auto& road = GetParam();
    server_.page("/stopped.html", kPopup);
    server_.page("/opens.html", "<html><head><script>" + QByteArray(road.opens) +
                                    "</script></head><body>x</body></html>");
    int raised = 0;
    layer_->setNewWindowHandler([&](const browser::WindowId&) {
        ++raised;
        return true;
    });
    if (road.refusing) layer_->setRefusal(true, std::make_shared<browser::AddressSet>());
    constexpr int kRuns = 10;
    for (int run = 0; run < kRuns; ++run) {
        const auto page = open(server_.url("/opens.html"));
        ASSERT_TRUE(waitUntil([&] { return raised == run + 1; }, 15s)) << run;
        EXPECT_TRUE(waitUntil([&] { return openedBy(page).empty(); }, 15s)) << run;
    }
    testsupport::spin(300ms);
    EXPECT_EQ(raised, kRuns);
    EXPECT_EQ(server_.hits("/popup-ran"), 0);
    if (road.neverAsked) {
        EXPECT_EQ(server_.hits("/stopped.html"), 0) << "of " << kRuns << " stopped windows";
    }
}

const char kWindowOpen[] = "window.open('/stopped.html');";
const char kNoopener[] = "window.open('/stopped.html', '', 'noopener');";
const char kLinkWithOpener[] =
    "addEventListener('DOMContentLoaded', () => { const a = document.createElement('a');"
    " a.href = '/stopped.html'; a.target = '_blank'; a.rel = 'opener'; document.body.append(a);"
    " a.click(); });";

INSTANTIATE_TEST_SUITE_P(
    Openings, StoppedWindows,
    testing::Values(StoppedWindow{"WindowOpenRefused", kWindowOpen, true, true},
                    StoppedWindow{"NoopenerRefused", kNoopener, true, true},
                    StoppedWindow{"LinkWithOpenerRefused", kLinkWithOpener, true, true},
                    StoppedWindow{"NoopenerMade", kNoopener, false, true},
                    StoppedWindow{"WindowOpenMade", kWindowOpen, false, false},
                    StoppedWindow{"LinkWithOpenerMade", kLinkWithOpener, false, false}),
    [](const testing::TestParamInfo<StoppedWindow>& p) { return std::string(p.param.name); });

// The keys a page reports with its user's input count for a moment only: a Ctrl-click long
// past lets no later window through.
TEST_F(ChromiumLayer, ReportsTheKeysOfThePagesLastInputForAMomentOnly) {
    const auto id = open(server_.url("/popup.html"));
    ASSERT_TRUE(waitUntil([&] { return listed(id) && layer_->locationUrl(id) != ""; }));
    const QString session = attach(id);
    ASSERT_TRUE(waitUntil([&] { return watched(session); }));
    EXPECT_FALSE(layer_->recentInput(id));
    // A Shift-click, once the page is in front and drawn.
    ASSERT_TRUE(testsupport::bringToFront(*layer_, QString::fromStdString(id), session));
    for (const char* type : {"mousePressed", "mouseReleased"})
        layer_->command("Input.dispatchMouseEvent",
                        {{"type", type},
                         {"x", 10},
                         {"y", 10},
                         {"button", "left"},
                         {"clickCount", 1},
                         {"modifiers", 8}},
                        session);
    ASSERT_TRUE(waitUntil([&] { return layer_->recentInput(id).has_value(); }));
    EXPECT_TRUE(layer_->recentInput(id)->shift);
    EXPECT_FALSE(layer_->recentInput(id)->ctrl);
    testsupport::spin(1700ms);
    EXPECT_FALSE(layer_->recentInput(id)) << "input from long ago still counts";
}

TEST(ChromiumLayerWithoutBrowser, HasNoWindowsAndFindsTheBrowserOnALaterCall) {
    testsupport::ensureApplication();
    QTemporaryDir profile;
    browser::Location where;
    where.profileDir = profile.path().toStdString();
    browser::Chromium layer(where, 1000ms);
    EXPECT_TRUE(layer.enumerate().empty());
    EXPECT_FALSE(layer.connectNow());
    EXPECT_THROW(layer.locationUrl("nothing"), browser::Error);

    testsupport::HeadlessChromium chromium;
    ASSERT_TRUE(chromium.started()) << chromium.failure().toStdString();
    QFile file(profile.path() + "/DevToolsActivePort");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(chromium.port()) + "\n" +
               QByteArray::fromStdString(chromium.webSocketUrl())
                   .mid(QByteArray::fromStdString(chromium.webSocketUrl()).indexOf("/devtools")) +
               "\n");
    file.close();
    EXPECT_TRUE(waitUntil([&] { return !layer.enumerate().empty(); }));

    browser::Location byPort;
    byPort.port = chromium.port();
    browser::Chromium second(byPort);
    EXPECT_TRUE(second.connectNow());
}

} // namespace
