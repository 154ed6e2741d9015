// The backtracking machine. Candidate start positions are the places that fit the program's
// lookahead (found by a search for its anchor literal or a scan of its rarest offset), or every
// position when a match can begin with anything; each candidate runs the program until Match
// or an empty stack. No candidate is tried once the rest of the text lacks the program's
// required literal, nor where a byte that cannot come before that literal in a match lies
// between the candidate and the literal. Lazy repetitions find where they may stop the way
// the search finds candidates.

#include "engine/PatternMatcher.h"

#include <bit>
#include <cstring>

#include "platform/Text.h"

namespace quorvia::pattern {

namespace {

bool IsWordByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

unsigned char Lower(unsigned char c) {
    return static_cast<unsigned char>(LowerAscii(char(c)));
}

bool SameBytes(const unsigned char* text, std::string_view literal) {
    for (std::size_t i = 0; i < literal.size(); ++i)
        if (text[i] != static_cast<unsigned char>(literal[i]))
            return false;
    return true;
}

// The first place in [from, last] where the literal begins, or npos; the text must hold the
// literal at last. It starts with memchr on the literal's rarest byte when that is scarce in
// pages, and once that byte turns out common in this text, or from the start when it is not
// scarce, goes on comparing the two rarest bytes at 32 places at a time
// (with AVX2 where the processor has it), so only places where both fit are compared whole.
// The attribute builds an AVX2 copy beside the plain one and picks one at load time.
#if defined(__x86_64__)
#define QUORVIA_AVX2_WHERE_AVAILABLE __attribute__((target_clones("avx2", "default")))
#else
#define QUORVIA_AVX2_WHERE_AVAILABLE
#endif

QUORVIA_AVX2_WHERE_AVAILABLE std::size_t FindLiteral(const unsigned char* text, std::size_t from,
                                                     std::size_t last, std::string_view literal,
                                                     RarePair rare) {
    const auto rarest = static_cast<unsigned char>(literal[rare.first]);
    std::size_t p = from;
    for (std::size_t misses = 0;
         rare.scarce && p <= last && (misses < 4 || 256 * misses < p - from);) {
        const void* hit = std::memchr(text + p + rare.first, rarest, last - p + 1);
        if (!hit)
            return PatternMatcher::npos;
        p = std::size_t(static_cast<const unsigned char*>(hit) - text) - rare.first;
        if (SameBytes(text + p, literal))
            return p;
        ++p;
        ++misses;
    }
    using Bytes32 = unsigned char __attribute__((vector_size(32)));
    using Words = std::uint64_t __attribute__((vector_size(32)));
    Bytes32 firsts, seconds; // the two bytes in every lane (memset gives a broadcast)
    std::memset(&firsts, rarest, 32);
    std::memset(&seconds, literal[rare.second], 32);
    // Bytes that are 0xFF where both rare bytes fit, for the 32 places from q on.
    const auto fitting = [&](std::size_t q, Words& fits) {
        Bytes32 a, b;
        std::memcpy(&a, text + q + rare.first, 32);
        std::memcpy(&b, text + q + rare.second, 32);
        fits = Words((a == firsts) & (b == seconds));
    };
    // The first of those places that holds the whole literal, or npos.
    const auto whole = [&](std::size_t q, const Words& fits) {
        for (int w = 0; w < 4; ++w) {
            for (std::uint64_t bits = fits[w]; bits != 0;) {
                constexpr bool little = std::endian::native == std::endian::little;
                const int shift =
                    little ? std::countr_zero(bits) & ~7 : 56 - (std::countl_zero(bits) & ~7);
                const std::size_t at =
                    q + 8 * std::size_t(w) + std::size_t(little ? shift / 8 : 7 - shift / 8);
                if (SameBytes(text + at, literal))
                    return at;
                bits &= ~(std::uint64_t(0xFF) << shift);
            }
        }
        return PatternMatcher::npos;
    };
    // 64 places a round, tested together so that a round without a fit costs one test.
    for (; p + 63 <= last; p += 64) {
        Words low, high;
        fitting(p, low);
        fitting(p + 32, high);
        const Words any = low | high;
        if ((any[0] | any[1] | any[2] | any[3]) == 0)
            continue;
        if (const std::size_t at = whole(p, low); at != PatternMatcher::npos)
            return at;
        if (const std::size_t at = whole(p + 32, high); at != PatternMatcher::npos)
            return at;
    }
    for (; p + 31 <= last; p += 32) {
        Words fits;
        fitting(p, fits);
        if (const std::size_t at = whole(p, fits); at != PatternMatcher::npos)
            return at;
    }
    for (; p <= last; ++p)
        if (SameBytes(text + p, literal))
            return p;
    return PatternMatcher::npos;
}

} // namespace

void PatternMatcher::ThrowBudgetSpent() {
    throw PatternError("Pattern error: the search needs too many steps on this text (the "
                       "pattern backtracks without end)");
}

PatternMatcher::PatternMatcher(const Program& program)
    : prog_(program), slots_(program.SlotCount(), npos) {}

void PatternMatcher::SetText(std::string_view text) {
    text_ = reinterpret_cast<const unsigned char*>(text.data());
    size_ = text.size();
    requiredFrom_ = npos;
    requiredAt_ = npos;
    cleanFor_ = npos;
}

void PatternMatcher::Spend(std::uint64_t steps) {
    steps_ += steps;
    if (steps_ > budget_)
        ThrowBudgetSpent();
}

// Whether the required literal occurs at `pos` or later. Searches move forward through one
// text, so the last place it was found answers most questions without a new look.
bool PatternMatcher::RequiredLiteralFrom(std::size_t pos) {
    if (prog_.required.empty())
        return true;
    if (requiredFrom_ != npos && pos >= requiredFrom_) {
        if (requiredAt_ == npos)
            return false;
        if (requiredAt_ >= pos)
            return true;
    }
    requiredFrom_ = pos;
    requiredAt_ = FindRequired(pos);
    return requiredAt_ != npos;
}

std::size_t PatternMatcher::FindRequired(std::size_t from) const {
    const std::string& lit = prog_.required;
    if (size_ - from < lit.size())
        return npos;
    if (!prog_.requiredFold) {
        return FindLiteral(text_, from, size_ - lit.size(), lit, prog_.requiredRare);
    }
    const auto first = static_cast<unsigned char>(lit[0]);
    for (std::size_t p = from; p + lit.size() <= size_; ++p) {
        if (Lower(text_[p]) != first)
            continue;
        std::size_t i = 1;
        while (i < lit.size() && Lower(text_[p + i]) == static_cast<unsigned char>(lit[i]))
            ++i;
        if (i == lit.size())
            return p;
    }
    return npos;
}

bool PatternMatcher::Fits(const Lookahead& la, std::size_t p) const {
    for (std::size_t i = 0; i < la.offsets.size(); ++i)
        if (!prog_.sets[la.offsets[i]][text_[p + i]])
            return false;
    return true;
}

std::size_t PatternMatcher::NextFit(const Lookahead& la, std::size_t from, std::size_t last) const {
    const std::size_t width = la.offsets.size();
    if (la.impossible || size_ < width)
        return npos;
    last = std::min(last, size_ - width);
    if (from > last)
        return npos;
    if (!la.anchor.empty()) {
        const std::size_t at = la.anchorAt;
        for (std::size_t p = from; p <= last; ++p) {
            const std::size_t hit = FindLiteral(text_, p + at, last + at, la.anchor, la.anchorRare);
            if (hit == npos)
                return npos;
            p = hit - at;
            if (Fits(la, p))
                return p;
        }
        return npos;
    }
    if (width == 0)
        return from;
    const std::size_t at = la.scanAt;
    const ByteSet& scanned = prog_.sets[la.offsets[at]];
    for (std::size_t p = from; p <= last; ++p)
        if (scanned[text_[p + at]] && Fits(la, p))
            return p;
    return npos;
}

std::size_t PatternMatcher::PrevFit(const Lookahead& la, std::size_t first,
                                    std::size_t last) const {
    const std::size_t width = la.offsets.size();
    if (la.impossible || size_ < width)
        return npos;
    last = std::min(last, size_ - width);
    if (first > last)
        return npos;
    if (!la.anchor.empty()) {
        const std::size_t at = la.anchorAt + la.anchorRare.first;
        const auto rarest = static_cast<unsigned char>(la.anchor[la.anchorRare.first]);
        for (std::size_t end = last + 1; end > first;) { // places [first, end) are left
            const void* hit = memrchr(text_ + first + at, rarest, end - first);
            if (!hit)
                return npos;
            const std::size_t p = std::size_t(static_cast<const unsigned char*>(hit) - text_) - at;
            if (Fits(la, p))
                return p;
            end = p;
        }
        return npos;
    }
    if (width == 0)
        return last;
    const std::size_t at = la.scanAt;
    const ByteSet& scanned = prog_.sets[la.offsets[at]];
    for (std::size_t p = last + 1; p-- > first;)
        if (scanned[text_[p + at]] && Fits(la, p))
            return p;
    return npos;
}

bool PatternMatcher::Search(std::size_t from) {
    steps_ = 0;
    budget_ = fixedBudget_.value_or(StepBudgetFor(size_));
    std::fill(slots_.begin(), slots_.end(), npos);
    if (from > size_ || !RequiredLiteralFrom(from))
        return false;
    if (prog_.anchored)
        return from == 0 && Attempt(0);
    for (std::size_t p = from;; ++p) {
        p = NextFit(prog_.start, p, size_);
        if (p == npos) {
            Spend(1 + (size_ - from) / 8);
            return false;
        }
        const std::size_t rest = p + prog_.requiredAfter; // where the literal can begin
        if (rest > size_ || !RequiredLiteralFrom(rest))
            return false;
        if (const std::size_t clean = CleanBeforeRequired(rest); clean != rest) {
            p = clean - prog_.requiredAfter - 1;
            continue;
        }
        if (Attempt(p))
            return true;
    }
}

// Where, from p on, a match's part ahead of the required literal can begin as far as the bytes
// up to the literal's next occurrence go: after the last byte in [p, that occurrence) that no
// match may hold there, or p itself.
std::size_t PatternMatcher::CleanBeforeRequired(std::size_t p) {
    if (prog_.requiredBefore < 0)
        return p;
    if (cleanFor_ == requiredAt_ && p >= cleanFrom_)
        return p;
    std::size_t clean = p;
    if (prog_.requiredStopByte >= 0) {
        if (const void* hit = memrchr(text_ + p, prog_.requiredStopByte, requiredAt_ - p))
            clean = std::size_t(static_cast<const unsigned char*>(hit) - text_) + 1;
    } else {
        const ByteSet& before = prog_.sets[prog_.requiredBefore];
        for (std::size_t q = requiredAt_; q > p; --q)
            if (!before[text_[q - 1]]) {
                clean = q;
                break;
            }
    }
    cleanFor_ = requiredAt_;
    cleanFrom_ = clean;
    return clean;
}

bool PatternMatcher::Attempt(std::size_t start) {
    stack_.clear();
    std::uint32_t pc = 0;
    std::size_t pos = start;
    const Instruction* code = prog_.code.data();
    for (;;) {
        if (++steps_ > budget_)
            ThrowBudgetSpent();
        const Instruction& in = code[pc];
        bool ok = false;
        switch (in.op) {
        case Op::Byte:
            ok = pos < size_ && text_[pos] == in.a;
            pos += ok;
            break;
        case Op::ByteFold:
            ok = pos < size_ && Lower(text_[pos]) == in.a;
            pos += ok;
            break;
        case Op::String:
            ok = size_ - pos >= in.b &&
                 SameBytes(text_ + pos, std::string_view(prog_.literals).substr(in.a, in.b));
            if (ok)
                pos += in.b;
            break;
        case Op::StringFold:
            ok = size_ - pos >= in.b;
            for (std::uint32_t i = 0; ok && i < in.b; ++i)
                ok = Lower(text_[pos + i]) == static_cast<unsigned char>(prog_.literals[in.a + i]);
            if (ok)
                pos += in.b;
            break;
        case Op::Set:
            ok = pos < size_ && prog_.sets[in.a][text_[pos]];
            pos += ok;
            break;
        case Op::Repeat:
            ok = EnterRepeat(pc, pos);
            break;
        case Op::Split:
            Push(in.b, FrameKind::Alternative, pos, 0);
            pc = in.a;
            continue;
        case Op::Jump:
            pc = in.a;
            continue;
        case Op::Save:
            Push(in.a, FrameKind::RestoreSlot, slots_[in.a], 0);
            slots_[in.a] = pos;
            ok = true;
            break;
        case Op::CloseGroup: {
            std::size_t* bounds = &slots_[2 * std::size_t(in.a)];
            Push(in.a, FrameKind::RestoreGroup, bounds[0], bounds[1]);
            bounds[0] = slots_[prog_.OpenSlot(int(in.a))];
            bounds[1] = pos;
            ok = true;
            break;
        }
        case Op::Assert:
            ok = TestAssert(AssertKind(in.a), pos);
            break;
        case Op::BackRef:
        case Op::BackRefFold:
            ok = MatchBackRef(in.a, in.op == Op::BackRefFold, pos);
            break;
        case Op::Match:
            return true;
        }
        if (ok) {
            ++pc;
            continue;
        }
        if (!Backtrack(pc, pos))
            return false;
    }
}

// Pops frames until one gives a way to go on; false when none is left.
bool PatternMatcher::Backtrack(std::uint32_t& pc, std::size_t& pos) {
    while (!stack_.empty()) {
        const Frame f = stack_.back();
        stack_.pop_back();
        switch (f.kind) {
        case FrameKind::RestoreSlot:
            slots_[f.pc] = f.pos;
            break;
        case FrameKind::RestoreGroup:
            slots_[2 * std::size_t(f.pc)] = f.pos;
            slots_[2 * std::size_t(f.pc) + 1] = f.aux;
            break;
        case FrameKind::Alternative:
            pc = f.pc;
            pos = f.pos;
            return true;
        case FrameKind::GiveBack: {
            // f.pos: where the last try went on; f.aux: the shortest allowed end.
            const RepeatStep& r = prog_.repeats[prog_.code[f.pc].a];
            const std::size_t p = PrevFit(prog_.lookaheads[r.lookahead], f.aux, f.pos - 1);
            Spend(1 + (f.pos - (p == npos ? f.aux : p)) / 8);
            if (p == npos)
                break;
            if (p > f.aux)
                Push(f.pc, FrameKind::GiveBack, p, f.aux);
            pc = f.pc + 1;
            pos = p;
            return true;
        }
        case FrameKind::TakeMore: {
            // f.pos: where the last try went on; f.aux: the furthest place it may stop.
            std::size_t p = f.pos + 1; // that byte is in the set: ContinueLazy checked it
            if (ContinueLazy(f.pc, p, f.aux)) {
                pc = f.pc + 1;
                pos = p;
                return true;
            }
            break;
        }
        }
    }
    return false;
}

bool PatternMatcher::EnterRepeat(std::uint32_t pc, std::size_t& pos) {
    const RepeatStep& r = prog_.repeats[prog_.code[pc].a];
    const ByteSet& set = prog_.sets[r.set];
    const std::size_t available = size_ - pos;
    const std::size_t limit =
        r.max == kUnbounded ? available : std::min<std::size_t>(available, r.max);
    if (!r.greedy) {
        if (limit < r.min)
            return false;
        for (std::size_t i = 0; i < r.min; ++i)
            if (!set[text_[pos + i]])
                return false;
        Spend(1 + r.min / 8);
        const std::size_t end = pos + limit;
        pos += r.min;
        return ContinueLazy(pc, pos, end);
    }
    std::size_t k = 0;
    if (r.anyByte) {
        k = limit;
    } else if (r.stopByte >= 0) {
        const void* hit = std::memchr(text_ + pos, r.stopByte, limit);
        k = hit ? std::size_t(static_cast<const unsigned char*>(hit) - (text_ + pos)) : limit;
    } else {
        while (k < limit && set[text_[pos + k]])
            ++k;
    }
    Spend(1 + k / 8);
    if (k < r.min)
        return false;
    if (!r.possessive && k > r.min)
        Push(pc, FrameKind::GiveBack, pos + k, pos + r.min);
    pos += k;
    return true;
}

// Where in [from, end) the first byte outside the repetition's set is; end when none.
std::size_t PatternMatcher::OutsideSet(const RepeatStep& r, std::size_t from,
                                       std::size_t end) const {
    if (r.anyByte)
        return end;
    if (r.stopByte >= 0) {
        const void* hit = std::memchr(text_ + from, r.stopByte, end - from);
        return hit ? std::size_t(static_cast<const unsigned char*>(hit) - text_) : end;
    }
    const ByteSet& set = prog_.sets[r.set];
    while (from < end && set[text_[from]])
        ++from;
    return from;
}

// A lazy repetition at `pos` goes on with what follows at the first place that fits its
// lookahead, taking bytes of its own set until then, and stopping no further than `end`.
// Windows that double in size keep the work in proportion to the distance to that place or
// to the first byte the repetition cannot take, whichever comes first.
bool PatternMatcher::ContinueLazy(std::uint32_t pc, std::size_t& pos, std::size_t end) {
    const RepeatStep& r = prog_.repeats[prog_.code[pc].a];
    const Lookahead& follow = prog_.lookaheads[r.lookahead];
    const std::size_t start = pos;
    for (std::size_t window = 64, p = pos;; window *= 2) {
        const std::size_t last = std::min(end, p + window);
        const std::size_t outside = OutsideSet(r, p, last);
        const std::size_t fit = NextFit(follow, p, outside);
        if (fit != npos) {
            Spend(1 + (fit - start) / 8);
            if (fit < end && prog_.sets[r.set][text_[fit]])
                Push(pc, FrameKind::TakeMore, fit, end);
            pos = fit;
            return true;
        }
        if (outside < last || last == end) {
            Spend(1 + (outside - start) / 8);
            return false;
        }
        p = last;
    }
}

bool PatternMatcher::TestAssert(AssertKind kind, std::size_t pos) const {
    switch (kind) {
    case AssertKind::TextStart:
        return pos == 0;
    case AssertKind::TextEnd:
        return pos == size_;
    case AssertKind::LineStart: // just after LF, or after a CR that no LF follows
        return pos == 0 || text_[pos - 1] == '\n' ||
               (text_[pos - 1] == '\r' && (pos == size_ || text_[pos] != '\n'));
    case AssertKind::LineEnd: // just before CR, or before an LF that no CR precedes
        return pos == size_ || text_[pos] == '\r' ||
               (text_[pos] == '\n' && (pos == 0 || text_[pos - 1] != '\r'));
    case AssertKind::WordBoundary:
    case AssertKind::NotWordBoundary: {
        const bool before = pos > 0 && IsWordByte(text_[pos - 1]);
        const bool after = pos < size_ && IsWordByte(text_[pos]);
        return (before != after) == (kind == AssertKind::WordBoundary);
    }
    }
    return false;
}

bool PatternMatcher::MatchBackRef(std::uint32_t group, bool fold, std::size_t& pos) const {
    const std::size_t from = slots_[2 * group];
    const std::size_t to = slots_[2 * group + 1];
    if (from == npos) // the group has taken no part (yet)
        return false;
    const std::size_t len = to - from;
    if (size_ - pos < len)
        return false;
    for (std::size_t i = 0; i < len; ++i) {
        const unsigned char a = text_[from + i], b = text_[pos + i];
        if (a != b && !(fold && Lower(a) == Lower(b)))
            return false;
    }
    pos += len;
    return true;
}

} // namespace quorvia::pattern
