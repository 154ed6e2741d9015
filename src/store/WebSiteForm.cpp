/*
 * A modal dialog for the site table. A one-column QTableWidget mirrors WebSiteClientDataSet's
 * SiteName values, and picking a row moves the table's current record. Add runs TNewWebSiteForm
 * with SiteNameProblem as its check, then AddSite; Delete asks first, then calls
 * DeleteCurrentSite. After either, ShowSites rebuilds the list, which is the only way rows reach
 * the widget. EditSites runs the dialog inside a TControlsOff on the keyword table, then calls
 * CheckBrowseMode on the site table.
 */
#include "store/WebSiteForm.h"

#include "store/NewWebSiteForm.h"
#include "store/Sites.h"
#include "widgets/DialogFrame.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace quorvia {

namespace {

// The address shown as an example in the add-site prompt.
constexpr const char* ExampleSite = "www.example.com";

} // namespace

TWebSiteForm::TWebSiteForm(QWidget* owner, TClientDataSet& sites) : QDialog(owner), sites_(sites) {
    setWindowTitle(QStringLiteral("URL Manager "));

    SiteList = new QTableWidget(0, 1, this);
    SiteList->setObjectName(QStringLiteral("SiteList"));
    SiteList->setGeometry(8, 8, 385, 193);
    SiteList->setHorizontalHeaderLabels({QStringLiteral("Web address")});
    SiteList->horizontalHeader()->setStretchLastSection(true);
    SiteList->horizontalHeader()->setSectionsClickable(false);
    SiteList->verticalHeader()->hide();
    SiteList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SiteList->setSelectionBehavior(QAbstractItemView::SelectRows);
    SiteList->setSelectionMode(QAbstractItemView::SingleSelection);

    AddTBXButton = new QPushButton(QStringLiteral("Add"), this);
    AddTBXButton->setObjectName(QStringLiteral("AddTBXButton"));
    AddTBXButton->setGeometry(8, 207, 75, 25);
    AddTBXButton->setAutoDefault(false);
    DeleteTBXButton = new QPushButton(QStringLiteral("Delete"), this);
    DeleteTBXButton->setObjectName(QStringLiteral("DeleteTBXButton"));
    DeleteTBXButton->setGeometry(89, 207, 75, 25);
    DeleteTBXButton->setAutoDefault(false);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setGeometry(318, 207, 75, 25);
    CloseButton->setDefault(true); // Enter closes; Esc closes as every dialog's rejection

    connect(AddTBXButton, &QPushButton::clicked, this, &TWebSiteForm::AddTBXButtonClick);
    connect(DeleteTBXButton, &QPushButton::clicked, this, &TWebSiteForm::DeleteTBXButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // The list reports every selection change here, including those ShowSites makes unless they
    // are blocked.
    connect(SiteList, &QTableWidget::itemSelectionChanged, this, &TWebSiteForm::SiteListRowChanged);

    ShowSites();
    MakeFixedDialog(*this, QSize(401, 239));
}

void TWebSiteForm::ShowSites() {
    // Without the blocker, clearing and reselecting rows here would call SiteListRowChanged and
    // move the current record while the list is being rebuilt.
    const QSignalBlocker quiet(SiteList);
    const int field = sites_.FindFieldIndex("SiteName");
    // Rows are rebuilt from scratch, one per record in table order, so a row number equals the
    // record number that RecNo and MoveTo use.
    SiteList->setRowCount(sites_.RecordCount());
    for (int row = 0; row < sites_.RecordCount(); ++row)
        SiteList->setItem(row, 0,
                          new QTableWidgetItem(QString::fromStdString(sites_.TextAt(row, field))));
    SiteList->clearSelection();
    // A negative RecNo leaves nothing selected, as with an empty table.
    if (sites_.RecNo() >= 0)
        SiteList->selectRow(sites_.RecNo());
}

void TWebSiteForm::SiteListRowChanged() {
    const QList<QTableWidgetItem*> selected = SiteList->selectedItems();
    // Skipped when the row is already current, so selecting it again does not call MoveTo.
    if (!selected.isEmpty() && selected.front()->row() != sites_.RecNo())
        sites_.MoveTo(selected.front()->row());
}

void TWebSiteForm::AddTBXButtonClick() {
    TNewWebSiteForm form(this);
    form.setWindowTitle(QStringLiteral("Add new site"));
    form.SetPrompt(QStringLiteral("Web site (e.g. ") + QString::fromLatin1(ExampleSite) +
                   QStringLiteral("):"));
    // The lambda holds a reference to the site table, which stays valid for the form's modal run
    // inside this method.
    form.SetCheck(
        [this](const std::string& siteName) { return SiteNameProblem(sites_, siteName); });
    if (form.exec() != QDialog::Accepted)
        return;
    // An exact duplicate name is not added again, and the result is not needed because the list is
    // rebuilt either way.
    AddSite(sites_, form.SiteName());
    ShowSites();
}

void TWebSiteForm::DeleteTBXButtonClick() {
    // No question is asked when there is no site to name.
    if (sites_.IsEmpty())
        return;
    // The question names the current record, the one DeleteCurrentSite removes.
    const std::string question = DeleteSiteQuestion(sites_.FieldByName("SiteName").AsString());
    if (QMessageBox::question(this, QStringLiteral("Confirmation"),
                              QString::fromStdString(question),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    DeleteCurrentSite(sites_);
    ShowSites();
}

void EditSites(QWidget* owner, TTables& tables) {
    TWebSiteForm form(owner, tables.WebSiteClientDataSet);
    {
        // The TControlsOff lives only for the dialog's run, so it ends before CheckBrowseMode is
        // called on the site table.
        const TControlsOff off(tables.WordClientDataSet);
        form.exec();
    }
    tables.WebSiteClientDataSet.CheckBrowseMode();
}

} // namespace quorvia
