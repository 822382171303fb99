/*
 * Lays dialogs, a toast, a lock and a keyboard over a target widget as its direct children. A
 * widget's rank follows from the direct child it lies in, and isCovered compares that with the
 * highest modal; focus and page shortcuts are both held back by this one test. open() stacks,
 * shows and focuses a dialog. Its finish() takes one result, leaves the host's list, hands the
 * focus back and deletes the dialog later.
 */
#include "shared/widgets/overlay_host.h"

#include "shared/widgets/focus_scope.h"
#include "shared/widgets/toast.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {
constexpr int frameRadius = 16;

}  // namespace

// ---- DialogFrame ----

DialogFrame::DialogFrame(QWidget* parent) : QFrame(parent) { setAttribute(Qt::WA_StyledBackground); }

// ---- OverlayDialog ----

OverlayDialog::OverlayDialog(OverlayHost* host, QWidget* content, DialogOptions options)
    : QWidget(host->target()),
      host_(host),
      content_(content),
      options_(options),
      result_() {
    // The dialog is a child of the target, so mouse events that it and its content leave alone
    // would otherwise travel up to the page.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::NoFocus);
    // Must be read here, before open() moves the focus into the dialog.
    previousFocus_ = QApplication::focusWidget();

    if (options_.framed) {
        auto* frame = new DialogFrame(this);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(options_.padding, options_.padding, options_.padding, options_.padding);
        layout->setSpacing(0);
        layout->addWidget(content);
        frame_ = frame;
    } else {
        content->setParent(this);
        frame_ = content;
    }
    frame_->show();
    setGeometry(host->layerRect());
}

OverlayDialog::~OverlayDialog() {
    // A dialog deleted without done() still completes with an empty result, so its waiters do not
    // hang. After a normal finish this call returns at once.
    finish(QVariant(), true);
    if (host_) host_->dialogClosed(this);
}

bool OverlayDialog::isFinished() const { return result_.isDone(); }
QVariant OverlayDialog::resultValue() const { return result_.value(); }

void OverlayDialog::done(QVariant result) { finish(std::move(result), false); }

void OverlayDialog::finish(QVariant result, bool fromDestructor) {
    // The first result wins: a second click or an Esc after done() changes nothing.
    if (result_.isDone()) return;
    // Waiters resume through the event loop, never inside a click handler or a destructor of
    // the dialog they waited for.
    result_.complete(result);
    // An object being destroyed must not move the focus or schedule its own deletion, so only the
    // signal is sent; the destructor tells the host itself.
    if (fromDestructor) {
        emit finished(result);
        return;
    }
    // A slot connected to finished may delete the dialog, so self is checked before its members
    // are touched again.
    QPointer<OverlayDialog> self(this);
    // The result is set by now, so this dialog no longer counts as open and covers nothing. If B
    // was opened from A, closing B returns the focus to A's field; if A closes under B, the page
    // is still covered and B keeps the focus.
    if (host_) host_->dialogClosed(this);
    // The focus goes back where it was before the dialog took it, unless another dialog holds it.
    if (previousFocus_ && host_ && !host_->isCovered(previousFocus_)) {
        previousFocus_->setFocus(Qt::OtherFocusReason);
    } else if (host_) {
        if (auto* top = host_->topDialog()) top->focusInside();
    }
    emit finished(result);
    if (!self) return;
    hide();
    deleteLater();
}

void OverlayDialog::layoutFrame() {
    if (!frame_) return;
    const int m = options_.margin;
    const QRect area = rect().adjusted(m, m, -m, -m);
    int w;
    // A negative width fills the area, a positive one is fixed, and zero takes the frame's own
    // hint within the limits. All are then capped by the area: in a layer 800 wide with a margin
    // of 32, a width of 900 becomes 736.
    if (options_.width < 0) {
        w = area.width();
    } else if (options_.width > 0) {
        w = options_.width;
    } else {
        // std::clamp needs its lower bound not to exceed the upper, so a maxWidth below minWidth
        // is raised to it.
        w = std::clamp(frame_->sizeHint().width(), options_.minWidth, std::max(options_.minWidth, options_.maxWidth));
    }
    w = std::max(1, std::min(w, area.width()));
    // Wrapped text needs its height at the width just chosen; content without such a rule falls
    // back to the size hint. The result is at least the frame's minimum hint, but never more than
    // the area.
    int h = frame_->hasHeightForWidth() ? frame_->heightForWidth(w) : -1;
    if (h <= 0) h = frame_->sizeHint().height();
    h = std::max(1, std::min(std::max(h, frame_->minimumSizeHint().height()), area.height()));
    frame_->setGeometry(QStyle::alignedRect(layoutDirection(), options_.alignment, QSize(w, h), area));
    update();
}

