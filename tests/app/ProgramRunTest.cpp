// The real program in a temporary program folder: one instance at a time, and a whole scan
// under an X server of the test's own, driven by mouse and keyboard like a user would.

#include <gtest/gtest.h>

#include "AppTestSupport.h"

#include "store/Tables.h"

#include "support/FakeEngine.h"
#include "support/QtTestApp.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

QString BuiltProgram(const char* file) {
    return QString::fromUtf8(QUORVIA_TEST_PROGRAM_DIR) + QLatin1Char('/') + QLatin1String(file);
}

// A copy of the built program in the program folder, which makes it the program's own folder.
QString ProgramIn(quorvia::testing::TProgramFolderFixture& folder) {
    const QString program = QString::fromStdString(folder.Path("quorvia"));
    EXPECT_TRUE(QFile::copy(BuiltProgram("quorvia"), program));
    return program;
}

// The files in the folder and below it, by their paths relative to it, sorted.
QStringList FilesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Runs xdotool on the display while the fake engine keeps being served; its output, trimmed.
QString XDoTool(const QString& display, const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    quorvia::testing::PumpUntil([&] { return tool.state() == QProcess::NotRunning; }, 20000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// An Xvfb server of the test's own, ended with the test. The server picks a free display number
// itself and writes it once it takes connections, so tests running side by side never share one.
// It never resets: by default it would each time its last client leaves, and a program that
// connects while the reset runs (after an xdotool that looked for its window) cannot connect.
class TVirtualDisplay {
public:
    TVirtualDisplay() {
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x800x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                       QStringLiteral("-noreset")});
        if (!server_.waitForStarted())
            return;
        QByteArray number;
        quorvia::testing::PumpUntil(
            [&] {
                number += server_.readAllStandardOutput();
                return number.contains('\n') || server_.state() == QProcess::NotRunning;
            },
            30000);
        if (number.contains('\n'))
            name_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }
    ~TVirtualDisplay() {
        server_.terminate();
        server_.waitForFinished();
    }
    const QString& Name() const { return name_; }

private:
    QString name_;
    QProcess server_;
};

// The program started on a virtual display of its own, with its own runtime folder (the
// single-instance lock lives there) and any extra variables in its environment. The program is
// killed, if still running, before the display ends.
class TProgramOnDisplay {
public:
    explicit TProgramOnDisplay(const QString& program, const QProcessEnvironment& extra = {}) {
        if (display_.Name().isEmpty())
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_.Name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env.insert(extra);
        process_.setProcessEnvironment(env);
        process_.start(program);
    }
    // Empty when no Xvfb server could be started (and the program was not).
    const QString& Display() const { return display_.Name(); }
    QProcess& Process() { return process_; }

    // The id of the visible window titled exactly so (the whole name matched), or empty when none
    // showed within a minute (a loaded machine may take many seconds to start the program) or the
    // program ended.
    QString WaitForWindow(const QString& title) {
        QString found;
        quorvia::testing::PumpUntil(
            [&] {
                found = XDoTool(display_.Name(),
                                {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)})
                            .section(QLatin1Char('\n'), 0, 0);
                return !found.isEmpty() || process_.state() == QProcess::NotRunning;
            },
            60000);
        return found;
    }

    // The main window's id once the program shows it; empty when there is no display, the
    // program did not start or no window came (Diagnosis() says which).
    QString MainWindow() {
        if (display_.Name().isEmpty() || !process_.waitForStarted())
            return {};
        return WaitForWindow(QStringLiteral("Quorvia by Halvex"));
    }

    // Leaves by File, Exit from the keyboard, as a user does; whether the program then ended
    // within a minute.
    bool ExitByFileMenu(const QString& window) {
        XDoTool(display_.Name(), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        XDoTool(display_.Name(), {QStringLiteral("key"), QStringLiteral("alt+f")});
        quorvia::testing::PumpUntil([] { return false; }, 300);
        XDoTool(display_.Name(), {QStringLiteral("key"), QStringLiteral("x")});
        return quorvia::testing::PumpUntil([&] { return process_.state() == QProcess::NotRunning; },
                                           60000);
    }

    // What a failed wait needs to be understood: the program's state and what it wrote, and the
    // names of the windows on the display.
    std::string Diagnosis() {
        if (display_.Name().isEmpty())
            return "no Xvfb server could be started";
        QString text = QStringLiteral("program %1")
                           .arg(process_.state() == QProcess::NotRunning
                                    ? QStringLiteral("ended with %1").arg(process_.exitCode())
                                    : QStringLiteral("running"));
        text += QStringLiteral("; its errors: ") +
                QString::fromUtf8(process_.readAllStandardError()).trimmed();
        const QString ids =
            XDoTool(display_.Name(),
                    {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("")});
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            text += QStringLiteral("; window %1 \"%2\"")
                        .arg(id, XDoTool(display_.Name(), {QStringLiteral("getwindowname"), id}));
        return text.toStdString();
    }

private:
    TVirtualDisplay display_;
    QTemporaryDir runtime_;
    QProcess process_;
};

} // namespace

