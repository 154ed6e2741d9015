// The page walk and the scan driver against the loopback fake engine, with engine definitions
// read from an SE.cds in a temporary program folder. Requests are counted at the server.

#include "engine/EngineTable.h"
#include "engine/PageCache.h"
#include "engine/PositionBook.h"
#include "engine/RequestPacer.h"
#include "engine/ResultPageWalk.h"
#include "engine/ScanDriver.h"
#include "net/PageFetcher.h"
#include "platform/Text.h"
#include "settings/ConnectionSettings.h"
#include "settings/RequestPolicy.h"
#include "store/Tables.h"

#include "support/CoreApplication.h"
#include "support/FakeEngine.h"
#include "support/ScanSettingsScope.h"
#include "support/TableFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace quorvia;
using namespace quorvia::testing;

namespace {

const std::string kSite = "http://www.site.example/";

// Shaped as the page Mojeek serves automated clients, with HTTP status 200.
const std::string kCaptchaPage =
    "<!DOCTYPE html><html lang=\"en\"><head><title>Captcha</title></head><body><div "
    "class=\"captcha-wrap\"><p>JavaScript is required to complete this challenge.</p></div>"
    "</body></html>";

class TFakeWindow : public IScanWindow {
public:
    void SetStatusText(const std::string& text) override { status = text; }
    void SetGaugeEnabled(bool) override {}
    void SetGaugePosition(int percent) override { gauge.push_back(percent); }
    void LogError(const std::string& message) override { log.push_back(message); }
    void ClearLog() override { log.clear(); }
    void ProcessMessages() override {
        QCoreApplication::processEvents();
        if (onMessages)
            onMessages();
    }
    std::string SelectedSiteName() const override { return "site.example"; }
    bool ScanForFirst() const override { return scanForFirst; }
    std::vector<std::string> CheckedEngineNames() const override { return engines; }
    std::vector<bool> DepthButtonsChosen() const override { return depthButtons; }
    void RefreshResults() override { ++refreshes; }
    void PairEnded(const std::string& engine, const std::string& keyword,
                   const TPairEnd& end) override {
        if (!end.stopped)
            pairs.push_back(engine + "/" + keyword +
                            (end.failure.empty() ? "" : ": " + end.failure));
    }
    void AfterPair(const std::string& engine, const std::string& keyword, int number,
                   int count) override {
        afterPairs.push_back(std::to_string(number) + "/" + std::to_string(count) + " " + engine +
                             "/" + keyword);
    }

    std::function<void()> onMessages; // what the user does meanwhile
    std::string status = "untouched";
    std::vector<int> gauge;
    std::vector<std::string> log;
    std::vector<std::string> pairs; // "engine/keyword", with ": failure"; stopped ones left out
    std::vector<std::string> afterPairs; // "number/count engine/keyword"
    bool scanForFirst = false;
    std::vector<std::string> engines;
    std::vector<bool> depthButtons = std::vector<bool>(8, false);
    int refreshes = 0;
};

// What the walks handed to the ranking history.
class TMeasurements : public IPairRecorder {
public:
    void ScanStarted() override {}
    void PairMeasured(const TPairMeasurement& measurement) noexcept override {
        kept.push_back(measurement);
    }

    std::vector<TPairMeasurement> kept;
};

// Links of other sites, except where a position (1-based) is given a page of the site, or
// the empty text for a result without a link.
std::vector<std::string> Links(int count, const std::map<int, std::string>& sitePages = {}) {
    std::vector<std::string> links;
    for (int i = 1; i <= count; ++i) {
        const auto page = sitePages.find(i);
        if (page == sitePages.end())
            links.push_back("http://r" + std::to_string(i) + ".other.test/");
        else
            links.push_back(page->second.empty() ? std::string() : kSite + page->second);
    }
    return links;
}

// The links as page n shows them: other sites' results told apart by page
// ("r3.p2.other.test"), since an engine's pages do not repeat each other.
std::vector<std::string> OnPage(std::vector<std::string> links, int n) {
    for (std::string& link : links)
        if (const std::size_t at = link.find(".other.test"); at != std::string::npos)
            link.insert(at, ".p" + std::to_string(n));
    return links;
}

class Scan : public ::testing::Test {
protected:
    Scan() {
        ConnectionSettings.ConnectType = 1;

        TTables definitions;
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            AppendEngine(definitions.SE_ClientDataSet, name, server.Origin(), QueryPath(name));
        const std::string file = folder.path().toStdString() + "/SE.cds";
        SaveDataSet(definitions.SE_ClientDataSet, file);
        tables.SE_ClientDataSet.LoadFromFile(file);

        tables.WebSiteClientDataSet.Append();
        tables.WebSiteClientDataSet.FieldByName("SiteName").SetAsString("site.example");
        tables.WebSiteClientDataSet.Post();
    }

