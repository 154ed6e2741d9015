// The result grid rendered offscreen: shades, alignment, arrows and link colours read back
// from the pixels; hover hints; the column layout in set.ini; the column chooser.
#include "view/ResultsGrid.h"
#include "platform/ProfileFile.h"
#include "store/Tables.h"
#include "view/ColumnForm.h"
#include "view/GridColumns.h"
#include "view/ImageList.h"

#include "support/DoubleClick.h"
#include "support/RankingRecords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace quorvia;
using quorvia::testing::AppendRanking;
using quorvia::testing::DoubleClick;
using quorvia::testing::TRankingRecord;

namespace {

// One application for the whole run, ended before static destruction begins.
class QtEnvironment : public ::testing::Environment {
public:
    // QApplication keeps a reference to argc and uses argv for its whole life, so both live in
    // members here rather than on the stack.
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    // Resetting here destroys the application while gtest is still running, before static
    // destruction begins.
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    // A writable buffer is needed because argv holds char*; it takes 10 characters plus the
    // terminator.
    char name_[11] = "grid_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};
// Registered during static initialisation, so it exists before the tests run; gtest takes
// ownership of the environment.
[[maybe_unused]] const auto* const qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Rows 0..5: engine Alpha, two Alpha results, engine Beta, a not-found row, a Beta result.
// An engine row has no url.
const std::vector<TRankingRecord>& Rows() {
    // Row 1 carries all three dates and a change, so hints and arrows differ by column. Row 2 has
    // a three-digit position and a negative change. Row 4's url is the not-found text with only a
    // best position. Row 5 has no change at all.
    static const std::vector<TRankingRecord> rows{
        {.engine = "Alpha", .keyword = "Alpha"},
        {.engine = "Alpha",
         .keyword = "seo tools",
         .url = "/index.html",
         .position = 7,
         .bestPosition = 5,
         .changePosition = 3,
         .page = 1,
         .dt = Date(2026, 3, 4),
         .dtLast = Date(2026, 2, 3),
         .dtBest = Date(2026, 1, 2)},
        {.engine = "Alpha",
         .keyword = "seo tools",
         .url = "/a",
         .position = 123,
         .bestPosition = 99,
         .changePosition = -2,
         .page = 13,
         .dt = Date(2026, 3, 4)},
        {.engine = "Beta", .keyword = "Beta"},
        {.engine = "Beta",
         .keyword = "seo",
         .url = "Not in first 50 results",
         .bestPosition = 9,
         .dtBest = Date(2025, 12, 1)},
        {.engine = "Beta",
         .keyword = "seo",
         .url = "/b",
         .position = 4,
         .page = 1,
         .dt = Date(2026, 3, 4)},
    };
    return rows;
}

class ResultsGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each row is copied so the site can be set without touching the shared static records.
        for (TRankingRecord row : Rows()) {
            row.site = "example.com";
            AppendRanking(tables.ResClientDataSet, row);
        }
        // Both tables are fixture members declared before the grid, so they outlive it: the grid
        // is destroyed first.
        grid = std::make_unique<TResultsGrid>(tables.ResClientDataSet, tables.ResMinClientDataSet);
        // The source is asked whenever the grid needs the engine, so a test can change
        // currentEngine and repaint to follow another engine.
        grid->SetCurrentEngineSource([this] { return currentEngine; });
        // This must come after the grid exists, because the widths are measured with the grid's
        // own text width.
        MeasureWidths();
        // Makes row 0 current, which the shading and row-following tests start from.
        tables.ResClientDataSet.First();
        grid->resize(900, 300);
        grid->show();
        // Lets the show and resize events be handled, so the columns are laid out before any cell
        // rectangle is read.
        QApplication::processEvents();
    }

    // The width row as the view builder fills it, measured by the grid.
    void MeasureWidths() {
        // For Position the texts are "", "7", "123", "", "" and "4", so its maximum is the pixel
        // width of "123". Empty cells never count.
        const auto& rows = tables.ResClientDataSet;
        auto& widths = tables.ResMinClientDataSet;
        // Emptied first, so the width table always holds exactly one row.
        widths.EmptyDataSet();
        widths.Append();
        for (const char* field : {"ChangePosition", "Position", "LastPosition", "BestPosition",
                                  "Page", "LastPage", "BestPage"}) {
            int widest = 0;
            for (int row = 0; row < rows.RecordCount(); ++row)
                if (const std::string text = rows.TextAt(row, rows.FindFieldIndex(field));
                    !text.empty())
                    widest = std::max(widest, grid->NumberTextWidth(text));
            // The field is named as WidthFieldName gives it, e.g. TextPositionMax; ChangePage has
            // no width field and is not measured.
            widths.FieldByName(std::string("Text") + field + "Max").SetAsInteger(widest);
        }
        widths.Post();
    }

