// The grid draws every cell itself (ResDBGridEhDrawColumnCell) and keeps "design" widths per
// column that are scaled to the viewport's width whenever it changes, so the visible columns
// always fill the grid; a column the user drags takes its width from the columns after it.
#include "view/ResultsGrid.h"

#include "platform/ProfileFile.h"
#include "view/ColumnForm.h"
#include "view/ColumnLayout.h"
#include "view/DarkenColor.h"
#include "view/GridColumns.h"
#include "view/ImageList.h"
#include "view/PairMarks.h"
#include "view/ResultsGridModel.h"
#include "widgets/PlainToolTip.h"

#include <QFontDatabase>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
#include <qdrawutil.h>

namespace quorvia {

namespace {

// Width given to a column whose initialWidth is not positive.
constexpr int kDefaultColumnWidth = 64;
constexpr int kTextMargin = 2;
// Space left of a Keyword cell's text on result rows, before any warning mark.
constexpr int kKeywordIndent = 10;
// Left offset of the rise or fall picture in a ChangePosition cell.
constexpr int kChangePictureLeft = 2;
// Smallest section width the header allows, and the floor for columns that give up width to a
// dragged one.
constexpr int kMinColumnWidth = 8;
constexpr int kMarkWidth = kImageSize + 2; // the warning picture of an unchecked pair and a gap
// Text colour of a url cell holding no '/', on a light base and on a dark base.
const QColor kNotALinkColour(128, 0, 0);
const QColor kNotALinkColourOnDark(255, 150, 150);
// Row separator on a light base; a dark base uses a shade of its own colour instead.
const QColor kRowLineColour(192, 192, 192);

// An 11-pixel plain system font. The grid keeps two copies, and the constructor makes the title
// copy underlined.
QFont SansFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    return font;
}

// Alpha is dropped, since ShadeColor works on the three colour components only.
RgbColor Rgb(const QColor& colour) {
    return {std::uint8_t(colour.red()), std::uint8_t(colour.green()), std::uint8_t(colour.blue())};
}

QColor Shade(const QColor& colour, int percent) {
    const RgbColor shade = ShadeColor(Rgb(colour), percent);
    return QColor(shade.red, shade.green, shade.blue);
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A monostate Value is a null field; a null url marks an engine row rather than a result row.
bool IsNull(const Value& value) {
    return std::holds_alternative<std::monostate>(value);
}

} // namespace

// Hands every cell to the grid's drawing handler.
class TResultsGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TResultsGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    // option.state carries the selection, so the handler paints selected rows in highlight
    // colours.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        grid_.ResDBGridEhDrawColumnCell(*painter, option.rect, index.row(), index.column(),
                                        option.state.testFlag(QStyle::State_Selected));
    }

private:
    TResultsGrid& grid_;
};

// Three-dimensional title cells showing the title pictures, which carry the captions.
class TResultsGrid::Header : public QHeaderView {
public:
    explicit Header(TResultsGrid& grid) : QHeaderView(Qt::Horizontal, &grid), grid_(grid) {}

    // Height is the taller of the first title picture and the title font's line, plus 6. With a
    // 16-tall picture and a 13-pixel line, that is 22. All title pictures share one size, so the
    // first stands for all.
    QSize sizeHint() const override {
        QSize size = QHeaderView::sizeHint();
        const int pictureHeight =
            grid_.TitleImageList().isEmpty()
                ? 0
                : int(grid_.TitleImageList().front().deviceIndependentSize().height());
        size.setHeight(std::max(pictureHeight, QFontMetrics(grid_.ColumnFont()).height()) + 6);
        return size;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
        // Classic raised title cells in the button-face colour the title pictures are filled
        // with, so a picture sits seamlessly in its cell.
        painter->fillRect(rect, palette().color(QPalette::Button));
        qDrawShadePanel(painter, rect, palette(), false, 1);

        painter->save();
        const QRect inside = rect.adjusted(1, 1, -1, -1);
        // Clipping to the inside of the 1-pixel panel border keeps a wide picture from drawing
        // over it.
        painter->setClipRect(inside);
        // The index is -1 for a column not shown at start, whose caption is then drawn as text.
        const int picture = grid_.TitlePictureIndex(logical);
        if (picture >= 0) {
            const QImage& image = grid_.TitleImageList()[picture];
            const int height = int(image.deviceIndependentSize().height());
            // The picture is left-aligned 1 pixel in and centred vertically, in device-independent
            // units.
            painter->drawImage(inside.left() + 1, inside.top() + (inside.height() - height) / 2,
                               image);
        } else {
            painter->setFont(grid_.ColumnFont());
            painter->setPen(palette().color(QPalette::ButtonText));
            painter->drawText(inside.adjusted(kTextMargin, 0, -kTextMargin, 0),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              ToQString(GridColumns()[std::size_t(logical)].caption));
        }
        painter->restore();
    }

