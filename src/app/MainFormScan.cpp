// The main window during a scan: the checks before it, the window state around it, the log,
// the stop command, the network wait handler and the animation that runs meanwhile.

#include "app/MainForm.h"

#include "engine/ScanDriver.h"
#include "net/PageFetcher.h"
#include "store/Sites.h"
#include "store/UserTableFile.h"
#include "widgets/MessageBoxes.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>

#include <exception>

namespace quorvia {

namespace {

const char* const ScanStoppedByError =
    "The scan stopped because of an error. The engines and keywords checked before it keep their "
    "new rankings; the others were not checked.";

} // namespace

bool TMainForm::ScanInputsReady(bool keywordReady) {
    if (CheckedEngineNames().empty()) {
        ShowInformationBox(this, QStringLiteral("Information"),
                           QStringLiteral("Select at least one search engine to check your "
                                          "rankings!"));
        SECheckListBox->setFocus();
        return false;
    }
    if (!keywordReady) {
        ShowInformationBox(this, QStringLiteral("Information"),
                           QStringLiteral("Enter at least one keyword to check your rankings!"));
        // Without a site the boxes are disabled: "Edit" is where to begin.
        if (DBEdit1->isEnabled())
            DBEdit1->setFocus();
        else
            EditTBXButton->setFocus();
        return false;
    }
    return true;
}

void TMainForm::CheckRankActionExecute() {
    // The button takes no focus: a keyword still being typed is stored first, so the checks and
    // the scan see the keywords as stored.
    StorePendingKeywords();
    if (!ScanInputsReady(HasKeyword()))
        return;
    RunScanCommand([this] {
        if (ScanBody) {
            ScanBody();
        } else {
            TScanContext scan{*this, Tables, BadHtmlList, HistoryRecorder.get()};
            StartScan(scan);
        }
    });
}

void TMainForm::CheckAllSitesActionExecute() {
    if (scanning_)
        return; // the menu stays open during a scan; one scan at a time
    StorePendingKeywords();
    if (!ScanInputsReady(AnySiteHasKeyword(Tables.WebSiteClientDataSet, Tables.WordClientDataSet)))
        return;
    const std::string chosen = siteValue_;
    RunScanCommand([this, &chosen] {
        TScanContext scan{*this, Tables, BadHtmlList, HistoryRecorder.get()};
        const auto showSite = [this](const std::string& site) { ChooseSiteValue(site); };
        try {
            ScanSites(scan, SiteNames(Tables.WebSiteClientDataSet), showSite);
        } catch (...) {
            showSite(chosen);
            throw;
        }
        showSite(chosen);
    });
}

void TMainForm::RunScanCommand(const std::function<void()>& scanBody) {
    StartAnimation();
    ClearLog();
    SetControlsEnabled(false);
    SetScanButtonAction(StopAction);
    CheckAllSitesAction->setEnabled(false);
    StopRequested = false;
    SetGaugeEnabled(true);
    SetGaugePosition(0);
    ScanTally = {};

    scanning_ = true;
    std::exception_ptr failure;
    try {
        scanBody();
    } catch (...) {
        failure = std::current_exception();
    }
    StopRequested = true;
    SetGaugeEnabled(false);
    SetControlsEnabled(true);
    // The closing clip plays to its end before the button reads "Check My Rankings" again;
    // a window that is closing does not wait for it.
    while (!Image1OnPlayPanel() && !ApplicationEnding)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    SetScanButtonAction(CheckRankAction);
    CheckAllSitesAction->setEnabled(true);
    scanning_ = false;
    SetStatusText(ScanTally.Summary());

    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            ShowErrorBox(this, QString::fromStdString(WithDetails(ScanStoppedByError, e.what())));
        } catch (...) {
            ShowErrorBox(this, QString::fromStdString(WithDetails(ScanStoppedByError, "unknown")));
        }
    }
    if (closeAfterScan_)
        close();
}

void TMainForm::SetScanButtonAction(QAction* action) {
    // One action at a time: a tool button with several would offer them as a menu.
    CheckRankTBXButton->removeAction(CheckRankTBXButton->defaultAction());
    CheckRankTBXButton->setDefaultAction(action);
}

bool TMainForm::HasKeyword() const {
    return !RecordKeywords(const_cast<TTables&>(Tables).WordClientDataSet).empty();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (scanning_) {
        // The scan is still on the stack: stop it, let it unwind, and close after it.
        closeAfterScan_ = true;
        ApplicationEnding = true;
        StopRequested = true;
        event->ignore();
        return;
    }
    WriteFormStorage(); // shutdown 1; closing goes on even when it failed
    event->accept();
}

void TMainForm::RefreshResults() {
    ResultsView->RefreshResults(SelectedSiteName(), EngineListItems());
}

void TMainForm::PairEnded(const std::string& engine, const std::string& keyword,
                          const TPairEnd& end) {
    // A stopped pair keeps the mark it had and counts as not checked. The walk refreshes the
    // rows right after this, which brings the mark in or out.
    if (end.stopped)
        return;
    PairMarks.PairEnded(SelectedSiteName(), engine, keyword, end.failure);
    ScanTally.PairEnded(engine, keyword, end.failure);
}

void TMainForm::AfterPair(const std::string& engine, const std::string& keyword, int, int) {
    ScanTally.AfterPair(Tables.ResClientDataSet, engine, keyword);
}

