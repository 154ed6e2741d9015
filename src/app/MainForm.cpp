/*
 * Builds the main window of the rank checker: actions and menus, a banner strip with clickable
 * pictures and three clip players, an input strip with the site box, four keyword boxes, the scan
 * button and eight depth buttons, a splitter of the engine check list and the results grid over a
 * hidden log, and a status bar of text and gauge. The constructor makes all of it top to bottom,
 * then registers the keyword view as an observer of the keyword table and calls FormCreate, so
 * every widget exists before data arrives. The minimum size is kept within the screen, and the
 * gauge and banner are placed again whenever the window, the banner panel or the status bar is
 * resized.
 */
#include "app/MainForm.h"

#include "app/AnimationFiles.h"
#include "app/Pictures.h"
#include "app/ShellOpen.h"
#include "app/UserFilesSave.h"
#include "engine/EngineTable.h"
#include "engine/PageCache.h"
#include "net/PageFetcher.h"
#include "platform/CommaText.h"
#include "platform/ProfileFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Text.h"
#include "settings/ConnectionSettings.h"
#include "store/UserTableFile.h"
#include "view/ResultsGrid.h"
#include "widgets/MessageBoxes.h"
#include "widgets/RadioGroupKeys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <exception>
#include <filesystem>

namespace quorvia {

namespace {

// 750 by 550 is the starting size and also the largest minimum size; on smaller screens the
// minimum is lowered to fit.
constexpr int DesignWidth = 750;
constexpr int DesignHeight = 550;
constexpr int BannerStripHeight = 64;
constexpr int InputStripHeight = 121;
constexpr int EngineColumnWidth = 201;
constexpr int EngineColumnMinWidth = 161;
constexpr int GaugeWidth = 100;

// Shared tooltip of the depth label and of every depth button.
const char* const DepthHint = "If you decide to take a deep scan (more than 100 search results), "
                              "it may take you a lot of time depending on your connection";

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// The frame style is shape combined with shadow; the default NoFrame draws no frame at all.
QFrame* MakePanel(QWidget* parent, const char* name, QFrame::Shape shape = QFrame::NoFrame,
                  QFrame::Shadow shadow = QFrame::Plain) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(Q(name));
    panel->setFrameStyle(shape | shadow);
    return panel;
}

// Returns the widget with its own type, so a call can name a freshly made widget and still be
// assigned or used as that type.
template <class Widget> Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(Q(name));
    return widget;
}

QToolButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = Named(new QToolButton(parent), name);
    button->setText(Q(caption));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// A drop-down list that opens below its box, as a list of at most its maximum count of rows
// with a scroll bar, where the style would open a menu of every entry over the box.
class TListPopupStyle : public QProxyStyle {
public:
    // Answering 0 for SH_ComboBox_Popup makes Qt open a plain list view below the box, where
    // setMaxVisibleItems limits the rows and adds a scroll bar.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

// The widget takes the picture's size and paints it at 0,0 without scaling.
TPictureBox::TPictureBox(QWidget* parent, QImage picture)
    : QWidget(parent), picture_(std::move(picture)) {
    resize(picture_.size());
}

void TPictureBox::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, picture_);
}

// ---------------------------------------------------------------------------------------------
// Construction: the layout of the window, top to bottom.