TEST(ProgramRun, ASecondStartEndsAtOnceAndLeavesTheFirstRunning) {
    quorvia::testing::EnsureCoreApplication();
    QTemporaryDir folder;
    QTemporaryDir runtime;
    for (const char* file : {"quorvia", "SE.cds"})
        ASSERT_TRUE(QFile::copy(BuiltProgram(file), folder.filePath(QLatin1String(file))));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString program = folder.filePath(QStringLiteral("quorvia"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program);
    ASSERT_TRUE(first.waitForStarted());
    // The lock is taken before the window exists; the window creates "Cache".
    QElapsedTimer clock;
    clock.start();
    while (!QDir(folder.filePath(QStringLiteral("Cache"))).exists() && clock.elapsed() < 60000)
        QThread::msleep(10);
    ASSERT_TRUE(QDir(folder.filePath(QStringLiteral("Cache"))).exists());

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program);
    ASSERT_TRUE(second.waitForFinished(60000)); // a start that went on would never end
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished();
}

TEST(ProgramRun, AScanInTheRealWindowEndsWithItsRankingsInTheFileAfterClosing) {
    quorvia::testing::TProgramFolderFixture folder;
    quorvia::testing::TFakeEngine server;
    server.SetFallback(quorvia::testing::TFakeReply::Page(quorvia::testing::ResultPage(
        {"http://r1.other.test/", "http://r2.other.test/", "http://www.site.example/shoes"})));
    folder.WriteEngines({"Alpha", "Beta"}, server.Origin());
    folder.WriteFile("set.ini", "[inet]\nConnectType=1\ntimeout=5\n"
                                "[TMainForm]\nSEs=Beta\nWebSite=site.example\n");
    folder.WriteSite("site.example", {"red shoes"});
    TProgramOnDisplay run(ProgramIn(folder));
    const QString window = run.MainWindow();
    ASSERT_FALSE(window.isEmpty()) << run.Diagnosis();
    const QString& display = run.Display();
    QProcess& quorvia = run.Process();

    // The middle of "Check My Rankings": the input strip starts 83 pixels down, under the menu
    // bar and the banner strip, and the button sits at 580,47 in it, 153 x 35.
    XDoTool(display,
            {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("656"),
             QStringLiteral("147"), QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(quorvia::testing::PumpUntil([&] { return server.RequestCount() == 1; }, 60000));
    EXPECT_EQ(server.Requests()[0].Target, "/search?q=red+shoes");
    // The walk keeps the page it was answered in the cache and records its find right after;
    // a stop before that would leave nothing to record. Once the page is there, let the closing
    // clip end, then leave by File, Exit (while the clip still plays, the exit waits for it).
    const QString cache = QString::fromStdString(folder.Path("Cache"));
    ASSERT_TRUE(quorvia::testing::PumpUntil([&] { return !FilesUnder(cache).isEmpty(); }, 60000))
        << run.Diagnosis();
    quorvia::testing::PumpUntil([] { return false; }, 2000);
    ASSERT_TRUE(run.ExitByFileMenu(window));
    EXPECT_EQ(quorvia.exitCode(), 0);
    EXPECT_EQ(server.RequestCount(), 1u);

    // The rankings are a detail of the sites: load both so the site's rows show.
    quorvia::TTables stored;
    stored.WebSiteClientDataSet.LoadFromFile(folder.Path("WebSite.cds"));
    stored.SECacheClientDataSet.LoadFromFile(folder.Path("SECache.cds"));
    quorvia::TClientDataSet& rankings = stored.SECacheClientDataSet;
    ASSERT_EQ(rankings.RecordCount(), 1);
    rankings.First();
    EXPECT_EQ(rankings.FieldByName("SENAME").AsString(), "Beta");
    EXPECT_EQ(rankings.FieldByName("Keyword").AsString(), "red shoes");
    EXPECT_EQ(rankings.FieldByName("url").AsString(), "http://www.site.example/shoes");
    EXPECT_EQ(rankings.FieldByName("Position").AsInteger(), 3);
}

namespace {

// Runs a program to its end; its exit code, or -1 when it could not run. Output in output.
int RunToEnd(const QString& program, const QStringList& arguments, QString* output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitCode();
}

} // namespace

TEST(ProgramRun, InstalledTheProgramReadsShareAndKeepsTheUsersFilesInTheUserDataFolder) {
    quorvia::testing::EnsureCoreApplication();
    QTemporaryDir prefix;
    QString output;
    ASSERT_EQ(RunToEnd(QStringLiteral(QUORVIA_TEST_CMAKE),
                       {QStringLiteral("--install"), QStringLiteral(QUORVIA_TEST_BUILD_DIR),
                        QStringLiteral("--prefix"), prefix.path()},
                       &output),
              0)
        << output.toStdString();
    const QStringList installed = FilesUnder(prefix.path());
    for (const char* file :
         {"bin/quorvia", "bin/quorvia-cli", "share/quorvia/SE.cds", "share/quorvia/IntSe.lst",
          "share/quorvia/badhtml.lst", "share/quorvia/ua.lst", "share/quorvia/help.chm",
          "share/quorvia/help/toc.hhc", "share/quorvia/help/index.html",
          "share/quorvia/distribution.txt", "share/quorvia/license.txt",
          "share/doc/quorvia/copyright", "share/applications/example.halvex.Quorvia.desktop",
          "share/metainfo/example.halvex.Quorvia.metainfo.xml",
          "share/icons/hicolor/48x48/apps/quorvia.png",
          "share/icons/hicolor/256x256/apps/quorvia.png",
          "share/icons/hicolor/scalable/apps/quorvia.svg", "lib/systemd/user/quorvia-check.timer"})
        EXPECT_TRUE(installed.contains(QLatin1String(file))) << file;
    // The daily check's service starts the quorvia-cli installed with it, wherever that is.
    QFile service(prefix.filePath(QStringLiteral("lib/systemd/user/quorvia-check.service")));
    ASSERT_TRUE(service.open(QIODevice::ReadOnly));
    const QByteArray serviceText = service.readAll();
    EXPECT_TRUE(serviceText.contains(
        "\nExecStart=" + prefix.filePath(QStringLiteral("bin/quorvia-cli")).toUtf8() +
        " check --all\n"))
        << serviceText.toStdString();
    EXPECT_EQ(QImage(prefix.filePath(QStringLiteral("share/icons/hicolor/48x48/apps/quorvia.png")))
                  .size(),
              QSize(48, 48));
    EXPECT_EQ(
        QImage(prefix.filePath(QStringLiteral("share/icons/hicolor/256x256/apps/quorvia.png")))
            .size(),
        QSize(256, 256));
    EXPECT_EQ(RunToEnd(QStringLiteral("desktop-file-validate"),
                       {prefix.filePath(
                           QStringLiteral("share/applications/example.halvex.Quorvia.desktop"))},
                       &output),
              0)
        << output.toStdString();
    EXPECT_TRUE(output.trimmed().isEmpty()) << output.toStdString();
    EXPECT_EQ(RunToEnd(QStringLiteral("appstreamcli"),
                       {QStringLiteral("validate"), QStringLiteral("--no-net"),
                        prefix.filePath(
                            QStringLiteral("share/metainfo/example.halvex.Quorvia.metainfo.xml"))},
                       &output),
              0)
        << output.toStdString();

    // Started from there under an X server, as from the desktop's menu.
    QTemporaryDir data;
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    TProgramOnDisplay run(prefix.filePath(QStringLiteral("bin/quorvia")), extra);
    const QString window = run.MainWindow();
    ASSERT_FALSE(window.isEmpty()) << run.Diagnosis();
    const QString& display = run.Display();
    QProcess& quorvia = run.Process();
    const QString userFolder = data.filePath(QStringLiteral("Quorvia"));
    EXPECT_TRUE(QFileInfo(userFolder + QStringLiteral("/Cache")).isDir());
    // The window carries the program's icon, in the sizes a panel and a switcher take.
    QString icon;
    EXPECT_EQ(RunToEnd(QStringLiteral("xprop"),
                       {QStringLiteral("-display"), display, QStringLiteral("-id"), window,
                        QStringLiteral("_NET_WM_ICON")},
                       &icon),
              0);
    for (const char* size : {"Icon (16 x 16)", "Icon (48 x 48)"})
        EXPECT_TRUE(icon.contains(QLatin1String(size)))
            << size << ": " << icon.left(200).toStdString();
    // The shipped engines were read from share/quorvia: a first run that works.
    ASSERT_TRUE(run.ExitByFileMenu(window));
    EXPECT_EQ(quorvia.exitCode(), 0);
    EXPECT_EQ(quorvia.readAllStandardError().trimmed(), QByteArray());

    EXPECT_EQ(FilesUnder(userFolder),
              (QStringList{QStringLiteral("History.db"), QStringLiteral("SECache.cds"),
                           QStringLiteral("WebSite.cds"), QStringLiteral("Word.cds"),
                           QStringLiteral("set.ini")}));
    EXPECT_EQ(FilesUnder(prefix.path()), installed) << "nothing written beside the program";
}

TEST(ProgramRun, WindowTitlesAreTheirCaptionsAloneUnderTheWindowSystem) {
    quorvia::testing::TProgramFolderFixture folder;
    folder.WriteEngines({"Alpha"});
    TProgramOnDisplay run(ProgramIn(folder));
    const QString window = run.MainWindow();
    ASSERT_FALSE(window.isEmpty()) << run.Diagnosis();
    const QString& display = run.Display();
    QProcess& quorvia = run.Process();

    // Windows are found by the name the window system holds, matched whole.
    XDoTool(display, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    XDoTool(display, {QStringLiteral("key"), QStringLiteral("alt+f")});
    quorvia::testing::PumpUntil([] { return false; }, 300);
    XDoTool(display, {QStringLiteral("key"), QStringLiteral("t")}); // "Se&ttings..."
    const QString settings = run.WaitForWindow(QStringLiteral("Settings"));
    EXPECT_FALSE(settings.isEmpty())
        << "no window titled exactly \"Settings\": " << run.Diagnosis();
    if (!settings.isEmpty())
        XDoTool(display, {QStringLiteral("key"), QStringLiteral("--window"), settings,
                          QStringLiteral("Escape")});
    quorvia.terminate();
    if (!quorvia.waitForFinished(10000))
        quorvia.kill();
}
