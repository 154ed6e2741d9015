#pragma once
// Pauses between requests to the same engine. After each request to an engine (one page asked
// of the network, its retries included) the engine's next request waits for a pause drawn
// evenly from the range of the request policy. A page from the cache asks nothing, so it
// neither waits nor makes the next request wait.

#include "engine/ScanWindow.h"

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <string_view>

namespace quorvia {

class TRequestPacer {
public:
    using TClock = std::chrono::steady_clock;

    // When the engine's next request may go out; a time already past when it may go now.
    TClock::time_point Due(std::string_view engine) const;
    // A request to the engine has ended, however it ended: the next one waits a new pause.
    void RequestEnded(std::string_view engine);

private:
    std::map<std::string, TClock::time_point, std::less<>> due_;
    std::mt19937 random_{std::random_device{}()};
};

// The pacer of the run: pauses hold across pairs and scans.
extern TRequestPacer RequestPacer;

// Waits until the engine's next request is due: in a lane of a scan the other lanes run
// meanwhile, elsewhere the window's messages are handled, waking only for a message or at the
// due time. A stop (StopRequested) ends the wait at once with "Canceled by user. ", the message
// of a cancelled request.
void WaitForEngine(IScanWindow& window, std::string_view engine);

// One request to an engine, for its lifetime: made once the engine's pause is over; when it
// ends, however it ends, the next request to the engine waits a new pause.
class TPacedRequest {
public:
    TPacedRequest(IScanWindow& window, std::string engine) : engine_(std::move(engine)) {
        WaitForEngine(window, engine_);
    }
    ~TPacedRequest() { RequestPacer.RequestEnded(engine_); }
    TPacedRequest(const TPacedRequest&) = delete;
    TPacedRequest& operator=(const TPacedRequest&) = delete;

private:
    std::string engine_;
};

} // namespace quorvia