TMainForm::TMainForm() {
    setObjectName(Q("MainForm"));
    setWindowTitle(Q(Caption));
    // The font is set on the window before any child is made, so every child starts with 11-pixel
    // DejaVu Sans.
    QFont font(Q("DejaVu Sans"));
    font.setPixelSize(11);
    setFont(font);
    // The minimum size is fitted before the resize, so the starting size never has to exceed the
    // screen's available area.
    FitMinimumSize();
    resize(DesignWidth, DesignHeight);

    // Actions come first because the menus and the scan button in the input strip use them.
    CreateActions();
    CreateMenus();

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(CreateBannerStrip());
    column->addWidget(CreateInputStrip());

    LogSplitter = Named(new QSplitter(Qt::Vertical, central), "LogSplitter");
    LogSplitter->setHandleWidth(SplitterWidth);
    LogSplitter->setChildrenCollapsible(false);
    MiddleSplitter = Named(new QSplitter(Qt::Horizontal, LogSplitter), "MiddleSplitter");
    MiddleSplitter->setChildrenCollapsible(false);
    MiddleSplitter->addWidget(CreateEngineColumn());
    MiddleSplitter->addWidget(CreateGridArea());
    MiddleSplitter->setStretchFactor(0, 0);
    MiddleSplitter->setStretchFactor(1, 1);
    // The engine column starts at 201 pixels and the grid at 549; with stretch factor 0 the column
    // keeps its width when the window grows.
    MiddleSplitter->setSizes({EngineColumnWidth, DesignWidth - EngineColumnWidth});
    LogSplitter->addWidget(MiddleSplitter);

    LogRichEdit = Named(new QPlainTextEdit(LogSplitter), "LogRichEdit");
    LogRichEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    LogRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LogRichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LogRichEdit->setToolTip(Q("All errors you have encountered are displayed here"));
    LogRichEdit->setMinimumHeight(30);
    LogSplitter->addWidget(LogRichEdit);
    LogSplitter->setStretchFactor(0, 1);
    LogSplitter->setStretchFactor(1, 0);
    // Handle 1 sits between the middle splitter and the log; it is hidden with the log so no drag
    // bar shows while the log is hidden.
    SanSplitter = Named(LogSplitter->handle(1), "SanSplitter");
    LogRichEdit->hide();
    SanSplitter->hide();
    column->addWidget(LogSplitter, 1);
    column->addWidget(CreateStatusBar());
    setCentralWidget(central);

    // Registering the observer before FormCreate lets keywords loaded there reach the keyword
    // view.
    Tables.WordClientDataSet.AddObserver(&keywordView_);
    FormCreate();
}

void TMainForm::CreateActions() {
    // Each action is owned by the window and named so it can be found by object name.
    const auto make = [this](const char* name, const char* caption) {
        auto* action = new QAction(Q(caption), this);
        action->setObjectName(Q(name));
        return action;
    };
    CheckUpdateAction = make("CheckUpdateAction", "&Get updates");
    SettingsAction = make("SettingsAction", "Se&ttings...");
    ExportAction = make("ExportAction", "&Export...");
    ShowHistoryAction = make("ShowHistoryAction", "Show history");
    ExitAction = make("ExitAction", "E&xit");
    SupportAction = make("SupportAction", "&Get support");
    HelpAction = make("HelpAction", "&Help topics");
    DistributionAction = make("DistributionAction", "Program distribution");
    AboutAction = make("AboutAction", "&About...");
    CheckRankAction = make("CheckRankAction", "Check My Rankings");
    CheckRankAction->setIcon(QIcon(QPixmap::fromImage(Pictures::ScanButtonPicture())));
    CheckAllSitesAction = make("CheckAllSitesAction", "Check all sites");
    CheckAllSitesAction->setToolTip(Q("Checks the keywords of every site with the ticked engines"));
    StopAction = make("StopAction", "Stop scanning");
    StopAction->setIcon(QIcon(QPixmap::fromImage(Pictures::StopButtonPicture())));

    connect(CheckUpdateAction, &QAction::triggered, this, &TMainForm::CheckUpdateActionExecute);
    connect(SettingsAction, &QAction::triggered, this, &TMainForm::SettingsActionExecute);
    connect(ExportAction, &QAction::triggered, this, &TMainForm::ExportActionExecute);
    connect(ExitAction, &QAction::triggered, this, &TMainForm::ExitActionExecute);
    connect(SupportAction, &QAction::triggered, this, &TMainForm::SupportActionExecute);
    connect(HelpAction, &QAction::triggered, this, &TMainForm::HelpActionExecute);
    connect(DistributionAction, &QAction::triggered, this, &TMainForm::DistributionActionExecute);
    connect(AboutAction, &QAction::triggered, this, &TMainForm::AboutActionExecute);
    connect(CheckRankAction, &QAction::triggered, this, &TMainForm::CheckRankActionExecute);
    connect(CheckAllSitesAction, &QAction::triggered, this, &TMainForm::CheckAllSitesActionExecute);
    connect(StopAction, &QAction::triggered, this, &TMainForm::StopActionExecute);
}

