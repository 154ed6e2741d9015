// The timed client's waits nest: the lookup wait of ResolveHost runs inside StartGet, before the
// outer wait, and for a redirect hop inside the outer wait's event dispatch. All waits of a
// client share one Deadline. A pass blocks until the next event or until the deadline or the
// attempt bound can have passed, whichever comes first: whatever else a wait looks at (the state,
// the application ending, the stop that OnWait reports) only changes through an event, so each
// check runs right after every change it can see, and a silent wait does not wake at all.

#include "net/TimedHttpCli.h"

#include "net/HttpText.h"
#include "platform/Clock.h"
#include "platform/EventWait.h"
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <mutex>

namespace quorvia {

// Scans the pairs in order under a shared lock and compares names without regard to ASCII case, so
// a name stored several times yields the address that was added first; nothing when the name is
// absent.
std::optional<std::string> TDomainsIPList::LookupAddress(const std::string& hostName) const {
    std::shared_lock reading(lock);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (EqualsIgnoreAsciiCase(names[i], hostName))
            return addresses[i];
    return std::nullopt;
}

// Appends one name/address pair per address found, under an exclusive lock; pairs with an empty
// name or address are skipped, and nothing is merged, so a name looked up twice is stored twice.
void TDomainsIPList::AddLookupResult(const std::vector<std::string>& found,
                                     const std::string& hostName) {
    std::unique_lock writing(lock);
    for (const std::string& address : found) {
        if (hostName.empty() || address.empty())
            continue;
        names.push_back(hostName);
        addresses.push_back(address);
    }
}

bool IsIPAddress(const std::string& text) {
    std::string_view rest = text;
    for (int part = 0; part < 4; ++part) {
        std::string_view piece = rest;
        if (part < 3) {
            const auto dot = rest.find('.');
            piece = rest.substr(0, dot);
            rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
        }
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size() || value > 255)
            return false;
    }
    return true;
}

// Routes every lookup completion of this client's socket to LookupFinished, which moves the
// request on to Resolved or ends it.
TTimedHttpCli::TTimedHttpCli(QObject* parent) : THttpCli(parent) {
    socket->OnDnsLookupDone = [this](int error) { LookupFinished(error); };
}

TWaitOutcome TTimedHttpCli::GetTimed(std::int32_t timeoutMs) {
    return RunTimed(THttpRequest::Get, timeoutMs);
}

TWaitOutcome TTimedHttpCli::PostTimed(std::int32_t timeoutMs) {
    return RunTimed(THttpRequest::Post, timeoutMs);
}

// Wraps OnHeaderData so that each header also refreshes the silence deadline; Restore puts the
// caller's handler back when the call returns, even by an exception.
TWaitOutcome TTimedHttpCli::RunTimed(THttpRequest kind, std::int32_t timeoutMs) {
    SavedHeaderData = OnHeaderData;
    OnHeaderData = [this](THttpCli& sender) {
        TouchDeadline();
        if (SavedHeaderData)
            SavedHeaderData(sender);
    };
    struct Restore {
        TTimedHttpCli& client;
        ~Restore() { client.OnHeaderData = client.SavedHeaderData; }
    } restore{*this};
    TimeoutMs = timeoutMs;
    // The whole attempt is bounded apart from the silence deadline: with a 5000 ms timeout the
    // attempt ends after at most 20000 ms, however active the connection is, and never sooner than
    // MinAttemptLimitMs.
    const std::int64_t limitMs =
        std::max<std::int64_t>(4 * std::int64_t(timeoutMs), MinAttemptLimitMs);
    attemptEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    attemptLimitReached = false;
    if (kind == THttpRequest::Post)
        StartPost();
    else
        StartGet();
    return WaitForStates({THttpState::Idle});
}

void TTimedHttpCli::TouchDeadline() {
    Deadline = Clock::TickCount() + std::uint32_t(TimeoutMs);
}