    // A title cut off shows its whole caption as a tooltip.
    bool viewportEvent(QEvent* event) override {
        if (event->type() != QEvent::ToolTip)
            return QHeaderView::viewportEvent(event);
        const auto* help = static_cast<QHelpEvent*>(event);
        const int logical = logicalIndexAt(help->pos());
        if (logical >= 0 && grid_.IsTitleCut(logical))
            QToolTip::showText(help->globalPos(),
                               ToQString(GridColumns()[std::size_t(logical)].caption), this);
        else
            QToolTip::hideText();
        // Returning true for every tooltip event keeps the base header from showing its own.
        return true;
    }

private:
    TResultsGrid& grid_;
};

TResultsGrid::TResultsGrid(TClientDataSet& results, TClientDataSet& widths, QWidget* parent)
    : QTableView(parent), results_(results), widths_(widths),
      model_(new TResultsGridModel(results, this)), columnFont_(SansFont()), gridFont_(SansFont()) {
    setObjectName(QStringLiteral("ResDBGridEh"));
    // gridFont_ is used only for title captions, which are drawn underlined; cells use
    // columnFont_.
    gridFont_.setUnderline(true);
    setFont(columnFont_);

    auto* header = new Header(*this);
    setHorizontalHeader(header);
    setModel(model_);
    setItemDelegate(new Delegate(*this));

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setMouseTracking(true);
    // There is no horizontal scroll bar because FitColumns always fits the visible columns to the
    // viewport's width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalScrollBar()->setTracking(true);
    verticalHeader()->hide();
    // Rows have a fixed height of the font's line plus 4, and painting takes the bottom pixel for
    // the row line.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(QFontMetrics(columnFont_).height() + 4);

    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(kMinColumnWidth);

    const auto& columns = GridColumns();
    // Design widths are indexed by logical column and start from each column's initialWidth.
    // Columns not shown at start keep theirs for when they are shown.
    for (int c = 0; c < kGridColumnCount; ++c) {
        const GridColumn& column = columns[std::size_t(c)];
        designWidths_.push_back(column.initialWidth > 0 ? column.initialWidth
                                                        : kDefaultColumnWidth);
        header->resizeSection(c, designWidths_.back());
        header->setSectionHidden(c, !column.shownAtStart);
    }
    // Built once the sections exist; updateGeometry then has the header ask sizeHint again for the
    // pictures' height.
    BuildTitlePictures();
    header->updateGeometry();

    // Connected only after the initial sizing, so those resizes are not taken as user drags.
    connect(header, &QHeaderView::sectionResized, this, &TResultsGrid::SectionResizedByUser);
    connect(model_, &TResultsGridModel::CurrentRowMoved, this, &TResultsGrid::FollowTableRow);
    // If the table already has a current record, the grid starts on its row.
    if (results_.RecNo() >= 0)
        FollowTableRow(results_.RecNo());
}

TResultsGrid::~TResultsGrid() = default;

// The source is called while each result row is painted, to shade rows of the current engine. The
// update picks up a new source at once.
void TResultsGrid::SetCurrentEngineSource(std::function<std::string()> currentEngine) {
    currentEngine_ = std::move(currentEngine);
    viewport()->update();
}

