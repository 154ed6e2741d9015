// The real quorvia-cli in temporary program folders against loopback engines: what a check
// leaves in the table files and the history, what list and export show, the exit codes, the lock it
// shares with the window, and a stop while a request waits.

#include "platform/Text.h"
#include "store/Tables.h"

#include "support/CsvReader.h"
#include "support/FakeEngine.h"
#include "support/FileSizeLimit.h"
#include "support/QtTestApp.h"
#include "support/RankingRecords.h"
#include "support/ScopedEnvironment.h"
#include "support/TableFiles.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <unistd.h>

using namespace quorvia;
using namespace quorvia::testing;

namespace {

// Path to a program built by the project, in the folder named by the QUORVIA_TEST_PROGRAM_DIR
// macro.
QString BuiltProgram(const char* file) {
    return QString::fromUtf8(QUORVIA_TEST_PROGRAM_DIR) + QLatin1Char('/') + QLatin1String(file);
}

// The exit code stays -1 when the process did not exit normally, for example if it crashed or was
// killed.
struct TRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class CliProgram : public TWithCoreApplication, public ::testing::Test {
protected:
    // The tool is copied into the temporary folder, which then serves as its program folder,
    // holding the tables and settings this fixture writes. Default settings use a 5-second
    // timeout.
    CliProgram() {
        EXPECT_TRUE(QFile::copy(BuiltProgram("quorvia-cli"), Tool()));
        WriteSettings(5);
    }

    // The remembered choices, with this connection timeout in seconds.
    void WriteSettings(int timeout) const {
        // The ticked engines Alpha and Beta and the remembered site b.example are what a bare
        // "check" scans, and what list and export show by default.
        WriteFile("set.ini",
                  "[inet]\nConnectType=1\ntimeout=" + std::to_string(timeout) +
                      "\n"
                      "[TMainForm]\nSEs=Alpha,Beta\nWebSite=b.example\n"
                      "TBXRadioButton1_Checked=True\nScanForFirstTBXCheckBox_Checked=False\n");
    }

