// The history as walks against the loopback fake engine leave it, day after day; seeding from
// the ranking records; and a history that cannot be used or written never costs the rankings.

#include "history/HistoryStore.h"
#include "engine/PageCache.h"
#include "engine/ResultPageWalk.h"
#include "engine/ScanDriver.h"
#include "history/HistoryRecorder.h"
#include "net/PageFetcher.h"
#include "platform/Clock.h"
#include "settings/ConnectionSettings.h"
#include "store/Tables.h"

#include "support/CoreApplication.h"
#include "support/FakeEngine.h"
#include "support/FileSizeLimit.h"
#include "support/QuietScanWindow.h"
#include "support/RankingRecords.h"
#include "support/ScanSettingsScope.h"
#include "support/TableFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <fstream>
#include <map>
#include <sstream>

using namespace quorvia;
using namespace quorvia::testing;

namespace {

// Links appends page names to this prefix, and the expected strings below build the same URLs from
// it, so found links compare as plain text.
const std::string kSite = "http://www.site.example/";

// count results of other hosts ("r1.other.test", or with another first letter for a later
// page, as an engine's pages do not repeat each other), with the site's pages at the given
// positions (1-based).
std::vector<std::string> Links(int count, const std::map<int, std::string>& sitePages = {},
                               char letter = 'r') {
    std::vector<std::string> links;
    for (int i = 1; i <= count; ++i) {
        const auto page = sitePages.find(i);
        links.push_back(page == sitePages.end() ? "http://" + std::string(1, letter) +
                                                      std::to_string(i) + ".other.test/"
                                                : kSite + page->second);
    }
    return links;
}

std::string FileBytes(const std::string& path) {
    // The file is read in binary so the damaged-file test can compare its exact bytes, an empty
    // file included, before and after a scan.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Members are built in declaration order, and settings is built from Folder(), so folder must stay
// declared before it. Each test gets its own temporary folder, fake engine and tables.
class History : public ::testing::Test {
protected:
    History() {
        // With no connect retries, the 500 replies routed in the tests fail a pair on the first
        // reply.
        ConnectionSettings.RetryConnect = 0;
        // Engine "Alpha" points at the fake server with search path "/s", which is the path Serve
        // builds its targets on.
        AppendEngine(tables.SE_ClientDataSet, "Alpha", server.Origin(), "/s");
        // The one site whose pages the walks look for; the URLs from kSite are on its www host.
        tables.WebSiteClientDataSet.Append();
        tables.WebSiteClientDataSet.FieldByName("SiteName").SetAsString("site.example");
        tables.WebSiteClientDataSet.Post();
    }
    // The fixed date is cleared so that a later test does not start on the last day set here.
    ~History() override { Clock::SetTodayForTesting(std::nullopt); }

    std::string Folder() const { return folder.path().toStdString(); }
    // The history lives in the test's own temporary folder, so each test starts with no history
    // file.
    std::string HistoryPath() const { return Folder() + "/" + kHistoryFileName; }

    // The keyword's result pages for today, each but the last with a link to the next.
    void Serve(const std::string& query, const std::vector<std::vector<std::string>>& pages) {
        const auto target = [&](std::size_t n) {
            // Page 1 carries no page parameter and later pages add it, e.g. "/s?q=shoes" and then
            // "/s?q=shoes&p=2".
            return "/s?q=" + query + (n > 1 ? "&p=" + std::to_string(n) : "");
        };
        // Each page links to the next target; the last gets an empty link, so the walk stops there
        // unless the depth ends it first.
        for (std::size_t i = 0; i < pages.size(); ++i)
            server.Route(target(i + 1),
                         TFakeReply::Page(ResultPage(
                             pages[i], i + 1 < pages.size() ? target(i + 2) : std::string())));
    }
    void ScanOn(Date day, const std::vector<std::string>& keywords, int depth,
                IPairRecorder* recorder) {
        // Today is set before the scan, so the ranking records and the history points it writes
        // carry that day.
        Clock::SetTodayForTesting(day);
        TScanContext scan{window, tables, badHtml, recorder};
        RunScan(scan, {"Alpha"}, keywords, depth);
    }
    // Counts ranking records, to show the rankings are still saved when the history fails.
    std::size_t RankingRecords() { return tables.SECacheClientDataSet.RecordCount(); }

    QTemporaryDir folder;
    TScanSettingsScope settings{Folder()};
    TFakeEngine server;
    TTables tables;
    TQuietScanWindow window;
    std::vector<std::string> badHtml;
    std::vector<std::string> reports;
    // Every message the recorder or OpenHistory reports is collected, so tests can count reports
    // per scan.
    THistoryRecorder::ReportFunction report = [this](const std::string& m) {
        reports.push_back(m);
    };
};

// "date engine: url@position/page ..." or "date engine: not found in depth"
std::string Describe(const THistoryCheck& check) {
    std::string text = check.date.ToIso() + " " + check.engine + ":";
    for (const TResultEntry& f : check.found)
        text += " " + f.link + "@" + std::to_string(f.position) + "/" + std::to_string(f.page);
    if (check.found.empty())
        text += " not found in " + std::to_string(check.depth);
    return text;
}

// Alpha's record of "shoes" for url as one check left it: its position is also its best.
TRankingRecord CheckedOnce(const std::string& site, const std::string& url, int position, int page,
                           Date day) {
    // Only the current and best fields are set, both to the same position and day, so seeding from
    // such a record should give one point.
    return {.site = site,
            .engine = "Alpha",
            .keyword = "shoes",
            .url = url,
            .position = position,
            .bestPosition = position,
            .page = page,
            .bestPage = page,
            .dt = day,
            .dtBest = day};
}

} // namespace

// Five days are walked: found once, found twice over two pages, failed outright, not found, and
// cut short by a failed second page.
TEST_F(History, WalksOverDaysAreKeptWithTheirResultListsAndAFailedPairLeavesNoPoint) {
    THistoryStore store(HistoryPath(), &tables.SECacheClientDataSet);
    THistoryRecorder recorder(&store, report);

    Serve("shoes", {Links(10, {{3, "a"}})});
    ScanOn(Date(2026, 3, 1), {"shoes"}, 10, &recorder);
    // The second page uses letter 's', so its hosts differ from page one's; site page b at 2 on
    // page 2 is overall position 12.
    Serve("shoes", {Links(10, {{5, "a"}}), Links(10, {{2, "b"}}, 's')});
    ScanOn(Date(2026, 3, 2), {"shoes"}, 20, &recorder);
    // Only the first page's route is replaced, so the walk fails on its first request and the day
    // leaves no point.
    server.Route("/s?q=shoes", TFakeReply::Page("busy", 500, "Internal Server Error"));
    ScanOn(Date(2026, 3, 3), {"shoes"}, 20, &recorder);
    ASSERT_EQ(window.log.size(), 1u); // the failed pair is logged, not kept
    Serve("shoes", {Links(10), Links(10, {}, 's')});
    ScanOn(Date(2026, 3, 4), {"shoes"}, 20, &recorder);
    // Page 2 fails: the point claims only the 10 results that page 1 showed.
    Serve("shoes", {Links(10), {}});
    server.Route("/s?q=shoes&p=2", TFakeReply::Page("busy", 500, "Internal Server Error"));
    ScanOn(Date(2026, 3, 5), {"shoes"}, 20, &recorder);
    EXPECT_EQ(window.log.size(), 2u);

    // Day 3 is missing: the failed pair left nothing. Day 5 claims depth 10 because only page 1
    // was read.
    const std::vector<THistoryCheck> checks = store.KeywordChecks("site.example", "shoes");
    std::vector<std::string> described;
    for (const THistoryCheck& c : checks)
        described.push_back(Describe(c));
    EXPECT_EQ(described, (std::vector<std::string>{
                             "2026-03-01 Alpha: " + kSite + "a@3/1",
                             "2026-03-02 Alpha: " + kSite + "a@5/1 " + kSite + "b@12/2",
                             "2026-03-04 Alpha: not found in 20",
                             "2026-03-05 Alpha: not found in 10",
                         }));
    EXPECT_TRUE(reports.empty());
    // The range starts where asked.
    EXPECT_EQ(store.KeywordChecks("site.example", "shoes", Date(2026, 3, 2)).size(), 3u);

    // The second day's list as the walk saw it, with each host's move since the first day.
    const std::vector<TCompetitor> list = store.Competitors(checks[1].id, "site.example");
    // Twenty entries: both pages of day 2.
    ASSERT_EQ(list.size(), 20u);
    // r1 was first on day 1 as well, hence a move of 0.
    EXPECT_EQ(list[0].host, "r1.other.test");
    EXPECT_EQ(list[0].move, 0);
    EXPECT_TRUE(list[4].own);
    EXPECT_EQ(list[4].move, -2); // the site: from 3 to 5
    // Host r3 is new on day 2 because on day 1 the site held position 3 and r3 was not listed.
    EXPECT_EQ(list[2].host, "r3.other.test");
    EXPECT_EQ(list[2].move, std::nullopt); // not on the list before: new
    EXPECT_TRUE(list[2].hostSeenFirstHere);
    // Index 11 is position 12, site page b on page 2; index 12 is host s3, not the site.
    EXPECT_EQ(list[11].page, 2);
    EXPECT_TRUE(list[11].own);
    EXPECT_FALSE(list[12].own);
    // The first list has none before it.
    for (const TCompetitor& c : store.Competitors(checks[0].id, "site.example"))
        EXPECT_FALSE(c.move || c.hostSeenFirstHere);

    // Export rows: one per found link, one for the not-found check.
    std::vector<std::string> rows;
    // With no site given, rows of every site come out; a not-found check gives one row with an
    // empty URL and position 0, keeping its depth.
    store.ForEachRow(std::nullopt, [&](const THistoryRow& r) {
        rows.push_back(r.date.ToIso() + "|" + std::string(r.url) + "|" +
                       std::to_string(r.position) + "|" + std::to_string(r.depth));
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"2026-03-01|" + kSite + "a|3|10",
                                              "2026-03-02|" + kSite + "a|5|20",
                                              "2026-03-02|" + kSite + "b|12|20", "2026-03-04||0|20",
                                              "2026-03-05||0|10"}));
}

