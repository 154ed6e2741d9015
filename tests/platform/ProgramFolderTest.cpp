/*
 * Tests how the program decides where its shipped files are read from and where the user's files
 * are kept. ChooseFileFolders(folder, writable) returns TFileFolders: a program whose folder holds
 * SE.cds is portable. A bin/ with a share/quorvia/ beside it counts as installed. A folder that
 * cannot be written sends only the user's files to the user data folder under XDG_DATA_HOME,
 * copying them there on the first start. SetProgramFolder changes a global that ShippedFile,
 * UserFile and RunsInstalled follow. The FileFolders fixture builds a temporary prefix and points
 * XDG_DATA_HOME into it for the length of each test.
 */
#include "platform/ProgramFolder.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace quorvia;
using quorvia::testing::ScopedEnvironment;
namespace fs = std::filesystem;

// A trailing '/' is added to a path set without one.
TEST(ProgramFolder, HasTrailingSeparatorAndCanBeOverridden) {
    EXPECT_EQ(ProgramFolder().back(), '/');
    SetProgramFolder("/tmp/somewhere");
    EXPECT_EQ(ProgramFolder(), "/tmp/somewhere/");
}

// A prefix with bin/ and share/quorvia/ as an install leaves them, and a user data folder.
class FileFolders : public ::testing::Test {
protected:
    // Creates the bin/ and share/quorvia/ pair that makes bin/ look like an install, unless SE.cds
    // is placed beside the program.
    FileFolders() {
        fs::create_directories(Bin());
        fs::create_directories(Share());
    }
    std::string Bin() const { return root_.filePath(QStringLiteral("usr/bin/")).toStdString(); }
    std::string Share() const {
        return root_.filePath(QStringLiteral("usr/share/quorvia/")).toStdString();
    }
    std::string Data() const { return root_.filePath(QStringLiteral("data")).toStdString(); }
    std::string UserData() const { return Data() + "/Quorvia/"; }

    QTemporaryDir root_;
    // Members are initialised in declaration order, so root_ already exists when Data() is
    // evaluated here. The variable is restored when the fixture is destroyed.
    ScopedEnvironment xdg_{"XDG_DATA_HOME", Data()};
};

TEST_F(FileFolders, AProgramInAFolderOfItsOwnKeepsEverythingBesideItself) {
    const std::string portable = root_.filePath(QStringLiteral("portable")).toStdString();
    fs::create_directories(portable);
    // Either folder counts as portable because it holds SE.cds, even bin/ with share/quorvia/ next
    // to it.
    std::ofstream(portable + "/SE.cds") << "";
    // Beside it, or in a bin/ of its own next to a share/quorvia/: what decides is "SE.cds".
    std::ofstream(Bin() + "SE.cds") << "";
    for (const std::string& folder : {portable + "/", Bin()}) {
        SCOPED_TRACE(folder);
        const TFileFolders chosen = ChooseFileFolders(folder, true);
        EXPECT_FALSE(chosen.Installed);
        EXPECT_EQ(chosen.Shipped, folder);
        EXPECT_EQ(chosen.User, folder);
    }
    // A portable program creates nothing in the user data folder.
    EXPECT_FALSE(fs::exists(UserData()));
}

TEST_F(FileFolders, InstalledTheShippedFilesComeFromShareAndTheUsersGoToTheUserDataFolder) {
    // The install layout decides whether or not bin/ can be written (root can write anywhere).
    for (const bool writable : {false, true}) {
        // Without SE.cds in bin/, the layout alone decides, and the writable flag makes no
        // difference.
        const TFileFolders chosen = ChooseFileFolders(Bin(), writable);
        EXPECT_TRUE(chosen.Installed);
        EXPECT_EQ(chosen.Shipped, Share());
        EXPECT_EQ(chosen.User, UserData());
        EXPECT_TRUE(fs::is_directory(UserData())) << "created on first start";
    }
}