QList<QWidget*> OverlayDialog::focusables() const { return tabFocusablesWithin(this); }

// Prefers the requested widget while it lies inside and can take the focus, then the first one in
// tab order. With neither, the dialog takes the focus itself, so that Esc still reaches
// keyPressEvent; its NoFocus policy stops only Tab and clicks, not setFocus.
void OverlayDialog::focusInside() {
    QWidget* target = nullptr;
    if (options_.initialFocus && isAncestorOf(options_.initialFocus) && isTabFocusableIn(options_.initialFocus, this))
        target = options_.initialFocus;
    if (!target) {
        const auto list = focusables();
        if (!list.isEmpty()) target = list.first();
    }
    (target ? target : this)->setFocus(Qt::OtherFocusReason);
}

bool OverlayDialog::focusNextPrevChild(bool next) { return moveFocusWithin(this, next); }

bool OverlayDialog::event(QEvent* event) {
    switch (event->type()) {
    // The dialog has no layout of its own, so a frame whose content changed size asks here to be
    // measured again.
    case QEvent::LayoutRequest: layoutFrame(); break;
    case QEvent::Resize: layoutFrame(); break;
    case QEvent::ShortcutOverride: {
        // Esc belongs to the dialog even when a page below has it as a shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        // An accepted override makes Qt send Esc on as an ordinary key press, which comes to
        // keyPressEvent if the content does not use it.
        if (key->key() == Qt::Key_Escape) {
            key->accept();
            return true;
        }
        break;
    }
    default: break;
    }
    return QWidget::event(event);
}

void OverlayDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, 115));
    if (!options_.framed || !frame_) return;
    // A soft shadow under the frame.
    const QRectF f = QRectF(frame_->geometry());
    p.setPen(Qt::NoPen);
    // Twelve faint rectangles, each a pixel larger all round, overlap most near the frame and so
    // fade outwards. All are shifted down by 8, so the shadow reaches 20 pixels below the frame
    // but 4 above it.
    for (int i = 1; i <= 12; ++i) {
        p.setBrush(QColor(0, 0, 0, 5));
        const QRectF r = f.adjusted(-i, -i + 8, i, i + 8);
        p.drawRoundedRect(r, frameRadius + i, frameRadius + i);
    }
}

void OverlayDialog::mousePressEvent(QMouseEvent* event) {
    // Remembered for the release: only a click that both starts and ends outside the frame
    // dismisses, so a drag out of the frame does not close the dialog.
    pressedOutside_ = !frame_ || !frame_->geometry().contains(event->position().toPoint());
    event->accept();
}

void OverlayDialog::mouseReleaseEvent(QMouseEvent* event) {
    const bool outside = !frame_ || !frame_->geometry().contains(event->position().toPoint());
    const bool dismissNow = pressedOutside_ && outside && options_.dismissible && event->button() == Qt::LeftButton;
    pressedOutside_ = false;
    event->accept();
    if (dismissNow) dismiss();
}

void OverlayDialog::wheelEvent(QWheelEvent* event) { event->accept(); }

void OverlayDialog::keyPressEvent(QKeyEvent* event) {
    // Keys the content left alone stop here: nothing under the dialog hears them.
    event->accept();
    if (event->key() == Qt::Key_Escape && options_.dismissible) dismiss();
}

// ---- OverlayHost ----

OverlayHost::OverlayHost(QWidget* target, Clock& clock) : QObject(target), target_(target), clock_(&clock) {
    setObjectName(QStringLiteral("OverlayHost"));
    target->installEventFilter(this);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The target's own filter sees its resizes and new children; shortcut events go to other
        // objects and are seen only through the application.
        app->installEventFilter(this);
        connect(app, &QApplication::focusChanged, this, &OverlayHost::onFocusChanged);
    }
}