    QRect Cell(int row, std::string_view field) const {
        // visualRect is in viewport coordinates, the same ones used by the image Render grabs.
        return grid->visualRect(grid->model()->index(row, GridColumnIndex(field)));
    }
    // Grabs only the viewport, without headers, so pixel positions match the rectangles from Cell.
    QImage Render() const { return grid->viewport()->grab().toImage(); }

    TTables tables;
    std::string currentEngine = "Alpha";
    std::unique_ptr<TResultsGrid> grid;
};

QColor At(const QImage& image, QPoint p) {
    return image.pixelColor(p);
}
bool IsInk(const QColor& c) {
    // Text on white or on the light shades counts as ink; the 237 and 247 backgrounds do not.
    return c.lightness() < 150;
}

// Horizontal extent of the ink in a cell, from its left edge; {-1,-1} when there is none.
std::pair<int, int> InkSpan(const QImage& image, const QRect& cell,
                            const std::function<bool(const QColor&)>& ink = IsInk) {
    // Scans column by column over the cell's height, so first and last are the leftmost and
    // rightmost inked x relative to the cell. The cell's right column and bottom row are not
    // scanned.
    int first = -1, last = -1;
    for (int x = cell.left(); x < cell.right(); ++x)
        for (int y = cell.top(); y < cell.bottom(); ++y)
            if (ink(image.pixelColor(x, y))) {
                if (first < 0)
                    first = x - cell.left();
                last = x - cell.left();
            }
    return {first, last};
}

int CountPixels(const QImage& image, const QRect& area,
                const std::function<bool(const QColor&)>& test) {
    int n = 0;
    // Unlike InkSpan, both edges of the area are included.
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

bool Reddish(const QColor& c) {
    // Red must stand well above both other channels, as in the falling arrow.
    return c.red() > c.green() + 60 && c.red() > c.blue() + 60;
}
bool Bluish(const QColor& c) {
    // The blue of the rising arrow; green is allowed closer to it than red.
    return c.blue() > c.red() + 60 && c.blue() > c.green() + 30;
}

} // namespace

TEST_F(ResultsGridTest, ShadesEngineRowsAndTheCurrentEnginesRows) {
    // The expected shades are worked out from a white base: 255 less 7 % is 237, and less 3 % is
    // 247.
    ASSERT_EQ(grid->palette().color(QPalette::Base), QColor(Qt::white));
    const QImage image = Render();
    // Row 0 is current (selected); row 3 is Beta's engine row, rows 1-2 Alpha's results.
    for (const char* field : {"Keyword", "Page", "BestPosition"}) {
        // Engine rows take the 7 % shade in every column, the current engine's result rows the 3 %
        // shade, and other rows stay white. Each pixel is read near the right edge of the cell,
        // where these cells hold no text.
        const QRect engine = Cell(3, field);
        EXPECT_EQ(At(image, {engine.right() - 2, engine.center().y()}), QColor(237, 237, 237))
            << field;
    }
    for (int row : {1, 2}) {
        const QRect cell = Cell(row, "url");
        EXPECT_EQ(At(image, {cell.right() - 2, cell.center().y()}), QColor(247, 247, 247)) << row;
    }
    const QRect other = Cell(5, "url");
    EXPECT_EQ(At(image, {other.right() - 2, other.center().y()}), QColor(255, 255, 255));

    // Following another engine moves the light shade to its rows.
    currentEngine = "Beta";
    // The grid is not told that currentEngine changed; a repaint makes it ask the source again.
    grid->viewport()->update();
    const QImage beta = Render();
    EXPECT_EQ(At(beta, {other.right() - 2, other.center().y()}), QColor(247, 247, 247));
    const QRect alpha = Cell(1, "url");
    EXPECT_EQ(At(beta, {alpha.right() - 2, alpha.center().y()}), QColor(255, 255, 255));
}

TEST_F(ResultsGridTest, UnderADarkPaletteTheShadesAreLighterAndTheArrowsStillShow) {
    QPalette dark = grid->palette();
    // On this dark base, 7 % becomes 14 % toward white (62,63,66) and 3 % becomes 6 % (44,45,48),
    // as in the ShadeColor cases.
    dark.setColor(QPalette::Base, QColor(30, 32, 35));
    dark.setColor(QPalette::Text, QColor(232, 232, 232));
    grid->setPalette(dark);
    const QImage image = Render();
    const QRect engine = Cell(3, "Page");
    EXPECT_EQ(At(image, {engine.right() - 2, engine.center().y()}), QColor(62, 63, 66));
    const QRect current = Cell(1, "url");
    EXPECT_EQ(At(image, {current.right() - 2, current.center().y()}), QColor(44, 45, 48));
    const QRect other = Cell(5, "url");
    EXPECT_EQ(At(image, {other.right() - 2, other.center().y()}), QColor(30, 32, 35));
    // The arrows: bright enough against the dark base to be told apart.
    const auto light = [](const QColor& c) { return c.lightness() > 120; };
    for (int row : {1, 2}) {
        const QRect cell = Cell(row, "ChangePosition");
        // The arrow picture is 12 by 12 and is drawn two pixels into the cell.
        const QRect arrow(cell.left() + 2, cell.top(), 12, 12);
        EXPECT_GT(CountPixels(image, arrow,
                              [&](const QColor& c) {
                                  // Row 1's change of 3 is a rise and draws blue; row 2's change
                                  // of -2 is a fall and draws red.
                                  return light(c) && (row == 1 ? Bluish(c) : Reddish(c));
                              }),
                  10)
            << row;
    }
}

