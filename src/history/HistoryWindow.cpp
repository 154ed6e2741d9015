// The window rebuilds its chart from the store whenever the range changes; the chart's series
// are made by ChartSeries, so what is drawn (segments, markers at the depth) is decided and
// tested without widgets.

#include "history/HistoryWindow.h"
#include "platform/ProfileFile.h"
#include "platform/Text.h"
#include "view/DarkenColor.h"
#include "widgets/PlainToolTip.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <QCursor>

namespace quorvia {

namespace {

// Takes the view's length instead of looking for a terminator, so a view into a longer string
// converts only its own bytes, read as UTF-8.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The index is the engine's position in ChartSeries' result, wrapping around the table: index 10
// gets the same colour as index 0. So an engine keeps its colour only while the engines before it
// in that list stay the same.
const QColor& EngineColour(std::size_t index) {
    static const QColor colours[] = {
        {31, 119, 180}, {214, 39, 40},   {44, 160, 44},  {255, 127, 14},  {148, 103, 189},
        {140, 86, 75},  {227, 119, 194}, {23, 190, 207}, {127, 127, 127}, {188, 189, 34}};
    return colours[index % std::size(colours)];
}

// Where the window keeps its size and range in the settings file.
constexpr std::string_view kSettingsSection = "THistoryForm";

// Copies the three fields into a QDate. The points, the axis range and CheckAt all go through this
// function and ChartX, so they agree on the day.
QDate QDateOf(Date date) {
    return QDate(date.Year(), int(date.Month()), int(date.Day()));
}

// Noon of the day in local time: the axis shows local dates, and noon keeps them whole.
qreal ChartX(Date date) {
    // The result is milliseconds since the epoch, the unit the date axis and its series use.
    // CheckAt measures the pointer's distance against the same value, so a drawn point and the day
    // it names stay matched.
    return qreal(QDateTime(QDateOf(date), QTime(12, 0)).toMSecsSinceEpoch());
}

// The Base role is the background of tables and entry fields; its colour goes to IsDarkColor as
// three bytes. Both the chart's theme and the shading of the site's own rows follow this answer.
bool OnDarkPalette(const QWidget& widget) {
    const QColor base = widget.palette().color(QPalette::Base);
    return IsDarkColor(
        {std::uint8_t(base.red()), std::uint8_t(base.green()), std::uint8_t(base.blue())});
}

// The order of tests matters: a host seen first in this check shows "new" even when it has a move,
// and only after that does a missing move leave the cell empty. A move of 3 reads as an up
// triangle and 3, a move of -3 as a down triangle and 3 with the sign dropped, and 0 reads "=".
QString MoveText(const TCompetitor& row) {
    if (row.hostSeenFirstHere)
        return QStringLiteral("new");
    if (!row.move)
        return {};
    if (*row.move > 0)
        return QStringLiteral("\u25B2 %1").arg(*row.move);
    if (*row.move < 0)
        return QStringLiteral("\u25BC %1").arg(-*row.move);
    return QStringLiteral("=");
}

} // namespace

// Reads the saved size and range first, then builds the widgets. Their signals are connected only
// after the range box holds its first index. Last, it loads the checks and widens the range while
// the range shows nothing.
THistoryWindow::THistoryWindow(QWidget* parent, THistoryStore& store, std::string site,
                               std::string keyword, const std::string& engine, Date today,
                               std::string settingsFile)
    : QDialog(parent), store_(store), site_(std::move(site)), keyword_(std::move(keyword)),
      today_(today), settingsFile_(std::move(settingsFile)) {
    setObjectName(QStringLiteral("HistoryForm"));
    setWindowTitle(QStringLiteral("History of '%1' for %2").arg(Q(keyword_), Q(site_)));
    // Wide enough for a quarter's dates and a list of competitors beside them, or as it was
    // left; never beyond the screen.
    QSize size(1280, 760);
    if (!settingsFile_.empty()) {
        const ProfileFile file(settingsFile_);
        const auto number = [&](const char* key) {
            return ParseWholeNumber(file.ReadString(kSettingsSection, key, ""));
        };
        // Both numbers must parse and reach 400 by 300; a saved 350 by 800 is dropped whole and
        // the default 1280 by 760 stays.
        if (const auto width = number("Width"), height = number("Height");
            width && height && *width >= 400 && *height >= 300)
            size = QSize(*width, *height);
        // Only 0 to 3 are taken, the indices of the range box's four entries, since range_ is
        // later used as that box's index.
        if (const auto range = number("Range"); range && *range >= 0 && *range <= 3)
            range_ = THistoryRange(*range);
    }
    // screen() may be null before the window is placed, and then the size is not bounded.
    // boundedTo limits each side on its own: 1280 by 760 on a 1024 by 700 area becomes 1024 by
    // 700.
    if (const QScreen* shown = screen())
        size = size.boundedTo(shown->availableGeometry().size());
    resize(size);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Show:"), this));
    rangeBox_ = new QComboBox(this);
    rangeBox_->setObjectName(QStringLiteral("RangeComboBox"));
    rangeBox_->addItems({QStringLiteral("Last 30 days"), QStringLiteral("Last 90 days"),
                         QStringLiteral("Last year"), QStringLiteral("All")});
    // Set before the signals are connected below, so this does not call SetRange and reload.
    rangeBox_->setCurrentIndex(int(range_));
    top->addWidget(rangeBox_);
    top->addStretch(1);
    layout->addLayout(top);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    chart_ = new QChart;
    // The chart draws in its own colours: on a dark desktop, in dark ones.
    if (OnDarkPalette(*this))
        chart_->setTheme(QChart::ChartThemeDark);
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chartView_ = new QChartView(chart_, splitter); // owns the chart
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumWidth(420);
    // The scene hides any tooltip that none of its items owns: the hover text is given here.
    chartView_->viewport()->installEventFilter(this);
    // The tick count depends on the plot's width, so each resize of the chart or move of the
    // splitter recomputes it.
    connect(chart_, &QChart::plotAreaChanged, this, [this] { FitDateAxis(); });

    auto* side = new QWidget(splitter);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto* pick = new QHBoxLayout;
    pick->addWidget(new QLabel(QStringLiteral("Competitors on"), side));
    engineBox_ = new QComboBox(side);
    engineBox_->setObjectName(QStringLiteral("EngineComboBox"));
    pick->addWidget(engineBox_, 1);
    dateBox_ = new QComboBox(side);
    dateBox_->setObjectName(QStringLiteral("DateComboBox"));
    pick->addWidget(dateBox_);
    sideLayout->addLayout(pick);
    listCaption_ = new QLabel(side);
    listCaption_->setWordWrap(true); // else its one long line takes the chart's width
    sideLayout->addWidget(listCaption_);
    // ShowCompetitors fills the five columns in this order from its cells array; a column added
    // here needs a cell there and its loop bound raised.
    competitors_ = new QTableWidget(0, 5, side);
    competitors_->setObjectName(QStringLiteral("CompetitorsList"));
    competitors_->setHorizontalHeaderLabels({QStringLiteral("Position"), QStringLiteral("Page"),
                                             QStringLiteral("Host"), QStringLiteral("Move"),
                                             QStringLiteral("Link")});
    competitors_->verticalHeader()->hide();
    competitors_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    competitors_->setSelectionBehavior(QAbstractItemView::SelectRows);
    competitors_->horizontalHeader()->setStretchLastSection(true);
    sideLayout->addWidget(competitors_, 1);
    splitter->addWidget(chartView_);
    splitter->addWidget(side);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    // Gives the chart three fifths of the starting width, 768 of 1280 pixels, and the list 512;
    // the stretch factors keep that ratio when the window is resized.
    splitter->setSizes({size.width() * 3 / 5, size.width() * 2 / 5});
    layout->addWidget(splitter, 1);

    connect(rangeBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetRange(THistoryRange(index)); });
    connect(engineBox_, &QComboBox::currentIndexChanged, this, [this] { FillDates(); });
    // The index is -1 when the box is emptied, and nothing is shown then.
    connect(dateBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            ShowCompetitors(dateBox_->itemData(index).toLongLong());
    });

    // The range chosen last (the last 90 days at first) unless it holds nothing: then as far
    // back as the history goes.
    Reload(Q(engine));
    // The comparison relies on THistoryRange values growing with the span, in the range box's
    // order. From 90 days with no checks, SetRange moves to Year; if that is empty too, the second
    // pass moves to All. Each SetRange reloads checks_, which the next pass tests again.
    for (THistoryRange wider : {THistoryRange::Year, THistoryRange::All})
        if (checks_.empty() && wider > range_)
            SetRange(wider);
}

