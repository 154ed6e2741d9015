#include "cli/CliMain.h"

#include "cli/CheckCommand.h"
#include "cli/CliArguments.h"
#include "cli/ExportCommand.h"
#include "cli/ListCommand.h"
#include "cli/ProgramFiles.h"
#include "platform/EventWait.h"
#include "platform/InstanceLock.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>

namespace quorvia {

namespace {

// The check's waits block until an event, so the handler also wakes them to see the stop.
std::atomic<const TSignalWake*> stopWake = nullptr;

void StopOnSignal(int) {
    RequestCheckStop();
    if (const TSignalWake* wake = stopWake.load())
        wake->Wake();
}

// While it lives, SIGINT and SIGTERM stop the check instead of ending the tool.
class TStopOnSignals {
public:
    TStopOnSignals() {
        stopWake = &wake;
        std::signal(SIGINT, StopOnSignal);
        std::signal(SIGTERM, StopOnSignal);
    }
    ~TStopOnSignals() { stopWake = nullptr; }
    TStopOnSignals(const TStopOnSignals&) = delete;
    TStopOnSignals& operator=(const TStopOnSignals&) = delete;

private:
    TSignalWake wake;
};

} // namespace

int RunCli(int argc, char** argv, std::ostream& out, std::ostream& err) {
    TCliCommand command;
    try {
        command = ParseCliArguments(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const TCliError& e) {
        err << "quorvia-cli: " << e.what() << "\nTry 'quorvia-cli --help'.\n";
        return ExitBadUsage;
    }
    if (command.Kind == TCliCommandKind::Help) {
        out << CliHelpText();
        return ExitAllChecked;
    }
    const InstanceLock lock(ProgramLockName, ToolLockHolder);
    if (lock.AnotherInstanceRuns()) {
        err << "quorvia-cli: "
            << (lock.OtherHolder() == ToolLockHolder
                    ? "another quorvia-cli is running; try again when it has finished.\n"
                    : "Quorvia is running; close its window first, so that the two do not "
                      "write the same files.\n");
        return ExitBadUsage;
    }
    QCoreApplication app(argc, argv); // sockets and name look-ups need it
    if (const std::string notice = UserFilesNotice(FileFolders()); !notice.empty())
        err << "quorvia-cli: " << notice << "\n";
    try {
        TProgramFiles files;
        if (command.Kind == TCliCommandKind::List)
            return RunList(files, out);
        if (command.Kind == TCliCommandKind::Export)
            return RunExport(command, files);
        const TStopOnSignals stopOnSignals;
        return RunCheck(command, files, err);
    } catch (const TCliError& e) {
        err << "quorvia-cli: " << e.what() << "\n";
        return ExitBadUsage;
    }
}

} // namespace quorvia