void TMainForm::CreateMenus() {
    QMenu* file = menuBar()->addMenu(Q("&File"));
    file->addAction(CheckUpdateAction);
    file->addAction(SettingsAction);
    file->addAction(ExportAction);
    file->addSeparator();
    file->addAction(ExitAction);
    QMenu* scan = menuBar()->addMenu(Q("&Scan"));
    scan->addAction(CheckAllSitesAction);
    QMenu* help = menuBar()->addMenu(Q("&Help"));
    help->addAction(SupportAction);
    help->addAction(HelpAction);
    help->addAction(DistributionAction);
    help->addAction(AboutAction);
}

QWidget* TMainForm::CreateBannerStrip() {
    Panel7 = MakePanel(this, "Panel7");
    Panel7->setFixedHeight(BannerStripHeight);
    auto* row = new QHBoxLayout(Panel7);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    Panel8 = MakePanel(Panel7, "Panel8", QFrame::Panel, QFrame::Sunken);
    Image = Named(new TPictureBox(Panel8, Pictures::Banner()), "Image");
    Image->setCursor(Qt::PointingHandCursor);
    // Centres the banner vertically: (64 minus BannerHeight) / 2; FormResize centres it
    // horizontally.
    Image->move(0, (BannerStripHeight - Pictures::BannerHeight) / 2);
    // The filter catches Panel8's resize events, so the banner is centred again whenever the
    // panel's width changes.
    Panel8->installEventFilter(this);
    row->addWidget(Panel8, 1);

    Panel9 = MakePanel(Panel7, "Panel9", QFrame::Panel, QFrame::Sunken);
    Panel9->setFixedSize(BannerStripHeight, BannerStripHeight);
    PlayPanel = Named(new QWidget(Panel9), "PlayPanel");
    // The play area is offset 2 pixels inside the sunken 64-pixel frame and is ClipSize square.
    PlayPanel->setGeometry(2, 2, Pictures::ClipSize, Pictures::ClipSize);
    PlayPanel->setAutoFillBackground(true);
    QPalette white = PlayPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    PlayPanel->setPalette(white);
    PlayPanel->setCursor(Qt::PointingHandCursor);
    MediaPlayer1 = Named(new TClipPlayer(PlayPanel), "MediaPlayer1");
    MediaPlayer2 = Named(new TClipPlayer(PlayPanel), "MediaPlayer2");
    MediaPlayer3 = Named(new TClipPlayer(PlayPanel), "MediaPlayer3");
    // Each player's notify signal has its own handler.
    connect(MediaPlayer1, &TClipPlayer::OnNotify, this, &TMainForm::MediaPlayer1Notify);
    connect(MediaPlayer2, &TClipPlayer::OnNotify, this, &TMainForm::MediaPlayer2Notify);
    connect(MediaPlayer3, &TClipPlayer::OnNotify, this, &TMainForm::MediaPlayer3Notify);
    Image1 = Named(new TPictureBox(PlayPanel, Pictures::Still()), "Image1");
    Image1->setCursor(Qt::PointingHandCursor);
    // The still picture is raised above the three players so it covers them.
    Image1->raise();
    // Clicks on the banner, the play area and the still reach PictureClickEvent through
    // eventFilter.
    for (QWidget* picture :
         {static_cast<QWidget*>(Image), PlayPanel, static_cast<QWidget*>(Image1)})
        picture->installEventFilter(this);
    row->addWidget(Panel9);
    return Panel7;
}

