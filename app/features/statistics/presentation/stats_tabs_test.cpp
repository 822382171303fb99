/*
 * Tests the statistics' clients, suppliers and employees tabs by what they show and which requests
 * they send. A case usually scripts the service's replies, mounts one tab and then clicks it or
 * invalidates a provider. Replies for the first load must be scripted before the mount; a later
 * one counts only once something asks again. rig.settle() lets pending work run, while a delayed
 * reply needs serviceClock advanced. Navigation is recorded, and completing its result plays the
 * way back. Request counts are taken before an action and compared after it, so most checks do not
 * depend on how many the mount made.
 */
#include "features/statistics/presentation/stats_clients_tab.h"
#include "features/statistics/presentation/stats_employees_tab.h"
#include "features/statistics/presentation/stats_suppliers_tab.h"

#include "core/currency/widgets/currency_dropdown.h"
#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "features/statistics/presentation/statistics_page_test_support.h"
#include "features/statistics/presentation/stats_cards.h"
#include "features/statistics/presentation/stats_list_frame.h"
#include "features/statistics/presentation/stats_panels.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/table_header_row.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using namespace stats;
using statspagetest::StatsRig;

namespace {
// Gives one UZS entry for a positive remainder and no entry for 0 or less. The client list is
// empty either way, so a segment that appears with 500 hangs on the currency totals, not on listed
// clients.
Json instalmentsOf(double remaining) {
    Json currencies = Json::array();
    if (remaining > 0)
        currencies.push_back(Json{{"currency_id", 1}, {"currency_code", "UZS"}, {"total_remaining", remaining}});
    return Json{{"data", {{"currencies", currencies}, {"clients", Json::array()}}}};
}

// The requests of the clients tab's ten loaders, in refreshStatistics's order.
const QStringList clientRoutes{statstest::sumRoute,     statstest::debtsRoute,     statstest::balancesRoute,
                               statstest::summaryRoute, statstest::chartRoute,     statstest::transactionsRoute,
                               statstest::debtorsRoute, statstest::creditorsRoute, statstest::instalmentsRoute};

// The counts come in the order of the routes, so two snapshots compare as whole lists and an index
// means the same route in both.
QList<int> counts(const StatsRig& rig, const QStringList& routes) {
    QList<int> out;
    for (const QString& r : routes) out << rig.requests(r);
    return out;
}

// The tests read loaded values straight after this call, so they rely on mount having let the
// undelayed replies arrive.
StatsClientsTab* mountClients(StatsRig& rig) {
    return rig.mount(new StatsClientsTab(rig.container(), rig.window.get()));
}
StatsSuppliersTab* mountSuppliers(StatsRig& rig) {
    return rig.mount(new StatsSuppliersTab(rig.container(), rig.window.get()));
}
}  // namespace

// The clients tab keeps the chosen list apart from the shown one: chosenList is what was asked
// for, shownList what can be shown now. The instalment cases below turn on that difference.
class StatsClientsTabTest : public QObject {
    Q_OBJECT
private slots:
    // The instalment segment only while there are instalment clients; a choice of it waits.
    void theInstalmentListComesAndGoes() {
        StatsRig rig;
        StatsClientsTab* tab = mountClients(rig);
        QCOMPARE(tab->segments().size(), 3);
        // No instalments are loaded yet, so the debtors stay on show. That the choice was kept is
        // proved further down, where the instalment list appears without a second choose.
        tab->choose(StatsClientsTab::ClientList::installments);
        QCOMPARE(tab->shownList(), StatsClientsTab::ClientList::debtors);
        QVERIFY(qobject_cast<StatsClientListTable*>(tab->listView()));
        QVERIFY(tab->segment(StatsClientsTab::ClientList::debtors)->isChecked());

        rig.service.reply("GET", statstest::instalmentsRoute, devserver::Reply::json(200, instalmentsOf(500)));
        // A new scripted reply does not reach a mounted tab by itself: the invalidate makes the
        // loader ask again, and settle brings the answer to the widgets.
        rig.container().invalidate(installmentClientsProvider);
        rig.settle();
        QCOMPARE(tab->segments().size(), 4);
        QCOMPARE(tab->shownList(), StatsClientsTab::ClientList::installments);
        QVERIFY(qobject_cast<StatsInstallmentsTable*>(tab->listView()));
        tab->choose(StatsClientsTab::ClientList::settlement);
        QVERIFY(qobject_cast<StatsTransactionsTable*>(tab->listView()));
    }

