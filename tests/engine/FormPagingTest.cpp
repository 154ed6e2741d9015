// The next-page request read from a paging form's markup, and the definitions table with its
// optional fields, old tables and the user's "engines" folder.

#include "engine/FormPaging.h"
#include "engine/EngineTable.h"
#include "engine/ResultPageCheck.h"
#include "store/Tables.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

using namespace quorvia;

// FormRequest turns a form's markup into the request it would send: the action resolved against
// the base address, whether it posts, and the encoded fields. Submit inputs, buttons and inputs
// without a name are left out. A named input with no value sends "name=", and spaces are encoded
// as "+".
TEST(FormPaging, ReadsTheRequestAFormWouldSend) {
    const struct {
        const char* what;
        const char* form;
        // The expected request is the address, true for POST, and the body, which stays empty for
        // GET.
        TPageRequest request;
    } cases[] = {
        {"a POST form: the button and nameless fields stay out, an empty value goes",
         "<form action=\"/html/\" method=\"post\">\n  <input type=\"submit\" value=\"Next\" />\n"
         "  <input type=\"hidden\" name=\"q\" value=\"red shoes\" />\n"
         "  <input name=\"s\" value=\"10\" type=\"hidden\"/><input type=\"hidden\" name=\"pl\"/>"
         "<input value=\"x\"><button type=\"submit\">Next</button></form>",
         {"https://e.example/html/", true, "q=red+shoes&s=10&pl="}},
        {"attributes in any order, either quote or none, across lines, names in any case",
         "<FORM\n  METHOD=POST\n  class='pager'\n  action = '/sp/search'\n>"
         "<INPUT\n type='hidden'\n value='2'\n NAME='page'\n/></FORM>",
         {"https://e.example/sp/search", true, "page=2"}},
        {"GET: the fields follow the address; character references decoded, then encoded",
         "<form action=\"/search?src=pager&amp;x=1\"><input type=hidden name=q "
         "value=\"caf&#233; &amp; cr&#xE8;me+\"><input type=\"checkbox\" name=\"a\" value=\"1\">"
         "<input type=\"checkbox\" name=\"b\" value=\"2\" checked><input type=radio name=r "
         "checked></form>",
         {"https://e.example/search?src=pager&x=1&q=caf%C3%A9+%26+cr%C3%A8me%2B&b=2&r=on", false,
          ""}},
        {"an absolute action is taken as it is; without a method the form goes by GET",
         "<form action=\"https://other.example/next\"><input type=\"hidden\" name=\"p\" "
         "value=\"2\"></form>",
         {"https://other.example/next?p=2", false, ""}},
    };
    for (const auto& c : cases) {
        // Names the failing case in the test output.
        SCOPED_TRACE(c.what);
        // In the GET case the fields are added to the action's own query after its "&amp;" is
        // decoded. An é is sent as its UTF-8 bytes %C3%A9, a literal "+" as %2B and "&" as %26. An
        // unchecked checkbox is left out, and a checked radio without a value sends "on".
        EXPECT_EQ(FormRequest("https://e.example", c.form), c.request);
    }
}

TEST(FormPaging, TheFirstFormThePatternFindsGivesTheRequest) {
    // The pattern needs a form whose first input has value="Next", and the lazy ".*?" stops at
    // that form's own "</form>". The page's first form fails because its only input lacks that
    // value, so the search moves on to the second form.
    TRegExpr form("<form[^>]*>\\s*<input[^>]*value=\"Next\"[^>]*>.*?</form>");
    const std::string page =
        "<form action=\"/a\"><input name=\"state\"></form>"
        "<form action=\"/html/\" method=\"post\"><input type=\"submit\" "
        "value=\"Next\"><input type=\"hidden\" name=\"s\" value=\"30\"></form>";
    // The relative action "/html/" is resolved against the base address, and the post method makes
    // the hidden field the body.
    EXPECT_EQ(NextFormRequest("https://d.example", page, form),
              (TPageRequest{"https://d.example/html/", true, "s=30"}));
    // A page without such a form gives no request.
    EXPECT_EQ(NextFormRequest("https://d.example", "<p>last page</p>", form), std::nullopt);

    // The link is preferred; the form is asked only when the definition has one.
    DefinitionParts parts{"https://d.example", "", "<a rel=\"next\" href=\"([^\"]+)\"", "<li>"};
    TRegExpr link(parts.nextPagePattern);
    // An empty pattern, paired with the still-empty nextFormPattern, is how a definition without a
    // paging form is passed.
    TRegExpr none("");
    // The page has no rel="next" link and the definition names no form, so no request is made even
    // though the matching form is present.
    EXPECT_EQ(NextPageRequest(parts, page, link, none), std::nullopt);
    // Once the definition names the form pattern, the form is used when the link is absent.
    parts.nextFormPattern = form.Expression();
    EXPECT_EQ(NextPageRequest(parts, page, link, form),
              (TPageRequest{"https://d.example/html/", true, "s=30"}));
    // When both are present the link wins and gives a GET request.
    EXPECT_EQ(NextPageRequest(parts, page + "<a rel=\"next\" href=\"/p2\">", link, form),
              GetRequest("https://d.example/p2"));
}

