/*
 * Turns the arguments after the program name into a TCliCommand, throwing TCliError on bad usage.
 * ParseCliArguments first scans every argument for a help word, then dispatches on the first one
 * to ParseCheck, ParseExport or the inline list case. Each command's parser pulls its options
 * through one TOptionReader, which starts at index 1. The reader keeps the "=value" part of a
 * "--name=value" argument pending between Name() and the Value() or NoValue() call that must
 * follow it.
 */
#include "cli/CliArguments.h"

#include "platform/Text.h"

#include <algorithm>
#include <iterator>

namespace quorvia {

namespace {

// Matched against every argument, so a site or file named "help" also gives the help command.
bool IsHelp(const std::string& argument) {
    return argument == "--help" || argument == "-h" || argument == "help";
}

// Walks the options of one command: "--name value" or "--name=value".
class TOptionReader {
public:
    TOptionReader(const std::vector<std::string>& arguments, std::size_t first)
        : arguments_(arguments), next_(first) {}

    // A pending "=value" still counts as something left to read, even when every argument has been
    // taken.
    bool AtEnd() const { return next_ >= arguments_.size() && !pendingValue_; }

    // The next option's name ("--site"), with any "=value" kept for Value().
    std::string Name() {
        const std::string& argument = arguments_[next_++];
        const std::size_t equals = argument.find('=');
        // Only "--" arguments are split, at the first "=". "--site=example.com" gives "--site"
        // with "example.com" pending, while "-x=1" or a file "a=b.csv" comes back whole. A value
        // left pending from before is dropped.
        if (argument.rfind("--", 0) != 0 || equals == std::string::npos) {
            pendingValue_.reset();
            return argument;
        }
        // "--site=" leaves an empty pending value, which Value() refuses. "--depth==20" leaves
        // "=20", which ParseDepth refuses.
        pendingValue_ = argument.substr(equals + 1);
        return argument.substr(0, equals);
    }

    std::string Value(const std::string& name) {
        if (pendingValue_) {
            std::string value = std::move(*pendingValue_);
            pendingValue_.reset();
            if (value.empty())
                throw TCliError(name + " needs a value");
            return value;
        }
        // The next argument is taken whatever it looks like, so "--site --all" checks a site named
        // "--all". Only an empty or absent argument is refused.
        if (next_ >= arguments_.size() || arguments_[next_].empty())
            throw TCliError(name + " needs a value");
        return arguments_[next_++];
    }