OverlayHost::~OverlayHost() {
    toastTimer_.cancel();
    if (!target_) return;
    // Deleted with the target: the target deletes the layer's widgets itself. Deleted alone:
    // the layer goes with the host.
    const bool targetDying = !target_->children().contains(this);
    // Qt takes a child out of its parent's list before deleting it along with the parent, while a
    // host deleted alone is still listed at this point.
    if (targetDying) return;
    target_->removeEventFilter(this);
    QList<QWidget*> owned;
    for (const auto& d : std::as_const(dialogs_))
        if (d) owned << d;
    if (toast_) owned << toast_;
    if (lock_) owned << lock_;
    if (keyboard_) owned << keyboard_;
    dialogs_.clear();
    for (QWidget* w : owned) {
        w->hide();
        w->deleteLater();
    }
}

// Climbs from the widget to the nearest ancestor that has a host as a direct child. It stops at
// the window, so a separate window without a host does not get the one of its parent window.
OverlayHost* OverlayHost::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* host = w->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
        if (w->isWindow()) break;
    }
    return nullptr;
}

Clock& OverlayHost::clockFor(const QWidget* widget) {
    if (auto* host = of(widget)) return host->clock();
    return Clock::system();
}

OverlayDialog* OverlayHost::open(QWidget* content, DialogOptions options) {
    if (!content || !target_) return nullptr;
    auto* dialog = new OverlayDialog(this, content, options);
    dialogs_.push_back(dialog);
    dialog->setGeometry(layerRect());
    dialog->show();
    dialog->layoutFrame();
    // Raised before the focus moves: the dialog has to be visible, laid out and in its place in
    // the stack when focusInside() looks for a widget.
    restack();
    dialog->focusInside();
    emit dialogsChanged();
    return dialog;
}

QList<OverlayDialog*> OverlayHost::dialogs() const {
    QList<OverlayDialog*> out;
    for (const auto& d : dialogs_)
        if (d && !d->isFinished()) out.push_back(d);
    return out;
}

OverlayDialog* OverlayHost::topDialog() const {
    const auto list = dialogs();
    return list.isEmpty() ? nullptr : list.last();
}

void OverlayHost::dialogClosed(OverlayDialog* dialog) {
    const auto before = dialogs_.size();
    // Empty entries go as well. The signal follows only if the list shrank, so the second call,
    // from the dialog's destructor, stays silent.
    dialogs_.removeIf([dialog](const QPointer<OverlayDialog>& d) { return !d || d == dialog; });
    if (dialogs_.size() != before) emit dialogsChanged();
}

Toast* OverlayHost::showToast(ToastKind kind, const QString& text) { return showToast(kind, text, toastMs); }

Toast* OverlayHost::showToast(ToastKind kind, const QString& text, qint64 durationMs) {
    if (!target_) return nullptr;
    hideToast();
    auto* toast = new Toast(kind, text, target_);
    toast_ = toast;
    // The captured pointer is compared with the current toast here and in the timer below, so a
    // late call for an old toast cannot hide the one that replaced it.
    connect(toast, &Toast::dismissRequested, this, [this, toast] {
        if (toast_ == toast) hideToast();
    });
    placeToast();
    toast->show();
    restack();
    toastTimer_ = clock_->after(durationMs, this, [this, toast] {
        if (toast_ == toast) hideToast();
    });
    emit toastChanged();
    return toast;
}

Toast* OverlayHost::toast() const { return toast_; }

void OverlayHost::hideToast() {
    toastTimer_.cancel();
    if (!toast_) return;
    Toast* old = toast_;
    // Cleared before the signal, so that a listener asking toast() already finds none.
    toast_ = nullptr;
    old->hide();
    old->deleteLater();
    emit toastChanged();
}

void OverlayHost::placeToast() {
    if (!toast_ || !target_) return;
    const QRect area = layerRect();
    const int w = std::max(1, std::min(Toast::preferredWidth, area.width() - 32));
    int h = toast_->hasHeightForWidth() ? toast_->heightForWidth(w) : -1;
    if (h <= 0) h = toast_->sizeHint().height();
    // QRect's bottom() and centre are one short of the geometric edge and middle for even sizes,
    // hence the + 1. In a layer 800 by 600, a toast of 400 by 50 lands at (200, 526), with 24
    // pixels free below it.
    toast_->setGeometry(area.center().x() - w / 2 + 1, area.bottom() - 24 - h + 1, w, h);
}

