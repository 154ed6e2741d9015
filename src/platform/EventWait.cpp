#include "platform/EventWait.h"

#include <QCoreApplication>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <limits>
#include <stdexcept>

namespace quorvia {

void WaitForEventsUntil(std::chrono::steady_clock::time_point until) {
    const auto left = until - std::chrono::steady_clock::now();
    if (left <= left.zero()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // Its expiry is an event like any other, so the dispatch below returns then at the latest.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    wake.start(int(std::min<decltype(ms)>(ms, std::numeric_limits<int>::max())));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

TSignalWake::TSignalWake() {
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error("Cannot make a pipe to wake the event loop");
    readEnd = ends[0];
    writeEnd = ends[1];
    notifier = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] {
        char drained[64];
        while (::read(readEnd, drained, sizeof drained) > 0) {
        }
    });
}

TSignalWake::~TSignalWake() {
    notifier.reset();
    ::close(readEnd);
    ::close(writeEnd);
}

void TSignalWake::Wake() const noexcept {
    const char byte = 1;
    // A full pipe already holds a wake-up, so a failed write loses nothing.
    [[maybe_unused]] const auto written = ::write(writeEnd, &byte, 1);
}

} // namespace quorvia
