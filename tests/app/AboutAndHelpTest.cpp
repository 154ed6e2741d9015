/*
 * Tests the About form, the help commands and the files shipped beside the program. The fixture
 * points the program folder at an empty temporary folder and sends the user configuration to
 * another one. It records every target given to the shell-open handler instead of opening it, and
 * puts the previous handler back afterwards. Most tests compare the recorded targets, label texts
 * or files against fixed expectations. The last ones check what the build places beside the
 * program.
 */
#include "app/AboutForm.h"
#include "app/HelpCommands.h"
#include "app/HelpForm.h"
#include "app/ShellOpen.h"

#include "platform/ProgramFolder.h"
#include "support/GuiApplication.h"
#include "support/QtTestApp.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace quorvia;
using quorvia::testing::ScopedEnvironment;

namespace {

class AboutAndHelpTest : public ::testing::Test {
protected:
    AboutAndHelpTest() {
        SetProgramFolder(programDir.path().toStdString());
        // The handler returns true, reporting each open as done.
        previous = SetShellOpenHandler([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
    }
    ~AboutAndHelpTest() override { SetShellOpenHandler(previous); }

    // The file expected to hold the form's settings key, inside the temporary folder that the
    // config member points XDG_CONFIG_HOME at.
    std::filesystem::path KeyFile() const {
        return std::filesystem::path(configDir.path().toStdString()) / "Quorvia" / "registry.ini";
    }
    QString LabelText(const TAboutForm& form, const char* name) {
        const auto* label = form.findChild<QLabel*>(QString::fromLatin1(name));
        // A missing label yields a text that no label holds, so the comparison fails showing a
        // readable value instead of dereferencing null.
        return label ? label->text() : QStringLiteral("<missing>");
    }
    void Click(const TAboutForm& form, const char* name) {
        auto* label = form.findChild<QLabel*>(QString::fromLatin1(name));
        // ASSERT returns only from this helper, so the test goes on after a missing label. The
        // failure is still recorded.
        ASSERT_NE(label, nullptr) << name;
        QTest::mouseClick(label, Qt::LeftButton);
    }

    QTemporaryDir programDir;
    // It must be declared before config: members are built in order, so this folder exists when
    // config reads its path.
    QTemporaryDir configDir;
    ScopedEnvironment config{"XDG_CONFIG_HOME", configDir.path().toStdString()};
    std::vector<std::string> opened;
    ShellOpenHandler previous;
};

TEST_F(AboutAndHelpTest, CommandsOpenTheirTargets) {
    OpenSupportMail();
    OpenUpdatesPage(nullptr);
    OpenProductPage();
    const std::vector<std::string> expected = {
        "mailto:support@halvex.example?subject=Support for Quorvia needed",
        std::string(UpdatesPage), std::string(ProductPage)};
    EXPECT_EQ(opened, expected);
    // Without this check, two equal constants would let the expected list pass even if the last
    // two targets were swapped.
    EXPECT_NE(UpdatesPage, ProductPage);
}

TEST_F(AboutAndHelpTest, TheMailLinkReachesTheDesktopsOpenerWithItsBlanksInOneArgument) {
    // A stand-in for the desktop's opener that writes down what it was given.
    QTemporaryDir bin;
    const std::string opener = bin.filePath(QStringLiteral("xdg-open")).toStdString();
    const std::string given = opener + ".given";
    {
        std::ofstream script(opener);
        // The script writes its argument count and then each argument on its own line. It writes
        // to a temporary file and renames it, so the test never reads a half-written file.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.given.tmp\"\n"
                  "mv \"$0.given.tmp\" \"$0.given\"\n";
    }
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    // Putting the script's folder first on PATH makes the desktop's own way of opening find the
    // script before any real opener.
    const ScopedEnvironment path("PATH", bin.path().toStdString() + ":" + std::getenv("PATH"));
    SetShellOpenHandler(nullptr); // the desktop's own way
    OpenSupportMail();
    // The opener runs as a separate process, so the event loop is pumped until its file appears,
    // for at most 60000 ms.
    ASSERT_TRUE(quorvia::testing::PumpUntil([&] { return std::filesystem::exists(given); }, 60000));
    std::ifstream arguments(given);
    const std::string text((std::istreambuf_iterator<char>(arguments)),
                           std::istreambuf_iterator<char>());
    // A count of 1 shows that the address, blanks included, arrived as a single argument.
    EXPECT_EQ(text, "1\nmailto:support@halvex.example?subject=Support for Quorvia needed\n");
}

TEST_F(AboutAndHelpTest, AboutLinksOpenTheSameTargetsAsTheMenu) {
    TAboutForm form(nullptr);
    // The clicks go in the order of the expected list: mail link, updates page, product page.
    Click(form, "Label2");
    Click(form, "Label4");
    Click(form, "ProgramIcon");
    const std::vector<std::string> expected = {SupportMailLink(), std::string(UpdatesPage),
                                               std::string(ProductPage)};
    EXPECT_EQ(opened, expected);
}

TEST_F(AboutAndHelpTest, AboutShowsZerosWithoutVersionAndCreatesTheKey) {
    TAboutForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(form.size(), QSize(461, 362));
    EXPECT_EQ(LabelText(form, "UpdateNameLabel"), QStringLiteral("Knowledge Base"));
    // The key file is absent until ShowInformation, so building the form writes nothing.
    ASSERT_FALSE(std::filesystem::exists(KeyFile()));

    // With an empty version, the form is expected to show zeros and clear the update name.
    form.ShowInformation({});
    EXPECT_EQ(LabelText(form, "VersionLabel"), QStringLiteral("0.0.0.0"));
    EXPECT_TRUE(std::filesystem::exists(KeyFile()));
    EXPECT_EQ(LabelText(form, "UpdateNameLabel"), QString());
}

TEST_F(AboutAndHelpTest, AboutShowsVersionAndUpdateName) {
    std::filesystem::create_directories(KeyFile().parent_path());
    std::ofstream(KeyFile()) << "[Software\\Quorvia]\nrevision_name=Autumn refresh\n";
    TAboutForm form(nullptr);
    form.ShowInformation({0x00020005u, 0x00010007u});
    EXPECT_EQ(LabelText(form, "VersionLabel"), QStringLiteral("2.5.1.7"));
    EXPECT_EQ(LabelText(form, "UpdateNameLabel"), QStringLiteral("Autumn refresh"));
}

TEST_F(AboutAndHelpTest, AboutKeepsDesignTextWhenTheKeyCannotBeOpened) {
    // A plain file at the key's folder path makes the key impossible to create, so the text from
    // design time must stay.
    std::ofstream(KeyFile().parent_path()) << "a file where the folder should be";
    TAboutForm form(nullptr);
    form.ShowInformation({});
    EXPECT_EQ(LabelText(form, "UpdateNameLabel"), QStringLiteral("Knowledge Base"));
}

TEST_F(AboutAndHelpTest, DistributionTermsBox) {
    QString caption, text;
    // A zero-delay timer fires inside the modal box's own event loop, after ShowDistributionTerms
    // has opened it, so it can read the box and close it. Without accept the test would hang.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        box->accept();
    });
    ShowDistributionTerms(nullptr);
    EXPECT_EQ(caption, QStringLiteral("Program distribution"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The expected layout is a paragraph, a blank line, a paragraph, a blank line, then the line
    // about the notes.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_TRUE(lines[3].isEmpty());
    EXPECT_TRUE(lines[2].contains(QStringLiteral("cover discs")));
    // The last line names the distribution notes where they are shipped.
    EXPECT_EQ(lines[4].toStdString(), "More about distributing Quorvia is in the file " +
                                          ShippedFile("distribution.txt") + ".");
}

TEST(ShippedTexts, TheDistributionNotesAndTermsOfUseLieBesideTheProgram) {
    for (const char* file : {"distribution.txt", "license.txt"}) {
        std::ifstream text(std::string(QUORVIA_TEST_PROGRAM_DIR) + "/" + file);
        ASSERT_TRUE(text) << file;
        std::string heading;
        std::getline(text, heading);
        // rfind from position 0 matches only when the heading begins with the prefix.
        EXPECT_EQ(heading.rfind("Quorvia: ", 0), 0u) << file;
    }
}

// "make demo" starts the program in a folder of its own: everything the build puts beside the
// program must be there too, or the help and the distribution terms are missing in the demo.
TEST(DemoFolder, HoldsEveryShippedFileSoTheHelpAndTheTermsAreFound) {
    namespace fs = std::filesystem;
    QTemporaryDir folder;
    QProcess script;
    script.start(QStringLiteral("/bin/sh"),
                 {QString::fromUtf8(QUORVIA_TEST_SOURCE_DIR "/scripts/demo-folder.sh"),
                  QString::fromUtf8(QUORVIA_TEST_PROGRAM_DIR "/.."), folder.path()});
    ASSERT_TRUE(script.waitForFinished(60000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    const fs::path demo = folder.path().toStdString();
    for (const fs::directory_entry& shipped :
         fs::recursive_directory_iterator(QUORVIA_TEST_PROGRAM_DIR)) {
        const fs::path relative = fs::relative(shipped.path(), QUORVIA_TEST_PROGRAM_DIR);
        // The command-line tool is the one build output that the demo folder does not have to
        // hold.
        if (relative != "quorvia-cli") {
            EXPECT_TRUE(fs::exists(demo / relative)) << relative;
        }
    }

    SetProgramFolder(demo.string());
    // Building the help form must not throw once the program folder is the demo folder.
    EXPECT_NO_THROW(THelpForm(nullptr)) << "the help window opens on the demo's pages";
    EXPECT_TRUE(fs::exists(ShippedFile("distribution.txt")));
    EXPECT_NE(DistributionTerms().find(ShippedFile("distribution.txt")), std::string::npos);
}

TEST(HelpFileTest, IsBuiltBesideTheProgram) {
    const std::string file = std::string(QUORVIA_TEST_PROGRAM_DIR) + "/help.chm";
    std::ifstream help(file, std::ios::binary);
    ASSERT_TRUE(help) << file;
    char magic[4] = {};
    help.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), "ITSF"); // the compiled-help container's signature
}

} // namespace
