#pragma once
// Lanes of a scan: runs of work that take turns on the scan's thread, each on a fiber of its
// own. A lane gives way only where it would wait for a moment anyway (WaitInLane, the pause
// before an engine's next request): the waiting lane whose moment comes first goes on, and
// while none is due the window's messages are handled, the thread sleeping until the next one
// or that moment. A lane that never waits runs to its end before the next one begins, so
// without pauses the lanes run one after another, in the order they were added, exactly as
// plain loops would.
//
// Whatever a lane leaves on its stack when it gives way must stay its own: shared state (a
// table's cursor or filter, the window's per-pair state) may be moved by the other lanes
// before it goes on.

#include "engine/ScanWindow.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace quorvia {

class TLaneScheduler {
public:
    using TClock = std::chrono::steady_clock;

    explicit TLaneScheduler(IScanWindow& window);
    ~TLaneScheduler();
    TLaneScheduler(const TLaneScheduler&) = delete;
    TLaneScheduler& operator=(const TLaneScheduler&) = delete;

    // A lane. goesOn, when given, is called each time the lane goes on after a wait.
    void Add(std::function<void()> body, std::function<void()> goesOn = nullptr);

    // Runs every lane to its end. A stop (StopRequested) lets every waiting lane go on at once,
    // to end as a stop ends it. The first error that escapes a lane sets StopRequested, so that
    // the others end likewise, and is thrown again once all have ended.
    void Run();

    // Whether the calling code runs in a lane of a running scheduler and may give way there.
    static bool CanWaitInLane();
    // In a lane: lets the other lanes run until the moment due has come or a stop is asked
    // for. It may come back earlier; the caller checks again.
    static void WaitInLane(TClock::time_point due);

private:
    struct TLane;
    // Lets the lane run until it waits or ends; an error that escapes it is kept in failure.
    void GoOn(TLane& lane, std::exception_ptr& failure);
    // Keeps the error being handled, unless one is kept already, and stops the scan.
    static void Fail(std::exception_ptr& failure);

    static thread_local TLane* running_;

    IScanWindow& window_;
    std::vector<std::unique_ptr<TLane>> lanes_;
};

} // namespace quorvia
