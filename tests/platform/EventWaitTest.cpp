// A wait blocks until an event or its time, and a signal handler can wake it.

#include "platform/EventWait.h"

#include "support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

using namespace quorvia;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

class EventWait : public quorvia::testing::TWithCoreApplication, public ::testing::Test {
protected:
    // What the application posted at its start is not the test's.
    void SetUp() override { QCoreApplication::processEvents(); }

    // How long waits until now + limit took to see done.
    static milliseconds WaitedFor(const std::function<bool()>& done, milliseconds limit) {
        const auto start = steady_clock::now();
        while (!done() && steady_clock::now() < start + limit)
            WaitForEventsUntil(start + limit);
        return duration_cast<milliseconds>(steady_clock::now() - start);
    }
};

TEST_F(EventWait, WakesOnlyAtItsTimeWhenNothingHappens) {
    const auto until = steady_clock::now() + 200ms;
    int passes = 0;
    while (steady_clock::now() < until) {
        WaitForEventsUntil(until);
        ++passes;
    }
    EXPECT_LE(passes, 3); // a wait that woke every millisecond would make about 200

    const auto start = steady_clock::now();
    WaitForEventsUntil(start - 1s); // a time already past never blocks
    EXPECT_LT(steady_clock::now() - start, 1s);
}

TEST_F(EventWait, AnEventEndsTheBlockAtOnce) {
    bool handled = false;
    QTimer::singleShot(50, [&] { handled = true; });
    EXPECT_LT(WaitedFor([&] { return handled; }, 20s), 10s);
}

std::atomic<const TSignalWake*> wakeOnSignal = nullptr;
volatile std::sig_atomic_t signalled = 0;

TEST_F(EventWait, ASignalHandlerWakesTheBlockedThread) {
    const TSignalWake wake;
    wakeOnSignal = &wake;
    struct sigaction action {};
    action.sa_handler = [](int) {
        signalled = 1;
        wakeOnSignal.load()->Wake();
    };
    struct sigaction saved {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
    // The signal interrupts this thread while it blocks, as a stop from outside does.
    const pthread_t waiting = pthread_self();
    std::thread signaller([waiting] {
        std::this_thread::sleep_for(100ms);
        pthread_kill(waiting, SIGUSR1);
    });
    const milliseconds waited = WaitedFor([] { return signalled == 1; }, 20s);
    signaller.join();
    sigaction(SIGUSR1, &saved, nullptr);
    wakeOnSignal = nullptr;
    EXPECT_LT(waited, 10s);
}

} // namespace
