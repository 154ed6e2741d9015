#include "engine/RequestPacer.h"

#include "engine/LaneScheduler.h"
#include "net/PageFetcher.h"
#include "settings/RequestPolicy.h"

#include <QThread>

#include <algorithm>
#include <stdexcept>

namespace quorvia {

TRequestPacer RequestPacer;

namespace {

// Short enough that the window repaints and a stop is seen at once.
constexpr auto WaitSlice = std::chrono::milliseconds(10);

} // namespace

TRequestPacer::TClock::time_point TRequestPacer::Due(std::string_view engine) const {
    const auto due = due_.find(engine);
    return due == due_.end() ? TClock::time_point() : due->second;
}

void TRequestPacer::RequestEnded(std::string_view engine) {
    const double from = RequestPolicy.PauseFrom;
    const double to = std::max(from, RequestPolicy.PauseTo);
    const double seconds = std::uniform_real_distribution<double>(from, to)(random_);
    const auto pause =
        std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(seconds));
    due_.insert_or_assign(std::string(engine), TClock::now() + pause);
}

void WaitForEngine(IScanWindow& window, std::string_view engine) {
    const auto due = RequestPacer.Due(engine);
    for (;;) {
        const auto now = TRequestPacer::TClock::now();
        if (now >= due)
            return;
        if (StopRequested)
            throw std::runtime_error("Canceled by user. ");
        if (TLaneScheduler::CanWaitInLane()) {
            TLaneScheduler::WaitInLane(due);
            continue;
        }
        window.ProcessMessages();
        const auto slice = std::min<TRequestPacer::TClock::duration>(due - now, WaitSlice);
        QThread::usleep(
            std::uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(slice).count()));
    }
}

} // namespace quorvia
