// The result grid in the main window: rows built at start-up and on every tick, the current
// engine following the grid's row, the column layout kept in set.ini across a restart, and the
// hidden column chooser button.

#include "AppTestSupport.h"

#include "app/MainForm.h"
#include "platform/ProfileFile.h"
#include "store/Tables.h"
#include "view/ResultsGrid.h"

#include "support/RankingRecords.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QToolButton>

#include <memory>

using namespace quorvia;
using namespace quorvia::testing;

namespace {

// Every test starts with three engines, one site with the keyword "shoes", and a cached ranking
// record at position 4 for each engine. These are written to SECache.cds before any form is built,
// so the form finds them at start-up.
class ResultsArea : public ::testing::Test, public TProgramFolderFixture {
protected:
    ResultsArea() {
        WriteEngines({"Alpha", "Beta", "Gamma"});
        WriteSite("www.shop.example", {"shoes"});
        std::vector<TRankingRecord> records;
        for (const char* engine : {"Alpha", "Beta", "Gamma"})
            records.push_back({.site = "www.shop.example",
                               .engine = engine,
                               .keyword = "shoes",
                               .url = "http://shop.example/red.html",
                               .position = 4});
        WriteRankingFile(Path("SECache.cds"), records);
    }

    // A row whose url cell is empty is an engine's header row, so collecting their SENAME cells
    // lists the ticked engines in grid order. Keyword rows carry a url and are skipped.
    static std::vector<std::string> Engines(TMainForm& form) {
        std::vector<std::string> engines;
        TClientDataSet& rows = form.Tables.ResClientDataSet;
        for (int r = 0; r < rows.RecordCount(); ++r)
            if (rows.TextAt(r, rows.FindFieldIndex("url")).empty())
                engines.push_back(rows.TextAt(r, rows.FindFieldIndex("SENAME")));
        return engines;
    }
};

} // namespace

TEST_F(ResultsArea, RowsFollowTheTicksAndTheCurrentEngineTheGridsRow) {
    // Only Alpha and Beta are ticked through set.ini, so Gamma gets no rows even though it has a
    // cached record.
    WriteFile("set.ini", "[TMainForm]\nSEs=Alpha,Beta\n");
    TMainForm form;
    EXPECT_EQ(Engines(form), (std::vector<std::string>{"Alpha", "Beta"}));
    // Two ticked engines, each with a header row and one keyword row, make 2 × 2 = 4 rows.
    EXPECT_EQ(form.ResDBGridEh->model()->rowCount(), 4);
    EXPECT_EQ(
        form.Tables.ResClientDataSet.TextAt(1, form.Tables.ResClientDataSet.FindFieldIndex("url")),
        "/red.html");
    // At start-up the current row is row 0, Alpha's header, so Alpha is the current engine.
    EXPECT_EQ(form.CurrentEngine(), "Alpha");
    EXPECT_EQ(form.ResDBGridEh->currentIndex().row(), 0);

    // Picking a row of Beta in the grid makes Beta the current engine.
    form.ResDBGridEh->setCurrentIndex(form.ResDBGridEh->model()->index(3, 0));
    EXPECT_EQ(form.CurrentEngine(), "Beta");

    // A tick as the user makes it rebuilds the rows and starts again at the first one.
    form.SECheckListBox->item(2)->setCheckState(Qt::Checked);
    // Item 2 is Gamma, the third engine in the list, so its header now follows Beta's.
    EXPECT_EQ(Engines(form), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(form.ResDBGridEh->currentIndex().row(), 0);
    EXPECT_EQ(form.CurrentEngine(), "Alpha");
    // Deselecting every engine leaves no rows, and with no row the current engine becomes an empty
    // string.
    form.DeSelectAllTBXButtonClick();
    EXPECT_EQ(form.ResDBGridEh->model()->rowCount(), 0);
    EXPECT_EQ(form.CurrentEngine(), "");
}

TEST_F(ResultsArea, ColumnOrderAndWidthsSurviveARestart) {
    WriteFile("set.ini", "[ResDBGridEh]\n"
                         "ResDBGridEh.url=0,300,0,1,0,7,0\n"
                         "ResDBGridEh.Keyword=1,100,0,1,0,7,0\n"
                         "ResDBGridEh.LastPosition=4,64,0,1,0,7,0\n");
    {
        TMainForm form;
        form.resize(1000, 600);
        EXPECT_EQ(form.ResDBGridEh->FieldAtPlace(0), "url");
        EXPECT_EQ(form.ResDBGridEh->FieldAtPlace(1), "Keyword");
        EXPECT_FALSE(form.ResDBGridEh->IsColumnShown("LastPosition")); // visibility is not read
        form.close();
    }
    // The settings are read back after the form has closed, so these values are what closing
    // wrote.
    const ProfileFile settings(Path("set.ini"));
    // The first number of each column entry matches the place the column was shown at, as
    // FieldAtPlace reported it before the restart.
    EXPECT_EQ(settings.ReadString("ResDBGridEh", "ResDBGridEh.url", "").substr(0, 2), "0,");
    EXPECT_EQ(settings.ReadString("ResDBGridEh", "ResDBGridEh.Keyword", "").substr(0, 2), "1,");
    // ChangePage had no entry in the file at start-up, yet closing writes one for it as well.
    EXPECT_EQ(settings.ReadString("ResDBGridEh", "ResDBGridEh.ChangePage", ""), "9,64,0,0,0,7,0");

    TMainForm again;
    again.resize(1000, 600);
    EXPECT_EQ(again.ResDBGridEh->FieldAtPlace(0), "url");
    EXPECT_EQ(again.ResDBGridEh->FieldAtPlace(1), "Keyword");
    // Only the relative width of the two columns is compared, not the stored pixel values.
    EXPECT_GT(again.ResDBGridEh->columnWidth(1), again.ResDBGridEh->columnWidth(0));
    // Restoring the layout must not raise any message box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ResultsArea, TheColumnsButtonIsHiddenAtTheEndOfTheDepthRow) {
    TMainForm form;
    EXPECT_EQ(form.ColumnButton->text().toStdString(), "Columns");
    EXPECT_TRUE(form.ColumnButton->isHidden());
    EXPECT_EQ(form.ColumnButton->parentWidget(), form.Panel3);
    EXPECT_TRUE(form.Panel5->isHidden());
}
