#pragma once
// The walk the dialog sweep takes over the program: on a route, each button and clickable card of
// the page is pressed in turn (and each entry of a menu a button drops), the first row of each list
// is clicked, entered, its painted actions pressed and its context menu's entries chosen; whatever
// dialog comes up is handed to onDialog once, then each of its buttons is pressed in turn, and so on
// for what those open, down to the third level (a share that picks its recipient in a dialog of its
// own). Each dialog is closed again (which cancels it) and the page opened afresh where a press
// led away. What it does with a dialog is the caller's: the sweep checks it, the long day only
// brings it up.
#include "app/presentation/sweep_test_support.h"

#include "features/ai_support/ai_support_controller.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/focus_scope.h"
#include "shared/widgets/painted_action_keys.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QEnterEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include <functional>

namespace sweep {

// Presses that would leave the demo's owner or shop (the sweep goes on as them) or end the
// program's session.
inline bool leavesTheSweep(const QWidget* b) {
    static const QStringList names{u"signOut"_s, u"logout"_s, u"deleteAccount"_s, u"switchAccount"_s};
    for (const QString& n : names)
        if (b->objectName().contains(n, Qt::CaseInsensitive)) return true;
    return false;
}

inline bool shownIn(const QWidget* w, const QWidget* window) {
    return w->isVisibleTo(window) && w->isVisible() && w->isEnabled() && w->window() == window;
}

// What a press may open a dialog from: the shown, enabled buttons (not a tab's or a chip's
// toggle: those filter in place) and the cards that take clicks.
inline QList<QWidget*> pressable(QWidget* window, QWidget* scope) {
    // A chat bubble's buttons show while the pointer is over it: the pointer comes to each.
    for (QWidget* row : scope->findChildren<QWidget*>(u"bubbleHoverRow"_s))
        if (QWidget* bubble = row->parentWidget(); bubble && !row->isVisible() && bubble->isVisible()) {
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(bubble->mapToGlobal(QPoint(1, 1))));
            QCoreApplication::sendEvent(bubble, &enter);
        }
    QList<QWidget*> out;
    for (QWidget* w : scope->findChildren<QWidget*>()) {
        if (!shownIn(w, window) || leavesTheSweep(w)) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->isCheckable() || qobject_cast<QTabBar*>(b->parentWidget())) continue;
            out << b;
        } else if (auto* card = qobject_cast<CardFrame*>(w); card && card->isClickable()) {
            out << card;
        }
    }
    return out;
}

inline QString keyOf(const QWidget* w) {
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    return QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName() + u" \""_s +
           (b ? b->text() : QString()) + u'"';
}

// The first of those alike (one per row of a list) stands for them all.
inline QWidget* findPressable(QWidget* window, QWidget* scope, const QString& key) {
    if (!scope) return nullptr;
    for (QWidget* w : pressable(window, scope))
        if (keyOf(w) == key) return w;
    return nullptr;
}

inline void pressOnce(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->click();
    else
        QTest::keyClick(w, Qt::Key_Return);
}

// The windows of their own a press may open (a file or print dialog, a menu): closed.
inline void closeOtherWindows(QWidget* main) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == main || !w->isVisible()) continue;
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    }
}

inline QMenu* menuOf(QWidget* w) {
    if (auto* push = qobject_cast<QPushButton*>(w)) return push->menu();
    if (auto* tool = qobject_cast<QToolButton*>(w)) return tool->menu();
    return nullptr;
}

inline QMenu* shownMenu() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) return m;
    return nullptr;
}

inline QList<QAction*> entriesOf(const QMenu* menu) {
    QList<QAction*> out;
    if (!menu) return out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isEnabled() && a->isVisible() && !a->menu()) out << a;
    return out;
}

inline QStringList textsOf(const QList<QAction*>& entries) {
    QStringList out;
    for (const QAction* a : entries) out << a->text();
    return out;
}

inline QString dialogName(const OverlayDialog* d) {
    const QWidget* c = d->content();
    if (!c) return u"OverlayDialog"_s;
    // A chat sheet's card holds the sheet itself, in a scroll area when it is tall.
    if (QString::fromLatin1(c->metaObject()->className()) == u"ChatSheetCard"_s)
        if (const QWidget* inner = c->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            c = inner;
            if (const auto* area = qobject_cast<const QScrollArea*>(inner); area && area->widget()) c = area->widget();
        }
    return QString::fromLatin1(c->metaObject()->className()) +
           (c->objectName().isEmpty() ? QString() : u'#' + c->objectName());
}