    static std::string QueryPath(const std::string& engine) {
        return "/" + LowerAscii(engine) + "/search";
    }
    // The target of page n (from 1) of an engine's results for a query form.
    static std::string Target(const std::string& engine, const std::string& query, int n) {
        return QueryPath(engine) + "?q=" + query + (n > 1 ? "&p=" + std::to_string(n) : "");
    }
    // Routes the pages (OnPage), each but the last with a link to the next.
    void Serve(const std::string& engine, const std::string& query,
               const std::vector<std::vector<std::string>>& pages) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            server.Route(
                Target(engine, query, int(i) + 1),
                TFakeReply::Page(ResultPage(OnPage(pages[i], int(i) + 1),
                                            i + 1 < pages.size() ? Target(engine, query, int(i) + 2)
                                                                 : std::string())));
        }
    }
    std::size_t RequestsFor(const std::string& query) const {
        std::size_t count = 0;
        for (const TFakeRequest& request : server.Requests())
            count += request.Target.find("?q=" + query) != std::string::npos;
        return count;
    }
    void Walk(const std::string& engine, const std::string& keyword, int depth) {
        int done = 0;
        CheckEngineKeyword(scan, engine, keyword, depth, done, 100);
    }
    // The pair's records of the current site: "url@position/page", or the url alone.
    std::vector<std::string> Records(const std::string& engine, const std::string& keyword) {
        std::vector<std::string> records;
        TClientDataSet& t = tables.SECacheClientDataSet;
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName("SENAME").AsString() == engine &&
                t.FieldByName("Keyword").AsString() == keyword)
                records.push_back(t.FieldByName("url").AsString() +
                                  (t.FieldByName("Position").IsNull()
                                       ? ""
                                       : "@" + t.FieldByName("Position").AsString() + "/" +
                                             t.FieldByName("Page").AsString()));
        return records;
    }
    void Remember(const std::string& engine, const std::string& keyword, const std::string& link,
                  int position, int page) {
        TPositionBook(tables.SECacheClientDataSet)
            .RecordFoundLink(engine, keyword, link, position, page);
    }
    void RememberNotFound(const std::string& engine, const std::string& keyword) {
        TPositionBook book(tables.SECacheClientDataSet);
        book.FinishPairRecords(engine, keyword, TFoundLinks(), 10);
    }

    QTemporaryDir folder;
    TScanSettingsScope settings{folder.path().toStdString()};
    TFakeEngine server;
    TTables tables;
    TFakeWindow window;
    std::vector<std::string> badHtml;
    TScanContext scan{window, tables, badHtml};
};

struct TWalkCase {
    const char* what;
    std::string keyword;
    std::vector<std::vector<std::string>> pages;
    int depth;
    bool scanForFirst;
    std::size_t requests;
    std::vector<std::string> records;
};

} // namespace

TEST_F(Scan, TheWalkCountsResultsAcrossPagesAndStopsAtTheDepth) {
    const std::string longPath(300, 'x');
    const std::string longLink = (kSite + longPath).substr(0, 250);
    const std::vector<TWalkCase> cases = {
        {"depth 10 with 10 a page asks one page",
         "one",
         {Links(10, {{4, "a"}}), Links(10)},
         10,
         false,
         1,
         {kSite + "a@4/1"}},
        {"depth 20 takes positions 11 to 20 from page 2",
         "two",
         {Links(10), Links(10, {{5, "a"}, {10, "b"}}), Links(10, {{1, "c"}})},
         20,
         false,
         2,
         {kSite + "a@15/2", kSite + "b@20/2"}},
        {"the 11th of 12 matches ends the walk at depth 10",
         "twelve",
         {Links(12, {{11, "a"}}), Links(10)},
         10,
         false,
         1,
         {"Not in first 10 results"}},
        {"scan until first entry found stops at the first",
         "first",
         {Links(10, {{3, "a"}, {7, "b"}}), Links(10)},
         20,
         true,
         1,
         {kSite + "a@3/1"}},
        {"without it every entry is recorded",
         "every",
         {Links(10, {{3, "a"}, {7, "b"}})},
         10,
         false,
         1,
         {kSite + "a@3/1", kSite + "b@7/1"}},
        {"the same link twice is recorded once, at its first position",
         "twice",
         {Links(10, {{2, "a"}, {5, "a"}})},
         10,
         false,
         1,
         {kSite + "a@2/1"}},
        {"a result without a link takes none from the next result",
         "linkless",
         {Links(10, {{4, ""}, {5, "a"}})},
         10,
         false,
         1,
         {kSite + "a@5/1"}},
        {"a later page without results leads on to the next",
         "empty",
         {Links(10), {}, Links(5, {{3, "a"}})},
         30,
         false,
         3,
         {kSite + "a@13/3"}},
        {"a link longer than the url field keeps its record",
         "long",
         {Links(10, {{1, longPath}})},
         10,
         false,
         1,
         {longLink + "@1/1"}},
    };
    for (const TWalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        Serve("Alpha", c.keyword, c.pages);
        window.scanForFirst = c.scanForFirst;
        Walk("Alpha", c.keyword, c.depth);
        EXPECT_EQ(RequestsFor(c.keyword), c.requests);
        EXPECT_EQ(Records("Alpha", c.keyword), c.records);
    }
    EXPECT_TRUE(window.log.empty());
    EXPECT_EQ(window.status, "");
}

TEST_F(Scan, ASecondScanOnTheSameDayTakesEveryPageFromTheCache) {
    Serve("Alpha", "red+shoes", {Links(10), Links(10, {{2, "a"}})});
    Walk("Alpha", "red  shoes", 20);
    ASSERT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(server.Requests()[0].Header("referer"), server.Url("/"));
    EXPECT_EQ(server.Requests()[1].Header("referer"), server.Url(Target("Alpha", "red+shoes", 1)));

    Walk("Alpha", "red  shoes", 20);
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(Records("Alpha", "red  shoes"), (std::vector<std::string>{kSite + "a@12/2"}));
    EXPECT_TRUE(window.log.empty());
}

