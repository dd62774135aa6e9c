// SPDX-License-Identifier: MIT
// Both filters against a real headless Chromium, on pages served from loopback.
#include "popquell/interceptor.h"

#include "browser/chromium.h"
#include "scripted.h"
#include "test_browser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QSet>

#include <unistd.h>

#include <csignal>
#include <thread>

#include <algorithm>

using namespace std::chrono_literals;
using testsupport::waitUntil;

namespace {

// The page asks for its windows as soon as it has loaded; it is served late so that the sweep
// has put a sink on its window by then, as with a page coming in over the network.
const QByteArray kOnLoad =
    "<html><body onload=\"window.open('/popup.html'); window.open('/popup.html?2');\">"
    "opener</body></html>";
const QByteArray kPopup = "<html><body>popup<script>fetch('/popup-ran');</script></body></html>";

class Popups : public testsupport::BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        server_.page("/onload.html", kOnLoad);
        server_.delay("/onload.html", 500);
        server_.page("/onload-now.html", kOnLoad);
        server_.page("/popup.html", kPopup);
        server_.page("/popup-ran", "ok");
        server_.page("/goes-on.html",
                     "<html><body onload=\"window.open('/popup.html'); fetch('/after');"
                     " setTimeout(() => fetch('/later'), 300);\">x</body></html>");
        server_.delay("/goes-on.html", 500);
        server_.page("/after", "ok");
        server_.page("/later", "ok");
        makeFilter();
    }

    void makeFilter() {
        ticks_.stop();
        filter_ =
            std::make_unique<popquell::Interceptor>(*layer_, keys_, sound_, ui_, "/none/crack.wav");
        filter_->Blocking_Enabled = true;
        ticks_.setInterval(popquell::kSweepIntervalMs);
        QObject::disconnect(&ticks_, nullptr, nullptr, nullptr);
        QObject::connect(&ticks_, &QTimer::timeout, &ticks_, [this] { filter_->sweep(); });
    }

    void TearDown() override {
        ticks_.stop();
        filter_.reset();
        BrowserTest::TearDown();
    }

    QString open(const QByteArray& path) { return QString::fromStdString(openPath(path)); }
    int popupsOpen() { return pagesAt("/popup.html"); }

    scripted::Keys keys_;
    scripted::Sound sound_;
    scripted::Ui ui_;
    std::unique_ptr<popquell::Interceptor> filter_;
    QTimer ticks_;
};

TEST_F(Popups, APopupOnLoadIsStoppedBeforeItsScriptRuns) {
    ticks_.start();
    open("/onload.html");
    ASSERT_TRUE(waitUntil([&] { return filter_->Blocked_Total == 2; }));
    testsupport::spin(400ms);
    EXPECT_EQ(server_.hits("/popup-ran"), 0);
    EXPECT_EQ(filter_->Blocked_Total, 2);
    const std::string page = server_.url("/onload.html").toStdString();
    EXPECT_EQ(filter_->lstBlockedUrls.entries(), std::vector<std::string>{page});
    EXPECT_EQ(ui_.log, (std::vector<std::string>{"blocked " + page, "blocked " + page}));
    EXPECT_EQ(popupsOpen(), 0);
}

TEST_F(Popups, TheOpenerGoesOnRunningAfterItsPopupWasStopped) {
    ticks_.start();
    open("/goes-on.html");
    ASSERT_TRUE(waitUntil([&] { return server_.hits("/later") == 1; }))
        << "total " << filter_->Blocked_Total << ", after " << server_.hits("/after");
    EXPECT_EQ(server_.hits("/after"), 1);
    EXPECT_EQ(filter_->Blocked_Total, 1);
    EXPECT_EQ(server_.hits("/popup-ran"), 0);
}

TEST_F(Popups, AWhitelistedPagesPopupOpensAndStays) {
    filter_->lstWhiteList.append(server_.url("/onload.html").toStdString());
    ticks_.start();
    open("/onload.html");
    ASSERT_TRUE(waitUntil([&] { return server_.hits("/popup-ran") == 2; }));
    testsupport::spin(400ms);
    EXPECT_EQ(popupsOpen(), 2);
    EXPECT_EQ(filter_->Blocked_Total, 0);
    EXPECT_TRUE(filter_->lstBlockedUrls.empty());
}

TEST_F(Popups, AWhitelistedPagesBlankPopupRunsWhatItsOpenerWritesIntoIt) {
    server_.page("/writes.html",
                 "<html><body onload=\"var w = window.open('');"
                 " w.document.write('<p>w</p><script>fetch(\\'/popup-ran\\')</' + 'script>');"
                 " w.document.close();\">x</body></html>");
    server_.delay("/writes.html", 500);
    filter_->lstWhiteList.append(server_.url("/writes.html").toStdString());
    ticks_.start();
    open("/writes.html");
    EXPECT_TRUE(waitUntil([&] { return server_.hits("/popup-ran") == 1; }));
    EXPECT_EQ(filter_->Blocked_Total, 0);
}

