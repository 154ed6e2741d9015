// The window around a scan: the checks before it, the controls while it runs, the animation
// that plays meanwhile, the log, and closing the window in the middle of it.

#include "AppTestSupport.h"

#include "app/MainForm.h"
#include "net/PageFetcher.h"
#include "store/Tables.h"
#include "view/ResultsGrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSplitterHandle>
#include <QTest>
#include <QToolButton>

using namespace quorvia;
using namespace quorvia::testing;

namespace {

class ScanState : public ::testing::Test, public TProgramFolderFixture {
protected:
    // Two engines exist but none is ticked, so each test ticks what it needs.
    ScanState() { WriteEngines({"Alpha", "Beta"}); }
    // Both globals are changed by scans and by closing, so they are reset for the next test.
    ~ScanState() override {
        ApplicationEnding = false;
        StopRequested = false;
    }

    // Appends one site and one keyword row. An empty word still makes a row, which the keyword
    // check treats as no keyword.
    void GiveKeyword(TMainForm& form, const std::string& word) {
        TClientDataSet& sites = form.Tables.WebSiteClientDataSet;
        sites.Append();
        sites.FieldByName("SiteName").SetAsString("site.example");
        sites.Post();
        TClientDataSet& words = form.Tables.WordClientDataSet;
        words.Append();
        words.FieldByName("Word2").SetAsString(word);
        words.Post();
    }
    // Spins the event loop for the given milliseconds, spending at most 5 ms per processEvents
    // call, so layout and timers can run.
    static void PumpFor(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

} // namespace

TEST_F(ScanState, TheEngineCheckComesBeforeTheKeywordCheck) {
    TMainForm form;
    bool scanned = false;
    // Replacing ScanBody lets the test see whether the checks let a scan start, without any
    // network.
    form.ScanBody = [&] { scanned = true; };

    // With no engine ticked, the engine check fires first and moves focus to the engine list.
    form.CheckRankActionExecute();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, TBoxKind::Information);
    EXPECT_EQ(boxes[0].caption, "Information");
    EXPECT_EQ(boxes[0].text, "Select at least one search engine to check your rankings!");
    EXPECT_EQ(form.focusWidget(), form.SECheckListBox);

    form.TickEngine("Beta");
    form.CheckRankActionExecute();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Enter at least one keyword to check your rankings!");
    EXPECT_EQ(form.focusWidget(), form.EditTBXButton); // no site yet: the boxes are disabled
    EXPECT_FALSE(scanned);

    // A keyword row with an empty word fails the check just like no row. After ShowSelectedSite
    // the edit boxes are enabled, so focus goes to DBEdit1.
    GiveKeyword(form, "");
    form.ShowSelectedSite();
    form.CheckRankActionExecute();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text, "Enter at least one keyword to check your rankings!");
    EXPECT_EQ(form.focusWidget(), form.DBEdit1);
    EXPECT_FALSE(scanned);

    form.Tables.WordClientDataSet.Edit();
    form.Tables.WordClientDataSet.FieldByName("Word2").SetAsString("shoes");
    form.Tables.WordClientDataSet.Post();
    // With a non-empty keyword the scan runs and no further box appears.
    form.CheckRankActionExecute();
    EXPECT_TRUE(scanned);
    EXPECT_EQ(boxes.size(), 3u);
}