TEST_F(ResultsGridTest, NumbersEndAtTheSameXBehindSixteenFreePixels) {
    const QImage image = Render();
    // Row 1 shows 7 and row 2 shows 123 in the same column.
    const auto seven = InkSpan(image, Cell(1, "Position"));
    const auto hundreds = InkSpan(image, Cell(2, "Position"));
    ASSERT_GE(seven.first, 0);
    ASSERT_GE(hundreds.first, 0);
    // The right ends agree within a pixel while 123 is more than 5 px wider, so numbers end at the
    // same x. Even the widest starts at least 16 px into the cell.
    EXPECT_NEAR(seven.second, hundreds.second, 1);
    EXPECT_GT(hundreds.second - hundreds.first, seven.second - seven.first + 5);
    EXPECT_GE(hundreds.first, 16);
    // An empty number cell shows nothing.
    EXPECT_EQ(InkSpan(image, Cell(4, "Position")).first, -1);
}

TEST_F(ResultsGridTest, ChangeCellsCarryTheirArrow) {
    const QImage image = Render();
    auto arrowArea = [&](int row) {
        const QRect cell = Cell(row, "ChangePosition");
        return QRect(cell.left() + 2, cell.top(), 12, 12);
    };
    // Each arrow has one colour only: a rise shows no red and a fall no blue.
    EXPECT_GT(CountPixels(image, arrowArea(1), Bluish), 10);
    EXPECT_EQ(CountPixels(image, arrowArea(1), Reddish), 0);
    EXPECT_GT(CountPixels(image, arrowArea(2), Reddish), 10);
    EXPECT_EQ(CountPixels(image, arrowArea(2), Bluish), 0);
    // No change (null) draws neither a picture nor a number.
    EXPECT_EQ(InkSpan(image, Cell(5, "ChangePosition"),
                      [](const QColor& c) { return c != QColor(255, 255, 255); })
                  .first,
              -1);
    // The negative change shows its sign: wider than a one-digit value.
    auto text = [](const QColor& c) {
        // Dark and nearly grey: a spread under 40 between channels leaves out the red and blue
        // arrow pixels, so only the number's own text is measured.
        return IsInk(c) &&
               std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) <
                   40;
    };
    const auto minusTwo = InkSpan(image, Cell(2, "ChangePosition"), text);
    const auto three = InkSpan(image, Cell(1, "ChangePosition"), text);
    // Both numbers begin past the 16 px room, and -2 ends where 3 does while being wider because
    // of its sign.
    EXPECT_GE(three.first, 16);
    EXPECT_GE(minusTwo.first, 16);
    EXPECT_NEAR(minusTwo.second, three.second, 1);
    EXPECT_GT(minusTwo.second - minusTwo.first, three.second - three.first);
}

TEST_F(ResultsGridTest, AddressesAreLinksAndNotFoundTextIsMaroon) {
    const QImage image = Render();
    // The link colour is taken from the palette, so the test holds for whatever style is in use.
    const QColor link = grid->palette().color(QPalette::Link);
    auto nearLink = [&](const QColor& c) {
        // Close means the three channel differences add up to less than 40.
        return std::abs(c.red() - link.red()) + std::abs(c.green() - link.green()) +
                   std::abs(c.blue() - link.blue()) <
               40;
    };
    auto maroon = [](const QColor& c) {
        // Maroon here means red between 110 and 150, with green and blue near zero.
        return c.red() >= 110 && c.red() <= 150 && c.green() < 30 && c.blue() < 30;
    };
    const QRect found = Cell(1, "url");
    const QRect notFound = Cell(4, "url");
    EXPECT_GT(CountPixels(image, found, nearLink), 10);
    EXPECT_EQ(CountPixels(image, found, maroon), 0);
    EXPECT_GT(CountPixels(image, notFound, maroon), 10);
    EXPECT_EQ(CountPixels(image, notFound, nearLink), 0);
    // The underline: one row of the found cell carries link ink across the whole text.
    const auto span = InkSpan(image, found, nearLink);
    // One pixel row must hold link ink across nearly the whole text span, one pixel short at most;
    // only an underline gives that, because letters alone break the run.
    int longestRun = 0;
    for (int y = found.top(); y < found.bottom(); ++y)
        longestRun = std::max(
            longestRun, CountPixels(image, QRect(found.left(), y, found.width(), 1), nearLink));
    EXPECT_GE(longestRun, span.second - span.first - 1);
    const auto notFoundSpan = InkSpan(image, notFound, maroon);
    // The not-found text has no such row: no row of maroon reaches half its span, so it carries no
    // underline.
    int longestMaroon = 0;
    for (int y = notFound.top(); y < notFound.bottom(); ++y)
        longestMaroon =
            std::max(longestMaroon,
                     CountPixels(image, QRect(notFound.left(), y, notFound.width(), 1), maroon));
    EXPECT_LT(longestMaroon, (notFoundSpan.second - notFoundSpan.first) / 2);
}