QWidget* THistoryWindow::ChartView() const {
    return chartView_;
}

// done runs for accept and reject alike, so the size and range are written however the dialog
// ends. Any std::exception from the settings file is dropped, so closing still completes.
void THistoryWindow::done(int result) {
    if (!settingsFile_.empty()) {
        try {
            ProfileFile file(settingsFile_);
            file.WriteString(kSettingsSection, "Width", std::to_string(width()));
            file.WriteString(kSettingsSection, "Height", std::to_string(height()));
            file.WriteString(kSettingsSection, "Range", std::to_string(int(range_)));
        } catch (const std::exception&) {
            // A size not kept is no loss worth a message.
        }
    }
    QDialog::done(result);
}

// Only the chart's viewport is handled here. Mouse moves are followed and then passed on, since
// the chart needs them to raise its own hover signals. Tooltip events are consumed, so the default
// handling cannot hide the text shown by FollowHover.
bool THistoryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != chartView_->viewport())
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        FollowHover(move->position().toPoint(), move->globalPosition().toPoint());
    } else if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        FollowHover(help->pos(), help->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void THistoryWindow::FollowHover(const QPoint& viewportPos, const QPoint& globalPos) {
    // With no series under the pointer there is no axis pair to map through, and the tooltip is
    // left to PointHovered.
    if (!hoveredSeries_)
        return;
    // Maps viewport pixels to the scene, then to the chart, then to the series' axis values. The x
    // value is in milliseconds, as ChartX made it, and the nearest check of the hovered engine is
    // looked up from it.
    const QPointF value = chart_->mapToValue(
        chart_->mapFromScene(chartView_->mapToScene(viewportPos)), hoveredSeries_);
    const THistoryCheck* check = CheckAt(hoveredEngine_, qint64(value.x()));
    hoverText_ = check ? HoverText(*check) : QString();
    if (check)
        ShowPlainToolTip(globalPos, hoverText_, chartView_);
    else
        QToolTip::hideText();
}

// The box is updated under a signal blocker, or its currentIndexChanged would call SetRange again.
// The engine shown before is kept by passing its name on to Reload.
void THistoryWindow::SetRange(THistoryRange range) {
    range_ = range;
    {
        const QSignalBlocker quiet(rangeBox_);
        rangeBox_->setCurrentIndex(int(range));
    }
    Reload(engineBox_->currentText());
}

void THistoryWindow::Reload(const QString& engine) {
    // Everything the window shows is derived from checks_, so the chart and both combo boxes are
    // rebuilt from it in turn.
    checks_ = store_.KeywordChecks(site_, keyword_, RangeStart(range_, today_));
    BuildChart();
    {
        // Blocked so that clearing and refilling do not call FillDates once per change; it runs
        // once below instead.
        const QSignalBlocker quiet(engineBox_);
        engineBox_->clear();
        // Each engine is listed once, in the order it first appears in checks_.
        for (const THistoryCheck& check : checks_)
            if (engineBox_->findText(Q(check.engine)) < 0)
                engineBox_->addItem(Q(check.engine));
        // findText gives -1 for a name not in the box, and max turns that into the first entry.
        // With no checks at all the box stays empty, and FillDates shows the caption for no list.
        engineBox_->setCurrentIndex(std::max(0, engineBox_->findText(engine)));
    }
    FillDates();
}

void THistoryWindow::BuildChart() {
    // removeAllSeries deletes the series, so the hovered one is forgotten first; otherwise
    // FollowHover would map through a deleted series.
    hoveredSeries_ = nullptr;
    hoverText_.clear();
    chart_->removeAllSeries();
    // A removed axis is handed back to us; the chart no longer deletes it.
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }

    auto* xAxis = new QDateTimeAxis;
    auto* yAxis = new QValueAxis;
    yAxis->setReverse(true); // position 1 at the top
    yAxis->setLabelFormat(QStringLiteral("%d"));
    yAxis->setTitleText(QStringLiteral("Position (squares: not found, at the depth)"));
    chart_->addAxis(xAxis, Qt::AlignBottom);
    chart_->addAxis(yAxis, Qt::AlignLeft);

    // Starting at 10 keeps a scale of at least ten positions: with positions 1 to 3 only, the axis
    // still runs to 11.
    int lowest = 10;
    // A series is added to the chart before its axes are attached, as Qt Charts requires. Each
    // lambda keeps its own copy of the engine name, and hovered also passes the series so that
    // PointHovered can tell which one was left.
    const auto attach = [&](QXYSeries* series, const std::string& engine) {
        chart_->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
        connect(series, &QXYSeries::hovered, this,
                [this, engine, series](const QPointF& p, bool state) {
                    PointHovered(p, state, engine, series);
                });
        connect(series, &QXYSeries::clicked, this,
                [this, engine](const QPointF& p) { PointClicked(p, engine); });
    };
    const std::vector<TEngineSeries> all = ChartSeries(checks_);
    for (std::size_t e = 0; e < all.size(); ++e) {
        const TEngineSeries& s = all[e];
        const QColor colour = EngineColour(e);
        bool named = false;
        // Points are counted across all of the engine's segments, so the marker choice is made per
        // engine: 120 points in three segments show no markers except on segments of a single
        // point.
        std::size_t points = 0;
        for (const std::vector<TChartPoint>& segment : s.segments)
            points += segment.size();
        for (const std::vector<TChartPoint>& segment : s.segments) {
            auto* line = new QLineSeries;
            line->setName(Q(s.engine));
            line->setColor(colour);
            // Markers while they can be told apart; a lone point always has one.
            line->setPointsVisible(points <= 90 || segment.size() == 1);
            line->setMarkerSize(5);
            for (const TChartPoint& p : segment) {
                line->append(ChartX(p.date), p.position);
                lowest = std::max(lowest, p.position);
            }
            attach(line, s.engine);
            // One legend entry per engine, however many pieces its line has.
            chart_->legend()->markers(line).front()->setVisible(!named);
            named = true;
        }
        // The legend entry of the not-found markers shows only when the engine has no line
        // segment; it then reads as the engine name followed by ": not found".
        if (!s.notFound.empty()) {
            auto* markers = new QScatterSeries;
            markers->setName(Q(s.engine) + QStringLiteral(": not found"));
            markers->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
            markers->setMarkerSize(9);
            markers->setColor(colour);
            markers->setBorderColor(colour.darker(140));
            for (const TChartPoint& p : s.notFound) {
                markers->append(ChartX(p.date), p.position);
                lowest = std::max(lowest, p.position);
            }
            attach(markers, s.engine);
            chart_->legend()->markers(markers).front()->setVisible(!named);
            named = true;
        }
    }
    // The margin is a twentieth of the depth, at least 1: a depth of 100 gives 0 to 105, and a
    // depth of 10 gives 0 to 11.
    yAxis->setRange(0, lowest + std::max(1, lowest / 20));
    // Round positions on the scale (10, 20, ... for a depth of 100), not fifths of the range.
    int step = 1;
    // Each pass moves to the next step while more than ten ticks would remain. For 100, the
    // quotients 100, 50 and 20 are above ten, so the step goes to 2, 5 and then 10. At a step of
    // 10 the quotient is 10, which is not above ten, and later passes keep the same test false.
    // For 300 the step ends at 50.
    for (const int nice : {2, 5, 10, 20, 25, 50})
        if (lowest / step > 10)
            step = nice;
    yAxis->setTickType(QValueAxis::TicksDynamic);
    // Anchored at 0, so the ticks fall on multiples of the step.
    yAxis->setTickAnchor(0);
    yAxis->setTickInterval(step);
    // Kept in a member because FitDateAxis runs again on every resize, long after this call.
    axisDays_ = AxisDays(range_, today_, checks_);
    const auto [first, last] = axisDays_;
    // Runs from midnight of the first day to 23:59 of the last, so the noon points of both end
    // days sit inside the axis.
    xAxis->setRange(QDateTime(QDateOf(first), QTime(0, 0)),
                    QDateTime(QDateOf(last), QTime(23, 59)));
    xAxis->setFormat(Q(DateAxisFormat(first, last)));
    // The year the labels leave out.
    xAxis->setTitleText(first.Year() == last.Year()
                            ? QString::number(last.Year())
                            : QStringLiteral("%1 – %2").arg(first.Year()).arg(last.Year()));
    // Called directly as well, since the plot area need not change when only the data does, and
    // then no signal would come.
    FitDateAxis();
}

