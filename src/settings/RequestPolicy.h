#pragma once
// How politely the scan asks: a random pause between two requests to the same engine, a list
// of proxies used in turn, and a user agent drawn from "ua.lst" for each scan. Kept beside the
// connection settings: the pause and the rotation switch in section "inet" of "set.ini", the
// proxies one a line in "proxy.lst", both in the program folder.

#include <string>
#include <vector>

namespace quorvia {

struct TRequestPolicy {
    // Seconds; a pause is drawn anew, evenly, from this range after each request.
    double PauseFrom = 2;
    double PauseTo = 6;
    // "host:port" or "user:password@host:port", used in turn, one per request. Empty: the
    // single proxy of the connection settings applies as before.
    std::vector<std::string> ProxyList;
    // A user agent from "ua.lst" for each scan instead of the one of the connection settings.
    bool RotateUserAgent = false;

    bool operator==(const TRequestPolicy&) const = default;
};

// The one record of the run, loaded with the connection settings.
extern TRequestPolicy RequestPolicy;

// Fills RequestPolicy. A "set.ini" written before pauses existed (its section "inet" holds
// keys, but no "PauseFrom") keeps asking without a pause; a new one pauses 2 to 6 seconds. A
// pause that is not a number reads as its default, a negative one as 0, and an upper end
// below the lower one as the lower one. Never fails.
void LoadRequestPolicy();

// Writes "PauseFrom", "PauseTo" and "RotateUserAgent" into section "inet" and the proxies into
// "proxy.lst". Throws ProfileWriteError or std::runtime_error naming the file it could not write.
void SaveRequestPolicy();

// The user-agent texts offered in Settings, the lines of "ua.lst" that are not blank.
std::vector<std::string> UserAgentList();

// "1.5" for 1.5; whole numbers without a point.
std::string SecondsText(double seconds);

} // namespace quorvia