TEST_F(ResultsGridTest, KeywordsStartTenPixelsRightOfEngineNames) {
    const QImage image = Render();
    // Row 3 is Beta's engine row and row 5 one of its keywords.
    const int engine = InkSpan(image, Cell(3, "Keyword")).first;
    const int keyword = InkSpan(image, Cell(5, "Keyword")).first;
    ASSERT_GE(engine, 0);
    // The keyword is indented 10 px, within 2, from where the engine name starts, and the name
    // sits within 4 px of the cell's left edge.
    EXPECT_NEAR(keyword - engine, 10, 2);
    EXPECT_LE(engine, 4);
}

TEST_F(ResultsGridTest, HoverHintShowsTheDateOfTheColumn) {
    auto& results = tables.ResClientDataSet;
    // Row 1 is made current; hovering over other rows must leave it there.
    results.MoveTo(1);
    int scrolls = 0;
    results.AfterScroll = [&](TClientDataSet&) { ++scrolls; };
    const std::string engineBefore = currentEngine;

    struct Case {
        int row;
        const char* field;
        std::optional<Date> date;
    };
    // Row 1's ChangePosition takes DTLast, February 3. Engine rows have no dates, so their hints
    // are empty. Row 4's Position reads DT, which is null, even though its BestPosition has a
    // date.
    const Case cases[] = {
        {2, "Page", Date(2026, 3, 4)},     {1, "BestPosition", Date(2026, 1, 2)},
        {1, "Page", Date(2026, 3, 4)},     {1, "ChangePosition", Date(2026, 2, 3)},
        {1, "Keyword", Date(2026, 3, 4)},  {0, "Keyword", std::nullopt},
        {0, "BestPosition", std::nullopt}, {4, "BestPosition", Date(2025, 12, 1)},
        {4, "Position", std::nullopt},     {3, "Page", std::nullopt},
    };
    for (const Case& c : cases) {
        const QRect cell = Cell(c.row, c.field);
        grid->ResDBGridEhMouseMove(cell.center());
        // quorvia::HintText gives the text the grid must show for that date.
        EXPECT_EQ(grid->HintText().toStdString(), quorvia::HintText(c.date))
            << c.row << " " << c.field;
        // LastHintCell counts rows one higher than the model, so model row 2 is cell row 3.
        EXPECT_EQ(grid->LastHintCell(), (GridCell{GridColumnIndex(c.field), c.row + 1}));
    }
    // Hovering reads other rows without moving the table: no scroll event, no engine change and
    // the same current index.
    EXPECT_EQ(results.RecNo(), 1);
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(currentEngine, engineBefore);
    EXPECT_EQ(grid->currentIndex().row(), 1);
}

TEST_F(ResultsGridTest, HintIsWorkedOutOnlyWhenThePointerEntersAnotherCell) {
    const QRect page = Cell(1, "Page");
    // Entering the Page cell shows the tooltip with the hint just worked out.
    grid->ResDBGridEhMouseMove(page.center());
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), grid->HintText());
    const QString first = grid->HintText();

    auto& results = tables.ResClientDataSet;
    results.MoveTo(1);
    // Row 1's DT is changed while the pointer still rests on its Page cell.
    results.Edit();
    results.FieldByName("DT").SetAsDate(Date(2026, 5, 6));
    results.Post();
    grid->ResDBGridEhMouseMove(page.center() + QPoint(3, 1)); // same cell: not looked up
    // Still the old date: within one cell the hint is not looked up again.
    EXPECT_EQ(grid->HintText(), first);
    grid->ResDBGridEhMouseMove(Cell(1, "Position").center()); // the neighbour
    // Row 1's Position also reads DT, so entering it picks up the new date.
    EXPECT_EQ(grid->HintText().toStdString(), quorvia::HintText(Date(2026, 5, 6)));
    EXPECT_EQ(QToolTip::text(), grid->HintText());

    // Over no cell: the hint goes, LastHintCell stays.
    grid->ResDBGridEhMouseMove(QPoint(5, grid->viewport()->height() - 2));
    // The last cell entered, Position of model row 1, stays recorded as cell row 2.
    EXPECT_TRUE(grid->HintText().isEmpty());
    EXPECT_EQ(grid->LastHintCell(), (GridCell{GridColumnIndex("Position"), 2}));
}

