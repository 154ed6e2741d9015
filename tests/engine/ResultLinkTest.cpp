/*
 * Tests the functions that pull a result's address out of a snippet of search-result markup and
 * turn addresses into root, host and site keys. ExtractFirstUrl is checked three ways: against a
 * fixed table, against a reference that runs two case-blind patterns through TRegExpr on tricky
 * and random texts, and for speed on very long words. ExtractResultLink, GetSiteRoot, GetHostKey,
 * GetSiteKey and IsSiteLink are each pinned by a table of inputs and expected outputs.
 */
#include "engine/ResultLink.h"

#include "engine/TRegExpr.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <utility>

using namespace quorvia;

using Cases = std::vector<std::pair<std::string, std::string>>;

TEST(ResultLink, ExtractFirstUrl) {
    const Cases cases = {
        {"<a>sh<b>op</b>.example.com/page</a>", "http://shop.example.com/page"},
        {"<B>HTTP://WWW.EXAMPLE.COM/A</B>", "HTTP://WWW.EXAMPLE.COM/A"},
        {"example.com&nbsp;-&nbsp;12k", "http://example.com-12k"},
        {"x &NBSP;y", ""},
        {"https://secure.example.com/a then http://plain.example.org/b",
         "http://plain.example.org/b"},
        {"only https://secure.example.com/a", "http://secure.example.com/a"},
        {"http://host.example.com:8080/x", "http://host.example.com"},
        {"\"http://host.example.com/\"", "http://host.example.com"},
        {"\"http://host.example.com/dir/\"", "http://host.example.com/dir/"},
        {"ftp://files.example.net/pub/a~b.txt#frag", "ftp://files.example.net/pub/a~b.txt"},
        {"see index.html", "http://index.html"},
        {"http://localhost/x", ""},
        {"no dotted word here", ""},
        {"", ""},
    };
    // The input is streamed into the failure message, so a failing row names itself.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ExtractFirstUrl(text), expected) << text;
}

namespace {

// The two address patterns ExtractFirstUrl stands for, as the engine's matcher runs them.
const char* const kAbsoluteAddress =
    "(?i)(FTP|HTTP)://([_a-z\\d\\-]+(\\.[_a-z\\d\\-]+)+)((/[_a-z\\?\\=\\%\\&\\d\\-\\\\\\./~]+)+)*";
const char* const kBareDomain =
    "(?i)([_a-z\\d\\-]+(\\.[_a-z\\d\\-]+)+)((/[_a-z\\?\\=\\%\\&\\d\\-\\\\\\./~]+)+)*";

// Drops each case-blind occurrence of what in one left-to-right pass. Text that a removal brings
// together is not looked at again. For example, "<<b>b>a.b" loses only its inner "<b>" and becomes
// "<b>a.b".
std::string Removed(std::string_view text, std::string_view what) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // Near the end, substr gives fewer characters than what, so the comparison fails and the
        // character is copied.
        if (EqualsIgnoreAsciiCase(text.substr(i, what.size()), what))
            i += what.size();
        else
            out += text[i++];
    }
    return out;
}

// The reference answer, and whether it came from the absolute pattern. The random test counts hits
// of each kind.
struct TFound {
    std::string address;
    bool absolute = false;
};

TFound ByPatterns(std::string_view text) {
    // The three removals run in this order, each as a single pass, so "&nb&nbsp;sp;a.b" still
    // holds "&nbsp;" afterwards.
    const std::string cleaned = Removed(Removed(Removed(text, "<b>"), "</b>"), "&nbsp;");
    TRegExpr absolute(kAbsoluteAddress);
    if (absolute.FindFirst(cleaned))
        return {absolute.Match(0), true};
    TRegExpr bare(kBareDomain);
    if (bare.FindFirst(cleaned))
        return {"http://" + bare.Match(0)};
    // No match of either pattern gives an empty address with absolute false.
    return {};
}

} // namespace

