// SPDX-License-Identifier: MIT
// The layer against a real headless Chromium.
#include "browser/chromium.h"

#include "test_browser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>

#include <algorithm>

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

class ChromiumLayer : public testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::ensureApplication();
        chromium_ = new testsupport::HeadlessChromium;
    }
    static void TearDownTestSuite() {
        delete chromium_;
        chromium_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(chromium_->started()) << chromium_->failure().toStdString();
        server_.page("/opener.html", kOpener);
        server_.page("/late-opener.html", kLateOpener);
        server_.page("/popup.html", kPopup);
        server_.page("/popup-ran", "ok");
        browser::Location where;
        where.webSocketUrl = chromium_->webSocketUrl();
        layer_ = std::make_unique<browser::Chromium>(where);
        ASSERT_TRUE(layer_->connectNow());
    }

    void TearDown() override {
        // Leave the shared browser with no pages but its first.
        if (!layer_) return;
        for (const auto& id : created_) {
            try {
                layer_->quit(id);
            } catch (const browser::Error&) {}
        }
    }

    browser::WindowId open(const QString& url) {
        const auto id = layer_->command("Target.createTarget", {{"url", url}})
                            .value("targetId")
                            .toString()
                            .toStdString();
        created_.push_back(id);
        return id;
    }

    bool listed(const browser::WindowId& id) {
        const auto all = layer_->enumerate();
        return std::find(all.begin(), all.end(), id) != all.end();
    }

    // The page windows opened by the given window.
    std::vector<browser::WindowId> openedBy(const browser::WindowId& opener) {
        std::vector<browser::WindowId> found;
        const QJsonArray infos =
            layer_->command("Target.getTargets").value("targetInfos").toArray();
        for (const auto& v : infos) {
            if (v.toObject().value("openerId").toString().toStdString() == opener)
                found.push_back(v.toObject().value("targetId").toString().toStdString());
        }
        return found;
    }

    static testsupport::HeadlessChromium* chromium_;
    testsupport::PageServer server_;
    std::unique_ptr<browser::Chromium> layer_;
    std::vector<browser::WindowId> created_;
};

testsupport::HeadlessChromium* ChromiumLayer::chromium_ = nullptr;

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
    std::vector<int> raised;
    layer_->setNewWindowHandler([&](int slot) {
        raised.push_back(slot);
        return true;
    });
    const auto id = open(server_.url("/opener.html"));
    layer_->connectSink(3, id);
    ASSERT_TRUE(waitUntil([&] { return !raised.empty(); }));
    EXPECT_EQ(raised, std::vector<int>{3});
    ASSERT_TRUE(waitUntil([&] { return openedBy(id).empty(); }));
    testsupport::spin(300ms);
    EXPECT_EQ(server_.hits("/popup-ran"), 0);
    EXPECT_EQ(raised.size(), 1u);
}

TEST_F(ChromiumLayer, ANewWindowThatIsNotCancelledRuns) {
    int raised = 0;
    layer_->setNewWindowHandler([&](int) {
        ++raised;
        return false;
    });
    const auto id = open(server_.url("/opener.html"));
    layer_->connectSink(1, id);
    ASSERT_TRUE(waitUntil([&] { return server_.hits("/popup-ran") == 1; }));
    EXPECT_EQ(raised, 1);
    const auto popups = openedBy(id);
    ASSERT_EQ(popups.size(), 1u);
    created_.push_back(popups[0]);
    EXPECT_TRUE(listed(popups[0]));
    EXPECT_TRUE(layer_->hasOpener(popups[0]));
}

// A page told to refuse new windows refuses them itself, so none comes to exist; the handler
// still has the last word, once, and a window it lets through opens after all.
class RefusingPages : public ChromiumLayer, public testing::WithParamInterface<bool> {};

TEST_P(RefusingPages, AskTheHandlerOnceAndOpenWhatItLetsThrough) {
    const bool cancel = GetParam();
    int raised = 0;
    layer_->setNewWindowHandler([&](int) {
        ++raised;
        return cancel;
    });
    const auto id = open(server_.url("/late-opener.html"));
    layer_->connectSink(2, id);
    // Told again and again, as the sweep does: the page is watched only a moment after it opened.
    ASSERT_TRUE(waitUntil([&] {
        layer_->setRefusal(true, {"http://elsewhere.example/"});
        return raised == 1;
    }));
    testsupport::spin(400ms);
    EXPECT_EQ(raised, 1);
    if (cancel) {
        EXPECT_TRUE(openedBy(id).empty());
        EXPECT_EQ(server_.hits("/popup.html"), 0);
    } else {
        EXPECT_TRUE(waitUntil([&] { return server_.hits("/popup-ran") == 1; }));
        const auto popups = openedBy(id);
        EXPECT_EQ(popups.size(), 1u);
        created_.insert(created_.end(), popups.begin(), popups.end());
    }
}

INSTANTIATE_TEST_SUITE_P(Verdicts, RefusingPages, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "Cancelled" : "LetThrough");
                         });

TEST_F(ChromiumLayer, ANewWindowOfAnUnwatchedPageRunsWithoutAsking) {
    int raised = 0;
    layer_->setNewWindowHandler([&](int) {
        ++raised;
        return true;
    });
    const auto watched = open("about:blank");
    layer_->connectSink(1, watched);
    const auto id = open(server_.url("/opener.html"));
    ASSERT_TRUE(waitUntil([&] { return server_.hits("/popup-ran") == 1; }));
    EXPECT_EQ(raised, 0);
    for (const auto& p : openedBy(id)) created_.push_back(p);

    layer_->clearSinks();
}

// The keys a page reports with its user's input count for a moment only: a Ctrl-click long
// past lets no later window through.
TEST_F(ChromiumLayer, ReportsTheKeysOfThePagesLastInputForAMomentOnly) {
    const auto id = open(server_.url("/popup.html"));
    ASSERT_TRUE(waitUntil([&] { return listed(id) && layer_->locationUrl(id) != ""; }));
    const QString session =
        layer_
            ->command("Target.attachToTarget",
                      {{"targetId", QString::fromStdString(id)}, {"flatten", true}})
            .value("sessionId")
            .toString();
    ASSERT_TRUE(waitUntil([&] {
        return layer_
            ->command("Runtime.evaluate", {{"expression", "!!window.__popquellWatch"}}, session)
            .value("result")
            .toObject()
            .value("value")
            .toBool();
    }));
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
