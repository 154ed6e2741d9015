// Each deletion walks the pair's records from the first again, so the best values carried are
// those of the last deleted record, in the table's url order, that had a best position.

#include "engine/PositionBook.h"

#include "platform/Clock.h"
#include "platform/Text.h"

namespace quorvia {

bool TFoundLinks::Add(std::string_view link) {
    return links_.insert(LowerAscii(link)).second;
}

// The query is lowered the same way as the stored links, so membership ignores A-Z case.
bool TFoundLinks::Contains(std::string_view link) const {
    return links_.count(LowerAscii(link)) != 0;
}

std::string NotFoundUrl(int depth) {
    return "Not in first " + std::to_string(depth) + " results";
}

// Decides only by the absence of "/", so "Not in first 50 results" qualifies, whatever its
// wording.
bool IsNotFoundUrl(std::string_view url) {
    return url.find('/') == std::string_view::npos;
}

namespace {

// The depth a not-found url claims; 0 when it is not in the usual form.
int NotFoundDepth(std::string_view url) {
    static constexpr std::string_view kLead = "Not in first ";
    if (!url.starts_with(kLead))
        return 0;
    // Reads the digits after the lead until the first non-digit, stopping once depth reaches
    // 100000 to keep it within int: "Not in first 50 results" gives 5, then 50, then stops at the
    // space.
    int depth = 0;
    for (std::size_t at = kLead.size();
         at < url.size() && url[at] >= '0' && url[at] <= '9' && depth < 100000; ++at)
        depth = depth * 10 + (url[at] - '0');
    return depth;
}

std::string_view WithoutSchemeAndSlash(std::string_view address) {
    for (const std::string_view scheme : {"http://", "https://"})
        if (StartsWithIgnoreAsciiCase(address, scheme))
            address.remove_prefix(scheme.size());
    if (!address.empty() && address.back() == '/')
        address.remove_suffix(1);
    return address;
}

} // namespace

bool SameAddressButScheme(std::string_view a, std::string_view b) {
    return WithoutSchemeAndSlash(a) == WithoutSchemeAndSlash(b);
}

TPositionBook::TPositionBook(TClientDataSet& rankings) : rankings_(rankings) {}

void TPositionBook::CarryBestOfCurrent() {
    const std::int32_t best = rankings_.FieldByName("BestPosition").AsInteger();
    // Only a record whose BestPosition reads above 0 replaces carried_, so a later deleted record
    // without a best leaves the earlier one's values in place.
    if (best > 0)
        carried_ = {best, rankings_.FieldByName("BestPage").AsInteger(),
                    rankings_.FieldByName("DTBest").AsDate()};
}

template <typename Pick>
void TPositionBook::DeletePairRecords(std::string_view engineName, std::string_view keyword,
                                      Pick pick) {
    struct FilterOff {
        TClientDataSet& table;
        // Switching the filter off in a destructor keeps it off even when pick, Delete or a field
        // read throws.
        ~FilterOff() {
            table.SetFiltered(false);
            table.SetFilter("");
        }
    };
    rankings_.SetFilter(PairFilter(engineName, keyword));
    rankings_.SetFiltered(true);
    const FilterOff off{rankings_};
    const TField url = rankings_.FieldByName("url");
    const TField position = rankings_.FieldByName("Position");
    rankings_.First();
    while (!rankings_.Eof()) {
        if (pick(url.AsString(), position.AsInteger())) {
            CarryBestOfCurrent();
            rankings_.Delete();
            // Records kept earlier are tested by pick again after each deletion, so k deletions
            // among n records cost up to about k times n pick calls.
            rankings_.First();
        } else {
            rankings_.Next();
        }
    }
}

void TPositionBook::DropNotFoundRecords(std::string_view engineName, std::string_view keyword) {
    DeletePairRecords(engineName, keyword, [&](const std::string& url, std::int32_t) {
        if (!IsNotFoundUrl(url))
            return false;
        // Unlike carried_, dropped_ keeps the record's best values even when they are zero. With
        // several not-found records, it ends with the last one deleted.
        dropped_ = TDropped{url,
                            {rankings_.FieldByName("BestPosition").AsInteger(),
                             rankings_.FieldByName("BestPage").AsInteger(),
                             rankings_.FieldByName("DTBest").AsDate()}};
        return true;
    });
}

// The pair's record of the same page kept under another scheme or with a trailing "/", made
// current.
bool TPositionBook::LocateSamePage(std::string_view engineName, std::string_view keyword,
                                   std::string_view link) {
    const int engineField = rankings_.FindFieldIndex("SENAME");
    const int keywordField = rankings_.FindFieldIndex("Keyword");
    const int urlField = rankings_.FindFieldIndex("url");
    // Scans every row by index and compares the engine and keyword texts exactly. The first row in
    // table order whose url matches up to scheme and trailing "/" wins, and not-found records are
    // skipped.
    for (int row = 0; row < rankings_.RecordCount(); ++row) {
        if (rankings_.TextAt(row, engineField) != engineName ||
            rankings_.TextAt(row, keywordField) != keyword)
            continue;
        const std::string url = rankings_.TextAt(row, urlField);
        if (!IsNotFoundUrl(url) && SameAddressButScheme(url, link)) {
            rankings_.MoveTo(row);
            return true;
        }
    }
    return false;
}

void TPositionBook::RecordFoundLink(std::string_view engineName, std::string_view keyword,
                                    std::string_view link, int position, int page) {
    TClientDataSet& t = rankings_;
    const Date today = Clock::Today();
    const bool exact =
        t.Locate("SENAME;Keyword;url", {Value(std::string(engineName)), Value(std::string(keyword)),
                                        Value(std::string(link))});
    if (exact || LocateSamePage(engineName, keyword, link)) {
        t.Edit();
        // The kept url becomes the new link, so the next walk finds this record by an exact
        // search.
        if (!exact)
            t.FieldByName("url").SetAsString(link);
        // Each "last" takes the value as it stood, null included.
        t.FieldByName("LastPosition").SetValue(t.FieldByName("Position").AsValue());
        t.FieldByName("Position").SetAsInteger(position);
        // A positive change means the link moved up. Last 7, now 4 gives 3 and BestPosition 4;
        // last 2, now 5 gives -3 and BestPosition stays.
        const std::int32_t positionChange = t.FieldByName("LastPosition").AsInteger() - position;
        t.FieldByName("ChangePosition").SetAsInteger(positionChange);
        if (positionChange > 0)
            t.FieldByName("BestPosition").SetAsInteger(position);

        t.FieldByName("LastPage").SetValue(t.FieldByName("Page").AsValue());
        t.FieldByName("Page").SetAsInteger(page);
        const std::int32_t pageChange = t.FieldByName("LastPage").AsInteger() - page;
        t.FieldByName("ChangePage").SetAsInteger(pageChange);
        // BestPage and DTBest move only on a page improvement. Position 7 to 4 on page 1 both
        // times sets BestPosition but keeps the old BestPage and DTBest.
        if (pageChange > 0) {
            t.FieldByName("BestPage").SetAsInteger(page);
            t.FieldByName("DTBest").SetAsDate(today);
        }

        t.FieldByName("DTLast").SetValue(t.FieldByName("DT").AsValue());
        t.FieldByName("DT").SetAsDate(today);
    } else {
        // A new record starts with its best values equal to the current ones, dated today; the
        // Last and Change fields are left unset.
        t.Append();
        t.FieldByName("SENAME").SetAsString(engineName);
        t.FieldByName("Keyword").SetAsString(keyword);
        t.FieldByName("url").SetAsString(link);
        t.FieldByName("Position").SetAsInteger(position);
        t.FieldByName("BestPosition").SetAsInteger(position);
        t.FieldByName("Page").SetAsInteger(page);
        t.FieldByName("BestPage").SetAsInteger(page);
        t.FieldByName("DT").SetAsDate(today);
        t.FieldByName("DTBest").SetAsDate(today);
    }
    t.Post();
}

void TPositionBook::AppendNotFound(std::string_view engineName, std::string_view keyword,
                                   const std::string& url, const TCarriedBest& best) {
    TClientDataSet& t = rankings_;
    t.Append();
    t.FieldByName("SENAME").SetAsString(engineName);
    t.FieldByName("Keyword").SetAsString(keyword);
    t.FieldByName("url").SetAsString(url);
    // With nothing carried (position 0), the best fields of the not-found record stay unset.
    if (best.position > 0) {
        t.FieldByName("BestPosition").SetAsInteger(best.position);
        t.FieldByName("BestPage").SetAsInteger(best.page);
        t.FieldByName("DTBest").SetAsDate(best.date);
    }
    t.Post();
}

void TPositionBook::FinishPairRecords(std::string_view engineName, std::string_view keyword,
                                      const TFoundLinks& foundLinks, int depth, TWalkReach reach) {
    const std::vector<Value> pair = {Value(std::string(engineName)), Value(std::string(keyword))};
    // When the pair has no records at all, deletion is skipped and only the not-found record is
    // appended.
    if (rankings_.Locate("SENAME;Keyword", pair)) {
        DeletePairRecords(engineName, keyword, [&](const std::string& url, std::int32_t position) {
            // Depth 50 with reach Examined: a record kept at position 70 survives, one at position
            // 30 that was not met again is deleted.
            if (IsNotFoundUrl(url) || foundLinks.Contains(url))
                return false;
            // Below the results examined the walk could not have met the link.
            return reach == TWalkReach::WholeDepth || position <= depth;
        });
        // Any surviving record, a kept link or a not-found one, means no not-found record is
        // added.
        if (rankings_.Locate("SENAME;Keyword", pair))
            return;
    }
    // A walk stopped at depth 50 that found nothing, after dropping "Not in first 100 results",
    // puts that record back with its own best values. A dropped url not in the usual form reads as
    // depth 0, so it is put back only when depth is 0 or below.
    if (reach == TWalkReach::Stopped && dropped_ && foundLinks.Empty() &&
        NotFoundDepth(dropped_->url) >= depth)
        AppendNotFound(engineName, keyword, dropped_->url, dropped_->best);
    else
        AppendNotFound(engineName, keyword, NotFoundUrl(depth), carried_);
}

} // namespace quorvia