TEST_F(FileFolders, AFolderThatCannotBeWrittenSendsOnlyTheUserFilesAway) {
    const std::string readOnly = root_.filePath(QStringLiteral("cdrom/")).toStdString();
    fs::create_directories(readOnly);
    // No share/quorvia/ is next to this folder, so shipped files are read where they are, and only
    // the user's files move.
    const TFileFolders chosen = ChooseFileFolders(readOnly, false);
    EXPECT_TRUE(chosen.Installed);
    EXPECT_EQ(chosen.Shipped, readOnly);
    EXPECT_EQ(chosen.User, UserData());
}

// Returns whether part occurs anywhere in text.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Reads the whole file in binary mode; a file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(FileFolders, TheUsersFilesInAFolderThatCannotBeWrittenAreCopiedOnceAndUsedFromThen) {
    const std::string readOnly = root_.filePath(QStringLiteral("cdrom/")).toStdString();
    fs::create_directories(readOnly + "engines");
    // These are the user's files that get copied. SE.cds, written next, is a shipped file and
    // stays behind.
    for (const char* name : {"WebSite.cds", "Word.cds", "set.ini", "engines/bing.txt"})
        std::ofstream(readOnly + name) << "the user's " << name;
    std::ofstream(readOnly + "SE.cds") << "shipped";

    const TFileFolders first = ChooseFileFolders(readOnly, false);
    EXPECT_EQ(first.Moved, TFileFolders::TMoved::Copied);
    EXPECT_EQ(first.User, UserData());
    EXPECT_EQ(first.Shipped, readOnly);
    for (const char* name : {"WebSite.cds", "Word.cds", "set.ini", "engines/bing.txt"})
        EXPECT_EQ(ReadAll(UserData() + name), std::string("the user's ") + name) << name;
    EXPECT_FALSE(fs::exists(UserData() + "SE.cds")) << "shipped files stay where they are";
    const std::string told = UserFilesNotice(first);
    // The notice names both folders and says the files were copied and are used from the copy from
    // now on.
    EXPECT_TRUE(Contains(told, readOnly) && Contains(told, UserData()) &&
                Contains(told, "copied") && Contains(told, "from now on"))
        << told;

    // The next start takes the copy with the changes made to it, and copies nothing over it.
    std::ofstream(UserData() + "Word.cds") << "changed";
    const TFileFolders second = ChooseFileFolders(readOnly, false);
    // The second start finds the earlier copy, keeps the change made to Word.cds, and copies
    // nothing over it.
    EXPECT_EQ(second.Moved, TFileFolders::TMoved::EarlierCopy);
    EXPECT_EQ(second.User, UserData());
    EXPECT_EQ(ReadAll(UserData() + "Word.cds"), "changed");
    EXPECT_TRUE(Contains(UserFilesNotice(second), UserData()));

    // Nothing of the user's beside the program: nothing to tell.
    const std::string empty = root_.filePath(QStringLiteral("empty/")).toStdString();
    fs::create_directories(empty);
    const TFileFolders none = ChooseFileFolders(empty, false);
    EXPECT_EQ(none.Moved, TFileFolders::TMoved::None);
    // When there is nothing to move, the notice is empty.
    EXPECT_EQ(UserFilesNotice(none), "");
}

TEST_F(FileFolders, AFailedCopyReadsTheFilesWhereTheyAreAndLeavesNoHalfCopy) {
    const std::string readOnly = root_.filePath(QStringLiteral("cdrom/")).toStdString();
    fs::create_directories(readOnly);
    std::ofstream(readOnly + "WebSite.cds") << "sites";
    const std::string plainFile = root_.filePath(QStringLiteral("plain")).toStdString();
    std::ofstream(plainFile) << "";
    // The user data path runs through a plain file, so its folders cannot be created and the copy
    // fails.
    const ScopedEnvironment unusable("XDG_DATA_HOME", plainFile + "/data");

    const TFileFolders chosen = ChooseFileFolders(readOnly, false);
    EXPECT_EQ(chosen.Moved, TFileFolders::TMoved::CopyFailed);
    // After a failed copy, the user's files are read where they are. The notice names both folders
    // and the error.
    EXPECT_EQ(chosen.User, readOnly);
    EXPECT_FALSE(chosen.MoveError.empty());
    const std::string told = UserFilesNotice(chosen);
    EXPECT_TRUE(Contains(told, readOnly) && Contains(told, plainFile + "/data/Quorvia/") &&
                Contains(told, chosen.MoveError))
        << told;
}

