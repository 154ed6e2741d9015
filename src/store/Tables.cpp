/*
 * Builds the program's in-memory tables with their field layouts and links two of them to the site
 * table. The cache and result tables share the ranking layout from RankingFields. The keyword and
 * cache tables get a sort order and a master link to WebSiteClientDataSet on SiteName, set in the
 * constructor body once every table exists.
 */
#include "store/Tables.h"

namespace quorvia {

// Built fresh on each call, so SECacheClientDataSet and ResClientDataSet each get their own copy
// of identical definitions. Text widths are in characters, the unit AddSite and SiteNameProblem
// apply to SiteName.
std::vector<FieldDef> RankingFields() {
    return {TextField("SiteName", 250),
            TextField("SENAME", 30),
            TextField("Keyword", 50),
            TextField("url", 250),
            IntegerField("Position"),
            IntegerField("LastPosition"),
            IntegerField("BestPosition"),
            IntegerField("ChangePosition"),
            IntegerField("Page"),
            IntegerField("LastPage"),
            IntegerField("BestPage"),
            IntegerField("ChangePage"),
            DateField("DT"),
            DateField("DTLast"),
            DateField("DTBest")};
}

TTables::TTables()
    : WebSiteClientDataSet("WebSiteClientDataSet", {TextField("SiteName", 250)}),
      WordClientDataSet("WordClientDataSet",
                        {TextField("SiteName", 250), TextField("Word1", 50), TextField("Word2", 50),
                         TextField("Word3", 50), TextField("Word4", 50)}),
      SE_ClientDataSet("SE_ClientDataSet",
                       {TextField("SENAME", 30), TextField("MainURL", 1000),
                        TextField("SearchURL", 1000), TextField("SearchMask", 1000),
                        TextField("NextForm", 1000), TextField("NoResults", 1000),
                        TextField("ResultLink", 1000), TextField("LinkDecode", 1000),
                        TextField("LastPage", 1000), TextField("PageSize", 10)}),
      SECacheClientDataSet("SECacheClientDataSet", RankingFields()),
      ResClientDataSet("ResClientDataSet", RankingFields()),
      ResMinClientDataSet("ResMinClientDataSet",
                          {IntegerField("TextChangePositionMax"), IntegerField("TextPositionMax"),
                           IntegerField("TextLastPositionMax"), IntegerField("TextBestPositionMax"),
                           IntegerField("TextPageMax"), IntegerField("TextLastPageMax"),
                           IntegerField("TextBestPageMax")}) {
    // The keyword table is sorted on SiteName, then tied to the site table so its current record
    // follows the current site.
    WordClientDataSet.SetIndexFieldNames("SiteName");
    WordClientDataSet.SetMaster(&WebSiteClientDataSet, "SiteName");
    // The engine table is ordered by SENAME through a named index, which SetIndexName then makes
    // active.
    SE_ClientDataSet.AddIndex("SE_ClientDataSetIndex1", "SENAME");
    SE_ClientDataSet.SetIndexName("SE_ClientDataSetIndex1");
    // The cache table is sorted on four fields and follows the current site the same way the
    // keyword table does.
    SECacheClientDataSet.SetIndexFieldNames("SiteName;SENAME;keyword;url");
    SECacheClientDataSet.SetMaster(&WebSiteClientDataSet, "SiteName");
}

} // namespace quorvia
