// Emits the backtracking program for a syntax tree. Repetitions of a single-byte item become
// one Repeat step (no instruction per byte); other counted repetitions are unrolled, which the
// size limit keeps in bounds. Afterwards a pass works out the lookaheads of the match's start
// and of what follows each repetition, and a walk over the tree finds a literal that every
// match must contain.

#include "engine/PatternProgram.h"

#include "platform/Text.h"

#include <array>
#include <bit>
#include <map>
#include <optional>

namespace quorvia::pattern {

namespace {

constexpr std::size_t kMaxInstructions = 200000;

// A run of bytes a match must contain; folded runs are kept in lower case. For a literal
// inside a match, `before` holds every byte the match can have ahead of it past its first
// `after` bytes (the literal the match begins with, which the search finds by other means).
struct Literal {
    std::string bytes;
    bool fold = false;
    ByteSet before{};
    std::size_t after = 0;

    void Append(const Literal& more) {
        if (more.fold && !fold)
            bytes = LowerAscii(bytes);
        fold = fold || more.fold;
        bytes += fold ? LowerAscii(more.bytes) : more.bytes;
    }
    bool Bounded() const {
        for (const bool b : before)
            if (!b)
                return true;
        return false;
    }
};

// What a node tells about the literals of its matches.
struct LiteralFacts {
    std::optional<Literal> exact;   // the node matches these bytes and nothing else
    std::optional<Literal> leading; // every match of the node begins with these bytes
    std::optional<Literal> inside;  // every match contains these bytes after its beginning
};

void Merge(ByteSet& into, const ByteSet& from) {
    for (int b = 0; b < 256; ++b)
        into[b] = into[b] || from[b];
}

// Prefers a literal that only certain bytes can precede in a match: the search then skips
// every stretch of text that holds another byte before the literal's next occurrence (a tag's
// closing ">" before the class name a pattern looks for). Then the longer literal; on a tie
// the later one, which tends to be the rarer in a page (a next-page pattern ends in its link
// text, and many anchors share its beginning).
void Offer(std::optional<Literal>& best, const std::optional<Literal>& candidate) {
    if (!candidate || candidate->bytes.empty())
        return;
    if (!best || candidate->Bounded() > best->Bounded() ||
        (candidate->Bounded() == best->Bounded() && candidate->bytes.size() >= best->bytes.size()))
        best = candidate;
}

class RequiredLiteralFinder {
public:
    explicit RequiredLiteralFinder(const SyntaxTree& tree)
        : tree_(tree), bytes_(tree.nodes.size()) {}

    // The literal every match contains beyond its leading bytes (the search finds those by
    // other means), or nothing.
    std::optional<Literal> Find() {
        const Node& root = tree_.nodes[tree_.root];
        return (root.kind == NodeKind::Concat ? FactsOfConcat(root, true) : FactsOf(tree_.root))
            .inside;
    }

private:
    static constexpr std::size_t kMaxExact = 256;

    LiteralFacts FactsOf(int index) {
        const Node& n = tree_.nodes[index];
        switch (n.kind) {
        case NodeKind::Empty:
        case NodeKind::Assert:
            return {Literal{}, {}, {}};
        case NodeKind::Literal:
            return {Literal{std::string(1, char(n.byte)), n.fold}, {}, {}};
        case NodeKind::Set:
            return {SingleByte(tree_.sets[n.setIndex]), {}, {}};
        case NodeKind::Concat:
            return FactsOfConcat(n);
        case NodeKind::Alternate:
            return FactsOfAlternate(n);
        case NodeKind::Repeat:
            return FactsOfRepeat(n);
        case NodeKind::Group:
            return FactsOf(n.children[0]);
        case NodeKind::BackRef:
            return {};
        }
        return {};
    }

    // Every byte a match of the node can hold.
    const ByteSet& BytesOf(int index) {
        auto& memo = bytes_[index];
        if (memo)
            return *memo;
        const Node& n = tree_.nodes[index];
        ByteSet out{};
        switch (n.kind) {
        case NodeKind::Empty:
        case NodeKind::Assert:
            break;
        case NodeKind::Literal:
            out[n.byte] = true;
            if (n.fold)
                out[static_cast<unsigned char>(UpperAscii(char(n.byte)))] = true;
            break;
        case NodeKind::Set:
            out = tree_.sets[n.setIndex];
            break;
        case NodeKind::Concat:
        case NodeKind::Alternate:
        case NodeKind::Group:
            for (int child : n.children)
                Merge(out, BytesOf(child));
            break;
        case NodeKind::Repeat:
            if (n.max > 0)
                out = BytesOf(n.children[0]);
            break;
        case NodeKind::BackRef:
            out.fill(true);
            break;
        }
        return *(memo = out);
    }

