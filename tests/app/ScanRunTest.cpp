// "Check My Rankings" in the real window, against the loopback fake engine: the scan runs
// behind the button and leaves its ranking records.

#include "AppTestSupport.h"

#include "app/MainForm.h"
#include "net/PageFetcher.h"
#include "platform/Clock.h"
#include "store/Tables.h"
#include "view/GridColumns.h"
#include "view/ResultsGrid.h"

#include "support/FakeEngine.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolButton>

using namespace quorvia;
using namespace quorvia::testing;

namespace {

class ScanRun : public ::testing::Test, public TProgramFolderFixture {
protected:
    // The scan leaves the global StopRequested set (see the end of the first test), so it is
    // cleared here and cannot leak into the next test.
    ~ScanRun() override { StopRequested = false; }
};

} // namespace

TEST_F(ScanRun, CheckMyRankingsScansTheTickedEngineAndKeepsTheSitesPosition) {
    TFakeEngine server;
    // Every query the fake engine receives gets a three-result page with the site's url in second
    // place.
    server.SetFallback(TFakeReply::Page(ResultPage(
        {"http://r1.other.test/", "http://www.site.example/shoes", "http://r3.other.test/"})));
    // The engine definitions point at the fake server's origin, so the scan never leaves the
    // loopback.
    WriteEngines({"Alpha", "Beta"}, server.Origin());
    WriteFile("set.ini", "[inet]\nConnectType=1\ntimeout=5\n");
    WriteSite("site.example", {"red shoes"});

    TMainForm form;
    // Only Beta is ticked, so one engine times one keyword gives exactly one request.
    form.TickEngine("Beta");
    form.CheckRankTBXButton->click();

    ASSERT_EQ(server.RequestCount(), 1u);
    // The space in "red shoes" goes into the query as '+'.
    EXPECT_EQ(server.Requests()[0].Target, "/search?q=red+shoes");
    TClientDataSet& rankings = form.Tables.SECacheClientDataSet;
    ASSERT_EQ(rankings.RecordCount(), 1);
    rankings.First();
    EXPECT_EQ(rankings.FieldByName("SiteName").AsString(), "site.example");
    EXPECT_EQ(rankings.FieldByName("SENAME").AsString(), "Beta");
    EXPECT_EQ(rankings.FieldByName("Keyword").AsString(), "red shoes");
    EXPECT_EQ(rankings.FieldByName("url").AsString(), "http://www.site.example/shoes");
    // The site's url is the second result on the first page, which gives position 2 on page 1.
    EXPECT_EQ(rankings.FieldByName("Position").AsInteger(), 2);
    EXPECT_EQ(rankings.FieldByName("Page").AsInteger(), 1);
    EXPECT_EQ(rankings.FieldByName("DT").AsDate(), Clock::Today());
    EXPECT_TRUE(form.LogRichEdit->toPlainText().isEmpty());
    EXPECT_TRUE(form.LogRichEdit->isHidden());
    // Once the scan is over, the button is back on the check action, and StopRequested stays set
    // after the run.
    EXPECT_EQ(form.CheckRankTBXButton->defaultAction(), form.CheckRankAction);
    EXPECT_TRUE(StopRequested);
}

