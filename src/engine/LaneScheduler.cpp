/*
 * Each round of Run resumes, through GoOn, the unfinished lane with the earliest due moment once
 * that moment has passed or a stop is asked, and otherwise sleeps for window events until that
 * moment. A lane gives way only in WaitInLane, which sets its own due moment and suspends its
 * fiber; the thread_local running_ lets those static calls find the current lane. Fail keeps the
 * first error from a lane or from the waiting, and Run throws it again once every lane has
 * finished.
 */
#include "engine/LaneScheduler.h"

#include "net/PageFetcher.h"
#include "platform/EventWait.h"
#include "platform/Fiber.h"

#include <utility>

namespace quorvia {

struct TLaneScheduler::TLane {
    TLane(std::function<void()> body, std::function<void()> goesOn)
        : fiber(std::move(body)), goesOn(std::move(goesOn)) {}

    TFiber fiber;
    std::function<void()> goesOn;
    // Until the lane has begun, the earliest of all: lanes begin in the order they were added.
    TClock::time_point due = TClock::time_point::min();
    bool begun = false;
};

// The lane running now on this thread, if any.
thread_local TLaneScheduler::TLane* TLaneScheduler::running_ = nullptr;

TLaneScheduler::TLaneScheduler(IScanWindow& window) : window_(window) {}

TLaneScheduler::~TLaneScheduler() = default;

void TLaneScheduler::Add(std::function<void()> body, std::function<void()> goesOn) {
    lanes_.push_back(std::make_unique<TLane>(std::move(body), std::move(goesOn)));
}

void TLaneScheduler::Run() {
    std::exception_ptr failure;
    for (;;) {
        TLane* next = nullptr;
        // The strict < keeps the earliest-added lane among equal moments, so lanes not yet begun,
        // all at min, start in the order they were added.
        for (const std::unique_ptr<TLane>& lane : lanes_)
            if (!lane->fiber.Finished() && (!next || lane->due < next->due))
                next = lane.get();
        if (!next)
            break;
        if (next->due <= TClock::now() || StopRequested) {
            GoOn(*next, failure);
            continue;
        }
        try {
            // Until an event (a repaint, the stop command) or the first lane's moment.
            WaitForEventsUntil(next->due);
            window_.ProcessMessages();
        } catch (...) {
            Fail(failure);
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TLaneScheduler::GoOn(TLane& lane, std::exception_ptr& failure) {
    TLane* const outer = std::exchange(running_, &lane);
    try {
        // The first resume begins the body; goesOn runs only on the resumes after it.
        if (lane.begun && lane.goesOn)
            lane.goesOn();
        lane.begun = true;
        lane.fiber.Resume();
    } catch (...) {
        Fail(failure);
    }
    // Restored even after an error, so running_ names a lane only while that lane's fiber runs.
    running_ = outer;
}

void TLaneScheduler::Fail(std::exception_ptr& failure) {
    if (!failure)
        failure = std::current_exception();
    StopRequested = true;
}

bool TLaneScheduler::CanWaitInLane() {
    return running_ && TFiber::SuspendAllowed();
}

void TLaneScheduler::WaitInLane(TClock::time_point due) {
    running_->due = due;
    TFiber::Suspend();
}

} // namespace quorvia
