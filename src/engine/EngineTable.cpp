// Optional fields are looked up by name, so tables of either age read alike.

#include "engine/EngineTable.h"

#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <system_error>

namespace quorvia {

namespace {

// Adds the fields of kEngineFields that the table lacks (loaded from an older file), keeping
// every record.
void AddMissingFields(TClientDataSet& engines) {
    // Existing columns are copied by position into each new record. resize then pads the added
    // columns with value-initialized entries. When no field is missing, the early return leaves
    // the table as it was.
    std::vector<FieldDef> fields = engines.Fields();
    const std::size_t known = fields.size();
    for (const TEngineField& field : kEngineFields)
        if (engines.FindFieldIndex(field.name) < 0)
            fields.push_back(TextField(std::string(field.name), 1000));
    if (fields.size() == known)
        return;
    std::vector<Record> records;
    for (int row = 0; row < engines.RecordCount(); ++row) {
        Record record;
        for (std::size_t field = 0; field < known; ++field)
            record.push_back(engines.ValueAt(row, int(field)));
        record.resize(fields.size());
        records.push_back(std::move(record));
    }
    engines.Replace(std::move(fields), std::move(records));
}

} // namespace

// A field the table lacks keeps its empty default, so an older table's engine reads with its
// optional fields empty.
TEngineRecord CurrentEngineRecord(TClientDataSet& engines) {
    TEngineRecord engine;
    for (const TEngineField& field : kEngineFields)
        if (engines.FindFieldIndex(field.name) >= 0)
            engine.*field.member = engines.FieldByName(field.name).AsString();
    return engine;
}

void PutEngineRecord(TClientDataSet& engines, const TEngineRecord& engine) {
    // Adding the missing fields first guarantees that FieldByName below finds every name of
    // kEngineFields.
    AddMissingFields(engines);
    const int nameField = engines.FindFieldIndex("SENAME");
    int row = 0;
    // This is a linear search by SENAME, ignoring A-Z letter case. The first matching row is
    // edited; without one, a record is appended.
    while (row < engines.RecordCount() &&
           !EqualsIgnoreAsciiCase(engines.TextAt(row, nameField), engine.SENAME))
        ++row;
    const bool found = row < engines.RecordCount();
    if (found) {
        engines.MoveTo(row);
        engines.Edit();
    } else {
        engines.Append();
    }
    // A replaced definition keeps its name as shipped: the ranking records carry it.
    for (const TEngineField& field : kEngineFields)
        if (!(found && field.member == &TEngineRecord::SENAME))
            engines.FieldByName(field.name).SetAsString(engine.*field.member);
    engines.Post();
}

std::vector<std::string> ApplyEngineFolder(TClientDataSet& engines,
                                           const std::filesystem::path& folder) {
    std::vector<std::string> problems;
    std::error_code error;
    // The error_code overloads keep a missing or unreadable folder from throwing. is_directory
    // then reports false, and a failed directory_iterator yields no entries.
    if (!std::filesystem::is_directory(folder, error))
        return problems;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path());
    // Sorting by path fixes the order: when "a.txt" and "b.txt" both define the same name, the
    // definition from "b.txt" wins.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        std::vector<TEngineRecord> definitions;
        try {
            // The whole file is parsed before any of its definitions is put into the table, so a
            // parse error leaves the table untouched by that file. Within one file, a later
            // definition of the same name replaces an earlier one.
            definitions = ReadEngineSource(file.string());
        } catch (const std::exception& e) {
            problems.push_back(std::string("The engine definitions in ") + file.string() +
                               " were not used: " + e.what());
            continue;
        }
        for (const TEngineRecord& engine : definitions)
            PutEngineRecord(engines, engine);
    }
    return problems;
}

} // namespace quorvia
