/*
 * Passes scan events to a history store that may be null, without ever letting an exception out.
 * ScanStarted clears the once-per-scan flag and folds the log, and PairMeasured appends. Any
 * std::exception from either goes to Report, which passes only the first one of a scan to the
 * report function. OpenUserHistory pairs the store, null when it could not be opened, with a
 * recorder that always exists.
 */
#include "history/HistoryRecorder.h"

#include "platform/ProgramFolder.h"

#include <exception>

namespace quorvia {

void THistoryRecorder::ScanStarted() noexcept {
    // The flag is cleared first, so a failure in FoldLog below already counts as this scan's one
    // report.
    reported_ = false;
    if (!store_)
        return;
    try {
        store_->FoldLog();
    } catch (const std::exception& e) {
        Report(e);
    }
}

void THistoryRecorder::PairMeasured(const TPairMeasurement& measurement) noexcept {
    if (!store_)
        return;
    try {
        store_->Append(measurement);
    } catch (const std::exception& e) {
        Report(e);
    }
}

void THistoryRecorder::Report(const std::exception& failure) noexcept {
    if (reported_)
        return;
    reported_ = true;
    try {
        // The message is built inside the try as well, because the string concatenation can itself
        // throw.
        report_("The ranking history could not be written (" + std::string(failure.what()) +
                "); the rankings themselves are kept.");
    } catch (...) {
        // Reporting is a courtesy; the scan must go on.
    }
}

std::unique_ptr<THistoryStore> OpenHistory(const std::string& path, const TClientDataSet* rankings,
                                           const THistoryRecorder::ReportFunction& report) {
    try {
        return std::make_unique<THistoryStore>(path, rankings);
    } catch (const std::exception& e) {
        report("The ranking history could not be opened. Rankings are checked and kept as "
               "always, but no history is added in this run, and the file is left as it "
               "is.\n\n" +
               std::string(e.what()));
        return nullptr;
    }
}

TUserHistory OpenUserHistory(const TClientDataSet* rankings,
                             const THistoryRecorder::ReportFunction& reportOpen,
                             THistoryRecorder::ReportFunction reportWrite) {
    TUserHistory history;
    history.Store = OpenHistory(UserFile(kHistoryFileName), rankings, reportOpen);
    history.Recorder =
        std::make_unique<THistoryRecorder>(history.Store.get(), std::move(reportWrite));
    return history;
}

} // namespace quorvia