    // Every list's heads show whole on the smallest window's page, in both languages: a head
    // narrower than its title takes a second line and the head row grows to hold it.
    void theListHeadsShowWholeOnTheSmallestPage_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("uz") << u"uz"_s;
        QTest::newRow("ru") << u"ru"_s;
    }
    void theListHeadsShowWholeOnTheSmallestPage() {
        QFETCH(QString, language);
        StatsRig rig;
        l10n::setLanguage(language);
        // The language outlives the rig, and a failed check returns from the function early, so a
        // guard puts it back for the tests that follow.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        // The loop chooses the instalment list too, and without a positive remainder its shownList
        // check would fail.
        rig.service.reply("GET", statstest::instalmentsRoute, devserver::Reply::json(200, instalmentsOf(500)));
        // The page the shell leaves at the smallest window.
        rig.window->setFixedSize(951, 479);
        auto* tab = rig.openPage()->findChild<StatsClientsTab*>();
        QVERIFY(tab);
        bool wrapped = false;
        for (const auto list : {StatsClientsTab::ClientList::debtors, StatsClientsTab::ClientList::creditors,
                                StatsClientsTab::ClientList::installments, StatsClientsTab::ClientList::settlement}) {
            tab->choose(list);
            rig.settle();
            QCOMPARE(tab->shownList(), list);
            auto* frame = tab->listView()->findChild<StatsListFrame*>();
            QVERIFY(frame);
            TableHeaderRow* header = frame->header();
            // The shared fit check's findings and the too-wide words found below go into one list,
            // so a failure names all the problems of that list's header together.
            QStringList problems = testkit::textFitProblems(header);
            for (int i = 0; i < header->columnCount(); ++i) {
                const QLabel* head = header->label(i);
                if (head->fontMetrics().horizontalAdvance(head->text()) > head->contentsRect().width()) wrapped = true;
                // A line breaks only between words, so a second line does not help a word wider
                // than the label. In a head 100 pixels wide, two words of 70 fit on two lines, but
                // one word of 120 does not.
                for (const QString& word : head->text().split(u' '))
                    if (head->fontMetrics().horizontalAdvance(word) > head->contentsRect().width())
                        problems << u"\"%1\" is wider than its head"_s.arg(word);
            }
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        }
        // Some Russian heads are too wide for one line: the wrapping is what is checked.
        if (language == u"ru"_s) QVERIFY(wrapped);
    }

    // The third balance: shown with a positive instalment debt, tappable only with instalment
    // clients; bare amounts without a currency code.
    void theInstalmentBalance() {
        StatsRig rig;
        rig.service.reply(
            "GET", statstest::balancesRoute,
            devserver::Reply::json(200, Json{{"in_balance", 1500}, {"out_balance", 20}, {"installment_balance", 700}}));
        // With the instalment loader failing, the 700 from the balances reply fills the row, but
        // there is no instalment list to open and so the row is not tappable.
        rig.service.reply("GET", statstest::instalmentsRoute, devserver::Reply::json(404, Json{{"message", "x"}}));
        StatsClientsTab* tab = mountClients(rig);
        QCOMPARE(tab->balanceRow(0)->value(), u"1 500.00"_s);
        QCOMPARE(tab->balanceRow(1)->value(), u"20.00"_s);
        QVERIFY(tab->balanceRow(2)->isVisible());
        QCOMPARE(tab->balanceRow(2)->value(), u"700.00"_s);
        QVERIFY(!tab->balanceRow(2)->isTappable());
        QTest::mouseClick(tab->balanceRow(2), Qt::LeftButton);
        QCOMPARE(tab->chosenList(), StatsClientsTab::ClientList::debtors);

        // Once the loader answers, its 300 takes the place of the 700 from the balances reply, and
        // a tap on the row now chooses the instalment list.
        rig.service.reply("GET", statstest::instalmentsRoute, devserver::Reply::json(200, instalmentsOf(300)));
        rig.container().invalidate(installmentClientsProvider);
        rig.settle();
        QCOMPARE(tab->balanceRow(2)->value(), u"300.00"_s);
        QVERIFY(tab->balanceRow(2)->isTappable());
        QTest::mouseClick(tab->balanceRow(2), Qt::LeftButton);
        QCOMPARE(tab->shownList(), StatsClientsTab::ClientList::installments);

        // A loaded total of zero is an answer too: it hides the row, although the balances reply
        // still says 700.
        rig.service.reply("GET", statstest::instalmentsRoute, devserver::Reply::json(200, instalmentsOf(0)));
        rig.container().invalidate(installmentClientsProvider);
        rig.settle();
        QVERIFY(!tab->balanceRow(2)->isVisible());
    }

    // The key figures: the sums and the open debt with their codes, "—" without a value.
    void theKeyFigures() {
        StatsRig rig;
        // The debt comes as a string with a minus and the repayment as a plain number, and both
        // must be read. The card drops the sign and groups the thousands, so "-1250000.5" shows as
        // 1 250 000.5 UZS.
        rig.service.reply(
            "GET", statstest::sumRoute,
            devserver::Reply::json(
                200, Json{{"data", {{"debt", "-1250000.5"}, {"repayment", 400}, {"currency_code", "UZS"}}}}));
        rig.service.reply("GET", statstest::debtsRoute, devserver::Reply::json(422, Json{{"message", "x"}}));
        // The refused request logs during the mount, so the message has to be announced before it.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*debts"_s));
        StatsClientsTab* tab = mountClients(rig);
        QCOMPARE(tab->kpi(0)->shownValue(), u"1 250 000.5 UZS"_s);
        QCOMPARE(tab->kpi(1)->shownValue(), u"400 UZS"_s);
        QCOMPARE(tab->kpi(2)->shownValue(), u"—"_s);
        QVERIFY(tab->kpi(0)->isTappable() && tab->kpi(1)->isTappable() && !tab->kpi(2)->isTappable());
        QCOMPARE(tab->kpi(0)->toolTip(), u"Kirim-chiqimni ko'rish"_s);
    }

    // Balances that failed with nothing held: the compact error, whose retry asks again.
    void failedBalancesOfferARetry() {
        StatsRig rig;
        rig.service.reply("GET", statstest::balancesRoute, devserver::Reply::json(422, Json{{"message", "Yopiq"}}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*balances"_s));
        StatsClientsTab* tab = mountClients(rig);
        QVERIFY(tab->balancesError()->isVisible());
        QCOMPARE(tab->balancesError()->text(), u"Yopiq"_s);
        // Only the balances give way to the error; the key figures come from other requests and
        // stay on show.
        QVERIFY(!tab->balanceRow(0)->isVisible());
        QVERIFY(tab->kpis()->isVisible());
        rig.service.reply("GET", statstest::balancesRoute, devserver::Reply::json(200, Json{{"in_balance", 5}}));
        // The count is taken just before the click, so that any growth comes from the retry and
        // not from the mount.
        const int before = rig.requests(statstest::balancesRoute);
        tab->balancesError()->retryButton()->click();
        rig.settle();
        QVERIFY(rig.requests(statstest::balancesRoute) > before);
        QVERIFY(!tab->balancesError()->isVisible());
        QCOMPARE(tab->balanceRow(0)->value(), u"5.00"_s);
    }

    // The lists card is the tab's height less 24, within 520..820.
    void theListsCardFitsTheTab_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("card");
        // With the height of 400, 400 - 24 = 376 is raised to 520; 700 - 24 = 676 is kept; 1400 -
        // 24 = 1376 is cut to 820.
        QTest::newRow("short") << 400 << 520;
        QTest::newRow("middle") << 700 << 676;
        QTest::newRow("tall") << 1400 << 820;
    }
    void theListsCardFitsTheTab() {
        QFETCH(int, height);
        QFETCH(int, card);
        StatsRig rig;
        rig.window->setFixedSize(1280, height);
        StatsClientsTab* tab = mountClients(rig);
        rig.settle();
        QCOMPARE(tab->listsCard()->height(), card);
    }

    // Back from the feed only the sums and the balances are asked again.
    void backFromTheFeedReloadsTheTotals() {
        StatsRig rig;
        StatsClientsTab* tab = mountClients(rig);
        const QList<int> before = counts(rig, clientRoutes);
        QTest::mouseClick(tab->kpi(1), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.nav.calls.back().location, u"/transactions-feed?source=client&direction=all&currency=1"_s);
        // Opening the feed must reload nothing by itself; the reload belongs to the return, played
        // by completing the recorded result.
        QCOMPARE(counts(rig, clientRoutes), before);
        rig.nav.calls.back().result->complete(QVariant());
        rig.settle();
        // The indexes are positions in clientRoutes. Comparing the whole list also proves that the
        // other loaders stayed quiet.
        QList<int> expected = before;
        expected[0] += 1;  // sums
        expected[2] += 1;  // balances
        QCOMPARE(counts(rig, clientRoutes), expected);
    }

    // The refresh asks everything the tab shows and the rights again.
    void theRefreshAsksEverything() {
        StatsRig rig(u"SELLER"_s, Json{{"view-statistics", true}, {"view-charts", true}});
        StatsClientsTab* tab = mountClients(rig);
        QVERIFY(tab->chartButton()->isVisible());
        const QList<int> before = counts(rig, clientRoutes);
        const int rights = rig.requests(u"api/mobile/shops/{shop}/permissions"_s);
        tab->refreshButton()->click();
        rig.settle();
        // Every loader the tab shows asks again (the settlements are not shown, so not asked).
        QList<int> expected = before;
        // A loader that was asked once goes from 1 to 2, while one that was not asked must stay at
        // 0: a refresh does not wake lists that are not on show.
        for (int& n : expected)
            if (n > 0) n += 1;
        // Index 5 is the transactions route. Its 0 makes sure the case really holds an idle
        // loader.
        QCOMPARE(before[5], 0);
        QCOMPARE(counts(rig, clientRoutes), expected);
        QCOMPARE(rig.requests(u"api/mobile/shops/{shop}/permissions"_s), rights + 1);
        tab->chartButton()->click();
        QCOMPARE(rig.nav.lastLocation(), u"/statistics/transactions"_s);
    }

    // Without either right: the header without the chart button, and the lists.
    void aSellerWithoutRightsSeesTheLists() {
        StatsRig rig(u"SELLER"_s);
        StatsClientsTab* tab = mountClients(rig);
        QVERIFY(!tab->chartButton()->isVisible());
        QVERIFY(!tab->kpis()->isVisible());
        QVERIFY(!tab->balances()->isVisible());
        QVERIFY(!tab->chartCard()->isVisible());
        QVERIFY(tab->listsCard()->isVisible());
        // Hiding the chart card is not enough: without the right its data must not be asked for
        // either.
        QCOMPARE(rig.requests(statstest::chartRoute), 0);
    }
};