TEST_F(ResultsGridTest, EveryTitleCutOffShowsItsWholeCaptionAsAHint) {
    auto cutTitles = [&] {
        std::vector<std::string> cut;
        // Hidden columns are skipped; only shown titles are asked whether they are cut.
        for (int c = 0; c < kGridColumnCount; ++c)
            if (grid->IsColumnShown(GridColumns()[std::size_t(c)].field) && grid->IsTitleCut(c))
                cut.push_back(std::string(GridColumns()[std::size_t(c)].caption));
        return cut;
    };
    grid->resize(1200, 300);
    QApplication::processEvents();
    EXPECT_EQ(cutTitles(), std::vector<std::string>()); // every title whole
    // At 420 px the stretched columns become too narrow for at least these two captions.
    grid->resize(420, 300);
    QApplication::processEvents();
    const std::vector<std::string> cut = cutTitles();
    for (const char* caption : {"Position", "Best Position"})
        EXPECT_NE(std::find(cut.begin(), cut.end(), caption), cut.end()) << caption;
}

TEST_F(ResultsGridTest, PageLinksOpenOnDoubleClickOrCtrlClickAndSaySoInTheirHint) {
    std::vector<int> opened;
    // PageLinkActivated carries the model row of the link that was opened.
    QObject::connect(grid.get(), &TResultsGrid::PageLinkActivated,
                     [&](int row) { opened.push_back(row); });
    std::vector<int> doubleClicked; // what the window behind the grid opens History for
    QObject::connect(grid.get(), &QAbstractItemView::doubleClicked,
                     [&](const QModelIndex& index) { doubleClicked.push_back(index.row()); });
    QWidget* cells = grid->viewport();
    // A single click without Ctrl only moves the selection.
    QTest::mouseClick(cells, Qt::LeftButton, {}, Cell(1, "url").center());
    EXPECT_TRUE(opened.empty()); // a plain click only selects
    DoubleClick(cells, Cell(1, "url").center());
    // Ctrl with a single click opens row 5's link, just as the double-click above opens row 1's.
    QTest::mouseClick(cells, Qt::LeftButton, Qt::ControlModifier, Cell(5, "url").center());
    // Neither a "not found" row, nor an engine row, nor another column opens anything: their
    // double-click is the grid's own.
    DoubleClick(cells, Cell(4, "url").center());
    DoubleClick(cells, Cell(0, "url").center());
    DoubleClick(cells, Cell(2, "Position").center());
    // Only found addresses open, rows 1 and 5. The other three double-clicks reach doubleClicked
    // in their order, while the one that opened a link did not emit it.
    EXPECT_EQ(opened, (std::vector<int>{1, 5}));
    EXPECT_EQ(doubleClicked, (std::vector<int>{4, 0, 2}));

    grid->ResDBGridEhMouseMove(Cell(2, "url").center());
    // A page link's hint is its date line, with the link hint on a second line.
    EXPECT_EQ(grid->HintText().toStdString(),
              quorvia::HintText(Date(2026, 3, 4)) + "\n" + TResultsGrid::PageLinkHint);
}

TEST_F(ResultsGridTest, AnEqualHintOfTheNextCellStaysShown) {
    // Rows 1 and 2 were checked on the same day: Page, Position and the next row's Page all
    // give the same hint. Each must still be showing well after Qt's delayed hide would have
    // taken it away.
    const QString hint = QString::fromStdString(quorvia::HintText(Date(2026, 3, 4)));
    // Each cell is held for 600 ms with events handled in 20 ms slices, so any delayed hide has
    // had time to run.
    for (const QRect& cell : {Cell(1, "Page"), Cell(1, "Position"), Cell(2, "Page")}) {
        grid->ResDBGridEhMouseMove(cell.center());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 600)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(QToolTip::isVisible()) << cell.x() << "," << cell.y();
        EXPECT_EQ(QToolTip::text(), hint);
    }
}