// The scan gives exactly what the leftmost, greedy, case-blind patterns give.
TEST(ResultLink, ExtractFirstUrlFindsWhatThePatternsFind) {
    // NUL pieces check that the text is never cut short at a zero byte.
    const std::string nul(1, '\0');
    const std::vector<std::string> tricky = {
        "http://a.b",
        "HTTP://A.B/C",
        "fTp://x.y/",
        "https://a.b/x",
        "http://a",
        "http://a./x",
        "http://.a.b",
        "http://a..b",
        "http://a.b..c/d",
        "http://a.b/",
        "http://a.b//",
        "http://a.b/./",
        "http://a.b/?q=1&r=%20#f",
        "http://a.b\\c",
        "http://a.b/\\c",
        "http://a-b_c.d-e/~u",
        "http:/a.b",
        "http//a.b",
        "httphttp://a.b",
        "hhttp://a.b",
        "http://http://a.b",
        "http://a.b:80/x",
        "x http://a b.c",
        "a.b then http://c.d/e",
        "-.-",
        "_._",
        "a.-",
        ".a.b",
        "a.b.",
        "a. b.c",
        "1.2.3.4/x",
        "caf\xC3\xA9.com/x",
        "\xC3\xA9.fr",
        "a.b" + nul + "http://c.d",
        nul + "a.b",
        "http://a" + nul + ".b",
        "<b>http</b>://a.b",
        "a<B>.</B>b",
        "a&nbsp;.&NBSP;b",
        "<<b>b>a.b",
        "&nb&nbsp;sp;a.b",
        "http://a.b/<b>c</b>d",
        "http://a.b/&amp;c",
        "a.b/c d.e/f",
        "http://a.b/c:d",
        "http://a.b/c+d",
        "aaa bbb.c/d/e?f",
        "ftp://-.-/-",
        "http://a.b/" + nul + "c",
    };
    for (const std::string& text : tricky)
        EXPECT_EQ(ExtractFirstUrl(text), ByPatterns(text).address) << text;

    // Random texts of pieces that begin, end or break an address.
    const std::vector<std::string> pieces = {
        "http://", "HTTP://w", "fTp://x", "https://", "http:/",   "a",  "Bc", "7",
        "_",       "-",        ".",       ".",        ".",        "..", "/",  "/",
        "//",      "ex",       "ample",   "www",      "com",      "x9", ":",  "?",
        "=",       "%",        "&",       "\\",       "~",        " ",  "\"", "<b>",
        "</B>",    "&nbsp;",   "<",       "b>",       "\xC3\xA9", "#",  "+",  nul};
    std::mt19937 random(20261213);
    int absolute = 0, bare = 0;
    // The seed is fixed, so any failing text recurs on every run.
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        // Each text is built from 0 to 23 pieces.
        for (std::uint32_t count = random() % 24; count > 0; --count)
            text += pieces[random() % pieces.size()];
        const TFound expected = ByPatterns(text);
        // ASSERT stops at the first mismatch, so one broken case does not flood the output with
        // thousands of failures.
        ASSERT_EQ(ExtractFirstUrl(text), expected.address) << text;
        (expected.absolute ? absolute : bare) += !expected.address.empty();
    }
    // The pieces do make addresses of both kinds.
    EXPECT_GT(absolute, 200);
    // More than 200 of the 20,000 texts must yield each kind of address, so both branches of the
    // reference are exercised.
    EXPECT_GT(bare, 200);
}

// A backtracking search tries every start within a long word again: a word of 30,000 letters
// before the address used the matcher's whole step budget and hid the address.
TEST(ResultLink, ALongWordBeforeTheAddressStillYieldsIt) {
    // Both sizes must meet the same 50 ms bound, ten times the length apart.
    for (const std::size_t letters : {30'000u, 300'000u}) {
        const std::string word(letters, 'a');
        const Cases cases = {
            {word + " https://www.example.com/page", "http://www.example.com/page"},
            {word + " http://www.example.com/page", "http://www.example.com/page"},
            {word + "http://www.example.com/page", "http://www.example.com/page"},
            {"\">" + word + "</a><cite>www.example.com/<b>page</b></cite>",
             "http://www.example.com/page"},
            {word + "." + word + "/x", "http://" + word + "." + word + "/x"},
        };
        for (const auto& [snippet, expected] : cases) {
            auto fastest = std::chrono::steady_clock::duration::max();
            std::string link;
            // The minimum of three runs is what gets compared, so one slow run caused by other
            // load does not fail the test.
            for (int run = 0; run < 3; ++run) { // the best of three, for a busy machine
                const auto start = std::chrono::steady_clock::now();
                link = ExtractResultLink(snippet);
                fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
            }
            EXPECT_EQ(link, expected) << letters;
            EXPECT_LT(fastest, std::chrono::milliseconds(50)) << letters;
        }
    }
}

