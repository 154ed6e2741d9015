#pragma once
// The one-line dialog that asks for a new site's address. Its caption, prompt and the check of
// the typed text are set by the one who opens it.

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;

namespace quorvia {

class TNewWebSiteForm : public QDialog {
    Q_OBJECT
public:
    explicit TNewWebSiteForm(QWidget* owner);

    void SetPrompt(const QString& prompt);
    // Asked when OK is pressed: a message it gives is shown, and the dialog stays open so that
    // the text can be mended.
    void SetCheck(std::function<std::string(const std::string&)> check);
    std::string SiteName() const;

    void accept() override;

private:
    std::function<std::string(const std::string&)> check_;
    QLabel* PromptLabel;
    QLineEdit* SiteNameEdit;
};

} // namespace quorvia
