// The ranking history in the main window: seeded at the first start, a damaged file reported
// once and left alone, the History window from a grid row (a double-click on a page link opens
// the page instead), and "Export..." in the File menu.

#include "AppTestSupport.h"

#include "app/MainForm.h"
#include "app/ShellOpen.h"
#include "history/ExportDialog.h"
#include "history/HistoryWindow.h"
#include "view/GridColumns.h"
#include "view/ResultsGrid.h"

#include "support/DoubleClick.h"
#include "support/RankingRecords.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QTest>

using namespace quorvia;
using namespace quorvia::testing;

namespace {

// Each test starts with one engine and one site with one keyword, plus a settings file selecting
// them. A ranking file holds one find at position 4 on page 1, and no History.db exists, so
// constructing a TMainForm creates it.
class HistoryCommands : public ::testing::Test, public TProgramFolderFixture {
protected:
    HistoryCommands() {
        WriteEngines({"Alpha"});
        WriteSite("www.shop.example", {"shoes"});
        WriteFile("set.ini", "[TMainForm]\nWebSite=www.shop.example\nSEs=Alpha\n");
        WriteRankingFile(Path("SECache.cds"), {{.site = "www.shop.example",
                                                .engine = "Alpha",
                                                .keyword = "shoes",
                                                .url = "http://shop.example/red.html",
                                                .position = 4,
                                                .page = 1,
                                                .dt = Date(2026, 2, 3)}});
    }
    // The export asker is reset to an empty function, so no stub outlives the test.
    ~HistoryCommands() override {
        SetExportAsker({});
        SetShellOpenHandler(previousShellOpen_);
    }

    // Collects every history window the form owns, whether or not it is visible.
    static std::vector<THistoryWindow*> HistoryWindows(TMainForm& form) {
        std::vector<THistoryWindow*> windows;
        for (THistoryWindow* w : form.findChildren<THistoryWindow*>())
            windows.push_back(w);
        return windows;
    }

    // Declared before previousShellOpen_, so it exists when that member's initializer installs the
    // recording handler.
    std::vector<std::string> opened; // what went to the desktop to open

private:
    // The handler is installed as the fixture is built, and the old one is kept for the destructor
    // to restore.
    ShellOpenHandler previousShellOpen_ = SetShellOpenHandler([this](const std::string& target) {
        opened.push_back(target);
        return true;
    });
};

} // namespace

TEST_F(HistoryCommands, TheFirstStartSeedsTheHistoryAndAGridRowOpensItsWindow) {
    TMainForm form;
    ASSERT_NE(form.History, nullptr);
    EXPECT_TRUE(Exists("History.db"));
    // The seeded history holds one check for the pair, and its first find carries the stored
    // position.
    const auto checks = form.History->KeywordChecks("www.shop.example", "shoes");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].found.at(0).position, 4);

    form.ShowHistory(0); // the engine row has no history of its own
    EXPECT_TRUE(HistoryWindows(form).empty());
    // Row 0 is the engine's row and row 1 the keyword's. Only the keyword row opens a window, set
    // to that row's engine.
    emit form.ResDBGridEh->doubleClicked(form.ResDBGridEh->model()->index(1, 0));
    ASSERT_EQ(HistoryWindows(form).size(), 1u);
    THistoryWindow* window = HistoryWindows(form).front();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->EngineBox()->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(form.ShowHistoryAction->text(), QStringLiteral("Show history"));
    EXPECT_EQ(form.ResDBGridEh->contextMenuPolicy(), Qt::CustomContextMenu);
    // Seeding the history shows no message box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HistoryCommands, ADoubleClickOnAPageLinkOpensThePageAndOnTheKeywordTheHistory) {
    TMainForm form;
    // The double-clicks below are real mouse events, so the window must be shown and large enough.
    // The 60-second wait allows for a slow machine.
    form.resize(1000, 600);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, 60000));
    TResultsGrid& grid = *form.ResDBGridEh;
    const auto resultCell = [&grid](std::string_view field) {
        return grid.visualRect(grid.model()->index(1, GridColumnIndex(field)));
    };
    // Both cells must lie inside the viewport, or the clicks would land on nothing.
    ASSERT_TRUE(grid.viewport()->rect().contains(resultCell("url")));
    ASSERT_TRUE(grid.viewport()->rect().contains(resultCell("Keyword")));

    DoubleClick(grid.viewport(), resultCell("url").center());
    // A double-click on the URL cell hands the URL to the desktop and opens no history window.
    EXPECT_EQ(opened, (std::vector<std::string>{"http://shop.example/red.html"}));
    EXPECT_TRUE(HistoryWindows(form).empty());

    DoubleClick(grid.viewport(), resultCell("Keyword").center());
    ASSERT_EQ(HistoryWindows(form).size(), 1u);
    EXPECT_EQ(HistoryWindows(form).front()->EngineBox()->currentText(), QStringLiteral("Alpha"));
    // The keyword cell opens history without sending anything more to the desktop.
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(HistoryCommands, ADamagedHistoryIsReportedOnceAndLeftAlone) {
    // Bytes that are not a database make opening the history fail.
    WriteFile("History.db", "these bytes are the user's, not ours");
    {
        TMainForm form;
        EXPECT_EQ(form.History, nullptr);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("History.db"), std::string::npos) << boxes[0].text;
        // The rankings load even though the history failed: the grid keeps its two rows.
        EXPECT_EQ(form.Tables.ResClientDataSet.RecordCount(), 2); // the rankings are there
        emit form.ResDBGridEh->doubleClicked(form.ResDBGridEh->model()->index(1, 0));
        EXPECT_TRUE(HistoryWindows(form).empty());
        form.close();
    }
    // Still one box after the form is destroyed, so closing does not report the failure again.
    EXPECT_EQ(boxes.size(), 1u);
    // The damaged file keeps its exact bytes, and the ranking file is kept.
    EXPECT_EQ(ReadFile("History.db"), "these bytes are the user's, not ours");
    EXPECT_TRUE(Exists("SECache.cds"));
}

