// The CSV files read back by a reader written to RFC 4180, and an export that fails leaving
// the file it would have replaced whole.

#include "history/CsvExport.h"
#include "store/Tables.h"

#include "support/CsvReader.h"
#include "support/FileSizeLimit.h"
#include "support/RankingRecords.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

using namespace quorvia;
using quorvia::testing::AppendRanking;
using quorvia::testing::ReadCsv;
using Rows = quorvia::testing::CsvRows;

namespace {

// Reads in binary mode so that line breaks and non-ASCII bytes reach the CSV reader exactly as
// written.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One keyword holding a quote, a comma, a line break and non-ASCII bytes, each of which the writer
// must quote or pass through unchanged.
const std::string kTricky =
    "say \"hi\", then\nbye \xC3\xBC\xC3\xA9 \xE2\x80\x94 r\xC3\xA9sum\xC3\xA9";

} // namespace

TEST(CsvExport, ATrickyKeywordComesBackWholeFromHistoryAndFromTheGrid) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    THistoryStore history(folder + "/History.db", nullptr);
    // The engine name also holds a comma and quotes, so the engine column needs quoting too.
    TPairMeasurement m{"site.example", "Web, \"the\" one", kTricky, 50, Date(2026, 5, 17), {}, {}};
    m.results = {{1, 1, "http://a.test/x,y"}, {2, 1, "http://www.site.example/p"}};
    // Only the second result is marked found, so the first history row carries its URL, position 2
    // and page 1.
    m.found = {m.results[1]};
    history.Append(m);
    // A second check on the next day with nothing found, exported as "not found" with empty URL
    // and page cells.
    m.date = Date(2026, 5, 18);
    m.found.clear();
    history.Append(m);
    ExportHistoryCsv(history, std::string("site.example"), folder + "/history.csv");
    EXPECT_EQ(ReadCsv(FileText(folder + "/history.csv")),
              (Rows{{"date", "site", "engine", "keyword", "url", "position", "page", "depth"},
                    {"2026-05-17", "site.example", "Web, \"the\" one", kTricky,
                     "http://www.site.example/p", "2", "1", "50"},
                    {"2026-05-18", "site.example", "Web, \"the\" one", kTricky, "", "not found", "",
                     "50"}}));
    // A site without history still yields a file holding just the header row.
    ExportHistoryCsv(history, std::string("nobody.example"), folder + "/none.csv");
    EXPECT_EQ(ReadCsv(FileText(folder + "/none.csv")).size(), 1u);

    TTables tables;
    TClientDataSet& rows = tables.ResClientDataSet;
    // The grid export leaves this engine row out, which is why only the header and one data row
    // are expected.
    AppendRanking(rows, {.engine = "Web", .keyword = "Web"}); // an engine row
    AppendRanking(rows, {.engine = "Web",
                         .keyword = kTricky,
                         .url = "/p?a=1,b=\"2\"",
                         .position = 7,
                         .bestPosition = 4,
                         .changePosition = -3,
                         .page = 1,
                         .dt = Date(2026, 5, 18)});
    ExportResultRowsCsv(rows, folder + "/grid.csv");
    const Rows grid = ReadCsv(FileText(folder + "/grid.csv"));
    ASSERT_EQ(grid.size(), 2u);
    // Every column headed in words, not by a field's name.
    EXPECT_EQ(grid[0], (std::vector<std::string>{
                           "Search engine", "Keyword", "Web page", "Page", "Position", "Change",
                           "Best position", "Previous position", "Previous page", "Best page",
                           "Change of page", "Checked on", "Previous check", "Best on"}));
    // Fields the record leaves unset come out as empty cells, so the row stays as wide as the
    // header.
    EXPECT_EQ(grid[1], (std::vector<std::string>{"Web", kTricky, "/p?a=1,b=\"2\"", "1", "7", "-3",
                                                 "4", "", "", "", "", "2026-05-18", "", ""}));
    EXPECT_EQ(grid[0].size(), grid[1].size());
}

TEST(CsvExport, AFailedWriteLeavesTheExistingFileWhole) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string target = folder + "/rankings.csv";
    // Earlier content that a failed export must leave untouched.
    std::ofstream(target, std::ios::binary) << "the user's earlier export\r\n";
    // Three MiB, far past the 64 KiB limit set below, so the write fails partway through.
    const std::string big(3 << 20, 'x');
    // Appends the whole payload before flushing, so the failure comes from writing rather than
    // from building the text.
    const auto write = [&](std::string& out, const std::function<void()>& flush) {
        out += big;
        flush();
    };

    std::string message;
    try {
        // The limit object lives only inside the try block; the last write below, with the same
        // payload, succeeds once it is gone.
        const quorvia::testing::TFileSizeLimit full(64 << 10);
        WriteFileWhole(target, write);
    } catch (const ExportError& e) {
        message = e.what();
    }
    EXPECT_NE(message.find(target), std::string::npos) << message;

    // And a folder that does not exist.
    EXPECT_THROW(WriteFileWhole(folder + "/missing/x.csv", write), ExportError);

    // After both failures the earlier content is intact and no temporary file is left beside it.
    EXPECT_EQ(FileText(target), "the user's earlier export\r\n");
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
    WriteFileWhole(target, write);
    EXPECT_EQ(FileText(target), big);
}
