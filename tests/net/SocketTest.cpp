/*
 * Exercises TWSocket, an event-driven socket, against a loopback fake engine. Each test connects,
 * then runs the event loop through PumpUntil until its notifications arrive or a time limit
 * passes. Record wires the three session handlers to write to a shared event log and a buffer. The
 * tests cover: pending bytes drained in small reads before the closed notification, Close raising
 * that notification inside the call and only once, handler exceptions that end one notification
 * without stopping the socket, the numeric codes of refused or unusable connects, and asynchronous
 * name lookups that can be cancelled.
 */
#include "net/Socket.h"

#include "support/FakeEngine.h"
#include "support/QtTestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvia;
using namespace quorvia::testing;

namespace {

class SocketTest : public TWithCoreApplication, public ::testing::Test {
protected:
    // Records every notification of the socket as one word, in order.
    void Record() {
        // A failed connect reports its code here and never reaches OnSessionClosed.
        socket.OnSessionConnected = [this](int e) {
            events.push_back("connected " + std::to_string(e));
        };
        socket.OnDataAvailable = [this] {
            char chunk[4];
            // Reads at most four bytes per notification, so the 20-byte reply needs at least five
            // reads.
            const int n = socket.Receive(chunk, sizeof chunk);
            received.append(chunk, std::size_t(n));
            // Consecutive data notifications are recorded as one word, so the log shows the order
            // of kinds, not how many data calls there were.
            if (events.empty() || events.back() != "data")
                events.push_back("data");
        };
        socket.OnSessionClosed = [this](int e) { events.push_back("closed " + std::to_string(e)); };
    }

    TWSocket socket;
    std::vector<std::string> events;
    std::string received;
};

TEST_F(SocketTest, DeliversEveryPendingByteBeforeTheClosedNotification) {
    TFakeEngine engine;
    engine.SetFallback(TFakeReply::Raw("0123456789abcdefghij"));
    Record();
    socket.Connect("127.0.0.1", std::to_string(engine.Port()));
    // Waits up to 20000 ms for the connected notification before sending.
    ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }, 20000));
    socket.Send("GET / HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 3; }, 20000));
    // Four bytes per Receive: the layer kept calling while bytes remained.
    EXPECT_EQ(received, "0123456789abcdefghij");
    EXPECT_EQ(events, (std::vector<std::string>{"connected 0", "data", "closed 0"}));
    // The state is already closed before Close is called.
    EXPECT_EQ(socket.State(), TSocketState::wsClosed);
    socket.Close(); // delivered before: not again
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(SocketTest, CloseDeliversTheClosedNotificationInsideTheCall) {
    TFakeEngine engine;
    // The engine never answers, so only the Close call below can end the session.
    engine.SetFallback(TFakeReply::Silence());
    Record();
    socket.Connect("127.0.0.1", std::to_string(engine.Port()));
    ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }, 20000));
    socket.Close();
    // The closed notification is recorded without pumping events, which shows it was delivered
    // inside Close.
    EXPECT_EQ(events, (std::vector<std::string>{"connected 0", "closed 0"}));
    socket.Close();
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(SocketTest, AHandlerErrorEndsTheNotificationAndIsDiscarded) {
    TFakeEngine engine;
    engine.SetFallback(TFakeReply::Raw("abcdefgh"));
    int calls = 0;
    bool closed = false;
    // Sending from the connected handler makes the engine reply, and that reply raises the
    // throwing data handler.
    socket.OnSessionConnected = [&](int) { socket.Send("GET / HTTP/1.0\r\n\r\n"); };
    socket.OnDataAvailable = [&] {
        ++calls;
        throw std::runtime_error("handler failed");
    };
    socket.OnSessionClosed = [&](int) { closed = true; };
    socket.Connect("127.0.0.1", std::to_string(engine.Port()));
    // The closed notification still arrives after the throws, which shows the exception did not
    // escape the socket's event handling.
    ASSERT_TRUE(PumpUntil([&] { return closed; }, 20000));
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 2); // once per notification (data, then the drain before closing)
}

TEST_F(SocketTest, ARefusedConnectReportsWinSockCode10061) {
    int outcome = -1;
    socket.OnSessionConnected = [&](int e) { outcome = e; };
    socket.OnSessionClosed = [&](int) {
        FAIL() << "no closed notification after a failed connect";
    };
    socket.Connect("127.0.0.1", std::to_string(UnusedLoopbackPort()));
    ASSERT_TRUE(PumpUntil([&] { return outcome != -1; }, 20000));
    // A refused connect arrives through the connected handler as code 10061, and the same code is
    // kept in LastError.
    EXPECT_EQ(outcome, 10061);
    EXPECT_EQ(socket.LastError(), 10061);
}

TEST_F(SocketTest, RejectsAnAddressOrPortThatCannotBeUsedAtOnce) {
    // A host name rather than a numeric address fails inside Connect with 10049. A non-numeric
    // port or a port of 70000 fails with 10022.
    EXPECT_THROW(socket.Connect("host.test", "80"), ESocketException);
    EXPECT_EQ(socket.LastError(), 10049);
    EXPECT_THROW(socket.Connect("127.0.0.1", "http"), ESocketException);
    EXPECT_THROW(socket.Connect("127.0.0.1", "70000"), ESocketException);
    EXPECT_EQ(socket.LastError(), 10022);
}

TEST_F(SocketTest, LooksUpNamesAsynchronouslyAndCancels) {
    int outcome = -1;
    socket.OnDnsLookupDone = [&](int e) { outcome = e; };

    socket.DnsLookup("localhost");
    ASSERT_TRUE(PumpUntil([&] { return outcome != -1; }, 5000));
    EXPECT_EQ(outcome, 0);
    ASSERT_FALSE(socket.DnsResult().empty());
    // The first address found for localhost is the IPv4 loopback.
    EXPECT_EQ(socket.DnsResult().front(), "127.0.0.1");

    outcome = -1;
    socket.DnsLookup("nothing.invalid");
    ASSERT_TRUE(PumpUntil([&] { return outcome != -1; }, 5000));
    // A failed lookup reports 11001 both to the handler and in LastError.
    EXPECT_EQ(outcome, 11001);
    EXPECT_EQ(socket.LastError(), 11001);

    outcome = -1;
    socket.DnsLookup("cancelled.invalid");
    socket.CancelDnsLookup();
    // After CancelDnsLookup, no result arrives within 100 ms.
    EXPECT_FALSE(PumpUntil([&] { return outcome != -1; }, 100));

    // An empty name is rejected at once with an exception rather than through the handler.
    EXPECT_THROW(socket.DnsLookup(""), ESocketException);
}

} // namespace
