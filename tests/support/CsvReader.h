#pragma once
// A CSV reader written to RFC 4180, strict enough to fail the test on anything malformed:
// exported files are read back with it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvia::testing {

using CsvRows = std::vector<std::vector<std::string>>;

// RFC 4180: fields split at commas, records at CR LF; a quoted field may hold commas, CR, LF
// and doubled quotes. Anything else malformed fails the test.
inline CsvRows ReadCsv(const std::string& text) {
    CsvRows rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        std::string& field = rows.back().back();
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
                EXPECT_TRUE(i + 1 == text.size() || text[i + 1] == ',' || text[i + 1] == '\r')
                    << "text after a closing quote at " << i;
            }
        } else if (c == '"') {
            EXPECT_TRUE(field.empty()) << "a quote inside an unquoted field at " << i;
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\r') {
            EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "a bare CR at " << i;
            ++i;
            rows.emplace_back(1);
        } else {
            EXPECT_NE(c, '\n') << "a bare LF at " << i;
            field += c;
        }
    }
    EXPECT_FALSE(quoted) << "an open quote at the end";
    EXPECT_EQ(rows.back(), std::vector<std::string>(1)) << "no line end after the last row";
    rows.pop_back();
    return rows;
}

} // namespace quorvia::testing
