// Linux stand-in for the browser's proxy setting: the conventional proxy variables.

#include "platform/BrowserProxy.h"

#include <cstdlib>
#include <string_view>

namespace quorvia {

namespace {

// "http://user:password@host:3128/" -> "host:3128"
std::string HostAndPort(std::string_view url) {
    if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos)
        url.remove_prefix(scheme + 3);
    url = url.substr(0, url.find('/'));
    if (const std::size_t at = url.rfind('@'); at != std::string_view::npos)
        url.remove_prefix(at + 1);
    return std::string(url);
}

} // namespace

ProxyServerValue ReadProxyServerValue() {
    for (const char* name : {"http_proxy", "HTTP_PROXY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return {true, HostAndPort(value)};
    }
    return {true, ""};
}

} // namespace quorvia
