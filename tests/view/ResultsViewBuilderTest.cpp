// The result rows and the width row rebuilt from the ranking records, and CurrentEngine
// following the current row. Text is measured at 6 pixels a character.
#include "view/ResultsViewBuilder.h"

#include "support/RankingRecords.h"

#include <gtest/gtest.h>

#include <optional>

using namespace quorvia;
using quorvia::testing::AppendRanking;
using quorvia::testing::TRankingRecord;

namespace {

// Every width the builder measures is this many pixels per byte of text, so an expected width of 3
// * kCharWidth stands for a three-character text such as "100" or "-15".
constexpr int kCharWidth = 6;

// What a result row shows, for comparing whole tables.
struct Row {
    std::string engine, keyword;
    std::optional<std::string> url; // none: an engine row
    // Defaulted equality lets EXPECT_EQ compare whole vectors of rows field by field, url
    // included.
    bool operator==(const Row&) const = default;
};

// Printing a missing url as "<engine row>" lets a failure message tell an engine row apart from a
// page row whose url is an empty string.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << "{" << row.engine << ", " << row.keyword << ", "
               << (row.url ? *row.url : "<engine row>") << "}";
}

class ResultsViewBuilderTest : public ::testing::Test {
protected:
    ResultsViewBuilderTest()
        : builder(tables, [](std::string_view text) { return int(text.size()) * kCharWidth; }) {
        // Each repaint the builder asks for is counted, so CurrentEngineFollowsTheCurrentRow can
        // check when the grid is told to redraw.
        builder.RepaintGrid = [this] { ++repaints; };
        for (const char* site : {"www.Example.com", "other.org"}) {
            tables.WebSiteClientDataSet.Append();
            tables.WebSiteClientDataSet.FieldByName("SiteName").SetAsString(site);
            tables.WebSiteClientDataSet.Post();
        }
        // Unused keyword boxes are filled with empty strings, so every site always has all four
        // word fields set.
        SetKeywords("www.Example.com", {"seo", "red shoes", "", ""});
        SetKeywords("other.org", {"seo", "", "", ""});
        ChooseSite("www.Example.com");
    }

    void ChooseSite(const std::string& site) {
        // On a failed locate, ASSERT_TRUE returns from this helper only. siteName then keeps its
        // old value and the calling test goes on running.
        ASSERT_TRUE(tables.WebSiteClientDataSet.Locate("SiteName", {Value(site)}));
        siteName = site;
    }

    // words must hold at least four entries, because indices 0 to 3 are read unchecked into Word1
    // to Word4. SetKeywords also leaves the given site current.
    void SetKeywords(const std::string& site, const std::vector<std::string>& words) {
        ChooseSite(site);
        TClientDataSet& table = tables.WordClientDataSet;
        table.Edit();
        for (int i = 0; i < 4; ++i)
            table.FieldByName("Word" + std::to_string(i + 1)).SetAsString(words[std::size_t(i)]);
        table.Post();
    }

    // Appends the record to the site it names, or else to the current site.
    void Add(const TRankingRecord& record) {
        // The current site is saved and restored. Appending a record for another site then leaves
        // siteName and the located site as the test had them.
        const std::string chosen = siteName;
        if (record.site)
            ChooseSite(*record.site);
        AppendRanking(tables.SECacheClientDataSet, record);
        ChooseSite(chosen);
    }

    // Each call rebuilds from the engines list as it stands, so tests change what is shown by
    // flipping a ticked flag between calls.
    void Refresh() { builder.RefreshResults(siteName, engines); }

    std::vector<Row> Rows() {
        TClientDataSet& t = tables.ResClientDataSet;
        std::vector<Row> rows;
        for (int r = 0; r < t.RecordCount(); ++r) {
            Row row{t.TextAt(r, t.FindFieldIndex("SENAME")),
                    t.TextAt(r, t.FindFieldIndex("Keyword")), std::nullopt};
            // A row counts as an engine row only when its url is null. A page row with an empty
            // url, like the extra rows for failed pairs, still gets a url of "".
            if (!std::holds_alternative<std::monostate>(t.ValueAt(r, t.FindFieldIndex("url"))))
                row.url = t.TextAt(r, t.FindFieldIndex("url"));
            rows.push_back(row);
        }
        return rows;
    }

