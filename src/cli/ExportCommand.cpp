#include "cli/ExportCommand.h"

#include "history/CsvExport.h"
#include "platform/ProgramFolder.h"
#include "store/Sites.h"
#include "view/ResultsViewBuilder.h"

#include <algorithm>
#include <memory>

namespace quorvia {

namespace {

// The result rows the grid shows for the current site: the listed engines, ticked as the
// window ticks them at start-up.
void BuildGridRows(TProgramFiles& files) {
    const std::vector<std::string> ticked = files.RememberedEngines();
    std::vector<TEngineListItem> engines;
    for (std::string& engine : files.ListedEngines()) {
        const bool isTicked = std::find(ticked.begin(), ticked.end(), engine) != ticked.end();
        engines.push_back({std::move(engine), isTicked});
    }
    // The widths of number texts only line the grid's columns up; the file has no use for them.
    TResultsViewBuilder view(files.Tables,
                             [](std::string_view text) { return static_cast<int>(text.size()); });
    view.RefreshResults(CurrentSiteName(files.Tables.WebSiteClientDataSet), engines);
}

} // namespace

int RunExport(const TCliCommand& command, TProgramFiles& files) {
    if (!command.Sites.empty())
        files.ChooseSite(command.Sites.front());
    const std::string site = CurrentSiteName(files.Tables.WebSiteClientDataSet);
    try {
        if (command.History) {
            const std::string path = UserFile(kHistoryFileName);
            std::unique_ptr<THistoryStore> history;
            try {
                history = std::make_unique<THistoryStore>(path, &files.Tables.SECacheClientDataSet);
            } catch (const std::exception& e) {
                throw TCliError("the ranking history \"" + path + "\" cannot be read: " + e.what());
            }
            ExportHistoryCsv(*history, site, command.ExportFile);
        } else {
            BuildGridRows(files);
            ExportResultRowsCsv(files.Tables.ResClientDataSet, command.ExportFile);
        }
    } catch (const ExportError& e) {
        throw TCliError(e.what());
    }
    return ExitAllChecked;
}

} // namespace quorvia
