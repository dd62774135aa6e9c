// SPDX-License-Identifier: MIT
// Measures one sweep over ten open pages (real Chromium, and the scripted browser for the
// filter's own share) and the delay from a page's window.open to its popup's being gone, for a
// popup with its opener, one without (noopener), one of a target=_blank link and one of a form;
// and, in a page's own time, window.open until it returns refused, in a tab opened straight at
// its address and in one an address was typed into, with popquell and with Chromium's own blocker
// side by side.
#include "popquell/interceptor.h"

#include "browser/chromium.h"
#include "scripted.h"
#include "test_browser.h"

#include <QJsonArray>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

struct Stats {
    double median, p90, max;
};

Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[v.size() * 9 / 10], v.back()};
}

void print(const char* what, const Stats& s, const char* unit) {
    std::printf("%-44s median %8.3f  p90 %8.3f  max %8.3f %s\n", what, s.median, s.p90, s.max,
                unit);
}

template <class F>
std::vector<double> timeRuns(int n, F&& f) {
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return ms;
}

// How long window.open takes to come back refused (null), as the page measures it, over many
// calls; nothing when it came back with a window.
const char* kRefusedOpen =
    "(() => { const t = performance.now(); let n = 0;"
    " for (let i = 0; i < 20; ++i) if (window.open('/popup.html') === null) ++n;"
    " return n === 20 ? (performance.now() - t) / 20 : -1; })()";

// The time of one refused window.open in fresh pages of the browser, reached either way: a tab
// opened straight at the page's address, or an address typed into a tab that stays.
struct RefusedOpens {
    std::vector<double> newTab, typed;
    int notRefused = 0;
};

RefusedOpens refusedOpens(browser::Chromium& layer, const testsupport::PageServer& server,
                          int runs) {
    RefusedOpens r;
    const auto measure = [&](const QString& session, std::vector<double>& into) {
        const double ms = layer.command("Runtime.evaluate", {{"expression", kRefusedOpen}}, session)
                              .value("result")
                              .toObject()
                              .value("value")
                              .toDouble(-1);
        if (ms < 0)
            ++r.notRefused;
        else
            into.push_back(ms);
    };
    const auto attach = [&](const QString& id) {
        return layer.command("Target.attachToTarget", {{"targetId", id}, {"flatten", true}})
            .value("sessionId")
            .toString();
    };
    // The page at the address has loaded (a busy browser may answer late meanwhile).
    const auto loaded = [&](const QString& session, const QString& url) {
        testsupport::waitUntil(
            [&] {
                try {
                    return layer
                               .command(
                                   "Runtime.evaluate",
                                   {{"expression", "document.readyState + ' ' + location.href"}},
                                   session)
                               .value("result")
                               .toObject()
                               .value("value")
                               .toString() == "complete " + url;
                } catch (const browser::Error&) {
                    return false;
                }
            },
            10000ms);
    };
    const QString typedTab =
        layer.command("Target.createTarget", {{"url", "about:blank"}}).value("targetId").toString();
    const QString typedSession = attach(typedTab);
    for (int i = 0; i < runs; ++i) {
        const QString url = server.url("/page.html") + "?" + QString::number(i);
        const QString id =
            layer.command("Target.createTarget", {{"url", url}}).value("targetId").toString();
        const QString session = attach(id);
        loaded(session, url);
        measure(session, r.newTab);
        layer.command("Target.closeTarget", {{"targetId", id}});
        try {
            layer.command("Page.navigate", {{"url", url + "t"}}, typedSession);
        } catch (const browser::Error&) {
            // answered once the page is under way; a late answer changes nothing here
        }
        loaded(typedSession, url + "t");
        measure(typedSession, r.typed);
    }
    layer.command("Target.closeTarget", {{"targetId", typedTab}});
    return r;
}

} // namespace

