// Each step is a small pure function over bytes; none of them fails: what cannot be decoded
// stays as written, and ResultAddress decides at the end whether an address came out.

#include "engine/LinkDecoding.h"

#include "engine/FormPaging.h"
#include "platform/Text.h"

#include <stdexcept>

namespace quorvia {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = LowerAscii(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The byte of the escape "%XX" at `at`, or -1 when there is none.
int EscapedByte(std::string_view text, std::size_t at) {
    if (at + 2 >= text.size() || text[at] != '%')
        return -1;
    const int high = HexDigit(text[at + 1]), low = HexDigit(text[at + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

std::string PercentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (const int byte = EscapedByte(text, at); byte >= 0) {
            out += char(byte);
            at += 2;
        } else {
            out += text[at];
        }
    }
    return out;
}

std::string QueryParameter(std::string_view address, std::string_view name) {
    const std::size_t query = address.find('?');
    if (query == std::string_view::npos)
        return std::string(address);
    std::string_view rest = address.substr(query + 1);
    rest = rest.substr(0, rest.find('#'));
    while (!rest.empty()) {
        const std::size_t end = rest.find('&');
        const std::string_view pair = rest.substr(0, end);
        if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=')
            return PercentDecoded(pair.substr(name.size() + 1));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return std::string(address);
}

std::string PathSegment(std::string_view address, std::string_view name) {
    const std::string mark = "/" + std::string(name) + "=";
    const std::size_t at = address.find(mark);
    if (at == std::string_view::npos)
        return std::string(address);
    const std::string_view value = address.substr(at + mark.size());
    return PercentDecoded(value.substr(0, value.find('/')));
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '-' || c == '+')
        return 62;
    if (c == '_' || c == '/')
        return 63;
    return -1;
}

// Both alphabets are read, "=" padding or none; anything else leaves the text undecoded.
std::string Base64UrlDecoded(std::string_view text, std::string_view prefix) {
    if (prefix.empty() || !text.starts_with(prefix))
        return std::string(text);
    std::string_view coded = text.substr(prefix.size());
    while (!coded.empty() && coded.back() == '=')
        coded.remove_suffix(1);
    std::string out;
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : coded) {
        const int value = Base64Value(c);
        if (value < 0)
            return std::string(text);
        bits = (bits << 6) | std::uint32_t(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += char((bits >> held) & 0xFF);
        }
    }
    return out;
}

// The length of the UTF-8 sequence starting with lead, or 0 when lead cannot start one.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Escapes of non-ASCII bytes that together spell whole UTF-8 characters become those
// characters; every other escape stays, so the address still means what it meant.
std::string NonAsciiUnescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const int lead = EscapedByte(text, at);
        const std::size_t length = lead >= 0 ? SequenceLength(static_cast<unsigned char>(lead)) : 0;
        std::string character;
        for (std::size_t k = 0; k < length; ++k) {
            const int byte = EscapedByte(text, at + 3 * k);
            if (byte < 0 || (k > 0 && (byte & 0xC0) != 0x80))
                break;
            character += char(byte);
        }
        if (length > 0 && character.size() == length) {
            out += character;
            at += 3 * length;
        } else {
            out += text[at++];
        }
    }
    return out;
}

} // namespace

std::vector<TLinkStep> ParseLinkDecoding(std::string_view steps) {
    std::vector<TLinkStep> parsed;
    std::size_t at = 0;
    while (at < steps.size()) {
        if (steps[at] == ' ' || steps[at] == '\t') {
            ++at;
            continue;
        }
        const std::size_t end = std::min(steps.find_first_of(" \t", at), steps.size());
        const std::string_view word = steps.substr(at, end - at);
        at = end;
        const std::size_t colon = word.find(':');
        const std::string_view name = word.substr(0, colon);
        const std::string argument(colon == std::string_view::npos ? std::string_view()
                                                                   : word.substr(colon + 1));
        TLinkStep step;
        if (name == "entities" || name == "percent") {
            if (colon != std::string_view::npos)
                throw std::runtime_error("the link decoding step \"" + std::string(name) +
                                         "\" takes no argument");
            step.kind = name == "entities" ? TLinkStep::TKind::Entities : TLinkStep::TKind::Percent;
        } else if (name == "param" || name == "segment" || name == "base64url") {
            if (argument.empty())
                throw std::runtime_error("the link decoding step \"" + std::string(name) +
                                         "\" needs its argument, as in \"" + std::string(name) +
                                         ":u\"");
            step.kind = name == "param"     ? TLinkStep::TKind::Param
                        : name == "segment" ? TLinkStep::TKind::Segment
                                            : TLinkStep::TKind::Base64Url;
            step.argument = argument;
        } else {
            throw std::runtime_error("unknown link decoding step \"" + std::string(word) +
                                     "\" (known: entities, percent, param:NAME, segment:NAME, "
                                     "base64url:PREFIX)");
        }
        parsed.push_back(std::move(step));
    }
    return parsed;
}

std::string DecodeLink(std::string_view captured, const std::vector<TLinkStep>& steps) {
    std::string link(captured);
    for (const TLinkStep& step : steps) {
        switch (step.kind) {
        case TLinkStep::TKind::Entities:
            link = DecodeCharacterReferences(link);
            break;
        case TLinkStep::TKind::Percent:
            link = PercentDecoded(link);
            break;
        case TLinkStep::TKind::Param:
            link = QueryParameter(link, step.argument);
            break;
        case TLinkStep::TKind::Segment:
            link = PathSegment(link, step.argument);
            break;
        case TLinkStep::TKind::Base64Url:
            link = Base64UrlDecoded(link, step.argument);
            break;
        }
    }
    return link;
}

std::string ResultAddress(std::string_view link) {
    std::size_t from = 0;
    while (from < link.size() && static_cast<unsigned char>(link[from]) <= ' ')
        ++from;
    link.remove_prefix(from);
    // Blanks and control bytes never belong to an address; the first one ends it.
    std::size_t end = 0;
    while (end < link.size() && static_cast<unsigned char>(link[end]) > ' ')
        ++end;
    link = link.substr(0, std::min(end, link.find('#')));
    const std::size_t scheme = StartsWithIgnoreAsciiCase(link, "http://")    ? 7
                               : StartsWithIgnoreAsciiCase(link, "https://") ? 8
                                                                             : 0;
    if (scheme == 0 || link.size() == scheme || link[scheme] == '/')
        return {};
    std::string address = NonAsciiUnescaped(link);
    if (address.back() == '/')
        address.pop_back();
    return address;
}

} // namespace quorvia
