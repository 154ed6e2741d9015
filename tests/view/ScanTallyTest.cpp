// The line that ends a scan, counted from the pairs' outcomes and the result rows they leave.

#include "view/ScanTally.h"

#include "support/RankingRecords.h"

#include <gtest/gtest.h>

using namespace quorvia;
using quorvia::testing::AppendRanking;

TEST(ScanTally, CountsEachPairByItsBestPlacedPageAndLeavesStoppedPairsOut) {
    TTables tables;
    TClientDataSet& rows = tables.ResClientDataSet;
    AppendRanking(rows, {.engine = "Alpha", .keyword = "Alpha"}); // an engine row
    // up: the best-placed page rose, though another page fell
    AppendRanking(
        rows,
        {.engine = "Alpha", .keyword = "red", .url = "/a", .position = 3, .changePosition = 2});
    AppendRanking(
        rows,
        {.engine = "Alpha", .keyword = "red", .url = "/b", .position = 9, .changePosition = -5});
    // down
    AppendRanking(
        rows,
        {.engine = "Alpha", .keyword = "blue", .url = "/a", .position = 7, .changePosition = -1});
    // unchanged, new, not found
    AppendRanking(
        rows,
        {.engine = "Beta", .keyword = "red", .url = "/a", .position = 4, .changePosition = 0});
    AppendRanking(rows, {.engine = "Beta", .keyword = "blue", .url = "/c", .position = 1});
    AppendRanking(rows, {.engine = "Gamma", .keyword = "red", .url = "Not in first 50 results"});

    TScanTally tally;
    EXPECT_EQ(tally.Summary(), "");
    const std::pair<const char*, const char*> checked[] = {
        {"Alpha", "red"}, {"Alpha", "blue"}, {"Beta", "red"}, {"Beta", "blue"}, {"Gamma", "red"}};
    for (const auto& [engine, keyword] : checked) {
        tally.PairEnded(engine, keyword, "");
        tally.AfterPair(rows, engine, keyword);
    }
    // A failed pair keeps its old rows, whatever they say.
    tally.PairEnded("Gamma", "blue", "Connection error: 500 Server Error");
    tally.AfterPair(rows, "Gamma", "blue");
    // A stopped pair is not reported to PairEnded.
    tally.AfterPair(rows, "Alpha", "red");
    EXPECT_EQ(tally.Summary(), "Checked 6 pairs: 1 up, 1 down, 1 not checked");
}
