/*
 * Lets keys move between and fire the buttons a delegate paints, by filtering the events of the
 * view and of its viewport. The view's filter handles focus and keys, the viewport's handles mouse
 * presses, and both change the flag that decides whether the ring shows. The chosen action is kept
 * with the row it was chosen on and checked against the delegate's list at each use, so a stale
 * choice falls back to the first action. The delegate's painting asks the same object which action
 * is current, so ring and keys agree.
 */
#include "shared/widgets/painted_action_keys.h"

#include "theme/app_colors.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStyleOptionViewItem>

PaintedActionKeys::PaintedActionKeys(QAbstractItemView* view, PaintedActions* actions)
    : QObject(view), view_(view), viewport_(view->viewport()), actions_(actions) {
    view->setFocusPolicy(Qt::StrongFocus);
    view->installEventFilter(this);
    viewport_->installEventFilter(this);
    watchCurrent();
}

void PaintedActionKeys::watchCurrent() {
    QItemSelectionModel* selection = view_->selectionModel();
    // An unchanged model keeps its one connection; connecting again would reset the row several
    // times per change.
    if (selection == watched_) return;
    if (watched_) disconnect(watched_, nullptr, this, nullptr);
    watched_ = selection;
    // Another row current, by keys, a click or the program: it starts again on its first action.
    if (selection)
        connect(selection, &QItemSelectionModel::currentChanged, this, [this] { row_ = QPersistentModelIndex(); });
}

PaintedActionKeys* PaintedActionKeys::of(const QWidget* view) {
    // Only direct children are searched, so the keys of another view nested deeper are not taken
    // for this one's.
    return view ? view->findChild<PaintedActionKeys*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

int PaintedActionKeys::currentAction() const {
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid()) return -1;
    const QList<int> actions = actions_->paintedActions(current);
    if (actions.isEmpty()) return -1;
    // The row's actions may have changed meanwhile: one gone leaves the first.
    if (row_ == current && actions.contains(action_)) return action_;
    return actions.first();
}

bool PaintedActionKeys::showsRing() const { return byKeys_ && view_->hasFocus(); }

void PaintedActionKeys::moveAction(int step) {
    const QModelIndex current = view_->currentIndex();
    const QList<int> actions = actions_->paintedActions(current);
    // With actions 10 and 20 and 10 current, a step of 1 gives position 1 and picks 20; another
    // gives 2, the list's size, and changes nothing. An empty list also ends at the range check.
    const int at = actions.indexOf(currentAction()) + step;
    if (at < 0 || at >= actions.size()) return;
    row_ = current;
    action_ = actions.at(at);
    updateCurrentRow();
}

void PaintedActionKeys::updateCurrentRow() {
    if (const QModelIndex current = view_->currentIndex(); current.isValid())
        view_->viewport()->update(view_->visualRect(current));
}

bool PaintedActionKeys::eventFilter(QObject* watched, QEvent* event) {
    // While the view is being destroyed it is a plain QWidget that still gets events (a focus
    // out, its viewport's): nothing of the view may be touched then.
    if (!qobject_cast<QAbstractItemView*>(static_cast<QObject*>(view_))) return false;
    if (watched == viewport_) {
        // Checked before the view handles the press, so a row change made by this click is already
        // heard from the right selection model.
        if (event->type() == QEvent::MouseButtonPress) watchCurrent();
        if (event->type() == QEvent::MouseButtonPress && byKeys_) {
            byKeys_ = false;
            updateCurrentRow();
        }
        // The press goes on to the view, so clicks work as they do without the filter.
        return false;
    }
    if (watched != view_) return false;
    // The view sends no signal when its selection model is replaced, so the model is compared
    // again before each use of the keys.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::KeyPress) watchCurrent();
    switch (event->type()) {
    case QEvent::FocusIn: {
        // A click shows no ring; a window or popup handing focus back keeps what was there.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason)
            byKeys_ = false;
        else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            byKeys_ = true;
        updateCurrentRow();
        return false;
    }
    case QEvent::FocusOut: updateCurrentRow(); return false;
    case QEvent::ShortcutOverride: {
        // Enter and Space on an action are ours, not a page shortcut's.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool press = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        if (!press || (key->modifiers() & ~Qt::KeypadModifier) || currentAction() < 0) return false;
        // Accepting the override makes Qt deliver the key as an ordinary press, which the KeyPress
        // case below then fires.
        event->accept();
        return true;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!byKeys_) {
            byKeys_ = true;
            updateCurrentRow();
        }
        // The keypad's Enter carries KeypadModifier, so that one is let through; with Ctrl, Shift
        // or Alt the key stays the view's.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        const QModelIndex current = view_->currentIndex();
        if (!current.isValid()) return false;
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            // At either end the key is the view's again (a grid moves to the next cell).
            const int before = currentAction();
            moveAction(key->key() == Qt::Key_Right ? 1 : -1);
            return currentAction() != before;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: {
            const int action = currentAction();
            if (action < 0) return false;
            // A held key fires once; its repeats are swallowed so that the view does not act on
            // them either.
            if (key->isAutoRepeat()) return true;
            actions_->firePaintedAction(current, action);
            return true;
        }
        default: return false;
        }
    }
    default: return false;
    }
}

PaintedActionKeys* addPaintedActionKeys(QAbstractItemView* view, PaintedActions* delegate) {
    return new PaintedActionKeys(view, delegate);
}

void paintActionFocus(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, int action,
                      const QRectF& rect, qreal radius) {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const PaintedActionKeys* keys = PaintedActionKeys::of(view);
    // A widget that is no item view gives no keys, so the test of keys must come first: the later
    // ones use the view.
    if (!keys || !keys->showsRing() || view->currentIndex() != index || keys->currentAction() != action) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(AppColors::primaryColor(), 2));
    // The path lies 1 px outside rect and the pen is 2 px wide, so the ring covers the band from 2
    // px outside up to the edge and leaves the button's face clear.
    painter->drawRoundedRect(rect.adjusted(-1, -1, 1, 1), radius, radius);
    painter->restore();
}
