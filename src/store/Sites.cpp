/*
 * Holds the rules for the site table and the keyword table behind it, working only through
 * TClientDataSet calls so the dialogs hold no rules of their own. Site names are stored as typed
 * and compared exactly by Locate; SelectSite alone falls back to a case-blind row scan. Keyword
 * editing runs BeginKeywordEdit, then TypeKeyword per box, then FinishKeywordEdit, on the keyword
 * table whose current record follows the current site. SiteNameProblem is the check to run on a
 * typed name before AddSite stores it.
 */
#include "store/Sites.h"

#include "platform/Text.h"

#include <algorithm>
#include <utility>

namespace quorvia {

namespace {

// Field name shared by every site lookup in this file.
constexpr std::string_view SiteNameField = "SiteName";

} // namespace

bool AddSite(TClientDataSet& sites, std::string_view siteName) {
    // An empty name is refused before any field is read.
    if (siteName.empty())
        return false;
    TField field = sites.FieldByName(SiteNameField);
    // Compared as the field would store it, so that an over-long text cannot add a second
    // site of the same stored name.
    const std::string stored = CutToChars(siteName, static_cast<std::size_t>(field.Size()));
    // The duplicate test uses the cut text. With a 250-wide field, a 260-character name and
    // another sharing its first 250 characters both store the same 250. The second therefore finds
    // the first and returns false without appending.
    if (sites.Locate(SiteNameField, {stored}))
        return false;
    // Append opens a new record, the field write fills it, and Post stores it before the method
    // returns.
    sites.Append();
    field.SetAsString(stored);
    sites.Post();
    return true;
}

std::string SiteNameProblem(const TClientDataSet& sites, std::string_view siteName) {
    if (siteName.empty())
        return {};
    // The width limit comes from the SiteName field's definition, so it follows the table layout.
    const std::size_t limit = static_cast<std::size_t>(
        sites.Fields()[static_cast<std::size_t>(sites.FindFieldIndex(SiteNameField))].size);
    // Length is counted in characters by CharCount, the same unit CutToChars uses in AddSite.
    if (const std::size_t length = CharCount(siteName); length > limit)
        return "A site's address can have at most " + std::to_string(limit) +
               " characters; this one has " + std::to_string(length) + ".";
    // A blank never stands in a host, and a site stored with one would never match a result.
    if (std::any_of(siteName.begin(), siteName.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= 0x20; }))
        return "'" + std::string(siteName) +
               "' holds a blank. Type the site's address without blanks, for example "
               "www.example.com.";
    const std::string_view host = AddressHost(siteName);
    // The search starts at 1 so a leading dot does not count, and a dot as the last character is
    // refused too. '.com' and 'example.' both get the message; 'a.b' passes.
    const std::size_t dot = host.find('.', 1);
    if (dot == std::string_view::npos || dot + 1 == host.size())
        return "'" + std::string(siteName) +
               "' has no dot in its host name. Type the site's whole address, for example "
               "www.example.com.";
    return {};
}

bool DeleteCurrentSite(TClientDataSet& sites) {
    sites.CheckBrowseMode();
    if (sites.IsEmpty())
        return false;
    sites.Delete();
    return true;
}

std::string DeleteSiteQuestion(std::string_view siteName) {
    return "Do you want to delete '" + std::string(siteName) + "' ?";
}

bool SelectSite(TClientDataSet& sites, std::string_view value) {
    if (sites.Locate(SiteNameField, {std::string(value)}))
        return true;
    // The case-blind fallback reads rows by index with TextAt, so only the final MoveTo changes
    // the current record.
    const int field = sites.FindFieldIndex(SiteNameField);
    for (int row = 0; row < sites.RecordCount(); ++row) {
        if (EqualsIgnoreCase(sites.TextAt(row, field), value)) {
            sites.MoveTo(row);
            return true;
        }
    }
    return false;
}

bool ChooseSite(TClientDataSet& sites, std::string& value, std::string_view wanted) {
    // This returns before SelectSite, so setting the same value again moves no record.
    if (wanted == value)
        return false;
    // std::exchange stores wanted in value and keeps the old value for the final comparison.
    const std::string previous = std::exchange(value, std::string(wanted));
    if (!SelectSite(sites, wanted))
        value.clear();
    return value != previous;
}

std::string CurrentSiteName(TClientDataSet& sites) {
    // Guarded because an empty table has no current record to read.
    return sites.IsEmpty() ? std::string() : sites.FieldByName(SiteNameField).AsString();
}

std::vector<std::string> SiteNames(const TClientDataSet& sites) {
    std::vector<std::string> names;
    const int field = sites.FindFieldIndex(SiteNameField);
    for (int row = 0; row < sites.RecordCount(); ++row)
        names.push_back(sites.TextAt(row, field));
    return names;
}

bool BeginKeywordEdit(TClientDataSet& words) {
    // A keyword table without a master is not blocked; one whose master site table is empty is.
    if (words.Master() && words.Master()->IsEmpty())
        return false;
    words.Edit(); // on a site without a record this starts one, linked to the site
    return true;
}

void FinishKeywordEdit(TClientDataSet& words) {
    words.CheckBrowseMode();
}

bool TypeKeyword(TClientDataSet& words, std::size_t box, std::string_view text) {
    if (!BeginKeywordEdit(words))
        return false;
    // at() throws std::out_of_range for a box above 3, after the record has already been opened
    // for editing.
    words.FieldByName(KeywordFields.at(box)).SetAsString(text);
    return true;
}

std::array<std::string, 4> KeywordTexts(TClientDataSet& words) {
    std::array<std::string, 4> texts;
    // Indexed unchecked; both arrays have 4 entries.
    for (std::size_t box = 0; box < texts.size(); ++box)
        texts[box] = words.FieldByName(KeywordFields[box]).AsString();
    return texts;
}

std::vector<std::string> RecordKeywords(TClientDataSet& words) {
    std::vector<std::string> keywords;
    // The array is a temporary kept alive for the whole loop, so its strings can be moved out.
    for (std::string& text : KeywordTexts(words))
        if (!text.empty())
            keywords.push_back(std::move(text));
    return keywords;
}

bool AnySiteHasKeyword(const TClientDataSet& sites, const TClientDataSet& words) {
    const std::vector<std::string> names = SiteNames(sites);
    const int siteField = words.FindFieldIndex("SiteName");
    // AllRecords covers every keyword record whatever the current site is, so nothing is moved
    // while scanning.
    for (const Record& record : words.AllRecords()) {
        // A SiteName that is not a string value skips the record like an unknown site does. The
        // match against site names is exact.
        const auto* site = std::get_if<std::string>(&record[std::size_t(siteField)]);
        if (!site || std::find(names.begin(), names.end(), *site) == names.end())
            continue; // a keyword record left from a deleted site
        for (const std::string_view field : KeywordFields) {
            const auto* word =
                std::get_if<std::string>(&record[std::size_t(words.FindFieldIndex(field))]);
            // A record whose keyword fields are all empty or not strings counts as having no
            // keyword.
            if (word && !word->empty())
                return true;
        }
    }
    return false;
}

} // namespace quorvia
