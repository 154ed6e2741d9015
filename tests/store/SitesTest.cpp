/*
 * Checks the site helpers (adding, checking and deleting sites, choosing one in a selector, typing
 * keywords) against a fresh TTables for each test. Sites are added through AddSite and results are
 * read back from the site and keyword data sets, where the keyword table follows whichever site is
 * current. The selector tests fix how a typed or picked name becomes the current record. The
 * keyword tests fix when a keyword record is created and when text typed but not yet posted is
 * stored.
 */
#include "store/Sites.h"
#include "store/Tables.h"

#include "support/RankingRecords.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace quorvia;
using quorvia::testing::AppendRanking;

namespace {

// sites and words are declared after tables, so they bind to a data set that is already built;
// placing them above tables would bind them to members not yet constructed.
class SitesTest : public ::testing::Test {
protected:
    // Name of the current site record, read through its SiteName field.
    std::string Current() { return sites.FieldByName("SiteName").AsString(); }
    // Loops until DeleteCurrentSite returns false, which DeleteMovesToTheNeighbour shows happens
    // once the table is empty; the empty body is all it needs.
    void EmptySites() {
        while (DeleteCurrentSite(sites)) {
        }
    }
    void Add(std::initializer_list<const char*> names) {
        for (const char* name : names)
            AddSite(sites, name);
    }
    // Types into one keyword box and finishes the edit so the text is stored; a failed ASSERT
    // returns only from this helper, and the calling test goes on.
    void StoreKeyword(std::size_t box, const char* text) {
        ASSERT_TRUE(TypeKeyword(words, box, text));
        FinishKeywordEdit(words);
    }

