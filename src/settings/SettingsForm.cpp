/*
 * Builds and runs the Settings dialog. The constructor creates the controls, lays them out, chains
 * the tab order and connects the handlers. ShowSettings and ShowPolicy copy the two records into
 * the controls, and StoreSettings and StorePolicy copy them back. While the dialog is open,
 * handlers keep it consistent: the connection buttons enable or fill the proxy fields, the
 * authentication box enables name and password, and the pause fields turn OK off for an inverted
 * range. EditConnectionSettings runs these steps in order around one modal exec.
 */
#include "settings/SettingsForm.h"

#include "platform/ProgramFolder.h"
#include "platform/Text.h"
#include "widgets/DialogFrame.h"
#include "widgets/RadioGroupKeys.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvia {

namespace {

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

std::string FromQt(const QString& text) {
    return text.toStdString();
}

// ParseWholeNumber takes no blanks or fractions, so "30" gives 30, while "", " 30" or "2.5" give
// the fallback.
std::int32_t WholeNumberOr(const QLineEdit* edit, std::int32_t fallback) {
    return ParseWholeNumber(FromQt(edit->text())).value_or(fallback);
}

QLabel* NewLabel(const char* caption, QWidget* parent, const char* name) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit* NewEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// The text is trimmed, then a non-number gives the fallback and a negative number gives 0: " 1.5 "
// gives 1.5, "abc" the fallback, "-1" 0. StorePolicy and PauseChange both use this, so the warning
// shows for exactly the ranges StorePolicy would clamp.
double SecondsOr(const QLineEdit* edit, double fallback) {
    bool ok = false;
    const double seconds = edit->text().trimmed().toDouble(&ok);
    return ok ? std::max(0.0, seconds) : fallback;
}

// Shows each character of a password as "*" instead of the style's dot.
class TStarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

void EnableAll(std::initializer_list<QWidget*> controls, bool enabled) {
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

} // namespace

TSettingsForm::TSettingsForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Settings"));

