// What the command line of quorvia-cli reads, and the messages that name a bad argument.

#include "cli/CliArguments.h"
#include "cli/ListCommand.h"

#include <gtest/gtest.h>

using namespace quorvia;

namespace {

// A thin wrapper, so that each test can pass a braced list of strings directly.
TCliCommand Parse(std::vector<std::string> arguments) {
    return ParseCliArguments(arguments);
}

} // namespace

// Repeated options of the same name accumulate in the order given, whether written as "--site
// value" or "--site=value".
TEST(CliArguments, ReadsCheckOptionsInBothForms) {
    const TCliCommand command =
        Parse({"check", "--site", "a.example", "--site=b.example", "--engine", "Alpha",
               "--engine=Beta", "--depth=20", "--first-only"});
    EXPECT_EQ(command.Kind, TCliCommandKind::Check);
    EXPECT_EQ(command.Sites, (std::vector<std::string>{"a.example", "b.example"}));
    EXPECT_EQ(command.Engines, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(command.Depth, 20);
    EXPECT_TRUE(command.FirstOnly);
    EXPECT_FALSE(command.AllSites);

    // A bare "check" sets nothing. No sites means the parser leaves the choice to the caller, and
    // Depth stays an empty optional rather than a number.
    const TCliCommand plain = Parse({"check"});
    EXPECT_TRUE(plain.Sites.empty());
    EXPECT_FALSE(plain.Depth.has_value());
    EXPECT_FALSE(plain.FirstOnly);
    EXPECT_TRUE(Parse({"check", "--all"}).AllSites);
    EXPECT_EQ(Parse({"list"}).Kind, TCliCommandKind::List);

    // Export takes exactly one positional argument, the file. A name with a space, such as "my
    // rankings.csv", stays one argument.
    const TCliCommand history = Parse({"export", "--history", "--site=a.example", "out.csv"});
    EXPECT_EQ(history.Kind, TCliCommandKind::Export);
    EXPECT_TRUE(history.History);
    EXPECT_EQ(history.Sites, (std::vector<std::string>{"a.example"}));
    EXPECT_EQ(history.ExportFile, "out.csv");
    const TCliCommand grid = Parse({"export", "my rankings.csv"});
    EXPECT_FALSE(grid.History);
    EXPECT_TRUE(grid.Sites.empty());
    EXPECT_EQ(grid.ExportFile, "my rankings.csv");
    // A help word is recognised even after an unknown option: "check --bogus --help" yields Help,
    // not the error "--bogus" would cause alone.
    for (const auto& help : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"help"}, {"check", "--bogus", "--help"}})
        EXPECT_EQ(Parse(help).Kind, TCliCommandKind::Help) << help.back();
}

TEST(CliArguments, ABadArgumentIsNamedInTheMessage) {
    // Each bad command line must throw TCliError with exactly this text. "--site=" counts as a
    // missing value, and a depth outside the listed set is refused even if numeric. Export accepts
    // --site at most once and has no --all.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "a command is missing (check, export or list)"},
        {{"chek"}, "unknown command 'chek'"},
        {{"check", "--sites", "x"}, "check: unknown option '--sites'"},
        {{"check", "--site"}, "--site needs a value"},
        {{"check", "--site="}, "--site needs a value"},
        {{"check", "--engine"}, "--engine needs a value"},
        {{"check", "--depth", "25"},
         "--depth '25' is not one of 10, 20, 30, 40, 50, 100, 150, 200"},
        {{"check", "--depth", "ten"},
         "--depth 'ten' is not one of 10, 20, 30, 40, 50, 100, 150, 200"},
        {{"check", "--all=yes"}, "--all takes no value"},
        {{"check", "--all", "--site", "a"}, "--all and --site cannot be used together"},
        {{"list", "extra"}, "list: unexpected argument 'extra'"},
        {{"export"}, "export: the file to write is missing (quorvia-cli export FILE.csv)"},
        {{"export", "--history"},
         "export: the file to write is missing (quorvia-cli export FILE.csv)"},
        {{"export", "a.csv", "b.csv"}, "export: unexpected argument 'b.csv' (the file is 'a.csv')"},
        {{"export", "--site", "a", "--site", "b", "x.csv"}, "export: --site can be given once"},
        {{"export", "--site"}, "--site needs a value"},
        {{"export", "--history=yes", "x.csv"}, "--history takes no value"},
        {{"export", "--all", "x.csv"}, "export: unknown option '--all'"},
    };
    for (const auto& [arguments, message] : cases) {
        try {
            Parse(arguments);
            // Reached only when Parse returned instead of throwing. The message identifies which
            // case was accepted.
            ADD_FAILURE() << "accepted: " << message;
        } catch (const TCliError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// Columns are padded by characters, not bytes. "müller.example" has 14 characters but 15 UTF-8
// bytes, and both it and "SITE" pad to 16, the widest cell plus two spaces. The last column gets
// no padding, so the row "a" with an empty second cell ends right after "a".
TEST(CliList, PlainTableAlignsColumnsByCharacters) {
    EXPECT_EQ(PlainTable({{"SITE", "KEYWORDS"}, {"müller.example", "rot, blau"}, {"a", ""}}),
              "SITE            KEYWORDS\n"
              "müller.example  rot, blau\n"
              "a\n");
}