TEST_F(History, ANewHistoryIsSeededFromTheRankingRecordsOnce) {
    TClientDataSet& records = tables.SECacheClientDataSet;
    // Now 6 (day 3), before 2 (day 2), best 2 reached on day 2: one point a day.
    AppendRanking(records, {.site = "site.example",
                            .engine = "Alpha",
                            .keyword = "shoes",
                            .url = kSite + "a",
                            .position = 6,
                            .lastPosition = 2,
                            .bestPosition = 2,
                            .page = 1,
                            .lastPage = 1,
                            .bestPage = 1,
                            .dt = Date(2026, 1, 3),
                            .dtLast = Date(2026, 1, 2),
                            .dtBest = Date(2026, 1, 2)});
    // Created on day 1 at 14, never checked again; another site's record counts too.
    AppendRanking(records, CheckedOnce("site.example", kSite + "b", 14, 2, Date(2026, 1, 1)));
    AppendRanking(records,
                  CheckedOnce("other.example", "http://other.example/x", 1, 1, Date(2026, 1, 3)));
    // A not-found record has no date of its own: nothing to draw.
    AppendRanking(records, {.site = "site.example",
                            .engine = "Beta",
                            .keyword = "shoes",
                            .url = "Not in first 50 results",
                            .bestPosition = 4,
                            .bestPage = 1,
                            .dtBest = Date(2025, 12, 1)});

    {
        // Opening a store on a path with no file seeds it from records, the other site's record
        // included.
        THistoryStore store(HistoryPath(), &records);
        std::vector<std::string> described;
        for (const THistoryCheck& c : store.KeywordChecks("site.example", "shoes")) {
            described.push_back(Describe(c));
            // None of the seeded checks is marked listed: the ranking records hold found
            // positions, not result lists.
            EXPECT_FALSE(c.listed);
        }
        EXPECT_EQ(described, (std::vector<std::string>{
                                 "2026-01-01 Alpha: " + kSite + "b@14/2",
                                 "2026-01-02 Alpha: " + kSite + "a@2/1",
                                 "2026-01-03 Alpha: " + kSite + "a@6/1",
                             }));
        // Sites come out sorted and include other.example from its seeded record.
        EXPECT_EQ(store.Sites(), (std::vector<std::string>{"other.example", "site.example"}));
    }
    // An existing history is not seeded again.
    AppendRanking(records, CheckedOnce("site.example", kSite + "c", 1, 1, Date(2026, 1, 5)));
    THistoryStore again(HistoryPath(), &records);
    EXPECT_EQ(again.KeywordChecks("site.example", "shoes").size(), 3u);
    // No file with the history's name plus ".tmp" remains after the two opens.
    EXPECT_FALSE(std::filesystem::exists(HistoryPath() + ".tmp"));
}

