/*
 * Parses proxy list lines and serves the proxies in turn for one scan, skipping each one reported
 * as failed, and picks one user agent per scan. BeginScan rebuilds the list, clears the failure
 * marks and chooses the agent; Next and Failed then share the failed_ flags and the turn_ counter
 * until the next BeginScan.
 */
#include "net/ProxyRotation.h"

#include "platform/Text.h"
#include "settings/ConnectionSettings.h"
#include "settings/RequestPolicy.h"

#include <algorithm>
#include <iterator>

namespace quorvia {

TProxyRotation ProxyRotation;

std::optional<TProxyEntry> ParseProxyEntry(std::string_view line) {
    const std::string text = Trim(line);
    TProxyEntry entry;
    std::string_view address = text;
    // The password may hold "@" or ":": the host part is what follows the last "@".
    if (const std::size_t at = address.rfind('@'); at != std::string_view::npos) {
        const std::string_view credentials = address.substr(0, at);
        const std::size_t colon = credentials.find(':');
        entry.Username = std::string(credentials.substr(0, colon));
        if (colon != std::string_view::npos)
            entry.Password = std::string(credentials.substr(colon + 1));
        address = address.substr(at + 1);
    }
    // The last colon separates the port. With no colon, or nothing before it, the line is
    // rejected.
    const std::size_t colon = address.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    const std::optional<std::int32_t> port = ParseWholeNumber(address.substr(colon + 1));
    if (!port || *port <= 0 || *port > 65535)
        return std::nullopt;
    entry.Host = std::string(address.substr(0, colon));
    entry.Port = std::to_string(*port);
    return entry;
}

void TProxyRotation::BeginScan() {
    proxies_.clear();
    for (const std::string& line : RequestPolicy.ProxyList)
        if (std::optional<TProxyEntry> entry = ParseProxyEntry(line))
            proxies_.push_back(std::move(*entry));
    // failed_ runs parallel to proxies_ and is cleared each scan.
    failed_.assign(proxies_.size(), false);
    turn_ = 0;
    lastFailure_.clear();
    if (!RequestPolicy.RotateUserAgent) {
        scanAgent_.clear();
        return;
    }
    // Another agent than the last scan's, when the list offers one.
    std::vector<std::string> agents = UserAgentList();
    std::vector<std::string> others;
    std::copy_if(agents.begin(), agents.end(), std::back_inserter(others),
                 [this](const std::string& agent) { return agent != scanAgent_; });
    if (!others.empty())
        agents = std::move(others);
    scanAgent_ =
        agents.empty()
            ? std::string()
            : agents[std::uniform_int_distribution<std::size_t>(0, agents.size() - 1)(random_)];
}

bool TProxyRotation::Active() const {
    return !proxies_.empty() && ConnectionSettings.ConnectType != 1;
}

std::optional<TProxyEntry> TProxyRotation::Next() {
    for (std::size_t tried = 0; tried < proxies_.size(); ++tried) {
        // turn_ keeps advancing across calls. With three proxies and index 1 failed, calls give 0,
        // then 2, then 0. Returns nullopt when every proxy failed or the list is empty.
        const std::size_t index = turn_++ % proxies_.size();
        if (!failed_[index])
            return proxies_[index];
    }
    return std::nullopt;
}

void TProxyRotation::Failed(const TProxyEntry& proxy, const std::string& message) {
    lastFailure_ = message;
    for (std::size_t i = 0; i < proxies_.size(); ++i) {
        // Every matching entry not yet marked is marked and gets its own notice, so duplicates in
        // the list each report. lastFailure_ is set even when nothing matches.
        if (proxies_[i] != proxy || failed_[i])
            continue;
        failed_[i] = true;
        if (OnNotice)
            OnNotice("Proxy " + proxy.Address() +
                     " cannot be reached; it is skipped for the rest of the scan.");
    }
}

const std::string& TProxyRotation::UserAgent() const {
    // Falls back to the configured agent when rotation is off or the agent list was empty.
    return scanAgent_.empty() ? ConnectionSettings.UserAgent : scanAgent_;
}

// Reports whether the error is one of a fixed set of socket codes.
bool IsConnectFailure(int socketError) {
    static constexpr int codes[] = {10051, 10060, 10061, 10064, 10065, 11001, 11004};
    return std::find(std::begin(codes), std::end(codes), socketError) != std::end(codes);
}

} // namespace quorvia