// The host owns the lock: it moves the widget under the target and deletes the previous one later.
// Null removes the lock, enables what it had disabled and gives the focus to the top dialog, if
// there is one.
void OverlayHost::setLockWidget(QWidget* widget) {
    if (lock_ == widget) return;
    if (lock_) {
        lock_->hide();
        lock_->deleteLater();
    }
    lock_ = widget;
    if (widget && target_) {
        widget->setParent(target_);
        widget->setGeometry(layerRect());
        widget->show();
        restack();
        disableUnderLock();
        // Whatever had the focus under the lock gives it up.
        if (QWidget* focus = QApplication::focusWidget(); focus && isCovered(focus)) onFocusChanged(nullptr, focus);
    } else {
        enableUnderLock();
        if (auto* top = topDialog()) top->focusInside();
    }
}

void OverlayHost::disableUnderLock() {
    if (!lock_ || !target_) return;
    for (QWidget* w : target_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Widgets that are disabled already are not recorded, so enableUnderLock() will not enable
        // something the page itself had switched off. This also lets the method run again for
        // children added later.
        if (w == lock_ || w == keyboard_ || w->testAttribute(Qt::WA_Disabled)) continue;
        w->setEnabled(false);
        lockDisabled_.push_back(w);
    }
}

void OverlayHost::enableUnderLock() {
    const auto disabled = std::exchange(lockDisabled_, {});
    for (const auto& w : disabled)
        if (w) w->setEnabled(true);
}

QWidget* OverlayHost::lockWidget() const { return lock_; }

void OverlayHost::setKeyboardWidget(QWidget* widget) {
    if (keyboard_ == widget) return;
    if (keyboard_) {
        keyboard_->hide();
        keyboard_->deleteLater();
    }
    keyboard_ = widget;
    if (widget && target_) {
        // setParent hides a widget, and unlike the lock the keyboard is neither shown nor placed
        // here; that is left to the caller.
        widget->setParent(target_);
        restack();
    }
}

QWidget* OverlayHost::keyboardWidget() const { return keyboard_; }

void OverlayHost::setKeyboardReserve(int height) {
    height = std::max(0, height);
    if (height == reserve_ || !target_) return;
    if (QLayout* layout = target_->layout()) {
        QMargins m = layout->contentsMargins();
        // The layout's own margin is stored only when the reserve leaves zero, so changes do not
        // add up: with a margin of 10, reserves of 200, 250 and 0 give 210, 260 and 10 again.
        if (reserve_ == 0) layoutBottom_ = m.bottom();
        m.setBottom(layoutBottom_ + height);
        layout->setContentsMargins(m);
    }
    reserve_ = height;
    relayout();
}

QRect OverlayHost::layerRect() const {
    if (!target_) return {};
    QRect r = target_->rect();
    r.setHeight(std::max(0, r.height() - reserve_));
    return r;
}

// Climbs to the target's direct child that holds the widget. The result is null for the target
// itself and for widgets outside it.
QWidget* OverlayHost::overlayChildOf(const QWidget* widget) const {
    const QWidget* w = widget;
    while (w && w->parentWidget() != target_) w = w->parentWidget();
    return const_cast<QWidget*>(w);
}

int OverlayHost::rankOf(const QWidget* child) const {
    if (!child) return PageRank;
    if (child == keyboard_) return KeyboardRank;
    if (child == lock_) return LockRank;
    if (child == toast_) return ToastRank;
    // Open dialogs rank by their order of opening. One that has finished is no longer in this list
    // and counts as part of the page until it is deleted.
    const auto open = dialogs();
    for (qsizetype i = 0; i < open.size(); ++i)
        if (open[i] == child) return DialogRank + int(i);
    return PageRank;
}

// Only the lock and open dialogs are modal; a toast or the keyboard covers nothing. -1 stands for
// no modal at all.
int OverlayHost::topModalRank() const {
    if (lock_ && !lock_->isHidden()) return LockRank;
    const auto open = dialogs();
    return open.isEmpty() ? -1 : DialogRank + int(open.size() - 1);
}

