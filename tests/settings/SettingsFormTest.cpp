/*
 * Drives the connection dialog TSettingsForm through its child widgets, found by object name. It
 * checks captions and tab order, how ShowSettings and ShowPolicy fill the fields, and how
 * StoreSettings and StorePolicy read them back. The radio buttons choose the connection type and
 * enable or disable the proxy fields. The authentication box enables the name and password fields,
 * and the pause edits enable OK only for a valid range. RunSettingsCommand posts a zero-delay
 * timer so that the test's answer runs inside the modal loop that EditConnectionSettings starts;
 * on OK that command stores, saves and reloads.
 */
#include "settings/SettingsForm.h"

#include "platform/ProfileFile.h"
#include "platform/ProgramFolder.h"
#include "support/GuiApplication.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

using namespace quorvia;
using quorvia::testing::ScopedEnvironment;

namespace {

class SettingsFormTest : public ::testing::Test {
protected:
    SettingsFormTest() {
        SetProgramFolder(dir.path().toStdString());
        // Same setup as the connection tests: a fresh program folder and a reset global record,
        // reset again when the fixture is destroyed.
        ConnectionSettings = {};
    }
    ~SettingsFormTest() override { ConnectionSettings = {}; }

    void WriteUserAgents(const std::string& lines) {
        // Writes the list that fills the user-agent combo box, in binary so the \r\n endings reach
        // it unchanged.
        std::ofstream(ProgramFolder() + "ua.lst", std::ios::binary) << lines;
    }

