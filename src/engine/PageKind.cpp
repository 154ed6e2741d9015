// The signs are the words such pages show; they are looked for only on pages that hold no
// recognised result, so a result page that mentions them is never taken for one. The checks
// with a name of their own come before the general words that they show as well.

#include "engine/PageKind.h"

#include "platform/Text.h"

namespace quorvia {

namespace {

// Whether a sign's phrase is looked for in the page's title or anywhere in the page.
enum class TWhere { Title, Page };

// A phrase in lower case, and a second one the page must hold as well (empty: none).
struct TSign {
    TPageKind kind;
    TWhere where;
    std::string_view phrase;
    std::string_view alsoOnPage;
};

// Signs are tried in order and the first that fits wins. A page with 'one last step' and
// 'challenge' is a Challenge before its other words could make it a captcha, and a page showing
// both 'captcha' and 'cookies' is a Captcha. An empty alsoOnPage always fits, since every text
// contains the empty phrase. Phrases must be in lower case, as they are compared with the lowered
// page.
constexpr TSign kSigns[] = {
    {TPageKind::Challenge, TWhere::Page, "one last step", "challenge"},
    {TPageKind::AnomalyCheck, TWhere::Page, "confirm this search was made by a human", ""},
    {TPageKind::AnomalyCheck, TWhere::Page, "select all squares containing", ""},
    {TPageKind::ProofOfWork, TWhere::Page, "proof-of-work", ""},
    {TPageKind::ProofOfWork, TWhere::Page, "proof of work", ""},
    {TPageKind::ProofOfWork, TWhere::Page, "verifying your request", "challenge"},
    {TPageKind::Captcha, TWhere::Title, "captcha", ""},
    {TPageKind::Captcha, TWhere::Title, "robot", ""},
    {TPageKind::Captcha, TWhere::Title, "unusual traffic", ""},
    {TPageKind::Captcha, TWhere::Title, "verify", ""},
    {TPageKind::Captcha, TWhere::Page, "captcha", ""},
    {TPageKind::Captcha, TWhere::Page, "unusual traffic", ""},
    {TPageKind::Captcha, TWhere::Page, "are you a robot", ""},
    {TPageKind::Captcha, TWhere::Page, "not a robot", ""},
    {TPageKind::Captcha, TWhere::Page, "verify you are human", ""},
    {TPageKind::Captcha, TWhere::Page, "bots use", ""},
    {TPageKind::Consent, TWhere::Title, "consent", ""},
    {TPageKind::Consent, TWhere::Title, "before you continue", ""},
    {TPageKind::Consent, TWhere::Title, "cookies", ""},
    {TPageKind::Consent, TWhere::Title, "privacy choices", ""},
    {TPageKind::Consent, TWhere::Page, "action=\"https://consent.", ""},
    {TPageKind::Consent, TWhere::Page, "action=\"/consent", ""},
};

bool Contains(std::string_view lowered, std::string_view phrase) {
    return lowered.find(phrase) != std::string_view::npos;
}

// Gives the lowered text from the '>' after the first '<title' to the first '</title' after that.
// It is empty when either is missing or the close comes before the '>', so a page without a title
// matches no title sign.
std::string Title(std::string_view lowered) {
    const std::size_t open = lowered.find("<title");
    if (open == std::string_view::npos)
        return {};
    const std::size_t from = lowered.find('>', open);
    const std::size_t to = lowered.find("</title", open);
    if (from == std::string_view::npos || to == std::string_view::npos || to < from)
        return {};
    return std::string(lowered.substr(from + 1, to - from - 1));
}

// Starts with a blank, as it is appended straight after a sentence of the message.
std::string WhereKept(const std::string& keptPage) {
    return keptPage.empty() ? " The page could not be kept."
                            : " The page is kept in " + keptPage + " (engine-check reads it).";
}

std::string WaitAdvice(const std::string& engineName) {
    return "Wait an hour or more before you scan " + engineName +
           " again, or scan it through another connection.";
}

// What a check for automated clients is, for a user who has never met one.
std::string_view Explained(TPageKind kind) {
    // Empty for the kinds that PageKindMessage words without an explanation; it is used for the
    // four check kinds only.
    switch (kind) {
    case TPageKind::Captcha:
        return "a check for automated clients";
    case TPageKind::Challenge:
        return "a check that a person is searching, which a program cannot pass";
    case TPageKind::AnomalyCheck:
        return "a picture puzzle that only a person can solve";
    case TPageKind::ProofOfWork:
        return "a puzzle that the engine's script solves in a browser; Quorvia runs no scripts";
    case TPageKind::NoResults:
    case TPageKind::Consent:
    case TPageKind::Unrecognised:
        break;
    }
    return {};
}

} // namespace

TPageKind ClassifyResultlessPage(std::string_view page, std::string_view finalAddress,
                                 TRegExpr* noResults) {
    // The definition's pattern runs on the page as it is, not lowered, and it runs first, so a
    // page with the engine's own 'nothing found' answer is NoResults even if it also shows a sign.
    if (noResults && noResults->FindFirst(page))
        return TPageKind::NoResults;
    // The page is lowered once, so the title and every sign match in any case.
    const std::string lowered = LowerAscii(page);
    const std::string title = Title(lowered);
    for (const TSign& sign : kSigns)
        if (Contains(sign.where == TWhere::Title ? title : lowered, sign.phrase) &&
            Contains(lowered, sign.alsoOnPage))
            return sign.kind;
    // The address is checked last, and only when no sign fits, for a consent host or path after
    // redirects. An empty address, from the cache or a kept page, never matches.
    const std::string address = LowerAscii(finalAddress);
    if (Contains(address, "://consent.") || Contains(address, "/consent"))
        return TPageKind::Consent;
    return TPageKind::Unrecognised;
}

// Each phrase carries its article, as the messages put it straight after 'with' or 'showed'.
std::string PageKindName(TPageKind kind) {
    switch (kind) {
    case TPageKind::NoResults:
        return "the engine's answer that it found nothing";
    case TPageKind::Captcha:
        return "a captcha";
    case TPageKind::Challenge:
        return "a \"One last step\" challenge";
    case TPageKind::AnomalyCheck:
        return "an anomaly check";
    case TPageKind::ProofOfWork:
        return "a proof-of-work check";
    case TPageKind::Consent:
        return "a consent page";
    case TPageKind::Unrecognised:
        break;
    }
    return {};
}

std::string PageKindMessage(TPageKind kind, const std::string& engineName,
                            const std::string& keyword, const std::string& keptPage) {
    // NoResults, Consent and Unrecognised have messages of their own. The four checks break out of
    // the switch and share the line after it.
    switch (kind) {
    case TPageKind::NoResults:
        return NoResultsAnswerMessage(engineName, keyword);
    case TPageKind::Consent:
        // The program keeps no cookies, so an answer given in a browser does not carry over.
        return engineName + " showed " + PageKindName(kind) + " instead of results for '" +
               keyword + "'. Quorvia cannot answer it: scan " + engineName +
               " through a proxy in a region where it asks no consent (Settings), or untick it." +
               WhereKept(keptPage);
    case TPageKind::Unrecognised:
        return "No results were recognised on the first page of " + engineName + " for '" +
               keyword +
               "'. The engine may have changed its pages: check its definition with "
               "engine-check." +
               WhereKept(keptPage);
    case TPageKind::Captcha:
    case TPageKind::Challenge:
    case TPageKind::AnomalyCheck:
    case TPageKind::ProofOfWork:
        break;
    }
    // For a captcha the line reads: <engine> answered '<keyword>' with a captcha (a check for
    // automated clients) instead of results, followed by the wait advice and where the page is
    // kept.
    return engineName + " answered '" + keyword + "' with " + PageKindName(kind) + " (" +
           std::string(Explained(kind)) + ") instead of results. " + WaitAdvice(engineName) +
           WhereKept(keptPage);
}

// Any status other than 429 is called 'forbidden', whether or not it is 403.
std::string RefusalMessage(int status, const std::string& engineName, const std::string& keyword,
                           const std::string& keptPage) {
    return engineName + " refused to answer '" + keyword + "' (HTTP " + std::to_string(status) +
           (status == 429 ? ": too many requests" : ": forbidden") + "). " +
           WaitAdvice(engineName) + WhereKept(keptPage);
}

// Also gives the NoResults case of PageKindMessage, so both paths produce the same line.
std::string NoResultsAnswerMessage(const std::string& engineName, const std::string& keyword) {
    return engineName + " found no results for '" + keyword +
           "': the site is recorded as not found. Check the keyword's spelling.";
}

// examined is the count of results already looked at, stated as the depth the site was checked in.
std::string NoNextPageMessage(const std::string& engineName, const std::string& keyword, int page,
                              int examined, const std::string& keptPage) {
    return engineName + ": no next page was found on page " + std::to_string(page) + " for '" +
           keyword + "', and nothing on it says it is the engine's last page, so the site is " +
           "checked only in the first " + std::to_string(examined) +
           " results. If the engine has more pages, repair its next-page pattern with "
           "engine-check." +
           WhereKept(keptPage);
}

// Shares the wait advice with the checks, as a repeated page is read as the engine limiting the
// client.
std::string RepeatedPageMessage(const std::string& engineName, const std::string& keyword, int page,
                                int examined, const std::string& keptPage) {
    return engineName + " answered page " + std::to_string(page) + " for '" + keyword +
           "' with results of an earlier page again, as engines do when they limit a client: "
           "they were not counted, and the site is checked only in the first " +
           std::to_string(examined) + " results. " + WaitAdvice(engineName) + WhereKept(keptPage);
}

} // namespace quorvia