    // A set of one byte, or of one letter in both cases, is a literal.
    static std::optional<Literal> SingleByte(const ByteSet& set) {
        std::string members;
        for (int b = 0; b < 256 && members.size() <= 2; ++b)
            if (set[b])
                members += char(b);
        if (members.size() == 1)
            return Literal{members, false};
        if (members.size() == 2 && members[0] >= 'A' && members[0] <= 'Z' &&
            members[1] == LowerAscii(members[0]))
            return Literal{members.substr(1), true};
        return std::nullopt;
    }

    // At the pattern's root, the bytes of the exact children it begins with are left out of
    // the inside literals' `before`.
    LiteralFacts FactsOfConcat(const Node& n, bool root = false) {
        LiteralFacts out;
        Literal run;              // exact children next to each other
        bool atMatchStart = true; // every child so far was exact
        ByteSet seen{};           // the bytes of the children so far
        std::size_t after = 0;    // at the root: the length of the exact children it begins with
        const auto offerRun = [&] {
            run.after = after;
            if (atMatchStart && !run.bytes.empty())
                out.leading = run;
            else
                Offer(out.inside, run);
        };
        for (int child : n.children) {
            const LiteralFacts f = FactsOf(child);
            if (run.bytes.empty())
                run.before = seen;
            if (f.exact) {
                run.Append(*f.exact);
                if (root && atMatchStart)
                    after = run.bytes.size();
                else
                    Merge(seen, BytesOf(child));
                continue;
            }
            if (f.leading)
                run.Append(*f.leading);
            offerRun();
            if (f.inside) {
                Literal inside = *f.inside;
                Merge(inside.before, seen);
                inside.after = after;
                Offer(out.inside, inside);
            }
            Merge(seen, BytesOf(child));
            atMatchStart = false;
            run = {};
        }
        if (atMatchStart)
            out.exact = run;
        else
            offerRun();
        return out;
    }

    LiteralFacts FactsOfAlternate(const Node& n) {
        std::optional<Literal> same;
        for (int child : n.children) {
            const LiteralFacts f = FactsOf(child);
            if (!f.exact ||
                (same && (f.exact->bytes != same->bytes || f.exact->fold != same->fold)))
                return {};
            same = f.exact;
        }
        return {same, {}, {}};
    }

    LiteralFacts FactsOfRepeat(const Node& n) {
        if (n.min == 0)
            return {};
        const LiteralFacts body = FactsOf(n.children[0]);
        if (body.exact && n.min == n.max && body.exact->bytes.size() * n.min <= kMaxExact) {
            Literal all{"", body.exact->fold};
            for (std::uint32_t i = 0; i < n.min; ++i)
                all.Append(*body.exact);
            return {all, {}, {}};
        }
        return {{}, body.exact ? body.exact : body.leading, body.inside};
    }

    const SyntaxTree& tree_;
    std::vector<std::optional<ByteSet>> bytes_;
};

class Compiler {
public:
    explicit Compiler(const SyntaxTree& tree) : tree_(tree) {
        prog_.sets = tree.sets;
        prog_.groupCount = tree.groupCount;
    }

    Program Compile() {
        Emit({Op::Save, 0});
        EmitNode(tree_.root);
        Emit({Op::Save, 1});
        Emit({Op::Match});
        WorkOutLookaheads();
        WorkOutSearchHelpers();
        return std::move(prog_);
    }

private:
    std::uint32_t Here() const { return std::uint32_t(prog_.code.size()); }

    std::uint32_t Emit(Instruction in) {
        if (prog_.code.size() >= kMaxInstructions)
            throw PatternError("Pattern error: the pattern is too large once its counted "
                               "repetitions are written out");
        prog_.code.push_back(in);
        return Here() - 1;
    }