TEST_F(HistoryCommands, ExportWritesWhatWasChosenAndReportsAFailure) {
    TMainForm form;
    QAction* exportAction = nullptr;
    // Every menu in the menu bar is scanned for the caption, mnemonic included. The last match
    // wins.
    for (QAction* menu : form.menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (item->text() == QStringLiteral("&Export..."))
                exportAction = item;
    ASSERT_NE(exportAction, nullptr);

    TExportChoice choice{TExportKind::SiteHistory, QString::fromStdString(Path("h.csv"))};
    QString proposed;
    // The stub captures choice by reference, so reassigning choice below changes the answer for
    // the next trigger. It also asks the form's name function for the file name it would propose
    // for that kind.
    SetExportAsker(
        [&](QWidget*, bool historyAvailable,
            const std::function<QString(TExportKind)>& name) -> std::optional<TExportChoice> {
            EXPECT_TRUE(historyAvailable);
            proposed = name(choice.kind);
            return choice;
        });
    exportAction->trigger();
    // A header and one row, both ending in CRLF. The depth column is empty for this find.
    EXPECT_EQ(ReadFile("h.csv"), "date,site,engine,keyword,url,position,page,depth\r\n"
                                 "2026-02-03,www.shop.example,Alpha,shoes,"
                                 "http://shop.example/red.html,4,1,\r\n");
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(".csv")));
    EXPECT_TRUE(proposed.contains(QStringLiteral("shop.example history ")));
    EXPECT_EQ(form.StatusPanel->text().toStdString(), "Exported 1 row to " + Path("h.csv"));

    choice = {TExportKind::GridRows, QString::fromStdString(Path("g.csv"))};
    exportAction->trigger();
    // The grid export shows the URL relative to the site ("/red.html"), with page 1 before
    // position 4.
    EXPECT_NE(ReadFile("g.csv").find("\r\nAlpha,shoes,/red.html,1,4,"), std::string::npos)
        << ReadFile("g.csv");

    // A path inside a folder that does not exist makes the write fail.
    choice.path = QString::fromStdString(Path("no such folder/g.csv"));
    exportAction->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, TBoxKind::Error);
    EXPECT_NE(boxes[0].text.find("no such folder/g.csv"), std::string::npos) << boxes[0].text;
    // The status line still shows the previous export.
    EXPECT_EQ(form.StatusPanel->text().toStdString(), "Exported 1 row to " + Path("g.csv"))
        << "a failed export confirms nothing";
}
