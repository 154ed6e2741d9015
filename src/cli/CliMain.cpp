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
#include <optional>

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
    // Listing and exporting only read the files: they run beside the window or a check, and
    // hold the lock only for as long as it takes to see who has it, so that neither of those
    // is refused meanwhile.
    const bool onlyReads =
        command.Kind == TCliCommandKind::List || command.Kind == TCliCommandKind::Export;
    std::optional<InstanceLock> lock(std::in_place, ProgramLockName, ToolLockHolder);
    if (lock->AnotherInstanceRuns()) {
        const bool tool = lock->OtherHolder() == ToolLockHolder;
        if (!onlyReads) {
            err << "quorvia-cli: "
                << (tool ? "another quorvia-cli is running; try again when it has finished.\n"
                         : "Quorvia is running; close its window first, so that the two do not "
                           "write the same files.\n");
            return ExitBadUsage;
        }
        err << "quorvia-cli: "
            << (tool ? "a check of quorvia-cli is running: what it has not saved yet"
                     : "Quorvia is running: changes its window has not saved yet")
            << " are not included.\n";
    }
    if (onlyReads)
        lock.reset();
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
