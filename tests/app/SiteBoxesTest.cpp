// The site selector, the "Edit" button with the site list behind it, and the keyword boxes of
// the main window.

#include "AppTestSupport.h"

#include "app/MainForm.h"
#include "store/NewWebSiteForm.h"
#include "store/Sites.h"
#include "store/WebSiteForm.h"

#include "support/AnswerDialog.h"
#include "support/RankingRecords.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>

using namespace quorvia;
using namespace quorvia::testing;
using Names = std::vector<std::string>;

namespace {

// The window, noting each grid refresh with the site the selector shows at that moment.
class TRecordingMainForm : public TMainForm {
public:
    // The site name is recorded before the base refresh runs, so each entry is the site the
    // selector showed when that refresh began. The tests compare both the count and the names of
    // these entries.
    void RefreshResults() override {
        refreshes.push_back(SelectedSiteName());
        TMainForm::RefreshResults();
    }
    // Every refresh since the last clear, in order. GiveSites empties it, so that only refreshes
    // caused by a test's own steps are counted.
    Names refreshes;
};

// Each test gets its own window in the program folder that the fixture provides, with one engine,
// "Alpha", written before the window is built.
class SiteBoxes : public ::testing::Test, public TProgramFolderFixture {
protected:
    SiteBoxes() {
        // The engine table is written before the window is constructed, so the engine exists when
        // GiveSites later ticks "Alpha".
        WriteEngines({"Alpha"});
        form = std::make_unique<TRecordingMainForm>();
    }
    // A window of a first run: the last one's shutdown wrote the files it kept.
    void RestartFresh() {
        // The old window is destroyed before its files are deleted. Its shutdown writes them, so
        // deleting them first would let the shutdown put them back.
        form.reset();
        // The engine file is left in place, so "Alpha" stays available to the new window.
        for (const char* file : {"set.ini", "WebSite.cds", "Word.cds", "SECache.cds"})
            std::filesystem::remove(Path(file));
        form = std::make_unique<TRecordingMainForm>();
    }

    // Sites as the tables hold them after earlier runs: each with the keyword "kw <name>" and
    // one ranking record of the ticked engine, or without either and with no engine ticked.
    void GiveSites(const Names& names, int chosen, bool withKeywords = true) {
        for (const std::string& name : names) {
            AddSite(Sites(), name);
            if (!withKeywords)
                continue;
            // An assertion failure here returns only from GiveSites, and the test carries on from
            // its caller.
            ASSERT_TRUE(TypeKeyword(Words(), 0, "kw " + name));
            // The keyword is posted before the ranking record is added, so the record has a stored
            // keyword to match.
            FinishKeywordEdit(Words());
            AppendRanking(form->Tables.SECacheClientDataSet,
                          {.engine = "Alpha",
                           .keyword = "kw " + name,
                           .url = "http://" + name + "/page.html"});
        }
        if (withKeywords)
            form->TickEngine("Alpha"); // the rankings' engine, so the grid shows them
        // The chosen row is made current before ShowSelectedSite, so the selector and the keyword
        // boxes show that site.
        Sites().MoveTo(chosen);
        form->ShowSelectedSite();
        // Refreshes caused by building the sites are dropped, so the expectations see only what
        // the test's steps cause.
        form->refreshes.clear();
    }

    TClientDataSet& Sites() { return form->Tables.WebSiteClientDataSet; }
    TClientDataSet& Words() { return form->Tables.WordClientDataSet; }

