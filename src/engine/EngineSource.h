#pragma once
// The readable source of engine definitions, from which "SE.cds" is written at build time and
// which engine-check reads directly. One or more blocks of "Field: value" lines, blocks apart
// by a blank line; a line starting with "#" is a comment. The value runs unchanged from after
// ": " to the end of the line (a CR before the line feed is dropped), so patterns need no
// quoting. Fields: SENAME, MainURL, SearchURL, SearchMask (letter case of the names ignored),
// and these that a definition may leave out:
//   NextForm   a pattern whose first match is the form that asks for the next page, for
//              engines that page by a form (engine/FormPaging.h); used when the next-page
//              pattern of SearchURL finds no link.
//   NoResults  a pattern that matches the engine's own answer that nothing was found, so that
//              a page without results is told apart from one the definition cannot read.
//   ResultLink a pattern searched in each result's own text (from its match of the result
//              pattern to the next result's): the last of its groups that took part is the
//              result's address, such as the title link's href. Without it, or where it finds
//              no address, the link is taken from the text after the match (engine/ResultLink.h).
//   LinkDecode the steps that turn what ResultLink captured into the address, in order,
//              apart by blanks (engine/LinkDecoding.h): entities, percent, param:NAME,
//              segment:NAME, base64url:PREFIX.
//   LastPage   a pattern that matches only the engine's last result page (a pager without a
//              next link, an end-of-results line). A page without a next page that it does not
//              match is taken for the last one only when it shows fewer results than PageSize
//              (or, without PageSize, than the walk's first page): otherwise the walk claims no
//              more than the results it examined.
//   PageSize   the fewest results a full page of the engine shows.
//
//     # Results are <li class="hit"> items; the next page is a rel="next" link.
//     SENAME: Example Web
//     MainURL: https://search.example/
//     SearchURL: https://search.example","/find?q=@@@","<a rel="next" href="([^"]+)"
//     SearchMask: <li class="hit"><a href="(https?://)?
//     NoResults: <p class="none">No pages found
//     ResultLink: <a class="title" href="([^"]+)"
//     LinkDecode: entities param:to percent
//     PageSize: 10

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quorvia {

struct TEngineRecord {
    std::string SENAME;
    std::string MainURL;
    std::string SearchURL;
    std::string SearchMask;
    std::string NextForm = {};   // empty: the engine pages by links only
    std::string NoResults = {};  // empty: the engine's "nothing found" answer is not known
    std::string ResultLink = {}; // empty: the link comes from the text after the result's match
    std::string LinkDecode = {}; // empty: the captured link is the address as it stands
    std::string LastPage = {};   // empty: the engine's last page has no sign of its own
    std::string PageSize = {};   // empty: the size of a full page is not known

    bool operator==(const TEngineRecord&) const = default;
};

// The fields of a definition by name, in the order of SE.cds; the first four are always there.
struct TEngineField {
    std::string_view name;
    std::string TEngineRecord::*member;
};
inline constexpr std::array<TEngineField, 10> kEngineFields = {{
    {"SENAME", &TEngineRecord::SENAME},
    {"MainURL", &TEngineRecord::MainURL},
    {"SearchURL", &TEngineRecord::SearchURL},
    {"SearchMask", &TEngineRecord::SearchMask},
    {"NextForm", &TEngineRecord::NextForm},
    {"NoResults", &TEngineRecord::NoResults},
    {"ResultLink", &TEngineRecord::ResultLink},
    {"LinkDecode", &TEngineRecord::LinkDecode},
    {"LastPage", &TEngineRecord::LastPage},
    {"PageSize", &TEngineRecord::PageSize},
}};

// Parses source text; origin names it in messages. Throws std::runtime_error
// ("<origin>:<line>: <what>") for a line that is not "Field: value", an unknown or repeated
// field, a LinkDecode with an unknown step, a PageSize that is not a number from 1 to 1000, or a
// block without SENAME.
std::vector<TEngineRecord> ParseEngineSource(std::string_view text, const std::string& origin);

// The value of a PageSize field, 0 for an empty one; throws for anything but 1 to 1000.
int ParsePageSize(std::string_view text);

// The same for a file; an unreadable file throws "cannot read <path>".
std::vector<TEngineRecord> ReadEngineSource(const std::string& path);

} // namespace quorvia
