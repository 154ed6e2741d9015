/*
 * Counts a scan's pairs as they end and, for each checked pair, reads its move from the result
 * rows once they show its records. PairEnded files a checked pair in checked_ until AfterPair
 * takes it out, so each pair's move is read at most once. Summary formats the four totals.
 */
#include "view/ScanTally.h"

#include <variant>

namespace quorvia {

void TScanTally::PairEnded(std::string_view engine, std::string_view keyword,
                           std::string_view failure) {
    // Every reported pair counts toward the total, whether checked or not.
    ++pairs_;
    if (failure.empty())
        checked_.emplace(engine, keyword);
    else
        ++notChecked_;
}

void TScanTally::AfterPair(const TClientDataSet& rows, std::string_view engine,
                           std::string_view keyword) {
    // Only a pair that PairEnded filed as checked is read, and erasing it makes a second AfterPair
    // for the same pair do nothing.
    const auto pending = checked_.find({std::string(engine), std::string(keyword)});
    if (pending == checked_.end())
        return;
    checked_.erase(pending);
    const int engineField = rows.FindFieldIndex("SENAME");
    const int keywordField = rows.FindFieldIndex("Keyword");
    const int positionField = rows.FindFieldIndex("Position");
    const int changeField = rows.FindFieldIndex("ChangePosition");
    // The row with the smallest position wins: positions 7, 3, 5 leave best at 3 with that row's
    // change. A row whose position is not a number is passed over.
    std::int32_t best = 0, change = 0;
    for (int row = 0; row < rows.RecordCount(); ++row) {
        const auto* position = std::get_if<std::int32_t>(&rows.ValueAt(row, positionField));
        if (!position || (best > 0 && *position >= best) ||
            rows.TextAt(row, engineField) != engine || rows.TextAt(row, keywordField) != keyword)
            continue;
        best = *position;
        const auto* moved = std::get_if<std::int32_t>(&rows.ValueAt(row, changeField));
        change = moved ? *moved : 0;
    }
    // A pair with no matching row keeps change 0 and counts neither up nor down.
    if (change > 0)
        ++up_;
    else if (change < 0)
        ++down_;
}

std::string TScanTally::Summary() const {
    if (pairs_ == 0)
        return {};
    return "Checked " + std::to_string(pairs_) + (pairs_ == 1 ? " pair: " : " pairs: ") +
           std::to_string(up_) + " up, " + std::to_string(down_) + " down, " +
           std::to_string(notChecked_) + " not checked";
}

} // namespace quorvia