// The lists a page shows rows in: shown, filled, not a combo box's drop-down.
inline QList<QAbstractItemView*> rowViews(QWidget* window, QWidget* scope) {
    QList<QAbstractItemView*> out;
    for (QAbstractItemView* v : scope->findChildren<QAbstractItemView*>()) {
        if (!shownIn(v, window) || qobject_cast<QComboBox*>(v->parentWidget()) || !v->model()) continue;
        if (v->model()->rowCount(v->rootIndex()) > 0) out << v;
    }
    return out;
}

inline QString viewKey(const QAbstractItemView* v) {
    return QString::fromLatin1(v->metaObject()->className()) + u'#' + v->objectName();
}

// A dialog's buttons that keys cannot reach: no Tab stops at them and no shortcut presses them.
// Qt's own parts of a calendar and of a field (its clear button) have keys of their own.
inline QStringList outOfKeysReach(QWidget* scope) {
    QStringList out;
    for (QAbstractButton* b : scope->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !b->isEnabled() || isTabFocusableIn(b, scope) || !b->shortcut().isEmpty()) continue;
        if (qobject_cast<QLineEdit*>(b->parentWidget())) continue;
        bool qtPart = false;
        for (const QWidget* p = b; p && p != scope; p = p->parentWidget())
            qtPart = qtPart || qobject_cast<const QCalendarWidget*>(p);
        if (qtPart) continue;
        out << u"%1%2 \"%3\" takes no keyboard focus"_s.arg(
            QString::fromLatin1(b->metaObject()->className()),
            b->objectName().isEmpty() ? QString() : u'#' + b->objectName(), b->text().left(40));
    }
    return out;
}

class DialogWalker {
public:
    // A dialog seen for the first time in this walk: where it came up and by which presses.
    using OnDialog = std::function<void(DemoWindow& app, OverlayDialog* top, const QString& name, const QString& press,
                                        const QString& location)>;
    OnDialog onDialog;

    const QSet<QString>& seen() const { return seen_; }
    int presses() const { return presses_; }

    // One way to bring something up from the page as it was opened; false when its target is gone.
    using Reach = std::function<bool(DemoWindow&)>;

    void open(DemoWindow& app, const QString& location) {
        closeAll(app);
        app.overlay()->hideToast();
        // The same location again is not built afresh: a step aside first (the lightest page).
        if (app.router().location() == location) app.router().go(u"/faq"_s);
        app.router().go(location);
        app.settle();
        // The assistant's route leaves its panel open over the page: closed, as it covers it.
        app.rig.container().notifier(aiSupportPanelProvider).close();
        app.rig.tc->settle();
        landed_ = app.router().location();
    }

    void closeAll(DemoWindow& app) {
        closeOtherWindows(app.window.get());
        for (int guard = 0; guard < 20; ++guard) {
            OverlayDialog* d = app.overlay()->topDialog();
            if (!d) break;
            d->dismiss();
            app.rig.tc->settle();
        }
    }

    // Takes reach on the page at location (opened afresh when it is gone), then hands on the dialog
    // it brings up and presses that dialog's buttons. True when a dialog or menu came up.
    bool take(DemoWindow& app, const QString& location, const QString& press, const Reach& reach) {
        if (app.router().location() != landed_) open(app, location);
        if (!reach(app)) {
            open(app, location);
            if (!reach(app)) return false;
        }
        ++presses_;
        app.settle();
        bool came = shownMenu() != nullptr || app.router().location() != landed_;
        closeOtherWindows(app.window.get());
        if (OverlayDialog* top = app.overlay()->topDialog()) {
            came = true;
            app.settle();
            if ((top = app.overlay()->topDialog())) {
                const QString name = dialogName(top);
                if (!seen_.contains(name)) meet(app, top, name, press, location);
                if (!explored_.contains(name)) {
                    explored_.insert(name);
                    explore(app, location, press, reach, name);
                }
            }
        }
        closeAll(app);
        if (app.router().location() != landed_) open(app, location);
        return came;
    }

