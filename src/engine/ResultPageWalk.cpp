// A walk is set up, loops over pages, and always ends the same way. Nothing of the pair's
// ranking records changes before the first page has been got and shown to hold results (or
// the engine's own answer that it found nothing): only from then on does the walk measure
// anything. Pages that are not result lists never enter the cache, so a later scan asks again.

#include "engine/ResultPageWalk.h"

#include "engine/EngineDefinition.h"
#include "engine/EngineTable.h"
#include "engine/FormPaging.h"
#include "engine/PageCache.h"
#include "engine/PageKind.h"
#include "engine/PositionBook.h"
#include "engine/RequestPacer.h"
#include "engine/ResultLink.h"
#include "engine/ResultPageCheck.h"
#include "engine/TRegExpr.h"
#include "net/PageFetcher.h"
#include "platform/Clock.h"
#include "platform/Text.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

namespace quorvia {

namespace {

class TWalk {
public:
    TWalk(TScanContext& scan, const std::string& engineName, const std::string& keyword, int depth,
          int& done, int total)
        : scan_(scan), window_(scan.Window), engineName_(engineName), keyword_(keyword),
          depth_(depth), done_(done), total_(total), book_(scan.Tables.SECacheClientDataSet) {}

    void Run() {
        std::exception_ptr escaped;
        TPairEnd end;
        try {
            SetUp();
            try {
                PageLoop();
            } catch (const std::exception& error) {
                reach_ = StopRequested ? TWalkReach::Stopped : TWalkReach::Examined;
                if (!StopRequested) {
                    window_.LogError(error.what());
                    end.failure = error.what();
                }
            }
        } catch (...) {
            escaped = std::current_exception();
        }
        if (!escaped)
            escaped = setUpFailure_;
        end.measured = measured_;
        end.stopped = reach_ == TWalkReach::Stopped;
        end.checkedDepth = CheckedDepth();
        end.depth = depth_;
        if (!escaped)
            window_.PairEnded(engineName_, keyword_, end);
        End();
        if (escaped)
            std::rethrow_exception(escaped);
    }

private:
    void SetUp() {
        queryForm_ = EncodeKeyword(keyword_);
        TClientDataSet& engines = scan_.Tables.SE_ClientDataSet;
        // Another engine's record must never stand in for a missing one.
        if (!engines.Locate("SENAME", {Value(engineName_)}))
            throw std::runtime_error("The search engine '" + engineName_ + "' is not defined.");
        const TEngineRecord engine = CurrentEngineRecord(engines);
        referrer_ = engine.MainURL;
        parts_ = SplitDefinition(engine);
        results_.SetExpression(parts_.resultPattern);
        snippetEnd_.SetExpression(parts_.resultPattern);
        nextPage_.SetExpression(parts_.nextPagePattern);
        nextForm_.SetExpression(parts_.nextFormPattern);
        noResults_.SetExpression(parts_.noResultsPattern);
        lastPage_.SetExpression(parts_.lastPagePattern);
        links_.emplace(parts_);
        request_.address = FirstQueryAddress(parts_.queryTemplate, queryForm_);
        checkComplete_ = !EngineInList(scan_.BadHtmlList, engineName_);
        // The selector and the option are disabled while a scan runs.
        siteName_ = window_.SelectedSiteName();
        firstOnly_ = window_.ScanForFirst();
        linkLimit_ = std::size_t(scan_.Tables.SECacheClientDataSet.FieldByName("url").Size());
    }

    // Gets the page with the current page index, from today's cache or the network. A refusal
    // (403, 429) is kept and named.
    void GetPage() {
        page_ = ReadCachedPage(engineName_, queryForm_, pageIndex_);
        fetched_ = page_.empty();
        if (!fetched_)
            return;
        const TPacedRequest paced(window_, engineName_);
        const TPostData form{request_.body};
        try {
            FetchPage(request_.address, checkComplete_, referrer_, page_,
                      request_.post ? &form : nullptr);
        } catch (const EHttpStatusError& refusal) {
            if (refusal.Status() != 403 && refusal.Status() != 429)
                throw;
            throw std::runtime_error(
                RefusalMessage(refusal.Status(), engineName_, keyword_,
                               KeepOddPage(engineName_, queryForm_, refusal.Body(), pageIndex_)));
        }
        referrer_ = request_.address; // the final address, after redirects
    }