// The marks are not owned. Null turns off warning marks and failure hints.
void TResultsGrid::SetPairMarks(const TPairMarks* marks) {
    marks_ = marks;
    viewport()->update();
}

// Returns null for engine rows and out-of-range rows. Otherwise the failure text belongs to the
// marks and is looked up by site, engine and keyword.
const std::string* TResultsGrid::RowFailure(int row) const {
    if (!marks_ || row < 0 || row >= results_.RecordCount() ||
        IsNull(results_.ValueAt(row, results_.FindFieldIndex("url"))))
        return nullptr;
    return marks_->Failure(results_.TextAt(row, results_.FindFieldIndex("SiteName")),
                           results_.TextAt(row, results_.FindFieldIndex("SENAME")),
                           results_.TextAt(row, results_.FindFieldIndex("Keyword")));
}

void TResultsGrid::SetEmptyText(const QString& text) {
    // An unchanged text costs no repaint.
    if (text == emptyText_)
        return;
    emptyText_ = text;
    viewport()->update();
}

void TResultsGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // The text is painted only over an empty grid, on top of what the view drew.
    if (emptyText_.isEmpty() || model_->rowCount() > 0)
        return;
    QPainter painter(viewport());
    QFont font = columnFont_;
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QRect area = viewport()->rect().adjusted(16, 16, -16, -16);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, emptyText_);
}

int TResultsGrid::NumberTextWidth(std::string_view text) const {
    return QFontMetrics(columnFont_).horizontalAdvance(ToQString(text));
}

// All title pictures get one size: the widest start-column caption plus the picture and 4 pixels,
// and at least kImageSize tall. A 60-pixel caption gives 76-wide pictures.
void TResultsGrid::BuildTitlePictures() {
    const QFontMetrics metrics(gridFont_);
    const auto& columns = GridColumns();
    int widest = 0;
    for (const GridColumn& column : columns)
        if (column.shownAtStart)
            widest = std::max(widest, metrics.horizontalAdvance(ToQString(column.caption)));
    const QSize size(widest + kImageSize + 4,
                     std::max(kImageSize, metrics.size(0, QStringLiteral("W")).height()));

    // Every column starts without a picture. Each column shown at start then takes the next
    // picture from kPictureFirstTitle on, in GridColumns order.
    titlePictureIndex_.assign(std::size_t(kGridColumnCount), -1);
    int picture = kPictureFirstTitle;
    for (int c = 0; c < kGridColumnCount; ++c) {
        const GridColumn& column = columns[std::size_t(c)];
        if (!column.shownAtStart)
            continue;
        QImage image = ScreenImage(size);
        // Filled with the button colour the header paints, so the picture blends into its cell.
        image.fill(palette().color(QPalette::Button));
        QPainter painter(&image);
        painter.drawImage(2, (size.height() - kImageSize) / 2 + 1,
                          ImageList(IsDarkColor(Rgb(palette().color(QPalette::Button))))[picture]);
        painter.setFont(gridFont_);
        painter.setPen(palette().color(QPalette::WindowText));
        // The caption starts 16 pixels in: 2 before the 12-pixel picture and 2 after it.
        // IsTitleCut counts the same 16.
        painter.drawText(QRect(QPoint(16, 0), size), Qt::AlignLeft | Qt::AlignTop,
                         ToQString(column.caption));
        // This is an index into titleImages_, not into ImageList.
        titlePictureIndex_[std::size_t(c)] = int(titleImages_.size());
        titleImages_.push_back(image);
        ++picture;
    }
}