    const Value& ResultValue(int row, const char* field) {
        return tables.ResClientDataSet.ValueAt(row, tables.ResClientDataSet.FindFieldIndex(field));
    }

    // Every rebuild is expected to leave exactly one width row. EXPECT_EQ is used rather than
    // ASSERT so the field is still read and reported.
    int Width(const char* field) {
        TClientDataSet& widths = tables.ResMinClientDataSet;
        EXPECT_EQ(widths.RecordCount(), 1);
        return widths.FieldByName(field).AsInteger();
    }

    TTables tables;
    TResultsViewBuilder builder;
    std::string siteName;
    // Gamma starts unticked, so its records never show unless a test ticks it.
    std::vector<TEngineListItem> engines{{"Alpha", true}, {"Beta", true}, {"Gamma", false}};
    int repaints = 0;
};

// These are all seven columns of the width row. NoEngineTickedLeavesNothing checks each of them
// for zero.
const char* const kWidthFields[] = {
    "TextChangePositionMax", "TextPositionMax", "TextLastPositionMax", "TextBestPositionMax",
    "TextPageMax",           "TextLastPageMax", "TextBestPageMax"};

} // namespace

// The records are added out of order. Several must stay hidden: one for unticked Gamma, one for
// unlisted Delta, one under a keyword the site has not typed, one for other.org, and one under
// "SEO", which differs in case from the typed "seo".
TEST_F(ResultsViewBuilderTest, EnginesInSourceOrderEachUnderOneEngineRow) {
    Add({.engine = "Beta", .keyword = "seo", .url = "http://example.com/b", .position = 4});
    Add({.engine = "Alpha", .keyword = "seo", .url = "http://www.example.com/Path/Page.html"});
    Add({.engine = "Alpha", .keyword = "red shoes", .url = "http://EXAMPLE.com/"});
    Add({.engine = "Alpha", .keyword = "seo", .url = "http://www.example.com"});
    Add({.engine = "Gamma", .keyword = "seo", .url = "http://example.com/g"}); // unticked
    Add({.engine = "Delta", .keyword = "seo", .url = "http://example.com/d"}); // not listed
    Add({.engine = "Alpha", .keyword = "old keyword", .url = "http://example.com/o"});
    Add({.site = "other.org", .engine = "Alpha", .keyword = "seo", .url = "http://other.org/x"});
    Add({.engine = "Alpha", .keyword = "SEO", .url = "http://example.com/case"});
    Refresh();
    // Keywords in sort order within an engine, addresses by url; the path keeps its case.
    const std::vector<Row> expected = {
        {"Alpha", "Alpha", std::nullopt},    {"Alpha", "red shoes", "/"},    {"Alpha", "seo", "/"},
        {"Alpha", "seo", "/Path/Page.html"}, {"Beta", "Beta", std::nullopt}, {"Beta", "seo", "/b"},
    };
    EXPECT_EQ(Rows(), expected);
    // The rebuild leaves the first row current, so CurrentEngine reports that row's engine, Alpha.
    EXPECT_EQ(tables.ResClientDataSet.RecNo(), 0);
    EXPECT_EQ(builder.CurrentEngine(), "Alpha");
    // Hidden records stay where they are.
    EXPECT_EQ(tables.SECacheClientDataSet.RecordCount(), 8);

    // The keyword typed back shows its records again; the same keyword in two boxes still
    // gives each record one row.
    SetKeywords("www.Example.com", {"seo", "old keyword", "seo", ""});
    // Now "old keyword" is typed, so its record shows and "red shoes" drops out. "seo" sits in two
    // boxes, yet each seo record still gives one row.
    Refresh();
    const std::vector<Row> again = {
        {"Alpha", "Alpha", std::nullopt},    {"Alpha", "old keyword", "/o"}, {"Alpha", "seo", "/"},
        {"Alpha", "seo", "/Path/Page.html"}, {"Beta", "Beta", std::nullopt}, {"Beta", "seo", "/b"},
    };
    EXPECT_EQ(Rows(), again);

    // The other site shows its own records only.
    ChooseSite("other.org");
    Refresh();
    EXPECT_EQ(Rows(), (std::vector<Row>{{"Alpha", "Alpha", std::nullopt}, {"Alpha", "seo", "/x"}}));
}