TEST_F(ResultsGridTest, FollowsTheTablesCurrentRowAndMovesIt) {
    auto& results = tables.ResClientDataSet;
    // The table's First in SetUp put the grid on row 0; moving the table moves the grid.
    EXPECT_EQ(grid->currentIndex().row(), 0);
    results.MoveTo(4);
    EXPECT_EQ(grid->currentIndex().row(), 4);
    int scrolls = 0;
    results.AfterScroll = [&](TClientDataSet&) { ++scrolls; };
    // The other way round, one grid move sets the record once and fires one AfterScroll.
    grid->setCurrentIndex(grid->model()->index(2, 0));
    EXPECT_EQ(results.RecNo(), 2);
    EXPECT_EQ(scrolls, 1);
    // A rebuild with the controls switched off reaches the grid when they come back.
    results.DisableControls();
    results.EmptyDataSet();
    AppendRanking(results, {.engine = "Gamma", .keyword = "Gamma"});
    // Still six: the emptied table and its new row are not seen while controls are off.
    EXPECT_EQ(grid->model()->rowCount(), 6);
    results.EnableControls();
    results.First();
    // After EnableControls and First, the grid shows the single Gamma row as current.
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

TEST_F(ResultsGridTest, ColumnsCaptionsAndVisibleColumnsFillTheWidth) {
    // Keyword's caption names both the engine and the keyword, the two kinds of row that column
    // shows.
    const std::vector<std::string> captions = {
        "Search engine / Keyword", "Web page", "Page",     "Position",  "LastPosition", "Change",
        "Best Position",           "LastPage", "BestPage", "ChangePage"};
    int shownWidth = 0;
    for (int c = 0; c < kGridColumnCount; ++c) {
        EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString().toStdString(),
                  captions[std::size_t(c)]);
        if (!grid->isColumnHidden(c))
            shownWidth += grid->columnWidth(c);
    }
    // The shown columns are stretched to fill the viewport exactly, with no gap or overflow.
    EXPECT_EQ(shownWidth, grid->viewport()->width());
    // Initial widths 200, 200 and 64 for the rest, in proportion.
    EXPECT_NEAR(double(grid->columnWidth(0)) / grid->columnWidth(2), 200.0 / 64, 0.1);
    EXPECT_FALSE(grid->IsColumnShown("LastPosition"));
    EXPECT_TRUE(grid->IsColumnShown("ChangePosition"));

    grid->resize(600, 300);
    QApplication::processEvents();
    shownWidth = 0;
    for (int c = 0; c < kGridColumnCount; ++c)
        shownWidth += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
    EXPECT_EQ(shownWidth, grid->viewport()->width());

    // A column dragged wider takes the room from the columns after it.
    const int keyword = grid->columnWidth(0);
    // Section 1 is url. Giving it 40 px more leaves Keyword alone and keeps the total equal to the
    // viewport.
    grid->horizontalHeader()->resizeSection(1, grid->columnWidth(1) + 40);
    EXPECT_EQ(grid->columnWidth(0), keyword);
    shownWidth = 0;
    for (int c = 0; c < kGridColumnCount; ++c)
        shownWidth += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
    EXPECT_EQ(shownWidth, grid->viewport()->width());
}

TEST_F(ResultsGridTest, TitlePicturesCarryTheCaptionBehindTheirImage) {
    const QList<QImage>& titles = grid->TitleImageList();
    // Six of the ten columns have a title picture.
    ASSERT_EQ(titles.size(), 6);
    QFont font = grid->ColumnFont();
    font.setUnderline(true);
    const QFontMetrics metrics(font);
    // Each picture is as wide as the widest caption in the underlined column font plus 16 px, and
    // at least 12 px high.
    const int widest = metrics.horizontalAdvance(QStringLiteral("Search engine / Keyword"));
    for (const QImage& title : titles) {
        EXPECT_EQ(title.width(), widest + 16);
        EXPECT_EQ(title.height(), std::max(12, metrics.height()));
    }
    // LastPosition and the last three columns have -1: their titles have no picture.
    const int expected[] = {0, 1, 2, 3, -1, 4, 5, -1, -1, -1};
    for (int c = 0; c < kGridColumnCount; ++c)
        EXPECT_EQ(grid->TitlePictureIndex(c), expected[c]) << c;
    // The "Change" title shows picture 6 at x = 2 and text from x = 16.
    const QImage& change = titles[4];
    // Picture 6 of the image list is the one drawn into the Change title.
    const QImage& arrows = ImageList()[6];
    // The 12 px image is centred in the title's height and then moved down one pixel.
    const int top = (change.height() - 12) / 2 + 1;
    int same = 0;
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y)
            same += (arrows.pixelColor(x, y).alpha() == 255 &&
                     change.pixelColor(2 + x, top + y) == arrows.pixelColor(x, y));
    EXPECT_GT(same, 20);
    // Text lies from x = 16 onward, and the first two columns stay clear of ink.
    EXPECT_GT(CountPixels(change, QRect(16, 0, change.width() - 16, change.height()), IsInk), 10);
    EXPECT_EQ(CountPixels(change, QRect(0, 0, 2, change.height()), IsInk), 0);
}