QWidget* TMainForm::CreateInputStrip() {
    Panel1 = MakePanel(this, "Panel1");
    Panel1->setFixedHeight(InputStripHeight);

    WebSiteLabel = Named(new QLabel(Q("Web site:"), Panel1), "WebSiteLabel");
    WebSiteLabel->setGeometry(8, 10, 60, 18);
    WebSiteRxDBLookupCombo = Named(new QComboBox(Panel1), "WebSiteRxDBLookupCombo");
    WebSiteRxDBLookupCombo->setGeometry(72, 8, 433, 22);
    WebSiteRxDBLookupCombo->setMaxVisibleItems(8);
    auto* listStyle = new TListPopupStyle;
    // setStyle does not take ownership of a style, so parenting it to the box deletes it with the
    // box.
    listStyle->setParent(WebSiteRxDBLookupCombo);
    WebSiteRxDBLookupCombo->setStyle(listStyle);
    // activated is emitted only for a choice by the user, not for items set from code.
    connect(WebSiteRxDBLookupCombo, &QComboBox::activated, this, [this](int index) {
        ChooseSiteValue(WebSiteRxDBLookupCombo->itemText(index).toStdString());
    });
    EditTBXButton = MakeButton(Panel1, "EditTBXButton", "Edit");
    EditTBXButton->setGeometry(511, 7, 75, 24);
    EditTBXButton->setToolTip(Q("Add, choose or delete your web sites"));
    connect(EditTBXButton, &QToolButton::clicked, this, &TMainForm::EditTBXButtonClick);

    KeywordsLabel = Named(new QLabel(Q("Keywords and keyphrases:"), Panel1), "KeywordsLabel");
    KeywordsLabel->setGeometry(8, 36, 200, 16);
    // Pointers to the member pointers let one loop make DBEdit1 to DBEdit4; boxes 137 wide at a
    // step of 141 start at x 8, 149, 290 and 431.
    QLineEdit** boxes[] = {&DBEdit1, &DBEdit2, &DBEdit3, &DBEdit4};
    const char* names[] = {"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4"};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* box = Named(new QLineEdit(Panel1), names[i]);
        box->setGeometry(8 + i * 141, 54, 137, 22);
        box->setMaxLength(50);
        box->setToolTip(Q("Enter your keyword here"));
        // textEdited fires only for the user's edits, not for setText, so filling the boxes from
        // code does not call KeywordTyped.
        connect(box, &QLineEdit::textEdited, this,
                [this, i](const QString& text) { KeywordTyped(std::size_t(i), text); });
        // The filter passes the box's events to KeywordBoxEvent first.
        box->installEventFilter(this);
        *boxes[i] = box;
    }

    CheckRankTBXButton = Named(new QToolButton(Panel1), "CheckRankTBXButton");
    CheckRankTBXButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    CheckRankTBXButton->setIconSize(QSize(24, 24));
    CheckRankTBXButton->setGeometry(580, 47, 153, 35);
    // With the default action the button shows its caption and icon and follows its enabled state,
    // and clicking it triggers CheckRankAction.
    CheckRankTBXButton->setDefaultAction(CheckRankAction);

    ScanForFirstTBXCheckBox =
        Named(new QCheckBox(Q("Scan until first entry found"), Panel1), "ScanForFirstTBXCheckBox");
    ScanForFirstTBXCheckBox->setChecked(true);
    ScanForFirstTBXCheckBox->setToolTip(
        Q("If checked, scanning will take less time. If you uncheck this option. the number of "
          "found results for your site may increase"));
    // The width comes from the size hint so the whole caption fits.
    ScanForFirstTBXCheckBox->setGeometry(572, 88, ScanForFirstTBXCheckBox->sizeHint().width(), 20);

    Panel3 = MakePanel(Panel1, "Panel3");
    Panel3->setGeometry(0, 92, 560, 26);
    DepthLabel = Named(new QLabel(Q("Search results to scan:"), Panel3), "DepthLabel");
    DepthLabel->setToolTip(Q(DepthHint));
    DepthLabel->setGeometry(8, 4, 128, 18);
    QRadioButton** buttons[] = {&TBXRadioButton1, &TBXRadioButton2, &TBXRadioButton3,
                                &TBXRadioButton4, &TBXRadioButton5, &TBXRadioButton6,
                                &TBXRadioButton7, &TBXRadioButton8};
    const char* depths[] = {"10", "20", "30", "40", "50", "100", "150", "200"};
    int x = 140;
    // Each button is 4 pixels wider than its size hint with a 4-pixel gap after it, so x runs on
    // from 140 by width plus 4.
    for (int i = 0; i < 8; ++i) {
        const std::string name = "TBXRadioButton" + std::to_string(i + 1);
        auto* button = Named(new QRadioButton(Q(depths[i]), Panel3), name.c_str());
        button->setToolTip(Q(DepthHint));
        const int width = button->sizeHint().width() + 4;
        button->setGeometry(x, 4, width, 18);
        x += width + 4;
        *buttons[i] = button;
    }
    // 50 results is the depth chosen at start.
    TBXRadioButton5->setChecked(true);
    new TRadioGroupKeys(DepthButtons());

    ColumnButton = MakeButton(Panel3, "ColumnButton", "Columns");
    // Panel3 is 560 wide from its geometry, so the hidden button sits at x 481.
    ColumnButton->setGeometry(Panel3->width() - 79, 2, 75, 22);
    ColumnButton->hide(); // nothing in the window shows it
    connect(ColumnButton, &QToolButton::clicked, this, &TMainForm::ColumnButtonClick);
    return Panel1;
}