TEST_F(ScanRun, APairThatCouldNotBeCheckedIsMarkedInTheGridUntilItIsCheckedAgain) {
    TFakeEngine server;
    server.SetFallback(TFakeReply::Page(ResultPage(
        {"http://r1.other.test/", "http://www.site.example/shoes", "http://r3.other.test/"})));
    // Only the "boots" query fails with HTTP 500; "red shoes" still gets the fallback page.
    server.Route("/search?q=boots", TFakeReply::Page("", 500, "Internal Server Error"));
    WriteEngines({"Alpha", "Beta"}, server.Origin());
    WriteFile("set.ini", "[inet]\nConnectType=1\ntimeout=5\nRetryConnect=0\n");
    WriteSite("site.example", {"red shoes", "boots"});

    TMainForm form;
    // The form is shown so that isVisible on the gauge reflects the real state and not just an
    // unshown parent.
    form.show();
    form.TickEngine("Beta");
    // The rows for Beta are built before the scan, so the grid already holds a row for each
    // keyword.
    form.RefreshResults();
    form.CheckRankTBXButton->click();
    EXPECT_FALSE(form.Gauge->isVisible()); // switched off: nothing of the last scan shows

    const std::string logged = form.LogRichEdit->toPlainText().toStdString();
    ASSERT_FALSE(logged.empty());
    TClientDataSet& rankings = form.Tables.SECacheClientDataSet;
    // Only "red shoes" was measured; the 500 for "boots" produced no record.
    ASSERT_EQ(rankings.RecordCount(), 1); // the failed pair measured nothing and kept nothing
    TClientDataSet& rows = form.Tables.ResClientDataSet;
    auto rowsShown = [&] {
        std::vector<std::string> shown;
        for (int r = 0; r < rows.RecordCount(); ++r)
            shown.push_back(rows.TextAt(r, rows.FindFieldIndex("Keyword")) +
                            (form.ResDBGridEh->RowFailure(r) ? " (marked)" : ""));
        return shown;
    };
    // The failed pair has no record, yet a row of its own carries the mark.
    EXPECT_EQ(rowsShown(), (std::vector<std::string>{"Beta", "red shoes", "boots (marked)"}));
    // RowFailure returns a pointer to the failure text for a marked row, and the marked row is row
    // 2.
    ASSERT_NE(form.ResDBGridEh->RowFailure(2), nullptr);
    // With a single failure, the stored text is the whole log.
    EXPECT_EQ(*form.ResDBGridEh->RowFailure(2), logged);
    // The failed pair counts as checked in the total of 2 but is reported as not checked.
    EXPECT_EQ(form.StatusPanel->text().toStdString(),
              "Checked 2 pairs: 0 up, 0 down, 1 not checked");

    // Its keyword cell's hint gives the log line.
    const QRect cell = form.ResDBGridEh->visualRect(
        form.ResDBGridEh->model()->index(2, GridColumnIndex("Keyword")));
    // Moving the mouse over the keyword cell of row 2 builds the hint from the stored failure.
    form.ResDBGridEh->ResDBGridEhMouseMove(cell.center());
    EXPECT_EQ(form.ResDBGridEh->HintText().toStdString(),
              "Not checked in the last scan: " + logged);

    // A scan that checks it clears the mark; the pair's find is recorded as usual.
    server.Route("/search?q=boots",
                 TFakeReply::Page(ResultPage({"http://www.site.example/boots"})));
    form.CheckRankTBXButton->click();
    EXPECT_TRUE(form.LogRichEdit->toPlainText().isEmpty());
    // With both pairs now holding a record, the rows come in keyword order with "boots" first,
    // whereas the recordless row had stood last.
    EXPECT_EQ(rowsShown(), (std::vector<std::string>{"Beta", "boots", "red shoes"}));
    EXPECT_EQ(rankings.RecordCount(), 2);
    // "red shoes" comes from today's cache, where it stood; "boots" is new.
    EXPECT_EQ(form.StatusPanel->text().toStdString(),
              "Checked 2 pairs: 0 up, 0 down, 0 not checked");
}

TEST_F(ScanRun, CheckAllSitesChecksEverySiteAndShowsTheChosenOneAgain) {
    TFakeEngine server;
    server.SetFallback(TFakeReply::Page(
        ResultPage({"http://www.a.example/x", "http://r2.other.test/", "http://www.b.example/y"})));
    WriteEngines({"Alpha", "Beta"}, server.Origin());
    // b.example is the chosen site before the walk over every site.
    WriteFile("set.ini", "[inet]\nConnectType=1\ntimeout=5\n[TMainForm]\nWebSite=b.example\n");
    // c.example has no keywords, so it is logged and sends no request.
    WriteSites({{"a.example", {"one"}}, {"b.example", {"two", "three"}}, {"c.example", {}}});

    TMainForm form;
    form.TickEngine("Alpha");
    form.CheckAllSitesAction->trigger();

    // One engine and 1 + 2 + 0 keywords across the three sites make 3 requests.
    EXPECT_EQ(server.RequestCount(), 3u);
    TClientDataSet& rankings = form.Tables.SECacheClientDataSet;
    std::vector<std::string> rows;
    // Fields 0, 2, 3 and 4 are used as site, keyword, url and position, joined for comparison. b's
    // url stands third on the page, which gives "@3".
    for (const Record& record : rankings.AllRecords())
        rows.push_back(std::get<std::string>(record[0]) + "|" + std::get<std::string>(record[2]) +
                       "|" + std::get<std::string>(record[3]) + "@" +
                       std::to_string(std::get<std::int32_t>(record[4])));
    // The records come out ordered by site and then keyword, so "three" precedes "two".
    EXPECT_EQ(rows, (std::vector<std::string>{"a.example|one|http://www.a.example/x@1",
                                              "b.example|three|http://www.b.example/y@3",
                                              "b.example|two|http://www.b.example/y@3"}));
    // After the walk, the site chosen before it is selected again.
    EXPECT_EQ(form.SelectedSiteName(), "b.example");
    // A site without keywords gets one log line instead of a message box.
    EXPECT_EQ(form.LogRichEdit->toPlainText(), QStringLiteral("c.example: no keywords to check."));
    EXPECT_TRUE(form.CheckAllSitesAction->isEnabled());
    EXPECT_EQ(form.CheckRankTBXButton->defaultAction(), form.CheckRankAction);
}
