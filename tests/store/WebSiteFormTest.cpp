/*
 * Tests the site list dialog over a dataset of sites: that it lists the sites and follows the
 * current record, makes a chosen row current, adds through a prompt dialog that turns down
 * malformed names, deletes after a confirmation box, and, through EditSites, holds back the word
 * dataset's controls while it is open. Each test gets fresh tables holding a.com, b.com and c.com
 * in that order. Dialogs are scripted with AnswerNextDialog, which is always set up before the
 * call that shows the dialog.
 */
#include "store/WebSiteForm.h"
#include "store/NewWebSiteForm.h"
#include "store/Sites.h"

#include "support/AnswerDialog.h"
#include "support/GuiApplication.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

using namespace quorvia;
using quorvia::testing::AnswerNextDialog;

namespace {

// Each test gets its own tables, so adding or deleting in one test never shows up in another.
class WebSiteFormTest : public ::testing::Test {
protected:
    // Rows 0, 1 and 2 of the form's list are expected to match this order.
    WebSiteFormTest() {
        for (const char* name : {"a.com", "b.com", "c.com"})
            AddSite(sites, name);
    }
    // findChild gives null when no table has that object name, which is why the first test asserts
    // on it before using it.
    QTableWidget* List(TWebSiteForm& form) {
        return form.findChild<QTableWidget*>(QStringLiteral("SiteList"));
    }
    // Tests read the dataset's current record to see where the form moved the cursor.
    std::string Current() { return sites.FieldByName("SiteName").AsString(); }

    TTables tables;
    TClientDataSet& sites = tables.WebSiteClientDataSet;
};

TEST_F(WebSiteFormTest, ListsSitesAndSelectsTheCurrentOne) {
    // MoveTo(1) comes before the form is built, so the form must open with b.com, row 1, already
    // selected.
    sites.MoveTo(1);
    TWebSiteForm form(nullptr, sites);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("URL Manager "));
    EXPECT_EQ(form.size(), QSize(401, 239));
    QTableWidget* list = List(form);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("Web address"));
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->item(2, 0)->text(), QStringLiteral("c.com"));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);

    list->selectRow(2); // choosing a row makes that site current
    EXPECT_EQ(Current(), "c.com");
}

// Three rounds: a new name is appended and selected, a name already listed only selects its row,
// and a cancelled dialog adds nothing.
TEST_F(WebSiteFormTest, AddAsksWithPromptAndAddsOrSelects) {
    TWebSiteForm form(nullptr, sites);
    QString caption, prompt;
    AnswerNextDialog<TNewWebSiteForm>([&](TNewWebSiteForm& add) {
        caption = add.windowTitle();
        prompt = add.findChild<QLabel*>(QStringLiteral("PromptLabel"))->text();
        EXPECT_EQ(add.size(), QSize(264, 94));
        // "B.com" differs from the listed "b.com" only in case and still becomes a fourth row, so
        // the duplicate check tells case apart.
        add.findChild<QLineEdit*>(QStringLiteral("SiteNameEdit"))->setText(QStringLiteral("B.com"));
        add.accept();
    });
    form.AddTBXButtonClick();
    EXPECT_EQ(caption, QStringLiteral("Add new site"));
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("Web site (e.g. ")));
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("):")));
    EXPECT_EQ(List(form)->rowCount(), 4);
    EXPECT_EQ(List(form)->currentRow(), 3);

    // a.com is already listed, so the row count stays at 4 and the selection moves to row 0.
    AnswerNextDialog<TNewWebSiteForm>([](TNewWebSiteForm& add) {
        add.findChild<QLineEdit*>(QStringLiteral("SiteNameEdit"))->setText(QStringLiteral("a.com"));
        add.accept();
    });
    form.AddTBXButtonClick();
    EXPECT_EQ(List(form)->rowCount(), 4);
    EXPECT_EQ(List(form)->currentRow(), 0);
    EXPECT_EQ(Current(), "a.com");

    AnswerNextDialog<TNewWebSiteForm>([](TNewWebSiteForm& add) {
        add.findChild<QLineEdit*>(QStringLiteral("SiteNameEdit"))->setText(QStringLiteral("x.com"));
        // Text was typed but the dialog is rejected, so the record count must stay at 4.
        add.reject();
    });
    form.AddTBXButtonClick();
    EXPECT_EQ(sites.RecordCount(), 4);
}

TEST_F(WebSiteFormTest, AddRefusesATextThatCannotBeASiteAndLetsItBeMended) {
    TWebSiteForm form(nullptr, sites);
    QString warning;
    bool stayedOpen = false;
    AnswerNextDialog<TNewWebSiteForm>([&](TNewWebSiteForm& add) {
        auto* edit = add.findChild<QLineEdit*>(QStringLiteral("SiteNameEdit"));
        edit->setText(QStringLiteral("my shop.com"));
        // Set up inside the outer callback and before accept(), because that accept() is what
        // shows the warning box.
        AnswerNextDialog<QMessageBox>([&](QMessageBox& box) {
            warning = box.text();
            box.button(QMessageBox::Ok)->click();
        });
        add.accept();
        // Still visible after a refused accept(), so the user can mend the text instead of
        // starting over.
        stayedOpen = add.isVisible();
        // Letters outside ASCII are accepted, and the new site is appended after c.com.
        edit->setText(QString::fromUtf8("bücher.de"));
        add.accept();
    });
    form.AddTBXButtonClick();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(warning, QStringLiteral("'my shop.com' holds a blank. Type the site's address "
                                      "without blanks, for example www.example.com."));
    EXPECT_EQ(SiteNames(sites), (std::vector<std::string>{"a.com", "b.com", "c.com", "bücher.de"}));
}

TEST_F(WebSiteFormTest, DeleteAsksForConfirmation) {
    sites.MoveTo(1);
    TWebSiteForm form(nullptr, sites);
    QString caption, text;
    AnswerNextDialog<QMessageBox>([&](QMessageBox& box) {
        caption = box.windowTitle();
        text = box.text();
        EXPECT_EQ(box.icon(), QMessageBox::Question);
        box.button(QMessageBox::No)->click();
    });
    form.DeleteTBXButtonClick();
    EXPECT_EQ(caption, QStringLiteral("Confirmation"));
    EXPECT_EQ(text, QStringLiteral("Do you want to delete 'b.com' ?"));
    EXPECT_EQ(sites.RecordCount(), 3);

    // After b.com, row 1 of three, is deleted, the next record, c.com, becomes current, and the
    // list, now two rows, follows it to row 1.
    AnswerNextDialog<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
    form.DeleteTBXButtonClick();
    EXPECT_EQ(sites.RecordCount(), 2);
    EXPECT_EQ(Current(), "c.com");
    EXPECT_EQ(List(form)->rowCount(), 2);
    EXPECT_EQ(List(form)->currentRow(), 1);
}

// While the form is shown, the word dataset's controls are disabled. After it closes they are
// enabled again, and the row chosen in the form stays current.
TEST_F(WebSiteFormTest, EditSitesLetsKeywordViewsFollowAgainAfterClosing) {
    AnswerNextDialog<TWebSiteForm>([this](TWebSiteForm& form) {
        EXPECT_TRUE(tables.WordClientDataSet.ControlsDisabled());
        List(form)->selectRow(0);
        form.findChild<QPushButton*>(QStringLiteral("CloseButton"))->click();
    });
    EditSites(nullptr, tables);
    EXPECT_FALSE(tables.WordClientDataSet.ControlsDisabled());
    EXPECT_EQ(Current(), "a.com");
}

} // namespace
