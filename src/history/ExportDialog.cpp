/*
 * Runs the Export command: it asks what to export and where, then writes the chosen CSV and
 * returns a status line. The asking is done by an installed asker if there is one, otherwise by a
 * radio-button dialog followed by a save-file dialog. The asker lives in a function-local static,
 * so SetExportAsker changes every later ExportActionExecute in the process. Both ways of asking
 * get DefaultExportPath through a callback, so the proposed name follows the kind picked. A cancel
 * at either step, or a write that throws, gives an empty result; the thrown error is also shown in
 * a message box.
 */
#include "history/ExportDialog.h"

#include "history/CsvExport.h"
#include "view/ResultsViewBuilder.h"
#include "widgets/MessageBoxes.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <exception>

namespace quorvia {

namespace {

// Made on first use and empty until SetExportAsker installs one, so the dialogs are the default.
TExportAsker& Asker() {
    static TExportAsker asker;
    return asker;
}

std::optional<TExportChoice> AskWithDialogs(QWidget* owner, bool historyAvailable,
                                            const std::function<QString(TExportKind)>& name) {
    // The widgets below are parented to this stack dialog, which deletes them when the function
    // returns.
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Export"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Write as CSV:"), &dialog));
    auto* grid = new QRadioButton(QStringLiteral("The rows of the grid, as shown"), &dialog);
    auto* history =
        new QRadioButton(QStringLiteral("The whole ranking history of this site"), &dialog);
    // The grid is checked at the start, so an accepted dialog always names a kind even when
    // history is disabled.
    grid->setChecked(true);
    history->setEnabled(historyAvailable);
    layout->addWidget(grid);
    layout->addWidget(history);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const TExportKind kind =
        history->isChecked() ? TExportKind::SiteHistory : TExportKind::GridRows;
    const QString path = QFileDialog::getSaveFileName(owner, QStringLiteral("Export"), name(kind),
                                                      QStringLiteral("CSV files (*.csv)"));
    // An empty path is what the save dialog gives on cancel.
    if (path.isEmpty())
        return std::nullopt;
    return TExportChoice{kind, path};
}

} // namespace

void SetExportAsker(TExportAsker asker) {
    Asker() = std::move(asker);
}

QString DefaultExportPath(TExportKind kind, const std::string& site, Date today) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when no documents folder is known or it does not exist.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QString host = QString::fromStdString(SiteHost(site));
    // The host becomes part of a file name, so a "/" in it would make a subfolder; "a/b" becomes
    // "a_b".
    host.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (host.isEmpty())
        host = QStringLiteral("Quorvia");
    const QString what =
        kind == TExportKind::SiteHistory ? QStringLiteral("history") : QStringLiteral("rankings");
    return QDir(folder).filePath(
        QStringLiteral("%1 %2 %3.csv").arg(host, what, QString::fromStdString(today.ToIso())));
}

std::string ExportActionExecute(QWidget* owner, TClientDataSet& resultRows, THistoryStore* history,
                                const std::string& site, Date today) {
    const auto name = [&](TExportKind kind) { return DefaultExportPath(kind, site, today); };
    // A non-empty installed asker takes the place of the dialogs.
    const std::optional<TExportChoice> choice =
        Asker() ? Asker()(owner, history != nullptr, name)
                : AskWithDialogs(owner, history != nullptr, name);
    if (!choice)
        return {};
    try {
        const std::string path = choice->path.toStdString();
        // A history choice with no history store falls back to the grid rows; the built-in dialog
        // never offers it, but an installed asker could return it.
        const std::size_t rows = choice->kind == TExportKind::SiteHistory && history
                                     ? ExportHistoryCsv(*history, site, path)
                                     : ExportResultRowsCsv(resultRows, path);
        // One row gives "1 row"; 48 gives "48 rows".
        return "Exported " + std::to_string(rows) + (rows == 1 ? " row" : " rows") + " to " + path;
    } catch (const std::exception& e) {
        ShowErrorBox(owner, QString::fromStdString(e.what()));
    }
    return {};
}

} // namespace quorvia