void THistoryWindow::FitDateAxis() {
    const QList<QAbstractAxis*> axes = chart_->axes(Qt::Horizontal);
    // When no date axis is present, nothing is done.
    auto* xAxis = axes.isEmpty() ? nullptr : qobject_cast<QDateTimeAxis*>(axes.front());
    if (!xAxis)
        return;
    // Before layout the plot area is empty, and the view's width stands in for it.
    const int pixels =
        chart_->plotArea().width() > 0 ? int(chart_->plotArea().width()) : chartView_->width();
    const int ticks = DateTickCount(pixels, axisDays_.first, axisDays_.second);
    // Set only when it differs, so a plotAreaChanged raised by this change of labels does not set
    // the same count again.
    if (xAxis->tickCount() != ticks)
        xAxis->setTickCount(ticks);
}

// Only checks of the chosen engine that have a kept result list are offered, and each entry
// carries the check's id.
void THistoryWindow::FillDates() {
    const std::string engine = engineBox_->currentText().toStdString();
    {
        const QSignalBlocker quiet(dateBox_);
        dateBox_->clear();
        // Walked from the end, so the dates appear in the reverse of checks_' order and the first
        // entry is the last check read.
        for (auto check = checks_.rbegin(); check != checks_.rend(); ++check)
            if (check->engine == engine && check->listed)
                dateBox_->addItem(Q(check->date.ToIso()), QVariant::fromValue(check->id));
    }
    if (dateBox_->count() > 0) {
        // The first entry is already current after the blocked refill, so ShowCompetitors leaves
        // the box as it is.
        ShowCompetitors(dateBox_->itemData(0).toLongLong());
    } else {
        competitors_->setRowCount(0);
        listCaption_->setText(QStringLiteral("No result list kept for this engine in the range."));
    }
}

