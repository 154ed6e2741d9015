#pragma once
// The ranking records of one walk (engine and keyword) of the current site: one record per
// site link the walk met, or exactly one "not found" record that carries the best values of
// the links it replaced. The table's master link keeps every step to the current site.
//
//   TPositionBook book(tables.SECacheClientDataSet);
//   book.DropNotFoundRecords("Web", "red shoes");
//   book.RecordFoundLink("Web", "red shoes", "http://www.site.example/shoes", 4, 1);
//   book.FinishPairRecords("Web", "red shoes", found, 50);
//
// "Best" is the value at the last improvement over the previous walk, not a minimum.

#include "platform/Date.h"
#include "store/Table.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quorvia {

// The site links met in one walk, each once; membership ignores A-Z letter case.
class TFoundLinks {
public:
    // False when the link (in any letter case) is in already.
    bool Add(std::string_view link);
    bool Contains(std::string_view link) const;
    bool Empty() const { return links_.empty(); }

private:
    std::set<std::string> links_; // lowered
};

// The url of a not-found record: "Not in first <depth> results".
std::string NotFoundUrl(int depth);
// A not-found record's url holds no "/"; a link always holds one.
bool IsNotFoundUrl(std::string_view url);

// Best values of the last record a walk deleted that had a best position.
struct TCarriedBest {
    int position = 0;
    int page = 0;
    Date date;
};

// How far a walk looked at the pair's results.
enum class TWalkReach {
    WholeDepth, // to the depth, or to the engine's last page
    Examined,   // only the results it examined: the engine gave no further page without saying
                // it had no more, or a failure cut the walk short
    Stopped,    // as Examined, ended by the user (or a signal)
};

// True when two addresses differ at most in their scheme (http or https) and one trailing "/":
// a link kept before the scheme was kept, and the same page today.
bool SameAddressButScheme(std::string_view a, std::string_view b);

// One walk's bookkeeping over SECacheClientDataSet (or a table of its fields). Make one per
// walk: the carried best values start afresh with it. Table errors propagate untouched.
class TPositionBook {
public:
    explicit TPositionBook(TClientDataSet& rankings);

    // Start of a walk: removes the pair's not-found record, carrying its best values.
    void DropNotFoundRecords(std::string_view engineName, std::string_view keyword);
    // A new site link of the walk: updates its record (exact search; else the record whose url
    // differs only by scheme or trailing "/", which then takes the new url) or appends one.
    void RecordFoundLink(std::string_view engineName, std::string_view keyword,
                         std::string_view link, int position, int page);
    // End of a walk: removes the records of links not met again; leaves one not-found record,
    // "not in first <depth>", when none is left. depth is how deep the walk looked. A walk that
    // did not look to its whole depth leaves the records of links it could not have met (kept
    // at a position beyond depth) exactly as they were; a stopped one that leaves nothing of
    // the pair puts back the not-found record it dropped, rather than claim less than that did.
    // The caller rebuilds the result rows afterwards.
    void FinishPairRecords(std::string_view engineName, std::string_view keyword,
                           const TFoundLinks& foundLinks, int depth,
                           TWalkReach reach = TWalkReach::WholeDepth);

    const TCarriedBest& CarriedBest() const { return carried_; }

private:
    // Deletes the pair's records that pick(url, Position) chooses, carrying best values; the filter
    // is left switched off on every path.
    template <typename Pick>
    void DeletePairRecords(std::string_view engineName, std::string_view keyword, Pick pick);
    void CarryBestOfCurrent();
    void AppendNotFound(std::string_view engineName, std::string_view keyword,
                        const std::string& url, const TCarriedBest& best);
    bool LocateSamePage(std::string_view engineName, std::string_view keyword,
                        std::string_view link);

    TClientDataSet& rankings_;
    TCarriedBest carried_;
    // The not-found record DropNotFoundRecords removed, as it was.
    struct TDropped {
        std::string url;
        TCarriedBest best;
    };
    std::optional<TDropped> dropped_;
};

} // namespace quorvia
