/*
 * Switches a Qt application to the Fusion style with a dark palette built by hand: light grey text
 * on dark grey surfaces, a blue highlight and links, and grey text for disabled widgets. Bevel and
 * shadow roles are set too, so framed widgets stay dark.
 */
#pragma once
// A dark desktop palette for the pictures in docs/, as a dark desktop theme gives the program:
// light text on dark grey, blue selection and links.

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace quorvia {

inline void UseDarkPalette(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette dark;
    // One light grey is shared by window, base, button and tooltip text.
    const QColor text(232, 232, 232);
    dark.setColor(QPalette::Window, QColor(46, 48, 52));
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, QColor(30, 32, 35));
    dark.setColor(QPalette::AlternateBase, QColor(40, 42, 46));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(52, 55, 60));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::ToolTipBase, QColor(58, 61, 66));
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::Highlight, QColor(48, 128, 208));
    dark.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    dark.setColor(QPalette::Link, QColor(110, 175, 245));
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    dark.setColor(QPalette::Light, QColor(72, 75, 80));
    dark.setColor(QPalette::Midlight, QColor(62, 65, 70));
    dark.setColor(QPalette::Mid, QColor(38, 40, 43));
    dark.setColor(QPalette::Dark, QColor(22, 23, 25));
    dark.setColor(QPalette::Shadow, QColor(0, 0, 0));
    // Only these three text roles get a disabled colour. Every other role keeps one colour in all
    // states, because setColor without a group sets every group.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(125, 125, 125));
    app.setPalette(dark);
}

} // namespace quorvia