TEST_F(Popups, APopupOpenedWhileNoFilterRanIsClosedByTheSweepWithinTwoTicks) {
    // Nothing decides on new windows yet: the page's popups open.
    filter_.reset();
    open("/onload-now.html");
    ASSERT_TRUE(waitUntil([&] { return server_.hits("/popup-ran") == 2; }));
    makeFilter();
    int ticks = 0;
    while (ticks < 2 && filter_->Blocked_Total < 2) {
        filter_->sweep();
        ++ticks;
        testsupport::spin(std::chrono::milliseconds(popquell::kSweepIntervalMs));
    }
    EXPECT_EQ(filter_->Blocked_Total, 2);
    EXPECT_TRUE(filter_->lstBlockedUrls.empty());
    ASSERT_EQ(ui_.log.size(), 2u);
    EXPECT_EQ(ui_.log[0].rfind("closed " + server_.url("/popup.html").toStdString(), 0), 0u);
    EXPECT_TRUE(waitUntil([&] { return popupsOpen() == 0; }, 2000ms));
}

TEST_F(Popups, WithBlockingOffEverythingGoesThrough) {
    filter_->Toggle_Enable();
    ticks_.start();
    open("/onload.html");
    ASSERT_TRUE(waitUntil([&] { return server_.hits("/popup-ran") == 2; }));
    testsupport::spin(400ms);
    EXPECT_EQ(popupsOpen(), 2);
    EXPECT_EQ(filter_->Blocked_Total, 0);
}

TEST_F(Popups, TurningBlockingOffLetsAWatchedPagesNextPopupThrough) {
    server_.page(
        "/later.html",
        "<html><body><script>setTimeout(() => open('/popup.html'), 800);</script></body></html>");
    ticks_.start();
    const std::string page = open("/later.html").toStdString();
    ASSERT_TRUE(waitUntil([&] {
        return std::count(filter_->IE_Events.begin(), filter_->IE_Events.end(), page) == 1;
    }));
    testsupport::spin(100ms);
    filter_->Toggle_Enable();
    EXPECT_TRUE(waitUntil([&] { return server_.hits("/popup-ran") == 1; }));
    EXPECT_EQ(filter_->Blocked_Total, 0);
}

// Every page is watched alike, from its first script, however many are open: nine tabs opened
// straight at their addresses each ask for a window in their first script and again a moment
// later, when the sweep has given sinks to seven of them. Not one window exists or asks for its
// page, and each stop is counted against its page.
TEST_F(Popups, NinePagesAreWatchedAlikeFromTheirFirstScript) {
    server_.page("/asks-twice.html",
                 "<html><head><script>open('/popup.html');"
                 " setTimeout(() => open('/popup.html'), 1500);</script></head></html>");
    ticks_.start();
    // The first sweep has told the browser that blocking is on.
    ASSERT_TRUE(waitUntil([&] { return filter_->Html_Count > 0; }));
    std::vector<std::string> pages;
    for (int i = 1; i <= 9; ++i) {
        const QByteArray path = "/asks-twice.html?" + QByteArray::number(i);
        open(path);
        pages.push_back(server_.url(path).toStdString());
    }
    ASSERT_TRUE(waitUntil([&] { return filter_->Blocked_Total == 18; }, 20000ms))
        << filter_->Blocked_Total;
    testsupport::spin(300ms);
    EXPECT_EQ(filter_->Blocked_Total, 18);
    EXPECT_EQ(server_.hits("/popup.html"), 0);
    EXPECT_EQ(popupsOpen(), 0);
    std::vector<std::string> blocked = filter_->lstBlockedUrls.entries();
    std::sort(blocked.begin(), blocked.end());
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(blocked, pages);
}

