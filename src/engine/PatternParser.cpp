// Recursive-descent parser for the pattern dialect. It keeps the current modifiers while it
// reads, saving them at each "(" and restoring them at its ")", which gives modifier switches
// their scope: from the switch to the end of the enclosing group.

#include "engine/PatternParser.h"

#include "platform/Text.h"

#include <algorithm>
#include <map>

namespace quorvia::pattern {

namespace {

// Counts above this are rejected. readNumber clamps each value at kMaxCount + 1, so a long digit
// run such as "{99999999999}" cannot wrap around and still reaches the "too large" check.
constexpr std::uint32_t kMaxCount = 100000;

// These flags are copied when a capturing group opens and restored at its ")". A switch therefore
// reaches every later alternative of the same group too: in "(a(?i)b|c)", both b and c ignore
// case. At the top level a switch lasts to the end of the pattern.
struct Modifiers {
    bool ignoreCase = false; // i
    bool dotAll = true;      // s
    bool greedy = true;      // g
    bool multiLine = false;  // m
    bool extended = false;   // x
    // r widens Cyrillic ranges of code page 1251; text here is UTF-8, so the letter is
    // accepted and has no effect.
};

ByteSet DigitSet() {
    ByteSet s{};
    for (int c = '0'; c <= '9'; ++c)
        s[c] = true;
    return s;
}

ByteSet WordSet() {
    ByteSet s = DigitSet();
    for (int c = 'a'; c <= 'z'; ++c)
        s[c] = s[c - 'a' + 'A'] = true;
    s['_'] = true;
    return s;
}

// Only space, tab, LF, CR and form feed count; every other byte is outside the set.
ByteSet SpaceSet() {
    ByteSet s{};
    for (unsigned char c : {' ', '\t', '\n', '\r', '\f'})
        s[c] = true;
    return s;
}

// The set is taken by value and every entry is flipped. This is how \D, \W, \S, negated classes
// and "." are built from a positive set.
ByteSet Complement(ByteSet s) {
    for (bool& b : s)
        b = !b;
    return s;
}

// For each ASCII letter, if either case is in the set, both end up in it. For example, [a-c] also
// gains A-C. Bytes other than ASCII letters are left as they were.
void AddBothCases(ByteSet& s) {
    for (int c = 'a'; c <= 'z'; ++c) {
        const bool either = s[c] || s[c - 'a' + 'A'];
        s[c] = s[c - 'a' + 'A'] = either;
    }
}

// The tree is moved out at the end of Parse, so each Parser is meant for one call of Parse.
class Parser {
public:
    explicit Parser(std::string_view pattern) : p_(pattern) {}

    // Back-references are checked only once the whole pattern is read. This lets "\2(a)(b)" name a
    // group that opens later, and makes "(a)\2" fail at the end, reported at position 0.
    SyntaxTree Parse() {
        if (p_.empty())
            Fail("empty pattern", 0);
        tree_.root = ParseAlternation();
        if (pos_ < p_.size()) // only a stray ")" stops the top level early
            Fail("unbalanced parenthesis", pos_);
        for (int ref : backRefs_)
            if (ref > tree_.groupCount)
                Fail("back-reference to a group that does not exist", 0);
        return std::move(tree_);
    }

private:
    // The position is shown 1-based: an error at index 0 reads "position 1".
    [[noreturn]] void Fail(const std::string& what, std::size_t at) const {
        throw PatternError("Pattern error: " + what + " at position " + std::to_string(at + 1) +
                           " in \"" + std::string(p_) + "\"");
    }

    bool AtEnd() const { return pos_ >= p_.size(); }
    // Past the end this returns 0, the same as a NUL byte in the pattern, so callers test AtEnd
    // where the two must be told apart. Comparisons with '?', '{' or a hex digit simply fail at
    // the end.
    unsigned char Peek(std::size_t ahead = 0) const {
        return pos_ + ahead < p_.size() ? static_cast<unsigned char>(p_[pos_ + ahead]) : 0;
    }