// Lays out the visible columns in visual order, scaling their design widths to the viewport's
// width. Design widths are read here, never written, so repeated fits do not drift.
void TResultsGrid::FitColumns() {
    QHeaderView* header = horizontalHeader();
    std::vector<int> visible;
    for (int place = 0; place < kGridColumnCount; ++place)
        if (const int c = header->logicalIndex(place); !header->isSectionHidden(c))
            visible.push_back(c);
    const int available = viewport()->width();
    long long total = 0;
    for (int c : visible)
        total += designWidths_[std::size_t(c)];
    // Nothing is fitted when no column is visible or the viewport has no width.
    if (visible.empty() || total <= 0 || available <= 0)
        return;

    // fitting_ makes SectionResizedByUser ignore the resizes made here.
    fitting_ = true;
    long long designSoFar = 0;
    int placedSoFar = 0;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const int c = visible[i];
        designSoFar += designWidths_[std::size_t(c)];
        // Rounding the running total keeps the sum exact without drifting to one column.
        const int end = i + 1 == visible.size() ? available : int(designSoFar * available / total);
        // Each column gets at least 1 pixel, even when rounding would leave it none.
        const int width = std::max(1, end - placedSoFar);
        header->resizeSection(c, width);
        placedSoFar += width;
    }
    fitting_ = false;
}

// Keeps the dragged column's new width as given and rescales the visible columns after it to share
// what is left of the viewport. The columns before it keep their widths.
void TResultsGrid::SectionResizedByUser(int logical, int, int) {
    QHeaderView* header = horizontalHeader();
    // Resizes made by FitColumns or RestoreLayout are ignored, and so are hidden sections.
    if (fitting_ || header->isSectionHidden(logical))
        return;
    std::vector<int> before, after;
    bool passed = false;
    for (int place = 0; place < kGridColumnCount; ++place) {
        const int c = header->logicalIndex(place);
        if (header->isSectionHidden(c))
            continue;
        // Every visible column's current width becomes its design width. The dragged column lands
        // in before, because passed is set only after it is pushed.
        designWidths_[std::size_t(c)] = header->sectionSize(c);
        (passed ? after : before).push_back(c);
        if (c == logical)
            passed = true;
    }
    if (!after.empty()) {
        int used = 0;
        for (int c : before)
            used += header->sectionSize(c);
        // With a 300-pixel viewport, three 100-wide columns and the first dragged to 160, rest is
        // 140 and the other two become 100 * 140 / 200 = 70 each. rest never drops below 8 per
        // following column.
        const int rest = std::max(viewport()->width() - used, kMinColumnWidth * int(after.size()));
        long long afterTotal = 0;
        for (int c : after)
            afterTotal += designWidths_[std::size_t(c)];
        for (int c : after)
            designWidths_[std::size_t(c)] =
                std::max(kMinColumnWidth,
                         int(designWidths_[std::size_t(c)] * rest / std::max(1LL, afterTotal)));
    }
    // When the last visible column is dragged, after is empty and this fit scales all columns back
    // to the viewport's width.
    FitColumns();
}

bool TResultsGrid::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize: {
        // The base view handles the resize first, so the viewport reports its new width to
        // FitColumns.
        const bool handled = QTableView::viewportEvent(event);
        FitColumns();
        return handled;
    }
    case QEvent::ToolTip: {
        // Only cut-off texts get the delayed tooltip; otherwise the date hint stays.
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && IsTextCut(index))
            ShowPlainToolTip(help->globalPos(), index.data().toString(), viewport(),
                             visualRect(index));
        // The event is consumed even when no tooltip is shown, so the view's own tooltip never
        // appears.
        return true;
    }
    default:
        return QTableView::viewportEvent(event);
    }
}

bool TResultsGrid::IsTitleCut(int column) const {
    // A title picture holds its caption 16 pixels in; a title without one has the text margin.
    const int lead = TitlePictureIndex(column) >= 0 ? 1 + 16 : kTextMargin;
    const int needed = lead + QFontMetrics(gridFont_).horizontalAdvance(
                                  ToQString(GridColumns()[std::size_t(column)].caption));
    // 2 is taken off for the panel's border pixels, as in paintSection.
    return horizontalHeader()->sectionSize(column) - 2 < needed;
}

