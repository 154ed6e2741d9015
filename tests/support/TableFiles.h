#pragma once
// The user's sites and the engine definitions as tests put them into a program folder or into
// tables: sites with their keyword record, engines whose searches go to a loopback fake engine.

#include "store/Tables.h"

#include <string>
#include <utility>
#include <vector>

namespace quorvia::testing {

// A site's name and the keywords of its keyword record, box by box (four at the most).
using TSiteKeywords = std::pair<std::string, std::vector<std::string>>;

// Appends each site and its keyword record, in order.
void AppendSites(TTables& tables, const std::vector<TSiteKeywords>& sites);

// "WebSite.cds" and "Word.cds" in folder, holding just these sites.
void WriteSiteFiles(const std::string& folder, const std::vector<TSiteKeywords>& sites);

// Appends a definition of engine name that asks origin + searchPath and reads result pages in
// the fake engine's markup, a result's link as its anchor has it; a full page holds 10 results.
void AppendEngine(TClientDataSet& engines, const std::string& name, const std::string& origin,
                  const std::string& searchPath);

} // namespace quorvia::testing