TEST_F(History, ADamagedFileIsReportedOnceLeftUntouchedAndTheRankingsGoOn) {
    // Both text and an empty file count as damaged, and each case runs the same checks.
    for (const std::string& bytes : {std::string("not a database at all\n"), std::string()}) {
        SCOPED_TRACE(bytes.empty() ? "an empty file" : "text");
        std::ofstream(HistoryPath(), std::ios::binary) << bytes;
        // Reports are cleared per case, so each case counts only its own.
        reports.clear();
        std::unique_ptr<THistoryStore> store =
            OpenHistory(HistoryPath(), &tables.SECacheClientDataSet, report);
        // A damaged file gives no store and one report naming the path.
        EXPECT_EQ(store, nullptr);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(HistoryPath()), std::string::npos) << reports[0];

        // The recorder gets a null store, yet the scan must still leave one ranking record, add no
        // report and leave the file's bytes unchanged.
        THistoryRecorder recorder(store.get(), report);
        Serve("shoes", {Links(10, {{3, "a"}})});
        ScanOn(Date(2026, 3, 1), {"shoes"}, 10, &recorder);
        EXPECT_EQ(RankingRecords(), 1u);
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_EQ(FileBytes(HistoryPath()), bytes);
    }
}

TEST_F(History, AFailedWriteIsReportedOncePerScanAndTheRankingsAreKept) {
    // The first scan covers only "shoes", so "boots" gets its ranking record only inside the full
    // block.
    THistoryStore store(HistoryPath(), &tables.SECacheClientDataSet);
    THistoryRecorder recorder(&store, report);
    Serve("shoes", {Links(10, {{3, "a"}})});
    Serve("boots", {Links(10, {{4, "b"}})});
    ScanOn(Date(2026, 3, 1), {"shoes"}, 10, &recorder); // the file takes its working size
    {
        // Inside this block the history cannot be written. Each scan of two keywords adds exactly
        // one report, not one per keyword.
        const TFileSizeLimit full(1);
        ScanOn(Date(2026, 3, 2), {"boots", "shoes"}, 10, &recorder);
        EXPECT_EQ(reports.size(), 1u);
        ScanOn(Date(2026, 3, 3), {"boots", "shoes"}, 10, &recorder);
        EXPECT_EQ(reports.size(), 2u);
    }
    EXPECT_NE(reports[0].find("could not be written"), std::string::npos) << reports[0];
    // Both keywords keep their ranking records, and "shoes" carries the last full day, 2026-03-03,
    // as its date.
    EXPECT_EQ(RankingRecords(), 2u);
    tables.SECacheClientDataSet.Locate("Keyword", {Value(std::string("shoes"))});
    EXPECT_EQ(tables.SECacheClientDataSet.FieldByName("DT").AsDate(), Date(2026, 3, 3));

    // Once there is room again, history goes on where it could.
    ScanOn(Date(2026, 3, 4), {"shoes"}, 10, &recorder);
    std::vector<std::string> days;
    for (const THistoryCheck& c : store.KeywordChecks("site.example", "shoes"))
        days.push_back(c.date.ToIso());
    EXPECT_EQ(days, (std::vector<std::string>{"2026-03-01", "2026-03-04"}));
    EXPECT_EQ(reports.size(), 2u);
}