// A walk that ended short of its depth keeps the links it met, removes those it should have
// met, leaves those kept below what it examined as they were, and says "not found" only as deep
// as it looked. At the engine's last page it claims the whole depth.
TEST_F(Scan, AWalkEndedShortClaimsOnlyWhatItExamined) {
    struct TCase {
        const char* what;
        std::string keyword;
        std::vector<std::vector<std::string>> pages; // each but the last links to the next
        // The answer to the last page's next-page link; without one the last page has none.
        std::optional<TFakeReply> beyond;
        bool stopBeyond;    // "Stop scanning" pressed while that answer is on its way
        std::string logged; // the start of the one log line; empty: none
        std::vector<std::string> records;
        int measuredDepth; // the history's depth; 0: the history is given nothing
        std::size_t examined;
    };
    const TFakeReply unreachable =
        TFakeReply::Redirect("http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/gone");
    const std::string kept = kSite + "old@15/2";
    const std::vector<TCase> cases = {
        {"the connection fails on page 2 after a find on page 1",
         "found",
         {Links(10, {{3, "a"}})},
         unreachable,
         false,
         "Connection error: 10061 ",
         {kSite + "a@3/1", kept},
         10,
         10},
        {"the connection fails on page 2, nothing met",
         "unmet",
         {Links(10)},
         unreachable,
         false,
         "Connection error: 10061 ",
         {kept},
         10,
         10},
        {"the connection fails on page 3, past the kept link",
         "third",
         {Links(10), Links(10)},
         unreachable,
         false,
         "Connection error: 10061 ",
         {"Not in first 20 results"},
         20,
         20},
        {"a captcha instead of page 2",
         "captcha",
         {Links(10)},
         TFakeReply::Page(kCaptchaPage),
         false,
         "Alpha answered 'captcha' with a captcha",
         {kept},
         10,
         10},
        {"a stop during page 2's fetch",
         "stopped",
         {Links(10)},
         TFakeReply::Silence(),
         true,
         "",
         {kept},
         0,
         0},
        {"a full first page without a next link",
         "nonext",
         {Links(10)},
         std::nullopt,
         false,
         "Alpha: no next page was found on page 1 for 'nonext', and nothing on it says it is "
         "the engine's last page, so the site is checked only in the first 10 results. If the "
         "engine has more pages, repair its next-page pattern with engine-check. The page is "
         "kept in ",
         {kept},
         10,
         10},
        {"a page 2 that repeats page 1",
         "repeat",
         {Links(10, {{4, "a"}})},
         TFakeReply::Page(ResultPage(OnPage(Links(10, {{4, "a"}}), 1))),
         false,
         "Alpha answered page 2 for 'repeat' with results of an earlier page again",
         {kSite + "a@4/1", kept},
         10,
         10},
        {"the engine's last page, shorter than the first",
         "last",
         {Links(10), Links(3)},
         std::nullopt,
         false,
         "",
         {"Not in first 100 results"},
         100,
         13},
    };
    std::map<std::string, TFakeReply> replies;
    std::string stopAt;
    server.SetHandler([&](const TFakeRequest& request) {
        if (request.Target == stopAt)
            StopRequested = true;
        const auto reply = replies.find(request.Target);
        return reply == replies.end() ? TFakeReply::Page("", 404, "Not Found") : reply->second;
    });
    TMeasurements recorder;
    scan.Recorder = &recorder;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = int(c.pages.size());
        for (int i = 1; i <= n; ++i)
            replies.emplace(Target("Alpha", c.keyword, i),
                            TFakeReply::Page(ResultPage(
                                OnPage(c.pages[std::size_t(i) - 1], i),
                                i < n || c.beyond ? Target("Alpha", c.keyword, i + 1) : "")));
        if (c.beyond)
            replies.emplace(Target("Alpha", c.keyword, n + 1), *c.beyond);
        stopAt = c.stopBeyond ? Target("Alpha", c.keyword, n + 1) : "";
        StopRequested = false;
        window.log.clear();
        recorder.kept.clear();
        Remember("Alpha", c.keyword, kSite + "old", 15, 2);

        Walk("Alpha", c.keyword, 100);
        EXPECT_EQ(RequestsFor(c.keyword), c.pages.size() + (c.beyond ? 1 : 0));
        if (c.logged.empty()) {
            EXPECT_TRUE(window.log.empty()) << window.log.front();
        } else {
            ASSERT_EQ(window.log.size(), 1u);
            EXPECT_EQ(window.log[0].rfind(c.logged, 0), 0u) << window.log[0];
        }
        EXPECT_EQ(Records("Alpha", c.keyword), c.records);
        // The dropped link's best goes on with the not-found record, as after any walk.
        TClientDataSet& t = tables.SECacheClientDataSet;
        ASSERT_TRUE(t.Locate("SENAME;Keyword", {Value(std::string("Alpha")), Value(c.keyword)}));
        if (IsNotFoundUrl(t.FieldByName("url").AsString())) {
            EXPECT_EQ(t.FieldByName("BestPosition").AsInteger(), 15);
        }
        if (c.measuredDepth == 0) {
            EXPECT_TRUE(recorder.kept.empty());
            continue;
        }
        ASSERT_EQ(recorder.kept.size(), 1u);
        EXPECT_EQ(recorder.kept[0].depth, c.measuredDepth);
        EXPECT_EQ(recorder.kept[0].results.size(), c.examined);
        // The history is told the same: the links met, or none.
        std::vector<std::string> found;
        for (const TResultEntry& f : recorder.kept[0].found)
            found.push_back(f.link + "@" + std::to_string(f.position) + "/" +
                            std::to_string(f.page));
        std::vector<std::string> met;
        for (const std::string& record : c.records)
            if (record != kept && !IsNotFoundUrl(record))
                met.push_back(record);
        EXPECT_EQ(found, met);
    }
}