TEST_F(FileFolders, TheFilesOfTheRunFollowTheFolderTheProgramIsIn) {
    // With bin/ next to share/quorvia/, shipped files resolve into share/quorvia/ and user files,
    // folders included, into the user data folder.
    SetProgramFolder(Bin());
    EXPECT_TRUE(RunsInstalled());
    EXPECT_EQ(ShippedFile("SE.cds"), Share() + "SE.cds");
    EXPECT_EQ(UserFile("set.ini"), UserData() + "set.ini");
    EXPECT_EQ(UserFile("engines"), UserData() + "engines");

    // A folder that cannot be written, even by root: its path runs through a plain file.
    const std::string plainFile = root_.filePath(QStringLiteral("plain")).toStdString();
    std::ofstream(plainFile) << "";
    SetProgramFolder(plainFile + "/bin");
    EXPECT_TRUE(RunsInstalled());
    // This folder cannot be written and has no share/quorvia/, so shipped files stay beside the
    // program and only user files move.
    EXPECT_EQ(ShippedFile("SE.cds"), plainFile + "/bin/SE.cds");
    EXPECT_EQ(UserFile("WebSite.cds"), UserData() + "WebSite.cds");

    const std::string portable = root_.filePath(QStringLiteral("portable")).toStdString();
    fs::create_directories(portable);
    // The folder is set without a trailing '/', and the paths still come out with one separator.
    SetProgramFolder(portable);
    EXPECT_FALSE(RunsInstalled());
    EXPECT_EQ(ShippedFile("SE.cds"), portable + "/SE.cds");
    EXPECT_EQ(UserFile("Cache"), portable + "/Cache");
}

// An absolute XDG_DATA_HOME is used. An unset, empty or relative value falls back to .local/share
// under HOME.
TEST(UserDataFolder, FollowsXdgDataHomeWhenItIsAbsoluteElseTheHomeFolder) {
    const ScopedEnvironment home("HOME", "/home/ann");
    const struct {
        std::optional<std::string> xdg;
        const char* expected;
    } cases[] = {{"/srv/data", "/srv/data/Quorvia/"},
                 {std::nullopt, "/home/ann/.local/share/Quorvia/"},
                 {"", "/home/ann/.local/share/Quorvia/"},
                 {"relative/data", "/home/ann/.local/share/Quorvia/"}};
    for (const auto& c : cases) {
        const ScopedEnvironment xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(UserDataFolder(), c.expected) << c.xdg.value_or("(unset)");
    }
}

TEST(LineList, SplitsAtCrLfAndCrLfKeepingBlanks) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/IntSe.lst";
    // The line breaks in the file are CR LF, a lone CR, a lone LF, and two LFs in a row. Each of
    // them ends a line, blank lines are kept, and spaces inside a line are not trimmed.
    std::ofstream(path, std::ios::binary) << "Alpha\r\n Beta \rGamma\n\nDelta";
    EXPECT_EQ(ReadLineList(path),
              (std::vector<std::string>{"Alpha", " Beta ", "Gamma", "", "Delta"}));
}

TEST(LineList, MissingFileGivesEmptyList) {
    // A missing file gives an empty list rather than an error.
    EXPECT_TRUE(ReadLineList("/nonexistent/badhtml.lst").empty());
}