    // Brings up the dialog name again when it is no longer the top one.
    QPointer<OverlayDialog> reopen(DemoWindow& app, const QString& location, const Reach& reach, const QString& name) {
        closeAll(app);
        if (app.router().location() != landed_) open(app, location);
        if (!reach(app)) {
            open(app, location);
            if (!reach(app)) return nullptr;
        }
        app.settle();
        closeOtherWindows(app.window.get());
        OverlayDialog* top = app.overlay()->topDialog();
        return top && dialogName(top) == name ? top : nullptr;
    }

    // How deep the walk goes: a dialog opened from the page is the first level; the buttons of the
    // levels above the last are pressed in turn.
    static constexpr int deepest = 3;

    // One level deeper: each button of the dialog name (at level depth) is pressed, and what it
    // opens is checked.
    void explore(DemoWindow& app, const QString& location, const QString& press, const Reach& reach,
                 const QString& name, int depth = 1) {
        QPointer<OverlayDialog> dialog = app.overlay()->topDialog();
        QStringList keys;
        // A close or cancel button only closes.
        static const QRegularExpression closes(u"close|cancel|back|dismiss"_s,
                                               QRegularExpression::CaseInsensitiveOption);
        for (QWidget* w : pressable(app.window.get(), dialog->frame() ? dialog->frame() : dialog.data()))
            if (!closes.match(w->objectName()).hasMatch()) keys << keyOf(w);
        keys.removeDuplicates();
        // A press that acts in place leaves the dialog changed (a share with none of its lines
        // chosen): the next one starts from the dialog as it opens.
        bool changed = false;
        for (const QString& key : keys) {
            auto ensure = [&]() -> QWidget* {
                if (!dialog || changed || app.overlay()->topDialog() != dialog) {
                    dialog = reopen(app, location, reach, name);
                    changed = false;
                }
                if (!dialog) return nullptr;
                return findPressable(app.window.get(), dialog->frame() ? dialog->frame() : dialog.data(), key);
            };
            QWidget* w = ensure();
            if (!w) continue;
            const QString here = press + u" > "_s + key;
            // The same press from the page, for a dialog it opens to be brought up again.
            const auto inDialog = [reach, name, key](DemoWindow& app) -> QWidget* {
                if (!reach(app)) return nullptr;
                app.settle();
                closeOtherWindows(app.window.get());
                OverlayDialog* top = app.overlay()->topDialog();
                if (!top || dialogName(top) != name) return nullptr;
                return findPressable(app.window.get(), top->frame() ? top->frame() : top, key);
            };
            if (QMenu* own = menuOf(w)) {
                const qsizetype count = entriesOf(own).size();
                for (qsizetype i = 0; i < count; ++i) {
                    QWidget* again = ensure();
                    const QList<QAction*> now = entriesOf(again ? menuOf(again) : nullptr);
                    if (i >= now.size()) break;
                    ++presses_;
                    const QString entry = here + u" > "_s + now.at(i)->text();
                    now.at(i)->trigger();
                    above(app, location, entry, dialog, depth, [inDialog, i](DemoWindow& app) {
                        QWidget* b = inDialog(app);
                        const QList<QAction*> now = entriesOf(b ? menuOf(b) : nullptr);
                        if (i >= now.size()) return false;
                        now.at(i)->trigger();
                        return true;
                    });
                }
                continue;
            }
            ++presses_;
            pressOnce(w);
            app.settle();
            if (QMenu* menu = shownMenu()) {
                const qsizetype count = entriesOf(menu).size();
                menu->close();
                for (qsizetype i = 0; i < count; ++i) {
                    QWidget* again = ensure();
                    if (!again) break;
                    pressOnce(again);
                    app.rig.tc->settle();
                    QMenu* shown = shownMenu();
                    const QList<QAction*> now = entriesOf(shown);
                    if (i >= now.size()) break;
                    QAction* chosen = now.at(i);
                    const QString entry = here + u" > "_s + chosen->text();
                    shown->close();
                    chosen->trigger();
                    ++presses_;
                    above(app, location, entry, dialog, depth, [inDialog, i](DemoWindow& app) {
                        QWidget* b = inDialog(app);
                        if (!b) return false;
                        pressOnce(b);
                        app.rig.tc->settle();
                        QMenu* shown = shownMenu();
                        const QList<QAction*> now = entriesOf(shown);
                        if (i >= now.size()) return false;
                        shown->close();
                        now.at(i)->trigger();
                        return true;
                    });
                }
                continue;
            }
            above(app, location, here, dialog, depth, [inDialog](DemoWindow& app) {
                QWidget* b = inDialog(app);
                if (!b) return false;
                pressOnce(b);
                return true;
            });
            changed = dialog && app.overlay()->topDialog() == dialog;
        }
    }

