// Every dialog a page opens, reached the way a user reaches it: on each route of the table, each
// button of the page is pressed in turn (and each entry of a menu a button drops), and whatever
// dialog or sheet comes up is checked like a page, at the smallest window and a laptop's: no
// label cut or overlapping, no amount, date or status cut, no control outside the window. Each
// dialog is closed again (which cancels it) and the page opened afresh where the press led away.
// One test per language and theme.
#include "app/presentation/sweep_test_support.h"

#include "features/ai_support/ai_support_controller.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{u"main"_s, 0, 0, 1920, 1080}})

namespace {

// Presses that would leave the demo's owner or shop (the sweep goes on as them) or end the
// program's session.
bool leavesTheSweep(const QAbstractButton* b) {
    static const QStringList names{u"signOut"_s, u"logout"_s, u"deleteAccount"_s, u"switchAccount"_s};
    for (const QString& n : names)
        if (b->objectName().contains(n, Qt::CaseInsensitive)) return true;
    return false;
}

// The page's own buttons that a press may open a dialog from: shown, enabled, not a tab's or a
// chip's toggle (those filter in place).
QList<QAbstractButton*> pressable(QWidget* window, QWidget* page) {
    QList<QAbstractButton*> out;
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(window) || !b->isVisible() || !b->isEnabled() || b->isCheckable()) continue;
        if (qobject_cast<QTabBar*>(b->parentWidget()) || leavesTheSweep(b)) continue;
        out << b;
    }
    return out;
}

QString keyOf(const QAbstractButton* b) {
    return QString::fromLatin1(b->metaObject()->className()) + u'#' + b->objectName() + u" \""_s + b->text() + u'"';
}

// The windows of their own a press may open (a file or print dialog, a menu): closed.
void closeOtherWindows(QWidget* main) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == main || !w->isVisible()) continue;
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    }
}

QMenu* menuOf(QAbstractButton* b) {
    if (auto* push = qobject_cast<QPushButton*>(b)) return push->menu();
    if (auto* tool = qobject_cast<QToolButton*>(b)) return tool->menu();
    return nullptr;
}

QMenu* shownMenu() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) return m;
    return nullptr;
}

QString dialogName(const OverlayDialog* d) {
    const QWidget* c = d->content();
    if (!c) return u"OverlayDialog"_s;
    return QString::fromLatin1(c->metaObject()->className()) +
           (c->objectName().isEmpty() ? QString() : u'#' + c->objectName());
}

}  // namespace

class DialogSweep : public QObject {
    Q_OBJECT
public:
    // part of parts: the share of the table's locations this test sweeps, in table order.
    DialogSweep(QString language, bool dark, int part, int parts)
        : language_(std::move(language)), dark_(dark), part_(part), parts_(parts) {}

private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void everyDialogFits() {
        QElapsedTimer clock;
        clock.start();
        sweep::DemoWindow app(language_, dark_);
        const QStringList all = sweep::pageLocations();
        const qsizetype from = all.size() * part_ / parts_;
        const qsizetype to = all.size() * (part_ + 1) / parts_;
        for (qsizetype i = from; i < to; ++i) sweepPage(app, all.at(i));
        qInfo().noquote() << u"opened %1 dialogs (%2 presses) in %3 ms: %4"_s.arg(seen_.size())
                                 .arg(presses_)
                                 .arg(clock.elapsed())
                                 .arg(QStringList(seen_.begin(), seen_.end()).join(u", "_s));
        const QStringList fresh = sweep::report(problems_);
        QVERIFY2(fresh.isEmpty(), qPrintable(QString::number(fresh.size()) + u" problems"_s));
    }

private:
    void open(sweep::DemoWindow& app, const QString& location) {
        app.overlay()->hideToast();
        // The same location again is not built afresh: a step aside first (the lightest page).
        if (app.router().location() == location) app.router().go(u"/faq"_s);
        app.router().go(location);
        app.settle();
        // The assistant's route leaves its panel open over the page: closed, as it covers it.
        app.rig.container().notifier(aiSupportPanelProvider).close();
        app.rig.tc->settle();
    }

    // Closes what the press opened; true when a dialog came up (and was checked if new).
    bool takeDialog(sweep::DemoWindow& app, const QString& location, const QString& press) {
        closeOtherWindows(app.window.get());
        OverlayDialog* top = app.overlay()->topDialog();
        if (!top) return false;
        app.settle();
        top = app.overlay()->topDialog();
        if (!top) return false;
        const QString name = dialogName(top);
        if (!seen_.contains(name)) {
            seen_.insert(name);
            for (const QSize size : {sweep::smallest, sweep::laptop}) {
                app.resize(size);
                const sweep::Where where = app.at(u"dialog %1 (%2 on %3)"_s.arg(name, press, location));
                QWidget* scope = top->frame() ? top->frame() : top;
                for (const QString& p : sweep::problemsOf(app.window.get(), scope, false)) problems_ << where.line(p);
            }
            app.resize(sweep::laptop);
        }
        while (OverlayDialog* d = app.overlay()->topDialog()) {
            d->dismiss();
            app.rig.tc->settle();
        }
        return true;
    }

