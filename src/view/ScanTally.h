#pragma once
// The pairs of one scan, counted for the status bar line that ends it:
// "Checked 12 pairs: 3 up, 2 down, 1 not checked". A pair moved up or down when its best-placed
// page of the site did; a pair that did not find the site, or is new, moved neither way.

#include "store/Table.h"

#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace quorvia {

class TScanTally {
public:
    // A pair asked to its end: checked when failure is empty. Pairs the user stopped are
    // never reported, and are not counted.
    void PairEnded(std::string_view engine, std::string_view keyword, std::string_view failure);
    // The pair is done with and the result rows show its records: its move is read from them.
    void AfterPair(const TClientDataSet& resultRows, std::string_view engine,
                   std::string_view keyword);
    // Empty when no pair was counted.
    std::string Summary() const;

private:
    std::set<std::pair<std::string, std::string>> checked_; // until AfterPair
    int pairs_ = 0;
    int up_ = 0;
    int down_ = 0;
    int notChecked_ = 0;
};

} // namespace quorvia
