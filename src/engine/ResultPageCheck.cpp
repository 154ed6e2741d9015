// A second matcher cuts the snippets, so the stepping matcher keeps its place on the page.

#include "engine/ResultPageCheck.h"

#include "engine/ResultLink.h"
#include "engine/TRegExpr.h"

namespace quorvia {

std::string_view ResultSnippet(std::string_view page, std::size_t matchEnd, TRegExpr& snippetEnd) {
    std::string_view snippet = page.substr(matchEnd);
    if (snippetEnd.FindFirst(snippet))
        snippet = snippet.substr(0, snippetEnd.MatchPos(0));
    return snippet;
}

bool TResultSteps::First(std::string_view page) {
    page_ = page;
    followed_ = results_.FindFirst(page);
    if (followed_) {
        followStart_ = results_.MatchPos(0);
        followEnd_ = followStart_ + results_.MatchLen(0);
    }
    return Take();
}

bool TResultSteps::Next() {
    return Take();
}

// Makes the match found ahead the current one and looks for the match after it, from just
// past its start, so that a match starting inside it is seen.
bool TResultSteps::Take() {
    if (!followed_)
        return false;
    start_ = followStart_;
    end_ = followEnd_;
    followed_ = results_.FindFrom(start_ + 1);
    if (followed_) {
        followStart_ = results_.MatchPos(0);
        followEnd_ = followStart_ + results_.MatchLen(0);
    }
    cut_ = followed_ && followStart_ < end_;
    snippet_ = cut_ ? std::string_view() : ResultSnippet(page_, end_, cutter_);
    return true;
}

std::string_view TResultSteps::Block() const {
    const std::size_t end =
        cut_ ? followStart_ : std::size_t(snippet_.data() + snippet_.size() - page_.data());
    return page_.substr(start_, end - start_);
}

TResultLinkReader::TResultLinkReader(const DefinitionParts& definition)
    : pattern_(definition.resultLinkPattern), steps_(definition.linkDecoding) {}

std::string TResultLinkReader::Link(const TResultSteps& result) {
    if (!pattern_.Expression().empty() && pattern_.FindFirst(result.Block())) {
        int group = pattern_.GroupCount();
        while (group > 0 && pattern_.MatchPos(group) == TRegExpr::npos)
            --group;
        if (group > 0) {
            const std::string captured = pattern_.Match(group);
            std::string address = ResultAddress(DecodeLink(captured, steps_));
            // Steps meant for the engine's redirect can misread a page's own address (one with
            // a parameter of the same name): the href as written is the address then.
            if (address.empty())
                address = ResultAddress(DecodeCharacterReferences(captured));
            if (!address.empty())
                return address;
        }
    }
    return ExtractResultLink(result.Snippet());
}

TPageCheck CheckResultPage(const DefinitionParts& definition, std::string_view page) {
    TPageCheck check;
    TRegExpr results(definition.resultPattern);
    TRegExpr cutter(definition.resultPattern);
    TResultSteps steps(results, cutter);
    TResultLinkReader links(definition);
    for (bool found = steps.First(page); found; found = steps.Next()) {
        TCheckedResult result;
        result.position = int(check.results.size()) + 1;
        result.matchStart = steps.MatchStart();
        result.snippetStart = steps.SnippetStart();
        result.snippet = std::string(steps.Snippet());
        result.link = links.Link(steps);
        result.cut = steps.Cut();
        check.results.push_back(std::move(result));
    }
    TRegExpr next(definition.nextPagePattern);
    TRegExpr form(definition.nextFormPattern);
    check.next = NextPageRequest(definition, page, next, form);
    if (!definition.lastPagePattern.empty()) {
        TRegExpr lastPage(definition.lastPagePattern);
        check.lastPageSign = lastPage.FindFirst(page);
    }
    return check;
}

std::optional<TPageRequest> NextPageRequest(const DefinitionParts& definition,
                                            std::string_view page, TRegExpr& nextPage,
                                            TRegExpr& nextForm) {
    if (std::optional<std::string> address = NextAddress(definition.addressPrefix, page, nextPage))
        return GetRequest(std::move(*address));
    if (definition.nextFormPattern.empty())
        return std::nullopt;
    return NextFormRequest(definition.addressPrefix, page, nextForm);
}

} // namespace quorvia
