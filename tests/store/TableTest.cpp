/*
 * Checks the in-memory TClientDataSet behaviour that TTables sets up: null handling, field lookup
 * and truncation, sort orders, Locate, the filter grammar and pair filter, the master-detail link
 * from sites to rankings and keywords, editing states, deletion, positional reads and change
 * notifications. RankingTables fills the cache for two sites and leaves b.com current, so the
 * cache shows b.com's three rankings while AllRecords holds all five.
 */
#include "store/Tables.h"

#include "support/RankingRecords.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvia;
using quorvia::testing::AppendRanking;

namespace {

// Appends and posts one site, which then becomes the current record.
void AddSite(TTables& t, const std::string& site) {
    t.WebSiteClientDataSet.Append();
    t.WebSiteClientDataSet.FieldByName("SiteName").SetAsString(site);
    t.WebSiteClientDataSet.Post();
}

// Walks the visible records from First to Eof in the current sort order, which leaves the table
// positioned at its end.
std::vector<std::string> Column(TClientDataSet& table, const std::string& field) {
    std::vector<std::string> values;
    for (table.First(); !table.Eof(); table.Next())
        values.push_back(table.FieldByName(field).AsString());
    return values;
}

using Strings = std::vector<std::string>;

// A cache with two sites sharing an engine and keyword, the second site current.
class RankingTables : public ::testing::Test {
protected:
    // a.com's rankings are appended while a.com is current and the rest after b.com is added, so
    // each ranking takes the site that is current when it is appended.
    void SetUp() override {
        AddSite(t, "a.com");
        AppendRanking(cache,
                      {.engine = "Web", .keyword = "rock", .url = "http://a.com/2", .position = 2});
        AppendRanking(cache,
                      {.engine = "Web", .keyword = "rock", .url = "http://a.com/1", .position = 1});
        AddSite(t, "b.com");
        AppendRanking(cache,
                      {.engine = "Web", .keyword = "rock", .url = "http://b.com/1", .position = 5});
        AppendRanking(
            cache, {.engine = "Web", .keyword = "o'neil", .url = "http://b.com/q", .position = 7});
        AppendRanking(
            cache, {.engine = "Alpha", .keyword = "rock", .url = "http://b.com/z", .position = 9});
    }
    TTables t;
    TClientDataSet& cache = t.SECacheClientDataSet;
};

} // namespace

// Null is kept apart from 0, an empty string and Date(). Fields never set read as null, yet their
// getters give 0, "" and Date(). A date set from the text "2026-12-10" reads back as the same date
// and the same text.
TEST(TableFields, NullIsDistinctFromZeroEmptyAndZeroDate) {
    TTables t;
    TClientDataSet& cache = t.SECacheClientDataSet;
    cache.Append();
    cache.FieldByName("Position").SetAsInteger(0);
    cache.FieldByName("url").SetAsString("");
    cache.FieldByName("DT").SetAsDate(Date());
    cache.Post();

    EXPECT_FALSE(cache.FieldByName("Position").IsNull());
    EXPECT_FALSE(cache.FieldByName("url").IsNull());
    EXPECT_FALSE(cache.FieldByName("DT").IsNull());
    for (const char* never : {"LastPosition", "Keyword", "DTLast"})
        EXPECT_TRUE(cache.FieldByName(never).IsNull()) << never;
    EXPECT_EQ(cache.FieldByName("LastPosition").AsInteger(), 0);
    EXPECT_EQ(cache.FieldByName("Keyword").AsString(), "");
    EXPECT_EQ(cache.FieldByName("DTLast").AsDate(), Date());

    cache.Edit();
    cache.FieldByName("Position").Clear();
    cache.FieldByName("DT").SetAsString("2026-12-10");
    cache.Post();
    EXPECT_TRUE(cache.FieldByName("Position").IsNull());
    EXPECT_EQ(cache.FieldByName("DT").AsDate(), Date(2026, 12, 10));
    EXPECT_EQ(cache.FieldByName("DT").AsString(), "2026-12-10");
}