    TTables tables;
    TClientDataSet& sites = tables.WebSiteClientDataSet;
    TClientDataSet& words = tables.WordClientDataSet;
};

// Duplicates are judged by exact bytes, so a case change or a leading blank makes a new site,
// while an empty name is refused. Adding a name that is already there returns false but makes that
// record current.
TEST_F(SitesTest, AddKeepsTextExactlyAndNeverDuplicates) {
    EXPECT_TRUE(AddSite(sites, "example.com"));
    EXPECT_TRUE(AddSite(sites, "Example.com"));  // differs in case: a second site
    EXPECT_TRUE(AddSite(sites, " example.com")); // a leading blank is kept
    EXPECT_TRUE(AddSite(sites, "other.org"));
    EXPECT_FALSE(AddSite(sites, ""));
    // Records keep adding order.
    EXPECT_EQ(SiteNames(sites), (std::vector<std::string>{"example.com", "Example.com",
                                                          " example.com", "other.org"}));
    EXPECT_EQ(Current(), "other.org"); // the added one is current

    EXPECT_FALSE(AddSite(sites, "Example.com")); // already there: selected, nothing added
    EXPECT_EQ(Current(), "Example.com");
    // The refused duplicate left the count at four.
    EXPECT_EQ(sites.RecordCount(), 4);
}

// Each case pairs a name with a word expected in SiteNameProblem's message, or with an empty
// string when the name must pass. at250 is 246 letters plus ".com", which is 250 characters and
// the longest accepted; one more letter gives 251 and the message quoting both counts. umlauts250
// also has 250 characters but 253 bytes, because each ü takes two bytes in UTF-8, so the limit
// counts characters, not bytes.
TEST_F(SitesTest, ANameThatCannotBeASiteIsRefusedWithItsReason) {
    const std::string at250 = std::string(246, 'a') + ".com";
    const std::string umlauts250 = std::string(246, 'a') + ".üüü"; // 250 letters, 253 bytes
    const struct {
        std::string name;
        const char* problem; // a word of the message; empty: accepted
    } cases[] = {
        {"example.com", ""},
        {"http://www.Example.com/shop/", ""},
        {"bücher.de", ""},
        {"example.com:8080", ""},
        {at250, ""},
        {umlauts250, ""},
        {"", ""}, // passed over by "Add" as before
        {"my shop.com", "blank"},
        {" example.com", "blank"},
        {"example.com\t", "blank"},
        {"localhost", "no dot"},
        {"http://intranet/page.html", "no dot"},
        {"example.", "no dot"},
        {".com", "no dot"},
        {at250 + "x", "at most 250 characters; this one has 251"},
    };
    for (const auto& c : cases) {
        const std::string problem = SiteNameProblem(sites, c.name);
        // An empty expectation means no problem may be reported; otherwise the expected word only
        // has to appear somewhere in the message.
        if (*c.problem == '\0')
            EXPECT_EQ(problem, "") << c.name;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
    }
}

// AddSite cuts the 300 letters to 250. longName + "b" is cut to the same 250 letters, so it counts
// as a duplicate and the table keeps one record.
TEST_F(SitesTest, OverLongNameIsCutAndNotAddedTwice) {
    const std::string longName(300, 'a');
    EXPECT_TRUE(AddSite(sites, longName));
    EXPECT_EQ(Current(), std::string(250, 'a'));
    EXPECT_FALSE(AddSite(sites, longName + "b"));
    EXPECT_EQ(sites.RecordCount(), 1);
}

TEST_F(SitesTest, DeleteMovesToTheNeighbour) {
    Add({"a.com", "b.com", "c.com"});
    // MoveTo takes a zero-based position, so b.com, the middle of three, becomes current.
    sites.MoveTo(1);
    EXPECT_TRUE(DeleteCurrentSite(sites));
    EXPECT_EQ(Current(), "c.com"); // the following one
    EXPECT_TRUE(DeleteCurrentSite(sites));
    EXPECT_EQ(Current(), "a.com"); // the last was deleted: the preceding one
    EXPECT_TRUE(DeleteCurrentSite(sites));
    EXPECT_TRUE(sites.IsEmpty());
    // With the table empty there is nothing to delete and the call reports false.
    EXPECT_FALSE(DeleteCurrentSite(sites));
    EXPECT_EQ(DeleteSiteQuestion("a.com"), "Do you want to delete 'a.com' ?");
}

// Deleting a site hides its keyword and ranking records, but the test expects them back once a
// site of that name is added again, so deletion leaves the detail records in place.
TEST_F(SitesTest, DeleteThenAddBringsKeywordsAndRankingsBack) {
    Add({"keep.com", "gone.com"});
    // Box 1 is stored in Word2, as the check below reads.
    StoreKeyword(1, "blue shoes");
    TClientDataSet& rankings = tables.SECacheClientDataSet;
    // Appended while gone.com, the last added site, is current, so the ranking belongs to
    // gone.com.
    AppendRanking(rankings, {.engine = "Web"});

    ASSERT_TRUE(DeleteCurrentSite(sites));
    EXPECT_EQ(Current(), "keep.com");
    EXPECT_TRUE(words.IsEmpty());
    EXPECT_TRUE(rankings.IsEmpty());

    ASSERT_TRUE(AddSite(sites, "gone.com"));
    ASSERT_EQ(words.RecordCount(), 1);
    EXPECT_EQ(words.FieldByName("Word2").AsString(), "blue shoes");
    EXPECT_EQ(rankings.RecordCount(), 1);
}

// A keyword record is created only when text is typed; leaving an empty box, or opening an edit
// and finishing it unchanged, writes nothing. Boxes 0 and 2 fill Word1 and Word3 of one shared
// record for the site.
TEST_F(SitesTest, KeywordRecordOnlyWhenTyped) {
    Add({"one.com"});
    FinishKeywordEdit(words); // focus left an empty box
    ASSERT_TRUE(BeginKeywordEdit(words));
    FinishKeywordEdit(words); // opened but not changed
    EXPECT_TRUE(words.AllRecords().empty());

    StoreKeyword(0, "red");
    StoreKeyword(2, "green");
    ASSERT_EQ(words.AllRecords().size(), 1u);
    EXPECT_EQ(words.FieldByName("SiteName").AsString(), "one.com");
    EXPECT_EQ(words.FieldByName("Word1").AsString(), "red");
    EXPECT_EQ(words.FieldByName("Word3").AsString(), "green");
    // Word1 keeps its declared size of 50.
    EXPECT_EQ(words.FieldByName("Word1").Size(), 50);

    // Deletes through the data set directly; with one site this leaves no current site.
    tables.WebSiteClientDataSet.Delete();
    EXPECT_FALSE(BeginKeywordEdit(words)); // no site: nothing to type for
    EXPECT_EQ(words.State(), TableState::Browse);
}

// SelectSite prefers a record whose name matches exactly and otherwise takes the first match in
// record order that ignores case. "SHOP.COM" matches nothing exactly, so record 0 "Shop.com" wins,
// while "shop.com" matches record 1 exactly. A miss returns false and leaves the current record
// where it was.
TEST_F(SitesTest, SelectorChoosesTheExactNameElseTheFirstIgnoringCase) {
    Add({"Shop.com", "shop.com", "other.org"});
    EXPECT_TRUE(SelectSite(sites, "SHOP.COM"));
    EXPECT_EQ(sites.RecNo(), 0);
    EXPECT_TRUE(SelectSite(sites, "shop.com")); // the case variant picked, not the first one
    EXPECT_EQ(sites.RecNo(), 1);
    EXPECT_TRUE(SelectSite(sites, "other.org"));
    EXPECT_EQ(sites.RecNo(), 2);
    EXPECT_FALSE(SelectSite(sites, "missing.net"));
    EXPECT_EQ(sites.RecNo(), 2);
}

// A byte that is not valid UTF-8 (\xE9) takes no part in case folding: the ASCII letters around it
// still match in any case, but \xE8 does not match \xE9.
TEST_F(SitesTest, SelectorMatchesAByteThatIsNotUtf8OnlyWithItself) {
    Add({"caf\xE9.com", "other.org"});
    EXPECT_FALSE(SelectSite(sites, "caf\xE8.com"));
    EXPECT_TRUE(SelectSite(sites, "CAF\xE9.COM"));
    EXPECT_EQ(sites.RecNo(), 0);
}

// Each case starts at record 0 with the selector holding value, calls ChooseSite with wanted, and
// checks its return (whether value changed), the value left in the selector and the current
// record. For example, "OTHER.ORG" from an empty selector has no exact match, so it takes the
// case-blind match at record 2, and the selector keeps the typed spelling. A name that matches
// nothing, or an empty one, empties the selector and leaves record 0 current.
TEST_F(SitesTest, SelectorValueChanges) {
    struct Case {
        const char* what;
        std::string value;
        const char* wanted;
        bool changed;
        std::string valueAfter;
        int currentAfter;
    };
    const Case cases[] = {
        {"a pick makes that site current", "Shop.com", "other.org", true, "other.org", 2},
        {"the same value does nothing at all", "other.org", "other.org", false, "other.org", 0},
        {"a value in other case finds its site", "", "OTHER.ORG", true, "OTHER.ORG", 2},
        {"a value naming no site empties the selector", "Shop.com", "gone.net", true, "", 0},
        {"empty stays empty", "", "gone.net", false, "", 0},
        {"no site chosen", "other.org", "", true, "", 0},
    };
    Add({"Shop.com", "shop.com", "other.org"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sites.MoveTo(0);
        std::string value = c.value;
        EXPECT_EQ(ChooseSite(sites, value, c.wanted), c.changed);
        EXPECT_EQ(value, c.valueAfter);
        EXPECT_EQ(sites.RecNo(), c.currentAfter);
    }
    // ChooseSite never adds, removes or renames records.
    EXPECT_EQ(SiteNames(sites), (std::vector<std::string>{"Shop.com", "shop.com", "other.org"}));
    EXPECT_EQ(CurrentSiteName(sites), "Shop.com");
    EmptySites();
    // CurrentSiteName yields an empty string once no site is left.
    EXPECT_EQ(CurrentSiteName(sites), "");
}

// KeywordTexts shows the four boxes for the current site, including text typed but not yet posted.
// Without a site, TypeKeyword returns false and no edit is begun. Moving the site table stores the
// pending text under the site it was typed for, as moving back to record 1 shows, and the keyword
// table ends in Browse.
TEST_F(SitesTest, TypedKeywordsAreWhatTheBoxesShow) {
    EXPECT_FALSE(TypeKeyword(words, 0, "no site")); // nothing to type for
    EXPECT_EQ(words.State(), TableState::Browse);

    Add({"one.com", "two.com"});
    EXPECT_EQ(KeywordTexts(words), (std::array<std::string, 4>{}));
    ASSERT_TRUE(TypeKeyword(words, 3, "pending"));
    EXPECT_EQ(KeywordTexts(words)[3], "pending"); // shown before it is stored
    sites.MoveTo(0);                              // another site: the typed text is stored first
    EXPECT_EQ(KeywordTexts(words), (std::array<std::string, 4>{}));
    sites.MoveTo(1);
    EXPECT_EQ(KeywordTexts(words), (std::array<std::string, 4>{"", "", "", "pending"}));
    EXPECT_EQ(words.State(), TableState::Browse);
}

} // namespace