    // Controls are made in tab order, top to bottom.
    GroupBox1 = new QGroupBox(QStringLiteral(" Connection "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    TBXRadioButton1 = new QRadioButton(QStringLiteral("Direct connection"), GroupBox1);
    TBXRadioButton1->setObjectName(QStringLiteral("TBXRadioButton1"));
    TBXRadioButton2 = new QRadioButton(QStringLiteral("Connect via proxy "), GroupBox1);
    TBXRadioButton2->setObjectName(QStringLiteral("TBXRadioButton2"));
    Label6 = NewLabel("Proxy server:", GroupBox1, "Label6");
    ProxyEdit = NewEdit("ProxyEdit", GroupBox1);
    Label7 = NewLabel("Port:", GroupBox1, "Label7");
    ProxyPortEdit = NewEdit("ProxyPortEdit", GroupBox1);
    ProxyPortEdit->setMaximumWidth(70);
    // It reads the http_proxy variable: on Linux no browser's settings are behind it.
    TBXRadioButton3 =
        new QRadioButton(QStringLiteral("Use the system's proxy settings"), GroupBox1);
    TBXRadioButton3->setObjectName(QStringLiteral("TBXRadioButton3"));
    QLabel* proxyListLabel = NewLabel("Proxy list, used in turn (host:port or "
                                      "name:password@host:port, one a line):",
                                      GroupBox1, "ProxyListLabel");
    ProxyListEdit = new QPlainTextEdit(GroupBox1);
    ProxyListEdit->setObjectName(QStringLiteral("ProxyListEdit"));
    ProxyListEdit->setTabChangesFocus(true);
    ProxyListEdit->setFixedHeight(60);
    ProxyListEdit->setToolTip(QStringLiteral(
        "When the list holds proxies, each request goes through the next one; a proxy that "
        "cannot be reached is skipped for the rest of the scan. Not used with a direct "
        "connection."));

    QLabel* label1 = NewLabel("Connection timeout:", this, "Label1");
    TimeoutEdit = NewEdit("TimeoutEdit", this);
    QLabel* label8 = NewLabel("seconds", this, "Label8");
    QLabel* label2 = NewLabel("Try to reconnect:", this, "Label2");
    RetryConnectEdit = NewEdit("RetryConnectEdit", this);
    QLabel* label9 = NewLabel("times", this, "Label9");
    for (QLineEdit* number : {TimeoutEdit, RetryConnectEdit})
        number->setMaximumWidth(60);
    QLabel* label3 = NewLabel("User agent:", this, "Label3");
    UserAgentComboBox = new QComboBox(this);
    UserAgentComboBox->setObjectName(QStringLiteral("UserAgentComboBox"));
    // Editable so that an agent not in the list can be typed. NoInsert keeps typed text out of the
    // list, and currentText still returns it to StoreSettings.
    UserAgentComboBox->setEditable(true);
    UserAgentComboBox->setInsertPolicy(QComboBox::NoInsert);
    UserAgentComboBox->setMinimumWidth(340);
    RotateUserAgentCheckBox = new QCheckBox(
        QStringLiteral("Use a different user agent from the list for each scan"), this);
    RotateUserAgentCheckBox->setObjectName(QStringLiteral("RotateUserAgentCheckBox"));
    QLabel* pauseLabel = NewLabel("Pause between requests: from", this, "PauseLabel");
    PauseFromEdit = NewEdit("PauseFromEdit", this);
    QLabel* pauseToLabel = NewLabel("to", this, "PauseToLabel");
    PauseToEdit = NewEdit("PauseToEdit", this);
    QLabel* pauseUnitLabel = NewLabel("seconds", this, "PauseUnitLabel");
    PauseErrorLabel = NewLabel("The pause cannot end before it begins: make the second "
                               "number at least the first.",
                               this, "PauseErrorLabel");
    PauseErrorLabel->setWordWrap(true);
    PauseErrorLabel->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
    PauseErrorLabel->hide();
    for (QLineEdit* number : {PauseFromEdit, PauseToEdit}) {
        number->setMaximumWidth(60);
        number->setToolTip(QStringLiteral("A random pause in this range separates two requests "
                                          "to the same search engine"));
        // PauseChange runs on every change, including the setText calls in ShowPolicy, so the
        // warning and OK match whatever values are shown, typed or loaded.
        connect(number, &QLineEdit::textChanged, this, &TSettingsForm::PauseChange);
    }
    UseAuthTBXCheckBox =
        new QCheckBox(QStringLiteral("Use name and password for authentication"), this);
    UseAuthTBXCheckBox->setObjectName(QStringLiteral("UseAuthTBXCheckBox"));
    Label4 = NewLabel("Name:", this, "Label4");
    UserNameEdit = NewEdit("UserNameEdit", this);
    Label5 = NewLabel("Password:", this, "Label5");
    UserPasswordEdit = NewEdit("UserPasswordEdit", this);
    UserPasswordEdit->setEchoMode(QLineEdit::Password);
    // QWidget::setStyle does not take ownership of a style, so the edit is made its parent and
    // deletes it along with itself.
    auto* starStyle = new TStarPasswordStyle;
    starStyle->setParent(UserPasswordEdit);
    UserPasswordEdit->setStyle(starStyle);
    TBXButton1 = new QPushButton(QStringLiteral("OK"), this);
    TBXButton1->setObjectName(QStringLiteral("TBXButton1"));
    TBXButton1->setDefault(true);
    TBXButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    TBXButton2->setObjectName(QStringLiteral("TBXButton2"));

    Label6->setBuddy(ProxyEdit);
    Label7->setBuddy(ProxyPortEdit);
    label1->setBuddy(TimeoutEdit);
    label2->setBuddy(RetryConnectEdit);
    label3->setBuddy(UserAgentComboBox);
    Label4->setBuddy(UserNameEdit);
    Label5->setBuddy(UserPasswordEdit);

    auto* proxyRow = new QHBoxLayout;
    // The left margin of 20 indents host and port under the proxy button, as the account grid is
    // indented under its check box.
    proxyRow->setContentsMargins(20, 0, 0, 0);
    proxyRow->addWidget(Label6);
    proxyRow->addWidget(ProxyEdit, 1);
    proxyRow->addWidget(Label7);
    proxyRow->addWidget(ProxyPortEdit);
    auto* connection = new QVBoxLayout(GroupBox1);
    connection->addWidget(TBXRadioButton1);
    connection->addWidget(TBXRadioButton2);
    connection->addLayout(proxyRow);
    connection->addWidget(TBXRadioButton3);
    connection->addWidget(proxyListLabel);
    connection->addWidget(ProxyListEdit);

    auto* fields = new QGridLayout;
    fields->addWidget(label1, 0, 0);
    fields->addWidget(TimeoutEdit, 0, 1);
    fields->addWidget(label8, 0, 2);
    fields->addWidget(label2, 1, 0);
    fields->addWidget(RetryConnectEdit, 1, 1);
    fields->addWidget(label9, 1, 2);
    fields->addWidget(label3, 2, 0);
    fields->addWidget(UserAgentComboBox, 2, 1, 1, 3);
    fields->addWidget(RotateUserAgentCheckBox, 3, 1, 1, 3);
    auto* pauseRow = new QHBoxLayout;
    pauseRow->addWidget(PauseFromEdit);
    pauseRow->addWidget(pauseToLabel);
    pauseRow->addWidget(PauseToEdit);
    pauseRow->addWidget(pauseUnitLabel);
    pauseRow->addStretch(1);
    fields->addWidget(pauseLabel, 4, 0);
    fields->addLayout(pauseRow, 4, 1, 1, 3);
    fields->addWidget(PauseErrorLabel, 5, 1, 1, 3);
    // Only the last column stretches, so the number fields keep their width and the spanning combo
    // box takes the extra room.
    fields->setColumnStretch(3, 1);

    auto* account = new QGridLayout;
    account->setContentsMargins(20, 0, 0, 0);
    account->addWidget(Label4, 0, 0);
    account->addWidget(UserNameEdit, 0, 1);
    account->addWidget(Label5, 1, 0);
    account->addWidget(UserPasswordEdit, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(TBXButton1);
    buttons->addWidget(TBXButton2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(fields);
    layout->addWidget(UseAuthTBXCheckBox);
    layout->addLayout(account);
    layout->addSpacing(layout->spacing() * 2);
    layout->addLayout(buttons);

    QWidget* tabOrder[] = {TBXRadioButton1,    TBXRadioButton2,
                           ProxyEdit,          ProxyPortEdit,
                           TBXRadioButton3,    ProxyListEdit,
                           TimeoutEdit,        RetryConnectEdit,
                           UserAgentComboBox,  RotateUserAgentCheckBox,
                           PauseFromEdit,      PauseToEdit,
                           UseAuthTBXCheckBox, UserNameEdit,
                           UserPasswordEdit,   TBXButton1,
                           TBXButton2};
    // Links each control to the one before it, starting at index 1: radio 1 to radio 2, radio 2 to
    // ProxyEdit, and so on to Cancel.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // A switch unchecks one button and checks another; the handler runs once, for the latter.
    for (QRadioButton* button : {TBXRadioButton1, TBXRadioButton2, TBXRadioButton3})
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                TBXRadioButton2Change();
        });
    new TRadioGroupKeys({TBXRadioButton1, TBXRadioButton2, TBXRadioButton3});
    connect(UseAuthTBXCheckBox, &QCheckBox::toggled, this,
            &TSettingsForm::UseAuthTBXCheckBoxChange);
    connect(TBXButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(TBXButton2, &QPushButton::clicked, this, &QDialog::reject);

    // At this point no connection button and no authentication box is checked, so these calls
    // disable the proxy host and port and the name and password. ShowSettings later checks a
    // button, and its toggle runs the handler again.
    TBXRadioButton2Change();
    UseAuthTBXCheckBoxChange();
    MakeFixedDialog(*this);
}

void TSettingsForm::ShowSettings(const TConnectionSettings& settings) {
    ProxyEdit->setText(ToQt(settings.Proxy));
    // A port of 0 shows as an empty field, and StoreSettings turns an empty field back into 0.
    ProxyPortEdit->setText(settings.ProxyPort != 0 ? QString::number(settings.ProxyPort)
                                                   : QString());
    TimeoutEdit->setText(QString::number(settings.timeout));
    RetryConnectEdit->setText(QString::number(settings.RetryConnect));
    // Cleared first so that a second ShowSettings on the same form does not list ua.lst twice.
    UserAgentComboBox->clear();
    for (const std::string& agent : ReadLineList(ShippedFile("ua.lst")))
        UserAgentComboBox->addItem(ToQt(agent));
    // Entries alike at both ends must stay apart: cut at their ends, in a list wide enough for
    // the longest where the screen allows.
    QAbstractItemView* agents = UserAgentComboBox->view();
    agents->setTextElideMode(Qt::ElideRight);
    // Width of the widest entry plus a scroll bar plus 8 pixels, capped at the screen's available
    // width less 20. For example, 900 pixels of entries on an 800-wide screen give 780. Without a
    // screen there is no cap.
    const int widest =
        agents->sizeHintForColumn(0) + agents->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    const QScreen* screen = UserAgentComboBox->screen();
    agents->setMinimumWidth(screen ? std::min(widest, screen->availableGeometry().width() - 20)
                                   : widest);
    // Set after the list is filled, so the record's agent shows even when it matches no entry.
    UserAgentComboBox->setEditText(ToQt(settings.UserAgent));
    UserAgentComboBox->lineEdit()->setCursorPosition(0); // show the text from its start
    // Only checks the box: a UseAuth other than 1 leaves it unchecked, as the constructor made it.
    if (settings.UseAuth == 1)
        UseAuthTBXCheckBox->setChecked(true);
    UserNameEdit->setText(ToQt(settings.Username));
    UserPasswordEdit->setText(ToQt(settings.Password));
    // 1 selects the direct connection and 2 the proxy; any other value selects the system's
    // settings.
    QRadioButton* connectType = settings.ConnectType == 1   ? TBXRadioButton1
                                : settings.ConnectType == 2 ? TBXRadioButton2
                                                            : TBXRadioButton3;
    // Checking fires toggled and so TBXRadioButton2Change. For the third button this may replace
    // the host and port set above with ReadIEProxy's values.
    connectType->setChecked(true);
}

void TSettingsForm::StoreSettings(TConnectionSettings& settings) const {
    settings.Proxy = FromQt(ProxyEdit->text());
    settings.ProxyPort = WholeNumberOr(ProxyPortEdit, 0);
    // An empty or malformed field gives the default of a fresh TConnectionSettings, not the value
    // the record held before.
    settings.timeout = WholeNumberOr(TimeoutEdit, TConnectionSettings{}.timeout);
    settings.RetryConnect = WholeNumberOr(RetryConnectEdit, TConnectionSettings{}.RetryConnect);
    settings.UserAgent = FromQt(UserAgentComboBox->currentText());
    settings.Username = FromQt(UserNameEdit->text());
    settings.Password = FromQt(UserPasswordEdit->text());
    settings.UseAuth = UseAuthTBXCheckBox->isChecked() ? 1 : 0;
    // With no button checked the type is 3, as for the third button.
    settings.ConnectType = TBXRadioButton1->isChecked() ? 1 : TBXRadioButton2->isChecked() ? 2 : 3;
}

void TSettingsForm::ShowPolicy(const TRequestPolicy& policy) {
    PauseFromEdit->setText(QString::fromStdString(SecondsText(policy.PauseFrom)));
    PauseToEdit->setText(QString::fromStdString(SecondsText(policy.PauseTo)));
    QStringList proxies;
    for (const std::string& proxy : policy.ProxyList)
        proxies << ToQt(proxy);
    ProxyListEdit->setPlainText(proxies.join(QLatin1Char('\n')));
    RotateUserAgentCheckBox->setChecked(policy.RotateUserAgent);
}

void TSettingsForm::StorePolicy(TRequestPolicy& policy) const {
    const TRequestPolicy defaults;
    // PauseFrom comes first because the upper end is clamped to it, so "9" and "3" would store 9
    // to 9.
    policy.PauseFrom = SecondsOr(PauseFromEdit, defaults.PauseFrom);
    policy.PauseTo = std::max(policy.PauseFrom, SecondsOr(PauseToEdit, defaults.PauseTo));
    // Rebuilt from the text. Lines are trimmed, which also drops a "\r", and blank lines are
    // skipped: " a:8080 \n\n b:3128" gives "a:8080" and "b:3128".
    policy.ProxyList.clear();
    for (const QString& line : ProxyListEdit->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            policy.ProxyList.push_back(FromQt(line.trimmed()));
    policy.RotateUserAgent = RotateUserAgentCheckBox->isChecked();
}

void TSettingsForm::TBXRadioButton2Change() {
    // Only the proxy button enables host and port. With the system button they stay disabled, but
    // are filled from ReadIEProxy when it reports opened; otherwise their text is left as it was.
    const bool viaProxy = TBXRadioButton2->isChecked();
    EnableAll({Label6, ProxyEdit, Label7, ProxyPortEdit}, viaProxy);
    if (TBXRadioButton3->isChecked()) {
        const TIEProxy browserProxy = ReadIEProxy();
        if (browserProxy.opened) {
            ProxyEdit->setText(ToQt(browserProxy.host));
            ProxyPortEdit->setText(ToQt(browserProxy.port));
        }
    }
}

// The range "from 9 to 3" would be stored as 9 to 9 without a word: it is refused where typed.
void TSettingsForm::PauseChange() {
    const TRequestPolicy defaults;
    // Same fallbacks as StorePolicy: "9" to "3" is inverted, and so is "9" to an empty field,
    // whose end falls back to 6.
    const bool inverted =
        SecondsOr(PauseToEdit, defaults.PauseTo) < SecondsOr(PauseFromEdit, defaults.PauseFrom);
    PauseErrorLabel->setVisible(inverted);
    TBXButton1->setEnabled(!inverted);
}

void TSettingsForm::UseAuthTBXCheckBoxChange() {
    EnableAll({Label4, UserNameEdit, Label5, UserPasswordEdit}, UseAuthTBXCheckBox->isChecked());
}

void EditConnectionSettings(QWidget* owner) {
    // The form lives on the stack for this one use; Cancel or closing the window returns before
    // any record changes.
    TSettingsForm form(owner);
    form.ShowSettings(ConnectionSettings);
    form.ShowPolicy(RequestPolicy);
    if (form.exec() != QDialog::Accepted)
        return;
    // Both records are filled before either file is written. If SaveSettings or SaveRequestPolicy
    // throws, the calls after it, LoadSettings included, are skipped.
    form.StoreSettings(ConnectionSettings);
    form.StorePolicy(RequestPolicy);
    SaveSettings();
    SaveRequestPolicy();
    LoadSettings();
}

} // namespace quorvia
