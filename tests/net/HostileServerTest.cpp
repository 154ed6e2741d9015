// FetchPage against servers that misbehave on purpose. Every case runs the fetch in a child
// process (hostile_fetch) while this process plays the servers, so that each case's outcome,
// its time and the child's peak memory can be checked; the children run a few at a time.

#include "net/HttpCli.h"
#include "net/Socket.h"
#include "support/FakeEngine.h"
#include "support/QtTestApp.h"
#include "support/TestPki.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace quorvia;
using namespace quorvia::testing;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long MemoryScale = 4; // shadow memory and quarantine
#else
constexpr long MemoryScale = 1;
#endif

// The servers of one case; all on loopback, alive until every child has ended.
class TServers {
public:
    TFakeEngine& Plain(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost)) {
        engines.push_back(std::make_unique<TFakeEngine>(address));
        return *engines.back();
    }
    TFakeEngine& Secure(const TTlsIdentity& identity) {
        engines.push_back(
            std::make_unique<TFakeEngine>(QHostAddress(QHostAddress::LocalHost), &identity));
        return *engines.back();
    }
    // One reply for every request.
    TFakeEngine& Answering(TFakeReply reply) {
        TFakeEngine& engine = Plain();
        engine.SetHandler([reply](const TFakeRequest&) { return reply; });
        return engine;
    }
    std::size_t RequestCount() const {
        std::size_t count = 0;
        for (const auto& engine : engines)
            count += engine->RequestCount();
        return count;
    }

private:
    std::vector<std::unique_ptr<TFakeEngine>> engines;
};

// What the child is asked to do.
struct TFetch {
    std::string url;
    int timeout = 30; // far beyond what any case takes unless it waits for the timeout
    int retries = 2;
    std::string proxy{};
    int port = 0;
    std::string user{}, password{};
    bool check = true;
};

struct TCase {
    std::string name;
    std::function<TFetch(TServers&)> setup;
    // The message up to the connection summary; empty for success; a trailing "*" takes the
    // rest as any text.
    std::string message;
    int minMs, maxMs;     // the fetch's duration
    std::size_t requests; // requests the servers received; 0: not checked
    long maxPeakMb = 48;  // the child's peak memory
};

// The reply of a header that never ends, and of a body that never ends.
TFakeReply Endless(std::string head, std::string piece) {
    return TFakeReply::Raw(std::move(head)).Repeat(std::move(piece), TFakeReply::Forever);
}

TFakeReply RawOpen(std::string bytes) {
    return TFakeReply::Raw(std::move(bytes)).KeepOpen();
}

// Redirects /hop<n> to /hop<n+1>; from hop `cut` on the header is cut by a close, and hop
// `last` answers with a page.
std::function<TFakeReply(const TFakeRequest&)> Chain(int last, int cut = 1000) {
    return [last, cut](const TFakeRequest& request) {
        const int hop = std::stoi(request.Target.substr(4));
        if (hop == last)
            return TFakeReply::Page("<html>end of chain</html>");
        const std::string next = "/hop" + std::to_string(hop + 1);
        if (hop >= cut)
            return TFakeReply::Raw("HTTP/1.0 302 Found\r\nLocation: " + next + "\r\n");
        return TFakeReply::Redirect(next);
    };
}

// Answers 200 unless the request carries an Authorization line, which it reports as 500.
TFakeReply RefuseCredentials(const TFakeRequest& request) {
    if (!request.Header("authorization").empty())
        return TFakeReply::Page("", 500, "Credentials Leaked");
    return TFakeReply::Page("<html>no credentials</html>");
}

