// Parsing of the engine definition source. Strict on purpose: a mistyped field name would
// otherwise ship an engine with an empty pattern that fails only when a user scans with it.

#include "engine/EngineSource.h"

#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "engine/LinkDecoding.h"
#include "platform/Text.h"

namespace quorvia {

namespace {

// The engine being gathered between blank lines. seen is indexed like kEngineFields, so a field
// given twice in one block is caught. firstLine is the source line of the block's first field;
// line numbers start at 1, so 0 means no field has been read yet.
struct TBlock {
    TEngineRecord record;
    std::array<bool, kEngineFields.size()> seen{};
    int firstLine = 0;
    bool Empty() const { return firstLine == 0; }
};

} // namespace

// An empty value is 0 and not an error, because PageSize may be left out; "0" itself throws, since
// a given size must be at least 1.
int ParsePageSize(std::string_view text) {
    if (text.empty())
        return 0;
    const std::optional<std::int32_t> size = ParseWholeNumber(text);
    if (!size || *size < 1 || *size > 1000)
        throw std::runtime_error("PageSize must be a number from 1 to 1000, not \"" +
                                 std::string(text) + "\"");
    return *size;
}

std::vector<TEngineRecord> ParseEngineSource(std::string_view text, const std::string& origin) {
    std::vector<TEngineRecord> records;
    TBlock block;
    const auto fail = [&origin](int line, const std::string& what) {
        throw std::runtime_error(origin + ":" + std::to_string(line) + ": " + what);
    };
    // Called at each blank line and once after the last line. A block that held only "#" lines is
    // still empty and adds nothing. The reset lets the next block reuse the same seen flags.
    const auto finish = [&] {
        if (block.Empty())
            return;
        // Index 0 of kEngineFields is SENAME.
        if (!block.seen[0])
            fail(block.firstLine, "engine without SENAME");
        records.push_back(std::move(block.record));
        block = {};
    };
    int number = 0;
    // The bound is "<=" so that a last line without a line feed is still read. When the text ends
    // in a line feed, the final pass reads an empty line at text.size(), which only calls finish.
    for (std::size_t from = 0; from <= text.size();) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(from, end - from);
        from = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty()) {
            finish();
            continue;
        }
        if (line.front() == '#')
            continue;
        // The first ": " splits the line, so a value may itself contain ": ". The name is not
        // trimmed: "SENAME : x" yields the name "SENAME " and fails as an unknown field.
        const std::size_t colon = line.find(": ");
        if (colon == std::string_view::npos)
            fail(number, "expected \"Field: value\"");
        const std::string_view name = line.substr(0, colon);
        std::size_t field = 0;
        while (field < kEngineFields.size() &&
               !EqualsIgnoreAsciiCase(name, kEngineFields[field].name))
            ++field;
        if (field == kEngineFields.size())
            fail(number, "unknown field \"" + std::string(name) + "\"");
        if (block.seen[field])
            fail(number, "field " + std::string(kEngineFields[field].name) +
                             " given twice (a blank line ends an engine)");
        if (block.Empty())
            block.firstLine = number;
        block.seen[field] = true;
        const std::string value(line.substr(colon + 2));
        // LinkDecode and PageSize are parsed here only to validate them, so that a bad value is
        // reported with this line number. The parsed result is dropped, and the raw text is what
        // gets stored.
        try {
            if (kEngineFields[field].member == &TEngineRecord::LinkDecode)
                ParseLinkDecoding(value);
            else if (kEngineFields[field].member == &TEngineRecord::PageSize)
                ParsePageSize(value);
        } catch (const std::exception& e) {
            fail(number, e.what());
        }
        block.record.*kEngineFields[field].member = value;
    }
    finish();
    return records;
}

std::vector<TEngineRecord> ReadEngineSource(const std::string& path) {
    // The file is opened in binary mode so that CR bytes reach the parser, which drops them
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseEngineSource(text, path);
}

} // namespace quorvia