// Field lookup ignores case, while Name() keeps the declared spelling SENAME. Locate takes
// semicolon-separated names with one value each, and an unknown name throws.
TEST(TableFields, NamesAreMatchedWithoutRegardToCase) {
    TTables t;
    TClientDataSet& cache = t.SECacheClientDataSet;
    cache.Append();
    cache.FieldByName("SeName").SetAsString("Web");
    cache.FieldByName("URL").SetAsString("u");
    cache.Post();
    EXPECT_EQ(cache.FieldByName("SENAME").AsString(), "Web");
    EXPECT_EQ(cache.FieldByName("sename").Name(), "SENAME");
    EXPECT_TRUE(cache.Locate("sename;Url", {"Web", "u"}));
    EXPECT_THROW(cache.FieldByName("SE Name"), TableError);
}

// Writing outside Append or Edit throws. Text that is not a whole integer, an impossible date such
// as February 30 and an integer written into a date field are refused. Empty text turns an integer
// field null.
TEST(TableFields, WritesNeedEditAndBadValuesAreRefused) {
    TTables t;
    TClientDataSet& cache = t.SECacheClientDataSet;
    EXPECT_THROW(cache.FieldByName("url").SetAsString("x"), TableError);
    cache.Append();
    EXPECT_THROW(cache.FieldByName("Position").SetAsString("12a"), TableError);
    EXPECT_THROW(cache.FieldByName("DT").SetAsString("2026-02-30"), TableError);
    EXPECT_THROW(cache.FieldByName("DT").SetAsInteger(3), TableError);
    cache.FieldByName("Position").SetAsString("-42");
    EXPECT_EQ(cache.FieldByName("Position").AsInteger(), -42);
    cache.FieldByName("Position").SetAsString(""); // empty text makes a number null
    EXPECT_TRUE(cache.FieldByName("Position").IsNull());
}

// Text longer than its field is cut to the field size in characters. SiteName keeps the first 250.
// SENAME holds 30, so the 31 two-byte letters keep 30 letters, the first 60 bytes, and no letter
// is split.
TEST(TableFields, LongTextsAreCutToTheFieldWithoutSplittingACharacter) {
    TTables t;
    const std::string address = "http://example.com/" + std::string(300, 'x');
    AddSite(t, address);
    EXPECT_EQ(t.WebSiteClientDataSet.FieldByName("SiteName").AsString(), address.substr(0, 250));

    std::string engine;
    for (int i = 0; i < 31; ++i)
        engine += "\xC3\xA9"; // 31 two-byte letters into Text(30)
    t.SE_ClientDataSet.Append();
    t.SE_ClientDataSet.FieldByName("SENAME").SetAsString(engine);
    t.SE_ClientDataSet.Post();
    EXPECT_EQ(t.SE_ClientDataSet.FieldByName("SENAME").AsString(), engine.substr(0, 60));
}

// The expected column shows the cache ordered by engine, then keyword, with u1 before u2 within
// Web/b. Renaming Alpha to Zeta moves that row to the end, and after Post it is still current, now
// at position 3.
TEST(TableSort, PostKeepsTheSortOrderAndTheRecordCurrent) {
    TTables t;
    AddSite(t, "s");
    TClientDataSet& cache = t.SECacheClientDataSet;
    AppendRanking(cache, {.engine = "Web", .keyword = "b", .url = "u2", .position = 1});
    AppendRanking(cache, {.engine = "Web", .keyword = "b", .url = "u1", .position = 2});
    AppendRanking(cache, {.engine = "Alpha", .keyword = "z", .url = "u9", .position = 3});
    AppendRanking(cache, {.engine = "Web", .keyword = "a", .url = "u5", .position = 4});
    EXPECT_EQ(Column(cache, "url"), (Strings{"u9", "u5", "u1", "u2"}));

    ASSERT_TRUE(cache.Locate("url", {"u9"}));
    cache.Edit();
    cache.FieldByName("SENAME").SetAsString("Zeta");
    cache.Post();
    EXPECT_EQ(cache.FieldByName("url").AsString(), "u9");
    EXPECT_EQ(cache.RecNo(), 3);
    EXPECT_EQ(Column(cache, "url"), (Strings{"u5", "u1", "u2", "u9"}));
}

