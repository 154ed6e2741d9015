// The main window's engine list: filled from the definitions, ticked, filtered and read.

#include "app/AnimationFiles.h"
#include "app/MainForm.h"
#include "app/Pictures.h"
#include "app/ShellOpen.h"
#include "app/UserFilesSave.h"
#include "engine/EngineTable.h"
#include "engine/PageCache.h"
#include "net/PageFetcher.h"
#include "platform/CommaText.h"
#include "platform/ProfileFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Text.h"
#include "settings/ConnectionSettings.h"
#include "store/UserTableFile.h"
#include "view/ResultsGrid.h"
#include "widgets/MessageBoxes.h"
#include "widgets/RadioGroupKeys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <exception>
#include <filesystem>

namespace quorvia {

// Rebuilds the list from the engine table in table order, every item unticked. The signal blocker
// keeps clearing and adding items from reaching the tick handlers. While the international box is
// ticked, only names that some line of IntSeList matches, ignoring case, are added.
void TMainForm::FillEngineList() {
    SECheckListBox->setUpdatesEnabled(false);
    const QSignalBlocker quiet(SECheckListBox);
    SECheckListBox->clear();
    TClientDataSet& engines = Tables.SE_ClientDataSet;
    const int nameField = engines.FindFieldIndex("SENAME");
    const bool internationalOnly = IntTBXCheckBox->isChecked();
    // Without an SENAME field the loop never runs and the list stays empty.
    for (int row = 0; nameField >= 0 && row < engines.RecordCount(); ++row) {
        const std::string name = engines.TextAt(row, nameField);
        // The match ignores case: a line "google" keeps the engine "Google".
        if (internationalOnly &&
            std::none_of(IntSeList.begin(), IntSeList.end(),
                         [&](const std::string& line) { return EqualsIgnoreCase(line, name); }))
            continue;
        auto* item = new QListWidgetItem(QString::fromStdString(name), SECheckListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    SECheckListBox->setUpdatesEnabled(true);
}

// Ticks the first item whose text equals name ignoring case. The blocker means no refresh and no
// change to Stored.SEs follow. A name not in the list is ignored.
void TMainForm::TickEngine(const std::string& name) {
    for (int i = 0; i < SECheckListBox->count(); ++i) {
        QListWidgetItem* item = SECheckListBox->item(i);
        if (EqualsIgnoreCase(item->text().toStdString(), name)) {
            const QSignalBlocker quiet(SECheckListBox);
            item->setCheckState(Qt::Checked);
            return;
        }
    }
}

// Handles any change of ticks: the grid is refreshed first, then Stored.SEs becomes the comma text
// of the ticked names in list order.
void TMainForm::SECheckListBoxClickCheck() {
    RefreshResults();
    Stored.SEs = JoinCommaText(CheckedEngineNames());
}

void TMainForm::SelectAllTBXButtonClick() {
    {
        const QSignalBlocker quiet(SECheckListBox);
        for (int i = 0; i < SECheckListBox->count(); ++i)
            SECheckListBox->item(i)->setCheckState(Qt::Checked);
    }
    SECheckListBoxClickCheck();
}

void TMainForm::DeSelectAllTBXButtonClick() {
    {
        const QSignalBlocker quiet(SECheckListBox);
        for (int i = 0; i < SECheckListBox->count(); ++i)
            SECheckListBox->item(i)->setCheckState(Qt::Unchecked);
    }
    SECheckListBoxClickCheck();
}

// Refilling leaves every listed engine unticked, so the grid is refreshed to match.
void TMainForm::IntTBXCheckBoxChange() {
    FillEngineList();
    RefreshResults();
}

// Each listed engine with its ticked state, in list order.
std::vector<TEngineListItem> TMainForm::EngineListItems() const {
    std::vector<TEngineListItem> items;
    for (int i = 0; i < SECheckListBox->count(); ++i)
        items.push_back({SECheckListBox->item(i)->text().toStdString(),
                         SECheckListBox->item(i)->checkState() == Qt::Checked});
    return items;
}

// In list order; engines hidden by the international filter are never included.
std::vector<std::string> TMainForm::CheckedEngineNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < SECheckListBox->count(); ++i)
        if (SECheckListBox->item(i)->checkState() == Qt::Checked)
            names.push_back(SECheckListBox->item(i)->text().toStdString());
    return names;
}

} // namespace quorvia
