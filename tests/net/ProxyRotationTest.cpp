// The proxy list at work: requests through loopback proxies in turn, a dead one skipped for the
// rest of the scan and said so once, the usual message when none is left, and a user agent of
// "ua.lst" per scan.

#include "net/ProxyRotation.h"
#include "net/PageFetcher.h"

#include "platform/ProgramFolder.h"
#include "settings/ConnectionSettings.h"
#include "settings/RequestPolicy.h"
#include "support/FakeEngine.h"
#include "support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <stdexcept>

using namespace quorvia;
using namespace quorvia::testing;

namespace {

// Fixture that replaces the global connection settings and request policy with known values,
// collects the rotation's notices in a vector, points the program folder at a temporary directory
// and starts two loopback fake engines to act as proxies. TearDown puts the saved globals back, so
// each test starts from the same state.
class ProxyRotationTest : public TWithCoreApplication, public ::testing::Test {
protected:
    void SetUp() override {
        // ConnectionSettings and RequestPolicy are globals shared by every test, so they are saved
        // here for TearDown to restore.
        savedSettings = ConnectionSettings;
        savedPolicy = RequestPolicy;
        ConnectionSettings = TConnectionSettings();
        ConnectionSettings.timeout = 5;
        ConnectionSettings.RetryConnect = 0;
        // ConnectType 2 is the mode in which the proxy list applies; the direct-connection test
        // below switches to 1.
        ConnectionSettings.ConnectType = 2;
        // This agent is what requests carry when user-agent rotation is off, as the last test
        // checks.
        ConnectionSettings.UserAgent = "UA/settings";
        RequestPolicy = TRequestPolicy();
        StopRequested = false;
        // StopRequested is false, so the wait handler never lets a fetch abort.
        WaitHandler = [](QObject*, bool& canAbort) { canAbort = StopRequested; };
        ProxyRotation.OnNotice = [this](const std::string& notice) { notices.push_back(notice); };
        // FetchPage looks up "ua.lst" in this temporary folder, which the user-agent test writes
        // into.
        SetProgramFolder(folder.path().toStdString());
        // Both proxies return the same page, so the body cannot tell which proxy served a request;
        // the tests tell that from each engine's request count and targets.
        for (TFakeEngine* proxy : {&first, &second})
            proxy->SetFallback(TFakeReply::Page("<html>via proxy</html>"));
    }
    void TearDown() override {
        ConnectionSettings = savedSettings;
        RequestPolicy = savedPolicy;
        ProxyRotation.OnNotice = nullptr;
        ProxyRotation.BeginScan(); // the next test starts without this test's list
        WaitHandler = nullptr;
    }

    // Returns the page body, or the text of the runtime_error that FetchPage throws. This lets a
    // successful fetch and a failed fetch be compared as one string. The target is an absolute URL
    // on engine.test, which the proxy receives unchanged.
    std::string Fetch(const std::string& target) {
        std::string url = "http://engine.test" + target;
        std::string body;
        try {
            FetchPage(url, true, "", body);
            return body;
        } catch (const std::runtime_error& error) {
            return error.what();
        }
    }
    // Produces the "host:port" form that ProxyList entries use.
    static std::string Address(const TFakeEngine& proxy) {
        return "127.0.0.1:" + std::to_string(proxy.Port());
    }

    TConnectionSettings savedSettings;
    TRequestPolicy savedPolicy;
    QTemporaryDir folder;
    TFakeEngine first;
    TFakeEngine second;
    std::vector<std::string> notices;
};

} // namespace