// When called from outside, for example by PointClicked, the date box is moved to the check under
// a blocker, so its handler does not load the same list twice. An id not in the box leaves the box
// as it was, while its list is still shown.
void THistoryWindow::ShowCompetitors(std::int64_t checkId) {
    if (const int index = dateBox_->findData(QVariant::fromValue(checkId));
        index >= 0 && index != dateBox_->currentIndex()) {
        const QSignalBlocker quiet(dateBox_);
        dateBox_->setCurrentIndex(index);
    }
    const std::vector<TCompetitor> rows = store_.Competitors(checkId, site_);
    listCaption_->setText(QStringLiteral("%1 results as the scan saw them; the site's own rows "
                                         "in bold, each host's move since the check before.")
                              .arg(rows.size()));
    // The row count is set first, and setItem replaces any item left from the previous list.
    competitors_->setRowCount(int(rows.size()));
    QFont bold = competitors_->font();
    bold.setBold(true);
    // The shading for the site's rows is chosen by the palette, as read by OnDarkPalette.
    const QColor ownBackground = OnDarkPalette(*this) ? QColor(38, 78, 44) : QColor(226, 240, 217);
    for (int r = 0; r < int(rows.size()); ++r) {
        const TCompetitor& row = rows[std::size_t(r)];
        const QString cells[] = {QString::number(row.position), QString::number(row.page),
                                 Q(row.host), MoveText(row), Q(row.link)};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns 0 and 1, position and page, are numbers and are right-aligned.
            if (c < 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (row.own) {
                item->setFont(bold);
                item->setBackground(ownBackground);
            }
            competitors_->setItem(r, c, item);
        }
    }
    competitors_->resizeColumnsToContents();
}

