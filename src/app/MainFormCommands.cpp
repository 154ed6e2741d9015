// The main window's commands that lead out of it: the help window, the support mail, the
// maker's pages, the distribution terms, the About box, the connection settings, a found page in
// the browser and the grid's column chooser.

#include "app/MainForm.h"

#include "app/AboutForm.h"
#include "app/HelpCommands.h"
#include "app/HelpForm.h"
#include "app/ShellOpen.h"
#include "settings/SettingsForm.h"
#include "view/ResultsGrid.h"
#include "widgets/MessageBoxes.h"

#include <QMouseEvent>

#include <exception>
#include <functional>

namespace quorvia {

namespace {

// A failure of a command ends it in the standard error box; the window goes on.
void RunCommand(QWidget* owner, const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        ShowErrorBox(owner, QString::fromStdString(e.what()));
    }
}

} // namespace

void TMainForm::HelpActionExecute() {
    ShowHelpWindow(this);
}

void TMainForm::SupportActionExecute() {
    OpenSupportMail();
}

void TMainForm::CheckUpdateActionExecute() {
    OpenUpdatesPage(this);
}

void TMainForm::ImageClick() {
    OpenProductPage();
}

void TMainForm::DistributionActionExecute() {
    ShowDistributionTerms(this);
}

void TMainForm::AboutActionExecute() {
    RunCommand(this, [this] { ShowAboutBox(this); });
}

void TMainForm::SettingsActionExecute() {
    RunCommand(this, [this] { EditConnectionSettings(this); });
}

bool TMainForm::PictureClickEvent(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return false;
    if (watched != Image && watched != PlayPanel && watched != Image1)
        return false;
    auto* picture = static_cast<QWidget*>(watched);
    if (!picture->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        return false; // released outside: no click
    ImageClick();
    return true;
}

void TMainForm::OpenPageOfRow(int row) {
    std::string address = ResultsView->PageAddress(row);
    if (address.empty())
        return;
    if (address.find("://") == std::string::npos)
        address.insert(0, "http://"); // kept as the engine showed it, without a scheme
    ShellOpen(address);
}

void TMainForm::ColumnButtonClick() {
    ResDBGridEh->ColumnButtonClick(this);
}

} // namespace quorvia