    // Nodes refer to each other by index into tree_.nodes. Children are always added before their
    // parent, so a parent's index is larger than those of its children.
    int Add(Node node) {
        tree_.nodes.push_back(std::move(node));
        return int(tree_.nodes.size() - 1);
    }
    // Each set gets its own entry in tree_.sets, even when an equal set is already stored.
    int AddSet(const ByteSet& set) {
        tree_.sets.push_back(set);
        Node n;
        n.kind = NodeKind::Set;
        n.setIndex = int(tree_.sets.size() - 1);
        return Add(std::move(n));
    }
    // Under i, the byte is stored lower-cased with fold set, so "(?i)A" and "(?i)a" give the same
    // node. Escaped letters go through here as well.
    int AddLiteral(unsigned char c) {
        Node n;
        n.kind = NodeKind::Literal;
        n.byte = mods_.ignoreCase ? static_cast<unsigned char>(LowerAscii(char(c))) : c;
        n.fold = mods_.ignoreCase;
        return Add(std::move(n));
    }
    int AddAssert(AssertKind kind) {
        Node n;
        n.kind = NodeKind::Assert;
        n.assertKind = kind;
        return Add(std::move(n));
    }

    // Under x, blanks, tabs, line breaks and "#" comments between items are ignored.
    void SkipExtendedSpace() {
        // Form feed is not skipped. A "#" comment stops before the line break, and the next loop
        // turn skips that break. This is never called inside a class, so under x blanks there are
        // literal.
        while (mods_.extended && !AtEnd()) {
            const unsigned char c = Peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++pos_;
            } else if (c == '#') {
                while (!AtEnd() && Peek() != '\n' && Peek() != '\r')
                    ++pos_;
            } else {
                break;
            }
        }
    }

    // A single alternative is returned unwrapped. "a|" yields an Alternate whose second child is
    // an empty sequence.
    int ParseAlternation() {
        std::vector<int> alternatives{ParseSequence()};
        while (!AtEnd() && Peek() == '|') {
            ++pos_;
            alternatives.push_back(ParseSequence());
        }
        if (alternatives.size() == 1)
            return alternatives[0];
        Node n;
        n.kind = NodeKind::Alternate;
        n.children = std::move(alternatives);
        return Add(std::move(n));
    }

    // Items that make no node (atom -1) are dropped. A quantifier right after one of them, as in
    // "(?i)*", fails with "nothing to repeat".
    int ParseSequence() {
        Node seq;
        seq.kind = NodeKind::Concat;
        for (;;) {
            SkipExtendedSpace();
            if (AtEnd() || Peek() == '|' || Peek() == ')')
                break;
            int atom = ParseAtom();
            SkipExtendedSpace();
            std::uint32_t min = 0, max = 0;
            const std::size_t repeatAt = pos_;
            if (ReadRepetition(min, max)) {
                if (atom < 0)
                    Fail("nothing to repeat", repeatAt);
                // Bodies that can match the empty text, such as "(a*)*", "\b+" or "()?", are
                // rejected here, before any program is built.
                if (Nullable(atom))
                    Fail("repetition of an expression that can match the empty text", repeatAt);
                // A trailing "?" makes the repetition lazy. Under (?-g) the default is already
                // lazy, and no form makes it greedy again.
                bool greedy = mods_.greedy;
                if (!AtEnd() && Peek() == '?') {
                    ++pos_;
                    greedy = false;
                }
                SkipExtendedSpace();
                std::uint32_t ignoredMin = 0, ignoredMax = 0;
                const std::size_t secondAt = pos_;
                if (ReadRepetition(ignoredMin, ignoredMax))
                    Fail("repetition after repetition", secondAt);
                Node rep;
                rep.kind = NodeKind::Repeat;
                rep.min = min;
                rep.max = max;
                rep.greedy = greedy;
                rep.children = {atom};
                atom = Add(std::move(rep));
            }
            if (atom >= 0)
                seq.children.push_back(atom);
        }
        // An empty sequence, as in "()" or the right side of "a|", still gets a node of its own,
        // so the caller always receives a valid index.
        if (seq.children.size() == 1)
            return seq.children[0];
        if (seq.children.empty())
            return Add(Node{});
        return Add(std::move(seq));
    }