QWidget* TMainForm::CreateEngineColumn() {
    Panel6 = MakePanel(this, "Panel6");
    Panel6->setMinimumWidth(EngineColumnMinWidth);
    auto* column = new QVBoxLayout(Panel6);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(3);

    SEHeaderPanel = MakePanel(Panel6, "SEHeaderPanel", QFrame::StyledPanel, QFrame::Raised);
    auto* header = new QHBoxLayout(SEHeaderPanel);
    header->setContentsMargins(4, 2, 4, 2);
    SEHeaderImage = Named(new QLabel(SEHeaderPanel), "SEHeaderImage");
    SEHeaderImage->setPixmap(QPixmap::fromImage(Pictures::EngineHeaderPicture()));
    SEHeaderLabel = Named(new QLabel(Q("Select search engines"), SEHeaderPanel), "SEHeaderLabel");
    QFont bold = SEHeaderLabel->font();
    bold.setBold(true);
    SEHeaderLabel->setFont(bold);
    header->addWidget(SEHeaderImage);
    header->addWidget(SEHeaderLabel, 1);
    column->addWidget(SEHeaderPanel);

    SECheckListBox = Named(new QListWidget(Panel6), "SECheckListBox");
    // itemChanged fires for any change of an item, check state included; SECheckListBoxClickCheck
    // reads the checks again.
    connect(SECheckListBox, &QListWidget::itemChanged, this,
            [this](QListWidgetItem*) { SECheckListBoxClickCheck(); });
    column->addWidget(SECheckListBox, 1);

    IntTBXCheckBox = Named(new QCheckBox(Q("U.S./International only"), Panel6), "IntTBXCheckBox");
    IntTBXCheckBox->setToolTip(Q("Check this option, if you want to know your rankings in the "
                                 "major US and international search engines."));
    connect(IntTBXCheckBox, &QCheckBox::toggled, this, &TMainForm::IntTBXCheckBoxChange);
    column->addWidget(IntTBXCheckBox);

    auto* buttons = new QHBoxLayout;
    SelectAllTBXButton = MakeButton(Panel6, "SelectAllTBXButton", "Select all");
    DeSelectAllTBXButton = MakeButton(Panel6, "DeSelectAllTBXButton", "Deselect All");
    connect(SelectAllTBXButton, &QToolButton::clicked, this, &TMainForm::SelectAllTBXButtonClick);
    connect(DeSelectAllTBXButton, &QToolButton::clicked, this,
            &TMainForm::DeSelectAllTBXButtonClick);
    buttons->addWidget(SelectAllTBXButton);
    buttons->addWidget(DeSelectAllTBXButton);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return Panel6;
}

QWidget* TMainForm::CreateGridArea() {
    Panel2 = MakePanel(this, "Panel2");
    auto* column = new QVBoxLayout(Panel2);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Panel4 = MakePanel(Panel2, "Panel4");
    auto* gridBox = new QVBoxLayout(Panel4);
    gridBox->setContentsMargins(2, 2, 2, 2);
    // The grid builds its title pictures as it is made, before the layout is restored.
    ResDBGridEh = new TResultsGrid(Tables.ResClientDataSet, Tables.ResMinClientDataSet, Panel4);
    gridBox->addWidget(ResDBGridEh);
    column->addWidget(Panel4, 1);
    ResultsView = std::make_unique<TResultsViewBuilder>(
        Tables, [this](std::string_view text) { return ResDBGridEh->NumberTextWidth(text); });
    ResultsView->RepaintGrid = [this] { ResDBGridEh->viewport()->update(); };
    // The grid asks for the current engine through this callback when it needs it, not once at
    // creation.
    ResDBGridEh->SetCurrentEngineSource([this] { return CurrentEngine(); });
    ResDBGridEh->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ResDBGridEh, &QWidget::customContextMenuRequested, this, &TMainForm::GridContextMenu);
    connect(ResDBGridEh, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { ShowHistory(index.row()); });
    // The view builder and the grid are given the same PairMarks.
    ResultsView->SetPairMarks(&PairMarks);
    connect(ResDBGridEh, &TResultsGrid::PageLinkActivated, this, &TMainForm::OpenPageOfRow);
    // A new change basis is applied before the results are refreshed, so the refresh uses it.
    connect(ResDBGridEh, &TResultsGrid::ChangeBasisChanged, this, [this] {
        ApplyChangeBasis();
        RefreshResults();
    });
    ResDBGridEh->SetPairMarks(&PairMarks);

    Panel5 = MakePanel(Panel2, "Panel5");
    Panel5->hide();
    column->addWidget(Panel5);
    return Panel2;
}