// The checks run in a fixed order after each wake: application ending, then deadline or attempt
// bound, then the caller's OnWait. Each of them aborts the request and leaves the loop with its
// outcome.
TWaitOutcome TTimedHttpCli::WaitForStates(std::initializer_list<THttpState> endStates) {
    TouchDeadline();
    TWaitOutcome outcome = WaitDone;
    while (std::find(endStates.begin(), endStates.end(), state) == endStates.end()) {
        WaitForEventsUntil(NextTimeCheck());
        if (ApplicationEnding) {
            AbortRequest(false);
            outcome = WaitTimedOut;
            break;
        }
        attemptLimitReached = std::chrono::steady_clock::now() > attemptEnd;
        if (Clock::TickCount() > Deadline || attemptLimitReached) {
            AbortRequest(false);
            outcome = WaitTimedOut;
            break;
        }
        if (OnWait) {
            bool canAbort = false;
            OnWait(this, canAbort);
            if (canAbort) {
                AbortRequest(true);
                outcome = WaitCancelled;
                break;
            }
        }
    }
    // A nested wait, such as the lookup wait in ResolveHost, may have aborted the request already;
    // its recorded reason decides the outcome here. A socket timeout (10060) also counts as timed
    // out.
    if (outcome != WaitTimedOut && requestError == AbortedCode)
        outcome = abortedForCancel ? WaitCancelled : WaitTimedOut; // a nested wait's abort
    else if (outcome != WaitTimedOut && requestError == 10060)
        outcome = WaitTimedOut;
    return outcome;
}

// With tick 1000 and Deadline 1500 the pass may block until 501 ms from now, the first moment the
// tick can exceed Deadline. A deadline already passed gives now, and an earlier attempt bound
// wins.
std::chrono::steady_clock::time_point TTimedHttpCli::NextTimeCheck() const {
    const auto now = std::chrono::steady_clock::now();
    const std::uint32_t tick = Clock::TickCount();
    // The tick passes Deadline within Deadline - tick + 1 ms from now.
    const auto silenceEnd =
        tick > Deadline ? now : now + std::chrono::milliseconds(std::int64_t(Deadline - tick) + 1);
    return std::min(silenceEnd, attemptEnd);
}

// The state becomes Aborting before anything else, so LookupFinished ignores a lookup result that
// still arrives. While resolving there is no connection to close, so the request ends directly.
// Either way the state ends at Idle.
void TTimedHttpCli::AbortRequest(bool forCancel) {
    if (state == THttpState::Idle) {
        if (socket->State() != TSocketState::wsClosed)
            socket->Close();
        return;
    }
    const bool wasResolving = state == THttpState::Resolving;
    SetState(THttpState::Aborting);
    if (wasResolving)
        socket->CancelDnsLookup();
    requestError = AbortedCode;
    abortedForCancel = forCancel;
    if (wasResolving)
        ConnectionClosed();
    else
        socket->Close();
    SetState(THttpState::Idle);
}

// A numeric IPv4 address is used as it is, without a lookup or the cache.
std::optional<std::string> TTimedHttpCli::ResolveAddress(const std::string& host) {
    if (IsIPAddress(host))
        return host;
    return ResolveHost(host);
}