    // Reads "*", "+", "?" or a "{n}", "{n,}", "{n,m}" form; anything else is left unread.
    bool ReadRepetition(std::uint32_t& min, std::uint32_t& max) {
        if (AtEnd())
            return false;
        switch (Peek()) {
        case '*':
            ++pos_;
            min = 0, max = kUnbounded;
            return true;
        case '+':
            ++pos_;
            min = 1, max = kUnbounded;
            return true;
        case '?':
            ++pos_;
            min = 0, max = 1;
            return true;
        case '{':
            return ReadCounted(min, max);
        default:
            return false;
        }
    }

    // The scan uses a local index and only moves pos_ on success. So "a{x}" or "a{,5}" leave the
    // "{" to be read as a literal. Error positions point at the "{".
    bool ReadCounted(std::uint32_t& min, std::uint32_t& max) {
        std::size_t i = pos_ + 1;
        auto readNumber = [&](std::uint32_t& value) {
            const std::size_t from = i;
            std::uint64_t v = 0;
            while (i < p_.size() && p_[i] >= '0' && p_[i] <= '9') {
                v = std::min<std::uint64_t>(v * 10 + std::uint64_t(p_[i] - '0'), kMaxCount + 1);
                ++i;
            }
            value = std::uint32_t(v);
            return i > from;
        };
        std::uint32_t n = 0, m = 0;
        if (!readNumber(n))
            return false;
        if (i < p_.size() && p_[i] == '}') {
            m = n;
        } else if (i < p_.size() && p_[i] == ',') {
            ++i;
            if (i < p_.size() && p_[i] == '}')
                m = kUnbounded;
            else if (!readNumber(m) || i >= p_.size() || p_[i] != '}')
                return false;
        } else {
            return false;
        }
        // For example, "{3,200000}" fails here, and "{3,2}" fails on the next check.
        if (n > kMaxCount || (m != kUnbounded && m > kMaxCount))
            Fail("repetition count too large", pos_);
        if (m < n)
            Fail("repetition bounds out of order", pos_);
        // Moves past the closing "}".
        pos_ = i + 1;
        min = n;
        max = m;
        return true;
    }

    // Assertions match no bytes, so they count as able to match empty.
    bool Nullable(int index) const {
        const Node& n = tree_.nodes[index];
        switch (n.kind) {
        case NodeKind::Empty:
        case NodeKind::Assert:
            return true;
        case NodeKind::Literal:
        case NodeKind::Set:
            return false;
        case NodeKind::Concat:
            for (int c : n.children)
                if (!Nullable(c))
                    return false;
            return true;
        case NodeKind::Alternate:
            for (int c : n.children)
                if (Nullable(c))
                    return true;
            return false;
        case NodeKind::Repeat:
            return n.min == 0 || Nullable(n.children[0]);
        case NodeKind::Group:
            return Nullable(n.children[0]);
        case NodeKind::BackRef: {
            // A group not closed yet may still capture the empty text.
            const auto it = closedGroups_.find(n.number);
            return it == closedGroups_.end() || it->second;
        }
        }
        // Reached only for a kind not listed above, which is then treated as nullable.
        return true;
    }