    // Checks what a press inside dialog (at level depth) brought up over it or in its place, presses
    // its buttons in turn when the walk goes deeper, then closes it. way: the press from the page.
    void above(DemoWindow& app, const QString& location, const QString& press, const QPointer<OverlayDialog>& dialog,
               int depth, const Reach& way) {
        app.settle();
        closeOtherWindows(app.window.get());
        OverlayDialog* top = app.overlay()->topDialog();
        if (top && top != dialog) {
            const QString name = dialogName(top);
            if (!seen_.contains(name)) meet(app, top, name, press, location);
            if (depth + 1 < deepest && !explored_.contains(name) && app.overlay()->topDialog() == top) {
                explored_.insert(name);
                explore(app, location, press, way, name, depth + 1);
                closeAll(app);
            }
            for (int guard = 0; guard < 20; ++guard) {
                OverlayDialog* t = app.overlay()->topDialog();
                if (!t || t == dialog) break;
                t->dismiss();
                app.rig.tc->settle();
            }
        }
        if (app.router().location() != landed_) {
            closeAll(app);
            open(app, location);
        }
    }

    void sweepPage(DemoWindow& app, const QString& location) {
        app.resize(sweep::laptop);
        open(app, location);
        if (!app.page()) return;
        QElapsedTimer took;
        took.start();
        QStringList keys;
        for (QWidget* b : pressable(app.window.get(), app.page())) keys << keyOf(b);
        keys.removeDuplicates();
        // A page opened at several locations (the settings' sections) has its shared buttons
        // pressed and its lists' rows taken once.
        const QString pageClass = QString::fromLatin1(app.page()->metaObject()->className());
        auto onPage = [](const QString& key) {
            return [key](DemoWindow& app) -> QWidget* {
                return app.page() && !app.router().location().isEmpty()
                           ? findPressable(app.window.get(), app.page(), key)
                           : nullptr;
            };
        };
        for (const QString& key : keys) {
            if (pressed_.contains(pageClass + key)) continue;
            pressed_.insert(pageClass + key);
            const auto button = onPage(key);
            QWidget* b = button(app);
            if (!b) {
                open(app, location);
                if (!(b = button(app))) continue;
            }
            // A button's own menu is a nested loop when shown: its entries are triggered as
            // they are.
            if (QMenu* own = menuOf(b)) {
                const QStringList entries = textsOf(entriesOf(own));
                for (qsizetype i = 0; i < entries.size(); ++i)
                    take(app, location, key + u" > "_s + entries.at(i), [button, i](DemoWindow& app) {
                        QWidget* w = button(app);
                        const QList<QAction*> now = entriesOf(w ? menuOf(w) : nullptr);
                        if (i >= now.size()) return false;
                        now.at(i)->trigger();
                        return true;
                    });
                continue;
            }
            // A press that drops a menu: each entry is one more way.
            pressOnce(b);
            app.settle();
            if (QMenu* menu = shownMenu()) {
                const QStringList entries = textsOf(entriesOf(menu));
                menu->close();
                for (qsizetype i = 0; i < entries.size(); ++i)
                    take(app, location, key + u" > "_s + entries.at(i), [button, i](DemoWindow& app) {
                        QWidget* w = button(app);
                        if (!w) return false;
                        pressOnce(w);
                        app.rig.tc->settle();
                        QMenu* shown = shownMenu();
                        const QList<QAction*> now = entriesOf(shown);
                        if (i >= now.size()) return false;
                        shown->close();
                        now.at(i)->trigger();
                        return true;
                    });
                continue;
            }
            closeAll(app);
            take(app, location, key, [button](DemoWindow& app) {
                QWidget* w = button(app);
                if (!w) return false;
                pressOnce(w);
                return true;
            });
        }
        sweepRows(app, location, pageClass);
        if (qEnvironmentVariableIsSet("SWEEP_TRACE"))
            qInfo().noquote() << location << keys.size() << u"presses"_s << took.elapsed() << u"ms"_s;
    }

