// Each step is a small pure function over bytes; none of them fails: what cannot be decoded
// stays as written, and ResultAddress decides at the end whether an address came out.

#include "engine/LinkDecoding.h"

#include "engine/FormPaging.h"
#include "platform/Text.h"

#include <QByteArray>

#include <stdexcept>

namespace quorvia {

namespace {

std::string PercentDecoded(std::string_view text) {
    return QByteArray::fromPercentEncoding(QByteArray(text.data(), qsizetype(text.size())))
        .toStdString();
}

// Finds the first pair of the query, before any '#', whose key is exactly name, so neither 'xu='
// nor 'ux=' counts for 'u'. A pair with an empty value, no such pair, or no '?' at all returns the
// whole address unchanged. For 'u' in '/r?x=1&u=a%2Fb#f', 'x=1' is passed over and 'a/b' comes
// back.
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

// Only the first '/NAME=' counts. Its value runs to the next '/' or to the end, and a mark
// followed at once by '/' yields the empty text rather than the address.
std::string PathSegment(std::string_view address, std::string_view name) {
    const std::string mark = "/" + std::string(name) + "=";
    const std::size_t at = address.find(mark);
    if (at == std::string_view::npos)
        return std::string(address);
    const std::string_view value = address.substr(at + mark.size());
    return PercentDecoded(value.substr(0, value.find('/')));
}

// Read as base64url with or without "=" padding; anything else leaves the text undecoded.
std::string Base64UrlDecoded(std::string_view text, std::string_view prefix) {
    if (prefix.empty() || !text.starts_with(prefix))
        return std::string(text);
    const std::string_view coded = text.substr(prefix.size());
    // With AbortOnBase64DecodingErrors, a byte outside the base64url alphabet makes the decoding
    // fail, and the text comes back whole, prefix included.
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray(coded.data(), qsizetype(coded.size())),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded.toStdString() : std::string(text);
}

// Escapes of non-ASCII bytes that together spell whole UTF-8 characters become those
// characters; every other escape stays, so the address still means what it meant.
std::string NonAsciiUnescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // The bytes of the run of escapes from here, each at 3 * its index in the text.
        std::string bytes;
        // k + 2 < size keeps both hex digits inside the text. The run stops at the first byte that
        // is not '%' or at an escape whose digits are not hex.
        for (std::size_t k = at; k + 2 < text.size() && text[k] == '%'; k += 3) {
            const int high = HexDigitValue(text[k + 1]), low = HexDigitValue(text[k + 2]);
            if (high < 0 || low < 0)
                break;
            bytes += char(high * 16 + low);
        }
        if (bytes.empty()) {
            out += text[at++];
            continue;
        }
        // A sequence that Utf8CharLength reads as one character of more than one byte is written
        // decoded. A single byte, or one it rejects with 0, keeps its original three-byte escape,
        // so '%C3%B6%2F' becomes 'ö%2F'.
        for (std::size_t k = 0; k < bytes.size();) {
            const std::size_t length = Utf8CharLength(bytes, k);
            if (length > 1)
                out += bytes.substr(k, length);
            else
                out += text.substr(at + 3 * k, 3 * (length == 0 ? 1 : length));
            k += length == 0 ? 1 : length;
        }
        // Moves past the whole run, whose escapes were all written out above.
        at += 3 * bytes.size();
    }
    return out;
}

} // namespace

// Words are split on blanks and tabs. The name is what precedes the first ':' and the argument is
// what follows it, so 'percent:' throws for its colon and 'param:' for its empty argument.
// 'entities param:uddg' gives two steps, the second with the argument 'uddg'.
std::vector<TLinkStep> ParseLinkDecoding(std::string_view steps) {
    std::vector<TLinkStep> parsed;
    std::size_t at = 0;
    while (at < steps.size()) {
        if (steps[at] == ' ' || steps[at] == '\t') {
            ++at;
            continue;
        }
        // find_first_of gives npos for the last word, and min turns that into the text's end.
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

// Each step works on the output of the one before, so 'param:u percent' and 'percent param:u' can
// give different links.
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
    // Leading blanks and control bytes are skipped first.
    while (from < link.size() && static_cast<unsigned char>(link[from]) <= ' ')
        ++from;
    link.remove_prefix(from);
    // Blanks and control bytes never belong to an address; the first one ends it.
    std::size_t end = 0;
    while (end < link.size() && static_cast<unsigned char>(link[end]) > ' ')
        ++end;
    // The fragment is cut as well. Without a '#', find gives npos and min keeps end.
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
