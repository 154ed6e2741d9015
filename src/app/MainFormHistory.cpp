// The main window's part in the ranking history: opening the file at start-up, the recorder
// the scan hands each measured pair to, "Export..." and the History window of a grid row.

#include "app/MainForm.h"

#include "history/ExportDialog.h"
#include "history/HistoryWindow.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "view/ResultsGrid.h"
#include "widgets/MessageBoxes.h"

#include <QMenu>

#include <algorithm>

namespace quorvia {

// The ranking table is offered for seeding only if it is in savableTables_, so this must run after
// start-up has loaded the user tables. Errors for the user go to an error box, others to the log.
// History and HistoryRecorder may both end up null.
void TMainForm::OpenRankingHistory() {
    // Seeding from records that could not be loaded would start the history empty for good.
    const bool rankingsLoaded = std::find(savableTables_.begin(), savableTables_.end(),
                                          &Tables.SECacheClientDataSet) != savableTables_.end();
    TUserHistory opened = OpenUserHistory(
        rankingsLoaded ? &Tables.SECacheClientDataSet : nullptr,
        [this](const std::string& message) { ShowErrorBox(this, QString::fromStdString(message)); },
        [this](const std::string& message) { LogError(message); });
    History = std::move(opened.Store);
    HistoryRecorder = std::move(opened.Recorder);
}

// Without the earlier-day choice, or without a history, an empty function makes the view use the
// records' own change.
void TMainForm::ApplyChangeBasis() {
    if (!ResDBGridEh->ChangeSinceEarlierDay() || !History) {
        ResultsView->SetEarlierDayChange({});
        return;
    }
    ResultsView->SetEarlierDayChange([this](std::string_view site, std::string_view engine,
                                            std::string_view keyword, std::string_view link,
                                            Date before) {
        // Each lookup is guarded on its own: a read failure affects only that row's change.
        try {
            return History->PositionBefore(site, engine, keyword, link, before);
        } catch (const std::exception&) {
            return std::optional<int>(); // a history that cannot be read shows no change
        }
    });
}

// The status text changes only when the export returns a non-empty message.
void TMainForm::ExportActionExecute() {
    const std::string done = quorvia::ExportActionExecute(
        this, Tables.ResClientDataSet, History.get(), SelectedSiteName(), Clock::Today());
    if (!done.empty())
        SetStatusText(done);
}

// Nothing opens without a history, for a row out of range, or for an engine row, which has no url
// value. The window is owned by the form and deletes itself when closed.
void TMainForm::ShowHistory(int resultRow) {
    TClientDataSet& rows = Tables.ResClientDataSet;
    if (!History || resultRow < 0 || resultRow >= rows.RecordCount() ||
        std::holds_alternative<std::monostate>(rows.ValueAt(resultRow, rows.FindFieldIndex("url"))))
        return;
    auto* window = new THistoryWindow(
        this, *History, SelectedSiteName(), rows.TextAt(resultRow, rows.FindFieldIndex("Keyword")),
        rows.TextAt(resultRow, rows.FindFieldIndex("SENAME")), Clock::Today(), UserFile("set.ini"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

// A click outside any row gives -1, which leaves the action disabled. The item is always listed
// but enabled only on a result row while a history exists.
void TMainForm::GridContextMenu(const QPoint& position) {
    const int row = ResDBGridEh->indexAt(position).row();
    TClientDataSet& rows = Tables.ResClientDataSet;
    const bool resultRow =
        row >= 0 && row < rows.RecordCount() &&
        !std::holds_alternative<std::monostate>(rows.ValueAt(row, rows.FindFieldIndex("url")));
    QMenu menu(this);
    menu.addAction(ShowHistoryAction);
    ShowHistoryAction->setEnabled(History && resultRow);
    if (menu.exec(ResDBGridEh->viewport()->mapToGlobal(position)) == ShowHistoryAction)
        ShowHistory(row);
}

} // namespace quorvia
