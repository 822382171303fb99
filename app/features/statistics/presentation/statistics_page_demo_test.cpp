// The statistics page walked over the demo service as a new user would: the key figures, the
// chart, the debtors filtered and one opened, the instalments and the week's settlements, the
// feed and back, the suppliers' recalculation, the employees, and the tab kept for the next visit.
#include "features/statistics/presentation/statistics_page.h"

#include "core/shop/shop_providers.h"
#include "features/statistics/presentation/statistics_page_test_support.h"
#include "features/statistics/presentation/stats_cards.h"
#include "features/statistics/presentation/stats_chart_body.h"
#include "features/statistics/presentation/stats_client_list_table.h"
#include "features/statistics/presentation/stats_clients_tab.h"
#include "features/statistics/presentation/stats_employees_tab.h"
#include "features/statistics/presentation/stats_filter_search.h"
#include "features/statistics/presentation/stats_installments_table.h"
#include "features/statistics/presentation/stats_kirim_view.h"
#include "features/statistics/presentation/stats_list_frame.h"
#include "features/statistics/presentation/stats_list_toolbar.h"
#include "features/statistics/presentation/stats_period_button.h"
#include "features/statistics/presentation/stats_products_tab.h"
#include "features/statistics/presentation/stats_rows_model.h"
#include "features/statistics/presentation/stats_sales_view.h"
#include "features/statistics/presentation/stats_stock_view.h"
#include "features/statistics/presentation/stats_suppliers_tab.h"
#include "features/statistics/presentation/stats_transactions_table.h"
#include "features/suppliers/supplier_record_edits.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using namespace stats;
using statspagetest::DemoPageRig;

// Each test opens the page on a rig of its own and reaches a tab through the page's content, cast
// to the type expected there, so a wrong tab shows up as a null pointer. Where a result has to
// load first, rig.settle() stands between the action and the check.
class StatisticsPageDemoTest : public QObject {
    Q_OBJECT
private slots:
    void theOwnersWalk() {
        // One rig serves the whole walk, so its steps depend on their order: each starts from the
        // tab, filters and store left by the one before.
        DemoPageRig rig(devserver::demoOwnedShopId);
        rig.openPage();
        auto* clients = qobject_cast<StatsClientsTab*>(rig.statsPage->content());
        QVERIFY(clients);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(clients->kpi(i)->shownValue().endsWith(u" UZS"_s), qPrintable(clients->kpi(i)->shownValue()));
        QVERIFY(!clients->chartBody()->isHidden());

        clients->chartButton()->click();
        QCOMPARE(rig.nav.lastLocation(), u"/statistics/transactions"_s);

        // The debtors with overdue debt, one of them opened.
        auto* debtors = qobject_cast<StatsClientListTable*>(clients->listView());
        QVERIFY(debtors);
        debtors->toolbar()->dueChip()->click();
        rig.settle();
        StatsRowsModel* rows = debtors->frame()->model();
        QVERIFY(rows->rowCount() > 0);
        // Copied before the click, so the expected client id does not depend on what the click
        // does to the model.
        const StatsListRow first = *rows->rowAt(0);
        // An item view takes its mouse events on the viewport, and visualRect() is in viewport
        // coordinates, so the click goes there, at the middle of the row.
        QTest::mouseClick(debtors->frame()->list()->viewport(), Qt::LeftButton, {},
                          debtors->frame()->list()->visualRect(rows->index(0)).center());
        QCOMPARE(rig.nav.lastLocation(), u"/clients/"_s + QString::number(*first.clientId));

        // The instalments, then the week's settlements.
        QVERIFY(clients->segment(StatsClientsTab::ClientList::installments)->isVisible());
        // click() works on a hidden button too, so only the visibility check before it shows that
        // a user could get here.
        clients->segment(StatsClientsTab::ClientList::installments)->click();
        rig.settle();
        QVERIFY(qobject_cast<StatsInstallmentsTable*>(clients->listView()));
        clients->segment(StatsClientsTab::ClientList::settlement)->click();
        rig.settle();
        // listView() is asked again after each switch, because the segment decides the type of
        // table behind it.
        auto* settlements = qobject_cast<StatsTransactionsTable*>(clients->listView());
        QVERIFY(settlements);
        settlements->header()->periodButton(int(HisobPeriod::week))->click();
        rig.settle();
        QVERIFY(!settlements->header()->totalsTexts().isEmpty());

        // "Qarz" opens the feed; back from it the figures stay.
        QTest::mouseClick(clients->kpi(0), Qt::LeftButton);
        rig.settle();
        QVERIFY(rig.nav.lastLocation().startsWith(u"/transactions-feed?source=client"_s));
        // The last recorded call is the feed just opened; completing its result with an empty
        // value stands for the user coming back without having chosen anything.
        rig.nav.calls.back().result->complete(QVariant());
        rig.settle();
        QVERIFY(clients->kpi(0)->shownValue().endsWith(u" UZS"_s));

        // The suppliers' recalculation works the balances out afresh.
        rig.statsPage->setCurrentTab(StatisticsPage::suppliers);
        rig.settle();
        // buildTab deleted the clients' content when the tab changed, so the clients pointer must
        // not be used from here on.
        auto* suppliers = qobject_cast<StatsSuppliersTab*>(rig.statsPage->content());
        QVERIFY(suppliers && suppliers->showsContent());
        QVERIFY(suppliers->balanceRow(0)->value().endsWith(u" UZS"_s));
        // Kept as text from before the click. The comparison below needs the demo's balance to
        // differ from the recalculated one, so it fails if the recalculation only shows its toast.
        const QString owedBefore = suppliers->balanceRow(0)->value();
        suppliers->recalculateButton()->click();
        rig.settle();
        QCOMPARE(rig.toasts(), QStringList{u"Balanslar qayta hisoblandi"_s});
        QVERIFY(suppliers->recalculateButton()->isEnabled());
        QVERIFY(suppliers->balanceRow(0)->value() != owedBefore);

        rig.statsPage->setCurrentTab(StatisticsPage::employees);
        rig.settle();
        auto* employees = qobject_cast<StatsEmployeesTab*>(rig.statsPage->content());
        QVERIFY(employees && !employees->showsNoAccess());
        // The object name carries the shop's id, so this also checks that the feed belongs to the
        // selected shop.
        QCOMPARE(employees->feed()->objectName(),
                 u"employee-feed-"_s + QString::number(devserver::demoOwnedShopId) + u"-1"_s);

        // The next visit lands on the last tab.
        delete rig.statsPage;
        // The new page reads the stored index in its constructor. Keeping the rig keeps the store;
        // without the stored value the page would open on tab 0.
        rig.openPage();
        QCOMPARE(rig.statsPage->currentTab(), int(StatisticsPage::employees));
    }