TEST_F(ScanState, DuringAScanOnlyTheInputsAreDisabledAndEverythingComesBack) {
    TMainForm form;
    form.TickEngine("Alpha");
    GiveKeyword(form, "shoes");
    // A log entry from before the scan lets the test check that the scan clears the log.
    form.LogError("left from before");

    // These widgets must stay enabled during a scan, while every widget in the second list is
    // disabled and then re-enabled afterwards.
    const std::vector<QWidget*> untouched = {
        form.LogRichEdit, form.SanSplitter, form.CheckRankTBXButton,
        form.ResDBGridEh, form.Panel2,      form.Panel4,
        form.Panel1,      form.Panel7,      form.Panel8,
        form.Panel9,      form.Image,       form.PlayPanel,
        form.dfsStatusBar};
    const std::vector<QWidget*> switched = {form.WebSiteRxDBLookupCombo,
                                            form.EditTBXButton,
                                            form.DBEdit1,
                                            form.DBEdit4,
                                            form.TBXRadioButton1,
                                            form.TBXRadioButton8,
                                            form.Panel3,
                                            form.ScanForFirstTBXCheckBox,
                                            form.IntTBXCheckBox,
                                            form.SECheckListBox,
                                            form.Panel6,
                                            form.SelectAllTBXButton,
                                            form.DeSelectAllTBXButton,
                                            form.ColumnButton,
                                            form.Panel5,
                                            form.MediaPlayer1,
                                            form.MediaPlayer3,
                                            form.Image1,
                                            form.WebSiteLabel,
                                            form.DepthLabel,
                                            form.SEHeaderLabel};

    bool checked = false;
    form.ScanBody = [&] {
        checked = true;
        EXPECT_TRUE(form.Scanning());
        EXPECT_FALSE(StopRequested);
        EXPECT_EQ(form.CheckRankTBXButton->defaultAction(), form.StopAction);
        EXPECT_EQ(form.CheckRankTBXButton->text().toStdString(), "Stop scanning");
        // The gauge is shown and reset to 0 when the scan starts.
        EXPECT_FALSE(form.Gauge->isHidden());
        EXPECT_EQ(form.Gauge->value(), 0);
        EXPECT_TRUE(form.LogRichEdit->isHidden());
        EXPECT_TRUE(form.LogRichEdit->toPlainText().isEmpty());
        // While the scan runs, Image1 is not on the play panel; it is back there afterwards.
        EXPECT_FALSE(form.Image1OnPlayPanel());
        for (QWidget* w : untouched)
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        for (QWidget* w : switched)
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(form.ExitAction->isEnabled());
        form.SetGaugePosition(140); // the walk can pass 100 for a moment
        EXPECT_EQ(form.Gauge->value(), 100);
        // The first error shows the hidden log and the splitter. An empty message adds nothing, so
        // the final text is only this line.
        form.LogError("Connection error: 10061 Connection refused. ");
        form.LogError("");
        EXPECT_FALSE(form.LogRichEdit->isHidden());
        EXPECT_FALSE(form.SanSplitter->isHidden());
    };
    form.CheckRankActionExecute();
    ASSERT_TRUE(checked);
    EXPECT_FALSE(form.Scanning());
    // StopRequested is set when a scan ends, even though Stop was never pressed.
    EXPECT_TRUE(StopRequested);
    EXPECT_EQ(form.CheckRankTBXButton->defaultAction(), form.CheckRankAction);
    // The gauge is hidden afterwards rather than left showing its last value.
    EXPECT_TRUE(form.Gauge->isHidden()); // switched off: no grey bar of the last value
    EXPECT_TRUE(form.Image1OnPlayPanel());
    for (QWidget* w : switched)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(form.LogRichEdit->toPlainText().toStdString(),
              "Connection error: 10061 Connection refused. ");
}