// The SE table sorts through the named index SE_ClientDataSetIndex1 by SENAME. ResClientDataSet
// keeps adding order until SetIndexFieldNames sorts it, and an unknown field in that list or an
// unknown index name throws.
TEST(TableSort, NamedOrderFieldListAndAddingOrder) {
    TTables t;
    for (const char* name : {"Web", "Alpha", "Mid"}) {
        t.SE_ClientDataSet.Append();
        t.SE_ClientDataSet.FieldByName("SENAME").SetAsString(name);
        t.SE_ClientDataSet.Post();
        AppendRanking(t.ResClientDataSet, {.engine = name});
    }
    EXPECT_EQ(t.SE_ClientDataSet.IndexName(), "SE_ClientDataSetIndex1");
    EXPECT_EQ(Column(t.SE_ClientDataSet, "SENAME"), (Strings{"Alpha", "Mid", "Web"}));
    EXPECT_EQ(Column(t.ResClientDataSet, "SENAME"), (Strings{"Web", "Alpha", "Mid"}));

    t.ResClientDataSet.SetIndexFieldNames("sename");
    EXPECT_EQ(Column(t.ResClientDataSet, "SENAME"), (Strings{"Alpha", "Mid", "Web"}));
    EXPECT_THROW(t.ResClientDataSet.SetIndexFieldNames("SENAME;nosuch"), TableError);
    EXPECT_THROW(t.ResClientDataSet.SetIndexName("nosuch"), TableError);
}

// Locate needs every listed field to equal its value exactly and looks only at the records the
// master link leaves visible. "05" does not find Position 5, and a null value finds nothing. A
// different number of values than names throws. On a hit, the first record in sort order wins:
// "rock" finds Alpha before Web.
TEST_F(RankingTables, LocateIsExactAmongTheVisibleRecords) {
    EXPECT_EQ(cache.RecordCount(), 3);
    ASSERT_TRUE(cache.Locate("SENAME;Keyword;url", {"Web", "rock", "http://b.com/1"}));
    EXPECT_EQ(cache.FieldByName("Position").AsInteger(), 5);

    // Misses leave the current record where it was.
    struct Miss {
        const char* fields;
        std::vector<Value> values;
    };
    const Miss misses[] = {
        {"SENAME;Keyword;url", {"web", "rock", "http://b.com/1"}}, // letter case counts
        {"SENAME;Keyword", {"We", "rock"}},                        // no partial match
        {"url", {"http://a.com/1"}},                               // another site's record
        {"Position", {"5x"}},
        {"Position", {"05"}},
        {"SENAME", {Value()}},
    };
    for (const Miss& miss : misses) {
        EXPECT_FALSE(cache.Locate(miss.fields, miss.values)) << miss.fields;
        EXPECT_EQ(cache.FieldByName("url").AsString(), "http://b.com/1");
    }
    EXPECT_THROW(cache.Locate("SENAME;Keyword", {"Web"}), TableError);

    // The first match in sort order, on any fields.
    ASSERT_TRUE(cache.Locate("Keyword", {"rock"}));
    EXPECT_EQ(cache.FieldByName("SENAME").AsString(), "Alpha");
    ASSERT_TRUE(cache.Locate("Position", {std::int32_t(7)}));
    EXPECT_EQ(cache.FieldByName("Keyword").AsString(), "o'neil");
}

// PairFilter quotes both values and doubles a quote inside one. SetFilter alone hides nothing
// until SetFiltered(true). The filter works on top of the master link, so a.com's Web/rock rows
// stay hidden, and it counts letter case, so "Rock" matches nothing.
TEST_F(RankingTables, PairFilterShowsOnlyTheCurrentSitesPairEvenWithQuotes) {
    EXPECT_EQ(PairFilter("Web", "o'neil"), "SEName='Web' and keyword='o''neil'");
    cache.SetFilter(PairFilter("Web", "o'neil"));
    EXPECT_EQ(cache.RecordCount(), 3); // the flag is still off
    cache.SetFiltered(true);
    EXPECT_EQ(Column(cache, "url"), (Strings{"http://b.com/q"}));

    cache.SetFilter(PairFilter("Web", "rock"));
    EXPECT_EQ(Column(cache, "url"), (Strings{"http://b.com/1"})); // a.com's are hidden
    cache.SetFilter(PairFilter("Web", "Rock"));
    EXPECT_EQ(cache.RecordCount(), 0);

    cache.SetFilter("");
    cache.SetFiltered(false);
    EXPECT_EQ(cache.RecordCount(), 3);
}