TEST_F(ResultsViewBuilderTest, PairsTheLastScanCouldNotCheckHaveARowEvenWithoutRecords) {
    Add({.engine = "Beta", .keyword = "seo", .url = "http://example.com/b", .position = 4});
    TPairMarks marks;
    marks.PairEnded("www.Example.com", "Beta", "seo", "Connection error: 500");       // has a row
    marks.PairEnded("www.Example.com", "Beta", "red shoes", "Connection error: 500"); // has none
    marks.PairEnded("www.Example.com", "Alpha", "seo", "No results were recognised"); // no records
    marks.PairEnded("www.Example.com", "Gamma", "seo", "Connection error: 500");      // unticked
    marks.PairEnded("www.Example.com", "Alpha", "old keyword", "gone");               // not typed
    marks.PairEnded("other.org", "Beta", "seo", "another site's");
    // The builder reads the marks at each Refresh. Changing marks after SetPairMarks therefore
    // changes the next rebuild, as the second half of this test shows.
    builder.SetPairMarks(&marks);
    Refresh();
    // The extra rows for failed pairs have an empty url rather than a null one, and they come
    // after the records' rows of their engine. Beta precedes Alpha here because Beta alone has a
    // record, while Alpha appears only through a mark.
    EXPECT_EQ(Rows(), (std::vector<Row>{{"Beta", "Beta", std::nullopt},
                                        {"Beta", "seo", "/b"},
                                        {"Beta", "red shoes", ""},
                                        {"Alpha", "Alpha", std::nullopt},
                                        {"Alpha", "seo", ""}}));
    // Checked again: the extra rows go, the records' rows stay as they were.
    for (const char* engine : {"Alpha", "Beta"})
        for (const char* keyword : {"seo", "red shoes"})
            marks.PairEnded("www.Example.com", engine, keyword, "");
    // An empty outcome text clears a pair's mark. Only the extra rows go, and Beta's seo row stays
    // from its record.
    Refresh();
    EXPECT_EQ(Rows(), (std::vector<Row>{{"Beta", "Beta", std::nullopt}, {"Beta", "seo", "/b"}}));
    EXPECT_NE(marks.Failure("other.org", "Beta", "seo"), nullptr);
}

TEST_F(ResultsViewBuilderTest, APageRowGivesTheFullAddressOfItsRecord) {
    Add({.engine = "Alpha", .keyword = "seo", .url = "https://www.example.com/Path/Page.html"});
    Add({.engine = "Alpha", .keyword = "seo", .url = "http://EXAMPLE.com/"});
    Add({.engine = "Beta", .keyword = "seo", .url = "http://example.com/b"});
    // The not-found text is stored as the url and sorts by it, landing before /b under Beta.
    Add({.engine = "Beta", .keyword = "red shoes", .url = "Not in first 50 results"});
    Refresh();
    // Alpha, /, /Path/Page.html, Beta, Not in first..., /b
    const std::vector<std::string> expected = {
        "", "http://EXAMPLE.com/", "https://www.example.com/Path/Page.html", "",
        "", "http://example.com/b"};
    // The expected list has one entry per result row. Engine rows and the not-found row give "",
    // and page rows give the record's url as stored, with scheme and case kept.
    ASSERT_EQ(tables.ResClientDataSet.RecordCount(), int(expected.size()));
    for (int row = 0; row < int(expected.size()); ++row)
        EXPECT_EQ(builder.PageAddress(row), expected[std::size_t(row)]) << row;
    // A row beyond the table gives an empty address rather than failing.
    EXPECT_EQ(builder.PageAddress(99), "");
}