    int SetOf(const Node& n) {
        if (n.kind == NodeKind::Set)
            return n.setIndex;
        ByteSet s{};
        s[n.byte] = true;
        if (n.fold)
            s[static_cast<unsigned char>(UpperAscii(char(n.byte)))] = true;
        prog_.sets.push_back(s);
        return int(prog_.sets.size() - 1);
    }

    void EmitNode(int index) {
        const Node& n = tree_.nodes[index];
        switch (n.kind) {
        case NodeKind::Empty:
            break;
        case NodeKind::Literal:
            Emit({n.fold ? Op::ByteFold : Op::Byte, n.byte});
            break;
        case NodeKind::Set:
            Emit({Op::Set, std::uint32_t(n.setIndex)});
            break;
        case NodeKind::Concat:
            EmitConcat(n);
            break;
        case NodeKind::Alternate:
            EmitAlternate(n);
            break;
        case NodeKind::Repeat:
            EmitRepeat(n);
            break;
        case NodeKind::Group:
            Emit({Op::Save, std::uint32_t(prog_.OpenSlot(n.number))});
            EmitNode(n.children[0]);
            Emit({Op::CloseGroup, std::uint32_t(n.number)});
            break;
        case NodeKind::BackRef:
            Emit({n.fold ? Op::BackRefFold : Op::BackRef, std::uint32_t(n.number)});
            break;
        case NodeKind::Assert:
            Emit({Op::Assert, std::uint32_t(n.assertKind)});
            break;
        }
    }

    // Runs of literals with the same folding become one String step.
    void EmitConcat(const Node& n) {
        for (std::size_t i = 0; i < n.children.size();) {
            const Node& c = tree_.nodes[n.children[i]];
            std::size_t j = i;
            std::string run;
            while (j < n.children.size() && tree_.nodes[n.children[j]].kind == NodeKind::Literal &&
                   tree_.nodes[n.children[j]].fold == (c.kind == NodeKind::Literal && c.fold)) {
                run += char(tree_.nodes[n.children[j]].byte);
                ++j;
            }
            if (run.size() >= 2) {
                Emit({c.fold ? Op::StringFold : Op::String, std::uint32_t(prog_.literals.size()),
                      std::uint32_t(run.size())});
                prog_.literals += run;
                i = j;
            } else {
                EmitNode(n.children[i]);
                ++i;
            }
        }
    }

    void EmitAlternate(const Node& n) {
        std::vector<std::uint32_t> exits;
        for (std::size_t i = 0; i < n.children.size(); ++i) {
            if (i + 1 < n.children.size()) {
                const std::uint32_t split = Emit({Op::Split, Here() + 1, 0});
                EmitNode(n.children[i]);
                exits.push_back(Emit({Op::Jump}));
                prog_.code[split].b = Here();
            } else {
                EmitNode(n.children[i]);
            }
        }
        for (std::uint32_t e : exits)
            prog_.code[e].a = Here();
    }

    void EmitRepeat(const Node& n) {
        const Node& body = tree_.nodes[n.children[0]];
        if (body.kind == NodeKind::Literal || body.kind == NodeKind::Set) {
            RepeatStep step;
            step.set = SetOf(body);
            step.min = n.min;
            step.max = n.max;
            step.greedy = n.greedy;
            prog_.repeats.push_back(step);
            Emit({Op::Repeat, std::uint32_t(prog_.repeats.size() - 1)});
            return;
        }
        for (std::uint32_t i = 0; i < n.min; ++i)
            EmitNode(n.children[0]);
        if (n.max == kUnbounded) {
            // The body cannot match the empty text (the parser refuses that), so the loop
            // always advances.
            const std::uint32_t loop = Emit({Op::Split});
            EmitNode(n.children[0]);
            Emit({Op::Jump, loop});
            SetSplit(loop, loop + 1, Here(), n.greedy);
            return;
        }
        std::vector<std::uint32_t> splits;
        for (std::uint32_t i = n.min; i < n.max; ++i) {
            splits.push_back(Emit({Op::Split}));
            EmitNode(n.children[0]);
        }
        for (std::uint32_t s : splits)
            SetSplit(s, s + 1, Here(), n.greedy);
    }

    void SetSplit(std::uint32_t at, std::uint32_t body, std::uint32_t out, bool greedy) {
        prog_.code[at].a = greedy ? body : out;
        prog_.code[at].b = greedy ? out : body;
    }

