/*
 * Makes a row of radio buttons behave as one keyboard stop. An event filter on each button handles
 * focus and arrow keys, and every toggle moves the single Tab stop to the chosen button. The
 * constructor needs a non-empty list, since it takes the first button's parent as owner and uses
 * that button as the fallback stop.
 */
#include "widgets/RadioGroupKeys.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRadioButton>

#include <algorithm>

namespace quorvia {

TRadioGroupKeys::TRadioGroupKeys(std::vector<QRadioButton*> buttons)
    : QObject(buttons.front()->parent()), buttons_(std::move(buttons)) {
    for (QRadioButton* button : buttons_) {
        button->installEventFilter(this);
        connect(button, &QRadioButton::toggled, this, &TRadioGroupKeys::UpdateTabStops);
    }
    UpdateTabStops();
}

void TRadioGroupKeys::UpdateTabStops() {
    const auto chosen = std::find_if(buttons_.begin(), buttons_.end(),
                                     [](QRadioButton* button) { return button->isChecked(); });
    // With no button chosen, the first one is the stop, so Tab can still enter the row.
    QRadioButton* stop = chosen == buttons_.end() ? buttons_.front() : *chosen;
    for (QRadioButton* button : buttons_)
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TRadioGroupKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // A choice set with its signals blocked (restored options) left the old Tab stop.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* button = static_cast<QRadioButton*>(watched);
        // Tab landed on a stop that is no longer chosen, so the stop is moved and the focus handed
        // on to the chosen button.
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) &&
            button->focusPolicy() == Qt::StrongFocus && !button->isChecked()) {
            UpdateTabStops();
            for (QRadioButton* chosen : buttons_)
                if (chosen->isChecked())
                    chosen->setFocus(reason);
        }
        // Focus events always go on to the button.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    int step = 0;
    if (key == Qt::Key_Left || key == Qt::Key_Up)
        step = -1;
    else if (key == Qt::Key_Right || key == Qt::Key_Down)
        step = 1;
    const auto at = std::find(buttons_.begin(), buttons_.end(), watched);
    // Other keys, and events of objects not in the list, pass through untouched.
    if (step == 0 || at == buttons_.end())
        return false;
    // The next enabled button that way; at either end the choice stays.
    for (auto i = at - buttons_.begin() + step; i >= 0 && i < std::ssize(buttons_); i += step) {
        QRadioButton* next = buttons_[std::size_t(i)];
        if (!next->isEnabled() || next->isHidden())
            continue;
        // click() checks the button and emits its signals, so the toggled connection moves the Tab
        // stop as well.
        next->click();
        next->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        break;
    }
    // An arrow key is consumed even when no button lies that way, so an arrow never moves the
    // focus out of the row.
    return true;
}

} // namespace quorvia
