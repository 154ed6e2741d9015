/*
 * A fixed-size dialog placed by absolute geometry: a prompt, one line edit, OK and Cancel. The
 * opener sets the prompt and an optional check. accept runs the check on the typed text and closes
 * only when it returns an empty string; SiteName then gives the text untrimmed.
 */
#include "store/NewWebSiteForm.h"

#include "widgets/DialogFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace quorvia {

TNewWebSiteForm::TNewWebSiteForm(QWidget* owner) : QDialog(owner) {
    PromptLabel = new QLabel(this);
    PromptLabel->setObjectName(QStringLiteral("PromptLabel"));
    PromptLabel->setGeometry(8, 8, 249, 16);
    SiteNameEdit = new QLineEdit(this);
    SiteNameEdit->setObjectName(QStringLiteral("SiteNameEdit"));
    SiteNameEdit->setGeometry(8, 28, 249, 22);
    PromptLabel->setBuddy(SiteNameEdit);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    ok->setGeometry(101, 61, 75, 25);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setGeometry(182, 61, 75, 25);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects as well

    MakeFixedDialog(*this, QSize(264, 94));
}

void TNewWebSiteForm::SetPrompt(const QString& prompt) {
    PromptLabel->setText(prompt);
}

void TNewWebSiteForm::SetCheck(std::function<std::string(const std::string&)> check) {
    check_ = std::move(check);
}

// Without a check, any text is accepted, an empty one included. A message from the check is shown
// and the edit is refocused with its text selected. Returning early skips QDialog::accept, so the
// dialog stays open.
void TNewWebSiteForm::accept() {
    if (check_) {
        if (const std::string problem = check_(SiteName()); !problem.empty()) {
            QMessageBox::warning(this, windowTitle(), QString::fromStdString(problem));
            SiteNameEdit->setFocus();
            SiteNameEdit->selectAll();
            return;
        }
    }
    QDialog::accept();
}

std::string TNewWebSiteForm::SiteName() const {
    return SiteNameEdit->text().toStdString();
}

} // namespace quorvia
