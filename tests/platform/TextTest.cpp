/*
 * Checks the text helpers and the Date type with table-driven cases: ASCII-only lowercasing and
 * comparison, full case folding that compares undecodable bytes only as themselves, counting and
 * cutting by code point, replacing control characters with '?', strict decimal parsing into a
 * 32-bit integer, and formatting and parsing ISO dates.
 */
#include "platform/Text.h"
#include "platform/Date.h"

#include <gtest/gtest.h>

using namespace quorvia;

TEST(Text, LowerCaseTouchesOnlyAsciiLetters) {
    // Only A to Z change. The two-byte letter stays as it is, and so do '@' and '[', the bytes
    // just before 'A' and just after 'Z', which tests both ends of the range.
    EXPECT_EQ(LowerAscii("AbC-Z\xC3\x84@["), "abc-z\xC3\x84@[");
    EXPECT_TRUE(EqualsIgnoreAsciiCase("SeName", "SENAME"));
    // The ASCII variant does not fold letters outside ASCII, so this two-byte pair stays unequal
    // here, though EqualsIgnoreCase below treats it as equal.
    EXPECT_FALSE(EqualsIgnoreAsciiCase("\xC3\x84", "\xC3\xA4"));
}

TEST(Text, EqualsIgnoreCaseFoldsCharactersAndKeepsInvalidBytes) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // An invalid byte matches only the same byte. It is neither folded nor taken as the
    // replacement character, a lone lead byte does not match a full sequence, and an overlong form
    // does not equal the character it spells.
    const Case cases[] = {
        {"Motor", "mOTOR", true},
        {"G\xC3\xA4mma", "G\xC3\x84MMA", true},         // a-umlaut folds
        {"\xCE\xA3\xCE\xB1", "\xCF\x83\xCE\x91", true}, // Greek sigma and alpha
        {"Motor\xFF", "motor\xFF", true},
        {"Motor\xFF", "Motor\xFE", false},
        {"Motor\xFF", "Motor\xEF\xBF\xBD", false}, // not the replacement character
        {"\xC3", "\xC3\xA4", false},
        {"\xC0\xAF", "/", false}, // an overlong form is two invalid bytes
        {"ab", "abc", false},
    };
    for (const Case& c : cases) {
        // Each case runs in both argument orders, so the comparison must be symmetric, the prefix
        // pair "ab"/"abc" included.
        EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(EqualsIgnoreCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}

TEST(Text, CutCountsCodePointsAndNeverSplitsOne) {
    struct Case {
        std::string text;
        std::size_t max;
        std::string expected;
        std::size_t count;
    };
    // max limits the cut in code points, and count is CharCount of the whole text. Trace for
    // "a\xFF\xFE" "b": 'a' and the first invalid byte are two code points, so a cut at 2 keeps
    // "a\xFF"; the total is 4 because each invalid byte counts as one.
    const Case cases[] = {
        {"abcdef", 4, "abcd", 6},
        {"ab\xC3\xA9\xC3\xA9", 3, "ab\xC3\xA9", 4},         // two-byte letters
        {"\xE2\x82\xAC\xE2\x82\xAC", 1, "\xE2\x82\xAC", 2}, // three-byte euro signs
        {"a\xFF\xFE"
         "b",
         2, "a\xFF", 4},        // invalid bytes count one each
        {"\xC3", 1, "\xC3", 1}, // truncated sequence is one byte
        {"\xE0\x80\xAF\xED\xA0\x80", 6, "\xE0\x80\xAF\xED\xA0\x80", 6}, // overlong, surrogate
        {"short", 50, "short", 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CutToChars(c.text, c.max), c.expected) << c.text;
        EXPECT_EQ(CharCount(c.text), c.count) << c.text;
    }
}

TEST(Text, PrintableTextKeepsLettersAndReplacesEveryControl) {
    // Each control, ESC, BEL, tab, CR, DEL, NUL and a C1 control alike, becomes one '?' while the
    // printable text after it stays, so "\x1B[2J" gives "?[2J". The eight-byte string constructor
    // keeps the embedded NUL that a C string would stop at.
    const std::pair<std::string, std::string> cases[] = {
        {"Service Unavailable", "Service Unavailable"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"Busy\x1B[2J\x1B]0;title\x07!", "Busy?[2J?]0;title?!"}, // terminal escapes
        {"a\tb\rc\x7F", "a?b?c?"},
        {"\xC2\x9B"
         "31m",
         "?31m"},                                  // the one-character CSI of C1
        {"\x9B\xFF\xC3", "???"},                   // bytes outside UTF-8, one by one
        {std::string("nul\0byte", 8), "nul?byte"}, //
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(PrintableText(text), expected) << text;
}

TEST(Text, WholeNumberAcceptsOnlyDecimalIntegersThatFit) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> expected;
    };
    // A second sign, whitespace, a fraction, a hex prefix, trailing letters or a value outside
    // int32 gives nullopt. The minimum is written as -2147483647 - 1 because the literal
    // 2147483648 does not fit in int.
    const Case cases[] = {
        {"30", 30},
        {"-7", -7},
        {"+3", 3},
        {"0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {" 42", std::nullopt},
        {"+", std::nullopt},
        {"+-5", std::nullopt},
        {"2147483648", std::nullopt},
        {"0x1F", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseWholeNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Date, IsoRoundTripAndZeroDate) {
    // A default-constructed Date formats as a fixed epoch day instead of failing.
    EXPECT_EQ(Date().ToIso(), "1899-12-30");
    EXPECT_EQ(Date(2026, 12, 10).ToIso(), "2026-12-10");
    EXPECT_EQ(Date::FromIso("2024-02-29"), Date(2024, 2, 29));
    // FromIso gives a result that tests false for February 29 of a non-leap year and for month or
    // day fields without zero padding.
    EXPECT_FALSE(Date::FromIso("2023-02-29"));
    EXPECT_FALSE(Date::FromIso("2023-2-9"));
    EXPECT_LT(Date(2026, 1, 1), Date(2026, 1, 2));
}