// Terms have the form name='value' and are joined by "and" in any case, with blanks around tokens
// ignored. A doubled quote inside a value stands for one quote, so "x='and y=''z'''" is one term.
// Blank input gives no terms. Unclosed quotes, unquoted values, a missing or trailing "and", an
// empty name, "or" and a lone quote inside a value all throw, and SetFilter refuses unknown field
// names.
TEST(TableFilter, ParsesQuotedValuesAndRefusesMalformedOnes) {
    EXPECT_EQ(ParseFilter(" SEName = 'a''b'  AND keyword='' "),
              (std::vector<FilterTerm>{{"SEName", "a'b"}, {"keyword", ""}}));
    EXPECT_EQ(ParseFilter("x='and y=''z'''"), (std::vector<FilterTerm>{{"x", "and y='z'"}}));
    EXPECT_TRUE(ParseFilter("  ").empty());
    for (const char* bad : {"SEName='Web", "SEName=Web", "SEName='a' keyword='b'", "SEName='a' and",
                            "='a'", "SEName='a' or keyword='b'", "SEName='o'neil'"})
        EXPECT_THROW(ParseFilter(bad), TableError) << bad;

    TTables t;
    EXPECT_THROW(t.SECacheClientDataSet.SetFilter("nosuch='x'"), TableError);
}

// Moving the master refreshes the detail: a.com shows its two rankings, and b.com shows three.
// Edit on b.com's empty keyword table starts an Insert, and the posted record takes SiteName
// b.com. Deleting the site keeps its detail records. Once b.com is added back, its three rankings
// and its keyword show again, and AllRecords still holds five.
TEST_F(RankingTables, DetailFollowsTheMasterAndKeepsRecordsOfRemovedSites) {
    TClientDataSet& sites = t.WebSiteClientDataSet;
    sites.First();
    EXPECT_EQ(Column(cache, "url"), (Strings{"http://a.com/1", "http://a.com/2"}));
    sites.Next();
    EXPECT_EQ(cache.RecordCount(), 3);

    // A record appended to the detail takes the current site.
    t.WordClientDataSet.Edit(); // empty for b.com: starts a new record
    EXPECT_EQ(t.WordClientDataSet.State(), TableState::Insert);
    t.WordClientDataSet.FieldByName("Word1").SetAsString("rock");
    t.WordClientDataSet.Post();
    EXPECT_EQ(t.WordClientDataSet.FieldByName("SiteName").AsString(), "b.com");

    sites.Delete(); // the ranking and keyword records stay
    EXPECT_EQ(sites.FieldByName("SiteName").AsString(), "a.com");
    EXPECT_EQ(cache.RecordCount(), 2);
    EXPECT_EQ(t.WordClientDataSet.RecordCount(), 0);
    AddSite(t, "b.com");
    EXPECT_EQ(cache.RecordCount(), 3);
    EXPECT_EQ(t.WordClientDataSet.FieldByName("Word1").AsString(), "rock");
    EXPECT_EQ(cache.AllRecords().size(), 5u);
}

// Cancel after Append goes back to the record current before and adds nothing, and Cancel after
// Edit restores the old value. Moving off a changed record posts it, while moving off an untouched
// appended record drops it.
TEST(TableEditing, AppendEditCancelAndCheckBrowseMode) {
    TTables t;
    TClientDataSet& sites = t.WebSiteClientDataSet;
    AddSite(t, "a");
    AddSite(t, "b");
    EXPECT_EQ(sites.FieldByName("SiteName").AsString(), "b"); // appended record is current

    sites.First();
    sites.Append();
    sites.FieldByName("SiteName").SetAsString("c");
    sites.Cancel(); // back to the record current before
    EXPECT_EQ(sites.FieldByName("SiteName").AsString(), "a");
    EXPECT_EQ(sites.RecordCount(), 2);

    sites.Edit();
    sites.FieldByName("SiteName").SetAsString("a2");
    sites.Cancel();
    EXPECT_EQ(sites.FieldByName("SiteName").AsString(), "a");

    sites.Edit();
    sites.FieldByName("SiteName").SetAsString("a3");
    sites.Next(); // moving on posts a changed record
    EXPECT_EQ(Column(sites, "SiteName"), (Strings{"a3", "b"}));

    sites.Append(); // ...and drops an untouched one
    sites.First();
    EXPECT_EQ(sites.RecordCount(), 2);
}