    // A point of the lookahead walk: an instruction, and for a String the byte within it or
    // for a Repeat whether it has taken a byte (1) or not yet (0); atEnd after \Z or "$"
    // without m, where no more bytes can follow.
    struct Point {
        std::uint32_t pc;
        std::uint32_t sub;
        bool atEnd;
    };
    // Walks forward from pc one offset at a time, keeping the points that can take the byte at
    // that offset. The walk ends where a match can end or a back-reference comes, after
    // kLookaheadOffsets offsets, or once it has looked at kWalkLimit points, so working out
    // every repetition's lookahead stays linear in the size of the program.
    static constexpr std::size_t kWalkLimit = 512;
    static constexpr std::size_t kLookaheadOffsets = 8;

    struct Walk {
        std::vector<Point> takers; // points that take the byte at the current offset
        std::vector<Point> pending;
        std::size_t visits = 0;
        bool ends = false; // a match can end here, or what follows is unknown
    };
    // Stamps of the points seen at the current offset, by instruction, a Repeat's having taken
    // a byte, and atEnd; kept for the whole compilation so each walk costs only what it sees.
    std::vector<std::uint32_t> seen_;
    std::uint32_t stamp_ = 0;
    Walk walk_;
    std::vector<Point> taken_;

    bool FirstSight(const Point& p) {
        std::uint32_t& mark = seen_[4 * std::size_t(p.pc) + 2 * p.sub + p.atEnd];
        if (mark == stamp_)
            return false;
        mark = stamp_;
        return true;
    }

    // Adds the points reachable from `from` without taking a byte. False once over the limit.
    bool Close(Point from, Walk& walk) {
        walk.pending.assign(1, from);
        while (!walk.pending.empty()) {
            const Point p = walk.pending.back();
            walk.pending.pop_back();
            if (!FirstSight(p))
                continue;
            if (++walk.visits > kWalkLimit)
                return false;
            const Instruction& in = prog_.code[p.pc];
            switch (in.op) {
            case Op::Byte:
            case Op::ByteFold:
            case Op::String:
            case Op::StringFold:
            case Op::Set:
                if (!p.atEnd)
                    walk.takers.push_back(p);
                break;
            case Op::Repeat: {
                const RepeatStep& r = prog_.repeats[in.a];
                if (p.sub == 1 || r.min == 0)
                    walk.pending.push_back({p.pc + 1, 0, p.atEnd});
                if (!p.atEnd && (p.sub == 0 ? r.max > 0 : r.max > 1))
                    walk.takers.push_back(p);
                break;
            }
            case Op::Split:
                walk.pending.push_back({in.b, 0, p.atEnd});
                walk.pending.push_back({in.a, 0, p.atEnd});
                break;
            case Op::Jump:
                walk.pending.push_back({in.a, 0, p.atEnd});
                break;
            case Op::Assert:
                walk.pending.push_back(
                    {p.pc + 1, 0, p.atEnd || AssertKind(in.a) == AssertKind::TextEnd});
                break;
            case Op::Save:
            case Op::CloseGroup:
                walk.pending.push_back({p.pc + 1, 0, p.atEnd});
                break;
            case Op::BackRef:
            case Op::BackRefFold:
            case Op::Match:
                walk.ends = true;
                break;
            }
        }
        return true;
    }

    // Byte sets as bits while working out lookaheads, where they are merged and compared often.
    using Bits = std::array<std::uint64_t, 4>;
    static void Add(Bits& bits, unsigned char b) { bits[b >> 6] |= std::uint64_t(1) << (b & 63); }
    static Bits ToBits(const ByteSet& set) {
        Bits bits{};
        for (int b = 0; b < 256; ++b)
            if (set[b])
                Add(bits, static_cast<unsigned char>(b));
        return bits;
    }
    static int Count(const Bits& bits) {
        int n = 0;
        for (const std::uint64_t word : bits)
            n += std::popcount(word);
        return n;
    }