QWidget* OverlayHost::topModal() const {
    if (lock_ && !lock_->isHidden()) return lock_;
    return topDialog();
}

bool OverlayHost::isCovered(const QWidget* widget) const {
    if (!widget || !target_) return false;
    // Widgets outside the target, such as those of another window, are never covered.
    if (widget != target_ && !target_->isAncestorOf(widget)) return false;
    const int rank = widget == target_ ? PageRank : rankOf(overlayChildOf(widget));
    // Strictly greater, so the top modal does not cover itself: with two dialogs open the top rank
    // is DialogRank + 1, which covers the first dialog but not the second.
    return topModalRank() > rank;
}

void OverlayHost::restack() {
    if (restacking_) return;
    restacking_ = true;
    // Each raise() puts its widget on top, so the order of these calls is the stacking order,
    // lowest first.
    for (const auto& d : std::as_const(dialogs_))
        if (d) d->raise();
    if (toast_) toast_->raise();
    if (lock_) lock_->raise();
    if (keyboard_) keyboard_->raise();
    restacking_ = false;
}

void OverlayHost::relayout() {
    if (!target_) return;
    const QRect r = layerRect();
    for (const auto& d : std::as_const(dialogs_))
        if (d) d->setGeometry(r);
    if (lock_) lock_->setGeometry(r);
    placeToast();
}

void OverlayHost::onFocusChanged(QWidget*, QWidget* now) {
    // Also ends the recursion: moving the focus below emits focusChanged again, this time for a
    // widget that is not covered.
    if (!now || !isCovered(now)) return;
    QWidget* modal = topModal();
    if (auto* dialog = qobject_cast<OverlayDialog*>(modal)) {
        dialog->focusInside();
    } else if (modal) {
        const QList<QWidget*> inside = tabFocusablesWithin(modal);
        (inside.isEmpty() ? modal : inside.first())->setFocus(Qt::OtherFocusReason);
    }
}

bool OverlayHost::coveredShortcutMatches(QEvent* event) const {
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    const auto shortcuts = target_->findChildren<QShortcut*>();
    for (const QShortcut* s : shortcuts) {
        if (!s->isEnabled()) continue;
        auto* owner = qobject_cast<QWidget*>(s->parent());
        if (!owner || !isCovered(owner)) continue;
        // Only the first step of a sequence is compared, so Ctrl+K alone matches a shortcut of
        // Ctrl+K, Ctrl+S.
        for (const QKeySequence& seq : s->keys())
            if (!seq.isEmpty() && seq[0] == pressed[0]) return true;
    }
    return false;
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // The target's events pass here twice, through the application's filter and its own, so this
    // branch must bear repetition: relayout() sets the same geometry again, and disabled widgets
    // are skipped.
    if (watched == target_) {
        if (type == QEvent::Resize) {
            relayout();
        } else if (type == QEvent::ChildAdded) {
            // A page added after the layer must not end up above it.
            auto* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType() && !restacking_) restack();
            // Nothing opened under the lock while it is shown is usable either. Queued: the
            // child is still being constructed here.
            if (child->isWidgetType() && lock_)
                QMetaObject::invokeMethod(this, &OverlayHost::disableUnderLock, Qt::QueuedConnection);
        }
        return false;
    }
    if (!target_) return false;
    if (type == QEvent::Shortcut) {
        // A page's shortcut stays silent while a dialog or the lock covers the page.
        if (auto* shortcut = qobject_cast<QShortcut*>(watched)) {
            auto* owner = qobject_cast<QWidget*>(shortcut->parent());
            // Returning true consumes the event, so the shortcut never activates.
            if (owner && isCovered(owner)) return true;
        }
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
        // A key meant for a covered page's shortcut goes to the focused widget of the dialog
        // instead (Enter on the dialog's button rather than the page's Enter shortcut).
        auto* receiver = qobject_cast<QWidget*>(watched);
        // With no modal up, or with a receiver that is itself covered or outside the target, the
        // key takes its usual way and page shortcuts work.
        if (receiver && topModalRank() >= 0 && target_->isAncestorOf(receiver) && !isCovered(receiver) &&
            coveredShortcutMatches(event)) {
            event->accept();
            return true;
        }
    }
    return false;
}