    // One item; -1 for an item that matches nothing at all (a comment or a modifier switch).
    int ParseAtom() {
        // ParseSequence has already ruled out the end of the pattern, "|" and ")".
        const std::size_t at = pos_;
        const unsigned char c = Peek();
        ++pos_;
        switch (c) {
        case '(':
            return ParseGroup(at);
        case '[':
            return ParseClass(at);
        case ']':
            Fail("unbalanced bracket", at);
        case '*':
        case '+':
        case '?':
            Fail("nothing to repeat", at);
        // The "{" is unread so ReadCounted sees it at pos_. "{5}" with nothing before it fails;
        // "{x" becomes a literal "{" followed by x. ReadCounted leaves pos_ on "{" when it returns
        // false, so ++pos_ steps past it.
        case '{': {
            --pos_;
            std::uint32_t min = 0, max = 0;
            if (ReadCounted(min, max))
                Fail("nothing to repeat", at);
            ++pos_;
            return AddLiteral('{');
        }
        case '.':
            // Under s, which is on by default, this is every byte. Otherwise it is every byte
            // except LF and CR.
            return AddSet(mods_.dotAll ? Complement(ByteSet{}) : [] {
                ByteSet s = Complement(ByteSet{});
                s['\n'] = s['\r'] = false;
                return s;
            }());
        case '^':
            return AddAssert(mods_.multiLine ? AssertKind::LineStart : AssertKind::TextStart);
        case '$':
            return AddAssert(mods_.multiLine ? AssertKind::LineEnd : AssertKind::TextEnd);
        case '\\':
            return ParseEscape(at);
        default:
            return AddLiteral(c);
        }
    }

    // Only one digit is read, so "\10" is a reference to group 1 followed by a literal "0". Any
    // escape not listed, such as "\." or "\q", falls through to ReadCharEscape and stands for the
    // character itself.
    int ParseEscape(std::size_t at) {
        if (AtEnd())
            Fail("backslash at the end of the pattern", at);
        const unsigned char c = Peek();
        switch (c) {
        case 'd':
            ++pos_;
            return AddSet(DigitSet());
        case 'D':
            ++pos_;
            return AddSet(Complement(DigitSet()));
        case 'w':
            ++pos_;
            return AddSet(WordSet());
        case 'W':
            ++pos_;
            return AddSet(Complement(WordSet()));
        case 's':
            ++pos_;
            return AddSet(SpaceSet());
        case 'S':
            ++pos_;
            return AddSet(Complement(SpaceSet()));
        case 'b':
            ++pos_;
            return AddAssert(AssertKind::WordBoundary);
        case 'B':
            ++pos_;
            return AddAssert(AssertKind::NotWordBoundary);
        case 'A':
            ++pos_;
            return AddAssert(AssertKind::TextStart);
        case 'Z':
            ++pos_;
            return AddAssert(AssertKind::TextEnd);
        default:
            break;
        }
        if (c >= '1' && c <= '9') {
            ++pos_;
            Node n;
            n.kind = NodeKind::BackRef;
            n.number = c - '0';
            // The back-reference takes its case folding from the modifiers in force where it is
            // written, not where the group was.
            n.fold = mods_.ignoreCase;
            backRefs_.push_back(n.number);
            return Add(std::move(n));
        }
        return AddLiteral(ReadCharEscape(at));
    }

    // The escapes that stand for one character, valid in and outside classes. pos_ is on the
    // character after the backslash.
    unsigned char ReadCharEscape(std::size_t at) {
        const unsigned char c = Peek();
        ++pos_;
        switch (c) {
        case 't':
            return '\t';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 'f':
            return '\f';
        case 'a':
            return 7;
        case 'e':
            return 27;
        case 'x':
            return ReadHex(at);
        default:
            return c;
        }
    }

    // Two forms are accepted. "\x{...}" takes any number of hex digits; the value is clamped at
    // 0x100, so "\x{0041}" gives 0x41 while a long run still ends in the "above FF" error instead
    // of overflowing. "\xHH" needs exactly two digits.
    unsigned char ReadHex(std::size_t at) {
        if (Peek() == '{') {
            ++pos_;
            unsigned value = 0;
            std::size_t digits = 0;
            while (!AtEnd() && HexDigitValue(char(Peek())) >= 0) {
                value = std::min(value * 16 + unsigned(HexDigitValue(char(Peek()))), 0x100u);
                ++pos_;
                ++digits;
            }
            if (digits == 0 || AtEnd() || Peek() != '}')
                Fail("malformed hexadecimal escape", at);
            if (value > 0xFF)
                Fail("character code above FF", at);
            ++pos_;
            return static_cast<unsigned char>(value);
        }
        const int high = HexDigitValue(char(Peek()));
        const int low = HexDigitValue(char(Peek(1)));
        // The size check covers a pattern that ends after one digit, such as "\x4", where Peek(1)
        // returns 0.
        if (pos_ + 1 >= p_.size() || high < 0 || low < 0)
            Fail("malformed hexadecimal escape", at);
        pos_ += 2;
        return static_cast<unsigned char>(high * 16 + low);
    }