int main() {
    testsupport::ensureApplication();
    testsupport::HeadlessChromium chromium;
    if (!chromium.started()) {
        std::fprintf(stderr, "%s\n", qPrintable(chromium.failure()));
        return 1;
    }
    testsupport::PageServer server;
    server.page("/page.html", "<html><body>page</body></html>");
    server.page("/popup.html", "<html><body>popup</body></html>");

    browser::Location where;
    where.webSocketUrl = chromium.webSocketUrl();
    browser::Chromium layer(where);
    if (!layer.connectNow()) return 1;
    scripted::Keys keys;
    scripted::Sound sound;
    scripted::Ui ui;
    popquell::Interceptor filter(layer, keys, sound, ui, "/none/crack.wav");
    filter.Blocking_Enabled = true;

    std::vector<QString> pages;
    for (int i = 0; i < 10; ++i)
        pages.push_back(layer.command("Target.createTarget", {{"url", server.url("/page.html")}})
                            .value("targetId")
                            .toString());
    testsupport::waitUntil([&] {
        filter.sweep();
        return filter.Html_Count >= 10;
    });
    testsupport::spin(300ms);
    filter.sweep();
    std::printf("page windows in the sweep: %d\n", filter.Html_Count);

    const Stats real = stats(timeRuns(500, [&] { filter.sweep(); }));

    scripted::Browser fake;
    for (int i = 0; i < 11; ++i)
        fake.page("w" + std::to_string(i), "http://page" + std::to_string(i) + ".example/");
    popquell::Interceptor logic(fake, keys, sound, ui, "/none/crack.wav");
    logic.Blocking_Enabled = true;
    const Stats scripted = stats(timeRuns(20000, [&] { logic.sweep(); }));
    // The same sweep with popups to judge, over an empty whitelist and a 100,000-entry one.
    for (int i = 0; i < 11; ++i)
        fake.page("p" + std::to_string(i), "http://ad" + std::to_string(i) + ".example/",
                  "w" + std::to_string(i));
    for (auto& w : fake.windows) w.mark = true; // judged, never closed
    const Stats emptyList = stats(timeRuns(20000, [&] { logic.sweep(); }));
    for (int i = 0; i < 100000; ++i)
        logic.lstWhiteList.append("http://site" + std::to_string(i) + ".example/");
    const Stats longList = stats(timeRuns(20000, [&] { logic.sweep(); }));

    // window.open to close: the opener is told to open a popup; the time runs until the browser
    // no longer lists it. The sweep runs every 40 ms as in the program.
    const QString session =
        layer.command("Target.attachToTarget", {{"targetId", pages[0]}, {"flatten", true}})
            .value("sessionId")
            .toString();
    QTimer ticks;
    ticks.setInterval(popquell::kSweepIntervalMs);
    QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] { filter.sweep(); });
    ticks.start();
    testsupport::spin(100ms);
    auto popupListed = [&] {
        const QJsonArray infos = layer.command("Target.getTargets").value("targetInfos").toArray();
        return std::any_of(infos.begin(), infos.end(), [](const QJsonValue& v) {
            return !v.toObject().value("openerId").toString().isEmpty();
        });
    };
    // Each road a page has to a new window: with the opener kept, and without it (noopener).
    struct Road {
        const char* name;
        const char* script;
        std::vector<double> decided, gone;
    };
    Road roads[] = {
        {"with opener", "setTimeout(() => window.open('/popup.html'), 0)", {}, {}},
        {"without opener",
         "setTimeout(() => window.open('/popup.html', '', 'noopener'), 0)",
         {},
         {}},
        {"target=_blank link",
         "setTimeout(() => { const a = document.createElement('a'); a.href = '/popup.html';"
         " a.target = '_blank'; document.body.append(a); a.click(); a.remove(); }, 0)",
         {},
         {}},
        {"target=_blank form",
         "setTimeout(() => { const f = document.createElement('form'); f.action = '/popup.html';"
         " f.target = '_blank'; document.body.append(f); f.submit(); f.remove(); }, 0)",
         {},
         {}},
    };
    for (int i = 0; i < 30; ++i) {
        for (Road& road : roads) {
            const std::size_t stops = ui.log.size();
            const auto t0 = Clock::now();
            layer.command("Runtime.evaluate", {{"expression", road.script}}, session);
            testsupport::waitUntil([&] { return ui.log.size() > stops; }, 3000ms);
            road.decided.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (testsupport::waitUntil([&] { return !popupListed(); }, 3000ms))
                road.gone.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            testsupport::spin(50ms);
        }
    }

    // The browser's own share: a page closed straight away, from the request to its being gone.
    ticks.stop();
    std::vector<double> closes;
    for (int i = 0; i < 30; ++i) {
        const QString id =
            layer.command("Target.createTarget", {{"url", server.url("/popup.html")}})
                .value("targetId")
                .toString();
        testsupport::spin(100ms);
        const auto t0 = Clock::now();
        layer.command("Target.closeTarget", {{"targetId", id}});
        const bool gone = testsupport::waitUntil(
            [&] {
                const QJsonArray infos =
                    layer.command("Target.getTargets").value("targetInfos").toArray();
                return std::none_of(infos.begin(), infos.end(), [&](const QJsonValue& v) {
                    return v.toObject().value("targetId").toString() == id;
                });
            },
            3000ms);
        if (gone)
            closes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }

    // window.open -> refused, in a page's own time: popquell's refusal (this browser's blocker
    // is off) beside Chromium's own blocker in a browser of its own.
    ticks.start();
    const RefusedOpens ours = refusedOpens(layer, server, 30);
    ticks.stop();
    testsupport::HeadlessChromium withBlocker(true);
    RefusedOpens theirs;
    if (withBlocker.started()) {
        browser::Location other;
        other.webSocketUrl = withBlocker.webSocketUrl();
        browser::Chromium plain(other);
        if (plain.connectNow()) theirs = refusedOpens(plain, server, 30);
    }

    std::printf("\n");
    print("sweep, 10 pages, headless Chromium", real, "ms");
    print("sweep, 11 pages, scripted browser", scripted, "ms");
    std::printf("ratio real / scripted (median): %.0f\n", real.median / scripted.median);
    print("sweep, 11 popups, empty whitelist", emptyList, "ms");
    print("sweep, 11 popups, 100,000-entry whitelist", longList, "ms");
    std::printf("ratio long / empty whitelist (median): %.1f\n",
                longList.median / emptyList.median);
    for (const Road& road : roads) {
        const std::string what = std::string("window.open -> stopped, ") + road.name;
        print(what.c_str(), stats(road.decided), "ms");
        if (!road.gone.empty()) {
            const std::string gone = std::string("window.open -> popup gone, ") + road.name;
            print(gone.c_str(), stats(road.gone), "ms");
        }
        std::printf("popups gone: %d of 30\n", static_cast<int>(road.gone.size()));
    }
    std::printf("popups stopped by the event filter: %d\n", filter.Blocked_Total);
    if (!closes.empty()) print("browser alone: close a page -> gone", stats(closes), "ms");
    const struct {
        const char* what;
        const std::vector<double>& ms;
    } refusals[] = {{"window.open -> refused, new tab, popquell", ours.newTab},
                    {"window.open -> refused, new tab, Chromium", theirs.newTab},
                    {"window.open -> refused, typed, popquell", ours.typed},
                    {"window.open -> refused, typed, Chromium", theirs.typed}};
    for (const auto& r : refusals)
        if (!r.ms.empty()) print(r.what, stats(r.ms), "ms");
    if (!ours.newTab.empty() && !theirs.newTab.empty() && !ours.typed.empty() &&
        !theirs.typed.empty())
        std::printf("ratio Chromium / popquell (median): new tab %.1f, typed %.1f\n",
                    stats(theirs.newTab).median / stats(ours.newTab).median,
                    stats(theirs.typed).median / stats(ours.typed).median);
    std::printf("pages whose window.open was not refused: popquell %d, Chromium %d\n",
                ours.notRefused, theirs.notRefused);
    return 0;
}
