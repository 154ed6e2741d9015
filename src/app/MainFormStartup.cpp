// The main window's start-up and shutdown: its files read and written, the choices it keeps,
// the animation files, the tables loaded and saved.

#include "app/AnimationFiles.h"
#include "app/MainForm.h"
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

void TMainForm::FormCreate() {
    // 1: the window opens maximized (the caller shows it); its design size is its minimum.
    setWindowState(windowState() | Qt::WindowMaximized);
    // A program folder that cannot be written: the user is told where the files are kept
    // before anything is read; once is enough for a copy made by an earlier start.
    const TFileFolders& folders = FileFolders();
    const std::string notice = UserFilesNotice(folders);
    if (folders.Moved == TFileFolders::TMoved::EarlierCopy)
        SetStatusText(notice);
    else if (!notice.empty())
        ShowInformationBox(this, QString::fromUtf8(Caption), QString::fromStdString(notice));
    // 3: the cache root, one level, silently, among the user's files.
    SetCacheRoot(UserFile("Cache"));
    CreateCacheFolder();
    PrepareAnimations(); // 4
    // 5: column order and widths; a missing file or key leaves the columns as they are.
    ResDBGridEh->RestoreLayout(ProfileFile(UserFile("set.ini")));
    // 6: the stored options and choices.
    const std::vector<std::pair<const char*, QAbstractButton*>> stored = {
        {"IntTBXCheckBox", IntTBXCheckBox},   {"ScanForFirstTBXCheckBox", ScanForFirstTBXCheckBox},
        {"TBXRadioButton1", TBXRadioButton1}, {"TBXRadioButton2", TBXRadioButton2},
        {"TBXRadioButton3", TBXRadioButton3}, {"TBXRadioButton4", TBXRadioButton4},
        {"TBXRadioButton5", TBXRadioButton5}, {"TBXRadioButton6", TBXRadioButton6},
        {"TBXRadioButton7", TBXRadioButton7}, {"TBXRadioButton8", TBXRadioButton8}};
    std::vector<TStoredOption> options;
    for (const auto& [name, button] : stored)
        options.push_back({name, [button] { return button->isChecked(); },
                           [button](bool on) {
                               // Restoring sets the state only; the engine list is filled later.
                               const QSignalBlocker quiet(button);
                               button->setChecked(on);
                           }});
    FormStorage = std::make_unique<TFormStorage>(UserFile("set.ini"), std::move(options));
    try {
        Stored = FormStorage->Restore();
    } catch (const std::exception&) {
        // An unreadable "set.ini" is a missing one: the design states stay.
    }
    // 7, 8
    IntSeList = ReadLineList(ShippedFile("IntSe.lst"));
    BadHtmlList = ReadLineList(ShippedFile("badhtml.lst"));
    try {
        LoadTables(); // 9-14
    } catch (const std::exception& e) {
        ShowErrorBox(this, QString::fromStdString(e.what()));
        return; // start-up goes no further; the window still opens
    }
    OpenRankingHistory();
    ApplyChangeBasis();
    for (const std::string& name : SplitCommaText(Stored.SEs)) // 15
        TickEngine(name);
    RefreshResults();                                                                         // 16
    LoadSettings();                                                                           // 17
    WaitHandler = [this](QObject* sender, bool& CanAbort) { HttpCliWait(sender, CanAbort); }; // 18
    // 19: every widget paints double-buffered already.
    FormResize(); // 20
}

void TMainForm::PrepareAnimations() {
    AnimationFiles = WriteAnimationFiles(QDir::tempPath());
    TClipPlayer* players[] = {MediaPlayer1, MediaPlayer2, MediaPlayer3};
    if (AnimationFiles.size() != 3)
        return;
    for (int i = 0; i < 3; ++i) {
        players[i]->FileName = AnimationFiles[i];
        if (!players[i]->Open())
            return;
        players[i]->setGeometry(PlayPanel->rect());
    }
}