    // The selector's item texts in display order, for example {"a.com", "b.com"}.
    Names Listed() const {
        Names names;
        for (int i = 0; i < form->WebSiteRxDBLookupCombo->count(); ++i)
            names.push_back(form->WebSiteRxDBLookupCombo->itemText(i).toStdString());
        return names;
    }
    // The keywords of the grid's result rows.
    Names GridKeywords() const {
        // The result rows of the grid's own table, read directly rather than through the grid
        // widget.
        TClientDataSet& rows = form->Tables.ResClientDataSet;
        Names keywords;
        // Rows with an empty url are skipped, so only rows that carry a ranking contribute their
        // keyword.
        for (int row = 0; row < rows.RecordCount(); ++row)
            if (!rows.TextAt(row, rows.FindFieldIndex("url")).empty())
                keywords.push_back(rows.TextAt(row, rows.FindFieldIndex("Keyword")));
        return keywords;
    }
    // The four keyword boxes joined, each followed by "|". One keyword "kw b.com" in the first box
    // gives "kw b.com||||", and all boxes empty give "||||".
    std::string Boxes() const {
        std::string texts;
        for (QLineEdit* box : {form->DBEdit1, form->DBEdit2, form->DBEdit3, form->DBEdit4})
            texts += box->text().toStdString() + "|";
        return texts;
    }
    // Focus moves asynchronously, so this waits until the widget really has it. That way the box
    // that lost focus has finished its focus-out work before the test goes on.
    void FocusAndWait(QWidget* widget) {
        widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([widget] { return widget->hasFocus(); }));
    }
    // The window must be active for focus changes and key clicks to reach it. Tests that use focus
    // call this first.
    void ShowWindow() {
        form->setWindowState(Qt::WindowNoState);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The user picks a row of the selector's list.
    void Pick(int row) {
        FocusAndWait(form->WebSiteRxDBLookupCombo);
        form->WebSiteRxDBLookupCombo->setCurrentIndex(row);
        // The Qt signal activated stands for a user's choice, and setCurrentIndex alone does not
        // send it. The window reacts only to this signal.
        emit form->WebSiteRxDBLookupCombo->activated(row);
    }

    std::unique_ptr<TRecordingMainForm> form;
};

// What the user does inside the site list dialog.
struct TStep {
    // The text field is read only by Add, and row only by Select.
    enum { Add, Delete, Select } kind;
    std::string text = {};
    int row = 0;
};

// The list dialog's handler is registered before the Edit button is clicked, because the click is
// what opens the dialog. Inside the handler, each step registers its own nested answer before
// pressing the button that opens its dialog.
void RunSiteList(TMainForm& form, const std::vector<TStep>& steps) {
    // The steps are captured by value, so the handler does not depend on the caller's vector
    // staying alive.
    AnswerNextDialog<TWebSiteForm>([steps](TWebSiteForm& list) {
        for (const TStep& step : steps) {
            switch (step.kind) {
            case TStep::Add:
                // The add dialog is answered by typing the name into its SiteNameEdit and
                // accepting, before AddTBXButtonClick opens it.
                AnswerNextDialog<TNewWebSiteForm>([text = step.text](TNewWebSiteForm& add) {
                    add.findChild<QLineEdit*>(QStringLiteral("SiteNameEdit"))
                        ->setText(QString::fromStdString(text));
                    add.accept();
                });
                list.AddTBXButtonClick();
                break;
            case TStep::Delete:
                // The confirmation is answered with Yes. The deletion acts on whichever row of the
                // list is selected at that moment.
                AnswerNextDialog<QMessageBox>(
                    [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
                list.DeleteTBXButtonClick();
                break;
            case TStep::Select:
                // Only the row of the SiteList table is selected. The site it marks is the one the
                // window shows after closing.
                list.findChild<QTableWidget*>(QStringLiteral("SiteList"))->selectRow(step.row);
                break;
            }
        }
        // The dialog is always closed with CloseButton after the last step. This is what makes the
        // window take the list's choice.
        list.findChild<QPushButton*>(QStringLiteral("CloseButton"))->click();
    });
    form.EditTBXButton->click();
}

} // namespace

TEST_F(SiteBoxes, EditingTheSiteListChoosesTheSiteShownAfterwards) {
    // In each case, chosenAfter is the expected selector text and stored site. The rankings field
    // is both the expected ranking count and, when non-zero, the sign that the grid shows "kw
    // <chosenAfter>". The refreshed field says whether exactly one refresh, with the new site, is
    // expected.
    struct Case {
        const char* what;
        Names sites;
        int chosen;
        std::vector<TStep> steps;
        Names listed;
        std::string chosenAfter; // also the stored "WebSite"
        std::string boxes;
        int rankings;
        bool refreshed;
    };
    // Example: with sites a.com, b.com and c.com, b.com chosen and then deleted, the selector
    // lists a.com and c.com. c.com is chosen, its keyword fills the first box, and one refresh
    // names c.com.
    const Case cases[] = {
        {"a name differing in case adds a second site",
         {"shop.com"},
         0,
         {{TStep::Add, "Shop.com"}},
         {"shop.com", "Shop.com"},
         "Shop.com",
         "||||",
         0,
         true},
        {"an existing name is chosen, nothing added",
         {"a.com", "b.com"},
         0,
         {{TStep::Add, "b.com"}},
         {"a.com", "b.com"},
         "b.com",
         "kw b.com||||",
         1,
         true},
        {"a name in its own script is kept as typed",
         {"a.com"},
         0,
         {{TStep::Add, "bücher.de"}},
         {"a.com", "bücher.de"},
         "bücher.de",
         "||||",
         0,
         true},
        {"deleting the chosen site chooses the following one",
         {"a.com", "b.com", "c.com"},
         1,
         {{TStep::Delete}},
         {"a.com", "c.com"},
         "c.com",
         "kw c.com||||",
         1,
         true},
        {"deleting the last site of the list chooses the one before",
         {"a.com", "b.com"},
         1,
         {{TStep::Delete}},
         {"a.com"},
         "a.com",
         "kw a.com||||",
         1,
         true},
        {"deleting the only site leaves nothing chosen",
         {"a.com"},
         0,
         {{TStep::Delete}},
         {},
         "",
         "||||",
         0,
         true},
        {"a site deleted and added again has its keywords and rankings back",
         {"a.com", "b.com"},
         0,
         {{TStep::Select, "", 1}, {TStep::Delete}, {TStep::Add, "b.com"}},
         {"a.com", "b.com"},
         "b.com",
         "kw b.com||||",
         1,
         true},
        {"a site selected in the list is chosen on closing",
         {"a.com", "b.com"},
         0,
         {{TStep::Select, "", 1}},
         {"a.com", "b.com"},
         "b.com",
         "kw b.com||||",
         1,
         true},
        {"of two sites differing in case, the one selected stays chosen",
         {"shop.com", "Shop.com"},
         0,
         {{TStep::Select, "", 1}},
         {"shop.com", "Shop.com"},
         "Shop.com",
         "kw Shop.com||||",
         1,
         true},
        {"closing with the same site chosen refreshes nothing",
         {"a.com", "b.com"},
         1,
         {},
         {"a.com", "b.com"},
         "b.com",
         "kw b.com||||",
         1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a first-run window with no sites, keywords, rankings or settings,
        // so no case sees another's data.
        RestartFresh();
        GiveSites(c.sites, c.chosen);
        RunSiteList(*form, c.steps);
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(form->WebSiteRxDBLookupCombo->currentText().toStdString(), c.chosenAfter);
        EXPECT_EQ(form->Stored.WebSite, c.chosenAfter);
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(form->Tables.SECacheClientDataSet.RecordCount(), c.rankings);
        // When a ranking is expected, the grid must hold exactly one result row, for the chosen
        // site's keyword.
        EXPECT_EQ(GridKeywords(), c.rankings ? Names{"kw " + c.chosenAfter} : Names{});
        // Either no refresh, or exactly one, made while the new site was already shown.
        EXPECT_EQ(form->refreshes, c.refreshed ? Names{c.chosenAfter} : Names{});
        EXPECT_EQ(form->DBEdit1->isEnabled(), !c.listed.empty()); // no site, nothing to type for
    }
}

TEST_F(SiteBoxes, TheSelectorOpensAsAListOfEightRows) {
    ShowWindow();
    Names many;
    for (int i = 1; i <= 12; ++i)
        many.push_back("site" + std::to_string(i) + ".example");
    // Twelve sites, with no keywords, make the list longer than the eight rows expected to be
    // visible.
    GiveSites(many, 0, false);
    QComboBox* selector = form->WebSiteRxDBLookupCombo;
    selector->showPopup();
    QAbstractItemView* list = selector->view();
    // The popup must be on screen before its rows have real geometry to measure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // The first row's height is the unit. A zero height would make the division meaningless, hence
    // the check below.
    const int rowHeight = list->visualRect(list->model()->index(0, 0)).height();
    ASSERT_GT(rowHeight, 0);
    // Integer division counts only whole rows. For example, a viewport of 160 pixels with rows of
    // 20 pixels gives 8.
    EXPECT_EQ(list->viewport()->height() / rowHeight, 8);
    selector->hidePopup();
}

TEST_F(SiteBoxes, PickingInTheSelectorChoosesBySiteName) {
    ShowWindow();
    GiveSites({"a.com", "b.com"}, 0);
    // Choosing b.com shows its keyword, stores it as the remembered site, and refreshes the grid
    // once, for b.com.
    Pick(1);
    EXPECT_EQ(Boxes(), "kw b.com||||");
    EXPECT_EQ(form->Stored.WebSite, "b.com");
    EXPECT_EQ(form->refreshes, Names{"b.com"});

    Pick(1); // the value it already has: no refresh, no store
    EXPECT_EQ(form->refreshes, Names{"b.com"});
}

TEST_F(SiteBoxes, TypedKeywordsAreStoredForTheirSiteWhenTheBoxIsLeft) {
    ShowWindow();
    // Neither site has keywords, so every box starts empty.
    GiveSites({"a.com", "b.com"}, 0, false);

    FocusAndWait(form->DBEdit2);
    // Leaving the second box still refreshes the grid once, for a.com, as the next check shows.
    FocusAndWait(form->DBEdit3); // an empty box left: still no keyword record
    EXPECT_TRUE(Words().AllRecords().empty());
    EXPECT_EQ(form->refreshes, (Names{"a.com"}));

    // Typing into an empty box starts a new keyword record, so the table is in insert state until
    // focus leaves.
    QTest::keyClicks(form->DBEdit3, QStringLiteral("red shoes"));
    EXPECT_EQ(Words().State(), TableState::Insert);
    Pick(1); // focus leaves the box before the other site is chosen
    // The typed keyword was posted as a single record when focus left the box.
    EXPECT_EQ(Words().AllRecords().size(), 1u);
    // b.com has no keywords, so all four boxes are empty.
    EXPECT_EQ(Boxes(), "||||");
    Pick(0);
    EXPECT_EQ(Boxes(), "||red shoes||");
    // The posted record belongs to a.com, the site shown while it was typed.
    EXPECT_EQ(Words().FieldByName("SiteName").AsString(), "a.com");

    const std::string longText(60, 'k');
    // Sixty characters are typed, and only fifty remain in the box.
    QTest::keyClicks(form->DBEdit1, QString::fromStdString(longText));
    EXPECT_EQ(form->DBEdit1->text().size(), 50); // the field's width
}

TEST_F(SiteBoxes, EnterStoresTheKeywordsAndStartsNoScan) {
    ShowWindow();
    GiveSites({"a.com"}, 0, false);
    // Only one site with no engine ticked, so any scan that started would stop at its first check
    // and record a message.
    FocusAndWait(form->DBEdit1);
    QTest::keyClicks(form->DBEdit1, QStringLiteral("blue"));
    // Return in a keyword box posts the record and refreshes once, without going on to the default
    // button.
    QTest::keyClick(form->DBEdit1, Qt::Key_Return);
    EXPECT_EQ(Words().State(), TableState::Browse);
    EXPECT_EQ(KeywordTexts(Words())[0], "blue");
    EXPECT_EQ(form->refreshes, Names{"a.com"});
    EXPECT_TRUE(boxes.empty()); // the scan's first check would have said no engine is ticked

    // Enter elsewhere reaches the default button.
    QTest::keyClick(form->WebSiteRxDBLookupCombo, Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Select at least one search engine to check your rankings!");
}

TEST_F(SiteBoxes, ScanButtonStoresAKeywordStillBeingTyped) {
    ShowWindow();
    GiveSites({"a.com"}, 0, false);
    // The fourth box is used, so the keyword must land in the fourth keyword slot, index 3.
    FocusAndWait(form->DBEdit4);
    QTest::keyClicks(form->DBEdit4, QStringLiteral("green"));
    // Triggering the scan while the box still has focus must post the typed text first, leaving
    // the table in browse state.
    form->CheckRankAction->trigger();
    EXPECT_EQ(Words().State(), TableState::Browse);
    ASSERT_EQ(Words().AllRecords().size(), 1u);
    EXPECT_EQ(KeywordTexts(Words())[3], "green");
}
