// Differential fuzz target: our matcher against PCRE2 on patterns both read alike. The input
// drives a small grammar that writes a pattern from the part of the dialect whose meaning the
// two share (literals, the dot, sets, classes, groups, alternation, greedy and lazy counts,
// back-references, anchors, word boundaries, the i, s and m modifiers); the rest of the input
// is the text, over a few bytes that the pattern's pieces name. Every match while stepping
// through the text, with every group, must agree; a search that spends its budget on either
// side is left out. Aborts on the first disagreement.

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/TRegExpr.h"

namespace {

// Text bytes: no CR (the two differ on "^" between CR and LF under m) and no vertical tab
// (PCRE2's \s takes it). NUL ends the text for both.
constexpr char kTextBytes[] = {'a', 'b', 'c', 'A',  'B', '<', '>',    '"',
                               '=', '/', ' ', '\n', '1', '_', '\xe9', '\0'};
constexpr const char* kAtoms[] = {"a",   "b",   "c",   "A",   "B",   "<",   ">",     "\"",
                                  "=",   "/",   " ",   "\\n", "1",   "_",   "\\xe9", ".",
                                  "\\.", "\\/", "\\d", "\\D", "\\w", "\\W", "\\s",   "\\S"};
constexpr const char* kSets[] = {"[ab]",  "[^a]",  "[a-c]", "[^>]", "[^\"]",  "[\\s\"]",
                                 "[^<>]", "[A-Z]", "[\\w]", "[=/]", "[^\\n]", "[b-cA]"};
constexpr const char* kAsserts[] = {"^", "$", "\\A", "\\b", "\\B"};
constexpr const char* kModifiers[] = {"(?i)", "(?-i)", "(?s)", "(?-s)", "(?m)", "(?-m)"};
constexpr const char* kCounts[] = {"*", "+", "?", "{2}", "{1,}", "{0,2}", "{1,3}"};

class Generator {
public:
    explicit Generator(FuzzedDataProvider& in) : in_(in) {}

    // Our dialect and PCRE2's spelling of the same pattern.
    void Alternation(int depth) {
        const int branches = in_.ConsumeIntegralInRange(1, depth < 2 ? 3 : 1);
        for (int b = 0; b < branches; ++b) {
            if (b > 0)
                Put("|");
            Sequence(depth);
        }
    }

    std::string ours, pcre;

private:
    void Put(const char* ourText, const char* pcreText = nullptr) {
        ours += ourText;
        pcre += pcreText ? pcreText : ourText;
    }

    void Sequence(int depth) {
        const int items = in_.ConsumeIntegralInRange(1, 4);
        for (int i = 0; i < items && in_.remaining_bytes() > 0; ++i)
            Item(depth);
    }

    void Item(int depth) {
        switch (in_.ConsumeIntegralInRange(0, 9)) {
        case 0:
            Put(kAsserts[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kAsserts) - 1)]);
            return;
        case 1:
            if (in_.ConsumeBool())
                Put("\\Z", "\\z"); // PCRE2's \Z also stops before a final line break
            else
                Put(kModifiers[in_.ConsumeIntegralInRange<std::size_t>(0,
                                                                       std::size(kModifiers) - 1)]);
            return;
        case 2:
            if (groups_ > 0) {
                // PCRE2 would read "\1" and a following "1" as group 11 or an octal code.
                const std::string n = std::to_string(in_.ConsumeIntegralInRange(1, groups_));
                Put(("\\" + n).c_str(), ("\\g{" + n + "}").c_str());
                return;
            }
            break;
        case 3:
            if (depth < 3 && groups_ < 9) {
                ++groups_;
                Put("(");
                Alternation(depth + 1);
                Put(")");
                Count(); // a group that can match empty text is refused by ours: skipped
                return;
            }
            break;
        case 4:
            Put(kSets[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kSets) - 1)]);
            Count();
            return;
        default:
            break;
        }
        Put(kAtoms[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kAtoms) - 1)]);
        Count();
    }

    void Count() {
        if (in_.ConsumeIntegralInRange(0, 2) != 0)
            return;
        Put(kCounts[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kCounts) - 1)]);
        if (in_.ConsumeBool())
            Put("?");
    }

    FuzzedDataProvider& in_;
    int groups_ = 0;
};

// Options for our meaning: the dot takes line breaks unless told otherwise, "$" is the text's
// end, and under m "^" also holds after a line break that ends the text.
class Pcre {
public:
    explicit Pcre(const std::string& pattern) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                              PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_CIRCUMFLEX, &error,
                              &offset, nullptr);
        if (code_)
            data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
        limits_ = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(limits_, 1'000'000);
    }
    Pcre(const Pcre&) = delete;
    Pcre& operator=(const Pcre&) = delete;
    ~Pcre() {
        pcre2_match_context_free(limits_);
        pcre2_match_data_free(data_);
        pcre2_code_free(code_);
    }
    bool Compiled() const { return code_ != nullptr; }
    // PCRE2's result code: > 0 found, PCRE2_ERROR_NOMATCH, or another error.
    int Find(const std::string& text, std::size_t from) {
        return pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, 0,
                           data_, limits_);
    }
    const PCRE2_SIZE* Bounds() const { return pcre2_get_ovector_pointer(data_); }

private:
    pcre2_code* code_ = nullptr;
    pcre2_match_data* data_ = nullptr;
    pcre2_match_context* limits_ = nullptr;
};

[[noreturn]] void Disagree(const std::string& pattern, const std::string& text, const char* what) {
    std::fprintf(stderr, "disagreement (%s) on pattern \"%s\" and a text of %zu bytes\n", what,
                 pattern.c_str(), text.size());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Generator generator(in);
    generator.Alternation(0);
    std::string text;
    while (in.remaining_bytes() > 0)
        text += kTextBytes[in.ConsumeIntegral<std::uint8_t>() % std::size(kTextBytes)];
    text = text.substr(0, text.find('\0'));

    quorvia::TRegExpr ours(generator.ours);
    ours.SetStepBudget(1'000'000);
    try {
        ours.Compile();
    } catch (const quorvia::PatternError&) {
        return 0; // outside what both accept alike, such as a repeated group that matches empty
    }
    Pcre pcre(generator.pcre);
    if (!pcre.Compiled())
        Disagree(generator.ours, text, "PCRE2 refuses it");

    std::size_t from = 0;
    for (int matches = 0; matches < 64; ++matches) {
        bool found = false;
        try {
            found = matches == 0 ? ours.FindFirst(text) : ours.FindFrom(from);
        } catch (const quorvia::PatternError&) {
            return 0; // our budget spent
        }
        const int rc = pcre.Find(text, from);
        if (rc < 0 && rc != PCRE2_ERROR_NOMATCH)
            return 0; // PCRE2's limit reached
        if (found != (rc > 0))
            Disagree(generator.ours, text, found ? "only ours matches" : "only PCRE2 matches");
        if (!found)
            return 0;
        const PCRE2_SIZE* bounds = pcre.Bounds();
        for (int g = 0; g <= ours.GroupCount(); ++g) {
            const bool set = g < rc && bounds[2 * g] != PCRE2_UNSET;
            const std::size_t pos = set ? bounds[2 * g] : quorvia::TRegExpr::npos;
            const std::size_t len = set ? bounds[2 * g + 1] - bounds[2 * g] : 0;
            if (ours.MatchPos(g) != pos || ours.MatchLen(g) != len)
                Disagree(generator.ours, text, "a group's bounds differ");
        }
        from = bounds[1] + (bounds[0] == bounds[1]);
        if (from > text.size())
            return 0;
    }
    return 0;
}
