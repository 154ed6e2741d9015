// The help window over the pages built beside the program.

#include "app/HelpForm.h"
#include "app/ShellOpen.h"

#include "support/GuiApplication.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

#include <string>
#include <vector>

using namespace quorvia;

namespace {

// Each test swaps in a shell-open handler that records every target and reports success. The
// destructor puts the previous handler back, so a link leading out of the help opens nothing real.
class HelpWindow : public ::testing::Test {
protected:
    HelpWindow() {
        previous_ = SetShellOpenHandler([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
    }
    ~HelpWindow() override { SetShellOpenHandler(previous_); }

    // Only the file name is compared, so the folder the help was built into does not matter.
    static QString Page(const THelpForm& form) { return form.CurrentPage().fileName(); }
    static QString Selected(const THelpForm& form) {
        const QTreeWidgetItem* item = form.ContentsTree->currentItem();
        // An empty string when no contents entry is current.
        return item ? item->text(0) : QString();
    }

    // A form with no parent, over the help pages built beside the program. It is constructed for
    // each test, so it always starts on its first topic with empty history.
    THelpForm form{nullptr, std::string(QUORVIA_TEST_PROGRAM_DIR) + "/help"};
    std::vector<std::string> opened;

private:
    ShellOpenHandler previous_;
};

} // namespace

TEST_F(HelpWindow, OpensOnTheFirstTopicWithTheContentsListBesideIt) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quorvia Help"));
    // ASSERT rather than EXPECT, because topLevelItem(4) below would be null with fewer entries.
    ASSERT_EQ(form.ContentsTree->topLevelItemCount(), 11);
    EXPECT_EQ(form.ContentsTree->topLevelItem(4)->text(0),
              QStringLiteral("Reading the results grid"));
    EXPECT_EQ(Page(form), QStringLiteral("index.html"));
    EXPECT_EQ(Selected(form), QStringLiteral("Welcome to Quorvia"));
    EXPECT_TRUE(form.PageBrowser->toPlainText().contains(QStringLiteral("A check in four steps")));
    // Back stays disabled because the history holds only the opening page.
    EXPECT_FALSE(form.BackButton->isEnabled());
}

TEST_F(HelpWindow, EscapeAndCtrlWCloseIt) {
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        // The window is shown again on each pass because the previous key closed it. It must be
        // active before keys go to it, since shortcuts reach only the active window.
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.PageBrowser->setFocus();
        // The keys are sent while the browser holds focus, so the page view must not swallow them.
        QTest::keySequence(form.PageBrowser, keys);
        EXPECT_FALSE(form.isVisible()) << keys.toString().toStdString();
    }
}

TEST_F(HelpWindow, ContentsEntriesAndLinksShowTheirPagesAndBackReturns) {
    QTreeWidgetItem* settings = form.ContentsTree->topLevelItem(5);
    // The click signal is emitted directly rather than with the mouse, which needs no visible
    // window.
    emit form.ContentsTree->itemClicked(settings, 0);
    EXPECT_EQ(Page(form), QStringLiteral("settings.html"));
    EXPECT_TRUE(form.PageBrowser->documentTitle().contains(QStringLiteral("settings"),
                                                           Qt::CaseInsensitive));

    // A link of a page, as the page writes it: relative to the page.
    emit form.PageBrowser->anchorClicked(QUrl(QStringLiteral("index.html")));
    // The browser is at index.html after the previous link, and this link resolves against that
    // page. History now runs settings, index, keywords.
    emit form.PageBrowser->anchorClicked(QUrl(QStringLiteral("keywords.html")));
    EXPECT_EQ(Page(form), QStringLiteral("keywords.html"));
    EXPECT_EQ(Selected(form), QStringLiteral("Keywords")) << "the contents list follows the page";

    ASSERT_TRUE(form.BackButton->isEnabled());
    // Back steps one page to index.html and Forward returns to keywords.html. Home then goes to
    // the first topic whatever the history holds.
    form.BackButton->click();
    EXPECT_EQ(Page(form), QStringLiteral("index.html"));
    form.ForwardButton->click();
    EXPECT_EQ(Page(form), QStringLiteral("keywords.html"));
    form.HomeButton->click();
    EXPECT_EQ(Page(form), QStringLiteral("index.html"));
    // Links inside the help never reach the shell handler.
    EXPECT_TRUE(opened.empty());
}

TEST_F(HelpWindow, LinksLeadingOutOfTheHelpGoToTheDesktop) {
    for (const char* link :
         {"https://www.halvex.example/quorvia/", "mailto:support@halvex.example"})
        emit form.PageBrowser->anchorClicked(QUrl(QString::fromLatin1(link)));
    // External schemes go to the desktop in the order they were clicked, while the browser stays
    // on its page.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.halvex.example/quorvia/",
                                                "mailto:support@halvex.example"}));
    EXPECT_EQ(Page(form), QStringLiteral("index.html"));
}
