// Pages that are not result lists, named from the kept page alone (no address to go by), and
// result pages that a broken definition reads nothing from, which must never be taken for one.

#include "engine/PageKind.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace quorvia;

namespace {

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TPageKind KeptPageKind(const std::filesystem::path& path) {
    return ClassifyResultlessPage(ReadWhole(path), "", nullptr);
}

} // namespace

TEST(PageKind, KeptPagesAreNamedWithWhatToDo) {
    struct TCase {
        const char* page;
        TPageKind kind;
        const char* engine; // as the walk passes it
        std::string line;   // start of the log line
        const char* advice;
    };
    const TCase cases[] = {
        {"consent-wall.html", TPageKind::Consent, "Yahoo",
         "Yahoo showed a consent page instead of results for 'red shoes'. Quorvia cannot answer "
         "it",
         "through a proxy in a region where it asks no consent"},
        {"one-last-step.html", TPageKind::Challenge, "Bing",
         "Bing answered 'red shoes' with a \"One last step\" challenge (", "Wait an hour"},
        {"anomaly-check.html", TPageKind::AnomalyCheck, "DuckDuckGo Lite",
         "DuckDuckGo Lite answered 'red shoes' with an anomaly check (a picture puzzle",
         "Wait an hour"},
        {"proof-of-work.html", TPageKind::ProofOfWork, "Startpage",
         "Startpage answered 'red shoes' with a proof-of-work check (", "Quorvia runs no scripts"},
        {"captcha.html", TPageKind::Captcha, "Mojeek",
         "Mojeek answered 'red shoes' with a captcha (a check for automated clients) instead of "
         "results. ",
         "Wait an hour"},
        {"changed-markup.html", TPageKind::Unrecognised, "Bing",
         "No results were recognised on the first page of Bing for 'red shoes'. ",
         "check its definition with engine-check"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.page);
        const TPageKind kind = KeptPageKind(std::filesystem::path(QUORVIA_KEPT_PAGES) / c.page);
        ASSERT_EQ(kind, c.kind);
        const std::string line = PageKindMessage(kind, c.engine, "red shoes",
                                                 "/cache/^" + std::string(c.engine) + "/0.html");
        EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
        EXPECT_NE(line.find(c.advice), std::string::npos) << line;
        EXPECT_NE(line.find(" The page is kept in /cache/^"), std::string::npos) << line;
    }
}

// A definition that stops matching leaves a result page without recognised results: it must be
// blamed on the definition, not on the engine.
TEST(PageKind, ResultPagesAreNeverTakenForOne) {
    for (const auto& entry : std::filesystem::directory_iterator(QUORVIA_SAMPLE_PAGES)) {
        if (entry.path().extension() == ".html") {
            EXPECT_EQ(KeptPageKind(entry.path()), TPageKind::Unrecognised) << entry.path();
        }
    }
}
