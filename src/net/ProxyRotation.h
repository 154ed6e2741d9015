#pragma once
// The proxies and the user agent of one scan. The proxies of the request policy's list are used
// in turn, one per request; a proxy that cannot be connected to is left out for the rest of the
// scan, and said so once. With "RotateUserAgent" each scan asks with a user agent drawn from
// "ua.lst". Without a list (or with "Direct connection") the connection settings apply as they
// are.
//
//   "proxy.example:3128"            host and port
//   "joe:secret@proxy.example:3128" with the proxy's name and password (sent to the proxy only)

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quorvia {

struct TProxyEntry {
    std::string Host;
    std::string Port;
    std::string Username;
    std::string Password;

    std::string Address() const { return Host + ":" + Port; } // without the credentials
    bool operator==(const TProxyEntry&) const = default;
};

// A list line as a proxy: nothing for a line without a host or a whole port number.
std::optional<TProxyEntry> ParseProxyEntry(std::string_view line);

class TProxyRotation {
public:
    // A new scan: every proxy of the list may be used again, from the first, and the scan's
    // user agent is drawn.
    void BeginScan();

    // Whether requests go through the list's proxies at all.
    bool Active() const;
    // The next proxy in turn that has not failed; nothing when every one has.
    std::optional<TProxyEntry> Next();
    // The proxy could not be connected to: it is skipped for the rest of the scan. The first
    // time, the notice handler hears "Proxy <host:port> cannot be reached; it is skipped for
    // the rest of the scan." message is the request's error, kept for LastFailure.
    void Failed(const TProxyEntry& proxy, const std::string& message);
    // The error of the last proxy that failed: what a request fails with once none is left.
    const std::string& LastFailure() const { return lastFailure_; }

    // The user agent requests send: the scan's drawn one, else the connection settings' one.
    const std::string& UserAgent() const;

    // Hears the notices of the scan (the scan driver gives them to the log).
    std::function<void(const std::string&)> OnNotice;

private:
    std::vector<TProxyEntry> proxies_;
    std::vector<bool> failed_;
    std::size_t turn_ = 0;
    std::string lastFailure_;
    std::string scanAgent_;
    std::mt19937 random_{std::random_device{}()};
};

// The rotation of the run; the page fetcher takes its proxies and agent from it.
extern TProxyRotation ProxyRotation;

// Socket error codes of a connection that never reached the proxy: refused, timed out while
// connecting, unreachable, or a name that does not resolve.
bool IsConnectFailure(int socketError);

} // namespace quorvia
