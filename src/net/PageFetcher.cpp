#include "net/PageFetcher.h"

#include "net/HttpText.h"
#include "net/ProxyRotation.h"
#include "platform/Text.h"
#include "settings/ConnectionSettings.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace quorvia {

TDomainsIPList SharedDomainsIPList;
TWaitProcEvent WaitHandler;
bool StopRequested = false;

namespace {

// Names the proxy of the list the attempt went through, else the configured one.
std::string ConnectionSummary(const std::string& url, const std::string& referrer,
                              const std::optional<TProxyEntry>& proxy) {
    const TConnectionSettings& s = ConnectionSettings;
    return "Proxy: " + (proxy ? proxy->Host : s.Proxy) +
           ". Port: " + (proxy ? proxy->Port : std::to_string(s.ProxyPort)) +
           ". UserAgent: " + ProxyRotation.UserAgent() + ". URL: " + url +
           ". Referrer: " + referrer;
}

std::unique_ptr<TTimedHttpCli> MakeClient(const std::string& url, const std::string& referrer,
                                          std::ostream& bodyStream,
                                          const std::optional<TProxyEntry>& proxy) {
    const TConnectionSettings& s = ConnectionSettings;
    auto client = std::make_unique<TTimedHttpCli>();
    client->AutoRedirect = true;
    client->DomainsIPList = &SharedDomainsIPList;
    client->BodyStream = &bodyStream;
    client->OnWait = WaitHandler;
    client->URL = url;
    client->Reference = referrer;
    if (proxy) {
        client->Proxy = proxy->Host;
        client->ProxyPort = proxy->Port;
        client->ProxyUsername = proxy->Username;
        client->ProxyPassword = proxy->Password;
    } else if (s.ConnectType != 1 && !s.Proxy.empty()) {
        client->Proxy = s.Proxy;
        client->ProxyPort = std::to_string(s.ProxyPort);
    }
    client->Agent = ProxyRotation.UserAgent();
    if (s.UseAuth == 1) {
        client->Username = s.Username;
        client->Password = s.Password;
    }
    return client;
}

// The inactivity allowance of an attempt. "timeout" may hold any integer: up to a day is taken.
std::int32_t AllowanceMs(int timeoutSeconds) {
    constexpr std::int64_t Day = 24 * 60 * 60;
    return std::int32_t(std::clamp<std::int64_t>(timeoutSeconds, 0, Day) * 1000);
}

} // namespace

bool PageLooksComplete(const std::string& body) {
    return LowerAscii(body).find("</html>") != std::string::npos;
}

void FetchPage(std::string& url, bool checkComplete, const std::string& referrer, std::string& body,
               const TPostData* post) {
    int attemptsLeft = ConnectionSettings.RetryConnect;
    for (;;) {
        // With a proxy list each attempt takes the next proxy that has not failed.
        std::optional<TProxyEntry> proxy;
        if (ProxyRotation.Active() && !(proxy = ProxyRotation.Next()))
            throw std::runtime_error(ProxyRotation.LastFailure());
        // One client and one body stream per attempt, both gone when the attempt ends.
        std::ostringstream bodyStream;
        const auto client = MakeClient(url, referrer, bodyStream, proxy);
        const std::int32_t timeoutMs = AllowanceMs(ConnectionSettings.timeout);
        TWaitOutcome outcome;
        if (post) {
            client->SendBody = post->body;
            client->SendContentType = post->contentType;
            outcome = client->PostTimed(timeoutMs);
        } else {
            outcome = client->GetTimed(timeoutMs);
        }
        if (outcome == WaitTimedOut) {
            // A server that kept a whole attempt busy would only do it again.
            if (client->AttemptLimitReached() || --attemptsLeft < 0)
                throw std::runtime_error("Connection timed out. " +
                                         ConnectionSummary(url, referrer, proxy));
            continue;
        }
        if (outcome == WaitCancelled)
            throw std::runtime_error("Canceled by user. ");

        const int status = client->StatusCode();
        if (status == 200) {
            std::string page = std::move(bodyStream).str();
            if (client->Location() != url)
                url = client->Location();
            if (client->BodyCut() || (checkComplete && !PageLooksComplete(page)))
                throw std::runtime_error("This page may not be retrieved properly. " +
                                         ConnectionSummary(url, referrer, proxy));
            body = std::move(page);
            return;
        }

        int number = status;
        std::string text = client->ReasonPhrase();
        const int code = client->CtrlSocket().LastError();
        if (code != 0) {
            number = code;
            text = text.empty() ? SocketErrorDesc(code) : text + ": " + SocketErrorDesc(code);
        }
        if (StopRequested)
            throw std::runtime_error("Canceled by user. ");
        const std::string message = "Connection error: " + std::to_string(number) + " " + text +
                                    ". " + ConnectionSummary(url, referrer, proxy);
        if (proxy && IsConnectFailure(code)) {
            // The proxy, not the engine, failed: the same request goes to the next proxy.
            ProxyRotation.Failed(*proxy, message);
            continue;
        }
        if (code == 0 && status >= 100 && !client->Faulted()) // the server's own answer
            throw EHttpStatusError(message, status, std::move(bodyStream).str());
        throw std::runtime_error(message);
    }
}

} // namespace quorvia