    // The products tab: yesterday's sales, a supplier and then one of its products, the dead
    // stock, then the goods received and a receipt opened from their history.
    void theProductsRoad() {
        DemoPageRig rig(devserver::demoOwnedShopId);
        // Shared by both replaced dialogs, so an opening of either kind is counted in one list.
        auto opened = std::make_shared<QStringList>();
        const auto open = [opened](QString kind) {
            // Records the kind and id, such as "invoice 12", in place of showing a dialog. The
            // body has no co_await and a QCoro task starts at once, so the captures are read
            // during the call; a co_await added before that line would make them depend on the
            // closure staying alive.
            return [opened, kind](QWidget*, ProviderContainer&, qint64 id) -> QCoro::Task<bool> {
                *opened << kind + u' ' + QString::number(id);
                co_return false;
            };
        };
        // Overridden before the page opens, so the views find the recording dialogs from the
        // start.
        rig.container().addOverride(supplierReceiptDialogsProvider.overrideWithValue(
            SupplierReceiptDialogs{open(u"invoice"_s), open(u"group"_s)}));
        rig.openPage();
        rig.statsPage->setCurrentTab(StatisticsPage::products);
        rig.settle();
        auto* tab = qobject_cast<StatsProductsTab*>(rig.statsPage->content());
        QVERIFY(tab && tab->showsContent());
        QVERIFY(qobject_cast<SalesView*>(tab->view()));
        tab->periodButton()->choose(StatsPeriodEntry::yesterday);
        rig.settle();
        QCOMPARE(tab->periodButton()->label(), u"Kecha"_s);
        // view() is read again after the period change, so the checks look at the view shown now
        // and not at one kept from before.
        auto* sales = qobject_cast<SalesView*>(tab->view());
        QVERIFY(sales->dailyCard() && !sales->dailyCard()->errorView());
        QVERIFY(sales->historyCard());

        // A supplier received from, then one of its products.
        for (int chip : {0, 1}) {
            // Chip 0 sets the supplier and chip 1 the product. Both rounds take the first option,
            // hence the check for a non-empty list before choose(0).
            tab->chips()[chip]->click();
            rig.settle();
            auto* dialog = qobject_cast<FilterSearchDialog*>(rig.host->topDialog()->content());
            QVERIFY(dialog);
            QVERIFY2(dialog->list()->count() > 0, "no options");
            dialog->choose(0);
            rig.settle();
        }
        // Both filters must stand in the one query, which shows that picking the product has not
        // dropped the supplier. The copy is compared again after the switch to the stock.
        const ProductStatsQuery chosen = rig.container().read(productStatsQueryProvider);
        QVERIFY(chosen.supplier && chosen.product);
        QVERIFY(sales->scopedNote());

        tab->viewButton(ProductStatsView::stock)->click();
        rig.settle();
        auto* stock = qobject_cast<StockView*>(tab->view());
        QVERIFY(stock && stock->tile(StockFilter::deadStock));
        // There is no settle before the title is checked: the section has to change within the
        // click itself.
        QTest::mouseClick(stock->tile(StockFilter::deadStock), Qt::LeftButton);
        QCOMPARE(stock->selectedSection()->titleLabel()->text(), u"O'lik tovar"_s);
        // The product keeps its supplier's filter in the stock.
        QCOMPARE(rig.container().read(productStatsQueryProvider).product, chosen.product);

        // The goods received start without filters; the year's history opens a receipt.
        tab->viewButton(ProductStatsView::kirim)->click();
        // The start of the current range becomes the end of one that begins 365 days earlier:
        // 2025-03-10 gives 2024-03-10 to 2025-03-10. The wide range gives the history receipts to
        // list.
        const QDate today = rig.container().read(productStatsQueryProvider).start;
        rig.container().notifier(productStatsQueryProvider).setRange(today.addDays(-365), today);
        rig.settle();
        QVERIFY(!rig.container().read(productStatsQueryProvider).supplier);
        auto* kirim = qobject_cast<KirimView*>(tab->view());
        QVERIFY(kirim && kirim->periodCard() && kirim->periodCard()->headline());
        QVERIFY(kirim->historySection());
        // The cast is unchecked and rests on the history's view being fed by a
        // ProductStatRowsModel. The row count is tested first because rowAt(0) gives null on an
        // empty model.
        auto* history = static_cast<ProductStatRowsModel*>(kirim->historySection()->rowsView()->model());
        QVERIFY(history->rowCount() > 0 && history->rowAt(0)->tappable);
        // Emitted directly instead of clicking the row, so this covers what follows an activation,
        // not the mouse handling.
        emit kirim->historySection()->rowActivated(0);
        rig.settle();
        // Exactly one dialog must open; either kind will do, since the first receipt's kind
        // depends on the demo data.
        QCOMPARE(opened->size(), 1);
    }

