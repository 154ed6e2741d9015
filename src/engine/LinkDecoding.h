#pragma once
// A result's real address from what a definition's ResultLink pattern captured, usually the title
// link's href: engines send their users through a redirect of their own and put the address
// into it in some encoding. A definition's LinkDecode names the steps that undo it, in order:
//
//   entities          character references decoded ("&amp;" -> "&")
//   percent           "%" escapes decoded ("%3A%2F%2F" -> "://")
//   param:NAME        the value of the query parameter NAME, "%" escapes decoded
//                     ("/l/?kh=1&uddg=https%3A%2F%2Fsite" -> "https://site")
//   segment:NAME      the text between "/NAME=" and the next "/", "%" escapes decoded
//                     (".../RU=https%3a%2f%2fsite%2f/RK=0" -> "https://site/")
//   base64url:PREFIX  text that begins with PREFIX: the rest read as base64url ("a1aHR0cHM6..."
//                     -> "https:...")
//
// A step that finds nothing to do (no such parameter, no prefix) leaves the text as it is, so a
// result that links straight to its page passes through every step unchanged.

#include <string>
#include <string_view>
#include <vector>

namespace quorvia {

struct TLinkStep {
    enum class TKind { Entities, Percent, Param, Segment, Base64Url };
    TKind kind = TKind::Entities;
    std::string argument = {}; // NAME or PREFIX; empty for entities and percent

    bool operator==(const TLinkStep&) const = default;
};

// The steps of a LinkDecode field. Throws std::runtime_error naming an unknown step or one
// without its argument.
std::vector<TLinkStep> ParseLinkDecoding(std::string_view steps);

// The captured text with every step applied in order.
std::string DecodeLink(std::string_view captured, const std::vector<TLinkStep>& steps);

// The address a ranking record keeps of a decoded link: an http or https address with its
// scheme, whole path and query, without its fragment and without one trailing "/"; escaped
// non-ASCII characters ("%C3%B6") written as the UTF-8 they stand for. The empty text when
// the link is not an absolute http(s) address.
std::string ResultAddress(std::string_view link);

} // namespace quorvia