    // The byte a taker takes, and where it goes on.
    void AddBytes(const Point& p, Bits& out) const {
        const Instruction& in = prog_.code[p.pc];
        int set = -1;
        switch (in.op) {
        case Op::Byte:
            Add(out, static_cast<unsigned char>(in.a));
            break;
        case Op::ByteFold:
        case Op::StringFold: {
            const auto c = static_cast<unsigned char>(
                in.op == Op::ByteFold ? char(in.a) : prog_.literals[in.a + p.sub]);
            Add(out, c);
            Add(out, static_cast<unsigned char>(UpperAscii(char(c))));
            break;
        }
        case Op::String:
            Add(out, static_cast<unsigned char>(prog_.literals[in.a + p.sub]));
            break;
        case Op::Set:
            set = int(in.a);
            break;
        case Op::Repeat:
            set = prog_.repeats[in.a].set;
            break;
        default:
            break;
        }
        if (set >= 0)
            for (int w = 0; w < 4; ++w)
                out[w] |= setBits_[set][w];
    }
    Point After(const Point& p) const {
        const Instruction& in = prog_.code[p.pc];
        if ((in.op == Op::String || in.op == Op::StringFold) && p.sub + 1 < in.b)
            return {p.pc, p.sub + 1, false};
        if (in.op == Op::Repeat)
            return {p.pc, 1, false};
        return {p.pc + 1, 0, false};
    }

    Lookahead LookaheadFrom(std::uint32_t pc) {
        Lookahead out;
        // The vectors are kept between walks, so a walk allocates nothing once they have grown.
        Walk& walk = walk_;
        walk.takers.clear();
        walk.visits = 0;
        walk.ends = false;
        ++stamp_;
        if (!Close({pc, 0, false}, walk))
            return out;
        std::vector<Bits> offsets;
        while (!walk.ends && offsets.size() < kLookaheadOffsets) {
            if (walk.takers.empty()) {
                out.impossible = true;
                return out;
            }
            Bits bytes{};
            for (const Point& p : walk.takers)
                AddBytes(p, bytes);
            std::vector<Point>& takers = taken_;
            takers.swap(walk.takers);
            walk.takers.clear();
            ++stamp_;
            bool within = true;
            for (const Point& p : takers) {
                const Point next = After(p);
                // A String's next byte is taken at the next offset without a walk.
                if (next.pc == p.pc && prog_.code[p.pc].op != Op::Repeat) {
                    walk.takers.push_back(next);
                    within = within && ++walk.visits <= kWalkLimit;
                } else {
                    within = within && Close(next, walk);
                }
            }
            offsets.push_back(bytes);
            if (!within)
                break;
        }
        for (const Bits& bytes : offsets)
            out.offsets.push_back(SetIndex(bytes));
        ChooseScan(offsets, out);
        return out;
    }

    // The longest run of offsets that allow one byte each; else the offset allowing fewest.
    static void ChooseScan(const std::vector<Bits>& offsets, Lookahead& out) {
        int fewest = 257;
        std::string run;
        for (std::uint32_t i = 0; i <= offsets.size(); ++i) {
            const int count = i < offsets.size() ? Count(offsets[i]) : 0;
            if (i < offsets.size() && count < fewest) {
                fewest = count;
                out.scanAt = i;
            }
            if (count == 1) {
                int word = 0;
                while (offsets[i][word] == 0)
                    ++word;
                run += char(64 * word + std::countr_zero(offsets[i][word]));
                continue;
            }
            if (run.size() > out.anchor.size()) {
                out.anchor = run;
                out.anchorRare = RarestBytes(run);
                out.anchorAt = std::uint32_t(i - run.size());
            }
            run.clear();
        }
    }

    int SetIndex(const Bits& bits) {
        const auto [it, added] = setIndexes_.try_emplace(bits, int(prog_.sets.size()));
        if (added) {
            ByteSet set{};
            for (int b = 0; b < 256; ++b)
                set[b] = (bits[b >> 6] >> (b & 63)) & 1;
            prog_.sets.push_back(set);
            setBits_.push_back(bits);
        }
        return it->second;
    }

