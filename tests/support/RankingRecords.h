#pragma once
// Ranking records as tests write them into "SECache.cds" tables or into the result rows, which
// share their fields. A field the test does not name stays null, as it does when the program
// never sets it.

#include "store/Tables.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvia::testing {

// The fields in the table's order, so that designated initializers can name any of them:
//   AppendRanking(rankings, {.engine = "Alpha", .keyword = "shoes", .position = 4});
struct TRankingRecord {
    std::optional<std::string> site{}; // none: a detail table's link fills in the current site
    std::optional<std::string> engine{}, keyword{}, url{};
    std::optional<int> position{}, lastPosition{}, bestPosition{}, changePosition{};
    std::optional<int> page{}, lastPage{}, bestPage{}, changePage{};
    std::optional<Date> dt{}, dtLast{}, dtBest{};
};

// Appends the record to table (the ranking records or the result rows) and posts it.
void AppendRanking(TClientDataSet& table, const TRankingRecord& record);

// "SECache.cds" at path holding just these records, in sort order; each names its site.
void WriteRankingFile(const std::string& path, const std::vector<TRankingRecord>& records);

} // namespace quorvia::testing