    void sweepPage(sweep::DemoWindow& app, const QString& location) {
        app.resize(sweep::laptop);
        open(app, location);
        const QString landed = app.router().location();
        if (!app.page()) return;
        QElapsedTimer took;
        took.start();
        // The first of buttons alike (one per row of a list) stands for them all.
        QStringList keys;
        for (QAbstractButton* b : pressable(app.window.get(), app.page())) keys << keyOf(b);
        keys.removeDuplicates();
        // A page opened at several locations (the settings' sections) has its shared buttons
        // pressed once.
        const QString pageClass = QString::fromLatin1(app.page()->metaObject()->className());
        for (const QString& key : keys) {
            const int index = 0;
            if (pressed_.contains(pageClass + key)) continue;
            pressed_.insert(pageClass + key);
            QAbstractButton* button = find(app, key, index);
            if (!button) {
                // An earlier press changed the page: open it afresh.
                open(app, location);
                button = find(app, key, index);
                if (!button) continue;
            }
            ++presses_;
            // A button's own menu is a nested loop when shown: its entries are triggered as
            // they are.
            if (QMenu* own = menuOf(button)) {
                QList<QAction*> entries;
                for (QAction* a : own->actions())
                    if (!a->isSeparator() && a->isEnabled() && a->isVisible() && !a->menu()) entries << a;
                for (qsizetype i = 0; i < entries.size(); ++i) {
                    QAbstractButton* again = find(app, key, index);
                    if (!again) {
                        open(app, location);
                        again = find(app, key, index);
                        if (!again) break;
                    }
                    QMenu* menu = menuOf(again);
                    if (!menu) break;
                    QList<QAction*> now;
                    for (QAction* a : menu->actions())
                        if (!a->isSeparator() && a->isEnabled() && a->isVisible() && !a->menu()) now << a;
                    if (i >= now.size()) break;
                    ++presses_;
                    const QString press = key + u" > "_s + now.at(i)->text();
                    now.at(i)->trigger();
                    app.settle();
                    takeDialog(app, location, press);
                    if (app.router().location() != landed) open(app, location);
                }
                continue;
            }
            button->click();
            app.settle();
            if (QMenu* menu = shownMenu()) {
                QList<QAction*> entries;
                for (QAction* a : menu->actions())
                    if (!a->isSeparator() && a->isEnabled() && a->isVisible() && !a->menu()) entries << a;
                menu->close();
                for (qsizetype i = 0; i < entries.size(); ++i) {
                    QAbstractButton* again = find(app, key, index);
                    if (!again) {
                        open(app, location);
                        again = find(app, key, index);
                        if (!again) break;
                    }
                    again->click();
                    app.rig.tc->settle();
                    QMenu* shown = shownMenu();
                    if (!shown || i >= shown->actions().size()) break;
                    QList<QAction*> now;
                    for (QAction* a : shown->actions())
                        if (!a->isSeparator() && a->isEnabled() && a->isVisible() && !a->menu()) now << a;
                    if (i >= now.size()) break;
                    QAction* entry = now.at(i);
                    const QString press = key + u" > "_s + entry->text();
                    shown->close();
                    entry->trigger();
                    ++presses_;
                    app.settle();
                    takeDialog(app, location, press);
                    if (app.router().location() != landed) open(app, location);
                }
                continue;
            }
            takeDialog(app, location, key);
            if (app.router().location() != landed) open(app, location);
        }
        if (qEnvironmentVariableIsSet("SWEEP_TRACE"))
            qInfo().noquote() << location << keys.size() << u"presses"_s << took.elapsed() << u"ms"_s;
    }

    QAbstractButton* find(sweep::DemoWindow& app, const QString& key, int index) {
        if (!app.page() || app.router().location().isEmpty()) return nullptr;
        int at = 0;
        for (QAbstractButton* b : pressable(app.window.get(), app.page()))
            if (keyOf(b) == key && at++ == index) return b;
        return nullptr;
    }

    QString language_;
    bool dark_;
    int part_;
    int parts_;
    QSet<QString> seen_;
    QSet<QString> pressed_;
    QStringList problems_;
    int presses_ = 0;
};

// Each language in one theme (the other theme's colours change no size), its locations in two
// halves that run side by side.
class DialogSweepUzLight1 : public DialogSweep {
    Q_OBJECT
public:
    DialogSweepUzLight1() : DialogSweep(u"uz"_s, false, 0, 2) {}
};
class DialogSweepUzLight2 : public DialogSweep {
    Q_OBJECT
public:
    DialogSweepUzLight2() : DialogSweep(u"uz"_s, false, 1, 2) {}
};
class DialogSweepRuDark1 : public DialogSweep {
    Q_OBJECT
public:
    DialogSweepRuDark1() : DialogSweep(u"ru"_s, true, 0, 2) {}
};
class DialogSweepRuDark2 : public DialogSweep {
    Q_OBJECT
public:
    DialogSweepRuDark2() : DialogSweep(u"ru"_s, true, 1, 2) {}
};

BEXLORA_TEST(DialogSweepUzLight1)
BEXLORA_TEST(DialogSweepUzLight2)
BEXLORA_TEST(DialogSweepRuDark1)
BEXLORA_TEST(DialogSweepRuDark2)
#include "dialog_sweep_test.moc"