TEST(ResultLink, ExtractResultLink) {
    const Cases cases = {
        {"", ""},
        {"shop.example.com/ more", "http://shop.example.com"},
        {"http://shop.example.com/dir/\"", "http://shop.example.com/dir"},
        {"HTTP://Shop.Example.com/Dir/x", "HTTP://Shop.Example.com/Dir/x"},
        {"\">Title</a><cite>http://a.example.org/p.html</cite>", "http://a.example.org/p.html"},
        {"https://secure.example.com/login\"", "http://secure.example.com/login"},
    };
    for (const auto& [snippet, expected] : cases)
        EXPECT_EQ(ExtractResultLink(snippet), expected) << snippet;
}

// An address without a path gains a closing '/', and the empty address gives "/". Any scheme that
// is present stays in front.
TEST(ResultLink, GetSiteRoot) {
    const Cases cases = {
        {"http://example.com/dir/page.html", "http://example.com/"},
        {"http://example.com", "http://example.com/"},
        {"example.com/dir/", "example.com/"},
        {"example.com:8080/x", "example.com:8080/"},
        {"/dir/page", "/dir/"},
        {"http:/example.com/x", "http:/example.com/"},
        {"a//b/c", "a/"},
        {"", "/"},
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(GetSiteRoot(address), expected) << address;
}

TEST(ResultLink, GetHostKey) {
    const Cases cases = {
        {"http://EXAMPLE.COM/", "www.example.com"},
        {"WWW.EXAMPLE.COM", "www.example.com"},
        {"ftp://example.com/", "www.example.com"},
        {"http://www.example.com/dir/", "www.example.com/dir"},
        {"http://example.com//", "www.example.com/"},
        {"http://http://example.com", "www.http://example.com"},
        {"", "www."},
        // A host in its own script compares in punycode; the path stays as it is.
        {"https://BÜCHER.de/Größe/", "www.xn--bcher-kva.de/größe"},
        {"www.bücher.de:8080", "www.xn--bcher-kva.de:8080"},
        {"http://bü cher.de/", "www.bü cher.de"}, // no international name: kept
        {"http://example.com/größe", "www.example.com/größe"},
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(GetHostKey(address), expected) << address;
}

TEST(ResultLink, GetSiteKey) {
    const Cases cases = {
        {"example.com", "www.example.com"},
        {"example.com/", "www.example.com"},
        {"http://www.example.com/dir/page.html", "www.example.com"},
        {"ftp://EXAMPLE.COM", "www.example.com"},
        {"shop.example.com", "www.shop.example.com"},
        {"example.com:8080", "www.example.com:8080"},
        {"", "www."},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(GetSiteKey(name), expected) << name;
}

// The rows show that two hosts match only when their whole keys are equal. A subdomain, a longer
// suffix or a port breaks the match. A path given with the site is ignored, and a Unicode host
// equals its punycode form.
TEST(ResultLink, IsSiteLink) {
    struct Case {
        std::string site, link;
        // The expected answer of IsSiteLink(site, link).
        bool same;
    };
    const Case cases[] = {
        {"example.com", "http://WWW.EXAMPLE.COM/Page", true},
        {"http://www.example.com/only/here/", "http://example.com/elsewhere", true},
        {"EXAMPLE.com/", "ftp://www.example.com", true},
        {"example.com", "http://shop.example.com/", false},
        {"shop.example.com", "http://example.com/", false},
        {"example.com", "http://example.com.au/", false},
        {"example.com:8080", "http://example.com/x", false},
        {"example.com", "http://other.org/", false},
        {"", "http://example.com", false},
        {"bücher.de", "https://xn--bcher-kva.de/x", true},
        {"www.bücher.de", "https://xn--bcher-kva.de/x", true},
        {"xn--bcher-kva.de", "https://www.Bücher.de/schuhe-größe-42.html", true},
        {"http://пример.рф/", "http://xn--e1afmkfd.xn--p1ai/", true},
        {"bücher.de", "http://bucher.de/", false},
        {"bücher.de", "http://shop.xn--bcher-kva.de/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSiteLink(c.site, c.link), c.same) << c.site << " / " << c.link;
}