    std::string Path(const std::string& file) const {
        return folder.filePath(QString::fromStdString(file)).toStdString();
    }
    QString Tool() const { return folder.filePath(QStringLiteral("quorvia-cli")); }
    void WriteFile(const std::string& file, const std::string& bytes) const {
        // Binary mode with truncation writes exactly the given bytes, so a test can plant damaged
        // or foreign content.
        std::ofstream(Path(file), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string ReadFile(const std::string& file) const {
        std::ifstream in(Path(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // For example, "Alpha" gives "/alpha/search". Tests recognise each engine's requests by this
    // lower-case prefix.
    static std::string QueryPath(const std::string& engine) {
        return "/" + LowerAscii(engine) + "/search";
    }
    void WriteEngines(const std::vector<std::string>& names) const {
        // Every engine row points at the fake server's origin, so each request the tool makes
        // reaches this test's server.
        TTables tables;
        for (const std::string& name : names)
            AppendEngine(tables.SE_ClientDataSet, name, server.Origin(), QueryPath(name));
        SaveDataSet(tables.SE_ClientDataSet, Path("SE.cds"));
    }
    void WriteSites(const std::vector<TSiteKeywords>& sites) const {
        WriteSiteFiles(folder.path().toStdString(), sites);
    }
    // Every site's ranking records: "site|engine|keyword|url@position/page".
    std::vector<std::string> Rankings() const {
        // The file is loaded fresh from disk, so the result shows what the tool saved. A record
        // with no position or page prints as "@/", as in "Not in first 20 results@/".
        TClientDataSet rankings("SECache", RankingFields());
        rankings.LoadFromFile(Path("SECache.cds"));
        std::vector<std::string> rows;
        for (rankings.First(); !rankings.Eof(); rankings.Next()) {
            rows.push_back(rankings.FieldByName("SiteName").AsString() + "|" +
                           rankings.FieldByName("SENAME").AsString() + "|" +
                           rankings.FieldByName("Keyword").AsString() + "|" +
                           rankings.FieldByName("url").AsString() + "@" +
                           rankings.FieldByName("Position").AsString() + "/" +
                           rankings.FieldByName("Page").AsString());
        }
        return rows;
    }

    // XDG_RUNTIME_DIR points at this test's own folder, so the lock the tool and the window share
    // is never another run's. The offscreen platform lets the window start without a display.
    void Start(QProcess& process, const QString& program, const QStringList& arguments) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        // An assertion failure here returns only from Start. The caller's following step then
        // fails on a process that never ran.
        ASSERT_TRUE(process.waitForStarted());
    }
    // Runs the tool to its end while the engines are served.
    TRun Run(const QStringList& arguments) const {
        QProcess tool;
        Start(tool, Tool(), arguments);
        return Finish(tool);
    }
    TRun Finish(QProcess& tool) const {
        // The wait processes events instead of blocking, so the fake engine can answer the tool
        // meanwhile. It gives up after 60 seconds.
        EXPECT_TRUE(PumpUntil([&] { return tool.state() == QProcess::NotRunning; }, 60000));
        // After a crash Qt's exit code carries no meaning, so -1 is reported instead.
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                tool.readAllStandardOutput().toStdString(),
                tool.readAllStandardError().toStdString()};
    }

    QTemporaryDir folder;
    QTemporaryDir runtime; // the lock's folder, this test's own
    // The loopback engine that every engine row points to. It counts and records each request.
    TFakeEngine server;
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(CliProgram, CheckScansTheRememberedChoicesAndSavesTheRankingsThatListShows) {
    WriteEngines({"Alpha", "Beta", "Gamma"});
    WriteSites({{"a.example", {"x"}}, {"b.example", {"red shoes", "blue"}}});
    // Every page lists an unrelated result first and b.example's page second, so each pair ranks
    // at position 2 on page 1.
    server.SetFallback(
        TFakeReply::Page(ResultPage({"http://r1.other.test/", "http://www.b.example/shoes"})));

    const TRun check = Run({QStringLiteral("check")});
    ASSERT_EQ(check.exitCode, 0) << check.err;
    // The remembered site, its two keywords, the two ticked engines, one page each.
    ASSERT_EQ(server.RequestCount(), 4u);
    // Gamma is not ticked in the settings, so none of its paths may appear.
    for (const TFakeRequest& request : server.Requests())
        EXPECT_TRUE(request.Target.rfind("/alpha/", 0) == 0 ||
                    request.Target.rfind("/beta/", 0) == 0)
            << request.Target;
    // Progress and the summary go to standard error, one line per pair, as "[n/total] site |
    // engine | keyword | position (page) url".
    EXPECT_TRUE(Contains(check.err, "[1/4] b.example | Alpha | blue | 2 (page 1) "
                                    "http://www.b.example/shoes\n"))
        << check.err;
    EXPECT_TRUE(Contains(check.err, "[4/4] b.example | Beta | red shoes | 2 (page 1) "));
    EXPECT_TRUE(Contains(check.err, "4 checked, 0 not checked.\n"));
    EXPECT_EQ(Rankings(), (std::vector<std::string>{
                              "b.example|Alpha|blue|http://www.b.example/shoes@2/1",
                              "b.example|Alpha|red shoes|http://www.b.example/shoes@2/1",
                              "b.example|Beta|blue|http://www.b.example/shoes@2/1",
                              "b.example|Beta|red shoes|http://www.b.example/shoes@2/1"}));

    // List prints three tables in turn: sites with their keywords in stored order, engines with
    // their ticks, and the saved rankings.
    const TRun list = Run({QStringLiteral("list")});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_TRUE(Contains(list.out, "SITE       KEYWORDS\n"
                                   "a.example  x\n"
                                   "b.example  red shoes, blue\n"))
        << list.out;
    EXPECT_TRUE(Contains(list.out, "ENGINE  TICKED\nAlpha   yes\nBeta    yes\nGamma\n"));
    EXPECT_TRUE(Contains(list.out, "b.example  Beta    red shoes  2         1"));
}

// Root can write any folder: the tool runs as "nobody" to meet a program folder of another
// user's, with the user's tables in it, that it can read but not write.
TEST_F(CliProgram, AFolderTheUserCannotWriteIsReadAndItsFilesCopiedToTheUserDataFolder) {
    const QString setpriv = QStringLiteral("/usr/bin/setpriv");
    // Without root the tool could not be made to run as another user, and setpriv is what switches
    // the user.
    if (::geteuid() != 0 || !QFile::exists(setpriv))
        GTEST_SKIP() << "needs root and setpriv to run the tool as a user who cannot write the "
                        "program folder";
    WriteEngines({"Alpha"});
    WriteSites({{"b.example", {"red shoes"}}});
    QTemporaryDir home;
    // Everyone may read and enter. Only the owner, root, may write, so the folder is readable but
    // not writable for the tool run as nobody.
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // The same permissions plus write for group and others, so nobody can create the data copy and
    // the lock.
    const auto everyone = open | QFile::WriteGroup | QFile::WriteOther;
    ASSERT_TRUE(QFile::setPermissions(folder.path(), open)); // readable, not writable
    ASSERT_TRUE(QFile::setPermissions(home.path(), everyone));
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), everyone));
    const std::string userData = home.path().toStdString() + "/data/Quorvia/";
    // This process's environment is changed, and Start reads the system environment at call time,
    // so the tool inherits this data folder.
    const ScopedEnvironment xdg("XDG_DATA_HOME", home.path().toStdString() + "/data");
    const auto runAsNobody = [&] {
        QProcess tool;
        // The tool runs under user and group 65534 with no extra groups, which removes root's
        // right to write the program folder.
        Start(tool, setpriv,
              {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
               QStringLiteral("--clear-groups"), Tool(), QStringLiteral("list")});
        return Finish(tool);
    };

    const TRun first = runAsNobody();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(Contains(first.out, "b.example  red shoes\n")) << first.out;
    EXPECT_EQ(first.err, "quorvia-cli: Quorvia cannot save anything in its folder " +
                             folder.path().toStdString() +
                             "/, so it has copied your sites, keywords, rankings and settings "
                             "from there to " +
                             userData + ". Your changes are kept in " + userData +
                             " from now on.\n");
    // The sites, keywords and settings were copied into the user data folder on the first run.
    for (const char* name : {"WebSite.cds", "Word.cds", "set.ini"})
        EXPECT_TRUE(QFile::exists(QString::fromStdString(userData + name))) << name;

    // From then on the copy is used, with what changed in it, and nothing is copied over it.
    WriteSites({{"b.example", {"red shoes"}}, {"new.example", {"ignored"}}});
    const TRun second = runAsNobody();
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_FALSE(Contains(second.out, "new.example")) << second.out;
    EXPECT_TRUE(
        Contains(second.err, "your sites, keywords, rankings and settings are the copy in " +
                                 userData + ", where your changes are kept."))
        << second.err;
}

TEST_F(CliProgram, SitesEnginesAndDepthFromTheCommandLine) {
    WriteEngines({"Alpha", "Beta", "Gamma"});
    WriteSites({{"a.example", {"x"}}, {"b.example", {"red shoes"}}});
    // One result a page, another on each page.
    server.SetHandler([&](const TFakeRequest&) {
        const std::string n = std::to_string(server.RequestCount());
        return TFakeReply::Page(ResultPage({"http://r" + n + ".other.test/"}, "/gamma/next" + n));
    });

    // --all picks every site. "gamma" matches the engine Gamma despite case and despite Gamma not
    // being ticked in the settings.
    const TRun check =
        Run({QStringLiteral("check"), QStringLiteral("--all"), QStringLiteral("--engine"),
             QStringLiteral("gamma"), QStringLiteral("--depth=20")});
    ASSERT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(Rankings(), (std::vector<std::string>{"a.example|Gamma|x|Not in first 20 results@/",
                                                    "b.example|Gamma|red shoes|Not in first 20 "
                                                    "results@/"}));
    // Each pair followed the next-page link: depth 20 at one result a page asks more than one.
    EXPECT_GT(server.RequestCount(), 2u);
    for (const TFakeRequest& request : server.Requests())
        EXPECT_EQ(request.Target.rfind("/gamma/", 0), 0u) << request.Target;
}

TEST_F(CliProgram, ExitCodesTellCheckedFromFailedFromBadUsage) {
    WriteEngines({"Alpha", "Beta"});
    WriteSites({{"b.example", {"red shoes"}}});
    server.SetFallback(TFakeReply::Page(ResultPage({"http://www.b.example/home"})));
    // Only Beta's request for "red shoes" fails, with status 500. Alpha's gets the fallback page
    // with b.example first.
    server.Route("/beta/search?q=red+shoes", TFakeReply::Page("busy", 500, "Server Busy"));

    const TRun failed = Run({QStringLiteral("check")});
    // Exit code 1 means the run finished but at least one pair was not checked.
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(Contains(failed.err, "[2/2] b.example | Beta | red shoes | not checked\n"
                                     "    Connection error: 500 Server Busy. "))
        << failed.err;
    // The failed pair saves no record, while the Alpha pair keeps its position 1 on page 1.
    EXPECT_EQ(Rankings(), (std::vector<std::string>{
                              "b.example|Alpha|red shoes|http://www.b.example/home@1/1"}));

    // Bad usage exits with 2. Only a malformed command line adds the hint to try --help, while an
    // unknown site or engine does not.
    const std::vector<std::pair<QStringList, std::string>> badUsage = {
        {{QStringLiteral("check"), QStringLiteral("--bogus")},
         "quorvia-cli: check: unknown option '--bogus'\nTry 'quorvia-cli --help'.\n"},
        {{QStringLiteral("check"), QStringLiteral("--site"), QStringLiteral("nowhere")},
         "quorvia-cli: --site 'nowhere': there is no such site\n"},
        {{QStringLiteral("check"), QStringLiteral("--engine"), QStringLiteral("Delta")},
         "quorvia-cli: --engine 'Delta': there is no such search engine\n"},
    };
    for (const auto& [arguments, message] : badUsage) {
        const TRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2) << message;
        EXPECT_EQ(run.err, message);
    }