// The false "not found" a rank checker must never write: ten results read, no next link, and
// nothing that says the engine has no more.
TEST_F(Scan, AFullPageWithoutANextLinkClaimsOnlyItsResults) {
    Serve("Alpha", "full", {Links(10)});
    Walk("Alpha", "full", 100);
    EXPECT_EQ(Records("Alpha", "full"), (std::vector<std::string>{"Not in first 10 results"}));
    ASSERT_EQ(window.log.size(), 1u);
    EXPECT_EQ(window.log[0].rfind("Alpha: no next page was found on page 1 for 'full'", 0), 0u)
        << window.log[0];
    EXPECT_NE(window.log[0].find(" (engine-check reads it)."), std::string::npos) << window.log[0];

    // A short page is the engine's last: the whole depth is claimed, and nothing is logged.
    Serve("Alpha", "short", {Links(4)});
    Walk("Alpha", "short", 100);
    EXPECT_EQ(Records("Alpha", "short"), (std::vector<std::string>{"Not in first 100 results"}));
    EXPECT_EQ(window.log.size(), 1u);
}

// A stop on page 3 of a 100-deep walk: the links kept at 41 and 48 were never reached, so they
// stay as they were; what page 1 showed is recorded; the history gets no point.
TEST_F(Scan, AStoppedWalkLeavesWhatItDidNotReachAsItWas) {
    Serve("Alpha", "deep", {Links(10, {{6, "top"}}), Links(10), Links(10)});
    Remember("Alpha", "deep", kSite + "x", 41, 5);
    Remember("Alpha", "deep", kSite + "y", 48, 5);
    Remember("Alpha", "deep", kSite + "z", 12, 2);
    TMeasurements recorder;
    scan.Recorder = &recorder;
    window.onMessages = [&] {
        if (server.RequestCount() == 2)
            StopRequested = true; // while page 2's results are being stepped through
    };
    server.Route(Target("Alpha", "deep", 3), TFakeReply::Silence());
    Walk("Alpha", "deep", 100);
    StopRequested = false;
    EXPECT_EQ(Records("Alpha", "deep"),
              (std::vector<std::string>{kSite + "top@6/1", kSite + "x@41/5", kSite + "y@48/5"}));
    EXPECT_TRUE(recorder.kept.empty());
    EXPECT_TRUE(window.log.empty());

    // Stopped again with nothing of the site met, the pair keeps the claim it had.
    Serve("Alpha", "none", {Links(10), Links(10)});
    TPositionBook(tables.SECacheClientDataSet).FinishPairRecords("Alpha", "none", {}, 50);
    window.onMessages = [&] { StopRequested = true; };
    Walk("Alpha", "none", 100);
    window.onMessages = nullptr;
    StopRequested = false;
    EXPECT_EQ(Records("Alpha", "none"), (std::vector<std::string>{"Not in first 50 results"}));
}

// Records kept before links kept their scheme ("http://" for every page) meet today's links under
// https: the same page goes on with its history under its new url.
TEST_F(Scan, AnOldRecordMeetsItsPageUnderHttps) {
    Remember("Alpha", "shoes", "http://www.site.example/a", 4, 1);
    Remember("Alpha", "shoes", "http://www.site.example/gone", 9, 1);
    TClientDataSet& rankings = tables.SECacheClientDataSet;
    for (rankings.First(); !rankings.Eof(); rankings.Next()) {
        rankings.Edit();
        rankings.FieldByName("DT").SetAsDate(Date(2026, 1, 5));
        rankings.FieldByName("DTBest").SetAsDate(Date(2026, 1, 2));
        rankings.Post();
    }
    const std::string file = folder.path().toStdString() + "/SECache.cds";
    SaveDataSet(rankings, file);
    rankings.EmptyDataSet();
    rankings.LoadFromFile(file);

    server.Route(
        Target("Alpha", "shoes", 1),
        TFakeReply::Page(ResultPage({"http://r1.other.test/", "https://www.site.example/a/"})));
    Walk("Alpha", "shoes", 10);
    EXPECT_EQ(Records("Alpha", "shoes"),
              (std::vector<std::string>{"https://www.site.example/a@2/1"}));
    ASSERT_TRUE(rankings.Locate("url", {Value(std::string("https://www.site.example/a"))}));
    EXPECT_EQ(rankings.FieldByName("LastPosition").AsInteger(), 4);
    EXPECT_EQ(rankings.FieldByName("ChangePosition").AsInteger(), 2);
    EXPECT_EQ(rankings.FieldByName("BestPosition").AsInteger(), 2);
    EXPECT_EQ(rankings.FieldByName("DTLast").AsDate(), Date(2026, 1, 5));
    EXPECT_EQ(rankings.FieldByName("DTBest").AsDate(), Date(2026, 1, 2)); // the same page
}

