#pragma once
// The History window of one site and keyword: the site's position over time, one line per
// engine, position 1 at the top and "not found" as its own marker at the depth; a date range
// to choose; and beside the chart the competitors, the result list of one engine's check as
// the walk saw it, with the site's rows marked and each host's move since the check before.
// Clicking a point of the chart shows that check's list.

#include "history/HistoryChartData.h"
#include "history/HistoryStore.h"

#include <QDialog>

#include <map>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QTableWidget;
class QXYSeries;

namespace quorvia {

class THistoryWindow : public QDialog {
    Q_OBJECT
public:
    // The store outlives the window. engine: the one whose list shows first ("" for the first).
    // settingsFile: where the window's size and range are kept from one opening to the next
    // ("" keeps nothing).
    THistoryWindow(QWidget* parent, THistoryStore& store, std::string site, std::string keyword,
                   const std::string& engine, Date today, std::string settingsFile = {});

    void SetRange(THistoryRange range);
    // Shows the competitors of a listed check of the chosen engine.
    void ShowCompetitors(std::int64_t checkId);

    QChart* Chart() const { return chart_; }
    QComboBox* RangeBox() const { return rangeBox_; }
    QComboBox* EngineBox() const { return engineBox_; }
    QComboBox* DateBox() const { return dateBox_; }
    QTableWidget* CompetitorsList() const { return competitors_; }
    // The text a hover over the point of this check shows.
    static QString HoverText(const THistoryCheck& check);
    // What the chart's tooltip says now: the check nearest the pointer on the line or point
    // it rests on, "" when it rests on none.
    const QString& CurrentHoverText() const { return hoverText_; }
    QWidget* ChartView() const;

    // Keeps the size and the range for the next opening.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the range's checks and rebuilds the chart and the competitors, the latter for
    // engine when it has checks in the range (else the first engine).
    void Reload(const QString& engine);
    void BuildChart();
    void FillDates();
    // The pointer entered (state) or left a series: entering names the check at that point.
    void PointHovered(const QPointF& point, bool state, const std::string& engine,
                      QXYSeries* series);
    // The pointer moved on the series it rests on: a line only says when it is entered, so
    // the check is found again from where the pointer is now.
    void FollowHover(const QPoint& viewportPos, const QPoint& globalPos);
    void PointClicked(const QPointF& point, const std::string& engine);
    const THistoryCheck* CheckAt(const std::string& engine, qint64 msecs) const;
    // Labels the date axis to fit its width.
    void FitDateAxis();

    THistoryStore& store_;
    const std::string site_, keyword_;
    const Date today_;
    const std::string settingsFile_;
    THistoryRange range_ = THistoryRange::Days90;
    std::vector<THistoryCheck> checks_;
    std::pair<Date, Date> axisDays_;
    QString hoverText_;
    QXYSeries* hoveredSeries_ = nullptr; // the chart's
    std::string hoveredEngine_;

    QComboBox* rangeBox_;
    QChartView* chartView_;
    QChart* chart_;
    QComboBox* engineBox_;
    QComboBox* dateBox_;
    QLabel* listCaption_;
    QTableWidget* competitors_;
};

} // namespace quorvia