std::vector<TCase> Cases() {
    const std::string big(1 << 20, 'a');
    const std::string chunk(64 * 1024, 'x');
    // An answer that can never become HTTP ends well before the 30 s timeout; so do 21
    // redirects, even while the same parent pumps 64 MB bodies to other children on a loaded
    // machine (4.3 s seen under ASan).
    const int quick = 15000;
    std::vector<TCase> cases = {
        // Header lines: too long, too many, too large, bad status lines, zero bytes.
        {"1 MB header line",
         [big](TServers& s) {
             return TFetch{
                 s.Answering(RawOpen("HTTP/1.0 200 OK\r\nX: " + big + "\r\n\r\n")).Url("/")};
         },
         "Connection error: 404 HTTP line too long", 0, quick, 1},
        {"endless header line",
         [](TServers& s) {
             return TFetch{s.Answering(Endless("HTTP/1.0 200 OK\r\nX: ", "a")).Url("/")};
         },
         "Connection error: 404 HTTP line too long", 0, quick, 1},
        {"endless header lines",
         [](TServers& s) {
             return TFetch{s.Answering(Endless("HTTP/1.0 200 OK\r\n", "X-Pad: 1\r\n")).Url("/")};
         },
         "Connection error: 404 The response header has more than 100 lines", 0, quick, 1},
        {"header larger than 64 KB",
         [](TServers& s) {
             return TFetch{s.Answering(Endless("HTTP/1.0 200 OK\r\n",
                                               "X-Pad: " + std::string(4000, 'p') + "\r\n"))
                               .Url("/")};
         },
         "Connection error: 404 The response header is larger than 65536 bytes", 0, quick, 1},
        {"status code not a number",
         [](TServers& s) {
             return TFetch{s.Answering(RawOpen("HTTP/1.0 2x0 OK\r\n\r\n")).Url("/")};
         },
         "Connection error: 404 The server's status line has no three-digit status code", 0, quick,
         1},
        {"status line without a code",
         [](TServers& s) { return TFetch{s.Answering(RawOpen("HTTP/1.1\r\n\r\n")).Url("/")}; },
         "Connection error: 404 The server's status line has no three-digit status code", 0, quick,
         1},
        {"another protocol",
         [](TServers& s) { return TFetch{s.Answering(RawOpen("SSH-2.0-Server\r\n")).Url("/")}; },
         "Connection error: 404 The server's answer is not HTTP", 0, quick, 1},
        {"binary without a line feed",
         [](TServers& s) {
             return TFetch{
                 s.Answering(RawOpen(std::string("\x16\x03\x01\x00\xff\x01", 6))).Url("/")};
         },
         "Connection error: 404 The server's answer is not HTTP", 0, quick, 1},
        {"page without a status line, kept open",
         [](TServers& s) {
             return TFetch{
                 s.Answering(RawOpen("<html><body>no header</body></html>\r\n")).Url("/")};
         },
         "Connection error: 404 The server answered without a status line", 0, quick, 1},
        {"four-digit status code",
         [](TServers& s) {
             return TFetch{
                 s.Answering(RawOpen("HTTP/1.0 2001 Odd\r\n\r\n<html>page</html>")).Url("/")};
         },
         "Connection error: 404 The server's status line has no three-digit status code", 0, quick,
         1},
        {"terminal escapes in the reason phrase",
         [](TServers& s) {
             return TFetch{s.Answering(TFakeReply::Raw("HTTP/1.0 503 Busy\x1b[2J\x1b]0;owned\x07"
                                                       " \xc2\x9b"
                                                       "31mnow\r\n\r\n"))
                               .Url("/")};
         },
         "Connection error: 503 Busy?[2J?]0;owned? ?31mnow", 0, quick, 1},
        {"zero byte in a header line",
         [](TServers& s) {
             return TFetch{s.Answering(RawOpen(std::string(
                                           "HTTP/1.0 200 OK\r\nX: a\0b\r\n\r\n<html></html>", 38)))
                               .Url("/")};
         },
         "Connection error: 404 The response header holds a zero byte", 0, quick, 1},
        {"Content-Length not a number",
         [](TServers& s) {
             return TFetch{
                 s.Answering(RawOpen("HTTP/1.0 200 OK\r\nContent-Length: lots\r\n\r\n<html>"))
                     .Url("/")};
         },
         "Connection error: 404 The server's Content-Length is not a number", 0, quick, 1},
        {"two Content-Length values that disagree",
         [](TServers& s) {
             return TFetch{s.Answering(RawOpen("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n"
                                               "Content-Length: 50\r\n\r\n<html>"))
                               .Url("/")};
         },
         "Connection error: 404 The server sent two different Content-Length values", 0, quick, 1},
        {"negative Content-Length",
         [](TServers& s) {
             return TFetch{
                 s.Answering(RawOpen("HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\n<html>"))
                     .Url("/")};
         },
         "Connection error: 404 The server's Content-Length is not a number", 0, quick, 1},

        // Closes, resets, silence and slowness.
        {"close before any byte",
         [](TServers& s) { return TFetch{s.Answering(TFakeReply::CloseAtOnce()).Url("/")}; },
         "Connection error: 0 The server closed the connection without an answer", 0, quick, 1},
        {"reset before any byte",
         [](TServers& s) { return TFetch{s.Answering(TFakeReply::Raw("").Reset()).Url("/")}; },
         "Connection error: 10054 Connection reset by peer", 0, quick, 1},
        {"close inside the header",
         [](TServers& s) {
             return TFetch{
                 s.Answering(TFakeReply::Raw("HTTP/1.0 200 OK\r\nServer: x\r\n")).Url("/")};
         },
         "Connection error: 404 The server closed the connection inside the response header", 0,
         quick, 1},
        {"body shorter than its Content-Length",
         [](TServers& s) {
             TFetch fetch{s.Answering(TFakeReply::Raw("HTTP/1.0 200 OK\r\nContent-Length: 900\r\n"
                                                      "\r\n<html>cut</html>"))
                              .Url("/")};
             fetch.check = false;
             return fetch;
         },
         "This page may not be retrieved properly", 0, quick, 1},
        {"bytes after Content-Length: 0",
         [](TServers& s) {
             TFetch fetch{s.Answering(RawOpen("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"
                                              "HTTP/1.0 500 Second Answer\r\n\r\n"))
                              .Url("/")};
             fetch.check = false;
             return fetch;
         },
         "", 0, quick, 1},
        {"silence",
         [](TServers& s) {
             TFetch fetch{s.Answering(TFakeReply::Silence()).Url("/")};
             fetch.timeout = 1;
             return fetch;
         },
         "Connection timed out", 2900, 6000, 3},
        {"drip of a body without end",
         [](TServers& s) {
             TFetch fetch{
                 s.Answering(Endless("HTTP/1.0 200 OK\r\n\r\n<html>", "x").Drip(25, 200)).Url("/")};
             fetch.timeout = 1;
             return fetch;
         },
         "Connection timed out", 3900, 7000, 1},
        {"drip of header lines",
         [](TServers& s) {
             TFetch fetch{
                 s.Answering(Endless("HTTP/1.0 200 OK\r\n", "X: 1\r\n").Drip(6, 300)).Url("/")};
             fetch.timeout = 1;
             return fetch;
         },
         "Connection timed out", 3900, 7000, 1},

        // Bodies.
        {"endless body",
         [chunk](TServers& s) {
             // A generous allowance: only the body bound may end these, also on a slow build.
             TFetch fetch{s.Answering(Endless("HTTP/1.0 200 OK\r\n\r\n", chunk)).Url("/")};
             fetch.timeout = 30;
             return fetch;
         },
         "Connection error: 404 Response body larger than 67108864 bytes", 0, 60000, 1, 128},
        {"100 MB body",
         [chunk](TServers& s) {
             TFetch fetch{s.Answering(TFakeReply::Raw("HTTP/1.0 200 OK\r\nContent-Length: 104857600"
                                                      "\r\n\r\n")
                                          .Repeat(chunk, 1600))
                              .Url("/")};
             fetch.timeout = 30;
             return fetch;
         },
         "Connection error: 404 Response body larger than 67108864 bytes", 0, 60000, 1, 128},
        {"fault then endless bytes",
         [](TServers& s) {
             return TFetch{
                 s.Answering(Endless("HTTP/1.0 200 OK\r\nX: ", std::string(65536, 'a'))).Url("/")};
         },
         "Connection error: 404 HTTP line too long", 0, quick, 1},

        // Redirects.
        {"redirect chain of 20",
         [](TServers& s) {
             TFakeEngine& engine = s.Plain();
             engine.SetHandler(Chain(20));
             return TFetch{engine.Url("/hop0")};
         },
         "", 0, quick, 21},
        {"redirect chain of 21",
         [](TServers& s) {
             TFakeEngine& engine = s.Plain();
             engine.SetHandler(Chain(21));
             return TFetch{engine.Url("/hop0")};
         },
         "Connection error: 302 Found", 0, quick, 21},
        {"21st redirect cut by a close",
         [](TServers& s) {
             TFakeEngine& engine = s.Plain();
             engine.SetHandler(Chain(30, 20));
             return TFetch{engine.Url("/hop0")};
         },
         "Connection error: 302 Found", 0, quick, 21},
        {"redirect loop",
         [](TServers& s) {
             TFakeEngine& engine = s.Plain();
             engine.Route("/start", TFakeReply::Redirect("/a"));
             engine.Route("/a", TFakeReply::Redirect("/b"));
             engine.Route("/b", TFakeReply::Redirect("/a"));
             return TFetch{engine.Url("/start")};
         },
         "Connection error: 302 Found", 0, quick, 21},
        {"redirect back to the address asked for",
         [](TServers& s) {
             TFakeEngine& engine = s.Plain();
             engine.Route("/a", TFakeReply::Redirect("/b"));
             engine.Route("/b", TFakeReply::Redirect("/a"));
             return TFetch{engine.Url("/a")};
         },
         "Connection error: 302 Found", 0, quick, 2},
        {"relative Location",
         [](TServers& s) {
             TFakeEngine& engine = s.Plain();
             engine.Route("/dir/list?p=1", TFakeReply::Redirect("page2.html"));
             engine.Route("/dir/page2.html", TFakeReply::Page("<html>two</html>"));
             return TFetch{engine.Url("/dir/list?p=1")};
         },
         "", 0, quick, 2},
        {"Location in capitals and odd schemes",
         [](TServers& s) {
             TFakeEngine& engine = s.Plain();
             engine.Route("/a", TFakeReply::Redirect("HTTP://elsewhere.test/x"));
             engine.Route("/HTTP://elsewhere.test/x", TFakeReply::Redirect("javascript:alert(1)"));
             engine.Route("/HTTP://elsewhere.test/javascript:alert(1)",
                          TFakeReply::Page("<html>joined</html>"));
             return TFetch{engine.Url("/a")};
         },
         "", 0, quick, 3},
        {"empty Location",
         [](TServers& s) {
             TFakeEngine& engine = s.Plain();
             engine.Route("/a", TFakeReply::Redirect(""));
             engine.SetFallback(TFakeReply::Page("<html>the site's root</html>"));
             return TFetch{engine.Url("/a")};
         },
         "Connection error: 302 Found", 0, quick, 1},
        {"Location folded onto the next line",
         [](TServers& s) {
             TFakeEngine& engine = s.Plain();
             engine.Route("/a",
                          TFakeReply::Raw("HTTP/1.0 302 Found\r\nLocation: /b\r\n /c\r\n\r\n"));
             engine.SetFallback(TFakeReply::Page("<html>a third address</html>"));
             return TFetch{engine.Url("/a")};
         },
         "Connection error: 302 Found", 0, quick, 1},
        {"Location wholly on a folded line",
         [](TServers& s) {
             TFakeEngine& engine = s.Plain();
             engine.Route("/a", TFakeReply::Raw("HTTP/1.0 302 Found\r\nLocation:\r\n\t/b\r\n\r\n"));
             engine.SetFallback(TFakeReply::Page("<html>a third address</html>"));
             return TFetch{engine.Url("/a")};
         },
         "Connection error: 302 Found", 0, quick, 1},
        {"Location with a bare CR",
         [](TServers& s) {
             return TFetch{s.Answering(TFakeReply::Redirect("/next\rX-Injected: 1")).Url("/")};
         },
         "Connection error: 404 The server redirected to an address with control characters", 0,
         quick, 1},
        {"Location with another control byte",
         [](TServers& s) {
             return TFetch{s.Answering(TFakeReply::Redirect("/a\x01"
                                                            "b"))
                               .Url("/")};
         },
         "Connection error: 404 The server redirected to an address with control characters", 0,
         quick, 1},

        // Credentials.
        {"401 without credentials",
         [](TServers& s) {
             return TFetch{s.Answering(TFakeReply::Page("", 401, "Unauthorized")).Url("/")};
         },
         "Connection error: 401 Unauthorized", 0, quick, 1},
        {"401 with credentials",
         [](TServers& s) {
             TFakeEngine& engine = s.Plain();
             engine.SetHandler([](const TFakeRequest& request) {
                 if (request.Header("authorization") == "Basic dXNlcjpwYXNz")
                     return TFakeReply::Page("<html>welcome</html>");
                 return TFakeReply::Page("", 401, "Unauthorized");
             });
             TFetch fetch{engine.Url("/")};
             fetch.user = "user";
             fetch.password = "pass";
             return fetch;
         },
         "", 0, quick, 1},
        {"credentials do not follow a redirect to another host",
         [](TServers& s) {
             TFakeEngine& other = s.Plain(QHostAddress(QStringLiteral("127.0.0.2")));
             other.SetHandler(RefuseCredentials);
             TFakeEngine& first = s.Answering(TFakeReply::Redirect(other.Url("/landing")));
             TFetch fetch{first.Url("/")};
             fetch.user = "user";
             fetch.password = "pass";
             return fetch;
         },
         "", 0, quick, 2},
        {"credentials in a Location are not taken",
         [](TServers& s) {
             TFakeEngine& engine = s.Plain();
             engine.SetHandler([&engine](const TFakeRequest& request) {
                 if (request.Target == "/")
                     return TFakeReply::Redirect("http://thief:secret@127.0.0.1:" +
                                                 std::to_string(engine.Port()) + "/next");
                 return RefuseCredentials(request);
             });
             return TFetch{engine.Url("/")};
         },
         "", 0, quick, 2},

        // Proxies and TLS.
        {"CONNECT answered with garbage and another line",
         [](TServers& s) {
             TFakeEngine& proxy = s.Answering(RawOpen("garbage\r\nmore garbage\r\n"));
             return TFetch{"https://secure.test/q", 5, 2, "127.0.0.1", proxy.Port()};
         },
         "Connection error: 404 can't establish a secure connection: the proxy answered CONNECT "
         "without an HTTP status line",
         0, quick, 1},
        {"CONNECT answered with a four-digit status code",
         [](TServers& s) {
             TFakeEngine& proxy = s.Answering(RawOpen("HTTP/1.0 2001 Odd\r\n\r\n"));
             return TFetch{"https://secure.test/q", 5, 2, "127.0.0.1", proxy.Port()};
         },
         "Connection error: 404 can't establish a secure connection: the proxy answered CONNECT "
         "without an HTTP status line",
         0, quick, 1},
        {"CONNECT answered with an endless line",
         [](TServers& s) {
             TFakeEngine& proxy =
                 s.Answering(Endless("HTTP/1.0 200 Connection established\r\nX: ", "a"));
             return TFetch{"https://secure.test/q", 5, 2, "127.0.0.1", proxy.Port()};
         },
         "Connection error: 404 HTTP line too long", 0, quick, 1},
        {"CONNECT refused with 407",
         [](TServers& s) {
             TFakeEngine& proxy =
                 s.Answering(TFakeReply::Page("", 407, "Proxy Authentication Required"));
             return TFetch{"https://secure.test/q", 5, 2, "127.0.0.1", proxy.Port()};
         },
         "Connection error: 407 Proxy Authentication Required", 0, quick, 1},
        {"TLS with an untrusted certificate",
         [](TServers& s) { return TFetch{s.Secure(TestPki().Untrusted).Url("/")}; },
         "Connection error: 404 can't establish a secure connection: *", 0, quick, 0},
        {"TLS with a trusted certificate",
         [](TServers& s) {
             TFakeEngine& secure = s.Secure(TestPki().Trusted);
             secure.SetFallback(TFakeReply::Page("<html>secure</html>"));
             return TFetch{secure.Url("/")};
         },
         "", 0, quick, 1},

        // Settings.
        {"timeout beyond 32-bit milliseconds",
         [](TServers& s) {
             TFetch fetch{s.Answering(TFakeReply::Page("<html>fine</html>")).Url("/")};
             fetch.timeout = 2'000'000'000;
             return fetch;
         },
         "", 0, quick, 1},
    };
    return cases;
}