    template <typename T> T* Control(const TSettingsForm& form, const char* name) {
        // findChild searches all descendants by name. A missing control is recorded as a non-fatal
        // failure naming it, and whatever findChild returned is passed on.
        T* control = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QLineEdit* Edit(const TSettingsForm& form, const char* name) {
        return Control<QLineEdit>(form, name);
    }
    QRadioButton* Radio(const TSettingsForm& form, int number) {
        // Buttons 1, 2 and 3 are direct connection, own proxy and system proxy, and they map to
        // ConnectType 1, 2 and 3 in the tests below.
        return Control<QRadioButton>(form, ("TBXRadioButton" + std::to_string(number)).c_str());
    }
    QCheckBox* AuthBox(const TSettingsForm& form) {
        return Control<QCheckBox>(form, "UseAuthTBXCheckBox");
    }

    TConnectionSettings Stored(const TSettingsForm& form) {
        // Stores into a fresh record, so any field the form does not store keeps its default.
        TConnectionSettings settings;
        form.StoreSettings(settings);
        return settings;
    }

    QTemporaryDir dir;
    // Every test runs as if the browser had no proxy, unless it says otherwise.
    ScopedEnvironment httpProxy{"http_proxy", std::nullopt};
    ScopedEnvironment httpProxyUpper{"HTTP_PROXY", std::nullopt};
};

TEST_F(SettingsFormTest, ControlsCarryTheirCaptionsInTabOrder) {
    // The form has no parent, so the test owns it on the stack.
    TSettingsForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(Control<QGroupBox>(form, "GroupBox1")->title(), QStringLiteral(" Connection "));

    const std::vector<std::pair<const char*, const char*>> captions = {
        {"TBXRadioButton1", "Direct connection"},
        {"TBXRadioButton2", "Connect via proxy "},
        {"Label6", "Proxy server:"},
        {"Label7", "Port:"},
        {"TBXRadioButton3", "Use the system's proxy settings"},
        {"Label1", "Connection timeout:"},
        {"Label8", "seconds"},
        {"Label2", "Try to reconnect:"},
        {"Label9", "times"},
        {"Label3", "User agent:"},
        {"UseAuthTBXCheckBox", "Use name and password for authentication"},
        {"Label4", "Name:"},
        {"Label5", "Password:"},
        {"PauseLabel", "Pause between requests: from"},
        {"PauseToLabel", "to"},
        {"PauseUnitLabel", "seconds"},
        {"RotateUserAgentCheckBox", "Use a different user agent from the list for each scan"},
        {"TBXButton1", "OK"},
        {"TBXButton2", "Cancel"},
    };
    for (const auto& [name, caption] : captions) {
        const QWidget* control = Control<QWidget>(form, name);
        // Each listed control is either a label or a button, and the caption is compared through
        // whichever cast succeeds.
        const auto* label = qobject_cast<const QLabel*>(control);
        const auto* button = qobject_cast<const QAbstractButton*>(control);
        EXPECT_EQ(label ? label->text() : button->text(), QString::fromLatin1(caption)) << name;
    }

    const std::vector<std::string> tabOrder = {"TBXRadioButton1",    "TBXRadioButton2",
                                               "ProxyEdit",          "ProxyPortEdit",
                                               "TBXRadioButton3",    "ProxyListEdit",
                                               "TimeoutEdit",        "RetryConnectEdit",
                                               "UserAgentComboBox",  "RotateUserAgentCheckBox",
                                               "PauseFromEdit",      "PauseToEdit",
                                               "UseAuthTBXCheckBox", "UserNameEdit",
                                               "UserPasswordEdit",   "TBXButton1",
                                               "TBXButton2"};
    std::vector<std::string> chain;
    QWidget* widget = Control<QWidget>(form, "TBXRadioButton1");
    // Walks nextInFocusChain from the first radio button and keeps only named widgets that accept
    // focus, until as many names as expected are gathered. The proxy list is expected right after
    // the system-proxy button.
    while (chain.size() < tabOrder.size()) {
        // Labels take no focus; the combo box's own line edit has no name. Radio buttons keep
        // their place in the chain, though only the chosen one is a Tab stop.
        if (widget->focusPolicy() != Qt::NoFocus && !widget->objectName().isEmpty())
            chain.push_back(widget->objectName().toStdString());
        widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(chain, tabOrder);

    // OK is the default button, which the dialog presses on Enter.
    EXPECT_TRUE(Control<QPushButton>(form, "TBXButton1")->isDefault());
    EXPECT_EQ(Edit(form, "UserPasswordEdit")->echoMode(), QLineEdit::Password);
    Edit(form, "UserPasswordEdit")->setText(QStringLiteral("abc"));
    // Password echo masks every character, so three typed characters show as three asterisks.
    EXPECT_EQ(Edit(form, "UserPasswordEdit")->displayText(), QStringLiteral("***"));
    // Before any record is shown, the proxy and authentication fields start disabled.
    for (const char* name : {"ProxyEdit", "ProxyPortEdit", "UserNameEdit", "UserPasswordEdit"})
        EXPECT_FALSE(Edit(form, name)->isEnabled()) << name;
}

TEST_F(SettingsFormTest, OpeningShowsTheRecord) {
    WriteUserAgents("Agent One\r\nAgent Two\r\n");
    TConnectionSettings settings;
    settings.Proxy = "proxy.local";
    settings.ProxyPort = 0;
    settings.timeout = 45;
    settings.RetryConnect = -1;
    settings.UserAgent = "My own agent";
    settings.Username = "ann";
    settings.Password = "secret";
    settings.UseAuth = 1;
    settings.ConnectType = 2;

    TSettingsForm form(nullptr);
    form.ShowSettings(settings);

    EXPECT_EQ(Edit(form, "ProxyEdit")->text(), QStringLiteral("proxy.local"));
    EXPECT_EQ(Edit(form, "ProxyPortEdit")->text(), QString()); // port 0 opens empty
    EXPECT_EQ(Edit(form, "TimeoutEdit")->text(), QStringLiteral("45"));
    // A negative retry count is shown as stored, without clamping.
    EXPECT_EQ(Edit(form, "RetryConnectEdit")->text(), QStringLiteral("-1"));
    auto* agents = Control<QComboBox>(form, "UserAgentComboBox");
    ASSERT_EQ(agents->count(), 2);
    EXPECT_EQ(agents->itemText(0), QStringLiteral("Agent One"));
    EXPECT_EQ(agents->itemText(1), QStringLiteral("Agent Two"));
    EXPECT_EQ(agents->currentText(), QStringLiteral("My own agent")); // not in ua.lst, still shown
    EXPECT_TRUE(AuthBox(form)->isChecked());
    EXPECT_TRUE(Edit(form, "UserNameEdit")->isEnabled());
    EXPECT_EQ(Edit(form, "UserPasswordEdit")->text(), QStringLiteral("secret"));
    // ConnectType 2 checks the own-proxy button and enables both proxy fields.
    EXPECT_TRUE(Radio(form, 2)->isChecked());
    EXPECT_TRUE(Edit(form, "ProxyEdit")->isEnabled());
    EXPECT_TRUE(Edit(form, "ProxyPortEdit")->isEnabled());

    // Storing without a change gives the record back, the empty port as 0.
    EXPECT_EQ(Stored(form), settings);
}

TEST_F(SettingsFormTest, UnknownConnectTypeAndUseAuthShowAsBrowserProxyAndUnchecked) {
    TConnectionSettings settings;
    settings.ConnectType = 7;
    settings.UseAuth = 2;
    TSettingsForm form(nullptr);
    form.ShowSettings(settings);

    // An unknown ConnectType such as 7 selects the system-proxy button, and UseAuth 2 leaves the
    // box unchecked. Storing then turns them into 3 and 0.
    EXPECT_TRUE(Radio(form, 3)->isChecked());
    EXPECT_FALSE(AuthBox(form)->isChecked());
    EXPECT_EQ(Stored(form).ConnectType, 3);
    EXPECT_EQ(Stored(form).UseAuth, 0);
}

TEST_F(SettingsFormTest, NumberFieldsThatAreNotWholeNumbersGiveTheirDefaults) {
    struct Case {
        const char* port;
        const char* timeout;
        const char* retries;
        std::int32_t expectedPort, expectedTimeout, expectedRetries;
    };
    // Empty or unparsable text gives port 0, timeout 30 and retries 2. Whole numbers, negative
    // ones included, are stored as typed. "80x" and "1.5" are refused whole rather than read up to
    // the bad character.
    const Case cases[] = {
        {"", "abc", "", 0, 30, 2},
        {"80x", "1.5", "two", 0, 30, 2},
        {"8080", "-5", "0", 8080, -5, 0},
    };
    for (const Case& c : cases) {
        TSettingsForm form(nullptr);
        // Each case uses a fresh form showing a default record.
        form.ShowSettings({});
        Edit(form, "ProxyPortEdit")->setText(QString::fromLatin1(c.port));
        Edit(form, "TimeoutEdit")->setText(QString::fromLatin1(c.timeout));
        Edit(form, "RetryConnectEdit")->setText(QString::fromLatin1(c.retries));
        const TConnectionSettings stored = Stored(form);
        EXPECT_EQ(stored.ProxyPort, c.expectedPort) << c.port;
        EXPECT_EQ(stored.timeout, c.expectedTimeout) << c.timeout;
        EXPECT_EQ(stored.RetryConnect, c.expectedRetries) << c.retries;
    }
}

TEST_F(SettingsFormTest, UncheckingAuthenticationDisablesButKeepsNameAndPassword) {
    TSettingsForm form(nullptr);
    form.ShowSettings({});
    AuthBox(form)->setChecked(true);
    ASSERT_TRUE(Edit(form, "UserNameEdit")->isEnabled());
    Edit(form, "UserNameEdit")->setText(QStringLiteral("bob"));
    Edit(form, "UserPasswordEdit")->setText(QStringLiteral("pw"));
    AuthBox(form)->setChecked(false);

    // Unchecking only disables the fields. Their text stays and is still stored, with UseAuth 0.
    EXPECT_FALSE(Edit(form, "UserNameEdit")->isEnabled());
    EXPECT_FALSE(Edit(form, "UserPasswordEdit")->isEnabled());
    const TConnectionSettings stored = Stored(form);
    EXPECT_EQ(stored.Username, "bob");
    EXPECT_EQ(stored.Password, "pw");
    EXPECT_EQ(stored.UseAuth, 0);
}

TEST_F(SettingsFormTest, BrowserProxyFillsTheDisabledProxyFields) {
    ScopedEnvironment proxy("http_proxy", "http://cache.lan:3128/");
    TConnectionSettings settings;
    settings.Proxy = "typed.proxy";
    settings.ProxyPort = 81;
    settings.ConnectType = 3;
    TSettingsForm form(nullptr);
    // Type 3 fills the proxy fields with the host and port parsed from http_proxy, replacing the
    // record's own proxy and port 81.
    form.ShowSettings(settings);

    EXPECT_EQ(Edit(form, "ProxyEdit")->text(), QStringLiteral("cache.lan"));
    EXPECT_EQ(Edit(form, "ProxyPortEdit")->text(), QStringLiteral("3128"));
    EXPECT_FALSE(Edit(form, "ProxyEdit")->isEnabled());

    // Back to the own proxy: the browser's values stay for editing; a typed proxy is lost
    // when switching to the browser's settings again.
    Radio(form, 2)->setChecked(true);
    // Choosing the own proxy enables the fields with the browser's values still in them.
    EXPECT_TRUE(Edit(form, "ProxyEdit")->isEnabled());
    EXPECT_EQ(Edit(form, "ProxyEdit")->text(), QStringLiteral("cache.lan"));
    Edit(form, "ProxyEdit")->setText(QStringLiteral("mine.lan"));
    Edit(form, "ProxyPortEdit")->setText(QStringLiteral("8000"));
    // Choosing the system proxy again refills the fields from the variable, so the typed proxy and
    // port 8000 are lost.
    Radio(form, 3)->setChecked(true);
    EXPECT_EQ(Edit(form, "ProxyEdit")->text(), QStringLiteral("cache.lan"));
    // Direct connection disables the fields but leaves their text.
    Radio(form, 1)->setChecked(true);
    EXPECT_FALSE(Edit(form, "ProxyEdit")->isEnabled());
    EXPECT_EQ(Edit(form, "ProxyEdit")->text(), QStringLiteral("cache.lan"));
    EXPECT_EQ(Stored(form).Proxy, "cache.lan"); // stored even from a disabled field
    EXPECT_EQ(Stored(form).ConnectType, 1);
}

// Runs the command with the dialog answered by `answer` once its modal loop has started.
void RunSettingsCommand(const std::function<void(TSettingsForm&)>& answer) {
    // A zero-delay timer fires only once an event loop runs, here the modal loop
    // EditConnectionSettings starts, so activeModalWidget is then the dialog.
    QTimer::singleShot(0, [answer] {
        auto* form = qobject_cast<TSettingsForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        answer(*form);
    });
    // Returns once the answer's OK or Cancel click has closed the dialog.
    EditConnectionSettings(nullptr);
}

TEST_F(SettingsFormTest, OkStoresSavesAndReloads) {
    // The browser proxy is set so that a stored type 2 shows the own proxy wins over it.
    ScopedEnvironment proxy("http_proxy", "browser.lan:8080");
    RunSettingsCommand([this](TSettingsForm& form) {
        Radio(form, 2)->setChecked(true);
        Edit(form, "ProxyEdit")->setText(QStringLiteral("own.lan"));
        Edit(form, "ProxyPortEdit")->setText(QStringLiteral("3128"));
        Edit(form, "TimeoutEdit")->setText(QStringLiteral("12"));
        Control<QPushButton>(form, "TBXButton1")->click();
    });
    // OK stored the edits into the global record.
    EXPECT_EQ(ConnectionSettings.Proxy, "own.lan");
    EXPECT_EQ(ConnectionSettings.ProxyPort, 3128);
    EXPECT_EQ(ConnectionSettings.timeout, 12);
    EXPECT_EQ(ConnectionSettings.ConnectType, 2);
    // Checks the saved file as well, not just the in-memory record.
    const ProfileFile ini(ProgramFolder() + "set.ini");
    EXPECT_EQ(ini.ReadString("inet", "Proxy", ""), "own.lan");
    EXPECT_EQ(ini.ReadInteger("inet", "timeout", 0), 12);
    EXPECT_EQ(ini.ReadInteger("inet", "ConnectType", 0), 2);

    // Under the browser's settings the file keeps what the dialog showed, and the reload puts
    // the browser's proxy of the moment into the record.
    RunSettingsCommand([this](TSettingsForm& form) {
        Radio(form, 3)->setChecked(true);
        Edit(form, "ProxyEdit")->setText(QStringLiteral("shown.lan"));
        ::setenv("http_proxy", "later.lan:9090", 1);
        // The variable changes while the dialog is open, so the host and port in the record after
        // OK can only come from the reload that follows the save.
        Control<QPushButton>(form, "TBXButton1")->click();
    });
    // The file keeps the field text as the dialog showed it, while the record holds the variable's
    // current host and port.
    EXPECT_EQ(ini.ReadString("inet", "Proxy", ""), "shown.lan");
    EXPECT_EQ(ConnectionSettings.Proxy, "later.lan");
    EXPECT_EQ(ConnectionSettings.ProxyPort, 9090);
}

TEST_F(SettingsFormTest, PausesProxiesAndAgentRotationAreShownAndStored) {
    TSettingsForm form(nullptr);
    // The policy fields are pause from, pause to, the proxy list and the rotation flag.
    form.ShowPolicy({0.5, 4, {"127.0.0.1:3128", "joe:pw@proxy.test:8080"}, true});
    // Fractions are shown without trailing zeros, and 4 without a decimal point.
    EXPECT_EQ(Edit(form, "PauseFromEdit")->text(), QStringLiteral("0.5"));
    EXPECT_EQ(Edit(form, "PauseToEdit")->text(), QStringLiteral("4"));
    auto* proxies = Control<QPlainTextEdit>(form, "ProxyListEdit");
    // One proxy per line, joined with \n, with no newline after the last.
    EXPECT_EQ(proxies->toPlainText(), QStringLiteral("127.0.0.1:3128\njoe:pw@proxy.test:8080"));
    EXPECT_TRUE(Control<QCheckBox>(form, "RotateUserAgentCheckBox")->isChecked());

    // Same clamping as loading from set.ini: unparsable text gives 2 to 6, a negative end becomes
    // 0, and an upper end below the lower is raised to it.
    const std::vector<std::tuple<const char*, const char*, double, double>> pauses = {
        {"1", "2.5", 1, 2.5},
        {"abc", "", 2, 6},  // not numbers: the defaults
        {"-1", "-3", 0, 0}, // negative: none
        {"5", "1", 5, 5},   // an upper end below the lower one: the lower
    };
    for (const auto& [from, to, storedFrom, storedTo] : pauses) {
        Edit(form, "PauseFromEdit")->setText(QString::fromLatin1(from));
        Edit(form, "PauseToEdit")->setText(QString::fromLatin1(to));
        TRequestPolicy policy;
        form.StorePolicy(policy);
        EXPECT_EQ(policy.PauseFrom, storedFrom) << from;
        EXPECT_EQ(policy.PauseTo, storedTo) << to;
    }
    proxies->setPlainText(QStringLiteral("\n  one.test:1  \n\ntwo.test:2\n"));
    Control<QCheckBox>(form, "RotateUserAgentCheckBox")->setChecked(false);
    TRequestPolicy policy;
    form.StorePolicy(policy);
    // Blank lines are dropped and each line is trimmed before it goes into ProxyList.
    EXPECT_EQ(policy.ProxyList, (std::vector<std::string>{"one.test:1", "two.test:2"}));
    EXPECT_FALSE(policy.RotateUserAgent);
}

TEST_F(SettingsFormTest, APauseThatEndsBeforeItBeginsIsRefusedWhereItIsTyped) {
    TSettingsForm form(nullptr);
    form.ShowPolicy({2, 6, {}, false});
    auto* ok = Control<QPushButton>(form, "TBXButton1");
    // This label is shown below the pause fields only while the range is refused.
    auto* why = Control<QLabel>(form, "PauseErrorLabel");
    // Typed one key at a time, "9" then "3": OK goes off the moment the range turns over.
    const std::vector<std::tuple<const char*, const char*, bool>> typed = {
        {"2", "6", true},  {"9", "6", false}, {"9", "", false},    {"9", "3", false},
        {"9", "30", true}, {"9", "9", true},  {"abc", "1", false}, // "abc": the default 2
    };
    // Empty or unparsable text counts as its default before the comparison: "9" to "" reads as 9
    // to 6 and is refused, and "abc" to "1" reads as 2 to 1. Equal ends are accepted.
    for (const auto& [from, to, accepted] : typed) {
        Edit(form, "PauseFromEdit")->setText(QString::fromLatin1(from));
        Edit(form, "PauseToEdit")->setText(QString::fromLatin1(to));
        EXPECT_EQ(ok->isEnabled(), accepted) << from << " to " << to;
        // isVisibleTo checks visibility relative to the form, which works even though the form is
        // never shown.
        EXPECT_EQ(why->isVisibleTo(&form), !accepted) << from << " to " << to;
    }
    EXPECT_EQ(why->text().toStdString(),
              "The pause cannot end before it begins: make the second number at least the first.");
}

TEST_F(SettingsFormTest, CancelChangesNothing) {
    RunSettingsCommand([this](TSettingsForm& form) {
        Edit(form, "TimeoutEdit")->setText(QStringLiteral("99"));
        Control<QPushButton>(form, "TBXButton2")->click();
    });
    // Cancel neither puts the typed timeout into the record nor saves, and the absent file shows
    // nothing was written.
    EXPECT_EQ(ConnectionSettings, TConnectionSettings{});
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + "set.ini"));
}

} // namespace
