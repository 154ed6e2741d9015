// Names are compared as the user sees them, through Qt's Unicode case folding and the
// locale's collation; the engine's own comparisons stay A-Z only.

#include "engine/ScanDriver.h"

#include "engine/LaneScheduler.h"
#include "net/PageFetcher.h"
#include "net/ProxyRotation.h"
#include "net/TlsSessions.h"
#include "store/Sites.h"

#include <QString>

#include <algorithm>
#include <array>
#include <memory>

namespace quorvia {

std::vector<std::string> SortedCaseBlindUnique(const std::vector<std::string>& names) {
    struct Entry {
        QString folded;
        const std::string* name;
    };
    std::vector<Entry> entries;
    for (const std::string& name : names) {
        QString folded = QString::fromStdString(name).toCaseFolded();
        if (std::none_of(entries.begin(), entries.end(),
                         [&](const Entry& e) { return e.folded == folded; }))
            entries.push_back({std::move(folded), &name});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return QString::localeAwareCompare(a.folded, b.folded) < 0;
    });
    std::vector<std::string> sorted;
    sorted.reserve(entries.size());
    for (const Entry& e : entries)
        sorted.push_back(*e.name);
    return sorted;
}

int ScanDepth(const std::vector<bool>& chosen) {
    static constexpr std::array<int, 8> depths = {10, 20, 30, 40, 50, 100, 150, 200};
    for (std::size_t i = std::min(chosen.size(), depths.size()); i-- > 1;)
        if (chosen[i])
            return depths[i];
    return 10;
}

namespace {

// One scan: the proxies of the list may all be used again, the scan's user agent is drawn, and
// the proxy notices go to the log. StopRequested is set on every way out.
class TScanSession {
public:
    explicit TScanSession(IScanWindow& window) {
        ProxyRotation.BeginScan();
        ProxyRotation.OnNotice = [&window](const std::string& notice) { window.LogNote(notice); };
    }
    // TLS sessions are resumed within a scan only.
    ~TScanSession() {
        ProxyRotation.OnNotice = nullptr;
        ForgetTlsSessions();
        StopRequested = true;
    }
    TScanSession(const TScanSession&) = delete;
    TScanSession& operator=(const TScanSession&) = delete;
};

// The gauge of a scan whose pairs may be in progress in several lanes at once: the depth for
// each pair done with, and for each pair in progress the results its walk has met so far, never
// more than the depth. So the reading never goes back, and without pauses it is the reading
// of one pair after another.
class TScanGauge {
public:
    TScanGauge(IScanWindow& window, int depth, int total, std::size_t lanes)
        : window_(window), depth_(depth), total_(total), inPair_(lanes, 0) {}

    // The results met by the walk in progress in the lane.
    int& InPair(std::size_t lane) { return inPair_[lane]; }
    void Show() {
        long long done = (long long)depth_ * pairsDone_;
        for (const int results : inPair_)
            done += std::min(results, depth_);
        window_.SetGaugePosition(total_ > 0 ? int(done * 100 / total_) : 0);
    }
    // The lane's pair is done with; returns how many pairs are, in this scan.
    int PairDone(std::size_t lane) {
        inPair_[lane] = 0;
        ++pairsDone_;
        Show();
        return pairsDone_;
    }

private:
    IScanWindow& window_;
    const int depth_, total_;
    int pairsDone_ = 0;
    std::vector<int> inPair_;
};

// The window as the walks of one lane see it. Everything goes to the scan's window, but the
// gauge shows the whole scan's reading, and the lane's status text is shown again when the lane
// goes on after a pause, in which other lanes may have shown theirs.
class TLaneWindow : public IScanWindow {
public:
    TLaneWindow(TScanContext& scan, TScanGauge& gauge) : window_(scan.Window), gauge_(gauge) {}

    void ShowStatusAgain() { window_.SetStatusText(status_); }

    void SetStatusText(const std::string& text) override {
        status_ = text;
        window_.SetStatusText(text);
    }
    void SetGaugeEnabled(bool enabled) override { window_.SetGaugeEnabled(enabled); }
    // The walk's own reading counts its pair alone.
    void SetGaugePosition(int) override { gauge_.Show(); }
    void LogError(const std::string& message) override { window_.LogError(message); }
    void LogNote(const std::string& note) override { window_.LogNote(note); }
    void ClearLog() override { window_.ClearLog(); }
    void ProcessMessages() override { window_.ProcessMessages(); }
    std::string SelectedSiteName() const override { return window_.SelectedSiteName(); }
    bool ScanForFirst() const override { return window_.ScanForFirst(); }
    std::vector<std::string> CheckedEngineNames() const override {
        return window_.CheckedEngineNames();
    }
    std::vector<bool> DepthButtonsChosen() const override { return window_.DepthButtonsChosen(); }
    void RefreshResults() override { window_.RefreshResults(); }
    void PairEnded(const std::string& engine, const std::string& keyword,
                   const TPairEnd& end) override {
        window_.PairEnded(engine, keyword, end);
    }
    void AfterPair(const std::string& engine, const std::string& keyword, int number,
                   int count) override {
        window_.AfterPair(engine, keyword, number, count);
    }

private:
    IScanWindow& window_;
    TScanGauge& gauge_;
    std::string status_;
};

void ScanCurrentSite(TScanContext& scan) {
    const std::vector<std::string> engines =
        SortedCaseBlindUnique(scan.Window.CheckedEngineNames());
    const std::vector<std::string> keywords =
        SortedCaseBlindUnique(RecordKeywords(scan.Tables.WordClientDataSet));
    RunScan(scan, engines, keywords, ScanDepth(scan.Window.DepthButtonsChosen()));
}

} // namespace

void StartScan(TScanContext& scan) {
    const TScanSession session(scan.Window);
    ScanCurrentSite(scan);
}

void ScanSites(TScanContext& scan, const std::vector<std::string>& sites,
               const std::function<void(const std::string&)>& selectSite) {
    const TScanSession session(scan.Window);
    for (const std::string& site : sites) {
        if (StopRequested)
            break;
        selectSite(site);
        if (RecordKeywords(scan.Tables.WordClientDataSet).empty())
            scan.Window.LogNote(site + ": no keywords to check.");
        else
            ScanCurrentSite(scan);
    }
}

void RunScan(TScanContext& scan, const std::vector<std::string>& engines,
             const std::vector<std::string>& keywords, int depth) {
    const int pairCount = int(engines.size() * keywords.size());
    const int total = pairCount * depth;
    if (scan.Recorder)
        scan.Recorder->ScanStarted();
    TScanGauge gauge(scan.Window, depth, total, engines.size());
    std::vector<std::unique_ptr<TLaneWindow>> windows;
    TLaneScheduler lanes(scan.Window);
    for (std::size_t lane = 0; lane < engines.size(); ++lane) {
        TLaneWindow* const window =
            windows.emplace_back(std::make_unique<TLaneWindow>(scan, gauge)).get();
        lanes.Add(
            [&, lane, window] {
                TScanContext laneScan{*window, scan.Tables, scan.BadHtmlList, scan.Recorder};
                for (const std::string& keyword : keywords) {
                    if (StopRequested)
                        continue;
                    CheckEngineKeyword(laneScan, engines[lane], keyword, depth, gauge.InPair(lane),
                                       total);
                    const int number = gauge.PairDone(lane); // whatever the walk counted
                    scan.Window.AfterPair(engines[lane], keyword, number, pairCount);
                }
            },
            [window] { window->ShowStatusAgain(); });
    }
    lanes.Run();
}

} // namespace quorvia
