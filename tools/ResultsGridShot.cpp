// Takes the picture of the main window with a filled result grid for the documentation: three
// engines with found pages, changes both ways, a not-found row and a date hint.
//   xvfb-run -a -s "-screen 0 1000x640x24" build/tools/quorvia_results_grid_shot
//   docs/results-grid.png [dark]

#include "DarkPalette.h"

#include "app/MainForm.h"
#include "platform/ProgramFolder.h"
#include "view/GridColumns.h"
#include "view/ResultsGrid.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>
#include <map>

using namespace quorvia;

namespace {

// One row of the SECache table. The numbers map holds integer fields by field name and is walked
// in name order, and a field left out of it is never set on that row.
struct Ranking {
    const char* engine;
    const char* keyword;
    const char* url;
    std::map<std::string, int> numbers;
};

// Builds the engine, site, keyword and ranking tables in memory and saves each as a .cds file. The
// folder string is joined straight to each file name, so it must already end with a path
// separator.
void WriteTables(const std::string& folder) {
    TTables tables;
    TClientDataSet& engines = tables.SE_ClientDataSet;
    // All three engines share one MainURL.
    for (const char* name : {"Example Directory", "Example News", "Example Web"}) {
        engines.Append();
        engines.FieldByName("SENAME").SetAsString(name);
        engines.FieldByName("MainURL").SetAsString("http://www.search.example/");
        engines.Post();
    }
    tables.WebSiteClientDataSet.Append();
    tables.WebSiteClientDataSet.FieldByName("SiteName").SetAsString("www.shoes.example");
    tables.WebSiteClientDataSet.Post();
    TClientDataSet& words = tables.WordClientDataSet;
    // A single word record carries the three keywords in Word1 to Word3.
    words.Append();
    words.FieldByName("Word1").SetAsString("red shoes");
    words.FieldByName("Word2").SetAsString("running shoes");
    words.FieldByName("Word3").SetAsString("shoe shop");
    words.Post();

    // Eight ranking rows. The second row has a url text and no Position, and Example Web with red
    // shoes appears twice with two different pages.
    const Ranking rankings[] = {
        {"Example Directory",
         "red shoes",
         "http://www.shoes.example/catalog/red.html",
         {{"Position", 3}, {"LastPosition", 5}, {"ChangePosition", 2}, {"BestPosition", 2}}},
        {"Example Directory",
         "running shoes",
         "Not in first 50 results",
         {{"LastPosition", 14}, {"BestPosition", 14}, {"BestPage", 2}}},
        {"Example News",
         "red shoes",
         "http://shoes.example/news/2026/spring-colours.html",
         {{"Position", 17}, {"LastPosition", 11}, {"ChangePosition", -6}, {"BestPosition", 9}}},
        {"Example News",
         "running shoes",
         "http://www.shoes.example",
         {{"Position", 1}, {"LastPosition", 1}, {"ChangePosition", 0}, {"BestPosition", 1}}},
        {"Example News",
         "shoe shop",
         "http://www.shoes.example/shop/",
         {{"Position", 8}, {"LastPosition", 20}, {"ChangePosition", 12}, {"BestPosition", 8}}},
        {"Example Web",
         "red shoes",
         "http://www.shoes.example/red.html",
         {{"Position", 7}, {"BestPosition", 7}}},
        {"Example Web",
         "red shoes",
         "http://www.shoes.example/sale/Red-Sneakers.html",
         {{"Position", 123}, {"LastPosition", 120}, {"ChangePosition", -3}, {"BestPosition", 98}}},
        {"Example Web",
         "running shoes",
         "http://www.shoes.example/running/trail.html",
         {{"Position", 45}, {"LastPosition", 52}, {"ChangePosition", 7}, {"BestPosition", 31}}},
    };
    TClientDataSet& records = tables.SECacheClientDataSet;
    for (const Ranking& r : rankings) {
        records.Append();
        records.FieldByName("SENAME").SetAsString(r.engine);
        records.FieldByName("Keyword").SetAsString(r.keyword);
        records.FieldByName("url").SetAsString(r.url);
        // Because the map runs in name order, BestPage comes before BestPosition. A page computed
        // from a position therefore overwrites an explicit page set earlier, as with BestPosition
        // 14, which gives page 2 again.
        for (const auto& [field, value] : r.numbers) {
            records.FieldByName(field).SetAsInteger(value);
            // Ten results a page: the page of each position.
            const std::string page = field == "Position"       ? "Page"
                                     : field == "LastPosition" ? "LastPage"
                                     : field == "BestPosition" ? "BestPage"
                                                               : "";
            // Only the three position fields get a page. For example, 123 gives (123+9)/10 = 13,
            // 17 gives 2 and 1 gives 1.
            if (!page.empty())
                records.FieldByName(page).SetAsInteger((value + 9) / 10);
        }
        // Every row gets the same three dates: the current check, the previous one a week before,
        // and the best three weeks before.
        records.FieldByName("DT").SetAsDate(Date(2026, 12, 11));
        records.FieldByName("DTLast").SetAsDate(Date(2026, 12, 4));
        records.FieldByName("DTBest").SetAsDate(Date(2026, 11, 20));
        records.Post();
    }
    // The files are named SE.cds, WebSite.cds, Word.cds and SECache.cds.
    SaveDataSet(engines, folder + "SE.cds");
    SaveDataSet(tables.WebSiteClientDataSet, folder + "WebSite.cds");
    SaveDataSet(words, folder + "Word.cds");
    SaveDataSet(records, folder + "SECache.cds");
}

} // namespace

// Takes the output picture path and an optional "dark". Any other argument count returns 2 before
// any window is made.
int main(int argc, char** argv) {
    if (argc != 2 && argc != 3)
        return 2;
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[2], "dark") == 0)
        UseDarkPalette(app);
    QTemporaryDir folder;
    // The folder is set and the tables are written before TMainForm is built. QTemporaryDir
    // deletes the folder when main returns.
    SetProgramFolder(folder.path().toStdString());
    WriteTables(ProgramFolder());

    TMainForm form;
    // Without a window manager nothing maximizes the window: give it the screen.
    form.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    form.show();
    // This is called after show and before either timer fires.
    form.SelectAllTBXButtonClick();
    // The grid rows are set 300 ms after start. The mouse-move handler is called directly with the
    // cell centre, and the real pointer is not moved.
    QTimer::singleShot(300, [&] {
        // A row of Example News is current, and the pointer rests on a best position.
        TResultsGrid& grid = *form.ResDBGridEh;
        grid.setCurrentIndex(grid.model()->index(4, 0));
        const QRect best =
            grid.visualRect(grid.model()->index(10, GridColumnIndex("BestPosition")));
        grid.ResDBGridEhMouseMove(best.center());
    });
    // The picture is taken 600 ms after the grid is set up. The whole primary screen is grabbed
    // rather than the form, so top-level windows over it end up in the picture. Closing the only
    // window lets exec return, because Qt quits on the last window closed by default.
    QTimer::singleShot(900, [&] {
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(argv[1]));
        form.close();
    });
    return QApplication::exec();
}
