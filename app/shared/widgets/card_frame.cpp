/*
 * Gives a plain frame the behaviour of a button once setClickable turns it on. A click needs a
 * left press that sets pressed_ and a left release still inside the card; Enter and Space emit the
 * same signal at once. While the card isn't clickable, mouse and key events go on to QFrame.
 */
#include "shared/widgets/card_frame.h"

#include "shared/widgets/app_button.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QVBoxLayout>

CardFrame::CardFrame(QWidget* parent) : QFrame(parent) {
    setAttribute(Qt::WA_StyledBackground);
    setProperty("clickable", false);
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(16, 16, 16, 16);
    body_->setSpacing(12);
}

void CardFrame::setPadding(int px) { body_->setContentsMargins(px, px, px, px); }

void CardFrame::setClickable(bool clickable) {
    if (clickable_ == clickable) return;
    clickable_ = clickable;
    setProperty("clickable", clickable);
    setAttribute(Qt::WA_Hover, clickable);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    // The property must be set before this, since the style sheet's rules are matched against it
    // again here.
    repolish(this);
}

void CardFrame::mousePressEvent(QMouseEvent* event) {
    pressed_ = clickable_ && event->button() == Qt::LeftButton;
    if (pressed_)
        event->accept();
    else
        QFrame::mousePressEvent(event);
}

void CardFrame::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging out before the release cancels the click; pressed_ is cleared either way, so no
    // later release can reuse it.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (!clickable_) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (click) emit clicked();
}

void CardFrame::keyPressEvent(QKeyEvent* event) {
    if (clickable_ &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        event->accept();
        emit clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}