void TMainForm::StopActionExecute() {
    StopRequested = true;
}

void TMainForm::ExitActionExecute() {
    close();
}

void TMainForm::HttpCliWait(QObject*, bool& CanAbort) {
    CanAbort = StopRequested;
}

// ---------------------------------------------------------------------------------------------
// The animation: the opening clip once, the looping clip until the scan has ended, the closing
// clip once, then the still picture again.

bool TMainForm::Image1OnPlayPanel() const {
    return Image1->parentWidget() == PlayPanel;
}

void TMainForm::TakeImage1Off() {
    // Onto the window itself, behind the banner panels, so the players show through.
    Image1->setParent(this);
    Image1->move(PlayPanel->mapTo(this, QPoint(0, 0)));
    Image1->lower();
    Image1->show();
}

void TMainForm::PutImage1Back() {
    Image1->setParent(PlayPanel);
    Image1->move(0, 0);
    Image1->show();
    Image1->raise();
}

void TMainForm::StartAnimation() {
    PlayPanel->repaint();
    TakeImage1Off();
    if (!MediaPlayer1->Play())
        PutImage1Back();
}

void TMainForm::MediaPlayer1Notify(TClipPlayer*) {
    if (MediaPlayer1->Mode() == TClipPlayer::TMode::Stopped && !MediaPlayer2->Play())
        PutImage1Back();
    MediaPlayer1->Notify = true;
}

void TMainForm::MediaPlayer2Notify(TClipPlayer*) {
    TClipPlayer* next = StopRequested ? MediaPlayer3 : MediaPlayer2;
    if (!next->Play())
        PutImage1Back();
    MediaPlayer2->Notify = true;
}

void TMainForm::MediaPlayer3Notify(TClipPlayer*) {
    if (MediaPlayer3->Mode() == TClipPlayer::TMode::Stopped)
        PutImage1Back();
    MediaPlayer3->Notify = true;
}

// ---------------------------------------------------------------------------------------------
// The window as the scan sees it.

void TMainForm::SetStatusText(const std::string& text) {
    StatusPanel->setText(QString::fromStdString(text));
}

void TMainForm::SetGaugeEnabled(bool enabled) {
    // Switched off, the gauge shows nothing at all, not a grey bar of the last scan.
    Gauge->setVisible(enabled);
}

void TMainForm::SetGaugePosition(int percent) {
    // The walk can pass 100 for a moment during the last pair.
    Gauge->setValue(std::clamp(percent, 0, 100));
}

void TMainForm::LogError(const std::string& message) {
    if (!message.empty()) {
        LogRichEdit->appendPlainText(QString::fromStdString(message));
        // Long lines show their start, once the pane has laid out the new line.
        QScrollBar* bar = LogRichEdit->horizontalScrollBar();
        QMetaObject::invokeMethod(
            bar, [bar] { bar->setValue(0); }, Qt::QueuedConnection);
    }
    if (LogRichEdit->isHidden()) {
        LogRichEdit->show();
        SanSplitter->show();
        const int total = LogSplitter->height();
        LogSplitter->setSizes({total - LogHeight - SplitterWidth, LogHeight});
    }
}

void TMainForm::ClearLog() {
    LogRichEdit->clear();
    SanSplitter->hide();
    LogRichEdit->hide();
}

void TMainForm::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::string TMainForm::SelectedSiteName() const {
    return WebSiteRxDBLookupCombo->currentText().toStdString();
}

bool TMainForm::ScanForFirst() const {
    return ScanForFirstTBXCheckBox->isChecked();
}

std::vector<QRadioButton*> TMainForm::DepthButtons() const {
    return {TBXRadioButton1, TBXRadioButton2, TBXRadioButton3, TBXRadioButton4,
            TBXRadioButton5, TBXRadioButton6, TBXRadioButton7, TBXRadioButton8};
}

std::vector<bool> TMainForm::DepthButtonsChosen() const {
    std::vector<bool> chosen;
    for (QRadioButton* button : DepthButtons())
        chosen.push_back(button->isChecked());
    return chosen;
}

std::vector<QWidget*> TMainForm::SwitchedControls() const {
    std::vector<QWidget*> controls = {WebSiteLabel,
                                      WebSiteRxDBLookupCombo,
                                      EditTBXButton,
                                      KeywordsLabel,
                                      DBEdit1,
                                      DBEdit2,
                                      DBEdit3,
                                      DBEdit4,
                                      Panel3,
                                      DepthLabel,
                                      ScanForFirstTBXCheckBox,
                                      IntTBXCheckBox,
                                      Panel6,
                                      SEHeaderPanel,
                                      SEHeaderImage,
                                      SEHeaderLabel,
                                      SECheckListBox,
                                      SelectAllTBXButton,
                                      DeSelectAllTBXButton,
                                      ColumnButton,
                                      Panel5,
                                      MediaPlayer1,
                                      MediaPlayer2,
                                      MediaPlayer3,
                                      Image1};
    for (QRadioButton* button : DepthButtons())
        controls.push_back(button);
    return controls;
}

void TMainForm::SetControlsEnabled(bool enabled) {
    for (QWidget* control : SwitchedControls())
        control->setEnabled(enabled);
    ShowFirstRunGuide(); // the keyword boxes only with a site
}

} // namespace quorvia