// One supplier balances request fills both cards and both rows of the suppliers tab, so the count
// of that single route tells whether the figures were loaded again.
class StatsSuppliersTabTest : public QObject {
    Q_OBJECT
private slots:
    // The reply waits 1000 ms on the rig's service clock, which leaves the busy state open to
    // checks without real waiting. Until the reply arrives, the recalculation cannot be started.
    void theFirstLoadIsBusy() {
        StatsRig rig;
        rig.service.reply("GET", statstest::supplierBalancesRoute,
                          devserver::Reply::json(200, Json{{"income", 10}, {"currency_code", "UZS"}}).after(1000));
        StatsSuppliersTab* tab = mountSuppliers(rig);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(tab->kpi(i)->showsSpinner());
            QVERIFY(tab->balanceRow(i)->showsSpinner());
        }
        QVERIFY(!tab->recalculateButton()->isEnabled());
        rig.serviceClock.advance(1000);
        rig.settle();
        QVERIFY(!tab->kpi(0)->showsSpinner());
        QVERIFY(tab->recalculateButton()->isEnabled());
        // A missing total is 0 on the card; a missing balance is "—" in its row.
        QCOMPARE(tab->kpi(0)->shownValue(), u"0 UZS"_s);
        // The reply's income is the first row's balance, not the first card's total, so this row
        // reads 10 while that card reads 0.
        QCOMPARE(tab->balanceRow(0)->value(), u"10 UZS"_s);
        QCOMPARE(tab->balanceRow(1)->value(), u"—"_s);
    }

    void theRecalculationsOutcome_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        // The scripted reply carries the message "Hozir emas" with both statuses. On 200 the toast
        // must still be the tab's own text; on 422 it is the service's message.
        QTest::newRow("done") << 200 << u"Balanslar qayta hisoblandi"_s;
        QTest::newRow("refused") << 422 << u"Hozir emas"_s;
    }
    void theRecalculationsOutcome() {
        QFETCH(int, status);
        QFETCH(QString, toast);
        StatsRig rig;
        rig.service.reply("POST", statstest::recalculateRoute,
                          devserver::Reply::json(status, Json{{"message", "Hozir emas"}}).after(100));
        // QTest fails a test whose announced message never comes, so the log line is announced
        // only for the refused row.
        if (status != 200) QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*recalculate"_s));
        StatsSuppliersTab* tab = mountSuppliers(rig);
        const int loads = rig.requests(statstest::supplierBalancesRoute);
        tab->recalculateButton()->click();
        rig.settle();
        // The POST is still waiting for its 100 ms here. Meanwhile the button is locked against a
        // second start, and both its spinner and the balance row's are on.
        QVERIFY(tab->recalculating());
        QVERIFY(!tab->recalculateButton()->isEnabled());
        QVERIFY(tab->recalculateSpinner()->isVisible());
        QVERIFY(tab->balanceRow(0)->showsSpinner());
        rig.serviceClock.advance(100);
        rig.settle();
        QVERIFY(!tab->recalculating());
        QVERIFY(tab->recalculateButton()->isEnabled());
        QVERIFY(!tab->recalculateSpinner()->isVisible());
        QCOMPARE(rig.toasts(), QStringList{toast});
        // The balances are asked again exactly once after either outcome, a refusal included.
        QCOMPARE(rig.requests(statstest::supplierBalancesRoute), loads + 1);
    }

    // The recalculation is a coroutine that holds the tab through a QPointer, which turns null
    // when the tab is deleted. Resuming after the reply, it has to notice that before it uses the
    // tab or shows a toast.
    void aTabClosedDuringTheRecalculationShowsNothing() {
        StatsRig rig;
        rig.service.reply("POST", statstest::recalculateRoute, devserver::Reply::json(200, Json::object()).after(100));
        StatsSuppliersTab* tab = mountSuppliers(rig);
        tab->recalculateButton()->click();
        rig.settle();
        // The POST has to be on its way before the delete, or no reply would come back to a closed
        // tab; the count below confirms that it went out once.
        delete tab;
        rig.serviceClock.advance(100);
        rig.settle();
        QCOMPARE(rig.requests(statstest::recalculateRoute, "POST"), 1);
        QVERIFY(rig.toasts().isEmpty());
    }

    // Another currency reloads in it; back from the feed the balances reload.
    void theBalancesReload() {
        StatsRig rig;
        StatsSuppliersTab* tab = mountSuppliers(rig);
        QCOMPARE(rig.lastQuery(statstest::supplierBalancesRoute), u"currency_id=1"_s);
        QCOMPARE(tab->currencyDropdown()->width(), 140);
        // The currency is set in its provider and not through the dropdown, so the tab must follow
        // from outside: it loads with the new id and moves the dropdown's selection.
        rig.container().notifier(supplierCurrencyProvider).set(2);
        rig.settle();
        QCOMPARE(rig.lastQuery(statstest::supplierBalancesRoute), u"currency_id=2"_s);
        QCOMPARE(tab->currencyDropdown()->selectedId(), std::optional<qint64>(2));

        const int loads = rig.requests(statstest::supplierBalancesRoute);
        QTest::mouseClick(tab->kpi(0), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.nav.calls.back().location, u"/transactions-feed?source=supplier&direction=all&currency=2"_s);
        // An empty result is enough: the reload hangs on the return from the feed, not on what the
        // feed gives back.
        rig.nav.calls.back().result->complete(QVariant());
        rig.settle();
        QCOMPARE(rig.requests(statstest::supplierBalancesRoute), loads + 1);
    }

    // Failed with nothing held: the full error below the header, its retry asking again.
    void failedBalancesReplaceTheBlocks() {
        StatsRig rig;
        rig.service.reply("GET", statstest::supplierBalancesRoute,
                          devserver::Reply::json(422, Json{{"message", "Yo'q"}}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*supplier-balances"_s));
        StatsSuppliersTab* tab = mountSuppliers(rig);
        QVERIFY(tab->errorView()->isVisible());
        QVERIFY(!tab->kpi(0)->isVisible());
        // The dropdown must stay on show beside the error, as choosing another currency also asks
        // again.
        QVERIFY(tab->currencyDropdown()->isVisible());
        rig.service.reply("GET", statstest::supplierBalancesRoute, devserver::Reply::json(200, Json{{"income", 1}}));
        tab->errorView()->retryButton()->click();
        rig.settle();
        QVERIFY(!tab->errorView()->isVisible());
        QVERIFY(tab->kpi(0)->isVisible());
    }

    void withoutTheRightNothingIsAsked() {
        // The seller holds two other statistics rights but not view-statistics. Neither of them
        // opens the tab, and no request leaves while the lock shows.
        StatsRig rig(u"SELLER"_s, Json{{"view-supplier-statistics", true}, {"view-charts", true}});
        StatsSuppliersTab* tab = mountSuppliers(rig);
        QVERIFY(!tab->showsContent());
        QVERIFY(tab->noAccess()->isVisible());
        QCOMPARE(rig.requests(statstest::supplierBalancesRoute), 0);
    }
};

// These cases put a plain widget in place of the employees' feed through its factory provider and
// record the key of each feed built. The key joins shop and currency: employee-feed-3-1 is shop 3
// in currency 1.
class StatsEmployeesTabTest : public QObject {
    Q_OBJECT
private slots:
    // The shop information's currency, else the shop's, else 1; a new key makes a new feed.
    void theFeedsCurrencyAndKey() {
        StatsRig rig;
        QStringList made;
        // The override must be in place before the mount, because the tab builds its first feed
        // there.
        rig.container().addOverride(employeeFeedFactoryProvider.overrideWithValue(
            [&made](ProviderContainer&, const EmployeeFeedArgs& args, QWidget* parent) {
                made << args.key();
                return new QWidget(parent);
            }));
        auto* tab = rig.mount(new StatsEmployeesTab(rig.container(), rig.window.get()));
        QCOMPARE(made, QStringList{u"employee-feed-3-1"_s});
        // The factory above leaves its widget unnamed, so the key as object name is given by the
        // tab.
        QCOMPARE(tab->feed()->objectName(), u"employee-feed-3-1"_s);

        // The reply keeps shop 3 and moves the currency to 2, so the key goes from 3-1 to 3-2 and
        // a second feed is built.
        rig.service.reply(
            "GET", u"api/mobile/shops/{shop}"_s,
            devserver::Reply::json(200, Json{{"user_type", "OWNER"}, {"data", {{"id", 3}, {"currency_id", 2}}}}));
        rig.container().invalidate(shopInfoProvider);
        rig.settle();
        QCOMPARE(made.last(), u"employee-feed-3-2"_s);
        QCOMPARE(made.size(), 2);
        rig.container().invalidate(shopInfoProvider);
        rig.settle();
        QCOMPARE(made.size(), 2);  // the same key keeps its feed
    }

    // The rows walk down the order of choice: the information's 2 wins over the shop's 5, an empty
    // information leaves the 5, and with null for the shop's currency as well the result is 1.
    void theCurrencyFallsBack_data() {
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("shopCurrency");
        QTest::addColumn<QString>("key");
        QTest::newRow("information") << uR"({"currency_id":2})"_s << uR"({"id":5})"_s << u"employee-feed-3-2"_s;
        QTest::newRow("shop") << u"{}"_s << uR"({"id":5})"_s << u"employee-feed-3-5"_s;
        QTest::newRow("neither") << u"{}"_s << u"null"_s << u"employee-feed-3-1"_s;
    }
    void theCurrencyFallsBack() {
        QFETCH(QString, info);
        QFETCH(QString, shopCurrency);
        QFETCH(QString, key);
        StatsRig rig;
        QStringList made;
        rig.container().addOverride(employeeFeedFactoryProvider.overrideWithValue(
            [&made](ProviderContainer&, const EmployeeFeedArgs& args, QWidget* parent) {
                made << args.key();
                return new QWidget(parent);
            }));
        // Both providers are invalidated after the shop's data changes, and shop 3 is selected
        // before the tab is built. The list must then hold one key only: no feed was built first
        // with another currency.
        rig.selectOwnedShop(Json::parse(info.toStdString()), Json::parse(shopCurrency.toStdString()));
        rig.container().invalidate(userShopsProvider);
        rig.container().invalidate(shopInfoProvider);
        rig.selectShop(3);
        rig.mount(new StatsEmployeesTab(rig.container(), rig.window.get()));
        QCOMPARE(made, QStringList{key});
    }

    // No shop: an empty area, no feed.
    void withoutAShopNothing() {
        int made = 0;
        EmployeeFeedFactory factory = [&made](ProviderContainer&, const EmployeeFeedArgs&, QWidget* parent) {
            ++made;
            return new QWidget(parent);
        };
        // The rights are fixed to an owner's, so the missing feed can come only from the missing
        // shop and not from the lock.
        Capabilities owner;
        owner.isOwner = true;
        statstest::Rig rig(false, {employeeFeedFactoryProvider.overrideWithValue(factory),
                                   currentCapabilitiesProvider.overrideWithValue(owner)});
        rig.signIn();
        rig.tc->settle();
        // The tab is declared after the rig and so destroyed before it, while the container it was
        // given still exists.
        StatsEmployeesTab tab(rig.container());
        rig.tc->settle();
        QVERIFY(!rig.container().read(selectedShopProvider));
        QVERIFY(!tab.showsNoAccess());
        QVERIFY(!tab.feed());
        QCOMPARE(made, 0);
    }

    // The view-statistics right alone does not open this tab. The lock carries the employees' own
    // text, and no feed is built behind it.
    void withoutTheRightTheLock() {
        StatsRig rig(u"SELLER"_s, Json{{"view-statistics", true}});
        auto* tab = rig.mount(new StatsEmployeesTab(rig.container(), rig.window.get()));
        QVERIFY(tab->showsNoAccess());
        QCOMPARE(tab->noAccess()->text()->text(), StatsStrings::employeeNoAccess());
        QVERIFY(!tab->feed());
    }
};

// The test classes carry Q_OBJECT in a .cpp file, so the generated .moc has to be included here,
// after their definitions; without it their meta-object code would be missing.
BEXLORA_TEST(StatsClientsTabTest)
BEXLORA_TEST(StatsSuppliersTabTest)
BEXLORA_TEST(StatsEmployeesTabTest)
#include "stats_tabs_test.moc"