bool TResultsGrid::IsTextCut(const QModelIndex& index) const {
    const std::string_view field = GridColumns()[std::size_t(index.column())].field;
    // Only Keyword and url texts are checked for cutting.
    if (field != "Keyword" && field != "url")
        return false;
    const bool engineRow = IsNull(results_.ValueAt(index.row(), results_.FindFieldIndex("url")));
    QFont font = columnFont_;
    // Engine rows are drawn bold, so they are measured bold.
    font.setBold(engineRow);
    // The indent and warning mark match the drawing in ResDBGridEhDrawColumnCell. A result row
    // with a failure has 10 + 14 pixels before its text.
    const int indent = (!engineRow && field == "Keyword")
                           ? kKeywordIndent + (RowFailure(index.row()) ? kMarkWidth : 0)
                           : 0;
    const int needed =
        QFontMetrics(font).horizontalAdvance(index.data().toString()) + indent + 2 * kTextMargin;
    return needed > columnWidth(index.column());
}

// Gives nullopt when the field has no width field at all. Gives 0 when the widths table lacks that
// field, has no record, or holds no integer there. Only the first record of widths_ is read.
std::optional<int> TResultsGrid::StoredWidth(std::string_view field) const {
    const std::optional<std::string> widthField = WidthFieldName(field);
    if (!widthField)
        return std::nullopt;
    const int index = widths_.FindFieldIndex(*widthField);
    if (index < 0 || widths_.RecordCount() == 0)
        return 0;
    const Value& value = widths_.ValueAt(0, index);
    return std::holds_alternative<std::int32_t>(value) ? std::get<std::int32_t>(value) : 0;
}