    // The first row of each list on the page: a click, Enter, each painted action by the keys and
    // each entry of its context menu.
    void sweepRows(DemoWindow& app, const QString& location, const QString& pageClass) {
        if (app.router().location() != landed_) open(app, location);
        if (!app.page()) return;
        QStringList views;
        for (QAbstractItemView* v : rowViews(app.window.get(), app.page())) views << viewKey(v);
        views.removeDuplicates();
        for (const QString& key : views) {
            if (rowsTaken_.contains(pageClass + key)) continue;
            rowsTaken_.insert(pageClass + key);
            // The view and its first row, shown.
            auto firstRow = [key](DemoWindow& app) -> std::pair<QAbstractItemView*, QModelIndex> {
                if (!app.page()) return {};
                for (QAbstractItemView* v : rowViews(app.window.get(), app.page()))
                    if (viewKey(v) == key) {
                        const QModelIndex index = v->model()->index(0, 0, v->rootIndex());
                        v->scrollTo(index);
                        if (v->visualRect(index).isEmpty()) return {};
                        return {v, index};
                    }
                return {};
            };
            auto pointIn = [](QAbstractItemView* v, const QModelIndex& index) {
                const QRect r = v->visualRect(index);
                return QPoint(r.left() + r.width() / 4, r.center().y());
            };
            const QString row = key + u" row 1"_s;
            const bool clicked = take(app, location, row + u" click"_s, [firstRow, pointIn](DemoWindow& app) {
                const auto [v, index] = firstRow(app);
                if (!v) return false;
                QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, pointIn(v, index));
                return true;
            });
            // Enter on the row, then on each of its painted actions in turn.
            auto keyTo = [firstRow](int rights) {
                return [firstRow, rights](DemoWindow& app) {
                    const auto [v, index] = firstRow(app);
                    if (!v) return false;
                    v->setFocus(Qt::TabFocusReason);
                    v->setCurrentIndex(QModelIndex());
                    v->setCurrentIndex(index);
                    for (int i = 0; i < rights; ++i) QTest::keyClick(v, Qt::Key_Right);
                    QTest::keyClick(v, Qt::Key_Return);
                    return true;
                };
            };
            int actions = 1;
            if (const auto [v, index] = firstRow(app); v)
                if (const PaintedActionKeys* keys = PaintedActionKeys::of(v)) {
                    v->setFocus(Qt::TabFocusReason);
                    v->setCurrentIndex(QModelIndex());
                    v->setCurrentIndex(index);
                    int at = keys->currentAction();
                    for (int guard = 0; guard < 8 && at >= 0; ++guard) {
                        QTest::keyClick(v, Qt::Key_Right);
                        if (keys->currentAction() == at) break;
                        at = keys->currentAction();
                        ++actions;
                    }
                }
            if (app.router().location() != landed_) open(app, location);
            // Enter does what a click does, unless the row's first painted action takes it.
            if (!clicked || actions > 1 || (firstRow(app).first && PaintedActionKeys::of(firstRow(app).first)))
                take(app, location, row + u" Enter"_s, keyTo(0));
            for (int k = 1; k < actions; ++k) take(app, location, row + u" action %1"_s.arg(k + 1), keyTo(k));
            // The row's context menu.
            auto menuOfRow = [firstRow, pointIn](DemoWindow& app) -> QMenu* {
                const auto [v, index] = firstRow(app);
                if (!v) return nullptr;
                const QPoint at = pointIn(v, index);
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, v->viewport()->mapToGlobal(at));
                QCoreApplication::sendEvent(v->viewport(), &event);
                app.rig.tc->settle();
                return shownMenu();
            };
            if (app.router().location() != landed_) open(app, location);
            QMenu* menu = menuOfRow(app);
            const QStringList entries = textsOf(entriesOf(menu));
            if (menu) menu->close();
            for (qsizetype i = 0; i < entries.size(); ++i)
                take(app, location, row + u" menu > "_s + entries.at(i), [menuOfRow, i](DemoWindow& app) {
                    QMenu* shown = menuOfRow(app);
                    const QList<QAction*> now = entriesOf(shown);
                    if (i >= now.size()) return false;
                    shown->close();
                    now.at(i)->trigger();
                    return true;
                });
        }
    }

private:
    void meet(DemoWindow& app, OverlayDialog* top, const QString& name, const QString& press, const QString& location) {
        seen_.insert(name);
        if (onDialog) onDialog(app, top, name, press, location);
    }

    QString landed_;
    QSet<QString> seen_;
    QSet<QString> explored_;
    QSet<QString> pressed_;
    QSet<QString> rowsTaken_;
    int presses_ = 0;
};

}  // namespace sweep