// Every road by which a page or one of its frames gets a new window, stopped: none of them may
// stay open, be reported gone yet linger, or run a line of script, its own or what its opener puts
// into it, now or after the watcher has gone. A script that runs in a popup calls its opener's
// fetch, which no hold on the popup's own requests could hide.
struct StopCase {
    const char* name;
    QByteArray onload;    // the page's load handler; /popup.html is the popup's page
    QByteArray body = {}; // more of the page; {other} is this server under another site's name
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class StoppedPopups : public Popups, public testing::WithParamInterface<StopCase> {};

TEST_P(StoppedPopups, AreGoneWithinTheSweepAndNeverRun) {
    const QByteArray other = server_.url("").replace("127.0.0.1", "localhost").toUtf8();
    server_.page("/road.html", "<html><body><a id=a href='/popup.html' target=_blank>x</a>" +
                                   QByteArray(GetParam().body).replace("{other}", other) +
                                   "<script>onload = () => { " + GetParam().onload +
                                   " };</script></body></html>");
    server_.delay("/road.html", 500);
    server_.page("/frame.html",
                 "<html><body><script>onload = () => open('/popup.html');</script></body></html>");
    const int before = pagesOpen();
    ticks_.start();
    open("/road.html");
    ASSERT_TRUE(waitUntil([&] { return filter_->Blocked_Total >= 1; })) << "nothing stopped";
    EXPECT_TRUE(waitUntil([&] { return pagesOpen() == before + 1; }, 1000ms))
        << pagesOpen() - before - 1 << " new windows still open";
    testsupport::spin(300ms);
    EXPECT_EQ(filter_->Blocked_Total, 1);
    EXPECT_EQ(filter_->lstBlockedUrls.entries(),
              std::vector<std::string>{server_.url("/road.html").toStdString()});
    EXPECT_EQ(server_.hits("/popup-ran"), 0);
    EXPECT_EQ(server_.hits("/popup.html"), 0);
    // The watcher goes: nothing it held may load now.
    ticks_.stop();
    filter_.reset();
    layer_.reset();
    testsupport::spin(500ms);
    EXPECT_EQ(server_.hits("/popup-ran"), 0);
    EXPECT_EQ(server_.hits("/popup.html"), 0);
    reconnect();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, StoppedPopups,
    testing::Values(
        StopCase{"WithOpener", "open('/popup.html')"},
        StopCase{"NoOpener", "open('/popup.html', 'n', 'noopener')"},
        StopCase{"TargetBlankLink", "document.getElementById('a').click()"},
        StopCase{"BlankWrittenByTheOpener",
                 "var w = open(''); w.document.write('<script>opener.fetch(\\'/popup-ran\\')</' + "
                 "'script>');"
                 " w.document.close();"},
        StopCase{"BlankGivenAScriptElement",
                 "var w = open(''); var s = w.document.createElement('script');"
                 " s.text = \"opener.fetch('/popup-ran')\"; w.document.body.appendChild(s);"},
        StopCase{"BlankMadeToEval", "var w = open(''); w.eval(\"opener.fetch('/popup-ran')\");"},
        StopCase{"BlankGivenAnErrorHandler",
                 "var w = open(''); w.document.body.innerHTML ="
                 " \"<img src=/none onerror=\\\"opener.fetch('/popup-ran')\\\">\";"},
        StopCase{"BlankSentToAScriptAddress",
                 "var w = open(''); w.location = \"javascript:opener.fetch('/popup-ran')\";"},
        StopCase{"FromASameOriginFrame", "", "<iframe src='/frame.html'></iframe>"},
        StopCase{"FromACrossSiteFrame", "", "<iframe src='{other}/frame.html'></iframe>"},
        StopCase{"FromASrcdocFrameThatEvalsInIt", "",
                 "<iframe srcdoc=\"<script>var w = open(''); "
                 "w.eval(&quot;opener.fetch('/popup-ran')&quot;);"
                 "</script>\"></iframe>"},
        StopCase{"FromAFrameMadeAfterwards",
                 "var f = document.createElement('iframe'); document.body.appendChild(f);"
                 " f.contentWindow.open('/popup.html');"},
        StopCase{
            "FormToANewWindow",
            "var f = document.createElement('form'); f.action = '/popup.html'; f.target = '_blank';"
            " document.body.append(f); f.submit();"},
        StopCase{"FormSentByAButton", "document.getElementById('s').click();",
                 "<form action='/popup.html' target=_blank><button id=s>go</button></form>"},
        StopCase{"ThroughDocumentOpen", "document.open('/popup.html', '', '');"},
        StopCase{"ClaimingCtrlWasHeld",
                 "try { popquellInput('10'); } catch (e) {} open('/popup.html');"}),
    [](const testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

// The tricks by which pages get windows past other blockers, each on a click of its user with
// no key held: not one window comes to exist or asks for its page, and the page keeps its own
// address. A tab-under (the click's destination in a new window, the page itself sent to another
// site in the same action) has both refused and counted; a whitelisted page may do it.
struct TrickCase {
    const char* name;
    QByteArray body; // {other} is this server under another site's name
    int stops;       // how many the filter counts
    bool whitelisted = false;
};

void PrintTo(const TrickCase& c, std::ostream* out) {
    *out << c.name;
}

class Tricks : public Popups, public testing::WithParamInterface<TrickCase> {};

TEST_P(Tricks, AreStoppedOnTheUsersClick) {
    const auto& c = GetParam();
    const QByteArray other = server_.url("").replace("127.0.0.1", "localhost").toUtf8();
    server_.page("/trick.html", "<html><body style='margin:0'>" +
                                    QByteArray(c.body).replace("{other}", other) +
                                    "</body></html>");
    server_.page("/ad.html", "<html><body>ad<script>fetch('/popup-ran')</script></body></html>");
    const QString page = server_.url("/trick.html");
    if (c.whitelisted) filter_->lstWhiteList.append(page.toStdString());
    ticks_.start();
    const std::string target = openPath("/trick.html");
    const QString session = attach(target);
    ASSERT_TRUE(waitUntil([&] { return watched(session); }));
    ASSERT_TRUE(testsupport::bringToFront(*layer_, QString::fromStdString(target), session));
    ASSERT_EQ(click(session, 50, 50, 0, [&] { return filter_->Blocked_Total >= c.stops; }), "");
    ASSERT_TRUE(waitUntil([&] { return filter_->Blocked_Total >= c.stops; }, 10000ms))
        << filter_->Blocked_Total;
    testsupport::spin(2500ms); // past anything the page does later
    EXPECT_EQ(filter_->Blocked_Total, c.stops);
    if (c.whitelisted) {
        EXPECT_EQ(server_.hits("/ad.html"), 1) << "a whitelisted page goes where it sends itself";
        return;
    }
    EXPECT_EQ(server_.hits("/popup.html"), 0);
    EXPECT_EQ(server_.hits("/ad.html"), 0);
    EXPECT_EQ(server_.hits("/popup-ran"), 0);
    EXPECT_EQ(QString::fromStdString(layer_->locationUrl(target)), page);
}

const QByteArray kWholePage = "style='display:block;position:fixed;inset:0'";

INSTANTIATE_TEST_SUITE_P(
    Pages, Tricks,
    testing::Values(
        TrickCase{"InvisibleOverlay",
                  "<p>text</p><div " + kWholePage +
                      " onclick=\"window.open('/popup.html')\"></div>"
                      "<style>div{opacity:0;z-index:9}</style>",
                  1},
        TrickCase{"LinkRewiredOnClick",
                  "<a href='/trick.html#real' " + kWholePage +
                      " onmousedown=\"this.target='_blank'; this.href='/popup.html'\">x</a>",
                  1},
        TrickCase{"OpenTakenFromAFreshFrame",
                  "<div " + kWholePage +
                      " onclick=\"var f = document.createElement('iframe');"
                      " document.body.appendChild(f);"
                      " f.contentWindow.open.call(window, '/popup.html')\">x</div>",
                  1},
        TrickCase{
            "BlankPopupRedirectedLater",
            "<div " + kWholePage +
                " onclick=\"var w = window.open(''); setTimeout(() => w.location = '/popup.html',"
                " 300)\">x</div>",
            1},
        TrickCase{"ReusedWindowName",
                  "<div " + kWholePage +
                      " onclick=\"window.open('/popup.html', 'ad'); setTimeout(() =>"
                      " window.open('/ad.html', 'ad'), 2000)\">x</div>",
                  2},
        TrickCase{"TabUnder",
                  "<div " + kWholePage +
                      " onclick=\"window.open('/popup.html'); location.href = "
                      "'{other}/ad.html'\">x</div>",
                  2},
        TrickCase{"TabUnderThroughALinkAndALaterRedirect",
                  "<a href='/popup.html' target=_blank " + kWholePage +
                      " onclick=\"setTimeout(() => location = '{other}/ad.html', 200)\">x</a>",
                  2},
        TrickCase{
            "TabUnderOfAWhitelistedPage",
            "<div " + kWholePage +
                " onclick=\"window.open('/trick.html#popup'); location.href = '{other}/ad.html'\">"
                "x</div>",
            0, true}),
    [](const testing::TestParamInfo<TrickCase>& i) { return std::string(i.param.name); });

// A tab-under is a page sending itself to another site: hosts of one site as a user means it
// (with or without "www.", under one registrable domain) are no tab-under, and the page goes
// where it sends itself; the popup it asked for is stopped all the same.
struct SiteCase {
    const char* name;
    const char* page; // the page's host
    const char* to;   // the host it sends itself to
    bool refused;     // the page keeps its address, and the refusal counts as a stop
};

void PrintTo(const SiteCase& c, std::ostream* out) {
    *out << c.name;
}

class TabUnderSites : public Popups, public testing::WithParamInterface<SiteCase> {};

TEST_P(TabUnderSites, AreJudgedAsAUserMeansASite) {
    const auto& c = GetParam();
    const auto at = [this](const char* host, const QByteArray& path) {
        return server_.url(path).replace("127.0.0.1", QString::fromLatin1(host));
    };
    server_.page("/trick.html", "<html><body style='margin:0'><div " + kWholePage +
                                    " onclick=\"window.open('/popup.html'); location.href = '" +
                                    at(c.to, "/ad.html").toUtf8() + "'\">x</div></body></html>");
    server_.page("/ad.html", "<html><body>ad</body></html>");
    const QString page = at(c.page, "/trick.html");
    ticks_.start();
    const std::string target = BrowserTest::open(page);
    const QString session = attach(target);
    ASSERT_TRUE(waitUntil([&] { return watched(session); }));
    ASSERT_TRUE(testsupport::bringToFront(*layer_, QString::fromStdString(target), session));
    const int stops = c.refused ? 2 : 1;
    ASSERT_EQ(click(session, 50, 50, 0, [&] { return filter_->Blocked_Total >= stops; }), "");
    ASSERT_TRUE(waitUntil([&] { return filter_->Blocked_Total >= stops; }, 10000ms))
        << filter_->Blocked_Total;
    if (!c.refused) {
        EXPECT_TRUE(waitUntil([&] { return server_.hits("/ad.html") == 1; }, 5000ms));
    }
    testsupport::spin(2000ms); // past anything the page does later
    EXPECT_EQ(filter_->Blocked_Total, stops);
    EXPECT_EQ(server_.hits("/popup.html"), 0);
    EXPECT_EQ(server_.hits("/ad.html"), c.refused ? 0 : 1);
    EXPECT_EQ(QString::fromStdString(layer_->locationUrl(target)),
              c.refused ? page : at(c.to, "/ad.html"));
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, TabUnderSites,
    testing::Values(
        SiteCase{"WwwToBare", "www.example.test", "example.test", false},
        SiteCase{"BareToWww", "example.test", "www.example.test", false},
        SiteCase{"SubdomainToWww", "shop.example.test", "www.example.test", false},
        SiteCase{"ToAnotherSite", "www.example.test", "www.other.test", true},
        SiteCase{"ToALookAlikeUnderAnotherSite", "example.test", "example.test.other.test", true},
        SiteCase{"ToANameThatOnlyBeginsWithWww", "example.test", "wwwexample.test", true},
        SiteCase{"BetweenTwoUsersOfAHostingSite", "alice.github.io", "bob.github.io", true}),
    [](const testing::TestParamInfo<SiteCase>& p) { return std::string(p.param.name); });

// A popup opened while no filter ran is judged by the sweep on its own address, which is known
// only once its page arrives: a slow whitelisted popup stays, a slow other one is closed and
// logged with its address.
class SlowPopups : public Popups, public testing::WithParamInterface<bool> {};

TEST_P(SlowPopups, AreJudgedByTheirAddressOnceItIsKnown) {
    const bool whitelisted = GetParam();
    server_.page("/slow.html", kPopup);
    server_.delay("/slow.html", 400);
    server_.page("/opens-slow.html",
                 "<html><body onload=\"window.open('/slow.html')\">x</body></html>");
    const std::string slow = server_.url("/slow.html").toStdString();
    filter_.reset();
    const std::size_t before = layer_->enumerate().size();
    open("/opens-slow.html");
    // The popup is there, let open, its address not yet known; only now do the sweeps begin.
    ASSERT_TRUE(waitUntil([&] { return layer_->enumerate().size() >= before + 2; }));
    makeFilter();
    if (whitelisted) filter_->lstWhiteList.append(slow);
    ticks_.start();
    if (whitelisted) {
        ASSERT_TRUE(waitUntil([&] { return server_.hits("/popup-ran") == 1; }));
        testsupport::spin(300ms);
        EXPECT_EQ(filter_->Blocked_Total, 0);
        EXPECT_TRUE(ui_.log.empty());
    } else {
        ASSERT_TRUE(waitUntil([&] { return filter_->Blocked_Total == 1; }));
        EXPECT_EQ(ui_.log, std::vector<std::string>{"closed " + slow});
    }
}

INSTANTIATE_TEST_SUITE_P(Addresses, SlowPopups, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "Whitelisted" : "NotWhitelisted");
                         });

// Ctrl and Shift come from the click the page saw, with the keyboard reading nothing held (as
// without an X display): Ctrl lets the window through once, Shift also whitelists the page.
struct ClickCase {
    const char* name;
    int modifiers; // the browser's input modifiers: 2 Ctrl, 8 Shift
    bool opens;
    bool whitelisted;
};

class ClickedPopups : public Popups, public testing::WithParamInterface<ClickCase> {};

TEST_P(ClickedPopups, TakeTheirKeysFromThePage) {
    const auto& c = GetParam();
    server_.page("/click.html",
                 "<html><body style='margin:0'><button style='width:300px;height:300px'"
                 " onclick=\"window.open('/popup.html')\">open</button></body></html>");
    ticks_.start();
    const QString target = open("/click.html");
    const QString session = attach(target.toStdString());
    ASSERT_TRUE(waitUntil([&] { return watched(session); }));
    ASSERT_TRUE(testsupport::bringToFront(*layer_, target, session));
    ASSERT_EQ(click(session, 50, 50, c.modifiers,
                    [&] { return filter_->Blocked_Total > 0 || popupsOpen() > 0; }),
              "");
    const std::string page = server_.url("/click.html").toStdString();
    if (c.opens) {
        ASSERT_TRUE(waitUntil([&] { return server_.hits("/popup-ran") == 1; }));
        testsupport::spin(300ms);
        EXPECT_EQ(popupsOpen(), 1);
        EXPECT_EQ(filter_->Blocked_Total, 0);
    } else {
        ASSERT_TRUE(waitUntil([&] { return filter_->Blocked_Total == 1; }));
        testsupport::spin(300ms);
        EXPECT_EQ(server_.hits("/popup-ran"), 0);
    }
    EXPECT_EQ(popquell::In_List(filter_->lstWhiteList, page), c.whitelisted);
}

INSTANTIATE_TEST_SUITE_P(Keys, ClickedPopups,
                         testing::Values(ClickCase{"None", 0, false, false},
                                         ClickCase{"Ctrl", 2, true, false},
                                         ClickCase{"Shift", 8, true, true}),
                         [](const testing::TestParamInfo<ClickCase>& i) {
                             return std::string(i.param.name);
                         });

// The program itself, run headless from a folder of its own, ended by SIGTERM.
TEST_F(Popups, TheHeadlessProgramLogsStopsAndSavesOnSigterm) {
    QTemporaryDir home;
    const QString folder = home.path() + "/Program Files";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + "/popquell";
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(POPQUELL_PROGRAM), program));

    QProcess popquell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("REGISTRY_DIR", home.path() + "/registry");
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.remove("DISPLAY");
    popquell.setProcessEnvironment(env);
    popquell.start(program,
                   {"--headless", "--browser", QString::fromStdString(chromium_->webSocketUrl())});
    ASSERT_TRUE(popquell.waitForStarted(5000));
    // Its start-up writes the counters; from then on it sweeps.
    ASSERT_TRUE(waitUntil([&] { return QFile(folder + "/system.dat").size() > 0; }));
    testsupport::spin(300ms);

    open("/onload.html");
    QByteArray out;
    const QByteArray expected = "blocked " + server_.url("/onload.html").toUtf8() + "\n";
    EXPECT_TRUE(waitUntil([&] {
        out += popquell.readAllStandardOutput();
        return out.count(expected) == 2;
    })) << out.toStdString();

    // And nothing more: this test's own watcher of the same browser takes no part.
    testsupport::spin(300ms);
    out += popquell.readAllStandardOutput();
    EXPECT_EQ(out.count("\n"), 2) << out.toStdString();
    ::kill(static_cast<pid_t>(popquell.processId()), SIGTERM);
    ASSERT_TRUE(popquell.waitForFinished(5000));
    EXPECT_EQ(popquell.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(popquell.exitCode(), 0);

    QFile counters(folder + "/system.dat");
    ASSERT_TRUE(counters.open(QIODevice::ReadOnly));
    // Without the agreement on screen a first start stays a first start and turns nothing on.
    EXPECT_EQ(counters.readAll(), "0,2,1,1\r\n");
    EXPECT_TRUE(QFile::exists(folder + "/Whitelst.txt"));
    EXPECT_TRUE(QFile::exists(home.path() + "/config/Popquell/Popquell.ini"));
    EXPECT_FALSE(QFile::exists(home.path() + "/config/autostart/Popquell.desktop"));
}

