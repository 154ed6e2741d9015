/*
 * Tests IsIPAddress, the TDomainsIPList name cache and TTimedHttpCli. TTimedHttpCli's GetTimed(ms)
 * runs one request while waiting on events and ends as WaitDone, WaitTimedOut or WaitCancelled.
 * Refused connects and unresolvable hosts still end as WaitDone, with status 404, a reason phrase,
 * and the socket codes available through CtrlSocket, RequestError and RequestDoneError. A client
 * uses a cache only through its DomainsIPList pointer. ApplicationEnding is a global that ends
 * waits, so the fixture clears it after each test.
 */
#include "net/TimedHttpCli.h"

#include "platform/Clock.h"
#include "support/FakeEngine.h"
#include "support/QtTestApp.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorvia;
using namespace quorvia::testing;

namespace {

// Accepts only exactly four dot-separated decimal parts, each from 0 to 255. Signs, a leading
// space, an empty string, and a missing or extra part are rejected.
TEST(IsIPAddress, AcceptsFourNumbersUpTo255Only) {
    const struct {
        const char* text;
        bool ip;
    } cases[] = {
        {"127.0.0.1", true},  {"0.0.0.0", true}, {"255.255.255.255", true}, {"256.0.0.1", false},
        {"1.2.3", false},     {"1.2.3.", false}, {"1.2.3.4.5", false},      {"a.b.c.d", false},
        {"host.test", false}, {"", false},       {"1.2.3.-4", false},       {" 1.2.3.4", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsIPAddress(c.text), c.ip) << c.text;
}

// LookupAddress compares names without regard to letter case and returns the first address of the
// first matching entry. An empty name finds nothing, even after a result was added under an empty
// name.
TEST(DomainsIPList, FindsTheFirstAddressOfANameInAnyLetterCase) {
    TDomainsIPList cache;
    EXPECT_FALSE(cache.LookupAddress("engine.test"));
    cache.AddLookupResult({"10.0.0.1", "", "10.0.0.2"}, "Engine.Test");
    cache.AddLookupResult({"10.0.0.9"}, "");
    cache.AddLookupResult({"10.0.0.3"}, "engine.test");
    EXPECT_EQ(cache.LookupAddress("ENGINE.test"), "10.0.0.1");
    EXPECT_FALSE(cache.LookupAddress(""));
}

class TimedHttpCliTest : public TWithCoreApplication, public ::testing::Test {
protected:
    // Clearing the flag here keeps an assertion failure in a test from leaving every later wait
    // ending at once.
    void TearDown() override { ApplicationEnding = false; }

    TFakeEngine engine;
    TTimedHttpCli client;
};

TEST_F(TimedHttpCliTest, ARefusedConnectFinishesWith404AndTheSocketCode) {
    client.URL = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/";
    // A refused connect finishes the wait normally; the failure shows only in the status and the
    // codes that follow.
    EXPECT_EQ(client.GetTimed(5000), WaitDone);
    EXPECT_EQ(client.StatusCode(), 404);
    EXPECT_EQ(client.ReasonPhrase(), "Connection refused (Error #10061)");
    EXPECT_EQ(client.CtrlSocket().LastError(), 10061);
    EXPECT_EQ(client.RequestDoneError(), 10061);
}

TEST_F(TimedHttpCliTest, ResolvesOnceThroughTheCacheAndNeverCachesLiteralAddresses) {
    engine.SetFallback(TFakeReply::Page("<html></html>"));
    TDomainsIPList cache;
    client.DomainsIPList = &cache;
    client.URL = engine.Url("/");
    ASSERT_EQ(client.GetTimed(5000), WaitDone);
    // A URL with a literal address needs no lookup, and nothing is stored for it.
    EXPECT_FALSE(cache.LookupAddress("127.0.0.1"));

    client.URL = "http://localhost:" + std::to_string(engine.Port()) + "/";
    TTimedHttpCli first;
    first.DomainsIPList = &cache;
    first.URL = client.URL;
    ASSERT_EQ(first.GetTimed(5000), WaitDone);
    EXPECT_EQ(first.StatusCode(), 200);
    EXPECT_EQ(cache.LookupAddress("localhost"), "127.0.0.1");

    // The second client must take the cached address: a stale entry proves no lookup ran.
    TDomainsIPList stale;
    // The key is stored in capitals, while the URL uses lowercase "localhost"; the cached address
    // is still found because matching ignores case.
    stale.AddLookupResult({"127.0.0.1"}, "LOCALHOST");
    TFakeEngine other;
    other.SetFallback(TFakeReply::Page("<html>other</html>"));
    TTimedHttpCli second;
    second.DomainsIPList = &stale;
    second.URL = "http://localhost:" + std::to_string(other.Port()) + "/";
    ASSERT_EQ(second.GetTimed(5000), WaitDone);
    EXPECT_EQ(second.StatusCode(), 200);
    EXPECT_EQ(other.RequestCount(), 1u);
}

TEST_F(TimedHttpCliTest, LookupFailuresFinishTheRequestWithTheirReasons) {
    client.URL = "http://nothing.invalid/page";
    EXPECT_EQ(client.GetTimed(5000), WaitDone);
    EXPECT_EQ(client.StatusCode(), 404);
    // The reason phrase names the host that could not be resolved, and the client returns to Idle.
    EXPECT_EQ(client.ReasonPhrase(), "can't resolve hostname (nothing.invalid) to IP address");
    EXPECT_EQ(client.RequestError(), 11001);
    EXPECT_EQ(client.CtrlSocket().LastError(), 11001);
    EXPECT_EQ(client.State(), THttpState::Idle);

    TTimedHttpCli noHost;
    // A URL with an empty host fails before any lookup runs, so RequestError stays 0.
    noHost.URL = "http:///page";
    EXPECT_EQ(noHost.GetTimed(5000), WaitDone);
    EXPECT_EQ(noHost.StatusCode(), 404);
    EXPECT_EQ(noHost.ReasonPhrase(), "DNS lookup: invalid host name.");
    EXPECT_EQ(noHost.RequestError(), 0);
}

TEST_F(TimedHttpCliTest, SilenceTimesOutAfterTheAllowance) {
    engine.SetFallback(TFakeReply::Silence());
    client.URL = engine.Url("/");
    // An allowance long enough that a loaded machine always lets the server read the request
    // within it: the server is served by the same waits.
    const std::uint32_t start = Clock::TickCount();
    EXPECT_EQ(client.GetTimed(1000), WaitTimedOut);
    const std::uint32_t elapsed = Clock::TickCount() - start;
    EXPECT_GE(elapsed, 1000u);
    EXPECT_LT(elapsed, 20000u); // without the allowance, the attempt bound would end it at 60 s
    // A timed-out request ends with RequestError 3 and returns to Idle, after the server received
    // the request exactly once.
    EXPECT_EQ(client.RequestError(), 3);
    EXPECT_EQ(client.State(), THttpState::Idle);
    EXPECT_EQ(engine.RequestCount(), 1u);
}

TEST_F(TimedHttpCliTest, ASlowAnswerThatNeverFallsSilentIsNotTimedOut) {
    // Pieces of 6 bytes, 40 ms apart: the answer takes twice the allowance, but a header line
    // or a body piece completes well within it every time.
    engine.SetFallback(TFakeReply::Page(std::string(60, 'x')).Drip(6, 40));
    client.URL = engine.Url("/");
    // The gaps are 40 ms against an allowance of 250 ms, so the allowance is not used up even
    // though the whole answer takes longer than 250 ms.
    EXPECT_EQ(client.GetTimed(250), WaitDone);
    EXPECT_EQ(client.StatusCode(), 200);
}

TEST_F(TimedHttpCliTest, OnWaitCancelsWithinAPass) {
    engine.SetFallback(TFakeReply::Silence());
    int asked = 0;
    client.OnWait = [&](QObject*, bool& canAbort) {
        // Because of &&, ++asked runs only once the engine holds the request. The first call that
        // reaches it sets canAbort to true and ends the wait, so asked ends at 1.
        canAbort = engine.RequestCount() > 0 && ++asked;
    };
    client.URL = engine.Url("/");
    EXPECT_EQ(client.GetTimed(60000), WaitCancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(client.RequestError(), 3);
    EXPECT_EQ(client.State(), THttpState::Idle);
}

TEST_F(TimedHttpCliTest, ASilentWaitWakesForEventsAndItsDeadlineOnly) {
    engine.SetFallback(TFakeReply::Silence());
    int asked = 0;
    // Counts every time the wait wakes up; the count must stay far below one wake per millisecond
    // of the 400 ms.
    client.OnWait = [&](QObject*, bool&) { ++asked; };
    client.URL = engine.Url("/");
    const std::uint32_t start = Clock::TickCount();
    EXPECT_EQ(client.GetTimed(400), WaitTimedOut);
    EXPECT_GE(Clock::TickCount() - start, 400u);
    // The connection and the request make a few events; a clock that woke the wait every
    // millisecond would ask about 400 times.
    EXPECT_LT(asked, 40);
}

TEST_F(TimedHttpCliTest, EndingApplicationAndZeroAllowanceEndWaitsAsTimedOut) {
    engine.SetFallback(TFakeReply::Silence());
    // With ApplicationEnding set, even a 60000 ms allowance ends at once, and it ends as a timeout
    // rather than a cancel.
    ApplicationEnding = true;
    client.URL = engine.Url("/");
    EXPECT_EQ(client.GetTimed(60000), WaitTimedOut);
    ApplicationEnding = false;

    TTimedHttpCli zero;
    zero.URL = engine.Url("/");
    // A zero allowance gives no time at all, and it also leaves the client in Idle.
    EXPECT_EQ(zero.GetTimed(0), WaitTimedOut);
    EXPECT_EQ(zero.State(), THttpState::Idle);
}

TEST_F(TimedHttpCliTest, AProxyWithoutAnyPortIsTriedOnPortZeroAndFails) {
    client.Proxy = "127.0.0.1";
    client.ProxyPort = "0";
    client.URL = "http://www.example.test/";
    // Port "0" cannot be connected to. The request fails with 404 and a nonzero socket code rather
    // than ending as a cancel.
    EXPECT_NE(client.GetTimed(2000), WaitCancelled);
    EXPECT_EQ(client.StatusCode(), 404);
    EXPECT_NE(client.CtrlSocket().LastError(), 0);
}

} // namespace