    // A table file that cannot be read: nothing is checked and the file stays as it was.
    WriteFile("Word.cds", "not a table");
    const std::size_t requests = server.RequestCount();
    const TRun damaged = Run({QStringLiteral("check")});
    EXPECT_EQ(damaged.exitCode, 2);
    EXPECT_TRUE(Contains(damaged.err, "quorvia-cli: ")) << damaged.err;
    EXPECT_EQ(ReadFile("Word.cds"), "not a table");
    EXPECT_EQ(server.RequestCount(), requests);

    const TRun help = Run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    // Help exits with 0 and prints the usage to standard output.
    EXPECT_TRUE(Contains(help.out, "Usage: quorvia-cli COMMAND [OPTIONS]"));
}

TEST_F(CliProgram, ACheckAndTheWindowNeverRunTogetherWhileListAndExportReadBesideIt) {
    WriteEngines({"Alpha", "Beta"});
    WriteSites({{"b.example", {"red shoes"}}});
    // The window program sits beside the tool, so both use the same program folder and the same
    // lock folder.
    ASSERT_TRUE(QFile::copy(BuiltProgram("quorvia"), folder.filePath(QStringLiteral("quorvia"))));

    {
        // The window first: the tool refuses to check, but lists and exports, which only read,
        // and says what they leave out.
        QProcess window;
        Start(window, folder.filePath(QStringLiteral("quorvia")), {});
        // The Cache folder appearing in the program folder is taken as the sign that the window
        // has started and holds the lock.
        ASSERT_TRUE(
            PumpUntil([&] { return QDir(QString::fromStdString(Path("Cache"))).exists(); }, 60000));
        // Checking is refused with exit code 2 before any engine is asked.
        const TRun refused = Run({QStringLiteral("check")});
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_TRUE(Contains(refused.err, "Quorvia is running; close its window first"))
            << refused.err;
        EXPECT_EQ(server.RequestCount(), 0u);
        const std::string note = "quorvia-cli: Quorvia is running: changes its window has not "
                                 "saved yet are not included.\n";
        const TRun list = Run({QStringLiteral("list")});
        EXPECT_EQ(list.exitCode, 0);
        EXPECT_EQ(list.err, note);
        EXPECT_TRUE(Contains(list.out, "b.example  red shoes\n")) << list.out;
        // Export, like list, only reads, so it succeeds beside the window and adds the same note.
        const TRun exported =
            Run({QStringLiteral("export"), QString::fromStdString(Path("g.csv"))});
        EXPECT_EQ(exported.exitCode, 0);
        EXPECT_EQ(exported.err, note);
        EXPECT_TRUE(Contains(ReadFile("g.csv"), "Search engine,")) << ReadFile("g.csv");
        // The window still holds its lock: the read left it alone.
        EXPECT_EQ(Run({QStringLiteral("check")}).exitCode, 2);
        window.kill();
        window.waitForFinished();
    }

    // A check first, waiting for an engine that does not answer: the window says why it does
    // not open, and a stop ends the check at once with what it has. The request must still be
    // waiting when the stop comes, however long the window takes to start on a loaded machine.
    WriteSettings(600);
    server.SetFallback(TFakeReply::Silence());
    QProcess check;
    Start(check, Tool(), {QStringLiteral("check")});
    // Once the first request has arrived, the check holds the lock and is waiting on the silent
    // engine.
    ASSERT_TRUE(server.WaitForRequests(1, 60000));
    QProcess window;
    Start(window, folder.filePath(QStringLiteral("quorvia")), {});
    std::string said;
    // Standard error is collected until one whole line has arrived, since it may come in pieces.
    PumpUntil(
        [&] {
            said += window.readAllStandardError().toStdString();
            return Contains(said, "\n");
        },
        60000);
    EXPECT_EQ(said, "quorvia: A check of your rankings is running (quorvia-cli). Start Quorvia "
                    "again when it has finished.\n");
    window.kill();
    window.waitForFinished();

    // On Unix this sends SIGTERM. The checks that follow show the tool handles it and exits by
    // itself with code 1.
    check.terminate();
    // Not the request's timeout (10 minutes) but the stop ends it.
    EXPECT_TRUE(PumpUntil([&] { return check.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(check.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(check.exitCode(), 1);
    const std::string progress = check.readAllStandardError().toStdString();
    EXPECT_TRUE(Contains(progress, "[1/2] b.example | Alpha | red shoes | not checked\n"))
        << progress;
    EXPECT_TRUE(Contains(progress, "0 checked, 1 not checked, stopped.\n"));
    // Only Alpha's request was made. Beta's pair was never started, so it also counts as not
    // checked.
    EXPECT_EQ(server.RequestCount(), 1u); // the second pair never started
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("SECache.cds")))); // saved all the same
}

// SIGTERM on page 3 of a 100-deep check: what pages 1 and 2 showed is kept, the records the
// check never reached (41, 48) stay, and the summary says the pair was stopped part-way.
TEST_F(CliProgram, ASignalPartWayKeepsWhatTheCheckDidNotReach) {
    WriteEngines({"Alpha"});
    WriteSites({{"b.example", {"red shoes"}}});
    // Records from an earlier run, all on page 5, for positions 41, 48 and 12 of the same pair.
    const auto kept = [](const std::string& path, int position) {
        return TRankingRecord{.site = "b.example",
                              .engine = "Alpha",
                              .keyword = "red shoes",
                              .url = "http://www.b.example/" + path,
                              .position = position,
                              .bestPosition = position,
                              .page = 5,
                              .bestPage = 5,
                              .dt = Date(2026, 1, 5),
                              .dtBest = Date(2026, 1, 5)};
    };
    WriteRankingFile(Path("SECache.cds"), {kept("x", 41), kept("y", 48), kept("z", 12)});
    std::vector<std::string> first, second;
    // Page 1 has b.example/top at position 3 among ten results. Page 2 has ten unrelated results,
    // and page 3 never answers.
    for (int i = 1; i <= 10; ++i) {
        first.push_back(i == 3 ? "http://www.b.example/top"
                               : "http://r" + std::to_string(i) + ".test/");
        second.push_back("http://s" + std::to_string(i) + ".test/");
    }
    server.Route("/alpha/search?q=red+shoes", TFakeReply::Page(ResultPage(first, "/alpha/p2")));
    server.Route("/alpha/p2", TFakeReply::Page(ResultPage(second, "/alpha/p3")));
    server.Route("/alpha/p3", TFakeReply::Silence());

    QProcess check;
    Start(check, Tool(),
          {QStringLiteral("check"), QStringLiteral("--engine"), QStringLiteral("alpha"),
           QStringLiteral("--depth=100")});
    // The third request is the one for page 3, so 20 results have been seen when the signal is
    // sent.
    ASSERT_TRUE(server.WaitForRequests(3, 60000));
    check.terminate();
    const TRun stopped = Finish(check);
    EXPECT_EQ(stopped.exitCode, 1);
    // The first 20 results were seen: top is at 3, and z, at 12, did not appear. So z's record is
    // dropped, while x and y, beyond 20, are kept unchanged.
    EXPECT_TRUE(Contains(stopped.err,
                         "[1/1] b.example | Alpha | red shoes | stopped after 20 "
                         "results: 3 (page 1) http://www.b.example/top; 41 (page 5) "
                         "http://www.b.example/x; 48 (page 5) http://www.b.example/y\n"))
        << stopped.err;
    EXPECT_TRUE(Contains(stopped.err, "0 checked, 1 stopped part-way, 0 not checked, stopped.\n"));
    EXPECT_EQ(Rankings(),
              (std::vector<std::string>{"b.example|Alpha|red shoes|http://www.b.example/top@3/1",
                                        "b.example|Alpha|red shoes|http://www.b.example/x@41/5",
                                        "b.example|Alpha|red shoes|http://www.b.example/y@48/5"}));
}

TEST_F(CliProgram, ExportWritesTheGridRowsAndTheHistoryThatChecksRecorded) {
    WriteEngines({"Alpha", "Beta"});
    WriteSites({{"a.example", {"x"}}, {"b.example", {"red shoes", "blue"}}});
    server.SetFallback(
        TFakeReply::Page(ResultPage({"http://r1.other.test/", "http://www.b.example/shoes"})));
    ASSERT_EQ(Run({QStringLiteral("check")}).exitCode, 0);
    // Today's date in ISO form, as the check records it.
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();

    // The grid of the remembered site, as the window shows it after start-up.
    const TRun grid = Run({QStringLiteral("export"), QString::fromStdString(Path("grid.csv"))});
    ASSERT_EQ(grid.exitCode, 0) << grid.err;
    EXPECT_EQ(grid.out + grid.err, "");
    const CsvRows gridRows = ReadCsv(ReadFile("grid.csv"));
    // A header row plus one row for each of the four engine and keyword pairs.
    ASSERT_EQ(gridRows.size(), 5u);
    EXPECT_EQ(gridRows[0][0], "Search engine");
    const char* const pairs[][2] = {
        {"Alpha", "blue"}, {"Alpha", "red shoes"}, {"Beta", "blue"}, {"Beta", "red shoes"}};
    for (std::size_t i = 0; i < std::size(pairs); ++i) {
        const std::vector<std::string>& row = gridRows[i + 1];
        ASSERT_EQ(row.size(), gridRows[0].size());
        EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 5),
                  (std::vector<std::string>{pairs[i][0], pairs[i][1], "/shoes", "1", "2"}));
        EXPECT_EQ(row[11], today); // "Checked on"
    }