// Delete makes the next record current, or the previous one when the last goes, and Eof is then
// true. An empty table has RecNo -1 and null fields, and Delete on it does nothing.
TEST(TableEditing, DeleteMakesTheNeighbourCurrent) {
    TTables t;
    TClientDataSet& sites = t.WebSiteClientDataSet;
    for (const char* s : {"a", "b", "c"})
        AddSite(t, s);
    ASSERT_TRUE(sites.Locate("SiteName", {"b"}));
    sites.Delete();
    EXPECT_EQ(sites.FieldByName("SiteName").AsString(), "c"); // the next one
    EXPECT_FALSE(sites.Eof());
    sites.Delete();
    EXPECT_EQ(sites.FieldByName("SiteName").AsString(), "a"); // the previous one at the end
    EXPECT_TRUE(sites.Eof());
    sites.Delete();
    EXPECT_EQ(sites.RecordCount(), 0); // none
    EXPECT_EQ(sites.RecNo(), -1);
    EXPECT_TRUE(sites.FieldByName("SiteName").IsNull());
    sites.Delete(); // nothing to delete
    EXPECT_TRUE(sites.Eof());
}

// After Delete the current record moves to a neighbour, so calling Next would skip one; starting
// again from First visits every record. The filter leaves a.com's two Web/rock rows, both with a
// positive Position, so both go, while b.com's three stay.
TEST_F(RankingTables, DeletingWhileWalkingThePairFilterVisitsEveryRecord) {
    // The bookkeeping pattern: delete matching records and start over from the first.
    cache.SetFilter(PairFilter("Web", "rock"));
    cache.SetFiltered(true);
    t.WebSiteClientDataSet.First();
    ASSERT_EQ(cache.RecordCount(), 2);
    cache.First();
    while (!cache.Eof()) {
        if (cache.FieldByName("Position").AsInteger() > 0) {
            cache.Delete();
            cache.First();
        } else {
            cache.Next();
        }
    }
    EXPECT_EQ(cache.RecordCount(), 0);
    cache.SetFiltered(false);
    t.WebSiteClientDataSet.Last();
    EXPECT_EQ(cache.RecordCount(), 3); // b.com untouched
}

TEST_F(RankingTables, RowsAreReachableByPosition) {
    ASSERT_EQ(cache.RecordCount(), 3);
    // Rows follow the sort order: row 0 is the Alpha ranking, and row 1 is o'neil, whose Position
    // 7 reads as the text "7".
    EXPECT_EQ(cache.TextAt(0, cache.FindFieldIndex("url")), "http://b.com/z");
    EXPECT_EQ(cache.TextAt(1, cache.FindFieldIndex("Position")), "7");
    cache.MoveTo(2);
    EXPECT_EQ(cache.RecNo(), 2);
    EXPECT_EQ(cache.FieldByName("url").AsString(), "http://b.com/1");
    // Positions run from 0 to RecordCount() - 1; anything outside throws.
    EXPECT_THROW(cache.MoveTo(3), TableError);
    EXPECT_THROW(cache.ValueAt(-1, 0), TableError);
}

