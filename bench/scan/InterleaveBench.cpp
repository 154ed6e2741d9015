// A scan that uses its pauses: 4 keywords asked of loopback engines, each keyword 5 result
// pages of 10 results (depth 50), with a pause of 2 s between two requests to the same engine.
// One engine alone needs 19 pauses, about 38 s. Four engines take turns during their pauses,
// so they should need hardly more. Goal: four engines in at most 1.3 x the time of one.
// With --sequential, four engines are also asked one after another, as a scan without turns
// would ask them (about 4 x; some 2.5 minutes more).

#include "engine/PageCache.h"
#include "engine/RequestPacer.h"
#include "engine/ResultPageWalk.h"
#include "engine/ScanDriver.h"
#include "net/PageFetcher.h"
#include "settings/ConnectionSettings.h"
#include "settings/RequestPolicy.h"
#include "store/Tables.h"
#include "support/FakeEngine.h"
#include "support/QtTestApp.h"
#include "support/QuietScanWindow.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace quorvia;
using namespace quorvia::testing;

namespace {

// Builds one fake server whose path prefixes act as four engines, each serving five linked result
// pages per keyword, plus tables listing those engines and one site. Each Scan call starts from an
// empty cache, a fresh pacer and a cleared stop flag. It then runs either RunScan over the chosen
// engines or CheckEngineKeyword for each engine and keyword in turn, and times it. A scan counts
// only if the server saw exactly the expected number of requests and the window logged nothing;
// main compares four engines against one.
constexpr int Engines = 4, Pages = 5, PerPage = 10, Depth = Pages * PerPage;
constexpr double PauseSeconds = 2;
const std::vector<std::string> Keywords = {"boots", "sandals", "shoes", "slippers"};

std::string EnginePath(int engine) {
    return "/engine" + std::to_string(engine) + "/search";
}

// Page 1 has no p parameter: Target(2, "boots", 1) is /engine2/search?q=boots, and page 3 adds
// &p=3. Routes and next links use the same strings, so a walk follows exactly these targets.
std::string Target(int engine, const std::string& keyword, int page) {
    return EnginePath(engine) + "?q=" + keyword + (page > 1 ? "&p=" + std::to_string(page) : "");
}

class TBench {
public:
    TBench() {
        ConnectionSettings.ConnectType = 1;
        ConnectionSettings.timeout = 30;
        // Equal bounds make every pause exactly 2 s, so one engine's 20 requests take 19 pauses.
        RequestPolicy.PauseFrom = RequestPolicy.PauseTo = PauseSeconds;
        for (int e = 1; e <= Engines; ++e) {
            TClientDataSet& engines = tables_.SE_ClientDataSet;
            engines.Append();
            engines.FieldByName("SENAME").SetAsString(Name(e));
            engines.FieldByName("MainURL").SetAsString(server_.Url("/"));
            engines.FieldByName("SearchURL")
                .SetAsString(ResultPageSearchUrl(server_.Origin(), EnginePath(e)));
            engines.FieldByName("SearchMask").SetAsString(kResultPageSearchMask);
            engines.Post();
            for (const std::string& keyword : Keywords)
                for (int page = 1; page <= Pages; ++page) {
                    std::vector<std::string> links;
                    for (int r = 1; r <= PerPage; ++r)
                        links.push_back("http://r" + std::to_string(r) + ".other.test/");
                    // The seventh link of page 4 is on the site in the tables, yet the expected
                    // count in Scan still requires all five pages per keyword.
                    if (page == 4)
                        links[6] = "http://www.site.example/shoes";
                    server_.Route(Target(e, keyword, page),
                                  TFakeReply::Page(ResultPage(
                                      links, page < Pages ? Target(e, keyword, page + 1) : "")));
                }
        }
        tables_.WebSiteClientDataSet.Append();
        tables_.WebSiteClientDataSet.FieldByName("SiteName").SetAsString("site.example");
        tables_.WebSiteClientDataSet.Post();
    }

    // Seconds for a scan of the first engines, every page from the network.
    double Scan(int engines, bool oneAfterAnother) {
        // A new empty folder on each call, so no page comes from the cache. The root is cleared
        // before the folder is removed when Scan returns.
        QTemporaryDir cache; // nothing cached yet today
        SetCacheRoot(cache.path().toStdString());
        CreateCacheFolder();
        // A fresh pacer, so nothing from an earlier Scan shapes this one's pauses.
        RequestPacer = TRequestPacer();
        StopRequested = false;
        const std::size_t before = server_.RequestCount();
        std::vector<std::string> names;
        for (int e = 1; e <= engines; ++e)
            names.push_back(Name(e));
        TScanContext scan{window_, tables_, badHtml_};

        const auto start = std::chrono::steady_clock::now();
        if (oneAfterAnother) {
            int done = 0;
            for (const std::string& engine : names)
                for (const std::string& keyword : Keywords)
                    CheckEngineKeyword(scan, engine, keyword, Depth, done, 1);
        } else {
            RunScan(scan, names, Keywords, Depth);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        SetCacheRoot({});
        // One engine must make 4 x 5 = 20 requests; four engines must make 80.
        const std::size_t expected = std::size_t(engines) * Keywords.size() * Pages;
        // A wrong request count or any logged line marks the scan as failed, and it returns -1.
        if (server_.RequestCount() - before != expected || !window_.log.empty()) {
            std::fprintf(stderr, "interleave: %zu requests of %zu expected; log: %s\n",
                         server_.RequestCount() - before, expected,
                         window_.log.empty() ? "" : window_.log.front().c_str());
            return -1;
        }
        return seconds;
    }

private:
    static std::string Name(int engine) { return "Engine " + std::to_string(engine); }

    TFakeEngine server_;
    TTables tables_;
    TQuietScanWindow window_;
    std::vector<std::string> badHtml_;
};

} // namespace

int main(int argc, char** argv) {
    EnsureCoreApplication();
    const bool sequential = argc > 1 && std::strcmp(argv[1], "--sequential") == 0;
    TBench bench;
    std::printf("interleave: %zu keywords x %d pages of %d results, depth %d, pause %.0f s\n",
                Keywords.size(), Pages, PerPage, Depth, PauseSeconds);
    const double one = bench.Scan(1, false);
    std::printf("  one engine:   %6.1f s\n", one);
    const double four = bench.Scan(Engines, false);
    const double ratio = four / one;
    std::printf("  four engines: %6.1f s = %.2f x one engine (goal: at most 1.3)\n", four, ratio);
    if (sequential) {
        const double after = bench.Scan(Engines, true);
        std::printf("  four engines one after another: %6.1f s = %.2f x one engine\n", after,
                    after / one);
    }
    // Exits with 0 only when both scans succeeded and four engines took at most 1.3 times as long
    // as one. The sequential figure is only printed.
    return one > 0 && four > 0 && ratio <= 1.3 ? 0 : 1;
}
