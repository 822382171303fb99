// The statistics page over the demo shop, each tab in the light and the dark theme, and a
// seller's view (build/screenshots/stats_page_*.png); no text is cut off.
#include "features/statistics/presentation/statistics_page.h"

#include "devserver/demo/world.h"
#include "features/statistics/presentation/statistics_page_test_support.h"
#include "features/statistics/presentation/stats_cards.h"
#include "features/statistics/presentation/stats_products_tab.h"
#include "features/statistics/presentation/stats_suppliers_tab.h"
#include "features/statistics/product_statistics_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "testkit/painted_text.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"
#include "theme/app_theme.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace stats;

using statspagetest::DemoPageRig;

// Each case writes the tab's number to the store before it builds the page, because the page picks
// its tab from the store as it is built. Then it settles the rig, checks, and saves the picture,
// so that nothing half loaded is judged. Three of the cases use the demo shop; the recalculation
// uses scripted answers, which it can hold back.
class StatisticsPageScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void shots_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("seller");
        QTest::addColumn<QString>("language");
        const char* names[] = {"clients", "suppliers", "products", "employees"};
        // Light goes with Uzbek and dark with Russian, so eight rows cover both themes and both
        // languages on each tab without all sixteen combinations.
        for (int tab = 0; tab < 4; ++tab) {
            QTest::addRow("%s", names[tab]) << tab << false << false << u"uz"_s;
            QTest::addRow("%s_dark", names[tab]) << tab << true << false << u"ru"_s;
        }
        // These rows change the shop and not the account: the rig signs in its default demo user
        // either way. They cover the first two tabs, in light Uzbek.
        QTest::addRow("seller_clients") << 0 << false << true << u"uz"_s;
        QTest::addRow("seller_suppliers") << 1 << false << true << u"uz"_s;
    }
    void shots() {
        QFETCH(int, tab);
        QFETCH(bool, dark);
        QFETCH(bool, seller);
        QFETCH(QString, language);
        // Language and theme are global to the process. The guard puts them back even when a
        // failed check leaves the function early, and since it is declared before the rig it runs
        // after the rig is gone.
        const auto restore = qScopeGuard([] {
            l10n::setLanguage(u"uz");
            AppTheme::apply(Brightness::Light);
        });
        DemoPageRig rig(seller ? devserver::demoServedShopId : devserver::demoOwnedShopId);
        l10n::setLanguage(language);
        if (dark) AppTheme::apply(Brightness::Dark);
        // The tab must be stored before the constructor below runs; written later, it would not
        // decide which tab opens.
        rig.run(rig.store().write<int>(QStringView(statisticsTabKey).toString(), tab));
        auto* page = new StatisticsPage(rig.container(), rig.window.get());
        rig.window->layout()->addWidget(page);
        page->show();
        rig.settle();
        // Without this check a page that fell back to another tab would pass and be saved under
        // the wrong name.
        QCOMPARE(page->currentTab(), tab);
        // Both lists are joined before the check, so one failure names all the problems on the
        // page.
        const QStringList problems = testkit::textFitProblems(page) + testkit::squeezedButtons(page);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        // An empty result counts as a failed save. The row's tag ends the name: "clients_dark"
        // gives stats_page_clients_dark.
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"stats_page_"_s + name).isEmpty());
    }

    // The clients' and the suppliers' balances read whole, label and amount, at the smallest
    // window and a common laptop's, in both languages: a row without room for both side by side
    // puts the amount under its label.
    void balancesReadWhole_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("language");
        // Two tabs, two sizes and two languages make eight rows, tagged like "clients 1024x640
        // uz".
        for (const int tab : {0, 1})
            for (const QSize window : {QSize(1024, 640), QSize(1280, 800)})
                for (const QString& language : {u"uz"_s, u"ru"_s})
                    QTest::addRow("%s %dx%d %s", tab == 0 ? "clients" : "suppliers", window.width(), window.height(),
                                  qPrintable(language))
                        << tab << window << language;
    }
    void balancesReadWhole() {
        QFETCH(int, tab);
        QFETCH(QSize, window);
        QFETCH(QString, language);
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        DemoPageRig rig(devserver::demoOwnedShopId);
        l10n::setLanguage(language);
        // Replaces the rig's own 1280 by 860 before the page is added, so the page is laid out at
        // the tested size from the start.
        rig.window->setFixedSize(testkit::pageSizeIn(window));
        rig.run(rig.store().write<int>(QStringView(statisticsTabKey).toString(), tab));
        auto* page = new StatisticsPage(rig.container(), rig.window.get());
        rig.window->layout()->addWidget(page);
        page->show();
        rig.settle();
        // Saved before the rows are checked, so a failing row still leaves its picture to look at.
        // The tag's spaces become underscores, as in stats_balances_clients_1024x640_uz.
        QVERIFY(!testkit::saveScreenshot(
                     rig.window.get(),
                     u"stats_balances_"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'))
                     .isEmpty());
        bool seen = false;
        for (StatsBalanceRow* row : page->findChildren<StatsBalanceRow*>()) {
            // A row that is hidden within the page, or has no amount, has nothing to be read
            // whole.
            if (!row->isVisibleTo(page) || row->value().isEmpty()) continue;
            seen = true;
            QStringList painted;
            for (const testkit::PaintedText& t : testkit::paintedTexts(row)) painted << t.text;
            // The amount must be one painted piece equal to the full text, so an elided or split
            // amount fails. The label may be wrapped over several pieces, so it is looked for in
            // the pieces joined by spaces.
            QVERIFY2(painted.contains(row->value()), qPrintable(row->value() + u" in "_s + painted.join(u" | "_s)));
            QVERIFY2(painted.join(u' ').contains(row->label()),
                     qPrintable(row->label() + u" in "_s + painted.join(u" | "_s)));
            // A row lower than its height for this width would cut off an amount moved under its
            // label.
            QVERIFY(row->height() >= row->heightForWidth(row->width()));
        }
        // Without this a page that shows no balance rows would pass with nothing checked.
        QVERIFY(seen);
    }

    // The products tab's three views over the demo shop (sales and goods received over the last
    // month), and a filter's search open over it.
    void productViews_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("search");
        const char* names[] = {"sales", "stock", "kirim"};
        // The number is cast to ProductStatsView in the test, so the names above have to stand in
        // that enum's order for the pictures to be labelled rightly.
        for (int view = 0; view < 3; ++view) {
            QTest::addRow("%s", names[view]) << view << false << false;
            QTest::addRow("%s_dark", names[view]) << view << true << false;
        }
        QTest::newRow("search") << int(ProductStatsView::stock) << false << true;
    }
    void productViews() {
        QFETCH(int, view);
        QFETCH(bool, dark);
        QFETCH(bool, search);
        const auto restore = qScopeGuard([] { AppTheme::apply(Brightness::Light); });
        DemoPageRig rig(devserver::demoOwnedShopId);
        if (dark) AppTheme::apply(Brightness::Dark);
        rig.run(rig.store().write<int>(QStringView(statisticsTabKey).toString(), int(StatisticsPage::products)));
        auto* page = new StatisticsPage(rig.container(), rig.window.get());
        rig.window->layout()->addWidget(page);
        page->show();
        rig.settle();
        // The cast gives null when the page shows something other than the products tab, and the
        // check stops the test before the pointer is used.
        auto* tab = qobject_cast<StatsProductsTab*>(page->content());
        QVERIFY(tab);
        tab->viewButton(ProductStatsView(view))->click();
        // The query's start is taken as today and read before setRange replaces it. Both ends
        // count, so going back 29 days gives 30: from 1 June when today is 30 June. The stock view
        // keeps the query it opened with.
        const QDate today = rig.container().read(productStatsQueryProvider).start;
        if (view != int(ProductStatsView::stock))
            rig.container().notifier(productStatsQueryProvider).setRange(today.addDays(-29), today);
        rig.settle();
        if (search) {
            // The click has to be settled before the host is asked for its dialog; with none open,
            // the picture would show the bare tab.
            tab->chips()[0]->click();
            rig.settle();
            QVERIFY(rig.host->topDialog());
        }
        const QStringList problems = testkit::textFitProblems(page) + testkit::squeezedButtons(page);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"stats_products_"_s + name).isEmpty());
    }

    // The suppliers' recalculation under way: the spinner in the button's icon place.
    void recalculating() {
        statspagetest::StatsRig rig;
        // Set before the page opens, in place of the empty object the rig's constructor answers
        // with, so the tab has balances to show.
        rig.service.reply("GET", statstest::supplierBalancesRoute,
                          devserver::Reply::json(200, Json{{"income", 1200000},
                                                           {"expense", 50000},
                                                           {"total_income", 9000000},
                                                           {"total_expense", 4100000},
                                                           {"currency_code", "UZS"}}));
        // The answer waits for 100 ms on the service's clock, which this test moves by hand, so
        // the recalculation is still running when the picture is taken.
        rig.service.reply("POST", statstest::recalculateRoute, devserver::Reply::json(200, Json::object()).after(100));
        rig.window->setFixedSize(1100, 420);
        rig.run(rig.store().write<int>(QStringView(statisticsTabKey).toString(), 1));
        rig.openPage();
        auto* tab = qobject_cast<StatsSuppliersTab*>(rig.statsPage->content());
        QVERIFY(tab);
        tab->recalculateButton()->click();
        rig.settle();
        QVERIFY(tab->recalculating());
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"stats_page_recalculating"_s).isEmpty());
        // Lets the held answer arrive and be handled before the rig is torn down.
        rig.serviceClock.advance(100);
        rig.settle();
    }
};

BEXLORA_TEST(StatisticsPageScreenshotTest)
#include "statistics_page_screenshot_test.moc"