    // From the first page that shows results (or the engine's "nothing found"), the walk
    // measures: the pair's old not-found record goes.
    bool StartMeasuring() {
        if (measured_)
            return true;
        try {
            book_.DropNotFoundRecords(engineName_, keyword_);
        } catch (...) {
            setUpFailure_ = std::current_exception(); // ends the scan, not just the pair
            return false;
        }
        return measured_ = true;
    }

    // A page without a recognised result. The engine's own "nothing found" ends the walk as a
    // measurement; a captcha or consent wall ends it with its own line; a page the definition
    // cannot read ends it on the first page, and on a later one leads on when it has a
    // next-page link.
    enum class TEmptyPage { Ended, LeadsOn };
    TEmptyPage HandleEmptyPage() {
        const int cacheIndex = pageIndex_ - 1;
        const TPageKind kind =
            ClassifyResultlessPage(page_, fetched_ ? request_.address : std::string(),
                                   noResults_.Expression().empty() ? nullptr : &noResults_);
        if (kind == TPageKind::NoResults) {
            if (fetched_)
                WriteCachedPage(engineName_, queryForm_, page_, cacheIndex);
            if (pageIndex_ == 1 && StartMeasuring())
                window_.LogError(NoResultsAnswerMessage(engineName_, keyword_));
            return TEmptyPage::Ended;
        }
        if (kind == TPageKind::Unrecognised && measured_)
            return TEmptyPage::LeadsOn;
        throw std::runtime_error(PageKindMessage(
            kind, engineName_, keyword_, KeepOddPage(engineName_, queryForm_, page_, cacheIndex)));
    }

    // The links of the page's results, in page order (empty for a result without one).
    std::vector<std::string> PageLinks(TResultSteps& steps, bool matched) {
        std::vector<std::string> links;
        for (; matched; matched = steps.Next())
            // As the url field keeps it, so that the next walk finds the record again.
            links.push_back(CutToChars(links_->Link(steps), linkLimit_));
        return links;
    }

    // An engine that limits a client may answer a later page with an earlier one again; its
    // results are not new positions. Engines repeat a result or two across pages on their own.
    bool RepeatsEarlierPages(const std::vector<std::string>& links) const {
        std::size_t withLink = 0, repeated = 0;
        for (const std::string& link : links) {
            if (link.empty())
                continue;
            ++withLink;
            repeated += metLinks_.Contains(link) ? 1 : 0;
        }
        return withLink > 0 && repeated * 2 > withLink;
    }

    // A page without a next page is the engine's last when the definition's sign says so, or
    // when it shows fewer results than a full page (the definition's PageSize, else the walk's
    // first page).
    bool IsLastPage(std::size_t results) {
        if (!lastPage_.Expression().empty() && lastPage_.FindFirst(page_))
            return true;
        const std::size_t fullPage = parts_.pageSize > 0 ? std::size_t(parts_.pageSize)
                                     : pageIndex_ > 1    ? firstPage_
                                                         : 0;
        return results < fullPage;
    }

    // The walk ends short of its depth, as far as it examined, with a line saying why.
    void EndShort(const std::string& message) {
        reach_ = TWalkReach::Examined;
        window_.LogError(message);
    }

    std::string KeptPage() { return KeepOddPage(engineName_, queryForm_, page_, pageIndex_ - 1); }