void TTimedHttpCli::ConnectResolved() {
    std::string connectAddress;
    if (!Proxy.empty()) {
        const auto resolved = ResolveAddress(SplitUrl(Proxy).Host);
        if (!resolved) {
            ConnectionClosed();
            return;
        }
        connectAddress = *resolved;
    } else {
        const auto resolved = ResolveAddress(SplitUrl(location).Host);
        if (!resolved) {
            ConnectionClosed();
            return;
        }
        connectAddress = *resolved;
    }

    const TUrlParts target = SplitUrl(location);
    hostHeader = target.Host;
    const bool secure = target.Proto == "https";
    const std::string targetPort = target.Port.empty() ? (secure ? "443" : "80") : target.Port;
    std::string port;
    if (Proxy.empty()) {
        requestTarget = target.Path;
        port = targetPort;
    } else {
        if (secure) {
            // The proxy only relays the TLS bytes, so the request names the path alone.
            tunnelTarget = target.Host + ":" + targetPort;
            requestTarget = target.Path;
        } else {
            requestTarget = (target.Proto.empty() ? "http" : target.Proto) + "://" + target.Host +
                            (target.Port.empty() ? "" : ":" + target.Port) + target.Path;
        }
        const std::string proxyPort = SplitUrl(Proxy).Port;
        // A port in the Proxy URL wins over ProxyPort.
        port = proxyPort.empty() ? ProxyPort : proxyPort;
    }
    if (requestTarget.empty())
        requestTarget = "/";
    // A lookup that found no IPv4 address gives an empty address, so the request ends here.
    if (connectAddress.empty()) {
        ConnectionClosed();
        return;
    }

    requestError = 0;
    statusCode = 0;
    reasonPhrase.clear();
    try {
        // The TLS server name goes to the socket only for a direct connection; through a proxy the
        // connection to the proxy stays plain.
        socket->Connect(connectAddress, port, secure && Proxy.empty() ? target.Host : "");
    } catch (const ESocketException&) {
        requestError = socket->LastError();
        statusCode = 404;
        reasonPhrase = "can't connect: " + SocketErrorDesc(requestError) + " (Error #" +
                       std::to_string(requestError) + ")";
        socket->Close();
        ConnectionClosed();
    }
}

// Blocks in a nested wait until the lookup reaches Resolved or the request ends at Idle. With a
// cache the answer is read back from it, filled by LookupFinished, so an empty address marks a
// name with no IPv4 address.
std::optional<std::string> TTimedHttpCli::ResolveHost(const std::string& hostName) {
    if (DomainsIPList)
        if (auto cached = DomainsIPList->LookupAddress(hostName))
            return cached;
    StartDnsLookup(hostName);
    const TWaitOutcome outcome = WaitForStates({THttpState::Idle, THttpState::Resolved});
    if (outcome == WaitTimedOut || outcome == WaitCancelled)
        return std::nullopt;
    if (statusCode == 404)
        return std::nullopt;
    if (DomainsIPList)
        return DomainsIPList->LookupAddress(hostName).value_or(std::string());
    return lookupResult;
}

// A lookup that fails at once (an empty name) sets 404 and Idle, so the following wait ends
// without blocking.
void TTimedHttpCli::StartDnsLookup(const std::string& hostName) {
    lookupResult.clear();
    SetState(THttpState::Resolving);
    LookupHost = hostName;
    try {
        socket->DnsLookup(hostName);
    } catch (const std::exception& error) {
        statusCode = 404;
        reasonPhrase = error.what();
        SetState(THttpState::Idle);
    }
}

// 11004 (no IPv4 address) is not treated as a failure here: the state still becomes Resolved with
// an empty result, and ConnectResolved ends the request.
void TTimedHttpCli::LookupFinished(int error) {
    lookupResult.clear();
    if (state == THttpState::Aborting)
        return;
    if (error != 0 && error != 11004) {
        requestError = error;
        statusCode = 404;
        reasonPhrase = "can't resolve hostname (" + LookupHost + ") to IP address";
        ConnectionClosed();
        return;
    }
    const std::vector<std::string>& found = socket->DnsResult();
    if (!found.empty())
        lookupResult = found.front();
    if (DomainsIPList)
        DomainsIPList->AddLookupResult(found, LookupHost);
    SetState(THttpState::Resolved);
}

// accept starts true before the base handler runs.
void TTimedHttpCli::TriggerCookie(const std::string& value, bool& accept) {
    accept = true;
    THttpCli::TriggerCookie(value, accept);
}

// Connecting and each chunk of document data refresh the deadline, so it measures silence rather
// than total time.
void TTimedHttpCli::TriggerSessionConnected() {
    TouchDeadline();
    THttpCli::TriggerSessionConnected();
}

void TTimedHttpCli::TriggerDocData(const char* data, std::size_t size) {
    TouchDeadline();
    THttpCli::TriggerDocData(data, size);
}

} // namespace quorvia
