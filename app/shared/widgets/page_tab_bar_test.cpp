/*
 * Checks in a real window that the tab bar has room for its tabs without scroll buttons, whichever
 * tab is selected.
 */
#include "shared/widgets/page_tab_bar.h"

#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

class PageTabBarTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // With room to spare the tabs never scroll, whichever is selected (the selected one is
    // drawn bolder, so wider).
    void tabsFitWhicheverIsSelected() {
        QWidget window;
        window.resize(1000, 80);
        auto* row = new QHBoxLayout(&window);
        auto* bar = new PageTabBar(u"tabs"_s, &window);
        for (const QString& text : {u"Tarix"_s, u"Hisobotlar"_s, u"Buyurtmalarim"_s}) bar->addTab(text);
        row->addWidget(bar);
        row->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The first added tab is already current, so starting at 2 makes every step a real change
        // of selection.
        for (int selected : {2, 0, 1, 2}) {
            bar->setCurrentIndex(selected);
            // Lets the layout caused by the new selection finish before it is measured.
            QCoreApplication::processEvents();
            bool scrolls = false;
            // QTabBar's scroll arrows are tool button children that stay hidden while the tabs
            // fit.
            for (QToolButton* b : bar->findChildren<QToolButton*>()) scrolls = scrolls || b->isVisible();
            QVERIFY2(!scrolls, qPrintable(u"tab %1 selected"_s.arg(selected)));
            // The last tab must also end inside the bar.
            QVERIFY(bar->tabRect(bar->count() - 1).right() < bar->width());
        }
    }
};

BEXLORA_TEST(PageTabBarTest)
#include "page_tab_bar_test.moc"