void TResultsGrid::ResDBGridEhDrawColumnCell(QPainter& painter, const QRect& rect, int row,
                                             int column, bool selected) const {
    // A row past the table's records is left unpainted.
    if (row >= results_.RecordCount())
        return;
    const QPalette& colours = palette();
    const std::string_view field = GridColumns()[std::size_t(column)].field;
    const int fieldIndex = model_->FieldIndex(column);
    const QRect cell = rect.adjusted(0, 0, 0, -1); // the bottom pixel is the row line

    // The colours the grid gives the cell; a selected row keeps the selection colours, so
    // its text never vanishes on a shade. A dark palette gets lighter shades and inks.
    const QColor window = colours.color(QPalette::Base);
    const bool dark = IsDarkColor(Rgb(window));

    painter.save();
    // The row line is a 12 percent lighter shade on a dark base and a fixed grey on a light one.
    painter.setPen(dark ? Shade(window, 12) : kRowLineColour);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.setClipRect(cell);

    QColor background = selected ? colours.color(QPalette::Highlight) : window;
    QColor textColour =
        selected ? colours.color(QPalette::HighlightedText) : colours.color(QPalette::Text);
    QFont font = columnFont_;
    // A column with no field index draws empty text.
    const QString text = fieldIndex >= 0 ? ToQString(results_.TextAt(row, fieldIndex)) : QString();
    auto drawStandard = [&](const QRect& textRect) {
        painter.fillRect(textRect, background);
        painter.setFont(font);
        painter.setPen(textColour);
        painter.drawText(textRect.adjusted(kTextMargin, 0, -kTextMargin, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    };

    const std::string url = results_.TextAt(row, results_.FindFieldIndex("url"));
    // A null url marks an engine row, drawn in bold text on a 7 percent shade; on a white base
    // that shade is (237, 237, 237).
    if (IsNull(results_.ValueAt(row, results_.FindFieldIndex("url")))) {
        if (!selected)
            background = Shade(window, 7);
        font.setBold(true);
        drawStandard(cell);
    } else {
        QRect textRect = cell;
        const std::string engine = results_.TextAt(row, results_.FindFieldIndex("SENAME"));
        // Result rows of the current engine get a 3 percent shade, (247, 247, 247) on a white
        // base. currentEngine_ is called once per cell painted.
        if (!selected && currentEngine_ && engine == currentEngine_())
            background = Shade(window, 3);
        if (field == "url") {
            // A url with no '/' is not drawn as a link. One with a '/' is underlined in the link
            // colour, the same test IsPageLink makes.
            if (url.find('/') == std::string::npos) {
                if (!selected)
                    textColour = dark ? kNotALinkColourOnDark : kNotALinkColour;
            } else {
                font.setUnderline(true);
                if (!selected)
                    textColour = colours.color(QPalette::Link);
            }
        }
        if (field == "Keyword") {
            textRect.setLeft(cell.left() + kKeywordIndent);
            // The whole cell is filled first, because drawStandard fills only textRect, which
            // starts 10 pixels in.
            painter.fillRect(cell, background);
            if (RowFailure(row)) {
                const QPixmap mark =
                    style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(kImageSize);
                // The warning mark sits at the indent, centred vertically, and pushes the text
                // right by kMarkWidth.
                painter.drawPixmap(QRect(textRect.left(),
                                         cell.top() + (cell.height() - kImageSize) / 2, kImageSize,
                                         kImageSize),
                                   mark);
                textRect.setLeft(textRect.left() + kMarkWidth);
            }
        }
        // The text's left edge is the cell's left plus NumberTextOffset of the stored widest width
        // and this text's width; with no width field, the text's own width stands in. Null numbers
        // fall through to plain left-aligned drawing.
        if (IsNumberColumn(field) && !IsNull(results_.ValueAt(row, fieldIndex))) {
            const int measured = NumberTextWidth(text.toStdString());
            const int widest = StoredWidth(field).value_or(measured);
            textRect.setLeft(cell.left() + NumberTextOffset(widest, measured));
            painter.fillRect(cell, background);
        }
        drawStandard(textRect);
        // The rise picture is drawn for a positive change and the fall picture for a negative one,
        // over the cell's left side after the text. Zero or a non-integer value draws none.
        if (field == "ChangePosition") {
            const Value& change = results_.ValueAt(row, fieldIndex);
            const int value =
                std::holds_alternative<std::int32_t>(change) ? std::get<std::int32_t>(change) : 0;
            if (value != 0)
                painter.drawImage(cell.left() + kChangePictureLeft, cell.top(),
                                  ImageList(dark)[value > 0 ? kPictureRise : kPictureFall]);
        }
    }
    painter.restore();
}

// Added as a line to the hover hint of a page link cell.
const char* const TResultsGrid::PageLinkHint =
    "Double-click or Ctrl+click to open the page in your browser";

// A page link is a non-null url cell containing '/', the same rule that underlines it when drawn.
bool TResultsGrid::IsPageLink(const QModelIndex& index) const {
    if (!index.isValid() || GridColumns()[std::size_t(index.column())].field != "url" ||
        index.row() >= results_.RecordCount())
        return false;
    const int urlField = results_.FindFieldIndex("url");
    return !IsNull(results_.ValueAt(index.row(), urlField)) &&
           results_.TextAt(index.row(), urlField).find('/') != std::string::npos;
}

void TResultsGrid::mouseReleaseEvent(QMouseEvent* event) {
    // The base view handles the release first, so the selection has moved before the signal is
    // sent.
    QTableView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // Ctrl with the left button opens the link; a plain click only selects.
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) &&
        IsPageLink(index))
        emit PageLinkActivated(index.row());
}

void TResultsGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A page link opens its page and nothing else; the grid's own double-click (the History
    // window) belongs to the other cells.
    if (event->button() == Qt::LeftButton && IsPageLink(index)) {
        emit PageLinkActivated(index.row());
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TResultsGrid::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    ResDBGridEhMouseMove(event->position().toPoint());
}

