#pragma once
// A window for scans that only keeps its log lines and handles the thread's events (which
// serve the loopback fake engine); the site is "site.example", no option is ticked.

#include "engine/ScanWindow.h"

#include <QCoreApplication>

#include <string>
#include <vector>

namespace quorvia::testing {

class TQuietScanWindow : public IScanWindow {
public:
    void SetStatusText(const std::string&) override {}
    void SetGaugeEnabled(bool) override {}
    void SetGaugePosition(int) override {}
    void LogError(const std::string& message) override { log.push_back(message); }
    void ClearLog() override {}
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    std::string SelectedSiteName() const override { return "site.example"; }
    bool ScanForFirst() const override { return false; }
    std::vector<std::string> CheckedEngineNames() const override { return {}; }
    std::vector<bool> DepthButtonsChosen() const override { return {}; }
    void RefreshResults() override {}

    std::vector<std::string> log;
};

} // namespace quorvia::testing
