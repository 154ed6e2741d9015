// Exports are assembled in a buffer that goes to the file in large pieces; the file is made
// durable (fsync) before it takes the target's name.

#include "history/CsvExport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace quorvia {

namespace {

// After a row, a buffer larger than 1 << 20 (1048576) bytes is passed to the file, so memory stays
// near that plus one row.
constexpr std::size_t kFlushSize = 1 << 20;

// Each Add* leaves a trailing comma; this turns the row's last one into CR and adds LF, so "a,b,"
// ends as "a,b\r\n". At least one field must have been added first.
void EndRow(std::string& out) {
    out.back() = '\r'; // the last field's comma
    out += '\n';
}

void AddField(std::string& out, std::string_view field) {
    AppendCsvField(out, field);
    out += ',';
}

// A value that holds no int32, for example an empty one, leaves an empty field with just its
// comma.
void AddNumber(std::string& out, const Value& value) {
    if (const auto* n = std::get_if<std::int32_t>(&value))
        out += std::to_string(*n);
    out += ',';
}

void AddDate(std::string& out, const Value& value) {
    if (const auto* d = std::get_if<Date>(&value))
        out += d->ToIso();
    out += ',';
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

void AppendCsvField(std::string& out, std::string_view field) {
    // Example: the field say "hi" is written as "say ""hi""".
    if (field.find_first_of("\",\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void WriteFileWhole(
    const std::string& path,
    const std::function<void(std::string& buffer, const std::function<void()>& flush)>& write) {
    const std::string temp = path + ".tmp";
    // Throws ExportError after removing the temporary; the rename has not happened, so the target
    // is untouched.
    const auto fail = [&](int error) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw ExportError("Could not write \"" + path + "\": " + std::strerror(error) +
                          ". Nothing was changed.");
    };
    // Binary mode writes the CR LF ends byte for byte; an earlier file with the .tmp name is
    // truncated.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temp.c_str(), "wb"));
    if (!file)
        fail(errno);
    std::string buffer;
    int error = 0;
    // Only the first write error is kept; after it each call just empties the buffer, so write
    // runs to its end and the error is acted on only afterwards. A short write with errno zero
    // counts as EIO.
    const std::function<void()> flush = [&] {
        if (!error && !buffer.empty() &&
            std::fwrite(buffer.data(), 1, buffer.size(), file.get()) != buffer.size())
            error = errno ? errno : EIO;
        buffer.clear();
    };
    try {
        write(buffer, flush);
    } catch (...) {
        // The file is closed before the temporary is removed; the callback's own exception then
        // goes on unchanged rather than as ExportError.
        file.reset();
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw;
    }
    // The rows write left in the buffer after its last flush.
    flush();
    // fflush hands the stdio buffer to the system and fsync puts it on disk, both before the
    // rename, so the name never points at a partly written file.
    if (!error && (std::fflush(file.get()) != 0 || ::fsync(fileno(file.get())) != 0))
        error = errno;
    // release hands the FILE to fclose so that FileCloser does not close it again; a close error
    // counts only if nothing failed earlier.
    if (std::fclose(file.release()) != 0 && !error)
        error = errno;
    if (error)
        fail(error);
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        fail(errno);
}

std::size_t ExportResultRowsCsv(TClientDataSet& rows, const std::string& path) {
    // Column indices are looked up once by name, not per row.
    const auto field = [&](const char* name) { return rows.FindFieldIndex(name); };
    const int engine = field("SENAME"), keyword = field("Keyword"), url = field("url");
    const int numbers[] = {field("Page"),         field("Position"),     field("ChangePosition"),
                           field("BestPosition"), field("LastPosition"), field("LastPage"),
                           field("BestPage"),     field("ChangePage")};
    const int dates[] = {field("DT"), field("DTLast"), field("DTBest")};
    std::size_t written = 0;
    WriteFileWhole(path, [&](std::string& out, const std::function<void()>& flush) {
        // In words, also where the grid's hidden columns carry their fields' names.
        out += "Search engine,Keyword,Web page,Page,Position,Change,Best position,Previous "
               "position,Previous page,Best page,Change of page,Checked on,Previous check,Best "
               "on\r\n";
        for (int row = 0; row < rows.RecordCount(); ++row) {
            if (std::holds_alternative<std::monostate>(rows.ValueAt(row, url)))
                continue; // an engine row: its name is in every row of its block
            AddField(out, rows.TextAt(row, engine));
            AddField(out, rows.TextAt(row, keyword));
            AddField(out, rows.TextAt(row, url));
            for (int n : numbers)
                AddNumber(out, rows.ValueAt(row, n));
            for (int d : dates)
                AddDate(out, rows.ValueAt(row, d));
            EndRow(out);
            ++written;
            // Checked per row, so a flush always comes at a row boundary.
            if (out.size() > kFlushSize)
                flush();
        }
    });
    return written;
}

std::size_t ExportHistoryCsv(THistoryStore& history, const std::optional<std::string>& site,
                             const std::string& path) {
    std::size_t written = 0;
    WriteFileWhole(path, [&](std::string& out, const std::function<void()>& flush) {
        out += "date,site,engine,keyword,url,position,page,depth\r\n";
        std::string date;
        Date lastDate;
        history.ForEachRow(site, [&](const THistoryRow& row) {
            // The ISO text is rebuilt only when the date changes from the previous row; the empty
            // text catches the first row, whose date might equal the default lastDate.
            if (date.empty() || row.date != lastDate) {
                lastDate = row.date;
                date = row.date.ToIso();
            }
            out += date;
            out += ',';
            AddField(out, row.site);
            AddField(out, row.engine);
            AddField(out, row.keyword);
            AddField(out, row.url);
            // A position of 0 or less writes "not found" with an empty page, and a depth of 0 or
            // less an empty last field. These rows end in CR LF directly, with no comma after the
            // last field, so EndRow is not used.
            if (row.position > 0) {
                out += std::to_string(row.position);
                out += ',';
                out += std::to_string(row.page);
                out += ',';
            } else {
                out += "not found,,";
            }
            if (row.depth > 0)
                out += std::to_string(row.depth);
            out += "\r\n";
            ++written;
            if (out.size() > kFlushSize)
                flush();
        });
    });
    return written;
}

} // namespace quorvia