// Scans every check and keeps the check of the engine whose noon lies nearest msecs. With <=, a
// tie goes to the later check in checks_. A pointer at 18:00 lies 6 hours from that day's noon and
// 18 hours from the next, so that day's check is returned. The result is null only when the engine
// has no check.
const THistoryCheck* THistoryWindow::CheckAt(const std::string& engine, qint64 msecs) const {
    // A point gives its own day; a line anywhere between two points, the nearer one.
    const THistoryCheck* found = nullptr;
    qreal nearest = 0;
    for (const THistoryCheck& check : checks_) {
        const qreal distance = std::abs(ChartX(check.date) - qreal(msecs));
        if (check.engine == engine && (!found || distance <= nearest)) {
            found = &check; // of one day, the last check: the one drawn on top
            nearest = distance;
        }
    }
    return found;
}

QString THistoryWindow::HoverText(const THistoryCheck& check) {
    return Q(check.engine) + QStringLiteral(", ") + Q(PointText(check));
}

// Entering and leaving arrive as separate calls, with state true and false. The tooltip is placed
// at the cursor because the signal brings only the point in value coordinates.
void THistoryWindow::PointHovered(const QPointF& point, bool state, const std::string& engine,
                                  QXYSeries* series) {
    if (!state && series != hoveredSeries_)
        return; // another series was entered meanwhile
    hoveredSeries_ = state ? series : nullptr;
    hoveredEngine_ = engine;
    const THistoryCheck* check = state ? CheckAt(engine, qint64(point.x())) : nullptr;
    hoverText_ = check ? HoverText(*check) : QString();
    if (check)
        ShowPlainToolTip(QCursor::pos(), hoverText_, chartView_);
    else
        QToolTip::hideText();
}

// The engine box is set first: its signal refills the dates and shows the list of the first date
// entry. ShowCompetitors then replaces that list with the clicked check and selects it in the date
// box. In the other order, the refill would undo the click.
void THistoryWindow::PointClicked(const QPointF& point, const std::string& engine) {
    const THistoryCheck* check = CheckAt(engine, qint64(point.x()));
    // A check without a kept result list has nothing to show, so the click is ignored.
    if (!check || !check->listed)
        return;
    engineBox_->setCurrentIndex(engineBox_->findText(Q(engine)));
    ShowCompetitors(check->id);
}

} // namespace quorvia