// The program itself in a folder and home of its own, its windows on Qt's offscreen screen,
// which has no notification area: every start opens a message box that says so.
class Program : public testing::Test {
protected:
    void SetUp() override {
        testsupport::ensureApplication();
        folder_ = home_.path() + "/Program Files";
        ASSERT_TRUE(QDir().mkpath(folder_));
        ASSERT_TRUE(QDir().mkpath(home_.path() + "/run"));
        QFile::setPermissions(home_.path() + "/run",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(POPQUELL_PROGRAM), folder_ + "/popquell"));
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("HOME", home_.path());
        env_.insert("XDG_CONFIG_HOME", home_.path() + "/config");
        env_.insert("XDG_RUNTIME_DIR", home_.path() + "/run");
        env_.insert("REGISTRY_DIR", home_.path() + "/registry");
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        env_.remove("DISPLAY");
        env_.remove("WAYLAND_DISPLAY");
    }

    void start(QProcess& p, const QStringList& args = {"--browser-port", "1"}) {
        p.setProcessEnvironment(env_);
        p.start(folder_ + "/popquell", args);
        ASSERT_TRUE(p.waitForStarted(5000));
    }
    // A stand-in browser that notes each start's arguments in FAKE.log and ends.
    QString fakeBrowser() {
        const QString fake = home_.path() + "/fake-chromium";
        QFile script(fake);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$@\" >> \"$0.log\"\n");
        script.close();
        EXPECT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        return fake;
    }
    QByteArray counters() {
        QFile f(folder_ + "/system.dat");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Ends the program as logging out does and waits for it; true when it ended by itself.
    static bool terminate(QProcess& p) {
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        const bool ended = p.waitForFinished(15000);
        if (!ended) p.kill();
        return ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir home_;
    QString folder_;
    QProcessEnvironment env_;
};

TEST_F(Program, EndsOnSigtermWithAMessageBoxOpenAndStartsAgainAfterwards) {
    QFile stored(folder_ + "/system.dat");
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.write("3,0,0,0\r\n");
    stored.close();
    for (const QByteArray expected : {"4,0,0,0\r\n", "5,0,0,0\r\n"}) {
        QProcess p;
        start(p);
        // The start has written the raised count; the box is up by now or soon.
        ASSERT_TRUE(waitUntil([&] { return counters() == expected; }, 15000ms))
            << counters().toStdString();
        testsupport::spin(500ms);
        ASSERT_EQ(p.state(), QProcess::Running) << "taken for a second copy";
        EXPECT_TRUE(terminate(p)) << p.readAllStandardError().toStdString();
    }
}

TEST_F(Program, AFirstStartEndedBySigtermAsksForTheAgreementAgain) {
    QProcess p;
    start(p);
    ASSERT_TRUE(waitUntil([&] { return counters() == "1,0,1,1\r\n"; }, 15000ms));
    testsupport::spin(500ms);
    EXPECT_TRUE(terminate(p));
    EXPECT_EQ(counters(), "0,0,1,1\r\n");
}

// Help needs no display; the windows without one get a clear word, not an abort.
TEST_F(Program, HelpNeedsNoDisplayAndTheWindowsSayWhenThereIsNone) {
    env_.remove("QT_QPA_PLATFORM");
    QProcess help;
    start(help, {"--help"});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("--headless"));
    QProcess windowed;
    start(windowed);
    ASSERT_TRUE(windowed.waitForFinished(10000));
    EXPECT_EQ(windowed.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(windowed.exitCode(), 1);
    EXPECT_TRUE(windowed.readAllStandardError().contains("no display"));
    EXPECT_FALSE(QFile::exists(folder_ + "/system.dat")) << "nothing started";
}

// The running copy starts the browser when the launcher runs popquell again: the second start
// hands it the arguments and ends; the launcher is in the applications menu, naming the program.
TEST_F(Program, ASecondStartAsksTheRunningCopyToStartTheBrowser) {
    const QString fake = fakeBrowser();
    QFile stored(folder_ + "/system.dat");
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.write("3,0,0,0\r\n");
    stored.close();
    env_.insert("XDG_DATA_HOME", home_.path() + "/data");
    QProcess first;
    start(first, {"--chromium", fake});
    ASSERT_TRUE(waitUntil([&] { return counters() == "4,0,0,0\r\n"; }, 15000ms));
    QProcess second;
    start(second, {"--start-browser", "http://one.example/", "http://two.example/"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(counters(), "4,0,0,0\r\n") << "the second start wrote nothing";
    QFile log(fake + ".log");
    EXPECT_TRUE(waitUntil([&] { return log.exists() && log.size() > 0; }, 10000ms));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "--remote-debugging-pipe http://one.example/ http://two.example/\n");
    QFile launcher(home_.path() + "/data/applications/popquell-chromium.desktop");
    ASSERT_TRUE(launcher.open(QIODevice::ReadOnly));
    const QByteArray entry = launcher.readAll();
    EXPECT_TRUE(entry.contains("Name=Chromium with popup blocking\n"));
    EXPECT_TRUE(entry.contains("Exec=\"" + folder_.toUtf8() + "/popquell\" --start-browser %U\n"));
    EXPECT_TRUE(terminate(first));
}

// A headless run asked to start a browser that cannot be started says what failed and ends as a
// failure: it has nothing to watch.
TEST_F(Program, AHeadlessStartWhoseBrowserIsMissingSaysSoAndFails) {
    QProcess p;
    start(p, {"--headless", "--chromium", home_.path() + "/no-chromium", "--start-browser"});
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("could not start the browser: the program \""));
}

// One copy per user, headless or windowed: with a headless copy running, a second headless copy
// refuses to run (two would both act on the same browser), a windowed one ends at once, and a
// start of the browser is handed to the running copy.
struct SecondCopyCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* said;   // a part of what the second copy says on stderr
    bool startsBrowser; // the running copy starts the browser with the arguments
};