struct TOutcome {
    std::map<std::string, std::string> values;
    std::string error;
};

// The message without its connection summary.
std::string WithoutSummary(const std::string& message) {
    const auto summary = message.find(". Proxy: ");
    return summary == std::string::npos ? message : message.substr(0, summary);
}

TEST(HostileServer, EveryCaseEndsInTimeWithItsMessageAndBoundedMemory) {
    EnsureCoreApplication();
    const std::vector<TCase> cases = Cases();
    std::vector<TServers> servers(cases.size());
    std::vector<TFetch> fetches;
    for (std::size_t i = 0; i < cases.size(); ++i)
        fetches.push_back(cases[i].setup(servers[i]));

    std::vector<std::unique_ptr<QProcess>> children(cases.size());
    std::vector<TOutcome> outcomes(cases.size());
    constexpr std::size_t AtOnce = 4;
    std::size_t started = 0, finished = 0;
    const auto start = [&](std::size_t i) {
        const TFetch& f = fetches[i];
        QStringList args;
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"url", f.url},
                 {"timeout", std::to_string(f.timeout)},
                 {"retries", std::to_string(f.retries)},
                 {"proxy", f.proxy},
                 {"port", std::to_string(f.port)},
                 {"user", f.user},
                 {"password", f.password},
                 {"check", f.check ? "1" : "0"},
                 {"attempt-floor", "0"},
                 {"ca", TestPki().CaFile}})
            args << QString::fromStdString(key + "=" + value);
        auto& child = children[i];
        child = std::make_unique<QProcess>();
        QObject::connect(child.get(), &QProcess::finished, [&, i](int exitCode) {
            ++finished;
            std::istringstream lines(children[i]->readAllStandardOutput().toStdString());
            for (std::string line; std::getline(lines, line);)
                if (const auto equals = line.find('='); equals != std::string::npos)
                    outcomes[i].values[line.substr(0, equals)] = line.substr(equals + 1);
            if (exitCode != 0)
                outcomes[i].error = "exit " + std::to_string(exitCode) + ": " +
                                    children[i]->readAllStandardError().toStdString();
        });
        child->start(QStringLiteral(HOSTILE_FETCH), args);
    };
    while (finished < cases.size()) {
        while (started < cases.size() && started - finished < AtOnce)
            start(started++);
        const std::size_t before = finished;
        ASSERT_TRUE(PumpUntil([&] { return finished > before; }, 120000)) << "a child hangs";
    }

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        auto& v = outcomes[i].values;
        SCOPED_TRACE(c.name);
        ASSERT_EQ(outcomes[i].error, "");
        const std::string message = WithoutSummary(v["message"]);
        if (c.message.ends_with('*'))
            EXPECT_TRUE(message.starts_with(c.message.substr(0, c.message.size() - 1))) << message;
        else
            EXPECT_EQ(message, c.message);
        const long elapsed = std::stol(v["elapsed-ms"]);
        EXPECT_GE(elapsed, c.minMs);
        EXPECT_LE(elapsed, c.maxMs);
        EXPECT_LE(std::stol(v["peak-kb"]), c.maxPeakMb * MemoryScale * 1024);
        if (c.requests > 0) {
            EXPECT_EQ(servers[i].RequestCount(), c.requests);
        }
        std::printf("%-55s %6ld ms %6ld KB  %s\n", c.name.c_str(), elapsed, std::stol(v["peak-kb"]),
                    message.c_str());
    }
}

} // namespace