void TMainForm::LoadTables() {
    const std::string engines = ShippedFile("SE.cds");
    try {
        Tables.SE_ClientDataSet.LoadFromFile(engines);
    } catch (const TableError& e) {
        throw TableError(WithDetails("The list of search engines (\"" + engines +
                                         "\") could not be read, so there is nothing to check. "
                                         "Installing Quorvia again brings the file back.",
                                     e.what()));
    }
    // The user's repaired definitions; a file that does not parse leaves the shipped ones.
    for (const std::string& problem :
         ApplyEngineFolder(Tables.SE_ClientDataSet, UserFile("engines")))
        LogError(problem);
    FillEngineList();
    LoadUserTable(Tables.WebSiteClientDataSet, "WebSite.cds", "web sites");
    Tables.WebSiteClientDataSet.Locate("SiteName", {Value(Stored.WebSite)});
    ShowSelectedSite();
    LoadUserTable(Tables.WordClientDataSet, "Word.cds", "keywords");
    LoadUserTable(Tables.SECacheClientDataSet, "SECache.cds", "ranking history");
}

void TMainForm::LoadUserTable(TClientDataSet& table, const std::string& fileName,
                              std::string_view contents) {
    const TUserTableLoad load = LoadUserTableFile(table, UserFile(fileName), contents);
    if (!load.message.empty())
        ShowErrorBox(this, QString::fromStdString(load.message));
    if (load.savable)
        savableTables_.push_back(&table);
}

bool TMainForm::WriteFormStorage() {
    try {
        FormStorage->Save(Stored);
        formStorageWritten_ = true;
    } catch (const std::exception&) {
        // Not reported here: shutdown tries once more and tells what could not be saved.
    }
    return formStorageWritten_;
}

TMainForm::~TMainForm() {
    FormDestroy();
    Tables.WordClientDataSet.RemoveObserver(&keywordView_);
    // The widgets outlive the members: the grid, which watches the result table, goes now.
    ResultsView.reset();
    delete ResDBGridEh;
    WaitHandler = nullptr;
}

void TMainForm::FormDestroy() {
    // What cannot be written in the user's folder is written as a copy elsewhere, and told in
    // one message at the end.
    TUserFilesSave save(UserFolder(), TUserFilesSave::FallbackFolders(UserFolder()));
    // 2 and 4: the kept choices once more when closing could not write them, the grid layout.
    save.Write("set.ini", "your choices and the grid's column layout",
               [this](const std::string& path) {
                   if (!formStorageWritten_ || path != UserFile("set.ini"))
                       FormStorage->Save(Stored, path);
                   ProfileFile settings(path);
                   ResDBGridEh->SaveLayout(settings);
               });
    IntSeList.clear(); // 3
    BadHtmlList.clear();
    for (TClipPlayer* player : {MediaPlayer1, MediaPlayer2, MediaPlayer3}) // 5
        player->Close();
    DeleteAnimationFiles(AnimationFiles); // 6
    AnimationFiles.clear();
    SaveTables(save); // 7
    if (!save.AllSaved())
        ShowErrorBox(this, QString::fromStdString(save.Message()));
}

void TMainForm::SaveTables(TUserFilesSave& save) {
    const struct {
        TClientDataSet* table;
        const char* fileName;
        const char* what;
    } files[] = {{&Tables.WebSiteClientDataSet, "WebSite.cds", "your web sites"},
                 {&Tables.WordClientDataSet, "Word.cds", "your keywords"},
                 {&Tables.SECacheClientDataSet, "SECache.cds", "your rankings"}};
    for (const auto& [table, fileName, what] : files) {
        if (std::find(savableTables_.begin(), savableTables_.end(), table) == savableTables_.end())
            continue; // not loaded from its existing file: that file stays as it is
        // A table that cannot be saved does not keep the next ones from being saved.
        save.Write(fileName, what, [table](const std::string& path) { SaveDataSet(*table, path); });
    }
}

} // namespace quorvia