void PrintTo(const SecondCopyCase& c, std::ostream* out) {
    *out << c.name;
}

class SecondCopy : public Program, public testing::WithParamInterface<SecondCopyCase> {};

TEST_P(SecondCopy, LeavesTheBrowserToTheHeadlessCopyRunning) {
    const SecondCopyCase& c = GetParam();
    const QString fake = fakeBrowser();
    QProcess first;
    start(first, {"--headless", "--chromium", fake});
    // The first copy holds the lock once its start has written the counters.
    ASSERT_TRUE(waitUntil([&] { return !counters().isEmpty(); }, 15000ms));
    QProcess second;
    start(second, c.arguments);
    ASSERT_TRUE(second.waitForFinished(15000)) << "the second copy kept running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), c.exitCode);
    EXPECT_TRUE(second.readAllStandardError().contains(c.said));
    EXPECT_EQ(first.state(), QProcess::Running) << "the second copy ended the first";
    QFile log(fake + ".log");
    if (c.startsBrowser) {
        EXPECT_TRUE(waitUntil([&] { return log.exists() && log.size() > 0; }, 10000ms));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_EQ(log.readAll(), "--remote-debugging-pipe http://one.example/\n");
    } else {
        testsupport::spin(300ms);
        EXPECT_FALSE(log.exists());
    }
    EXPECT_TRUE(terminate(first));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, SecondCopy,
    testing::Values(
        SecondCopyCase{
            "Headless", {"--headless", "--browser-port", "1"}, 1, "already running", false},
        SecondCopyCase{"Windowed", {"--browser-port", "1"}, 0, "", false},
        SecondCopyCase{"StartingTheBrowser",
                       {"--headless", "--start-browser", "http://one.example/"},
                       0,
                       "",
                       true}),
    [](const testing::TestParamInfo<SecondCopyCase>& p) { return std::string(p.param.name); });

