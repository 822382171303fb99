#pragma once
// A window with an OverlayHost on a manual clock, for widget tests (header-only).
#include "core/time/clock.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/painted_action_keys.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>

namespace widgettest {

// Fonts and the light theme, once per test executable.
inline void prepareApplication() {
    theme::loadFonts();
    AppTheme::apply(Brightness::Light);
    l10n::setLanguage(u"uz");
}

struct HostFixture {
    ManualClock clock;
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    QWidget* page = nullptr;

    explicit HostFixture(QSize size = {1280, 800}) : window(std::make_unique<QWidget>()) {
        window->resize(size);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new QWidget(window.get());
        layout->addWidget(page);
        host = new OverlayHost(window.get(), clock);
        window->show();
        window->activateWindow();
        // Focus set before the window is active lands only later; tests set it right away.
        QWidget* w = window.get();
        if (!QTest::qWaitFor([w] { return w->isActiveWindow(); })) qWarning("test window did not become active");
    }

    // Puts w on the page, filling it.
    template <typename W>
    W* setContent(W* w) {
        auto* layout = page->layout() ? page->layout() : new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        w->setParent(page);
        layout->addWidget(w);
        w->show();
        return w;
    }
};

// Presses Tab from the focused widget until target has the focus, as a user walks the window;
// false when the walk comes back round without reaching it.
inline bool tabTo(QWidget* target) {
    QWidget* start = QApplication::focusWidget();
    if (!start) {
        target->window()->setFocus(Qt::OtherFocusReason);
        start = target->window();
    }
    QWidget* at = start;
    do {
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        if (!at) return false;
    } while (at != target && at != start);
    return target->hasFocus();
}

// Walks list's current row to row with Down and Up, back to the row's first painted action with
// Left, then presses Right `rights` times and key: what a user does to fire a painted action by keys.
inline void keyOnRow(QAbstractItemView* list, int row, Qt::Key key = Qt::Key_Return, int rights = 0) {
    while (list->currentIndex().row() < row) QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex().row() > row) QTest::keyClick(list, Qt::Key_Up);
    const PaintedActionKeys* keys = PaintedActionKeys::of(list);
    if (const auto* actions = dynamic_cast<const PaintedActions*>(list->itemDelegate()); keys && actions) {
        const qsizetype at = actions->paintedActions(list->currentIndex()).indexOf(keys->currentAction());
        for (qsizetype i = 0; i < at; ++i) QTest::keyClick(list, Qt::Key_Left);
    }
    for (int i = 0; i < rights; ++i) QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, key);
}

}  // namespace widgettest