    // A flag given as "--flag=value" is an error, not a silent yes.
    void NoValue(const std::string& name) {
        // Consumes nothing; it only refuses a value given with "=".
        if (pendingValue_)
            throw TCliError(name + " takes no value");
    }

private:
    // Held by reference, so the reader must not outlive the vector it walks.
    const std::vector<std::string>& arguments_;
    std::size_t next_;
    std::optional<std::string> pendingValue_;
};

// The text must be a whole number and one of CliDepths, so "25" or "abc" throws. The message lists
// the depths by hand and has to match CliDepths.
int ParseDepth(const std::string& text) {
    const std::optional<std::int32_t> depth = ParseWholeNumber(text);
    if (!depth ||
        std::find(std::begin(CliDepths), std::end(CliDepths), *depth) == std::end(CliDepths))
        throw TCliError("--depth '" + text + "' is not one of 10, 20, 30, 40, 50, 100, 150, 200");
    return *depth;
}

TCliCommand ParseCheck(TOptionReader& options) {
    TCliCommand command;
    command.Kind = TCliCommandKind::Check;
    // Options may come in any order. A repeated --depth keeps the last one, while --site and
    // --engine collect every occurrence, duplicates included.
    while (!options.AtEnd()) {
        const std::string name = options.Name();
        if (name == "--site") {
            command.Sites.push_back(options.Value(name));
        } else if (name == "--engine") {
            command.Engines.push_back(options.Value(name));
        } else if (name == "--depth") {
            command.Depth = ParseDepth(options.Value(name));
        } else if (name == "--all") {
            options.NoValue(name);
            command.AllSites = true;
        } else if (name == "--first-only") {
            options.NoValue(name);
            command.FirstOnly = true;
        } else {
            throw TCliError("check: unknown option '" + name + "'");
        }
    }
    // Checked after the loop, so "--site a --all" and "--all --site a" are both refused.
    if (command.AllSites && !command.Sites.empty())
        throw TCliError("--all and --site cannot be used together");
    return command;
}

TCliCommand ParseExport(TOptionReader& options) {
    TCliCommand command;
    command.Kind = TCliCommandKind::Export;
    bool fileGiven = false;
    while (!options.AtEnd()) {
        std::string name = options.Name();
        if (name == "--site") {
            // A second --site is refused even when it names the same site.
            if (!command.Sites.empty())
                throw TCliError("export: --site can be given once");
            command.Sites.push_back(options.Value(name));
        } else if (name == "--history") {
            options.NoValue(name);
            command.History = true;
        } else if (name.rfind("-", 0) == 0 || name.empty()) {
            throw TCliError("export: unknown option '" + name + "'");
        } else if (fileGiven) {
            throw TCliError("export: unexpected argument '" + name + "' (the file is '" +
                            command.ExportFile + "')");
        } else {
            command.ExportFile = std::move(name);
            fileGiven = true;
        }
    }
    // --history and --site alone are not enough: export always needs a file.
    if (!fileGiven)
        throw TCliError("export: the file to write is missing (quorvia-cli export FILE.csv)");
    return command;
}

} // namespace

TCliCommand ParseCliArguments(const std::vector<std::string>& arguments) {
    // Checked before help, so no arguments at all is an error rather than the help text.
    if (arguments.empty())
        throw TCliError("a command is missing (check, export or list)");
    // The default TCliCommand has Kind Help, and the caller prints the help text for it.
    if (std::any_of(arguments.begin(), arguments.end(), IsHelp))
        return {};
    const std::string& name = arguments.front();
    TOptionReader options(arguments, 1);
    if (name == "check")
        return ParseCheck(options);
    if (name == "export")
        return ParseExport(options);
    if (name == "list") {
        // AtEnd() being false here means at least one argument follows "list", and arguments[1] is
        // that first extra one.
        if (!options.AtEnd())
            throw TCliError("list: unexpected argument '" + arguments[1] + "'");
        TCliCommand command;
        command.Kind = TCliCommandKind::List;
        return command;
    }
    throw TCliError("unknown command '" + name + "'");
}

std::string CliHelpText() {
    // The exit codes described here are the values of TExitCode.
    return R"(Usage: quorvia-cli COMMAND [OPTIONS]

Checks the rankings of your sites without the window, with the same program folder,
files and settings as Quorvia. A check never runs beside Quorvia's window; list and
export, which only read, do, without what the window has not saved yet.

Commands:
  check    Asks the search engines for the keywords of a site and keeps the rankings.
  export   Writes a CSV file, as "Export..." in Quorvia's File menu does.
  list     Shows the sites, their keywords, the engines and the latest rankings.

Options of check (without them, the site, engines, depth and "Scan until first entry
found" last chosen in Quorvia apply):
  --site NAME     Checks this site; repeat it for more sites.
  --all           Checks every site.
  --engine NAME   Asks this search engine; repeat it for more engines.
  --depth N       Scans N results per keyword: 10, 20, 30, 40, 50, 100, 150 or 200.
  --first-only    Stops at the first result of the site for each keyword.

Options of export (quorvia-cli export [--history] [--site NAME] FILE.csv):
  --history       Writes the site's whole ranking history instead of the grid's rows.
  --site NAME     Exports this site instead of the one last chosen in Quorvia.
  An existing FILE.csv is replaced only once the new file is complete.

  -h, --help      Shows this text.

Progress goes to standard error, a line per engine and keyword, with any error messages.
Ctrl+C (or SIGTERM) stops the check at once: a pair stopped part-way keeps what it met and
leaves the rankings it did not reach as they were; the summary counts the pairs checked,
stopped part-way and not checked.

Exit codes:
  0  every engine and keyword was checked (export: the file was written; list: the
     table was shown)
  1  some engine and keyword could not be checked (or only in part), or the check was
     stopped
  2  bad usage, files that cannot be read or written (export: the file is left as it
     was), or a check while Quorvia is running
)";
}

} // namespace quorvia