// The processes whose command line holds the text, and the TCP sockets they listen on, from the
// system's socket list.
std::vector<pid_t> processesWith(const QString& text) {
    std::vector<pid_t> pids;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number) continue;
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(text.toUtf8()))
            pids.push_back(pid);
    }
    return pids;
}

int listeningSockets(const std::vector<pid_t>& pids) {
    QSet<QString> listening;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(table);
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() > 9 && words[3] == "0A")
                listening.insert(QString::fromLatin1(words[9]));
        }
    }
    int n = 0;
    for (const pid_t pid : pids) {
        const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
        for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
            QByteArray raw(256, '\0');
            const ssize_t len = ::readlink((fds + "/" + fd).toLocal8Bit().constData(), raw.data(),
                                           static_cast<std::size_t>(raw.size()));
            if (len <= 0) continue;
            const QString name = QString::fromLatin1(raw.left(len));
            if (name.startsWith("socket:[") && listening.contains(name.mid(8).chopped(1))) ++n;
        }
    }
    return n;
}

// popquell starts the browser itself, through a pipe: no process of that browser listens on a
// TCP port (the suite's own browser, reached through its port, does: the check sees ports), and
// a tab opened straight at its address has its first script watched.
TEST_F(Program, ProtectsABrowserItStartsThroughAPipeWithNoPortOpen) {
    testsupport::PageServer server;
    server.page("/first.html",
                "<html><head><script>open('/popup.html');</script></head><body>x</body></html>");
    server.page("/popup.html", kPopup);
    server.page("/popup-ran", "ok");
    QTemporaryDir profile;
    QProcess p;
    start(p, {"--headless", "--start-browser", "--", "--headless", "--no-sandbox", "--disable-gpu",
              "--no-first-run", "--disable-background-networking", "--disable-component-update",
              "--disable-sync", "--user-data-dir=" + profile.path(), server.url("/first.html")});
    QByteArray out;
    const QByteArray expected = "blocked " + server.url("/first.html").toUtf8() + "\n";
    EXPECT_TRUE(waitUntil(
        [&] {
            out += p.readAllStandardOutput();
            return out.contains(expected);
        },
        30000ms))
        << out.toStdString() << p.readAllStandardError().toStdString();
    const std::vector<pid_t> browser = processesWith("--user-data-dir=" + profile.path());
    EXPECT_FALSE(browser.empty());
    EXPECT_EQ(listeningSockets(browser), 0);
    testsupport::HeadlessChromium byPort;
    ASSERT_TRUE(byPort.started());
    EXPECT_GT(listeningSockets(processesWith("--user-data-dir=" + byPort.profileDir())), 0);
    testsupport::spin(300ms);
    EXPECT_EQ(server.hits("/popup.html"), 0);
    EXPECT_EQ(server.hits("/popup-ran"), 0);
    EXPECT_TRUE(terminate(p));
    // The browser popquell started ends with it: nothing would stop its popups any more.
    EXPECT_TRUE(waitUntil(
        [&] { return processesWith("--user-data-dir=" + profile.path()).empty(); }, 5000ms));
    for (const pid_t pid : processesWith("--user-data-dir=" + profile.path())) ::kill(pid, SIGKILL);
}

} // namespace