// A result pattern that runs on to an element of the block ('.*?<cite>') must not take the
// next block's element when a block lacks it.
TEST(ResultSteps, AMatchIsBoundedByTheStartOfTheNextResult) {
    const DefinitionParts parts{"", "", "x", "<li class=\"r\">.*?<cite>"};
    const TPageCheck check = CheckResultPage(parts, "<li class=\"r\"><cite>a.example</cite>"
                                                    "<li class=\"r\"><b>no address</b>"
                                                    "<li class=\"r\"><cite>c.example</cite>"
                                                    "<li class=\"r\"><cite>d.example</cite>");
    ASSERT_EQ(check.results.size(), 4u);
    const char* const links[] = {"http://a.example", "", "http://c.example", "http://d.example"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(check.results[i].link, links[i]) << i;
        // Only the block without "<cite>" is flagged cut. Its match stopped at the next result's
        // start instead of taking that result's "<cite>", so its link stays empty.
        EXPECT_EQ(check.results[i].cut, i == 1) << i;
    }
}

namespace {

// Binary mode writes the text without newline translation. The temporary stream is flushed and
// closed at the end of the statement.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Walks the table from First to Eof in the table's own order, which the expectations below show
// sorted by name whatever order the rows were added in.
std::vector<TEngineRecord> AllEngines(TClientDataSet& engines) {
    std::vector<TEngineRecord> all;
    for (engines.First(); !engines.Eof(); engines.Next())
        all.push_back(CurrentEngineRecord(engines));
    return all;
}

} // namespace

// "SE.cds" files written before NextForm and NoResults keep working: they load, their
// definitions read with both empty, and a repaired definition can still add them.
TEST(EngineTable, AnOlderTableLoadsAndTakesRepairsWithTheNewFields) {
    QTemporaryDir folder;
    const std::string file = folder.path().toStdString() + "/SE.cds";
    // Builds a table with only the first four fields, under the same dataset name as the
    // application's table, and saves it for loading.
    TClientDataSet old("SE_ClientDataSet",
                       {TextField("SENAME", 30), TextField("MainURL", 1000),
                        TextField("SearchURL", 1000), TextField("SearchMask", 1000)});
    for (const char* name : {"Beta", "Alpha"}) {
        old.Append();
        old.FieldByName("SENAME").SetAsString(name);
        old.FieldByName("SearchMask").SetAsString(std::string("<li>") + name);
        old.Post();
    }
    SaveDataSet(old, file);

    TTables tables;
    TClientDataSet& engines = tables.SE_ClientDataSet;
    engines.LoadFromFile(file);
    ASSERT_TRUE(engines.Locate("SENAME", {Value(std::string("Alpha"))}));
    // The record's six values are name, main address, search address, result pattern, NextForm and
    // NoResults. The two fields absent from the file read as empty.
    EXPECT_EQ(CurrentEngineRecord(engines), (TEngineRecord{"Alpha", "", "", "<li>Alpha", "", ""}));

    // "beta" matches the stored "Beta" without regard to case and replaces its values. "Gamma"
    // matches nothing and is added.
    PutEngineRecord(engines, {"beta", "https://b/", "u", "<p>", "<form>", "none"});
    PutEngineRecord(engines, {"Gamma", "https://g/", "u", "<li>", "", ""});
    // A replaced definition keeps the name's letter case, which its ranking records carry.
    EXPECT_EQ(AllEngines(engines),
              (std::vector<TEngineRecord>{{"Alpha", "", "", "<li>Alpha", "", ""},
                                          {"Beta", "https://b/", "u", "<p>", "<form>", "none"},
                                          {"Gamma", "https://g/", "u", "<li>", "", ""}}));
}

TEST(EngineTable, TheEnginesFolderAddsAndReplacesAndReportsAFileThatDoesNotParse) {
    QTemporaryDir dir;
    const std::filesystem::path folder =
        std::filesystem::path(dir.path().toStdString()) / "engines";
    TTables tables;
    TClientDataSet& engines = tables.SE_ClientDataSet;
    PutEngineRecord(engines, {"Alpha", "https://a/", "shipped", "<li>", "", ""});
    PutEngineRecord(engines, {"Beta", "https://b/", "shipped", "<li>", "", ""});
    // A missing folder is not an error: nothing is reported and the table stays as it was.
    EXPECT_TRUE(ApplyEngineFolder(engines, folder).empty()); // no folder: nothing to say

    std::filesystem::create_directory(folder);
    // Its lowercase name replaces Alpha while the stored "Alpha" spelling is kept. Fields a file
    // does not give, such as Delta's MainURL, are stored empty.
    WriteFile(folder / "alpha.txt", "# repaired\nSENAME: alpha\nMainURL: https://a/\n"
                                    "SearchURL: repaired\nSearchMask: <div>\nNextForm: <form>\n");
    // One unknown field makes the whole file unused, so Beta keeps its shipped values.
    WriteFile(folder / "beta.txt", "SENAME: Beta\nSearchURL: broken\nSearchMsk: <li>\n");
    WriteFile(folder / "delta.txt", "SENAME: Delta\nSearchURL: new\nSearchMask: <p>\n");
    // notes.md is neither applied nor reported.
    WriteFile(folder / "notes.md", "not a definition");
    const std::vector<std::string> problems = ApplyEngineFolder(engines, folder);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "The engine definitions in " + (folder / "beta.txt").string() +
                               " were not used: " + (folder / "beta.txt").string() +
                               ":3: unknown field \"SearchMsk\"");
    EXPECT_EQ(AllEngines(engines), (std::vector<TEngineRecord>{
                                       {"Alpha", "https://a/", "repaired", "<div>", "<form>", ""},
                                       {"Beta", "https://b/", "shipped", "<li>", "", ""},
                                       {"Delta", "", "new", "<p>", "", ""}}));
}