TEST_F(Scan, AWalkThatMeasuredNothingLeavesTheRecordsAsTheyWere) {
    struct TCase {
        const char* what;
        TFakeReply firstPage;
        std::string logged; // start of the line
    };
    const std::vector<TCase> cases = {
        {"a failed first fetch", TFakeReply::Page("", 500, "Internal Server Error"),
         "Connection error: 500 Internal Server Error. "},
        {"no result on the first page",
         TFakeReply::Page("<html><body>Please prove you are human</body></html>"),
         "No results were recognised on the first page of Alpha for 'shoes'. The engine may "
         "have changed its pages: check its definition with engine-check. The page is kept in "},
        {"a captcha page, answered with 200", TFakeReply::Page(kCaptchaPage),
         "Alpha answered 'shoes' with a captcha (a check for automated clients) instead of "
         "results. Wait an hour or more before you scan Alpha again, or scan it through another "
         "connection. The page is kept in "},
        {"a consent wall",
         TFakeReply::Page("<html><head><title>Before you continue</title></head><body><form "
                          "action=\"https://consent.engine.test/save\"></form></body></html>"),
         "Alpha showed a consent page instead of results for 'shoes'. "},
        {"HTTP 429", TFakeReply::Page("<html>Slow down</html>", 429, "Too Many Requests"),
         "Alpha refused to answer 'shoes' (HTTP 429: too many requests). Wait an hour or more "
         "before you scan Alpha again, or scan it through another connection. The page is kept "
         "in "},
        {"HTTP 403", TFakeReply::Page("<html>No</html>", 403, "Forbidden"),
         "Alpha refused to answer 'shoes' (HTTP 403: forbidden). "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        tables.SECacheClientDataSet.EmptyDataSet();
        Remember("Alpha", "shoes", kSite + "a", 2, 1);
        RememberNotFound("Alpha", "shoes"); // carries best 2
        Remember("Alpha", "boots", kSite + "b", 4, 1);
        const std::vector<Record> before = tables.SECacheClientDataSet.AllRecords();
        window.log.clear();
        window.refreshes = 0;
        server.Route(Target("Alpha", "shoes", 1), c.firstPage);

        Walk("Alpha", "shoes", 10);
        ASSERT_EQ(window.log.size(), 1u);
        EXPECT_EQ(window.log[0].rfind(c.logged, 0), 0u) << window.log[0];
        EXPECT_EQ(tables.SECacheClientDataSet.AllRecords(), before);
        EXPECT_EQ(window.refreshes, 1);
    }
    // A pair never measured keeps no record.
    Walk("Alpha", "sandals", 10);
    EXPECT_TRUE(Records("Alpha", "sandals").empty());
}

// The page that was not a result list stays where engine-check can read it, and out of the
// cache: the next scan of the day asks the engine again.
TEST_F(Scan, ACaptchaPageIsKeptForEngineCheckAndNeverCached) {
    server.Route(Target("Alpha", "shoes", 1), TFakeReply::Page(kCaptchaPage));
    Walk("Alpha", "shoes", 10);
    ASSERT_EQ(window.log.size(), 1u);
    const std::string& line = window.log[0];
    const std::size_t from = line.find("kept in ");
    const std::size_t to = line.find(" (engine-check reads it).");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << line;
    const std::string kept = line.substr(from + 8, to - from - 8);
    EXPECT_EQ(kept, (CacheRoot() / "^Alpha" / "shoes.0.html").string());
    std::ifstream in(kept, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kCaptchaPage);
    EXPECT_EQ(ReadCachedPage("Alpha", "shoes", 0), "");

    server.Route(Target("Alpha", "shoes", 1), TFakeReply::Page(ResultPage(Links(10, {{2, "a"}}))));
    Walk("Alpha", "shoes", 10);
    EXPECT_EQ(RequestsFor("shoes"), 2u);
    EXPECT_EQ(Records("Alpha", "shoes"), (std::vector<std::string>{kSite + "a@2/1"}));
}

// The engine's own answer that it found nothing is a measurement: the site truly is not in
// the results.
TEST_F(Scan, AnEnginesNoResultsAnswerLeavesANotFoundRecord) {
    TEngineRecord alpha{"Alpha",
                        server.Url("/"),
                        ResultPageSearchUrl(server.Origin(), QueryPath("Alpha")),
                        kResultPageSearchMask,
                        "",
                        "<div class=\"no-results\">"};
    PutEngineRecord(tables.SE_ClientDataSet, alpha);
    Remember("Alpha", "shoes", kSite + "a", 2, 1);
    server.Route(Target("Alpha", "shoes", 1),
                 TFakeReply::Page("<html><body><div class=\"no-results\">No results.</div>"
                                  "</body></html>"));
    Walk("Alpha", "shoes", 10);
    EXPECT_EQ(window.log, (std::vector<std::string>{
                              "Alpha found no results for 'shoes': the site is recorded as not "
                              "found. Check the keyword's spelling."}));
    EXPECT_EQ(Records("Alpha", "shoes"), (std::vector<std::string>{"Not in first 10 results"}));
    TClientDataSet& t = tables.SECacheClientDataSet;
    ASSERT_TRUE(
        t.Locate("SENAME;Keyword", {Value(std::string("Alpha")), Value(std::string("shoes"))}));
    EXPECT_EQ(t.FieldByName("BestPosition").AsInteger(), 2); // carried from the link it replaced
}

// Engines that page with a form: the shipped DuckDuckGo (POST form with an offset) and
// Startpage (POST form with a page number) definitions, pointed at the fake engine, scanned to
// depth 50 over five pages of their shape.
TEST_F(Scan, FormPagingWalksToTheDepthWithTheFormsRequests) {
    struct TFormEngine {
        std::string stem, host, firstTarget, formTarget;
        // The page's results: the definition's result markup around a host and path.
        std::function<std::string(const std::string& host, const std::string& path)> result;
        // The next-page form of page n, and the body it makes.
        std::function<std::string(int n)> form;
        std::function<std::string(int n)> body;
    };
    const std::vector<TFormEngine> engines = {
        {"duckduckgo", "https://html.duckduckgo.com", "/html/?q=red+shoes", "/html/",
         [](const std::string& host, const std::string& path) {
             return "<div class=\"result results_links results_links_deep web-result \"><h2 "
                    "class=\"result__title\"><a rel=\"nofollow\" class=\"result__a\" "
                    "href=\"https://" +
                    host + "/" + path +
                    "\">Title</a></h2><a "
                    "class=\"result__url\" href=\"https://" +
                    host + "/" + path + "\">\n " + host + "/" + path + "\n</a></div>\n";
         },
         [](int n) {
             return "<form action=\"/html/\" method=\"post\">\n<input type=\"submit\" "
                    "class='btn btn--alt' value=\"Next\" />\n<input type=\"hidden\" name=\"q\" "
                    "value=\"red shoes\" />\n<input type=\"hidden\" name=\"s\" value=\"" +
                    std::to_string(10 * n) + "\" />\n<input type=\"hidden\" name=\"dc\" value=\"" +
                    std::to_string(10 * n + 1) + "\" />\n</form>\n";
         },
         [](int n) {
             return "q=red+shoes&s=" + std::to_string(10 * n) + "&dc=" + std::to_string(10 * n + 1);
         }},
        {"startpage", "https://www.startpage.com", "/sp/search?query=red+shoes&cat=web",
         "/sp/search",
         [](const std::string& host, const std::string& path) {
             return "<div class=\"result\"><a class=\"result-title result-link css-1bggj8v\" "
                    "href=\"https://" +
                    host + "/" + path +
                    "\" target=\"_blank\"><h2>Title</h2>"
                    "</a></div>\n";
         },
         [](int n) {
             std::string pager;
             for (const auto& [label, page] :
                  {std::pair<std::string, int>{"current page", n}, {"go to page Next", n + 1}})
                 pager += "<form action=\"/sp/search\" method=\"post\" aria-label=\"" + label +
                          "\"><input type=\"hidden\" name=\"query\" value=\"red shoes\"/><input "
                          "type=\"hidden\" name=\"page\" value=\"" +
                          std::to_string(page) + "\"/><button type=\"submit\">" + label +
                          "</button></form>";
             return pager + "\n";
         },
         [](int n) { return "query=red+shoes&page=" + std::to_string(n + 1); }},
    };
    for (const TFormEngine& shape : engines) {
        SCOPED_TRACE(shape.stem);
        TEngineRecord engine =
            ReadEngineSource(std::string(QUORVIA_ENGINE_SOURCES) + "/" + shape.stem + ".txt").at(0);
        const std::size_t host = engine.SearchURL.find(shape.host);
        ASSERT_EQ(host, 0u);
        engine.SearchURL.replace(0, shape.host.size(), server.Origin());
        PutEngineRecord(tables.SE_ClientDataSet, engine);
        // Page n (from 1) answers the request with body(n - 1); the site is at position 47.
        std::map<std::string, int> pageOfRequest = {{"GET " + shape.firstTarget, 1}};
        for (int n = 2; n <= 6; ++n)
            pageOfRequest["POST " + shape.formTarget + " " + shape.body(n - 1)] = n;
        server.SetHandler([&](const TFakeRequest& request) {
            const auto page =
                pageOfRequest.find(request.Method + " " + request.Target +
                                   (request.Method == "POST" ? " " + request.Body : ""));
            if (page == pageOfRequest.end())
                return TFakeReply::Page("<html>unexpected</html>", 404, "Not Found");
            std::string html = "<html><body>\n";
            for (int i = 1; i <= 10; ++i) {
                const int position = (page->second - 1) * 10 + i;
                html += position == 47
                            ? shape.result("www.site.example", "deep/page.html")
                            : shape.result("r" + std::to_string(position) + ".other.test", "");
            }
            return TFakeReply::Page(html + shape.form(page->second) + "</body></html>");
        });
        const std::size_t before = server.RequestCount();

        Walk(engine.SENAME, "red shoes", 50);
        EXPECT_TRUE(window.log.empty()) << window.log.front();
        EXPECT_EQ(Records(engine.SENAME, "red shoes"),
                  (std::vector<std::string>{"https://www.site.example/deep/page.html@47/5"}));
        ASSERT_EQ(server.RequestCount(), before + 5);
        for (int n = 1; n <= 5; ++n) {
            const TFakeRequest& request = server.Requests()[before + std::size_t(n) - 1];
            SCOPED_TRACE(n);
            if (n == 1) {
                EXPECT_EQ(request.Method, "GET");
                EXPECT_EQ(request.Target, shape.firstTarget);
                EXPECT_EQ(request.Body, "");
            } else {
                EXPECT_EQ(request.Method, "POST");
                EXPECT_EQ(request.Target, shape.formTarget);
                EXPECT_EQ(request.Body, shape.body(n - 1));
                EXPECT_EQ(request.Header("content-type"), "application/x-www-form-urlencoded");
                EXPECT_EQ(request.Header("referer"),
                          server.Url(n == 2 ? shape.firstTarget : shape.formTarget));
            }
        }
        // The same day, the pages come from the cache.
        Walk(engine.SENAME, "red shoes", 50);
        EXPECT_EQ(server.RequestCount(), before + 5);
    }
}

TEST_F(Scan, AnEngineWithoutADefinitionEndsTheScanAndAsksNoOtherEngine) {
    Remember("Alpha", "shoes", kSite + "a", 2, 1);
    const std::vector<Record> before = tables.SECacheClientDataSet.AllRecords();
    try {
        Walk("Nowhere", "shoes", 10);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The search engine 'Nowhere' is not defined.");
    }
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(tables.SECacheClientDataSet.AllRecords(), before);
    EXPECT_EQ(window.refreshes, 1);
    EXPECT_TRUE(window.pairs.empty()); // the scan's error box tells of it
    EXPECT_EQ(window.status, "");
}

TEST_F(Scan, StopDuringAFetchEndsThePairUnloggedAndStartsNoOther) {
    Remember("Alpha", "shoes", kSite + "old", 15, 2);
    server.SetHandler([this](const TFakeRequest& request) {
        if (request.Target == Target("Alpha", "shoes", 2)) {
            StopRequested = true; // "Stop scanning" pressed while the page is on its way
            return TFakeReply::Silence();
        }
        return TFakeReply::Page(ResultPage(Links(10, {{3, "a"}}), Target("Alpha", "shoes", 2)));
    });
    RunScan(scan, {"Alpha", "Beta"}, {"shoes"}, 20);
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_TRUE(window.log.empty());
    EXPECT_TRUE(window.pairs.empty()); // stopped: neither checked nor failed
    // The link kept at 15 was never reached.
    EXPECT_EQ(Records("Alpha", "shoes"),
              (std::vector<std::string>{kSite + "a@3/1", kSite + "old@15/2"}));
    EXPECT_EQ(window.refreshes, 1);
}

TEST_F(Scan, EveryPairAskedToItsEndIsReportedCheckedOrFailedWithItsLogLine) {
    Serve("Alpha", "shoes", {Links(3)});
    Serve("Beta", "shoes", {Links(3, {{2, "a"}})});
    server.Route(Target("Alpha", "boots", 1), TFakeReply::Page("", 500, "Internal Server Error"));
    server.Route(Target("Beta", "boots", 1), TFakeReply::Page("<html>no results here</html>"));
    RunScan(scan, {"Alpha", "Beta"}, {"boots", "shoes"}, 10);
    ASSERT_EQ(window.log.size(), 2u);
    EXPECT_EQ(window.pairs,
              (std::vector<std::string>{"Alpha/boots: " + window.log[0], "Alpha/shoes",
                                        "Beta/boots: " + window.log[1], "Beta/shoes"}));
}

TEST_F(Scan, PairsRunEnginesOuterInCaseBlindOrderWithTheGaugeAfterEachPage) {
    server.SetFallback(TFakeReply::Page(ResultPage(Links(3))));
    window.engines = {"Gamma", "Alpha", "Beta"};
    TClientDataSet& words = tables.WordClientDataSet;
    words.Append();
    words.FieldByName("Word1").SetAsString("shoes");
    words.FieldByName("Word2").SetAsString("Boots");
    words.FieldByName("Word4").SetAsString("SHOES");
    words.Post();

    StartScan(scan);
    std::vector<std::string> targets;
    for (const TFakeRequest& request : server.Requests())
        targets.push_back(request.Target);
    EXPECT_EQ(targets,
              (std::vector<std::string>{Target("Alpha", "Boots", 1), Target("Alpha", "shoes", 1),
                                        Target("Beta", "Boots", 1), Target("Beta", "shoes", 1),
                                        Target("Gamma", "Boots", 1), Target("Gamma", "shoes", 1)}));
    // Three results a page, total 60: the walk's reading after its page, then the pair's.
    EXPECT_EQ(window.gauge, (std::vector<int>{5, 16, 21, 33, 38, 50, 55, 66, 71, 83, 88, 100}));
    EXPECT_TRUE(StopRequested);
}

TEST(ScanDepth, TheDeepestChosenButtonWins) {
    const std::vector<std::pair<std::vector<bool>, int>> rows = {
        {std::vector<bool>(8, false), 10},
        {{true, false, false, false, false, false, false, false}, 10},
        {{false, true, false, false, false, false, false, false}, 20},
        {{false, false, false, false, true, false, false, false}, 50},
        {{false, false, false, false, false, true, false, false}, 100},
        {{false, false, false, false, false, false, true, false}, 150},
        {{false, true, false, false, false, false, false, true}, 200},
        {{true, false, true, false, false, false, false, false}, 30},
    };
    for (const auto& [chosen, depth] : rows)
        EXPECT_EQ(ScanDepth(chosen), depth);
}

// ---------------------------------------------------------------------------------------------
// Pauses between requests to one engine, timed at the server.

// While one engine waits out its pause, the other engines are asked; each engine's own requests
// stay a pause apart, also from one keyword to the next.
TEST_F(Scan, WhileOneEnginePausesTheOthersAreAskedEachKeepingItsSpacing) {
    // A whole second, so that the bounds below, each a pause or more away from what an order
    // one engine after another would take, hold on a slow, loaded machine.
    constexpr qint64 pauseMs = 1000;
    RequestPolicy.PauseFrom = RequestPolicy.PauseTo = pauseMs / 1000.0;
    const std::vector<std::string> engines = {"Alpha", "Beta", "Gamma"};
    std::map<std::string, std::string> pages;
    for (const std::string& engine : engines) {
        pages[Target(engine, "x", 1)] = ResultPage(Links(10), Target(engine, "x", 2));
        pages[Target(engine, "x", 2)] = ResultPage(OnPage(Links(10, {{3, "a"}}), 2));
        pages[Target(engine, "y", 1)] = ResultPage(Links(10), Target(engine, "y", 2));
        pages[Target(engine, "y", 2)] = ResultPage(OnPage(Links(10), 2));
    }
    QElapsedTimer clock;
    clock.start();
    std::map<std::string, std::vector<qint64>> stamps; // by engine path
    std::vector<std::string> shown; // the status text while a request is served, if not its own
    server.SetHandler([&](const TFakeRequest& request) {
        const std::string path = request.Target.substr(0, request.Target.find('?'));
        stamps[path].push_back(clock.elapsed());
        const std::string engine = path.substr(1, path.find('/', 1) - 1); // "alpha"
        if (LowerAscii(window.status).find("querying '" + engine + "'") != 0)
            shown.push_back(request.Target + ": " + window.status);
        return TFakeReply::Page(pages.at(request.Target));
    });

    RunScan(scan, engines, {"x", "y"}, 20);
    const qint64 took = clock.elapsed();
    for (const std::string& engine : engines) {
        SCOPED_TRACE(engine);
        const std::vector<qint64>& times = stamps[QueryPath(engine)];
        ASSERT_EQ(times.size(), 4u);
        // Asked while the engines before it paused; one after another, the second engine would
        // wait for the first one's three pauses (3 s).
        EXPECT_LT(times[0], 2 * pauseMs);
        for (std::size_t i = 1; i < times.size(); ++i) {
            EXPECT_GE(times[i] - times[i - 1], pauseMs - 5) << "request " << i;
            EXPECT_LT(times[i] - times[i - 1], 2 * pauseMs) << "request " << i; // not two pauses
        }
        EXPECT_EQ(Records(engine, "x"), (std::vector<std::string>{kSite + "a@13/2"}));
        EXPECT_EQ(Records(engine, "y"), (std::vector<std::string>{"Not in first 20 results"}));
    }
    EXPECT_LT(took, 6 * pauseMs); // one after another: three engines of three pauses, 9 s
    EXPECT_EQ(window.pairs.size(), 6u);
    EXPECT_EQ(window.afterPairs.size(), 6u);
    for (std::size_t i = 0; i < window.afterPairs.size(); ++i)
        EXPECT_EQ(window.afterPairs[i].rfind(std::to_string(i + 1) + "/6 ", 0), 0u);
    EXPECT_TRUE(std::is_sorted(window.gauge.begin(), window.gauge.end()));
    EXPECT_EQ(window.gauge.back(), 100);
    EXPECT_EQ(window.status, "");
    EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(shown);
    EXPECT_TRUE(window.log.empty());

    // The same scan again takes today's pages from the cache: no request, no pause.
    clock.restart();
    RunScan(scan, engines, {"x", "y"}, 20);
    EXPECT_EQ(server.RequestCount(), 12u);
    EXPECT_LT(clock.elapsed(), 2 * pauseMs); // a single engine's pauses would take 3 s
    EXPECT_TRUE(window.log.empty());
}

// The pauses of both engines run when the stop comes: each engine's pair ends with its
// bookkeeping, and nothing further starts.
TEST_F(Scan, StopDuringThePausesEndsTheScanAtOnceWithEveryPairsBookkeeping) {
    RequestPolicy.PauseFrom = RequestPolicy.PauseTo = 30;
    for (const char* engine : {"Alpha", "Beta"}) {
        Serve(engine, "x", {Links(10, {{3, "a"}}), Links(10)});
        Serve(engine, "y", {Links(10)});
    }
    QElapsedTimer clock;
    clock.start();
    bool stopArmed = false;
    window.onMessages = [&] {
        if (server.RequestCount() == 2 && !stopArmed) {
            stopArmed = true;
            // "Stop scanning" pressed while the pauses run: input, so an event.
            QTimer::singleShot(100, [] { StopRequested = true; });
        }
    };
    RunScan(scan, {"Alpha", "Beta"}, {"x", "y"}, 20);
    EXPECT_LT(clock.elapsed(), 10000); // the pauses would hold it for 30 s
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_TRUE(window.log.empty()); // a stop is not a failure
    EXPECT_TRUE(window.pairs.empty());
    for (const char* engine : {"Alpha", "Beta"}) {
        EXPECT_EQ(Records(engine, "x"), (std::vector<std::string>{kSite + "a@3/1"}));
        EXPECT_TRUE(Records(engine, "y").empty());
    }
    EXPECT_EQ(window.refreshes, 2);
    // Which engine ends first depends on where the stop met each.
    using TEnded = std::vector<std::string>;
    EXPECT_TRUE(window.afterPairs == TEnded({"1/4 Alpha/x", "2/4 Beta/x"}) ||
                window.afterPairs == TEnded({"1/4 Beta/x", "2/4 Alpha/x"}))
        << ::testing::PrintToString(window.afterPairs);
}

// An engine without a definition ends the scan while another engine pauses: that engine's pair
// ends as a stop ends it, and the engines after it are not asked.
TEST_F(Scan, AnErrorInOneEngineEndsThePausingOthersAsAStop) {
    RequestPolicy.PauseFrom = RequestPolicy.PauseTo = 30;
    Serve("Alpha", "x", {Links(10, {{3, "a"}}), Links(10)});
    Serve("Beta", "x", {Links(10)});
    QElapsedTimer clock;
    clock.start();
    try {
        RunScan(scan, {"Alpha", "Nowhere", "Beta"}, {"x"}, 20);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The search engine 'Nowhere' is not defined.");
    }
    EXPECT_LT(clock.elapsed(), 10000); // Alpha's pause would hold it for 30 s
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_TRUE(window.log.empty());
    EXPECT_EQ(Records("Alpha", "x"), (std::vector<std::string>{kSite + "a@3/1"}));
}
