/*
 * Keeps, per engine, the time its next request may go out. RequestEnded stores now plus a random
 * pause; WaitForEngine reads that time through Due and waits for it, checking for a stop on every
 * pass.
 */
#include "engine/RequestPacer.h"

#include "engine/LaneScheduler.h"
#include "net/PageFetcher.h"
#include "platform/EventWait.h"
#include "settings/RequestPolicy.h"

#include <algorithm>
#include <stdexcept>

namespace quorvia {

TRequestPacer RequestPacer;

TRequestPacer::TClock::time_point TRequestPacer::Due(std::string_view engine) const {
    const auto due = due_.find(engine);
    return due == due_.end() ? TClock::time_point() : due->second;
}

void TRequestPacer::RequestEnded(std::string_view engine) {
    const double from = RequestPolicy.PauseFrom;
    // max keeps the range valid: PauseFrom 5 with PauseTo 2 always gives a 5-second pause.
    const double to = std::max(from, RequestPolicy.PauseTo);
    const double seconds = std::uniform_real_distribution<double>(from, to)(random_);
    const auto pause =
        std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(seconds));
    due_.insert_or_assign(std::string(engine), TClock::now() + pause);
}

void WaitForEngine(IScanWindow& window, std::string_view engine) {
    const auto due = RequestPacer.Due(engine);
    // A wait may return early, for a message or another lane's turn, so the clock is checked again
    // each time.
    while (TRequestPacer::TClock::now() < due) {
        if (StopRequested)
            throw std::runtime_error("Canceled by user. ");
        if (TLaneScheduler::CanWaitInLane()) {
            TLaneScheduler::WaitInLane(due);
            continue;
        }
        WaitForEventsUntil(due);
        window.ProcessMessages();
    }
}

} // namespace quorvia