TEST_F(ResultsViewBuilderTest, ResultRowsCopyTheRecordsNumbersAndDates) {
    Add({.engine = "Alpha",
         .keyword = "seo",
         .url = "http://example.com/a",
         .position = 3,
         .lastPosition = 5,
         .bestPosition = 2,
         .changePosition = 0,
         .page = 1,
         .lastPage = 1,
         .bestPage = 1,
         .changePage = 0,
         .dt = Date(2026, 3, 4),
         .dtLast = Date(2026, 3, 1),
         .dtBest = Date(2026, 2, 1)});
    // The not-found record of a depth-50 scan that kept a best.
    Add({.engine = "Alpha",
         .keyword = "red shoes",
         .url = "Not in first 50 results",
         .lastPosition = 12,
         .bestPosition = 9,
         .bestPage = 1,
         .dt = Date(2026, 3, 4),
         .dtBest = Date(2026, 1, 5)});
    Refresh();
    ASSERT_EQ(Rows(), (std::vector<Row>{{"Alpha", "Alpha", std::nullopt},
                                        {"Alpha", "red shoes", "Not in first 50 results"},
                                        {"Alpha", "seo", "/a"}}));
    // The engine row carries the site and nothing else.
    EXPECT_EQ(tables.ResClientDataSet.TextAt(0, 0), "www.Example.com");
    for (const char* field : {"Position", "BestPosition", "ChangePage", "DT", "DTBest"})
        EXPECT_TRUE(std::holds_alternative<std::monostate>(ResultValue(0, field))) << field;

    // The not-found record leaves position and page null but keeps its best position and best
    // date.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ResultValue(1, "Position")));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ResultValue(1, "Page")));
    EXPECT_EQ(ResultValue(1, "BestPosition"), Value(9));
    EXPECT_EQ(ResultValue(1, "DTBest"), Value(Date(2026, 1, 5)));

    EXPECT_EQ(ResultValue(2, "Position"), Value(3));
    EXPECT_EQ(ResultValue(2, "LastPosition"), Value(5));
    EXPECT_EQ(ResultValue(2, "DTLast"), Value(Date(2026, 3, 1)));
    // A change of 0 is left null; a page change of 0 is kept.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ResultValue(2, "ChangePosition")));
    EXPECT_EQ(ResultValue(2, "ChangePage"), Value(0));
    // The only change value, 0, is left null, so no change text is measured and the width is 0.
    EXPECT_EQ(Width("TextChangePositionMax"), 0);
    // The last positions are 5 on the seo row and 12 on the not-found row. The widest, "12", gives
    // 2 * 6 = 12 pixels.
    EXPECT_EQ(Width("TextLastPositionMax"), 2 * kCharWidth);
}

TEST_F(ResultsViewBuilderTest, TheChangeSinceAnEarlierDayComesFromTheHistory) {
    const Date today(2026, 5, 18);
    // A second check today compared with this morning's: moved 1, or not at all.
    Add({.engine = "Alpha",
         .keyword = "seo",
         .url = "http://example.com/a",
         .position = 3,
         .changePosition = 1,
         .dt = today});
    Add({.engine = "Alpha",
         .keyword = "seo",
         .url = "http://example.com/b",
         .position = 6,
         .dt = today});
    Add({.engine = "Beta",
         .keyword = "seo",
         .url = "http://example.com/c",
         .position = 2,
         .changePosition = 4,
         .dt = today});
    Add({.engine = "Beta", .keyword = "seo", .url = "Not in first 50 results"});
    std::vector<std::string> asked;
    // The callback returns the earlier day's position for one link, and the change is that
    // position minus today's. For /a this is 7 - 3 = 4. For /b it is 2 - 6 = -4. For /c it is 2 -
    // 2 = 0, which is left null.
    builder.SetEarlierDayChange([&](std::string_view site, std::string_view engine,
                                    std::string_view keyword, std::string_view link,
                                    Date before) -> std::optional<int> {
        asked.push_back(std::string(site) + "|" + std::string(engine) + "|" + std::string(keyword) +
                        "|" + std::string(link) + "|" + before.ToIso());
        if (link == "http://example.com/a")
            return 7; // yesterday: up 4
        if (link == "http://example.com/b")
            return 2; // yesterday: down 4
        return 2;     // c: where it was yesterday
    });
    // Rows come out as Alpha, /a, /b, Beta, the not-found row, /c. The not-found row sorts first
    // under Beta by its url text.
    Refresh();
    const auto change = [&](int row) -> std::optional<std::int32_t> {
        const Value& value = ResultValue(row, "ChangePosition");
        if (const auto* n = std::get_if<std::int32_t>(&value))
            return *n;
        return std::nullopt;
    };
    ASSERT_EQ(Rows().size(), 6u);
    EXPECT_EQ(change(1), 4);
    EXPECT_EQ(change(2), -4);
    EXPECT_EQ(change(4), std::nullopt); // not found: nothing to compare
    EXPECT_EQ(change(5), std::nullopt); // no move stays empty, as the record's own 0 does
    // The date passed is the record's own check date, 2026-05-18, joined with the site, engine,
    // keyword and full link.
    EXPECT_EQ(asked.front(), "www.Example.com|Alpha|seo|http://example.com/a|2026-05-18");
    // Only the three found records are asked about; the not-found record never reaches the
    // callback.
    EXPECT_EQ(asked.size(), 3u);

    builder.SetEarlierDayChange({}); // the records' own change again
    Refresh();
    // With the callback cleared, the records' own changePosition values show again: 1 on /a and 4
    // on /c.
    EXPECT_EQ(change(1), 1);
    EXPECT_EQ(change(5), 4);
}

