#pragma once
// How a wait on the GUI thread blocks. Everything that can end a wait early arrives as an event
// of this thread: socket notifications, messages posted to self, the user's input (the stop
// command, closing the window), a signal relayed by a TSignalWake. So a wait blocks until the
// next event or until the one time it must look again, and never wakes only to find nothing
// changed.

#include <QSocketNotifier>

#include <chrono>
#include <memory>

namespace quorvia {

// Handles the events waiting for this thread. When there were none, blocks until the next one
// arrives or until `until` has come, whichever is first; it never blocks once `until` is past.
void WaitForEventsUntil(std::chrono::steady_clock::time_point until);

// Turns Wake(), called from a signal handler, into an event of the thread that made the object,
// so that a wait blocked there wakes and looks at what the handler changed.
class TSignalWake {
public:
    TSignalWake(); // on the waiting thread, once the application object exists
    ~TSignalWake();
    TSignalWake(const TSignalWake&) = delete;
    TSignalWake& operator=(const TSignalWake&) = delete;

    // Safe in a signal handler: it only writes a byte to a pipe.
    void Wake() const noexcept;

private:
    int readEnd = -1;
    int writeEnd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
};

} // namespace quorvia