QWidget* TMainForm::CreateStatusBar() {
    dfsStatusBar = MakePanel(this, "dfsStatusBar");
    dfsStatusBar->setFixedHeight(20);
    StatusPanel = Named(new QLabel(dfsStatusBar), "StatusPanel");
    StatusPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusPanel->setTextFormat(Qt::PlainText); // keywords are shown as typed, never as markup
    Gauge = Named(new QProgressBar(dfsStatusBar), "Gauge");
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    Gauge->setAlignment(Qt::AlignCenter);
    Gauge->setFormat(Q("%p%"));
    // The gauge starts disabled at 0 percent.
    SetGaugeEnabled(false);
    // The filter lets eventFilter lay out the text and gauge whenever the status bar is resized.
    dfsStatusBar->installEventFilter(this);
    return dfsStatusBar;
}

// ---------------------------------------------------------------------------------------------
// Sizes.

QSize TMainForm::FittedMinimumSize(const QSize& available) {
    // Each side is the smaller of the design size and the available size: 1366 by 728 gives 750 by
    // 550, 640 by 480 gives 640 by 480.
    return {std::min(DesignWidth, available.width()), std::min(DesignHeight, available.height())};
}

void TMainForm::FitMinimumSize() {
    const QScreen* where = screen();
    if (!where)
        return;
    // The window manager's frame: known once shown; a title bar and borders before.
    const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize(8, 40);
    setMinimumSize(FittedMinimumSize(where->availableSize() - frame));
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FitMinimumSize();
    // showEvent runs on every show; UniqueConnection keeps a second show from adding a second
    // connection, and showEvent is where windowHandle is sure to exist.
    connect(windowHandle(), &QWindow::screenChanged, this, &TMainForm::FitMinimumSize,
            Qt::UniqueConnection);
}

int TMainForm::CaptionButtonWidth() {
    const int width = QApplication::style()->pixelMetric(QStyle::PM_TitleBarButtonSize);
    // Falls back to 18 pixels when the style gives no size.
    return width > 0 ? width : 18;
}

void TMainForm::FormResize() {
    dfsStatusBarResize();
    // Centres the banner horizontally in Panel8 and keeps its vertical place.
    Image->move((Panel8->width() - Image->width()) / 2, Image->y());
}

void TMainForm::dfsStatusBarResize() {
    const int height = dfsStatusBar->height();
    // The gauge sits at the right end, short of a caption-button width: a 750-pixel bar puts it at
    // x 750 - 100 - 18 = 632; a very narrow bar clamps to 0.
    const int width = std::max(0, dfsStatusBar->width() - GaugeWidth - CaptionButtonWidth());
    Gauge->setGeometry(width, 0, GaugeWidth, height);
    // The text panel is set only when its size differs, to avoid needless resize work.
    if (StatusPanel->width() != width || StatusPanel->height() != height)
        StatusPanel->setGeometry(0, 0, width, height);
    // repaint redraws at once instead of waiting for the event loop.
    dfsStatusBar->repaint();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // The keyword boxes and pictures may take an event first; if either does, it stops here,
    // otherwise resize events are handled and the event still goes on to the base class.
    if (KeywordBoxEvent(watched, event) || PictureClickEvent(watched, event))
        return true;
    if (event->type() == QEvent::Resize) {
        if (watched == dfsStatusBar)
            dfsStatusBarResize();
        else if (watched == Panel8)
            FormResize();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // The scan button is the window's default button: Enter not taken by a control presses it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        CheckRankTBXButton->isEnabled()) {
        // Triggering the action runs the same handler as clicking the scan button.
        CheckRankTBXButton->defaultAction()->trigger();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace quorvia
