#pragma once
// Tooltips of texts that come from the user or from result pages (keywords, addresses): a
// tooltip takes anything that looks like markup for rich text, so "<b>" would vanish and
// turn the rest bold.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QTextDocument>
#include <QToolTip>

namespace quorvia {

inline void ShowPlainToolTip(const QPoint& globalPos, const QString& text, QWidget* widget,
                             const QRect& rect = {}) {
    QToolTip::showText(globalPos, Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap), widget,
                       rect);
}

} // namespace quorvia