TEST(ImageList, ElevenPicturesOfTwelvePixels) {
    const QList<QImage>& pictures = ImageList();
    // kPictureFall and kPictureRise index into these eleven pictures.
    ASSERT_EQ(pictures.size(), 11);
    for (const QImage& picture : pictures) {
        EXPECT_EQ(picture.size(), QSize(12, 12));
        // More than 12 non-transparent pixels means each picture actually draws something.
        EXPECT_GT(
            CountPixels(picture, picture.rect(), [](const QColor& c) { return c.alpha() > 0; }),
            12);
    }
    EXPECT_GT(CountPixels(pictures[kPictureFall], QRect(0, 0, 12, 12), Reddish), 20);
    EXPECT_GT(CountPixels(pictures[kPictureRise], QRect(0, 0, 12, 12), Bluish), 20);
    // Falling points down: more red in the top half.
    EXPECT_GT(CountPixels(pictures[kPictureFall], QRect(0, 0, 12, 6), Reddish),
              CountPixels(pictures[kPictureFall], QRect(0, 6, 12, 6), Reddish));
    // Rising has the opposite layout: more blue in the bottom half.
    EXPECT_LT(CountPixels(pictures[kPictureRise], QRect(0, 0, 12, 6), Bluish),
              CountPixels(pictures[kPictureRise], QRect(0, 6, 12, 6), Bluish));
}

