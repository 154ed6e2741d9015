/*
 * Works out chart data and axis settings from a keyword's checks, without widgets. ChartSeries
 * takes the checks in runs of one engine, so each engine's checks must be adjacent and in date
 * order. For each run it derives a break distance from the median spacing of the checks. Each
 * found check adds its best position to the current line segment, and each not-found check goes to
 * a list of its own. The axis helpers pick the date span, label format and tick count from the
 * range and today's date, and PointText builds the hover text.
 */
#include "history/HistoryChartData.h"

#include <algorithm>

namespace quorvia {

namespace {

// found must not be empty (front); the smallest position wins, so links at 7 and 3 give 3.
int BestPosition(const THistoryCheck& check) {
    int best = check.found.front().position;
    for (const TResultEntry& f : check.found)
        best = std::min(best, f.position);
    return best;
}

// Days between checks beyond which the line breaks: twice the usual spacing, at least 2.
int GapDays(const std::vector<const THistoryCheck*>& checks) {
    // The median of the day differences, taken by nth_element (the upper middle for an even
    // count). Steps 1, 1 and 7 give 1 and so a gap of 2; steps 1 and 3 give 3 and so 6.
    std::vector<int> steps;
    for (std::size_t i = 1; i < checks.size(); ++i)
        steps.push_back(int((checks[i]->date.Days() - checks[i - 1]->date.Days()).count()));
    if (steps.empty())
        return 2;
    std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() / 2), steps.end());
    return std::max(2, 2 * steps[steps.size() / 2]);
}

} // namespace

std::vector<TEngineSeries> ChartSeries(const std::vector<THistoryCheck>& checks) {
    std::vector<TEngineSeries> series;
    for (std::size_t begin = 0; begin < checks.size();) {
        std::size_t end = begin;
        std::vector<const THistoryCheck*> engineChecks;
        // A run ends at the first check of another engine; an engine that appears again later gets
        // a second series.
        while (end < checks.size() && checks[end].engine == checks[begin].engine)
            engineChecks.push_back(&checks[end++]);
        TEngineSeries& s = series.emplace_back();
        s.engine = checks[begin].engine;
        const int gap = GapDays(engineChecks);
        bool joined = false;
        Date last;
        for (const THistoryCheck* check : engineChecks) {
            if (check->found.empty()) {
                s.notFound.push_back({check->date, check->depth, check});
                joined = false;
                continue;
            }
            // A new segment starts after a not-found check or a jump longer than gap: with a gap
            // of 14, found checks on days 0 and 20 make two lines.
            if (!joined || (check->date.Days() - last.Days()).count() > gap)
                s.segments.emplace_back();
            s.segments.back().push_back({check->date, BestPosition(*check), check});
            joined = true;
            last = check->date;
        }
        begin = end;
    }
    return series;
}

std::optional<Date> RangeStart(THistoryRange range, Date today) {
    using std::chrono::days;
    switch (range) {
    case THistoryRange::Days30:
        // 29 days back, so the range holds 30 days with today.
        return Date(today.Days() - days(29));
    case THistoryRange::Days90:
        return Date(today.Days() - days(89));
    case THistoryRange::Year:
        return Date(today.Days() - days(364));
    case THistoryRange::All:
        break;
    }
    return std::nullopt;
}

std::pair<Date, Date> AxisDays(THistoryRange range, Date today,
                               const std::vector<THistoryCheck>& checks) {
    using std::chrono::days;
    // Starting from today, no checks give a span of just the one-week minimum.
    Date first = today;
    for (const THistoryCheck& check : checks)
        first = std::min(first, check.date);
    if (const std::optional<Date> start = RangeStart(range, today))
        first = std::max(first, *start);
    // first is at most 6 days before today, so the axis spans at least 7 days.
    return {std::min(first, Date(today.Days() - days(6))), today};
}

std::string DateAxisFormat(Date first, Date last) {
    // Spans of up to 62 days label day and month.
    if ((last.Days() - first.Days()).count() <= 62)
        return "d MMM";
    return first.Year() == last.Year() ? "MMM" : "MMM yyyy";
}

int DateTickCount(int pixels, Date first, Date last) {
    const int days = int((last.Days() - first.Days()).count());
    // Example: 600 pixels over 3 days gives 600/90 = 6, cut to 3 + 1 = 4 ticks.
    return std::clamp(pixels / 90, 2, std::max(2, days + 1));
}

std::string PointText(const THistoryCheck& check) {
    std::string text = check.date.ToIso();
    if (check.found.empty())
        return text + ": not in the first " + std::to_string(check.depth) + " results";
    for (const TResultEntry& f : check.found)
        text += "\nposition " + std::to_string(f.position) + " (page " + std::to_string(f.page) +
                "): " + f.link;
    return text;
}

} // namespace quorvia