    int ParseGroup(std::size_t at) {
        if (Peek() == '?') {
            ++pos_;
            // A comment runs to the first ")"; there is no nesting or escaping inside it, and no
            // node is made.
            if (Peek() == '#') {
                while (!AtEnd() && Peek() != ')')
                    ++pos_;
                if (AtEnd())
                    Fail("unbalanced parenthesis", at);
                ++pos_;
                return -1;
            }
            ParseModifiers(at);
            return -1;
        }
        if (tree_.groupCount == kMaxGroups)
            Fail("more than 49 groups", at);
        // Groups are numbered when their "(" is read, so in "((a)b)" the outer group is 1 and the
        // inner one is 2.
        const int number = ++tree_.groupCount;
        const Modifiers saved = mods_;
        const int body = ParseAlternation();
        if (AtEnd())
            Fail("unbalanced parenthesis", at);
        ++pos_; // ")"
        mods_ = saved;
        // This record lets Nullable judge later back-references to this group. For example,
        // "(a?)\1+" fails as a repetition of a possibly empty text.
        closedGroups_[number] = Nullable(body);
        Node n;
        n.kind = NodeKind::Group;
        n.number = number;
        n.children = {body};
        return Add(std::move(n));
    }

    // "(?" letters ["-" letters] ")": switches modifiers until the end of the enclosing group.
    void ParseModifiers(std::size_t at) {
        // Letters are read without regard to case, and each one after "-" is switched off.
        // "(?i-s)" turns ignoreCase on and dotAll off, while "(?)" changes nothing. The ")" ends
        // only the switch, not its effect.
        bool on = true;
        for (;;) {
            if (AtEnd())
                Fail("unbalanced parenthesis", at);
            const unsigned char c = Peek();
            const std::size_t letterAt = pos_;
            ++pos_;
            if (c == ')')
                return;
            if (c == '-') {
                on = false;
                continue;
            }
            switch (LowerAscii(char(c))) {
            case 'i':
                mods_.ignoreCase = on;
                break;
            case 's':
                mods_.dotAll = on;
                break;
            case 'g':
                mods_.greedy = on;
                break;
            case 'm':
                mods_.multiLine = on;
                break;
            case 'x':
                mods_.extended = on;
                break;
            case 'r':
                break;
            case ':':
                Fail("groups that switch modifiers for their own content are not supported",
                     letterAt);
            default:
                Fail("unknown modifier", letterAt);
            }
        }
    }

    // One class item: a character (plain or escaped), or one of \d \s \w (isSet).
    struct ClassItem {
        unsigned char c = 0;
        bool isSet = false;
        ByteSet set{};
    };

    // Only \d, \s and \w form sets inside a class. Every other escape, including \D, \S, \W and
    // \b, goes through ReadCharEscape and stands for the letter or code it names.
    ClassItem ReadClassItem(std::size_t classAt) {
        if (AtEnd())
            Fail("unbalanced bracket", classAt);
        ClassItem item;
        const std::size_t at = pos_;
        const unsigned char c = Peek();
        ++pos_;
        if (c != '\\') {
            item.c = c;
            return item;
        }
        if (AtEnd())
            Fail("unbalanced bracket", classAt);
        switch (Peek()) {
        case 'd':
            item.set = DigitSet();
            break;
        case 's':
            item.set = SpaceSet();
            break;
        case 'w':
            item.set = WordSet();
            break;
        default:
            item.c = ReadCharEscape(at);
            return item;
        }
        ++pos_;
        item.isSet = true;
        return item;
    }

