#pragma once
// The process-wide state a scan reads, set for one test and put back when it ends: connection
// settings afresh with a 5 s allowance, no pause between requests and a fresh pacer, no stop
// asked for, a wait handler that reports the stop, and the page cache under the test's folder.

#include "engine/PageCache.h"
#include "engine/RequestPacer.h"
#include "net/PageFetcher.h"
#include "settings/ConnectionSettings.h"
#include "settings/RequestPolicy.h"

#include <filesystem>

namespace quorvia::testing {

class TScanSettingsScope {
public:
    explicit TScanSettingsScope(const std::filesystem::path& folder)
        : savedConnection_(ConnectionSettings), savedPolicy_(RequestPolicy) {
        ConnectionSettings = TConnectionSettings();
        ConnectionSettings.timeout = 5;
        RequestPolicy.PauseFrom = RequestPolicy.PauseTo = 0; // tests that pause say so
        RequestPacer = TRequestPacer();
        StopRequested = false;
        WaitHandler = [](QObject*, bool& canAbort) { canAbort = StopRequested; };
        SetCacheRoot(folder / "Cache");
        CreateCacheFolder();
    }
    ~TScanSettingsScope() {
        ConnectionSettings = savedConnection_;
        RequestPolicy = savedPolicy_;
        WaitHandler = nullptr;
        StopRequested = false;
        SetCacheRoot({});
    }
    TScanSettingsScope(const TScanSettingsScope&) = delete;
    TScanSettingsScope& operator=(const TScanSettingsScope&) = delete;

private:
    TConnectionSettings savedConnection_;
    TRequestPolicy savedPolicy_;
};

} // namespace quorvia::testing