TEST_F(ResultsViewBuilderTest, WidthRowHoldsTheWidestTextPerColumn) {
    Add({.engine = "Alpha",
         .keyword = "seo",
         .url = "http://example.com/a",
         .position = 99,
         .changePosition = -7,
         .page = 10});
    Add({.engine = "Alpha",
         .keyword = "seo",
         .url = "http://example.com/b",
         .position = 100,
         .changePosition = 12,
         .page = 9});
    Add({.engine = "Beta",
         .keyword = "seo",
         .url = "http://example.com/c",
         .position = 7,
         .bestPosition = 1,
         .changePosition = -15});
    Refresh();
    EXPECT_EQ(Width("TextPositionMax"), 3 * kCharWidth);       // 100 is wider than 99
    EXPECT_EQ(Width("TextChangePositionMax"), 3 * kCharWidth); // "-15" with its sign
    EXPECT_EQ(Width("TextPageMax"), 2 * kCharWidth);
    EXPECT_EQ(Width("TextBestPositionMax"), kCharWidth);
    // No record sets a last page, so that column holds no text and measures 0.
    EXPECT_EQ(Width("TextLastPageMax"), 0);

    // A second rebuild replaces the row rather than adding one.
    engines[1].ticked = false;
    Refresh();
    EXPECT_EQ(Width("TextChangePositionMax"), 2 * kCharWidth);
    EXPECT_EQ(Width("TextBestPositionMax"), 0);
}

TEST_F(ResultsViewBuilderTest, NoEngineTickedLeavesNothing) {
    Add({.engine = "Alpha", .keyword = "seo", .url = "http://example.com/a", .position = 3});
    Refresh();
    ASSERT_EQ(builder.CurrentEngine(), "Alpha");
    for (TEngineListItem& item : engines)
        item.ticked = false;
    Refresh();
    // With no engine ticked, the result table is emptied, every width is reset to 0, and no
    // current engine is left.
    EXPECT_TRUE(tables.ResClientDataSet.IsEmpty());
    for (const char* field : kWidthFields)
        EXPECT_EQ(Width(field), 0) << field;
    EXPECT_EQ(builder.CurrentEngine(), "");

    // A site without a keyword record shows nothing either.
    for (TEngineListItem& item : engines)
        item.ticked = true;
    // The new site has no keyword record. Even its own ranking record for a ticked engine gives no
    // rows.
    tables.WebSiteClientDataSet.Append();
    tables.WebSiteClientDataSet.FieldByName("SiteName").SetAsString("new.example");
    tables.WebSiteClientDataSet.Post();
    ChooseSite("new.example");
    Add({.engine = "Alpha", .keyword = "seo", .url = "http://new.example/a"});
    Refresh();
    EXPECT_TRUE(tables.ResClientDataSet.IsEmpty());
}