    int ParseClass(std::size_t at) {
        ByteSet set{};
        bool negate = false;
        // A leading "^" negates the class. A "]" right after "[" or "[^" is a member, so "[]a]"
        // holds "]" and "a".
        if (Peek() == '^' && pos_ < p_.size()) {
            negate = true;
            ++pos_;
        }
        bool first = true;
        for (;;) {
            if (AtEnd())
                Fail("unbalanced bracket", at);
            if (Peek() == ']' && !first) {
                ++pos_;
                break;
            }
            first = false;
            const std::size_t itemAt = pos_;
            const ClassItem lo = ReadClassItem(at);
            if (lo.isSet) {
                for (int b = 0; b < 256; ++b)
                    set[b] = set[b] || lo.set[b];
                continue;
            }
            // A "-" before the closing "]" is a member, as in "[a-]". Range ends may be escapes,
            // as in "[\x41-\x5A]".
            if (Peek() == '-' && pos_ + 1 < p_.size() && p_[pos_ + 1] != ']') {
                ++pos_;
                const ClassItem hi = ReadClassItem(at);
                if (hi.isSet) { // "a-\d": the dash is a character of its own
                    set[lo.c] = set['-'] = true;
                    for (int b = 0; b < 256; ++b)
                        set[b] = set[b] || hi.set[b];
                    continue;
                }
                // For example, "[z-a]" fails here.
                if (hi.c < lo.c)
                    Fail("range out of order", itemAt);
                for (int b = lo.c; b <= hi.c; ++b)
                    set[b] = true;
            } else {
                set[lo.c] = true;
            }
        }
        // Folding happens before negation, so "(?i)[^a]" excludes both "a" and "A".
        if (mods_.ignoreCase)
            AddBothCases(set);
        return AddSet(negate ? Complement(set) : set);
    }

    std::string_view p_;
    std::size_t pos_ = 0;
    Modifiers mods_;
    SyntaxTree tree_;
    // Every back-reference number seen, checked against the group count once parsing ends.
    std::vector<int> backRefs_;
    std::map<int, bool> closedGroups_; // group number -> can match the empty text
};

// Writes a compact prefix form: "a|bc" gives "alt(lit(a) cat(lit(b) lit(c)))" and "\d" gives
// "set10". Literals print the raw byte.
void Dump(const SyntaxTree& tree, int index, std::string& out) {
    const Node& n = tree.nodes[index];
    auto children = [&] {
        out += '(';
        for (std::size_t i = 0; i < n.children.size(); ++i) {
            if (i)
                out += ' ';
            Dump(tree, n.children[i], out);
        }
        out += ')';
    };
    switch (n.kind) {
    case NodeKind::Empty:
        out += "empty";
        break;
    case NodeKind::Literal:
        out += n.fold ? "ilit(" : "lit(";
        out += char(n.byte);
        out += ')';
        break;
    case NodeKind::Set: {
        int count = 0;
        for (bool b : tree.sets[n.setIndex])
            count += b;
        out += "set" + std::to_string(count);
        break;
    }
    case NodeKind::Concat:
        out += "cat";
        children();
        break;
    case NodeKind::Alternate:
        out += "alt";
        children();
        break;
    case NodeKind::Repeat:
        out += "rep{" + std::to_string(n.min) + "," +
               (n.max == kUnbounded ? std::string("inf") : std::to_string(n.max)) +
               (n.greedy ? ",greedy}" : ",lazy}");
        children();
        break;
    case NodeKind::Group:
        out += "grp" + std::to_string(n.number);
        children();
        break;
    case NodeKind::BackRef:
        out += (n.fold ? "iref" : "ref") + std::to_string(n.number);
        break;
    case NodeKind::Assert: {
        // Indexed by the AssertKind value, so the order of this array has to follow the order of
        // the enum.
        static const char* const names[] = {"\\A", "\\Z", "^m", "$m", "\\b", "\\B"};
        out += names[int(n.assertKind)];
        break;
    }
    }
}

} // namespace

// Any syntax fault throws PatternError, and the message includes the 1-based position and the
// whole pattern.
SyntaxTree ParsePattern(std::string_view pattern) {
    return Parser(pattern).Parse();
}

std::string DumpTree(const SyntaxTree& tree) {
    std::string out;
    Dump(tree, tree.root, out);
    return out;
}

} // namespace quorvia::pattern