    void WorkOutLookaheads() {
        seen_.assign(4 * prog_.code.size(), 0);
        for (std::size_t i = 0; i < prog_.sets.size(); ++i) {
            setBits_.push_back(ToBits(prog_.sets[i]));
            setIndexes_.try_emplace(setBits_.back(), int(i));
        }
        for (std::uint32_t pc = 0; pc < prog_.code.size(); ++pc) {
            if (prog_.code[pc].op != Op::Repeat)
                continue;
            const std::uint32_t index = prog_.code[pc].a;
            Lookahead follow = LookaheadFrom(pc + 1);
            RepeatStep& r = prog_.repeats[index];
            const Bits own = setBits_[r.set];
            bool overlap = follow.offsets.empty() && !follow.impossible;
            for (int w = 0; w < 4 && !follow.offsets.empty(); ++w)
                overlap = overlap || (setBits_[follow.offsets[0]][w] & own[w]) != 0;
            r.possessive = !overlap;
            r.anyByte = Count(own) == 256;
            if (Count(own) == 255)
                for (int b = 0; b < 256; ++b)
                    if (!prog_.sets[r.set][b])
                        r.stopByte = b;
            r.lookahead = int(prog_.lookaheads.size());
            prog_.lookaheads.push_back(std::move(follow));
        }
    }

    void WorkOutSearchHelpers() {
        std::uint32_t pc = 0;
        while (prog_.code[pc].op == Op::Save)
            ++pc;
        const Instruction& first = prog_.code[pc];
        prog_.anchored = first.op == Op::Assert && AssertKind(first.a) == AssertKind::TextStart;
        prog_.start = LookaheadFrom(0);
        const auto required = RequiredLiteralFinder(tree_).Find();
        // A literal within the start's anchor is there at every place the search tries.
        if (required &&
            !(!required->fold && prog_.start.anchor.find(required->bytes) != std::string::npos)) {
            prog_.required = required->bytes;
            prog_.requiredRare = RarestBytes(required->bytes);
            prog_.requiredFold = required->fold;
            prog_.requiredAfter = required->after;
            if (required->Bounded()) {
                prog_.requiredBefore = SetIndex(ToBits(required->before));
                if (Count(setBits_[prog_.requiredBefore]) == 255)
                    for (int b = 0; b < 256; ++b)
                        if (!required->before[b])
                            prog_.requiredStopByte = b;
            }
        }
    }

    const SyntaxTree& tree_;
    Program prog_;
    std::vector<Bits> setBits_; // each of prog_.sets as bits
    std::map<Bits, int> setIndexes_;
};

} // namespace

namespace {

// How common a byte is in result pages, from 0 (hardly ever) to 9: markup, blanks and the
// frequent letters of English text high; control bytes, capitals and rare punctuation low.
int Commonness(unsigned char c) {
    static constexpr std::string_view kRanks[] = {"",
                                                  "",
                                                  "zqjx\\^`~|",
                                                  "kv*+@$[]!{}",
                                                  "_%?#()&;ABCDEFGHIJKLMNOPRSTUVWYZ",
                                                  "',0123456789",
                                                  "bfgpwy:.-",
                                                  "cdhlmu/",
                                                  "aeinorst=\"<>\n\t",
                                                  " "};
    for (int rank = 9; rank >= 2; --rank)
        if (kRanks[rank].find(char(c)) != std::string_view::npos)
            return rank;
    return c >= 0x80 ? 5 : 1;
}

} // namespace

RarePair RarestBytes(std::string_view literal) {
    const auto rank = [&](std::size_t i) {
        return Commonness(static_cast<unsigned char>(literal[i]));
    };
    // On a tie the later byte: a pattern's literal tends to end in what sets it apart
    // (class="r, not class=").
    RarePair out;
    for (std::uint32_t i = 1; i < literal.size(); ++i)
        if (rank(i) <= rank(out.first))
            out.first = i;
    out.scarce = literal.size() == 1 || rank(out.first) <= 5;
    out.second = out.first;
    int best = 100;
    std::size_t farthest = 0;
    for (std::uint32_t i = 0; i < literal.size(); ++i) {
        if (i == out.first)
            continue;
        // Another byte value tells more than the same one again, and a neighbour often comes
        // with it ("b_" in class names); on a tie the one farther away.
        const std::size_t distance = i > out.first ? i - out.first : out.first - i;
        const int score =
            rank(i) + (literal[i] == literal[out.first] ? 10 : 0) + (distance == 1 ? 2 : 0);
        if (score < best || (score == best && distance > farthest)) {
            best = score;
            farthest = distance;
            out.second = i;
        }
    }
    return out;
}

Program CompileTree(const SyntaxTree& tree) {
    return Compiler(tree).Compile();
}

} // namespace quorvia::pattern
