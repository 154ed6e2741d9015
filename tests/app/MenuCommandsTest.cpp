// The menu commands and clicks that lead out of the main window.

#include "AppTestSupport.h"

#include "app/AboutForm.h"
#include "app/HelpCommands.h"
#include "app/HelpForm.h"
#include "app/MainForm.h"
#include "app/ShellOpen.h"
#include "platform/ProgramFolder.h"
#include "settings/SettingsForm.h"

#include "support/AnswerDialog.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMessageBox>
#include <QTest>
#include <QTextBrowser>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace quorvia;
using namespace quorvia::testing;

namespace {

// Reads the whole file as bytes. The result is empty if the file cannot be opened.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test has one engine, a recording shell handler that reports success, and XDG_CONFIG_HOME
// pointed at a fresh temporary folder.
class MenuCommands : public ::testing::Test, public TProgramFolderFixture {
protected:
    MenuCommands() {
        WriteEngines({"Alpha"});
        previous_ = SetShellOpenHandler([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
    }
    ~MenuCommands() override { SetShellOpenHandler(previous_); }

    // Declared before config, so the folder exists before its path is handed to ScopedEnvironment.
    QTemporaryDir configDir;
    ScopedEnvironment config{"XDG_CONFIG_HOME", configDir.path().toStdString()};
    std::vector<std::string> opened;

private:
    ShellOpenHandler previous_;
};

} // namespace

TEST_F(MenuCommands, MenuItemsAndPicturesOpenTheirTargets) {
    TMainForm form;
    form.CheckUpdateAction->trigger();
    form.SupportAction->trigger();
    for (QWidget* picture :
         {static_cast<QWidget*>(form.Image), form.PlayPanel, static_cast<QWidget*>(form.Image1)})
        QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(5, 5));
    const std::string product(ProductPage);
    // The order matches the calls: the updates page, the support mail link, then the product page
    // once for each picture.
    EXPECT_EQ(opened, (std::vector<std::string>{std::string(UpdatesPage), SupportMailLink(),
                                                product, product, product}));
}

// A command without a word in the help is a feature the user has to guess at.
TEST_F(MenuCommands, EveryCommandOfTheWindowIsExplainedInTheHelp) {
    std::string help;
    // Every help page is rendered to plain text with its whitespace collapsed. A caption that
    // wraps across source lines still matches as one phrase.
    for (const auto& page : std::filesystem::directory_iterator(QUORVIA_TEST_HELP_SOURCES))
        if (page.path().extension() == ".html") {
            QTextBrowser reader;
            reader.setHtml(QString::fromStdString(ReadWhole(page.path().string())));
            help += reader.toPlainText().simplified().toStdString() + "\n";
        }
    TMainForm form;
    // Each action's caption loses its '&' mnemonic and any "..." before the search, so
    // "&Export..." is looked up as "Export".
    for (const QAction* action : form.findChildren<QAction*>()) {
        QString caption = action->text();
        caption.remove(QLatin1Char('&'));
        caption.remove(QStringLiteral("..."));
        // Actions with no caption are passed over.
        if (!caption.isEmpty()) {
            EXPECT_NE(help.find(caption.toStdString()), std::string::npos) << caption.toStdString();
        }
    }
}

TEST_F(MenuCommands, GetUpdatesWithoutABrowserSaysWhereThePageIs) {
    // A handler that reports failure stands for a missing browser. The fixture's destructor still
    // restores the handler saved in its constructor.
    SetShellOpenHandler([](const std::string&) { return false; });
    TMainForm form;
    form.CheckUpdateAction->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, TBoxKind::Information);
    EXPECT_EQ(boxes[0].caption, "Get updates");
    EXPECT_EQ(boxes[0].text,
              "No web browser could be opened. The updates page is at " + std::string(UpdatesPage));
}

TEST_F(MenuCommands, HelpTopicsOpensOneHelpWindowOverThePagesOrSaysWhyNot) {
    TMainForm form;
    form.HelpAction->trigger();
    // With no help folder beside the program, no window opens, and the error box names the folder
    // that was expected.
    EXPECT_EQ(form.findChild<THelpForm*>(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, TBoxKind::Error);
    EXPECT_NE(boxes[0].text.find(ShippedFile("help")), std::string::npos) << boxes[0].text;

    // A minimal help folder: a one-topic contents file and its page.
    std::filesystem::create_directory(Path("help"));
    WriteFile("help/toc.hhc", R"(<ul><li><object type="text/sitemap">
        <param name="Name" value="Start"><param name="Local" value="start.html"></object></ul>)");
    WriteFile("help/start.html", "<html><body><h1>Start here</h1></body></html>");
    // With the folder in place, the same action now opens the window, and no new box appears.
    form.HelpAction->trigger();
    form.HelpAction->trigger(); // the open window comes to the front; no second one
    const QList<THelpForm*> windows = form.findChildren<THelpForm*>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_TRUE(windows[0]->PageBrowser->toPlainText().contains(QStringLiteral("Start here")));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(MenuCommands, DialogCommandsOpenTheirDialogsAndReportFailures) {
    TMainForm form;
    QString distribution;
    // The answer is registered before the action fires, so it is in place when the dialog appears.
    // It records the title and closes the box.
    AnswerNextDialog<QMessageBox>([&](QMessageBox& box) {
        distribution = box.windowTitle();
        box.accept();
    });
    form.DistributionAction->trigger();
    EXPECT_EQ(distribution, QStringLiteral("Program distribution"));

    bool aboutShown = false;
    // The About form only has to appear. Accepting it ends the dialog.
    AnswerNextDialog<TAboutForm>([&](TAboutForm& about) {
        aboutShown = true;
        about.accept();
    });
    form.AboutAction->trigger();
    EXPECT_TRUE(aboutShown);

    // Settings confirmed while "set.ini" cannot be written: said in the error box, and the
    // window goes on.
    std::filesystem::remove(Path("set.ini"));
    // A directory under the name "set.ini" makes writing the settings fail once the dialog is
    // accepted.
    std::filesystem::create_directory(Path("set.ini"));
    AnswerNextDialog<TSettingsForm>([](TSettingsForm& settings) { settings.accept(); });
    form.SettingsAction->trigger();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].kind, TBoxKind::Error);
    EXPECT_NE(boxes[0].text.find("set.ini"), std::string::npos) << boxes[0].text;
    std::filesystem::remove(Path("set.ini"));
}