TEST_F(ScanState, AShortScanStillShowsTheOpeningOneLoopAndTheClosingClip) {
    TMainForm form;
    form.TickEngine("Alpha");
    GiveKeyword(form, "shoes");
    std::vector<int> ended;
    for (TClipPlayer* p : {form.MediaPlayer1, form.MediaPlayer2, form.MediaPlayer3})
        QObject::connect(p, &TClipPlayer::OnNotify, &form, [&ended, &form](TClipPlayer* player) {
            ended.push_back(player == form.MediaPlayer1 ? 1 : player == form.MediaPlayer2 ? 2 : 3);
        });
    // The scan does nothing, yet the opening clip, one loop and the closing clip still play in
    // that order.
    form.ScanBody = [] {};
    form.CheckRankActionExecute();
    EXPECT_EQ(ended, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(form.Image1OnPlayPanel());
}

TEST_F(ScanState, TheLoopRepeatsWhileTheScanRuns) {
    TMainForm form;
    form.TickEngine("Alpha");
    GiveKeyword(form, "shoes");
    int loops = 0;
    // Counts each time the loop clip ends. The scan below waits until the loop has ended twice.
    QObject::connect(form.MediaPlayer2, &TClipPlayer::OnNotify, &form,
                     [&loops](TClipPlayer*) { ++loops; });
    // The scan lasts until the loop has ended twice: 5 + 16 + 16 frames at 40 ms at the soonest,
    // longer on a loaded machine. A loop that does not repeat never gets there.
    form.ScanBody = [&loops] { EXPECT_TRUE(QTest::qWaitFor([&] { return loops >= 2; }, 60000)); };
    form.CheckRankActionExecute();
    EXPECT_GE(loops, 2);
    EXPECT_TRUE(form.Image1OnPlayPanel());
}

TEST_F(ScanState, WithoutAnimationTheWindowIsRestoredAtOnce) {
    TMainForm form;
    form.TickEngine("Alpha");
    GiveKeyword(form, "shoes");
    for (TClipPlayer* p : {form.MediaPlayer1, form.MediaPlayer2, form.MediaPlayer3})
        p->Close();
    // Without clips, the window shows the scan-end image already during the scan.
    form.ScanBody = [&] { EXPECT_TRUE(form.Image1OnPlayPanel()); };
    QElapsedTimer clock;
    clock.start();
    form.CheckRankActionExecute();
    // With the clips, even an empty scan keeps the window for their 5 + 16 + 5 frames at 40 ms.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(form.CheckRankTBXButton->defaultAction(), form.CheckRankAction);
}

TEST_F(ScanState, StopSetsTheFlagAndTheWaitHandlerReportsIt) {
    TMainForm form;
    // The form installs the global WaitHandler, and it reports StopRequested through its second
    // argument.
    ASSERT_TRUE(bool(WaitHandler));
    bool cancel = true;
    StopRequested = false;
    // With StopRequested false, cancel is written as false even though it was passed in as true.
    WaitHandler(nullptr, cancel);
    EXPECT_FALSE(cancel);
    // The stop action sets the flag, and the next WaitHandler call returns cancel as true.
    form.StopAction->trigger();
    EXPECT_TRUE(StopRequested);
    WaitHandler(nullptr, cancel);
    EXPECT_TRUE(cancel);
}

TEST_F(ScanState, ClosingDuringAScanStopsItAndShutsDownAfterIt) {
    auto form = std::make_unique<TMainForm>();
    form->show();
    form->TickEngine("Alpha");
    GiveKeyword(*form, "shoes");
    bool stillThere = false;
    form->ScanBody = [&] {
        // Closing in the middle of a scan sets ApplicationEnding and StopRequested but leaves the
        // window open until the scan returns.
        form->close();
        // This is true only if the close requested a stop and the window was still visible after
        // it.
        stillThere = !StopRequested ? false : form->isVisible();
        EXPECT_TRUE(ApplicationEnding);
        // The settings are written only after the scan has returned, not while it runs.
        EXPECT_FALSE(Exists("set.ini")); // nothing is shut down under the running scan
    };
    form->CheckRankActionExecute();
    EXPECT_TRUE(stillThere);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(Exists("set.ini"));
    // The ranking cache file exists once the form is destroyed.
    form.reset();
    EXPECT_TRUE(Exists("SECache.cds"));
}

TEST_F(ScanState, StatusBarPanelsAndTheCentredBanner) {
    TMainForm form;
    form.resize(1000, 600);
    form.show();
    // Pumping events lets the layout apply the window size before widths are measured.
    PumpFor(50);
    EXPECT_EQ(form.Gauge->width(), 100);
    // The gauge is fixed at 100 pixels wide, and the status panel takes the rest of the bar apart
    // from the caption button width.
    EXPECT_EQ(form.StatusPanel->width(),
              form.dfsStatusBar->width() - 100 - TMainForm::CaptionButtonWidth());
    // The banner is centred in Panel8 assuming it is 600 pixels wide; on 1000 a Panel8 width of
    // 1000 would give an x of 200.
    EXPECT_EQ(form.Image->x(), (form.Panel8->width() - 600) / 2);
    form.SetStatusText("Querying 'Alpha' with keyword 'shoes'.");
    EXPECT_EQ(form.StatusPanel->text().toStdString(), "Querying 'Alpha' with keyword 'shoes'.");
    // A keyword that looks like markup is shown as typed: rendered as rich text, "<b>" would
    // vanish and the label would need less room than the plain text.
    const QString markup = QStringLiteral("Querying 'Alpha' with keyword '<b>cheap</b> shoes'.");
    form.SetStatusText(markup.toStdString());
    EXPECT_GE(form.StatusPanel->sizeHint().width(),
              form.StatusPanel->fontMetrics().horizontalAdvance(markup));
    EXPECT_EQ(form.windowTitle().toStdString(), "Quorvia by Halvex");
    EXPECT_EQ(form.minimumSize(), QSize(750, 550)); // the test screen has room for it
}

TEST_F(ScanState, TheMinimumSizeGivesWayOnASmallScreen) {
    // Each side of the minimum is 750 × 550 capped by the available size: 902 × 472 gives 750 ×
    // 472, and 632 × 400 stays 632 × 400.
    const std::pair<QSize, QSize> cases[] = {
        {QSize(1912, 1040), QSize(750, 550)},
        {QSize(750, 550), QSize(750, 550)},
        {QSize(902, 472), QSize(750, 472)}, // 1366 x 768 at 150 %, a panel and a title bar
        {QSize(632, 400), QSize(632, 400)},
    };
    for (const auto& [available, minimum] : cases)
        EXPECT_EQ(TMainForm::FittedMinimumSize(available), minimum)
            << available.width() << "x" << available.height();
}

TEST_F(ScanState, TabEntersARadioGroupAtTheChosenButtonAndArrowsChoose) {
    TMainForm form;
    form.setWindowState(Qt::WindowNoState);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.TBXRadioButton7->click(); // "150"
    form.ScanForFirstTBXCheckBox->setFocus(Qt::TabFocusReason);
    // Tab from the check box enters the radio group at the checked button, not at the group's
    // first button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.TBXRadioButton7);
    // Left moves to the previous button, checks it and gives it focus.
    QTest::keyClick(form.TBXRadioButton7, Qt::Key_Left);
    EXPECT_TRUE(form.TBXRadioButton6->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), form.TBXRadioButton6);
    // Down from button 6 moves focus to button 7, and Right from there checks button 8.
    QTest::keyClick(form.TBXRadioButton6, Qt::Key_Down);
    QTest::keyClick(form.TBXRadioButton7, Qt::Key_Right);
    EXPECT_TRUE(form.TBXRadioButton8->isChecked());
    QTest::keyClick(form.TBXRadioButton8, Qt::Key_Right); // the last: the choice stays
    EXPECT_TRUE(form.TBXRadioButton8->isChecked());
    // The next Tab leaves the group.
    QTest::keyClick(form.TBXRadioButton8, Qt::Key_Tab);
    const auto depth =
        form.findChildren<QRadioButton*>(QRegularExpression(QStringLiteral("^TBXRadioButton")));
    // Focus is now on a widget that is not one of the TBXRadioButton depth buttons.
    EXPECT_FALSE(depth.contains(qobject_cast<QRadioButton*>(QApplication::focusWidget())));
    // Back-tab comes back to the chosen one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), form.TBXRadioButton8);
}
