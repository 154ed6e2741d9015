#pragma once
// What a result page without a single recognised result is, so that the log can say what
// happened and what to do instead of blaming the definition: the engine's own "nothing found"
// answer (known from the definition's NoResults pattern), a check for automated clients (a
// captcha, a "One last step" challenge, an anomaly check with a picture puzzle, a proof-of-work
// check), a consent wall, or a page the definition cannot read. Each is known from the words
// the page shows, so a page kept or taken from the cache is named as a fetched one is.
// Refusals by HTTP status (403, 429) come from the fetch, not from the page.

#include <string>
#include <string_view>

#include "engine/TRegExpr.h"

namespace quorvia {

enum class TPageKind {
    NoResults,
    Captcha,
    Challenge,
    AnomalyCheck,
    ProofOfWork,
    Consent,
    Unrecognised
};

// noResults may be null (the definition has no NoResults pattern). finalAddress is where the
// page came from, after redirects (empty for a page from the cache or a kept one).
TPageKind ClassifyResultlessPage(std::string_view page, std::string_view finalAddress,
                                 TRegExpr* noResults);

// What a page of that kind is, in a few words ("a proof-of-work check"); empty for
// Unrecognised.
std::string PageKindName(TPageKind kind);

// The log line for a page of that kind or for a refusal, naming the engine, the keyword and
// what the page is, and saying what to do; keptPage is where the page was kept (empty: not
// kept).
std::string PageKindMessage(TPageKind kind, const std::string& engineName,
                            const std::string& keyword, const std::string& keptPage);
std::string RefusalMessage(int status, const std::string& engineName, const std::string& keyword,
                           const std::string& keptPage);
// The line for the engine's own "nothing found" answer.
std::string NoResultsAnswerMessage(const std::string& engineName, const std::string& keyword);

// The lines for a walk that ended short of its depth after `examined` results: page `page` had
// no next page but did not look like the engine's last, or it repeated results of earlier pages.
std::string NoNextPageMessage(const std::string& engineName, const std::string& keyword, int page,
                              int examined, const std::string& keptPage);
std::string RepeatedPageMessage(const std::string& engineName, const std::string& keyword, int page,
                                int examined, const std::string& keptPage);

} // namespace quorvia
