#pragma once
// Result links and site matching: the address a result snippet points to, and whether an
// address belongs to the chosen site. Pure functions of their text; nothing is raised.

#include <string>
#include <string_view>

namespace quorvia {

// The first address in a piece of result HTML after "<b>", "</b>" and "&nbsp;" are removed
// (any letter case): the leftmost http:// or ftp:// address, else "http://" and the leftmost
// dotted name, each with its path as far as it goes; the empty text when there is none. The
// text ends at a NUL. Linear in the text's length.
std::string ExtractFirstUrl(std::string_view text);

// The address cut after its first path slash (not the first character, not after "/" or
// ":"), or with "/" appended when it has none.
std::string GetSiteRoot(std::string_view address);

// The address with a host holding bytes above 127 (UTF-8) in its ASCII (punycode) form, as
// the engines write it: "bücher.de/x" gives "xn--bcher-kva.de/x". An all-ASCII host, and one
// that is no valid international name, stays as it is; so does the rest of the address.
std::string WithAsciiHost(std::string_view address);

// What follows the first "://", without one trailing "/", lower case, with "www." in front;
// the host in its ASCII form (WithAsciiHost), so that a site typed in its own script and the
// engines' links to it have one key.
std::string GetHostKey(std::string_view address);

// GetHostKey of GetSiteRoot: the lower-case host with "www.", which two addresses of one
// site share.
std::string GetSiteKey(std::string_view siteNameOrLink);

// The link of one result: ExtractFirstUrl of the snippet with "http://" put in front unless
// it begins so (in any letter case), without one trailing "/".
std::string ExtractResultLink(std::string_view snippet);

// True when the site name and the link have the same site key.
bool IsSiteLink(std::string_view siteName, std::string_view link);

} // namespace quorvia