    // The demo account sells in the served shop: key figures, no chart, and the employees it may
    // see.
    void aSellersView() {
        DemoPageRig rig(devserver::demoServedShopId);
        // The write is run before the page opens, because the page reads its stored tab only once,
        // in the constructor.
        rig.run(rig.store().write<int>(QStringView(statisticsTabKey).toString(), 0));
        rig.openPage();
        auto* clients = qobject_cast<StatsClientsTab*>(rig.statsPage->content());
        QVERIFY(clients);
        QVERIFY(clients->kpis()->isVisible());
        QVERIFY(!clients->chartCard()->isVisible());
        QVERIFY(!clients->chartButton()->isVisible());
        rig.statsPage->setCurrentTab(StatisticsPage::employees);
        rig.settle();
        auto* employees = qobject_cast<StatsEmployeesTab*>(rig.statsPage->content());
        QVERIFY(employees && !employees->showsNoAccess());
        // The closing dash makes the id match in full: without it, shop 1 would also accept the
        // feed of shop 12. What follows the dash is left open.
        QVERIFY(employees->feed()->objectName().startsWith(u"employee-feed-"_s +
                                                           QString::number(devserver::demoServedShopId) + u'-'));
    }

    // The owned shop's two sellers, each with one statistics right.
    void theShopsSellers_data() {
        QTest::addColumn<qint64>("seller");
        // True expects the key figures and the suppliers' content but no chart; false expects the
        // chart alone.
        QTest::addColumn<bool>("figures");
        QTest::newRow("statistics") << devserver::demoStatisticsSellerId << true;
        QTest::newRow("charts") << devserver::demoChartsSellerId << false;
    }
    void theShopsSellers() {
        QFETCH(qint64, seller);
        QFETCH(bool, figures);
        DemoPageRig rig(devserver::demoOwnedShopId, seller);
        // Checks the set-up: both sellers must be in the same shop, so that a difference between
        // the rows comes from their rights.
        QCOMPARE(rig.container().read(selectedShopProvider)->id, devserver::demoOwnedShopId);
        rig.openPage();
        auto* clients = qobject_cast<StatsClientsTab*>(rig.statsPage->content());
        QVERIFY(clients);
        QCOMPARE(clients->kpis()->isVisible(), figures);
        QCOMPARE(clients->chartCard()->isVisible(), !figures);
        if (figures) QVERIFY(clients->kpi(0)->shownValue().endsWith(u" UZS"_s));
        rig.statsPage->setCurrentTab(StatisticsPage::suppliers);
        rig.settle();
        auto* suppliers = qobject_cast<StatsSuppliersTab*>(rig.statsPage->content());
        // The suppliers tab is built for both sellers; the right decides only whether it shows its
        // content, so the cast has to succeed in either row.
        QCOMPARE(suppliers->showsContent(), figures);
        if (figures) QVERIFY(suppliers->balanceRow(0)->value().endsWith(u" UZS"_s));
    }
};

// A Q_OBJECT class defined in a .cpp needs its moc output included in that same file, after the
// class is complete.
BEXLORA_TEST(StatisticsPageDemoTest)
#include "statistics_page_demo_test.moc"
