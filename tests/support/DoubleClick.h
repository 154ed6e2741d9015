#pragma once
// A double-click as the desktop delivers it: press, release, double-click, release.
// QTest::mouseDClick alone sends only the third event, which an item view takes for a fresh
// press on a cell it has not seen pressed, so it never reports a double-click.

#include <QPoint>
#include <QTest>
#include <QWidget>

namespace quorvia::testing {

inline void DoubleClick(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(widget, button, {}, at);
    QTest::mouseRelease(widget, button, {}, at);
    QTest::mouseDClick(widget, button, {}, at);
    QTest::mouseRelease(widget, button, {}, at);
}

} // namespace quorvia::testing