    // The history the check recorded: every pair at depth 10, the remembered choice.
    const TRun history = Run({QStringLiteral("export"), QStringLiteral("--history"),
                              QString::fromStdString(Path("history.csv"))});
    ASSERT_EQ(history.exitCode, 0) << history.err;
    CsvRows historyRows = ReadCsv(ReadFile("history.csv"));
    ASSERT_EQ(historyRows.size(), 5u);
    EXPECT_EQ(historyRows[0], (std::vector<std::string>{"date", "site", "engine", "keyword", "url",
                                                        "position", "page", "depth"}));
    // The data rows are sorted, leaving the header in place, because the test does not rely on
    // their order. With one date and one site, the sort orders them by engine, then keyword,
    // matching pairs.
    std::sort(historyRows.begin() + 1, historyRows.end());
    for (std::size_t i = 0; i < std::size(pairs); ++i)
        EXPECT_EQ(historyRows[i + 1],
                  (std::vector<std::string>{today, "b.example", pairs[i][0], pairs[i][1],
                                            "http://www.b.example/shoes", "2", "1", "10"}));

    // Another site by name, letter case ignored as the site selector does: nothing checked.
    for (const QString& kind : {QString(), QStringLiteral("--history")}) {
        QStringList arguments = {QStringLiteral("export"), QStringLiteral("--site=A.EXAMPLE"),
                                 QString::fromStdString(Path("a.csv"))};
        if (!kind.isEmpty())
            arguments.insert(1, kind);
        const TRun other = Run(arguments);
        ASSERT_EQ(other.exitCode, 0) << other.err;
        EXPECT_EQ(ReadCsv(ReadFile("a.csv")).size(), 1u) << kind.toStdString();
    }
}

