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

#include <csignal>

using namespace std::chrono_literals;
using testsupport::waitUntil;

namespace {

// The page asks for its windows as soon as it has loaded; it is served late so that the sweep
// has put a sink on its window by then, as with a page coming in over the network.
const QByteArray kOnLoad =
    "<html><body onload=\"window.open('/popup.html'); window.open('/popup.html?2');\">"
    "opener</body></html>";
const QByteArray kPopup = "<html><body>popup<script>fetch('/popup-ran');</script></body></html>";

class Popups : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::ensureApplication();
        chromium_ = new testsupport::HeadlessChromium;
    }
    static void TearDownTestSuite()
    {
        delete chromium_;
        chromium_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(chromium_->started()) << chromium_->failure().toStdString();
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
        browser::Location where;
        where.webSocketUrl = chromium_->webSocketUrl();
        layer_ = std::make_unique<browser::Chromium>(where);
        ASSERT_TRUE(layer_->connectNow());
        filter_ = std::make_unique<popquell::Interceptor>(*layer_, keys_, sound_, ui_, "/none/crack.wav");
        filter_->Blocking_Enabled = true;
        ticks_.setInterval(popquell::kSweepIntervalMs);
        QObject::connect(&ticks_, &QTimer::timeout, &ticks_, [this] { filter_->sweep(); });
    }

    void TearDown() override
    {
        ticks_.stop();
        filter_.reset();
        if (!layer_ || !layer_->connected())
            return;
        // Leave the shared browser with none of this test's pages.
        const QJsonArray infos = layer_->command("Target.getTargets").value("targetInfos").toArray();
        for (const auto& v : infos) {
            const QString url = v.toObject().value("url").toString();
            if (url.startsWith(server_.url("/"))) {
                try {
                    layer_->quit(v.toObject().value("targetId").toString().toStdString());
                } catch (const browser::Error&) {
                }
            }
        }
    }

    QString open(const QByteArray& path)
    {
        return layer_->command("Target.createTarget", {{"url", server_.url(path)}})
            .value("targetId")
            .toString();
    }

    int popupsOpen()
    {
        int n = 0;
        const QJsonArray infos = layer_->command("Target.getTargets").value("targetInfos").toArray();
        for (const auto& v : infos)
            n += v.toObject().value("url").toString().contains("/popup.html") ? 1 : 0;
        return n;
    }

    static testsupport::HeadlessChromium* chromium_;
    testsupport::PageServer server_;
    std::unique_ptr<browser::Chromium> layer_;
    scripted::Keys keys_;
    scripted::Sound sound_;
    scripted::Ui ui_;
    std::unique_ptr<popquell::Interceptor> filter_;
    QTimer ticks_;
};

testsupport::HeadlessChromium* Popups::chromium_ = nullptr;

TEST_F(Popups, APopupOnLoadIsStoppedBeforeItsScriptRuns)
{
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

TEST_F(Popups, TheOpenerGoesOnRunningAfterItsPopupWasStopped)
{
    ticks_.start();
    open("/goes-on.html");
    ASSERT_TRUE(waitUntil([&] { return server_.hits("/later") == 1; }))
        << "total " << filter_->Blocked_Total << ", after " << server_.hits("/after");
    EXPECT_EQ(server_.hits("/after"), 1);
    EXPECT_EQ(filter_->Blocked_Total, 1);
    EXPECT_EQ(server_.hits("/popup-ran"), 0);
}

TEST_F(Popups, AWhitelistedPagesPopupOpensAndStays)
{
    filter_->lstWhiteList.append(server_.url("/onload.html").toStdString());
    ticks_.start();
    open("/onload.html");
    ASSERT_TRUE(waitUntil([&] { return server_.hits("/popup-ran") == 2; }));
    testsupport::spin(400ms);
    EXPECT_EQ(popupsOpen(), 2);
    EXPECT_EQ(filter_->Blocked_Total, 0);
    EXPECT_TRUE(filter_->lstBlockedUrls.empty());
}

TEST_F(Popups, APopupOfAnUnwatchedPageIsClosedByTheSweepWithinTwoTicks)
{
    // No sweep has run, so no sink watches the page: its popups open.
    open("/onload-now.html");
    ASSERT_TRUE(waitUntil([&] { return server_.hits("/popup-ran") == 2; }));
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

TEST_F(Popups, WithBlockingOffEverythingGoesThrough)
{
    filter_->Toggle_Enable();
    ticks_.start();
    open("/onload.html");
    ASSERT_TRUE(waitUntil([&] { return server_.hits("/popup-ran") == 2; }));
    testsupport::spin(400ms);
    EXPECT_EQ(popupsOpen(), 2);
    EXPECT_EQ(filter_->Blocked_Total, 0);
}

// The program itself, run headless from a folder of its own, ended by SIGTERM.
TEST_F(Popups, TheHeadlessProgramLogsStopsAndSavesOnSigterm)
{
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
    env.remove("DISPLAY");
    popquell.setProcessEnvironment(env);
    popquell.start(program, {"--headless", "--browser", QString::fromStdString(chromium_->webSocketUrl())});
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

    ::kill(static_cast<pid_t>(popquell.processId()), SIGTERM);
    ASSERT_TRUE(popquell.waitForFinished(5000));
    EXPECT_EQ(popquell.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(popquell.exitCode(), 0) << popquell.readAllStandardError().toStdString();

    QFile counters(folder + "/system.dat");
    ASSERT_TRUE(counters.open(QIODevice::ReadOnly));
    EXPECT_EQ(counters.readAll(), "1,2,1,1\r\n");
    EXPECT_TRUE(QFile::exists(folder + "/Whitelst.txt"));
    EXPECT_TRUE(QFile::exists(home.path() + "/config/Popquell/Popquell.ini"));
    // A first start turns "start at log-on" on, so the exit wrote the Run value.
    EXPECT_TRUE(QFile::exists(home.path() + "/config/autostart/Popquell.desktop"));
}

}  // namespace
