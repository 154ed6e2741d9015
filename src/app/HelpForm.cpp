/*
 * Shows the help pages of a folder in a window of its own: a contents tree read from the folder's
 * toc.hhc on the left, a text browser on the right, and back, forward and contents buttons above.
 * The constructor reads the topics before building any widget and throws a runtime_error with an
 * installation hint when that fails; ShowHelpWindow catches it and shows an error box. Clicks in
 * the tree and in a page both set the browser's source, and the browser's sourceChanged calls
 * FollowPage, so the tree marks the shown page whichever way it was reached.
 */
#include "app/HelpForm.h"

#include "app/ShellOpen.h"
#include "platform/ProgramFolder.h"
#include "widgets/MessageBoxes.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace quorvia {

namespace {

// Each tree item keeps its page path, relative to the help folder, under this role in column 0; an
// empty path marks a heading with no page.
constexpr int PageRole = Qt::UserRole;

QToolButton* MakeButton(QWidget* parent, const char* name, const char* text) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromUtf8(text));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    return button;
}

} // namespace

std::string THelpForm::DefaultFolder() {
    return ShippedFile("help");
}

// folder_ ends in a slash so that resolved treats it as a folder: "/x/help/" with "a.htm" gives
// "/x/help/a.htm", while "/x/help" would give "/x/a.htm".
THelpForm::THelpForm(QWidget* parent, const std::string& folder)
    : QWidget(parent, Qt::Window),
      folder_(QUrl::fromLocalFile(QDir(QString::fromStdString(folder)).absolutePath() +
                                  QLatin1Char('/'))) {
    std::vector<THelpTopic> topics;
    // Reading the contents first means a missing or broken toc.hhc throws before any child widget
    // is made.
    try {
        topics = ReadHelpContents(folder + "/toc.hhc");
    } catch (const std::exception& e) {
        // The message joins the folder, a reinstall hint and the reader's own message, and
        // ShowHelpWindow shows it whole.
        throw std::runtime_error("The help pages could not be found in " + folder +
                                 ". Installing Quorvia again brings them back.\n\n" + e.what());
    }
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QString::fromUtf8(Caption));
    resize(820, 560);

    auto* buttons = new QHBoxLayout;
    BackButton = MakeButton(this, "BackButton", "Back");
    ForwardButton = MakeButton(this, "ForwardButton", "Forward");
    HomeButton = MakeButton(this, "HomeButton", "Contents");
    for (QToolButton* button : {BackButton, ForwardButton, HomeButton})
        buttons->addWidget(button);
    buttons->addStretch();

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    ContentsTree = new QTreeWidget(splitter);
    ContentsTree->setObjectName(QStringLiteral("ContentsTree"));
    ContentsTree->setHeaderHidden(true);
    ContentsTree->setRootIsDecorated(false);
    PageBrowser = new QTextBrowser(splitter);
    PageBrowser->setObjectName(QStringLiteral("PageBrowser"));
    // Links are followed here: pages of the folder in place, everything else by the desktop.
    PageBrowser->setOpenLinks(false);
    splitter->addWidget(ContentsTree);
    splitter->addWidget(PageBrowser);
    // Stretch factor 1 on the browser gives any extra width to the pages; 220 and 600 are only the
    // starting widths.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 600});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);

    // AddTopics builds the tree recursively from the topic list, and expandAll then opens every
    // level.
    AddTopics(nullptr, topics);
    ContentsTree->expandAll();
    // The first topic with a page is the start page and what "Contents" goes back to.
    for (const THelpTopic& topic : topics)
        if (!topic.Local.empty()) {
            home_ = folder_.resolved(QUrl(QString::fromStdString(topic.Local)));
            break;
        }

    // Clicking a heading with no page does nothing.
    connect(ContentsTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const QString page = item->data(0, PageRole).toString();
        if (!page.isEmpty())
            ShowPage(page);
    });
    connect(PageBrowser, &QTextBrowser::anchorClicked, this, &THelpForm::LinkClicked);
    connect(PageBrowser, &QTextBrowser::sourceChanged, this, &THelpForm::FollowPage);
    // The browser reports when its history allows going back or forward, and the buttons follow
    // those reports.
    connect(PageBrowser, &QTextBrowser::backwardAvailable, BackButton, &QWidget::setEnabled);
    connect(PageBrowser, &QTextBrowser::forwardAvailable, ForwardButton, &QWidget::setEnabled);
    connect(BackButton, &QToolButton::clicked, PageBrowser, &QTextBrowser::backward);
    connect(ForwardButton, &QToolButton::clicked, PageBrowser, &QTextBrowser::forward);
    connect(HomeButton, &QToolButton::clicked, this, [this] { PageBrowser->setSource(home_); });
    // A window of its own, not a dialog: the keys that close one are given to it here.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
    // Both buttons start disabled because the browser has no history before its first page.
    BackButton->setEnabled(false);
    ForwardButton->setEnabled(false);
    // With no topic that has a page, home_ stays invalid and the browser stays empty.
    if (home_.isValid())
        PageBrowser->setSource(home_);
}

void THelpForm::AddTopics(QTreeWidgetItem* parent, const std::vector<THelpTopic>& topics) {
    for (const THelpTopic& topic : topics) {
        // Items without a parent are top-level items of the tree.
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ContentsTree);
        item->setText(0, QString::fromStdString(topic.Name));
        item->setData(0, PageRole, QString::fromStdString(topic.Local));
        AddTopics(item, topic.Children);
    }
}

void THelpForm::ShowPage(const QString& page) {
    PageBrowser->setSource(folder_.resolved(QUrl(page)));
}

QUrl THelpForm::CurrentPage() const {
    return PageBrowser->source();
}

void THelpForm::LinkClicked(const QUrl& url) {
    // Relative links resolve against the shown page; a local target is shown in place, anything
    // else goes to ShellOpen as written in the link.
    const QUrl target = PageBrowser->source().resolved(url);
    if (target.isLocalFile())
        PageBrowser->setSource(target);
    else
        ShellOpen(url.toString().toStdString());
}

void THelpForm::FollowPage(const QUrl& page) {
    // Fragments are dropped on both sides, so "a.htm#part" still selects the topic of "a.htm"; the
    // first match in tree order wins and no match clears the selection.
    const QUrl shown = page.adjusted(QUrl::RemoveFragment);
    for (QTreeWidgetItemIterator it(ContentsTree); *it; ++it) {
        const QString local = (*it)->data(0, PageRole).toString();
        if (!local.isEmpty() &&
            folder_.resolved(QUrl(local)).adjusted(QUrl::RemoveFragment) == shown) {
            ContentsTree->setCurrentItem(*it);
            return;
        }
    }
    ContentsTree->clearSelection();
}

// Looks only for a help window that is a direct child of owner, so each owner gets one window that
// later calls bring forward; with a null owner each call makes a new one.
void ShowHelpWindow(QWidget* owner) {
    THelpForm* help =
        owner ? owner->findChild<THelpForm*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!help) {
        try {
            help = new THelpForm(owner);
        } catch (const std::exception& e) {
            ShowErrorBox(owner, QString::fromStdString(e.what()));
            return;
        }
        // Delete-on-close frees the window when closed, so the next call builds a new one and
        // reads the contents again.
        help->setAttribute(Qt::WA_DeleteOnClose);
    }
    // show, raise and activateWindow together bring an existing, possibly hidden or covered window
    // to the front.
    help->show();
    help->raise();
    help->activateWindow();
}

} // namespace quorvia