// DisableControls nests, so each call needs a matching EnableControls, and observers hear "off"
// and "on" only at the outer switch. While disabled, neither AfterScroll nor the observer fires
// for appends or posts. Once enabled, First fires even when the record stays put, Next at the end
// fires nothing, and Append fires while SENAME is still empty. A removed observer hears nothing
// more, not even from Cancel.
TEST(TableControls, AfterScrollAndObserversRespectDisabledControls) {
    struct Recorder : TTableObserver {
        std::vector<std::string> events;
        void DataChanged(TClientDataSet&) override { events.push_back("data"); }
        void CurrentMoved(TClientDataSet&) override { events.push_back("moved"); }
        void ControlsSwitched(TClientDataSet&, bool on) override {
            events.push_back(on ? "on" : "off");
        }
    } recorder;
    TTables t;
    TClientDataSet& res = t.ResClientDataSet;
    Strings scrolled;
    res.AfterScroll = [&](TClientDataSet& table) {
        scrolled.push_back(table.FieldByName("SENAME").AsString());
    };
    res.AddObserver(&recorder);

    res.DisableControls();
    res.DisableControls();
    EXPECT_TRUE(res.ControlsDisabled());
    for (const char* engine : {"Web", "Alpha"}) {
        res.Append();
        res.FieldByName("SENAME").SetAsString(engine);
        res.Post();
    }
    res.EnableControls();
    EXPECT_TRUE(res.ControlsDisabled()); // nested: still off
    res.EnableControls();
    EXPECT_FALSE(res.ControlsDisabled());
    EXPECT_TRUE(scrolled.empty());
    EXPECT_EQ(recorder.events, (Strings{"off", "on"}));

    recorder.events.clear();
    res.First(); // from Alpha to Web
    res.First(); // fires again when the record stays put
    res.Next();
    res.Next(); // at the end: no move
    EXPECT_EQ(scrolled, (Strings{"Web", "Web", "Alpha"}));
    EXPECT_EQ(recorder.events, (Strings{"moved", "moved", "moved"}));

    res.Append(); // appending moves too; the new record is still empty
    EXPECT_EQ(scrolled.back(), "");
    EXPECT_EQ(recorder.events.size(), 4u);
    res.RemoveObserver(&recorder);
    res.Cancel();
    EXPECT_EQ(recorder.events.size(), 4u);
}

// Fields keep declared order. The cache and the results share one ranking layout, with url (index
// 3) of size 250 and DTBest (index 14) a date. The seven ResMin fields are all integers, and both
// the cache and the keyword table take the site table as master.
TEST(Tables, FieldsInDeclaredOrder) {
    TTables t;
    auto names = [](const TClientDataSet& table) {
        Strings out;
        for (const FieldDef& f : table.Fields())
            out.push_back(f.name);
        return out;
    };
    const Strings ranking{"SiteName", "SENAME",       "Keyword",      "url",
                          "Position", "LastPosition", "BestPosition", "ChangePosition",
                          "Page",     "LastPage",     "BestPage",     "ChangePage",
                          "DT",       "DTLast",       "DTBest"};
    EXPECT_EQ(names(t.WebSiteClientDataSet), (Strings{"SiteName"}));
    EXPECT_EQ(names(t.WordClientDataSet),
              (Strings{"SiteName", "Word1", "Word2", "Word3", "Word4"}));
    // The first four as in every "SE.cds"; the optional ones after them.
    EXPECT_EQ(names(t.SE_ClientDataSet),
              (Strings{"SENAME", "MainURL", "SearchURL", "SearchMask", "NextForm", "NoResults",
                       "ResultLink", "LinkDecode", "LastPage", "PageSize"}));
    EXPECT_EQ(names(t.SECacheClientDataSet), ranking);
    EXPECT_EQ(names(t.ResClientDataSet), ranking);
    EXPECT_EQ(names(t.ResMinClientDataSet).size(), 7u);
    EXPECT_TRUE(std::all_of(t.ResMinClientDataSet.Fields().begin(),
                            t.ResMinClientDataSet.Fields().end(),
                            [](const FieldDef& f) { return f.type == FieldType::Integer; }));
    EXPECT_EQ(t.SECacheClientDataSet.Fields()[3].size, 250);
    EXPECT_EQ(t.SECacheClientDataSet.Fields()[14].type, FieldType::Date);
    EXPECT_EQ(t.SECacheClientDataSet.Master(), &t.WebSiteClientDataSet);
    EXPECT_EQ(t.WordClientDataSet.Master(), &t.WebSiteClientDataSet);
}