TEST_F(ResultsViewBuilderTest, CurrentEngineFollowsTheCurrentRow) {
    Add({.engine = "Alpha", .keyword = "seo", .url = "http://example.com/a"});
    Add({.engine = "Beta", .keyword = "seo", .url = "http://example.com/b"});
    Add({.engine = "Beta", .keyword = "red shoes", .url = "http://example.com/c"});
    Refresh();
    EXPECT_EQ(builder.CurrentEngine(), "Alpha");
    // The first rebuild asks for one repaint, while the current row moves to the first engine row.
    EXPECT_EQ(repaints, 1);

    TClientDataSet& results = tables.ResClientDataSet;
    // The rows are Alpha, /a, Beta, red shoes, seo. Row 4 is under Beta, so the current engine
    // changes and a repaint follows.
    results.MoveTo(4);
    EXPECT_EQ(builder.CurrentEngine(), "Beta");
    EXPECT_EQ(repaints, 2);
    results.MoveTo(3); // same engine: no repaint
    EXPECT_EQ(repaints, 2);
    // Moves while the table is switched off from its controls are not followed.
    results.DisableControls();
    results.MoveTo(0);
    builder.ResClientDataSetAfterScroll(results);
    EXPECT_EQ(builder.CurrentEngine(), "Beta");
    results.EnableControls();

    // A rebuild made far down the table leaves the first engine row current; the views hear
    // of the rebuild once, at its end.
    results.MoveTo(4);
    // This observer counts what the table reports during one rebuild started from row 4. It is
    // removed before the checks and before it goes out of scope.
    struct Counter : TTableObserver {
        int data = 0, moves = 0, switchedOn = 0;
        void DataChanged(TClientDataSet&) override { ++data; }
        void CurrentMoved(TClientDataSet&) override { ++moves; }
        void ControlsSwitched(TClientDataSet&, bool on) override { switchedOn += on; }
    } counter;
    results.AddObserver(&counter);
    Refresh();
    results.RemoveObserver(&counter);
    EXPECT_EQ(results.RecNo(), 0);
    EXPECT_EQ(builder.CurrentEngine(), "Alpha");
    // The rebuild sends no data-changed notice. It sends one switch-on of controls and one move of
    // the current row, which lands on row 0.
    EXPECT_EQ(counter.data, 0);
    EXPECT_EQ(counter.switchedOn, 1);
    EXPECT_EQ(counter.moves, 1);
}

TEST(IsEngineChecked, FirstItemOfTheNameLetterCaseIgnored) {
    const std::vector<TEngineListItem> engines{
        {"Alpha", true}, {"beta", false}, {"BETA", true}, {"Éclair", true}, {"Caf\xE9", true}};
    // Names are compared ignoring letter case, and only the first matching item counts. So "Beta"
    // finds the unticked "beta" before the ticked "BETA".
    EXPECT_TRUE(IsEngineChecked(engines, "ALPHA"));
    EXPECT_FALSE(IsEngineChecked(engines, "Beta"));  // the first "beta" is unticked
    EXPECT_TRUE(IsEngineChecked(engines, "éCLAIR")); // beyond A-Z too
    EXPECT_FALSE(IsEngineChecked(engines, "Gamma"));
    // An empty engine list ticks nothing.
    EXPECT_FALSE(IsEngineChecked({}, "Alpha"));
    // A byte that is not UTF-8 matches only itself, not any other such byte.
    EXPECT_TRUE(IsEngineChecked(engines, "CAF\xE9"));
    EXPECT_FALSE(IsEngineChecked(engines, "Caf\xE8"));
}

TEST(DisplayAddress, PartAfterTheSitesHost) {
    struct Case {
        const char* site;
        const char* url;
        const char* shown;
    };
    const Case cases[] = {
        {"www.Example.com", "http://www.example.com/Dir/A.html", "/Dir/A.html"},
        {"http://EXAMPLE.com/some/path", "http://Example.COM/x?q=1", "/x?q=1"},
        {"example.com", "http://example.com", "/"},
        {"example.com", "http://example.com/", "/"},
        {"example.com", "Not in first 50 results", "Not in first 50 results"},
        {"example.com", "http://shop.example.com/a", "/a"}, // the first occurrence
        {"", "http://example.com/a", "http://example.com/a"},
        // A site typed in its own script, and links that write its host either way.
        {"bücher.de", "https://xn--bcher-kva.de/Schuhe/", "/Schuhe/"},
        {"bücher.de", "https://www.Bücher.de/größe.html", "/größe.html"},
        {"xn--bcher-kva.de", "https://bücher.de", "/"},
        {"bücher.de", "https://bucher.de/x", "https://bucher.de/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayAddress(c.url, SiteHost(c.site)), c.shown) << c.site << " " << c.url;
    EXPECT_EQ(SiteHost("http://WWW.Example.com/dir/"), "example.com");
    EXPECT_EQ(SiteHost(""), "");
}