void TResultsGrid::ResDBGridEhMouseMove(const QPoint& position) {
    // Cells are named as the grid counts them: row 0 is the title row, so LastHintCell
    // starts on the first title cell.
    const int row = rowAt(position.y());
    const int logical = columnAt(position.x());
    // The column is the visual place, and the row is shifted by one for the title row. -1 marks a
    // position outside the cells.
    const GridCell cell{logical < 0 ? -1 : horizontalHeader()->visualIndex(logical),
                        row < 0 ? -1 : row + 1};
    // Moving within one cell leaves the shown tip as it is.
    if (cell == lastHintCell_)
        return;
    hint_.clear();
    // Off the cells the tip is hidden, and lastHintCell_ is left as it was.
    if (cell.column < 0 || cell.row < 0) {
        QToolTip::hideText();
        return;
    }

    // The hovered row is read where it stands: the table's current record, its controls and
    // so CurrentEngine stay untouched.
    const std::string* failure = nullptr;
    if (row < results_.RecordCount()) {
        const std::string_view field = GridColumns()[std::size_t(logical)].field;
        // HintDateField names the date field behind the column. A non-date value there adds no
        // date line.
        const Value& date = results_.ValueAt(row, results_.FindFieldIndex(HintDateField(field)));
        if (std::holds_alternative<Date>(date))
            hint_ = QString::fromStdString(quorvia::HintText(std::get<Date>(date)));
        if (IsPageLink(model_->index(row, logical)))
            hint_ += (hint_.isEmpty() ? QString() : QStringLiteral("\n")) +
                     QString::fromUtf8(PageLinkHint);
        // Failures are hinted only over Keyword cells, where their mark is drawn.
        failure = field == "Keyword" ? RowFailure(row) : nullptr;
        if (failure)
            hint_ += (hint_.isEmpty() ? QString() : QStringLiteral("\n")) +
                     QStringLiteral("Not checked in the last scan: ") +
                     QString::fromStdString(*failure);
    }
    // The shown tip is replaced in place, never hidden first: hiding only starts the tip's
    // delayed hide, and showing the same text again would not stop it, so equal hints of two
    // neighbouring cells would vanish. The cell's rectangle makes even an equal text move to
    // the pointer; a log line, often long, is wrapped.
    if (hint_.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(viewport()->mapToGlobal(position),
                           failure ? Qt::convertFromPlainText(hint_) : hint_, viewport(),
                           visualRect(model_->index(row, logical)));
    lastHintCell_ = cell;
}

void TResultsGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The table moves only when its controls are on, the row differs and exists, and the table is
    // browsing. A selection change during an edit therefore leaves the record in place, and a move
    // started by FollowTableRow stops here because the row already matches.
    if (current.isValid() && !results_.ControlsDisabled() && current.row() != results_.RecNo() &&
        current.row() < results_.RecordCount() && results_.State() == TableState::Browse)
        results_.MoveTo(current.row());
}

// Runs on the model's CurrentRowMoved. The check on the current index avoids selecting again a row
// that is already current.
void TResultsGrid::FollowTableRow(int row) {
    if (row < 0 || row >= model_->rowCount())
        return;
    if (currentIndex().isValid() && currentIndex().row() == row)
        return;
    // The current column is kept; without one, the first visual column's logical index is used.
    const int column =
        currentIndex().isValid() ? currentIndex().column() : horizontalHeader()->logicalIndex(0);
    selectionModel()->setCurrentIndex(model_->index(row, column),
                                      QItemSelectionModel::ClearAndSelect |
                                          QItemSelectionModel::Rows);
}

// place is a visual position, mapped to a logical column before its field is looked up.
std::string_view TResultsGrid::FieldAtPlace(int place) const {
    return GridColumns()[std::size_t(horizontalHeader()->logicalIndex(place))].field;
}

bool TResultsGrid::IsColumnShown(std::string_view field) const {
    return !horizontalHeader()->isSectionHidden(GridColumnIndex(field));
}

void TResultsGrid::SetColumnShown(std::string_view field, bool shown) {
    // Hiding or showing a column refits the rest to the viewport.
    horizontalHeader()->setSectionHidden(GridColumnIndex(field), !shown);
    FitColumns();
}

namespace {

constexpr std::string_view kEarlierDayKey = "ChangeSinceEarlierDay";

} // namespace

const char* const TResultsGrid::kEarlierDayChoice = "Change since an earlier day";

// Saves the earlier-day choice as '1' or '0'. For each column, keyed by its field, it saves the
// visual place, the shown state and the width.
void TResultsGrid::SaveLayout(ProfileFile& file) const {
    file.WriteString(kGridLayoutSection, kEarlierDayKey, changeSinceEarlierDay_ ? "1" : "0");
    const QHeaderView* header = horizontalHeader();
    for (int c = 0; c < kGridColumnCount; ++c) {
        ColumnLayoutEntry entry;
        entry.place = header->visualIndex(c);
        entry.shown = !header->isSectionHidden(c);
        // Qt reports size 0 for a hidden section, so its design width is saved instead.
        entry.width = entry.shown ? header->sectionSize(c) : designWidths_[std::size_t(c)];
        file.WriteString(kGridLayoutSection, ColumnLayoutKey(GridColumns()[std::size_t(c)].field),
                         FormatColumnLayout(entry));
    }
}

