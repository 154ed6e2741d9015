/*
 * Checks that plain-text engine definitions are read into records, and that faulty ones are
 * refused with a message naming the source and the line. It then checks CheckResultPage on small
 * pages. ParseEngineSource turns "Field: value" lines into engines separated by blank lines.
 * CheckResultPage splits a page at each match of the result pattern, takes each address from the
 * snippet or from a decoded title link, and reads the next page from the next-page pattern.
 */
#include "engine/EngineSource.h"
#include "engine/LinkDecoding.h"
#include "engine/ResultPageCheck.h"

#include <gtest/gtest.h>

using namespace quorvia;

// Field names match in any letter case ("searchurl" fills SearchURL), and both CRLF and LF endings
// work. A line that starts with "#" is skipped, and any run of blank lines closes the current
// engine.
TEST(EngineSource, ReadsBlocksWithValuesAsWritten) {
    const auto engines =
        ParseEngineSource("# comment\r\n"
                          "SENAME: One\r\n"
                          "searchurl: http://a\",\"/s?q=@@@\",\"<a href=\"(x)\": \n"
                          "\n\n"
                          "SearchMask: <li># not a comment\n"
                          "SENAME: Two",
                          "t.txt");
    ASSERT_EQ(engines.size(), 2u);
    EXPECT_EQ(engines[0].SENAME, "One");
    // The value is everything after ": ", kept as written, with its quotes, colons and trailing
    // space.
    EXPECT_EQ(engines[0].SearchURL, "http://a\",\"/s?q=@@@\",\"<a href=\"(x)\": ");
    // A field that the block never gives reads as an empty string.
    EXPECT_EQ(engines[0].SearchMask, "");
    EXPECT_EQ(engines[1].SENAME, "Two");
    // Only a "#" at the start of a line marks a comment; here the "#" is part of the value.
    EXPECT_EQ(engines[1].SearchMask, "<li># not a comment");
}

TEST(EngineSource, RejectsWhatWouldShipABrokenEngine) {
    const std::pair<const char*, const char*> cases[] = {
        {"SENAME: A\nSearchMsk: <li>\n", "t.txt:2: unknown field \"SearchMsk\""},
        {"SENAME: A\nSearchMask:<li>\n", "t.txt:2: expected \"Field: value\""},
        {"SENAME: A\nSENAME: B\n",
         "t.txt:2: field SENAME given twice (a blank line ends an engine)"},
        {"SENAME: A\n\nMainURL: http://b/\n", "t.txt:3: engine without SENAME"},
        {"SENAME: A\nLinkDecode: entities param\n",
         "t.txt:2: the link decoding step \"param\" needs its argument, as in \"param:u\""},
        {"SENAME: A\nPageSize: ten\n", "t.txt:2: PageSize must be a number from 1 to 1000, not "
                                       "\"ten\""},
        {"SENAME: A\nPageSize: 0\n", "t.txt:2: PageSize must be a number from 1 to 1000, not "
                                     "\"0\""},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseEngineSource(text, "t.txt");
            // Reached only if the text was accepted, which fails the case.
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    // A file that cannot be opened also throws std::runtime_error.
    EXPECT_THROW(ReadEngineSource("/nonexistent/engine.txt"), std::runtime_error);
}

// The fourth DefinitionParts field marks where each result starts. A snippet runs from the end of
// that match to the start of the next one, and the last snippet runs to the end of the page. Here
// "<li>" at 0 gives the snippet at 4..15, "a.example/x ", and the next "<li>" at 16 gives
// snippetStart 20.
TEST(ResultPageCheck, CutsEachSnippetAtTheNextResult) {
    const DefinitionParts parts{"http://e", "", "<a class=\"n\" href=\"([^\"]+)\"", "<li>"};
    const TPageCheck check = CheckResultPage(
        parts, "<li>a.example/x <li>no address here<li>b.example <a class=\"n\" href=\"/p2\">");
    ASSERT_EQ(check.results.size(), 3u);
    EXPECT_EQ(check.results[0].snippet, "a.example/x ");
    EXPECT_EQ(check.results[0].link, "http://a.example/x");
    EXPECT_EQ(check.results[1].snippetStart, 20u);
    EXPECT_EQ(check.results[1].link, ""); // counted all the same
    // Positions count from 1.
    EXPECT_EQ(check.results[2].position, 3);
    EXPECT_EQ(check.results[2].link, "http://b.example");
    EXPECT_EQ(check.next, GetRequest("http://e/p2"));

    EXPECT_TRUE(CheckResultPage(parts, "<p>nothing</p>").results.empty());
    EXPECT_THROW(CheckResultPage({"", "", "x", ""}, "page"), std::exception); // empty pattern
}

// A title link's address, from the last group of the ResultLink pattern that took part; the
// snippet's address where the title link gives none.
TEST(ResultPageCheck, TakesTheLinkFromTheTitleWhereTheDefinitionSaysSo) {
    DefinitionParts parts{"http://e", "", "(?#none)\\Z.", "<li>"};
    parts.resultLinkPattern = "<h2><a href=\"([^\"]*)\"|<a href=\"([^\"]*)\"><h2>";
    // The steps run left to right: undo character references, take the value of parameter u, then
    // base64url-decode what follows the prefix a1.
    parts.linkDecoding = ParseLinkDecoding("entities param:u base64url:a1");
    const TPageCheck check = CheckResultPage(
        parts, "<li>shown.example <h2><a href=\"/ck?x=1&amp;u=a1aHR0cHM6Ly9zaXRlLmV4YW1wbGUvYQ\">"
               "<li><a href=\"https://site.example/b/?u=a1zz&amp;v=2\"><h2>B</h2></a>"
               "<li>shown.example/c <h2><a href=\"javascript:go()\">"
               "<li>no title link at all, other.example");
    ASSERT_EQ(check.results.size(), 4u);
    // The group of the first alternative gives the href, and "&amp;" becomes "&" before parameter
    // u is read and decoded.
    EXPECT_EQ(check.results[0].link, "https://site.example/a");
    // Its own "u" parameter is no redirect: the href as written.
    EXPECT_EQ(check.results[1].link, "https://site.example/b/?u=a1zz&v=2");
    // A javascript: href gives no address, so the snippet's "shown.example/c" is used instead.
    EXPECT_EQ(check.results[2].link, "http://shown.example/c");
    EXPECT_EQ(check.results[3].link, "http://other.example");
}
