#pragma once
// Second stage of the matcher: syntax tree -> a flat program for the backtracking machine,
// plus what the search loop needs to skip ahead: for the start of a match and for what follows
// each repetition, the bytes the first offsets must hold (with a literal among them to search
// for), whether a match can only start at the text's start, and a literal that every match
// contains (a search whose rest of text lacks it cannot succeed).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PatternParser.h"

namespace quorvia::pattern {

enum class Op : std::uint8_t {
    Byte,       // a = byte
    ByteFold,   // a = lower-case letter; matches either case
    String,     // a = offset in literals, b = length
    StringFold, // the same, ignoring A-Z/a-z case; literals stored lower case
    Set,        // a = set index
    Repeat,     // a = index into repeats: a single-byte item repeated
    Split,      // go on at a, on failure at b
    Jump,       // go on at a
    Save,       // slot a := position
    CloseGroup, // group a := (its open slot, position); see Program::OpenSlot
    Assert,     // a = AssertKind
    BackRef,    // a = group number
    BackRefFold,
    Match,
};

struct Instruction {
    Op op;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
};

// The places of a literal's two rarest bytes in pages (its only byte twice for one byte): a
// search compares these first, so few places need the whole literal compared. Scarce: the
// rarest is rare enough in pages for memchr to find it in long strides, or the literal's only.
struct RarePair {
    std::uint32_t first = 0, second = 0;
    bool scarce = false;
};
RarePair RarestBytes(std::string_view literal);

// What the bytes from some point of the program on must be: a match that gets there at
// position p goes on only where text[p + i] is in sets[offsets[i]] for every i, so the text
// must hold at least offsets.size() more bytes. Where some of the offsets each allow one byte,
// the longest such run is the anchor, searched for as a literal; otherwise a scan looks at
// scanAt, the offset allowing the fewest bytes.
struct Lookahead {
    std::vector<int> offsets; // set indexes
    std::string anchor;
    RarePair anchorRare;
    std::uint32_t anchorAt = 0;
    std::uint32_t scanAt = 0;
    bool impossible = false; // nothing can match from there (such as a byte after \Z)
};

// A repetition of one byte out of a set. Giving back or taking more stops only where what
// follows fits its lookahead.
struct RepeatStep {
    int set = 0;
    std::uint32_t min = 0, max = 0;
    bool greedy = true;
    bool possessive = false; // what follows cannot begin with a byte of the set: never give back
    bool anyByte = false;    // the set holds every byte
    int stopByte = -1;       // the one byte outside `set`, so a scan can use memchr
    int lookahead = 0;       // index into Program::lookaheads: what follows the repetition
};

struct Program {
    std::vector<Instruction> code;
    std::vector<ByteSet> sets;
    std::vector<RepeatStep> repeats;
    std::vector<Lookahead> lookaheads;
    std::string literals;
    int groupCount = 0;

    // Slots 2n and 2n+1 bound group n (n = 0: the whole match). A group's start goes first to
    // its open slot and reaches slot 2n only when the group closes, so a back-reference inside
    // a repeated group reads the group's previous complete capture.
    std::size_t OpenSlot(int group) const { return 2 * std::size_t(groupCount + 1) + group; }
    std::size_t SlotCount() const { return 3 * std::size_t(groupCount + 1); }

    // Search helpers.
    bool anchored = false; // a match can only begin at position 0
    Lookahead start;       // the first bytes of every match
    // Bytes every match contains somewhere after its leading literal (lower case and compared
    // ignoring A-Z/a-z case when requiredFold); empty when no such literal is known.
    std::string required;
    RarePair requiredRare;
    bool requiredFold = false;
    // The literal lies at least requiredAfter bytes into every match. Where only some bytes
    // can come between there and the literal: their set (else -1), and the one byte outside it
    // when there is one, so a scan can use memrchr.
    std::size_t requiredAfter = 0;
    int requiredBefore = -1;
    int requiredStopByte = -1;
};

// Throws PatternError when the expanded program would be unreasonably large.
Program CompileTree(const SyntaxTree& tree);

} // namespace quorvia::pattern
