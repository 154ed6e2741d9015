/*
 * Turns test records into ranking rows. AppendRanking appends and posts one row in any table that
 * has the ranking fields. WriteRankingFile fills the ranking table of a fresh TTables with the
 * records and saves that table to path.
 */
#include "support/RankingRecords.h"

namespace quorvia::testing {

namespace {

template <typename T>
void SetIfGiven(TClientDataSet& table, const char* field, const std::optional<T>& value) {
    // An empty optional skips the field, so the row keeps the null that a fresh append gives it.
    if (value)
        table.FieldByName(field).SetValue(Value(*value));
}

} // namespace

void AppendRanking(TClientDataSet& table, const TRankingRecord& record) {
    table.Append();
    SetIfGiven(table, "SiteName", record.site);
    SetIfGiven(table, "SENAME", record.engine);
    SetIfGiven(table, "Keyword", record.keyword);
    SetIfGiven(table, "url", record.url);
    SetIfGiven(table, "Position", record.position);
    SetIfGiven(table, "LastPosition", record.lastPosition);
    SetIfGiven(table, "BestPosition", record.bestPosition);
    SetIfGiven(table, "ChangePosition", record.changePosition);
    SetIfGiven(table, "Page", record.page);
    SetIfGiven(table, "LastPage", record.lastPage);
    SetIfGiven(table, "BestPage", record.bestPage);
    SetIfGiven(table, "ChangePage", record.changePage);
    SetIfGiven(table, "DT", record.dt);
    SetIfGiven(table, "DTLast", record.dtLast);
    SetIfGiven(table, "DTBest", record.dtBest);
    table.Post();
}

void WriteRankingFile(const std::string& path, const std::vector<TRankingRecord>& records) {
    TTables tables;
    for (const TRankingRecord& record : records)
        AppendRanking(tables.SECacheClientDataSet, record);
    // Only the ranking table is saved; the other tables of this TTables are never written.
    SaveDataSet(tables.SECacheClientDataSet, path);
}

} // namespace quorvia::testing