TEST_F(CliProgram, ExportRefusesBadArgumentsAndLeavesAFileItCannotReplaceWhole) {
    WriteEngines({"Alpha"});
    WriteSites({{"b.example", {"red shoes"}}});
    // The earlier export uses CRLF line endings, so any rewrite would show in a byte-for-byte
    // comparison.
    const std::string earlier = "the user's earlier export, which must survive\r\n";
    WriteFile("rankings.csv", earlier);
    const QString target = QString::fromStdString(Path("rankings.csv"));

    const std::vector<std::pair<QStringList, std::string>> refused = {
        {{QStringLiteral("export")},
         "quorvia-cli: export: the file to write is missing "
         "(quorvia-cli export FILE.csv)\nTry 'quorvia-cli --help'.\n"},
        {{QStringLiteral("export"), QStringLiteral("--site"), QStringLiteral("nowhere"), target},
         "quorvia-cli: --site 'nowhere': there is no such site\n"},
        {{QStringLiteral("export"), QString::fromStdString(Path("missing/x.csv"))},
         "quorvia-cli: Could not write \"" + Path("missing/x.csv") +
             "\": No such file or directory. Nothing was changed.\n"},
    };
    for (const auto& [arguments, message] : refused) {
        const TRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2) << message;
        EXPECT_EQ(run.err, message);
    }

    // A disk that fills up under the new file: the old one stays whole, no temporary is left.
    QProcess tool;
    {
        // The limit is set only while the tool starts, and the child inherits it. 64 bytes is too
        // small even for the header row, so the write fails part-way.
        const TFileSizeLimit full(64); // less than the header row; the tool inherits it
        Start(tool, Tool(), {QStringLiteral("export"), target});
    }
    const TRun full = Finish(tool);
    EXPECT_EQ(full.exitCode, 2);
    EXPECT_TRUE(Contains(full.err, "Could not write \"" + Path("rankings.csv") + "\": "))
        << full.err;
    // The failed export left the earlier file byte for byte as it was, and removed its temporary
    // file.
    EXPECT_EQ(ReadFile("rankings.csv"), earlier);
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".tmp")));

    // A damaged history file: a check says so once and goes on; export says it cannot read it.
    // Neither writes to the file.
    server.SetFallback(TFakeReply::Page(ResultPage({"http://www.b.example/home"})));
    // A history file with contents that cannot be read. The check must still finish, and both
    // commands must leave the file untouched.
    WriteFile("History.db", "these bytes are the user's");
    const TRun check = Run({QStringLiteral("check")});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    const std::string opened = "quorvia-cli: The ranking history could not be opened.";
    ASSERT_TRUE(Contains(check.err, opened)) << check.err;
    // The warning's first and last occurrences are at the same place, so it was printed exactly
    // once.
    EXPECT_EQ(check.err.find(opened), check.err.rfind(opened));
    EXPECT_TRUE(Contains(check.err, "1 checked, 0 not checked.\n"));
    // Export of the history refuses with exit code 2, and the target is not replaced.
    const TRun history = Run({QStringLiteral("export"), QStringLiteral("--history"), target});
    EXPECT_EQ(history.exitCode, 2);
    EXPECT_TRUE(Contains(history.err, "quorvia-cli: the ranking history \"" + Path("History.db") +
                                          "\" cannot be read: "))
        << history.err;
    EXPECT_EQ(ReadFile("History.db"), "these bytes are the user's");
    EXPECT_EQ(ReadFile("rankings.csv"), earlier);
}