// The cases show the parser's rules. Surrounding spaces are trimmed. Credentials are split off at
// the last '@', and the user name ends at the first ':', so "joe:p@ss:word" gives the password
// "p@ss:word". A missing or empty port, an empty host, a non-numeric port and a port of 70000 each
// give nullopt.
TEST(ProxyEntry, ReadsHostPortAndOptionalCredentials) {
    const std::vector<std::pair<std::string, std::optional<TProxyEntry>>> cases = {
        {"proxy.example:3128", TProxyEntry{"proxy.example", "3128", "", ""}},
        {"  10.0.0.1:80 ", TProxyEntry{"10.0.0.1", "80", "", ""}},
        {"joe:s3cret@proxy.example:8080", TProxyEntry{"proxy.example", "8080", "joe", "s3cret"}},
        {"joe:p@ss:word@proxy.example:8080",
         TProxyEntry{"proxy.example", "8080", "joe", "p@ss:word"}},
        {"proxy.example", std::nullopt},
        {"proxy.example:", std::nullopt},
        {":8080", std::nullopt},
        {"proxy.example:http", std::nullopt},
        {"proxy.example:70000", std::nullopt},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(ParseProxyEntry(line), expected) << line;
}

TEST_F(ProxyRotationTest, RequestsTakeTheProxiesInTurn) {
    // The second entry carries credentials and the first has none, so the two can be told apart by
    // their proxy-authorization headers.
    RequestPolicy.ProxyList = {Address(first), "joe:pw@" + Address(second)};
    ProxyRotation.BeginScan();
    // Four fetches alternate between the proxies: page0 goes to the first, page1 to the second,
    // page2 to the first and page3 to the second, which gives two requests each.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Fetch("/page" + std::to_string(i)), "<html>via proxy</html>");
    ASSERT_EQ(first.RequestCount(), 2u);
    ASSERT_EQ(second.RequestCount(), 2u);
    EXPECT_EQ(first.Requests()[0].Target, "http://engine.test/page0");
    EXPECT_EQ(second.Requests()[0].Target, "http://engine.test/page1");
    EXPECT_EQ(first.Requests()[1].Target, "http://engine.test/page2");
    EXPECT_EQ(first.Requests()[0].Header("proxy-authorization"), "");
    // The credentials of the entry go out in Basic form, and only to the proxy whose entry has
    // them.
    EXPECT_EQ(second.Requests()[0].Header("proxy-authorization"), "Basic am9lOnB3");
    EXPECT_TRUE(notices.empty());
}

TEST_F(ProxyRotationTest, ADeadProxyIsSkippedForTheRestOfTheScanAndSaidOnce) {
    // No engine listens on this loopback port, so a connect to it is refused.
    const std::string dead = "127.0.0.1:" + std::to_string(UnusedLoopbackPort());
    RequestPolicy.ProxyList = {dead, Address(first)};
    ProxyRotation.BeginScan();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Fetch("/page" + std::to_string(i)), "<html>via proxy</html>");
    // The first fetch fails over from the dead entry to the live one. Fetches two and three skip
    // the dead entry, so all three requests reach the live proxy.
    EXPECT_EQ(first.RequestCount(), 3u); // the first request went on through the live one
    EXPECT_EQ(notices, (std::vector<std::string>{
                           "Proxy " + dead +
                           " cannot be reached; it is skipped for the rest of the scan."}));

    // A new scan tries it again.
    ProxyRotation.BeginScan();
    EXPECT_EQ(Fetch("/again"), "<html>via proxy</html>");
    // Once BeginScan resets the dead list, the dead proxy is tried and announced again, which
    // makes a second notice.
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(ProxyRotationTest, WhenEveryProxyHasFailedThePairFailsWithTheUsualMessage) {
    const std::string dead1 = "127.0.0.1:" + std::to_string(UnusedLoopbackPort());
    RequestPolicy.ProxyList = {dead1};
    ProxyRotation.BeginScan();
    const std::string message = Fetch("/page");
    // With every entry dead, the error text starts with the connection error and names the proxy's
    // host and port.
    EXPECT_EQ(message.rfind("Connection error: 10061 ", 0), 0u) << message;
    EXPECT_NE(message.find("Proxy: 127.0.0.1. Port: "), std::string::npos) << message;
    // Later pages of the scan fail the same way at once.
    EXPECT_EQ(Fetch("/later"), message);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(ProxyRotationTest, WithoutAListOrWithADirectConnectionTheSettingsApply) {
    // No ProxyList is set here, so the single proxy from ConnectionSettings carries the request.
    ConnectionSettings.Proxy = "127.0.0.1";
    ConnectionSettings.ProxyPort = first.Port();
    ProxyRotation.BeginScan();
    EXPECT_EQ(Fetch("/single"), "<html>via proxy</html>");
    EXPECT_EQ(first.RequestCount(), 1u);

    RequestPolicy.ProxyList = {Address(second)};
    // ConnectType 1 ignores the list even though it is set; the request goes straight to its own
    // engine, and the listed proxy sees nothing.
    ConnectionSettings.ConnectType = 1;
    ConnectionSettings.Proxy.clear();
    TFakeEngine direct;
    direct.SetFallback(TFakeReply::Page("<html>direct</html>"));
    ProxyRotation.BeginScan();
    std::string url = direct.Url("/direct");
    std::string body;
    FetchPage(url, true, "", body);
    EXPECT_EQ(body, "<html>direct</html>");
    EXPECT_EQ(second.RequestCount(), 0u);
}

TEST_F(ProxyRotationTest, EachScanMayAskWithAUserAgentFromTheList) {
    // The blank line between the two agents is never chosen; the check below allows only Agent/A
    // or Agent/B.
    std::ofstream(folder.path().toStdString() + "/ua.lst") << "Agent/A\n\nAgent/B\n";
    RequestPolicy.ProxyList = {Address(first)};
    RequestPolicy.RotateUserAgent = true;
    std::vector<std::string> agents;
    for (int scan = 0; scan < 4; ++scan) {
        ProxyRotation.BeginScan();
        Fetch("/a");
        Fetch("/b");
        const auto& requests = first.Requests();
        // Takes the agent of the first of this scan's two requests. The next line checks that the
        // second request used the same agent.
        agents.push_back(requests[requests.size() - 2].Header("user-agent"));
        EXPECT_EQ(requests.back().Header("user-agent"), agents.back()); // one for the scan
    }
    // Two agents in the list: each scan takes the one the last scan did not.
    for (std::size_t i = 0; i < agents.size(); ++i) {
        EXPECT_TRUE(agents[i] == "Agent/A" || agents[i] == "Agent/B") << agents[i];
        if (i > 0) {
            EXPECT_NE(agents[i], agents[i - 1]);
        }
    }

    RequestPolicy.RotateUserAgent = false;
    // With rotation off, the agent from ConnectionSettings is used again.
    ProxyRotation.BeginScan();
    Fetch("/c");
    EXPECT_EQ(first.Requests().back().Header("user-agent"), "UA/settings");
}
