/*
 * Implements the help-menu commands: it builds the distribution terms text and the support mailto
 * link, and hands the support link, the updates page and the product page to ShellOpen. Only
 * OpenUpdatesPage looks at ShellOpen's result, showing the page's address in an information box
 * when nothing opened it; the other two ignore a failure.
 */
#include "app/HelpCommands.h"

#include "app/ShellOpen.h"
#include "platform/ProgramFolder.h"
#include "widgets/MessageBoxes.h"

#include <QMessageBox>
#include <QString>

namespace quorvia {

// The last sentence names the path ShippedFile gives for the shipped distribution.txt, so the text
// points at the installed copy.
std::string DistributionTerms() {
    return "Quorvia: terms of distribution\n"
           "\n"
           "You may copy Quorvia and pass it on to others free of charge, provided that you "
           "pass on the complete product, with every file of its original installation package "
           "and without any change to any of them, and that you ask nothing for it beyond the "
           "cost of the medium that carries it. Web sites may link directly to the installation "
           "file, on condition that a link to the web site of Halvex is shown beside that link. "
           "Quorvia may also be published on the cover discs of magazines and on other software "
           "collections under the same terms.\n"
           "\n"
           "More about distributing Quorvia is in the file " +
           ShippedFile("distribution.txt") + ".";
}

std::string SupportMailLink() {
    return "mailto:" + std::string(SupportMailAddress) + "?subject=" + std::string(SupportSubject);
}

void OpenSupportMail() {
    ShellOpen(SupportMailLink());
}

void OpenUpdatesPage(QWidget* owner) {
    // On failure the address is put into the message through arg, so the user can still copy it by
    // hand.
    if (!ShellOpen(std::string(UpdatesPage)))
        ShowInformationBox(
            owner, QStringLiteral("Get updates"),
            QStringLiteral("No web browser could be opened. The updates page is "
                           "at %1")
                .arg(QString::fromUtf8(UpdatesPage.data(), qsizetype(UpdatesPage.size()))));
}

void OpenProductPage() {
    ShellOpen(std::string(ProductPage));
}

void ShowDistributionTerms(QWidget* owner) {
    // A modal box with only OK, owned by owner and gone when this returns.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Program distribution"),
                    QString::fromStdString(DistributionTerms()), QMessageBox::Ok, owner);
    box.exec();
}

} // namespace quorvia
