#include "net/HttpText.h"

#include <gtest/gtest.h>

using quorvia::SplitUrl;
using quorvia::TUrlParts;

namespace {

struct UrlCase {
    const char* url;
    TUrlParts parts; // Proto, User, Pass, Host, Port, Path
};

TEST(SplitUrl, SplitsAddressesIntoTheirParts) {
    const UrlCase cases[] = {
        {"http://user:secret@host.test:8080/a?b",
         {"http", "user", "secret", "host.test", "8080", "/a?b"}},
        {"host.test", {"", "", "", "host.test", "", ""}},
        {"host.test?q=1", {"", "", "", "host.test", "", "?q=1"}},
        {"http://host.test", {"http", "", "", "host.test", "", ""}},
        {"ftp://me@files.test/x", {"ftp", "me", "", "files.test", "", "/x"}},
        {"/relative/path", {"http", "", "", "", "", "/relative/path"}},
        {"//host.test/x", {"http", "", "", "", "", "/host.test/x"}},
        // Capitals in the scheme fall under the "http:" rule and leave the host empty.
        {"HTTP://host.test/x", {"http", "", "", "", "", "/host.test/x"}},
        {"http:page.html", {"http", "", "", "", "", "page.html"}},
        {"mailto:someone@mail.test", {"mailto", "someone", "", "mail.test", "", ""}},
        {"proxy.test:3128", {"", "", "", "proxy.test", "3128", ""}},
        {"Bad_Scheme://host.test/x", {"http", "", "", "Bad_Scheme", "", "//host.test/x"}},
    };
    for (const UrlCase& c : cases) {
        const TUrlParts p = SplitUrl(c.url);
        EXPECT_EQ(p.Proto, c.parts.Proto) << c.url;
        EXPECT_EQ(p.User, c.parts.User) << c.url;
        EXPECT_EQ(p.Pass, c.parts.Pass) << c.url;
        EXPECT_EQ(p.Host, c.parts.Host) << c.url;
        EXPECT_EQ(p.Port, c.parts.Port) << c.url;
        EXPECT_EQ(p.Path, c.parts.Path) << c.url;
    }
}

TEST(SocketErrorDesc, NamesKnownCodesAndRejectsOthers) {
    EXPECT_EQ(quorvia::SocketErrorDesc(0), "No Error");
    EXPECT_EQ(quorvia::SocketErrorDesc(10047), "Address family not supported by protocol family");
    EXPECT_EQ(quorvia::SocketErrorDesc(10060), "Connection timed out");
    EXPECT_EQ(quorvia::SocketErrorDesc(10061), "Connection refused");
    EXPECT_EQ(quorvia::SocketErrorDesc(11001), "Host not found");
    EXPECT_EQ(quorvia::SocketErrorDesc(11004), "No Data");
    EXPECT_EQ(quorvia::SocketErrorDesc(10072), "Not a WinSock error");
    EXPECT_EQ(quorvia::SocketErrorDesc(-1), "Not a WinSock error");
}

} // namespace