// Reads the width and wanted place of each column in its current visual order. It then moves the
// sections once into the order OrderByWantedPlaces gives, and refits.
void TResultsGrid::RestoreLayout(const ProfileFile& file) {
    changeSinceEarlierDay_ = file.ReadString(kGridLayoutSection, kEarlierDayKey, "0") == "1";
    QHeaderView* header = horizontalHeader();
    std::vector<int> logicalAtPlace(kGridColumnCount);
    std::vector<int> wanted(kGridColumnCount);
    for (int place = 0; place < kGridColumnCount; ++place) {
        const int c = header->logicalIndex(place);
        logicalAtPlace[std::size_t(place)] = c;
        wanted[std::size_t(place)] = place;
        // A column with no stored entry keeps its current place and width.
        const StoredColumnLayout stored = ParseColumnLayout(file.ReadString(
            kGridLayoutSection, ColumnLayoutKey(GridColumns()[std::size_t(c)].field), ""));
        // Zero or negative stored widths are ignored.
        if (stored.width && *stored.width > 0) {
            designWidths_[std::size_t(c)] = *stored.width;
            // Until the grid has a width to fill, its columns show the stored widths.
            fitting_ = true;
            header->resizeSection(c, *stored.width);
            fitting_ = false;
        }
        if (stored.place)
            wanted[std::size_t(place)] = *stored.place;
    }
    // fitting_ stays set while the sections move, so any resize reported during the moves is not
    // taken as a user drag.
    fitting_ = true;
    const std::vector<int> order = OrderByWantedPlaces(wanted);
    for (int place = 0; place < kGridColumnCount; ++place)
        header->moveSection(
            header->visualIndex(logicalAtPlace[std::size_t(order[std::size_t(place)])]), place);
    fitting_ = false;
    FitColumns();
}

// Every column except Keyword and url, in visual order; item i of the column form is offered[i].
std::vector<int> TResultsGrid::OfferedColumns() const {
    std::vector<int> offered;
    for (int place = 0; place < kGridColumnCount; ++place) {
        const int c = horizontalHeader()->logicalIndex(place);
        const std::string_view field = GridColumns()[std::size_t(c)].field;
        if (field != "Keyword" && field != "url")
            offered.push_back(c);
    }
    return offered;
}

void TResultsGrid::FillColumnForm(TColumnForm& form) const {
    for (int c : OfferedColumns())
        form.AddColumn(ToQString(GridColumns()[std::size_t(c)].caption),
                       !horizontalHeader()->isSectionHidden(c));
    // The earlier-day choice is the item after the columns, at index offered.size().
    form.AddColumn(QString::fromUtf8(kEarlierDayChoice), changeSinceEarlierDay_);
}

void TResultsGrid::ApplyColumnForm(const TColumnForm& form) {
    const std::vector<int> offered = OfferedColumns();
    // Items pair with offered by index, both in the order FillColumnForm used.
    for (int item = 0; item < form.ColumnCount() && item < int(offered.size()); ++item)
        horizontalHeader()->setSectionHidden(offered[std::size_t(item)], !form.IsTicked(item));
    FitColumns();
    if (const int choice = int(offered.size());
        choice < form.ColumnCount() && form.IsTicked(choice) != changeSinceEarlierDay_) {
        changeSinceEarlierDay_ = form.IsTicked(choice);
        emit ChangeBasisChanged();
    }
}

void TResultsGrid::ColumnButtonClick(QWidget* owner) {
    TColumnForm form(owner);
    FillColumnForm(form);
    // Nothing changes when the form is cancelled.
    if (form.exec() == QDialog::Accepted)
        ApplyColumnForm(form);
}

} // namespace quorvia