TEST(HistoryPositions, ThePositionBeforeADayIsTheOneOfTheLastCheckOfAnEarlierDay) {
    QTemporaryDir dir;
    // No ranking table is given, so there is nothing to seed from.
    THistoryStore store(dir.filePath(QStringLiteral("History.db")).toStdString(), nullptr);
    const std::string page = "http://www.site.example/p";
    const auto check = [&](Date day, int position) {
        TPairMeasurement m{"site.example", "Alpha", "shoes", 50, day, {}, {}};
        // A position of 0 leaves results and found empty, which records a not-found check at depth
        // 50.
        if (position > 0) {
            m.results = {{position, 1, page}};
            m.found = m.results;
        }
        store.Append(m);
    };
    check(Date(2026, 3, 1), 9);
    check(Date(2026, 3, 2), 7); // morning
    // Two checks on one day: only the later one counts as that day's position.
    check(Date(2026, 3, 2), 5); // evening: the day's last
    check(Date(2026, 3, 3), 4);
    check(Date(2026, 3, 4), 0); // not found
    check(Date(2026, 3, 5), 3);
    // Each date asks for the position before that day. 2026-03-03 gives 5, the evening check, not
    // 7. 2026-03-05 gives none because day 4 did not find the page, without falling back to day
    // 3's 4. 2026-03-09 gives day 5's 3.
    const std::tuple<Date, std::optional<int>> cases[] = {
        {Date(2026, 3, 1), std::nullopt}, // no earlier day
        {Date(2026, 3, 2), 9},
        {Date(2026, 3, 3), 5},
        {Date(2026, 3, 4), 4},
        {Date(2026, 3, 5), std::nullopt}, // the day before did not find it
        {Date(2026, 3, 9), 3},
    };
    for (const auto& [before, expected] : cases)
        EXPECT_EQ(store.PositionBefore("site.example", "Alpha", "shoes", page, before), expected)
            << before.ToIso();
    // Another engine or another URL has no earlier position.
    EXPECT_EQ(store.PositionBefore("site.example", "Beta", "shoes", page, Date(2026, 3, 9)),
              std::nullopt);
    EXPECT_EQ(store.PositionBefore("site.example", "Alpha", "shoes", page + "x", Date(2026, 3, 9)),
              std::nullopt);
}

