/*
 * Reports a left press that is held still, by filtering the target's mouse events. A press starts
 * a timer, which is cancelled by a release, a move too far, leaving, hiding or setActive(false).
 * If the timer runs out first, fired_ makes the filter consume the coming release, so that a
 * button under it sees no click.
 */
#include "shared/widgets/long_press.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

LongPress::LongPress(Clock& clock, QWidget* target) : QObject(target), clock_(clock) {
    target->installEventFilter(this);
}

void LongPress::setActive(bool active) {
    active_ = active;
    if (!active) hold_.cancel();
}

bool LongPress::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        hold_.cancel();
        // A hold whose release never arrived must not swallow the release of this new press.
        fired_ = false;
        if (!active_ || mouse->button() != Qt::LeftButton) break;
        pressedAt_ = mouse->position().toPoint();
        hold_ = clock_.after(holdMs, this, [this] {
            fired_ = true;
            emit held(pressedAt_);
        });
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The limit itself still counts as still: with a drag distance of 10, a move of 6 across
        // and 4 down keeps the hold, 6 and 5 ends it.
        if (hold_.active() &&
            (mouse->position().toPoint() - pressedAt_).manhattanLength() > QApplication::startDragDistance())
            hold_.cancel();
        break;
    }
    case QEvent::MouseButtonRelease:
        hold_.cancel();
        if (std::exchange(fired_, false)) {
            // The button ends its pressed look, but the release is no click.
            if (auto* button = qobject_cast<QAbstractButton*>(watched)) button->setDown(false);
            return true;
        }
        break;
    case QEvent::Hide:
    case QEvent::Leave: hold_.cancel(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