// Adds a temporary folder, removed with the fixture, to hold set.ini.
class GridLayoutTest : public ResultsGridTest {
protected:
    std::string IniPath() const { return dir.filePath(QStringLiteral("set.ini")).toStdString(); }
    std::string ReadFile() const {
        std::ifstream in(IniPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    QTemporaryDir dir;
};

TEST_F(GridLayoutTest, OrderAndWidthSurviveARestart) {
    { std::ofstream(IniPath()) << "[TMainForm]\nWebSite=a\n[ResDBGridEh]\nOther=keep\n"; }
    ProfileFile file(IniPath());
    // Dragging url to place 0 pushes Keyword to place 1.
    grid->horizontalHeader()->moveSection(1, 0); // url before Keyword
    grid->SetColumnShown("LastPosition", true);
    grid->SaveLayout(file);

    EXPECT_EQ(file.ReadString("ResDBGridEh", "Other", ""), "keep");
    EXPECT_EQ(file.ReadString("TMainForm", "WebSite", ""), "a");
    // url is saved as place 0, its current width and shown 1. ChangePage, never touched, is saved
    // as place 9, default width 64 and hidden 0.
    EXPECT_EQ(file.ReadString("ResDBGridEh", "ResDBGridEh.url", ""),
              "0," + std::to_string(grid->columnWidth(1)) + ",0,1,0,7,0");
    EXPECT_EQ(file.ReadString("ResDBGridEh", "ResDBGridEh.Keyword", "").substr(0, 2), "1,");
    EXPECT_EQ(file.ReadString("ResDBGridEh", "ResDBGridEh.ChangePage", ""), "9,64,0,0,0,7,0");

    // A second grid over the same tables stands in for the next run of the program.
    TResultsGrid next(tables.ResClientDataSet, tables.ResMinClientDataSet);
    next.resize(900, 300);
    next.show();
    QApplication::processEvents();
    next.RestoreLayout(file);
    // The order comes back, and Page stays third because it was never moved.
    EXPECT_EQ(next.FieldAtPlace(0), "url");
    EXPECT_EQ(next.FieldAtPlace(1), "Keyword");
    EXPECT_EQ(next.FieldAtPlace(2), "Page");
    // Visibility is not restored.
    EXPECT_FALSE(next.IsColumnShown("LastPosition"));
}

TEST_F(GridLayoutTest, StoredWidthsAreScaledAndBadValuesIgnored) {
    {
        // url 100 and Keyword 300 are readable. Page has no number at all, and Position has place
        // 2 but a width of -5.
        std::ofstream(IniPath()) << "[ResDBGridEh]\n"
                                    "ResDBGridEh.url=0,100,0,1,0,7,0\n"
                                    "ResDBGridEh.Keyword=1,300,0,1,0,7,0\n"
                                    "ResDBGridEh.Page=nonsense\n"
                                    "ResDBGridEh.Position=2,-5\n";
    }
    const ProfileFile file(IniPath());
    grid->RestoreLayout(file);
    EXPECT_EQ(grid->FieldAtPlace(0), "url");
    EXPECT_EQ(grid->FieldAtPlace(1), "Keyword");
    // Stored widths are scaled to the viewport, so 300 to 100 stays 3 to 1.
    EXPECT_NEAR(double(grid->columnWidth(0)) / grid->columnWidth(1), 3.0, 0.05);
    // Page and Position keep their default width 64, in proportion to Keyword's 300.
    EXPECT_NEAR(double(grid->columnWidth(0)) / grid->columnWidth(2), 300.0 / 64, 0.1);
    // Page and Position both fall back to 64 and come out equal within rounding.
    EXPECT_NEAR(grid->columnWidth(2), grid->columnWidth(3), 1);
    int shownWidth = 0;
    for (int c = 0; c < kGridColumnCount; ++c)
        shownWidth += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
    EXPECT_EQ(shownWidth, grid->viewport()->width());
}

TEST_F(GridLayoutTest, MissingFileLeavesTheColumnsAsDefined) {
    // A ProfileFile for a path with no file restores nothing, so every place keeps its defined
    // column.
    grid->RestoreLayout(ProfileFile(IniPath()));
    for (int place = 0; place < kGridColumnCount; ++place)
        EXPECT_EQ(grid->FieldAtPlace(place), GridColumns()[std::size_t(place)].field);
}

TEST_F(ResultsGridTest, ColumnChooserListsTicksAndApplies) {
    TColumnForm form(grid.get());
    grid->FillColumnForm(form);
    // Keyword and url are not offered, and the last entry is a setting rather than a column.
    const std::vector<std::string> expected = {
        "Page",     "Position",      "LastPosition",
        "Change",   "Best Position", "LastPage",
        "BestPage", "ChangePage",    "Change since an earlier day"};
    ASSERT_EQ(std::size_t(form.ColumnCount()), expected.size());
    for (int i = 0; i < form.ColumnCount(); ++i) {
        EXPECT_EQ(form.Caption(i).toStdString(), expected[std::size_t(i)]);
        // The ticked entries are exactly the columns shown at first: Page, Position, Change and
        // Best Position.
        EXPECT_EQ(form.IsTicked(i), i == 0 || i == 1 || i == 3 || i == 4) << i;
    }
    EXPECT_EQ(form.windowTitle().toStdString(), "ColumnForm");
    // The chooser and its controls have fixed geometry, in pixels.
    EXPECT_EQ(form.size(), QSize(204, 201));
    EXPECT_EQ(form.ColumnsCheckListBox->geometry(), QRect(8, 8, 185, 153));
    EXPECT_EQ(form.OKButton->geometry(), QRect(40, 168, 75, 25));
    EXPECT_EQ(form.CancelButton->geometry(), QRect(120, 168, 75, 25));

    form.SetTicked(0, false); // Page
    form.SetTicked(6, true);  // BestPage
    // Applying hides and shows the columns and stretches the shown ones again to fill the width;
    // Keyword, which is not listed, stays shown.
    grid->ApplyColumnForm(form);
    EXPECT_FALSE(grid->IsColumnShown("Page"));
    EXPECT_TRUE(grid->IsColumnShown("BestPage"));
    EXPECT_TRUE(grid->IsColumnShown("Keyword"));
    int shownWidth = 0;
    for (int c = 0; c < kGridColumnCount; ++c)
        shownWidth += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
    EXPECT_EQ(shownWidth, grid->viewport()->width());
}

TEST_F(ResultsGridTest, TheChooserSwitchesTheChangeToAnEarlierDayAndTheLayoutKeepsIt) {
    int switched = 0;
    QObject::connect(grid.get(), &TResultsGrid::ChangeBasisChanged, [&] { ++switched; });
    TColumnForm form(grid.get());
    grid->FillColumnForm(form);
    // The last entry is the earlier-day setting.
    const int choice = form.ColumnCount() - 1;
    EXPECT_FALSE(form.IsTicked(choice));
    grid->ApplyColumnForm(form);
    EXPECT_EQ(switched, 0); // nothing changed, nothing rebuilt
    form.SetTicked(choice, true);
    grid->ApplyColumnForm(form);
    // Ticking it emits ChangeBasisChanged once and switches the change basis.
    EXPECT_EQ(switched, 1);
    EXPECT_TRUE(grid->ChangeSinceEarlierDay());
    EXPECT_TRUE(grid->IsColumnShown("ChangePosition")); // the choice is no column of its own

    QTemporaryDir dir;
    ProfileFile file(dir.filePath(QStringLiteral("set.ini")).toStdString());
    // SaveLayout stores the setting along with the columns.
    grid->SaveLayout(file);
    TResultsGrid next(tables.ResClientDataSet, tables.ResMinClientDataSet);
    // A new grid starts without the setting, and RestoreLayout brings it back.
    EXPECT_FALSE(next.ChangeSinceEarlierDay());
    next.RestoreLayout(file);
    EXPECT_TRUE(next.ChangeSinceEarlierDay());
}

TEST_F(ResultsGridTest, ColumnButtonClickAppliesOnOkOnly) {
    auto answer = [](bool ok) {
        // singleShot(0) fires inside the modal loop that ColumnButtonClick runs, so the form is
        // found as the active modal widget and answered. An ASSERT here only ends the lambda.
        QTimer::singleShot(0, [ok] {
            auto* form = qobject_cast<TColumnForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            form->SetTicked(2, true); // LastPosition
            (ok ? form->OKButton : form->CancelButton)->click();
        });
    };
    answer(false);
    grid->ColumnButtonClick(grid.get());
    // Cancel drops the tick, so LastPosition stays hidden.
    EXPECT_FALSE(grid->IsColumnShown("LastPosition"));
    answer(true);
    grid->ColumnButtonClick(grid.get());
    EXPECT_TRUE(grid->IsColumnShown("LastPosition"));
    // Once closed, the form is gone and not left as a child of the grid.
    EXPECT_TRUE(grid->findChildren<TColumnForm*>().isEmpty()); // released
}