    void PageLoop() {
        for (;;) {
            window_.SetStatusText("Querying '" + engineName_ + "' with keyword '" + keyword_ +
                                  "'.");
            GetPage();
            ++pageIndex_;
            TResultSteps steps(results_, snippetEnd_);
            const bool matched = steps.First(page_);
            if (!matched && HandleEmptyPage() == TEmptyPage::Ended)
                return;
            const std::vector<std::string> links = PageLinks(steps, matched);
            if (measured_ && RepeatsEarlierPages(links)) {
                EndShort(
                    RepeatedPageMessage(engineName_, keyword_, pageIndex_, position_, KeptPage()));
                return;
            }
            if (fetched_)
                WriteCachedPage(engineName_, queryForm_, page_, pageIndex_ - 1);
            if (!StartMeasuring())
                return;
            if (pageIndex_ == 1)
                firstPage_ = links.size();
            for (const std::string& link : links) {
                ++position_;
                ++done_;
                if (position_ > depth_)
                    break;
                window_.ProcessMessages();
                if (scan_.Recorder)
                    seen_.results.push_back({position_, pageIndex_, link});
                if (IsSiteLink(siteName_, link) && found_.Add(link)) {
                    book_.RecordFoundLink(engineName_, keyword_, link, position_, pageIndex_);
                    if (scan_.Recorder)
                        seen_.found.push_back({position_, pageIndex_, link});
                    if (firstOnly_) {
                        window_.RefreshResults();
                        return;
                    }
                }
            }
            for (const std::string& link : links)
                if (!link.empty())
                    metLinks_.Add(link);
            window_.SetGaugePosition(total_ > 0 ? done_ * 100 / total_ : 0);
            if (position_ >= depth_)
                return;
            std::optional<TPageRequest> next = NextPageRequest(parts_, page_, nextPage_, nextForm_);
            if (!next) {
                if (!IsLastPage(links.size()))
                    EndShort(NoNextPageMessage(engineName_, keyword_, pageIndex_, position_,
                                               KeptPage()));
                return;
            }
            request_ = std::move(*next);
        }
    }

    // How deep the pair's records may claim the site is not: the whole depth, or the results
    // examined.
    int CheckedDepth() const {
        return reach_ == TWalkReach::WholeDepth ? depth_ : std::min(position_, depth_);
    }

    void End() {
        window_.SetStatusText("");
        const int checkedDepth = CheckedDepth();
        if (measured_)
            book_.FinishPairRecords(engineName_, keyword_, found_, checkedDepth, reach_);
        window_.RefreshResults();
        // A stopped pair was not measured to any depth the user chose: the history keeps none.
        if (measured_ && scan_.Recorder && reach_ != TWalkReach::Stopped) {
            seen_.siteName = siteName_;
            seen_.engineName = engineName_;
            seen_.keyword = keyword_;
            seen_.depth = checkedDepth;
            seen_.date = Clock::Today();
            scan_.Recorder->PairMeasured(seen_);
        }
    }

    TScanContext& scan_;
    IScanWindow& window_;
    const std::string& engineName_;
    const std::string& keyword_;
    const int depth_;
    int& done_;
    const int total_;

    TPositionBook book_;
    TFoundLinks found_;
    TFoundLinks metLinks_;  // every result link of the pages before the current one
    TPairMeasurement seen_; // filled only for a recorder
    std::string queryForm_, referrer_, siteName_, page_;
    TPageRequest request_;
    DefinitionParts parts_;
    TRegExpr results_, snippetEnd_, nextPage_, nextForm_, noResults_, lastPage_;
    std::optional<TResultLinkReader> links_;
    bool checkComplete_ = true, firstOnly_ = false, measured_ = false, fetched_ = false;
    TWalkReach reach_ = TWalkReach::WholeDepth;
    std::size_t linkLimit_ = 0, firstPage_ = 0; // results on the walk's first page
    int pageIndex_ = 0, position_ = 0;
    std::exception_ptr setUpFailure_;
};

} // namespace

void CheckEngineKeyword(TScanContext& scan, const std::string& engineName,
                        const std::string& keyword, int depth, int& done, int total) {
    TWalk(scan, engineName, keyword, depth, done, total).Run();
}

} // namespace quorvia
