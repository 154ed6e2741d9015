// Link extraction scans for the two address shapes by hand: a host is labels joined by single
// dots, and the path a "/" with a run of path characters after it. A scan is linear in the
// text, where a backtracking search for the same shapes is quadratic on a long word.

#include "engine/ResultLink.h"

#include "platform/Text.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace quorvia {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsLabelChar(char c) {
    const char lower = LowerAscii(c);
    return (lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool IsPathChar(char c) {
    return IsLabelChar(c) || (c != '\0' && std::strchr("?=%&\\./~", c));
}

// The end of the run of label characters from `at`.
std::size_t LabelEnd(std::string_view text, std::size_t at) {
    while (at < text.size() && IsLabelChar(text[at]))
        ++at;
    return at;
}

// The end of the host that starts at `from`, two or more labels joined by single dots and
// taken as far as they go; kNone when there is none. The first label ends where the run of
// label characters does, so a run that no dotted label follows holds no host at any of its
// characters.
std::size_t HostEnd(std::string_view text, std::size_t from) {
    std::size_t at = LabelEnd(text, from);
    if (at == from)
        return kNone;
    bool dotted = false;
    while (at + 1 < text.size() && text[at] == '.' && IsLabelChar(text[at + 1])) {
        at = LabelEnd(text, at + 1);
        dotted = true;
    }
    return dotted ? at : kNone;
}

// The end of an address whose host ends at `hostEnd`: a "/" followed by at least one path
// character takes the whole run of them ("/" is one).
std::size_t AddressEnd(std::string_view text, std::size_t hostEnd) {
    if (hostEnd + 1 < text.size() && text[hostEnd] == '/' && IsPathChar(text[hostEnd + 1])) {
        std::size_t at = hostEnd + 1;
        while (at < text.size() && IsPathChar(text[at]))
            ++at;
        return at;
    }
    return hostEnd;
}

// The length of "http://" or "ftp://" (any letter case) at `at`, or 0.
std::size_t SchemeLength(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    for (const std::string_view scheme : {std::string_view("http://"), std::string_view("ftp://")})
        if (StartsWithIgnoreAsciiCase(rest, scheme))
            return scheme.size();
    return 0;
}

// The leftmost "http://" or "ftp://" address.
std::string_view FirstAbsoluteAddress(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::size_t scheme = SchemeLength(text, at);
        if (scheme == 0)
            continue;
        const std::size_t hostEnd = HostEnd(text, at + scheme);
        if (hostEnd != kNone)
            return text.substr(at, AddressEnd(text, hostEnd) - at);
    }
    return {};
}

// The leftmost dotted name with its path.
std::string_view FirstBareAddress(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        if (!IsLabelChar(text[at])) {
            ++at;
            continue;
        }
        const std::size_t hostEnd = HostEnd(text, at);
        if (hostEnd != kNone)
            return text.substr(at, AddressEnd(text, hostEnd) - at);
        at = LabelEnd(text, at); // no later start in this run holds a host either
    }
    return {};
}

// Every occurrence of `what` (any letter case) removed, leaving nothing in its place.
std::string RemoveIgnoringCase(std::string_view text, std::string_view what) {
    const std::string lowered = LowerAscii(text);
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at; (at = lowered.find(what, from)) != std::string::npos;
         from = at + what.size())
        out.append(text.substr(from, at - from));
    out.append(text.substr(from));
    return out;
}

} // namespace

std::string ExtractFirstUrl(std::string_view text) {
    std::string cleaned = RemoveIgnoringCase(text, "<b>");
    cleaned = RemoveIgnoringCase(cleaned, "</b>");
    cleaned = RemoveIgnoringCase(cleaned, "&nbsp;");
    // The text ends at its first NUL, as it does for the engine's patterns.
    if (const std::size_t nul = cleaned.find('\0'); nul != std::string::npos)
        cleaned.resize(nul);
    if (const std::string_view absolute = FirstAbsoluteAddress(cleaned); !absolute.empty())
        return std::string(absolute);
    if (const std::string_view bare = FirstBareAddress(cleaned); !bare.empty())
        return "http://" + std::string(bare);
    return {};
}

std::string GetSiteRoot(std::string_view address) {
    for (std::size_t i = 1; i < address.size(); ++i)
        if (address[i] == '/' && address[i - 1] != '/' && address[i - 1] != ':')
            return std::string(address.substr(0, i + 1));
    return std::string(address) + "/";
}

std::string WithAsciiHost(std::string_view address) {
    const std::string_view host = AddressHost(address);
    if (std::all_of(host.begin(), host.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(address);
    const QByteArray ace =
        QUrl::toAce(QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size())));
    if (ace.isEmpty())
        return std::string(address);
    const std::size_t at = static_cast<std::size_t>(host.data() - address.data());
    return std::string(address.substr(0, at)) + ace.toStdString() +
           std::string(address.substr(at + host.size()));
}

std::string GetHostKey(std::string_view address) {
    const std::string ascii = WithAsciiHost(address);
    address = ascii;
    if (const std::size_t scheme = address.find("://"); scheme != std::string_view::npos)
        address.remove_prefix(scheme + 3);
    if (!address.empty() && address.back() == '/')
        address.remove_suffix(1);
    std::string key = LowerAscii(address);
    if (!key.starts_with("www."))
        key.insert(0, "www.");
    return key;
}

std::string GetSiteKey(std::string_view siteNameOrLink) {
    return GetHostKey(GetSiteRoot(siteNameOrLink)); // already lower case
}

std::string ExtractResultLink(std::string_view snippet) {
    std::string link = StartsWithIgnoreAsciiCase(snippet, "http://")
                           ? ExtractFirstUrl(snippet)
                           : ExtractFirstUrl("http://" + std::string(snippet));
    if (!link.empty() && link.back() == '/')
        link.pop_back();
    return link;
}

bool IsSiteLink(std::string_view siteName, std::string_view link) {
    return GetSiteKey(siteName) == GetSiteKey(link);
}

} // namespace quorvia
