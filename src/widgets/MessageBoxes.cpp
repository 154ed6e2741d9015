/*
 * Shows the application's message boxes, or hands them to a handler set in their place. The
 * handler lives in a function-local static, so it exists before any box is shown and a test can
 * swap it at any time.
 */
#include "widgets/MessageBoxes.h"

#include <QMessageBox>

namespace quorvia {

namespace {

TMessageBoxHandler& Handler() {
    static TMessageBoxHandler handler;
    return handler;
}

// Messages quote keywords, addresses and servers' words: never markup.
void ShowPlainBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                  const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void ShowErrorBox(QWidget* owner, const QString& text) {
    const QString caption = QString::fromUtf8(ApplicationTitle);
    // A set handler takes the box over entirely, and no modal box appears.
    if (Handler())
        return Handler()(owner, TBoxKind::Error, caption, text);
    ShowPlainBox(owner, QMessageBox::Critical, caption, text);
}

void ShowInformationBox(QWidget* owner, const QString& caption, const QString& text) {
    if (Handler())
        return Handler()(owner, TBoxKind::Information, caption, text);
    ShowPlainBox(owner, QMessageBox::Information, caption, text);
}

void SetMessageBoxHandler(TMessageBoxHandler handler) {
    Handler() = std::move(handler);
}

} // namespace quorvia
