#pragma once
// Hands each measured pair to the history store. A store that failed to open, or a write that
// fails, never reaches the scan: the first write failure of a scan is reported once, and the
// ranking records go on as if there were no history.

#include "engine/PairRecorder.h"
#include "history/HistoryStore.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace quorvia {

class THistoryRecorder : public IPairRecorder {
public:
    using ReportFunction = std::function<void(const std::string& message)>;

    // store may be null (no history this run): then nothing is kept and nothing reported.
    THistoryRecorder(THistoryStore* store, ReportFunction report)
        : store_(store), report_(std::move(report)) {}

    // Also folds what the last scan wrote into the file, so the walks to come do not.
    void ScanStarted() noexcept override;
    void PairMeasured(const TPairMeasurement& measurement) noexcept override;

private:
    void Report(const std::exception& failure) noexcept;

    THistoryStore* store_;
    ReportFunction report_;
    bool reported_ = false;
};

// Opens the history beside the user's tables, seeding a new one from the ranking records
// when given. A file that cannot be opened or is damaged is reported and left as it is:
// nothing is returned and the program goes on without history.
std::unique_ptr<THistoryStore> OpenHistory(const std::string& path, const TClientDataSet* rankings,
                                           const THistoryRecorder::ReportFunction& report);

// The history in the user's folder and the recorder scans hand their pairs to, as a run of
// the window or of the command-line tool keeps them.
struct TUserHistory {
    std::unique_ptr<THistoryStore> Store;       // null: no history this run
    std::unique_ptr<THistoryRecorder> Recorder; // never null
};

// Opens "History.db" of the user's folder as OpenHistory does (rankings: the loaded ranking
// records to seed a new file from, null when they could not be loaded). reportOpen gets the
// one message about a file that cannot be used; reportWrite the first write failure of a scan.
TUserHistory OpenUserHistory(const TClientDataSet* rankings,
                             const THistoryRecorder::ReportFunction& reportOpen,
                             THistoryRecorder::ReportFunction reportWrite);

} // namespace quorvia