TEST(HistoryRows, ComeBySiteEngineKeywordDateAndPositionHoweverTheChecksWereAdded) {
    QTemporaryDir dir;
    THistoryStore store(dir.filePath(QStringLiteral("History.db")).toStdString(), nullptr);
    const auto add = [&](const char* site, const char* engine, const char* keyword, unsigned day,
                         std::vector<int> positions) {
        TPairMeasurement m{site, engine, keyword, 30, Date(2026, 4, day), {}, {}};
        for (int p : positions)
            m.found.push_back(
                {p, (p - 1) / 10 + 1, "http://" + std::string(site) + "/" + std::to_string(p)});
        store.Append(m);
    };
    add("b.example", "Alpha", "k", 2, {4});
    add("a.example", "Beta", "k", 1, {});
    add("a.example", "Alpha", "k", 3, {1, 17});
    add("a.example", "Alpha", "k", 1, {2}); // added last, dated first
    add("a.example", "Alpha", "j", 2, {5});
    // Rows for this empty check follow the rows for 1 and 17, though its position 0 would sort
    // before them. Checks of one day keep the order they were added in.
    add("a.example", "Alpha", "k", 3, {}); // a second check the same day comes after the first

    const auto rows = [&](const std::optional<std::string>& site) {
        std::vector<std::string> out;
        store.ForEachRow(site, [&](const THistoryRow& r) {
            out.push_back(std::string(r.site) + " " + std::string(r.engine) + " " +
                          std::string(r.keyword) + " " + r.date.ToIso() + " " + std::string(r.url) +
                          " " + std::to_string(r.position) + "/" + std::to_string(r.page) + " " +
                          std::to_string(r.depth));
        });
        return out;
    };
    // The order is keyword j before k, then dates within k, and Beta after Alpha, whatever order
    // the checks were added in.
    const std::vector<std::string> siteA = {
        "a.example Alpha j 2026-04-02 http://a.example/5 5/1 30",
        "a.example Alpha k 2026-04-01 http://a.example/2 2/1 30",
        "a.example Alpha k 2026-04-03 http://a.example/1 1/1 30",
        "a.example Alpha k 2026-04-03 http://a.example/17 17/2 30",
        "a.example Alpha k 2026-04-03  0/0 30",
        "a.example Beta k 2026-04-01  0/0 30",
    };
    std::vector<std::string> all = siteA;
    all.push_back("b.example Alpha k 2026-04-02 http://b.example/4 4/1 30");
    EXPECT_EQ(rows(std::nullopt), all);
    EXPECT_EQ(rows(std::string("a.example")), siteA);
    // An unknown site gives no rows.
    EXPECT_TRUE(rows(std::string("c.example")).empty());
}
