/*
 * Fills the site, keyword and engine tables that tests need. AppendSites adds a site row and a
 * keyword row for each site. WriteSiteFiles saves those two tables of a fresh TTables into a
 * folder. AppendEngine adds one engine row whose search URL and result mask come from the fake
 * engine's helpers.
 */
#include "support/TableFiles.h"

#include "support/FakeEngine.h"

namespace quorvia::testing {

void AppendSites(TTables& tables, const std::vector<TSiteKeywords>& sites) {
    for (const auto& [site, keywords] : sites) {
        tables.WebSiteClientDataSet.Append();
        tables.WebSiteClientDataSet.FieldByName("SiteName").SetAsString(site);
        tables.WebSiteClientDataSet.Post();
        // A keyword row is appended for every site, even one with no keywords, so both tables get
        // one row per site in the same order.
        tables.WordClientDataSet.Append();
        // Box i+1 gets keyword i, so {"shoes", "boots"} fills Word1 and Word2 and leaves the rest
        // null.
        for (std::size_t i = 0; i < keywords.size(); ++i)
            tables.WordClientDataSet.FieldByName("Word" + std::to_string(i + 1))
                .SetAsString(keywords[i]);
        tables.WordClientDataSet.Post();
    }
}

void WriteSiteFiles(const std::string& folder, const std::vector<TSiteKeywords>& sites) {
    TTables user;
    AppendSites(user, sites);
    SaveDataSet(user.WebSiteClientDataSet, folder + "/WebSite.cds");
    SaveDataSet(user.WordClientDataSet, folder + "/Word.cds");
}

void AppendEngine(TClientDataSet& engines, const std::string& name, const std::string& origin,
                  const std::string& searchPath) {
    engines.Append();
    engines.FieldByName("SENAME").SetAsString(name);
    engines.FieldByName("MainURL").SetAsString(origin + "/");
    engines.FieldByName("SearchURL").SetAsString(ResultPageSearchUrl(origin, searchPath));
    engines.FieldByName("SearchMask").SetAsString(kResultPageSearchMask);
    engines.FieldByName("ResultLink").SetAsString("<a href=\"([^\"]*)\"");
    engines.FieldByName("LinkDecode").SetAsString("entities");
    engines.FieldByName("PageSize").SetAsString("10");
    engines.Post();
}

} // namespace quorvia::testing
