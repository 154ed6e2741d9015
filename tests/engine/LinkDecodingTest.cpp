// The real address of a result from its title link: the decoding steps a definition names, and
// the address a ranking record keeps.

#include "engine/LinkDecoding.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quorvia;

// Each case decodes the captured href with the named steps and then reduces it with ResultAddress.
// The expected value therefore also shows that trimming, such as the dropped trailing slash.
TEST(LinkDecoding, StepsUndoTheEnginesRedirects) {
    struct TCase {
        const char* what;
        std::string steps;
        std::string captured;
        std::string address; // ResultAddress of the decoded link
    };
    // base64url accepts "=" padding and the "-" and "_" alphabet. segment:RU takes the path
    // segment after "RU=" up to the next "/" and percent-decodes it. A step that finds nothing to
    // act on leaves the link unchanged.
    const std::vector<TCase> cases = {
        {"a click redirect with the address in base64url after a1", "entities param:u base64url:a1",
         "https://www.bing.example/ck/a?!&amp;&amp;p=9f&amp;u="
         "a1aHR0cHM6Ly93d3cuc2l0ZS5leGFtcGxlL3Nob2VzLz9jb2xvdXI9cmVk&amp;ntb=1",
         "https://www.site.example/shoes/?colour=red"},
        {"base64url with padding and the other alphabet", "base64url:a1",
         "a1aHR0cDovL3NpdGUuZXhhbXBsZS8-fg==", "http://site.example/>~"},
        {"a path segment, escaped", "entities segment:RU",
         "https://r.search.example/_ylt=Aw;_ylu=Y2/RV=2/RE=17/RO=10/"
         "RU=https%3a%2f%2fwww.site.example%2fen%2fguide%2f/RK=2/RS=bX-",
         "https://www.site.example/en/guide"},
        {"a query parameter, escaped", "entities param:uddg",
         "//duckduckgo.example/l/?uddg=https%3A%2F%2Fsite.example%2Fa%3Fb%3D1%26c%3D2&amp;rut=ab",
         "https://site.example/a?b=1&c=2"},
        {"a direct link passes every step", "entities param:u base64url:a1",
         "https://www.site.example/page.html", "https://www.site.example/page.html"},
        {"percent on its own", "percent", "https://site.example/a%20b", "https://site.example/a"},
        {"no steps", "", "https://site.example/x/", "https://site.example/x"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // In the percent case the decoded space ends the address, so "a%20b" gives ".../a".
        EXPECT_EQ(ResultAddress(DecodeLink(c.captured, ParseLinkDecoding(c.steps))), c.address);
    }
}

// ResultAddress drops the fragment and a trailing slash, trims surrounding spaces, and keeps the
// letter case of the scheme and host. Escaped UTF-8 is turned into its characters, while %2F, %20
// and incomplete sequences stay escaped. Anything without a scheme and a host, such as a relative
// or javascript: link, gives an empty string.
TEST(LinkDecoding, TheAddressKeepsSchemePathQueryAndEveryCharacter) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://Site.example/A/b?q=1&r=2#part", "https://Site.example/A/b?q=1&r=2"},
        {"HTTP://site.example/", "HTTP://site.example"},
        {"  https://site.example/x  ", "https://site.example/x"},
        // Escaped UTF-8 becomes the characters; other escapes and broken sequences stay.
        {"https://site.example/shoes-%F0%9F%91%9F-gr%C3%B6%C3%9Fe.html?a=%2F%20",
         "https://site.example/shoes-\xF0\x9F\x91\x9F-gr\xC3\xB6\xC3\x9F"
         "e.html?a=%2F%20"},
        {"https://site.example/%C3x%FF%E2%82", "https://site.example/%C3x%FF%E2%82"},
        {"https://site.example/gr\xC3\xB6\xC3\x9F"
         "e",
         "https://site.example/gr\xC3\xB6\xC3\x9F"
         "e"},
        {"/search?q=relative", ""},
        {"javascript:void(0)", ""},
        {"https://", ""},
        {"https:///path", ""},
        {"", ""},
    };
    for (const auto& [link, address] : cases)
        EXPECT_EQ(ResultAddress(link), address) << link;
}

// Steps are split on any whitespace, tabs included. Each bad case is an unknown name, a step that
// lacks its argument or has an empty one, or percent given an argument it does not take. Every
// such message mentions "link decoding step".
TEST(LinkDecoding, UnknownStepsAreNamed) {
    EXPECT_EQ(ParseLinkDecoding("  entities\tparam:u  ").size(), 2u);
    for (const char* bad : {"entity", "param", "param:", "segment", "percent:x", "base64url"}) {
        try {
            ParseLinkDecoding(bad);
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("link decoding step"), std::string::npos)
                << e.what();
        }
    }
}
