/*
 * Drives the debtors page, the home tabs and the pending confirmations banner over a fake service,
 * and checks both what the widgets show and which requests go out. Each test builds its own
 * PageRig, registers the replies it needs, and opens a page, with the shop chosen before that
 * where the case calls for one. State is then changed through the widgets or the container's
 * notifiers and read back from the other side. The clock belongs to the rig: advance() lets timers
 * run, settle() only lets answers land, and until() waits for a condition, so a check made without
 * one of them may see the state from before.
 */
#include "features/debtors/presentation/debtors_page.h"

#include "core/desktop/barcode_scanner_listener.h"
#include "core/permissions/capabilities.h"
#include "features/clients/clients_routes.h"
#include "features/clients/presentation/clients_page.h"
#include "features/debtors/presentation/debtor_lists.h"
#include "features/debtors/presentation/debtors_page_test_support.h"
#include "features/debtors/presentation/home_tabs_page.h"
#include "features/suppliers/presentation/suppliers_page.h"
#include "features/transaction_confirmation/presentation/pending_confirmations_banner.h"
#include "features/transaction_confirmation/transaction_confirmation_controller.h"
#include "features/transaction_confirmation/transaction_confirmation_feature.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using debtorspagetest::debtorJson;
using debtorspagetest::pageJson;

namespace {
// A shop of two enabled currencies (of three the service knows) whose totals are read from the
// two texts at each request.
void owedInTwoCurrencies(debtorspagetest::PageRig& r, const QString* uzs, const QString* usd) {
    // The shop keeps currencies 1 and 2 out of the three the service lists, so a page that asked
    // for every known currency would send a third debts request and break the count of 2 checked
    // below.
    r.rig.shopInfo(3, Json{{"id", 3}, {"currency_id", 1}, {"enabled_currency_ids", {1, 2}}});
    r.rig.service.reply(
        "GET", u"api/mobile/currencies"_s,
        debtorstest::Reply::json(
            200, Json{{"data",
                       {{{"id", 1}, {"code", "UZS"}}, {{"id", 2}, {"code", "USD"}}, {{"id", 3}, {"code", "RUB"}}}}}));
    // The handler keeps the two pointers, not the texts: a test changes the next answer by
    // assigning to its own strings, and those must still exist whenever a debts request is
    // answered.
    r.rig.service.handle("GET", u"api/mobile/shops/{shop}/debts"_s, [uzs, usd](const devserver::Request& q) {
        // Anything but currency 2 is answered as UZS, a request without a currency_id included.
        const bool dollars = q.queryValue(u"currency_id"_s) == u"2"_s;
        return debtorstest::Reply::json(200, Json{{"total_amount", (dollars ? *usd : *uzs).toStdString()},
                                                  {"currency_code", dollars ? "USD" : "UZS"}});
    });
    // Chosen last, so that whatever the choice sets off finds the replies already registered.
    r.rig.selectShop();
}

// The same pattern PageRig::debtors() registers its reply under.
const QString debtorsListPath = u"api/mobile/shops/{shop}/shop-clients"_s;

// The seller's own answer for shop 3 and the rights the owner granted.
void sellerOfShop3(debtorstest::Rig& rig, bool exportData, bool quick) {
    // Both replies are registered under the literal id 3, so they hold for that shop alone, and
    // they have to be in place before the shop is chosen. The user type sits beside "data" in the
    // answer, not inside it.
    rig.service.reply(
        "GET", u"api/mobile/shops/3"_s,
        debtorstest::Reply::json(200, Json{{"data", {{"id", 3}, {"currency_id", 1}}}, {"user_type", "SELLER"}}));
    rig.service.reply(
        "GET", u"api/mobile/shops/3/permissions"_s,
        debtorstest::Reply::json(
            200,
            Json{{"data", {{"permissions", {{"export-data", exportData}, {"quick-transaction-client", quick}}}}}}));
}

// Gives the first value under the key. A missing key gives a null QString, which compares equal to
// an empty one, so this can't tell an absent parameter from an empty one.
QString queryValue(const QList<QPair<QString, QString>>& query, const QString& key) {
    for (const auto& [k, v] : query)
        if (k == key) return v;
    return {};
}
}  // namespace

// The language and the theme are set by calls that don't go through the rig, so a new rig is no
// reason to expect the old values: a test that changes either one sets it back at its end.
class DebtorsPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Types three letters 150 ms apart and counts list requests on both sides of the moment the
    // pause ends. This needs a searchDebounceMs above 150, or the search would go out between two
    // letters.
    void typingSendsOneRequestAfterThePause() {
        debtorspagetest::PageRig r;
        r.rig.selectShop();
        // Starting from page 3 gives the last check its meaning: page 1 in the request can then
        // only come from the new search resetting it.
        r.container().notifier(debtorsQueryProvider).setPage(3);
        auto* page = r.open<DebtorsPage>(nullptr);
        QVERIFY(r.until([&] { return !r.container().read(debtorsProvider).isLoading(); }));
        // Taken after the first load has ended, so that the requests of the opening are not
        // counted as the search's.
        const int before = r.rig.count(debtorsListPath);
        QLineEdit* search = page->toolbar()->searchField();
        search->setFocus();
        for (QChar c : u"ali"_s) {
            QTest::keyClick(search, c.toLatin1());
            r.rig.tc->advance(150);
        }
        // The last letter is already 150 ms old, so this stops 1 ms short of its pause. The first
        // letter is by now searchDebounceMs + 299 ms old, so a timer that the later letters failed
        // to restart would have fired and raised the count.
        r.rig.tc->advance(DebtorsToolbar::searchDebounceMs - 150 - 1);
        QCOMPARE(r.rig.count(debtorsListPath), before);
        r.rig.tc->advance(1);
        QVERIFY(r.until([&] { return r.rig.count(debtorsListPath) > before; }));
        // Leaves time for a second, late request, which the exact count after it would catch.
        r.rig.tc->advance(2000);
        QCOMPARE(r.rig.count(debtorsListPath), before + 1);
        const auto query = r.rig.lastQuery(debtorsListPath);
        QCOMPARE(queryValue(query, u"search"_s), u"ali"_s);
        QCOMPARE(queryValue(query, u"page"_s), u"1"_s);
    }

    // The page opens as the program starts with a kept session (before the shop list is in) or
    // with the shop already chosen; the shop lists one balance or one per currency, and the list
    // without a folder has a saved filter or none. The list is asked for once, with all of it.
    void theListIsAskedForOnceAsThePageOpens_data() {
        QTest::addColumn<bool>("shopFirst");
        QTest::addColumn<bool>("perCurrency");
        QTest::addColumn<bool>("saved");
        QTest::newRow("start, saved filter, balances") << false << true << true;
        QTest::newRow("start, nothing saved, balances") << false << true << false;
        QTest::newRow("start, saved filter, one balance") << false << false << true;
        QTest::newRow("shop chosen, saved filter, balances") << true << true << true;
    }
    // Waits for the rows, lets a further second pass, and only then compares the number of list
    // requests and the full query of the last one. A page that asked early and again once the
    // filter or the shop's settings came in would count 2.
    void theListIsAskedForOnceAsThePageOpens() {
        QFETCH(bool, shopFirst);
        QFETCH(bool, perCurrency);
        QFETCH(bool, saved);
        debtorspagetest::PageRig r;
        r.rig.shopInfo(3, Json{{"id", 3}, {"currency_id", 1}, {"show_multi_balance_in_list", perCurrency ? 1 : 0}});
        const Json filter = {{"sort_value", "Oxirgi qarzdorlar"},
                             {"sort_key", "amount"},
                             {"sort_asc", true},
                             {"from_amount", "2000"},
                             {"to_amount", ""},
                             {"is_contacts_mode", false}};
        // With nothing saved the service still answers 200, with a null "data".
        r.rig.service.reply("GET", u"api/mobile/shops/3/client-folder-filter"_s,
                            debtorstest::Reply::json(200, Json{{"data", saved ? filter : Json()}}));
        r.debtors(pageJson(Json::array({debtorJson(4, "Aziz")})));
        // In the other rows nothing here chooses a shop, so the request for shop 3 has to follow
        // from the opening alone.
        if (shopFirst) r.rig.selectShop();
        auto* page = r.open<DebtorsPage>(nullptr);
        QVERIFY(r.until([&] { return page->recentList()->bodyState() == u"rows"_s; }));
        // What the page does after its first frame is in too.
        r.rig.tc->advance(1000);
        r.settle();
        QCOMPARE(r.rig.count(u"api/mobile/shops/3/shop-clients"_s), 1);
        // The lists are compared whole, so the order of the parameters counts and an extra one
        // fails. With a saved filter and balances the query is page=1, from_amount=-2000,
        // new_debtors=1, include_balances=true: the saved "2000" goes out negated, and the empty
        // to_amount adds nothing.
        QList<QPair<QString, QString>> sent{{u"page"_s, u"1"_s}};
        if (saved) sent << qMakePair(u"from_amount"_s, u"-2000"_s) << qMakePair(u"new_debtors"_s, u"1"_s);
        if (perCurrency) sent << qMakePair(u"include_balances"_s, u"true"_s);
        QCOMPARE(r.rig.lastQuery(u"api/mobile/shops/3/shop-clients"_s), sent);
        // The saved sort key is not among the parameters sent; it has to reach the view's state,
        // which stays on "activity" when nothing is saved.
        QCOMPARE(r.container().read(debtorsViewProvider).sortKey, saved ? u"amount"_s : u"activity"_s);
    }

    void rightsDecideTheButtons_data() {
        QTest::addColumn<bool>("exportData");
        QTest::addColumn<bool>("quick");
        QTest::newRow("neither") << false << false;
        // One right at a time, so that a button tied to the other's right fails in this row and
        // the next.
        QTest::newRow("export only") << true << false;
        QTest::newRow("quick only") << false << true;
    }
    void rightsDecideTheButtons() {
        QFETCH(bool, exportData);
        QFETCH(bool, quick);
        debtorspagetest::PageRig r;
        sellerOfShop3(r.rig, exportData, quick);
        r.rig.selectShop();
        auto* page = r.open<DebtorsPage>(nullptr);
        // The buttons mean nothing until the seller's rights are in; a shop id in the capabilities
        // is the sign that they have been worked out for a shop.
        QVERIFY(r.until([&] { return r.container().read(currentCapabilitiesProvider).shopId.has_value(); }));
        r.settle();
        // isVisibleTo(page) asks whether the button would show if the page did, so the answer
        // doesn't depend on the window being on screen.
        QCOMPARE(page->exportButton()->isVisibleTo(page), exportData);
        QCOMPARE(page->quickButton()->isVisibleTo(page), quick);
        // Refresh and the QR button must hold in every row, whatever the owner granted.
        QVERIFY(page->refreshButton()->isVisibleTo(page));
        QVERIFY(page->qrButton()->isEnabled());
    }

    void withoutAShopTheActionsAreOff() {
        debtorspagetest::PageRig r;
        // An empty shop list leaves nothing to choose, which is how the page ends up without a
        // shop.
        r.rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                            debtorstest::Reply::json(200, Json{{"data", Json::array()}}));
        auto* page = r.open<DebtorsPage>(nullptr);
        QVERIFY(r.until([&] { return !r.container().read(userShopsProvider).isLoading(); }));
        r.settle();
        QVERIFY(!page->qrButton()->isEnabled());
        QVERIFY(!page->quickButton()->isEnabled());
        QVERIFY(!page->scanner()->isEnabled());
        // Refresh is the one action here that stays on without a shop.
        QVERIFY(page->refreshButton()->isEnabled());
        QVERIFY(!page->totalCard()->isVisibleTo(page));
        // Without a shop the list must still leave its loading state and end in the empty text,
        // rather than wait for an answer about no shop.
        QVERIFY(r.until([&] { return page->recentList()->bodyState() != u"loading"; }));
        QCOMPARE(page->recentList()->emptyLabel()->text(), u"Qarzdorlar topilmadi"_s);
    }

    // Builds up a search, a selected client and directory mode in shop 3, then moves to shop 7 and
    // expects all of them gone, with the sort back on "activity".
    void changingTheShopEmptiesTheSearchAndTheSelection() {
        debtorspagetest::PageRig r;
        r.debtors(pageJson(Json::array({debtorJson(4, "Aziz")})));
        r.rig.selectShop();
        auto* page = r.open<DebtorsPage>(nullptr);
        QLineEdit* search = page->toolbar()->searchField();
        search->setFocus();
        QTest::keyClicks(search, u"Aziz"_s);
        // The typed text reaches the query only when the pause has run out; until then there would
        // be no search for the change of shop to clear.
        r.rig.tc->advance(DebtorsToolbar::searchDebounceMs);
        QCOMPARE(r.container().read(debtorsQueryProvider).search, u"Aziz"_s);
        r.container().notifier(debtorSelectionProvider).toggle(4);
        r.container().notifier(debtorsViewProvider).toggleDirectory();
        r.settle();
        QVERIFY(page->directoryList());
        // The list reply is registered for any shop, so shop 7 gets the same rows and what differs
        // afterwards comes from the page's own reset.
        r.rig.selectShop(7);
        QVERIFY(r.until([&] { return search->text().isEmpty(); }));
        QVERIFY(r.container().read(debtorSelectionProvider).isEmpty());
        QVERIFY(page->recentList());
        QCOMPARE(page->toolbar()->sortPill(u"activity"_s)->isChecked(), true);
    }

    // A page built again (the user went elsewhere and came back) shows the search still in force.
    void aKeptSearchIsShownByTheNextPage() {
        debtorspagetest::PageRig r;
        r.debtors(pageJson(Json::array({debtorJson(4, "Aziz")})));
        r.rig.selectShop();
        auto* page = r.open<DebtorsPage>(nullptr);
        QTest::keyClicks(page->toolbar()->searchField(), u"Aziz"_s);
        r.rig.tc->advance(DebtorsToolbar::searchDebounceMs);
        QCOMPARE(r.container().read(debtorsQueryProvider).search, u"Aziz"_s);
        // The second page uses the same container, where the query lives, so the text can't come
        // from the first page's field.
        auto* again = r.open<DebtorsPage>(nullptr);
        r.settle();
        QCOMPARE(again->toolbar()->searchField()->text(), u"Aziz"_s);
        // Filling the new field must not count as typing that empties or alters the search.
        QCOMPARE(r.container().read(debtorsQueryProvider).search, u"Aziz"_s);
    }

    // A folder and a search leave the dot and the clear button hidden; due debts and dates bring
    // them out. Clearing then takes back the second pair and keeps the first.
    void onlyARealFilterShowsTheDotAndTheClearButton() {
        debtorspagetest::PageRig r;
        r.rig.selectShop();
        auto* page = r.open<DebtorsPage>(nullptr);
        DebtorsToolbar* toolbar = page->toolbar();
        r.container().notifier(debtorsQueryProvider).setFolder(7);
        r.container().notifier(debtorsQueryProvider).setSearch(u"ali"_s);
        r.settle();
        QVERIFY(!toolbar->filterDot()->isVisibleTo(toolbar));
        QVERIFY(!toolbar->clearButton()->isVisibleTo(toolbar));
        r.container().notifier(debtorsQueryProvider).update([](DebtorsQuery q) {
            q.dueDebts = true;
            return q;
        });
        // Due debts live in the query and the dates in the view, so setting both shows that one
        // click on clear resets the two providers. The range has a start and no end.
        r.container().notifier(debtorsViewProvider).setDates(QDate(2024, 1, 1), std::nullopt);
        r.settle();
        QVERIFY(toolbar->filterDot()->isVisibleTo(toolbar));
        QTest::mouseClick(toolbar->clearButton(), Qt::LeftButton);
        r.settle();
        const DebtorsQuery q = r.container().read(debtorsQueryProvider);
        QVERIFY(!q.dueDebts);
        QCOMPARE(q.folderId, std::optional<qint64>(7));
        QCOMPARE(q.search, u"ali"_s);
        QVERIFY(!r.container().read(debtorsViewProvider).dateFrom);
        QVERIFY(!toolbar->clearButton()->isVisibleTo(toolbar));
    }

    // Goes to the directory, sorts by amount there and comes back. The chip names the mode a click
    // leads to, not the current one: "Oxirgi faollik" while in the directory, "A–Z" while in the
    // recent list.
    void thePillsFollowTheView() {
        debtorspagetest::PageRig r;
        r.rig.selectShop();
        auto* page = r.open<DebtorsPage>(nullptr);
        DebtorsToolbar* toolbar = page->toolbar();
        QTest::mouseClick(toolbar->directoryChip(), Qt::LeftButton);
        QTest::mouseClick(toolbar->sortPill(u"amount"_s), Qt::LeftButton);
        r.settle();
        QVERIFY(!toolbar->sortPill(u"activity"_s)->isVisibleTo(toolbar));
        QCOMPARE(toolbar->directoryChip()->text(), u"Oxirgi faollik"_s);
        QCOMPARE(toolbar->sortPill(u"amount"_s)->text(), u"Summa \u2193"_s);
        QTest::mouseClick(toolbar->directoryChip(), Qt::LeftButton);
        r.settle();
        // The sort chosen in the directory outlives the way back, so the activity pill returns
        // visible but unchecked.
        QVERIFY(toolbar->sortPill(u"amount"_s)->isChecked());
        QVERIFY(toolbar->sortPill(u"activity"_s)->isVisibleTo(toolbar));
        QVERIFY(!toolbar->sortPill(u"activity"_s)->isChecked());
        QCOMPARE(toolbar->directoryChip()->text(), u"A\u2013Z"_s);
    }

    void theCountAndTheTotal() {
        debtorspagetest::PageRig r;
        // One row on page 1 of 3 with a total of 41: the label has to read 41 from the paginator,
        // since counting the rows would give 1.
        r.debtors(pageJson(Json::array({debtorJson(4, "Aziz")}), 1, 3, 41));
        r.rig.service.reply(
            "GET", u"api/mobile/shops/{shop}/debts"_s,
            debtorstest::Reply::json(200, Json{{"total_amount", "1500000.5"}, {"currency_code", "UZS"}}));
        r.rig.selectShop();
        auto* page = r.open<DebtorsPage>(nullptr);
        // The count and the total come from separate requests that may land in either order, so
        // both are awaited.
        QVERIFY(r.until([&] { return page->countLabel()->isVisibleTo(page) && page->totalCard()->isVisibleTo(page); }));
        QCOMPARE(page->countLabel()->text(), u"Jami: 41 ta"_s);
        QCOMPARE(page->totalCard()->amountText(), u"1 500 000.5 UZS"_s);
        // No settle() follows the change of language: the labels must be translated again by the
        // time the call returns.
        l10n::setLanguage(u"ru");
        QCOMPARE(page->countLabel()->text(), u"Всего: 41"_s);
        QCOMPARE(page->quickButton()->text(), u"Быстрая транзакция"_s);
        l10n::setLanguage(u"uz");
        // Directory mode has no count.
        r.container().notifier(debtorsViewProvider).toggleDirectory();
        r.settle();
        QVERIFY(!page->countLabel()->isVisibleTo(page));
    }

    // The total names every currency the shop is owed in: a shop owed only dollars never reads
    // "0 UZS".
    void theTotalNamesEveryCurrencyOwed_data() {
        QTest::addColumn<QString>("uzs");
        QTest::addColumn<QString>("usd");
        QTest::addColumn<QString>("shown");
        // A zero is left out as long as the other currency is owed; when both are zero the shop's
        // own currency stands alone as "0 UZS".
        QTest::newRow("dollars only") << u"0"_s << u"100.03"_s << u"100.03 USD"_s;
        QTest::newRow("two currencies") << u"1500000"_s << u"20"_s << u"1 500 000 UZS  \u00b7  20 USD"_s;
        QTest::newRow("nothing owed") << u"0"_s << u"0"_s << u"0 UZS"_s;
    }
    void theTotalNamesEveryCurrencyOwed() {
        QFETCH(QString, uzs);
        QFETCH(QString, usd);
        QFETCH(QString, shown);
        debtorspagetest::PageRig r;
        owedInTwoCurrencies(r, &uzs, &usd);
        auto* page = r.open<DebtorsPage>(nullptr);
        QVERIFY(r.until([&] { return page->totalCard()->amountText() == shown; }));
        // Only the shop's currencies are asked, each once.
        QCOMPARE(r.rig.count(u"api/mobile/shops/{shop}/debts"_s), 2);
    }

    // A recorded transaction and the refresh button ask every currency's total again.
    void theTotalFollowsTheLedger_data() {
        QTest::addColumn<bool>("refresh");
        QTest::newRow("a client transaction") << false;
        QTest::newRow("the refresh button") << true;
    }
    void theTotalFollowsTheLedger() {
        QFETCH(bool, refresh);
        debtorspagetest::PageRig r;
        QString uzs = u"0"_s;
        QString usd = u"100.03"_s;
        owedInTwoCurrencies(r, &uzs, &usd);
        auto* page = r.open<DebtorsPage>(nullptr);
        QVERIFY(r.until([&] { return page->totalCard()->amountText() == u"100.03 USD"_s; }));
        // Both totals change, and UZS leaves zero, so asking again for just one of them could not
        // produce the expected text. Until something is invalidated the card keeps the old answer.
        uzs = u"5000"_s;
        usd = u"250"_s;
        // The refresh row calls the invalidation itself and doesn't click the button.
        if (refresh)
            invalidateDebtorLists(r.container());
        else
            invalidateAfterClientTransaction(r.container(), 7);
        QVERIFY(r.until([&] { return page->totalCard()->amountText() == u"5 000 UZS  \u00b7  250 USD"_s; }));
    }

    // The header is the way to the clients page and its import.
    void theClientsButtonLeadsToTheImport() {
        debtorspagetest::PageRig r;
        r.rig.selectShop();
        auto* page = r.open<DebtorsPage>(nullptr);
        QToolButton* clients = page->clientsButton();
        QVERIFY(clients->isVisibleTo(page));
        QCOMPARE(clients->toolTip(), u"Mijozlar ro'yxati va import"_s);
        QTest::mouseClick(clients, Qt::LeftButton);
        // The navigator only records the move and the debtors page stays where it is, so the test
        // builds the target from its route by hand.
        QCOMPARE(r.nav.moves(), QStringList{u"push /clients"_s});
        // What the router builds there.
        const RouteDef route = clientsRoute();
        // Ties the route to the recorded push: a changed path on either side fails here, before
        // the wrong page is built.
        QCOMPARE(route.pattern, r.nav.lastLocation());
        auto* target = qobject_cast<ClientsPage*>(route.build(r.container(), RouteMatch{}));
        QVERIFY(target);
        r.host.setContent(target);
        // The import button is not enabled at once, and a click on a disabled button would open
        // nothing.
        QVERIFY(r.until([&] { return target->importButton()->isEnabled(); }));
        QTest::mouseClick(target->importButton(), Qt::LeftButton);
        QVERIFY(r.until([&] { return overlaytest::topDialog(*r.host.host) != nullptr; }));
        QCOMPARE(overlaytest::topDialog(*r.host.host)->content()->objectName(), u"importClientsDialog"_s);
    }

    void theHomeTabsSwitchPages() {
        debtorspagetest::PageRig r;
        r.rig.selectShop();
        auto* home = r.open<HomeTabsPage>();
        QVERIFY(qobject_cast<DebtorsPage*>(home->current()));
        // The page's title is the tab switch itself, the same widget the home holds, not a copy of
        // it.
        QCOMPARE(static_cast<DebtorsPage*>(home->current())->title(), home->tabSwitch());
        HomeTabSwitch* tabs = home->tabSwitch();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());  // the selected tab: nothing
        r.settle();
        QVERIFY(qobject_cast<DebtorsPage*>(home->current()));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        r.settle();
        auto* suppliers = qobject_cast<SuppliersPage*>(home->current());
        QVERIFY(suppliers);
        // The switch has moved on to the suppliers page as its title. The pointer taken before the
        // click must stay valid, so the switch can't be lost with the page it leaves.
        QCOMPARE(suppliers->title(), tabs);
        QCOMPARE(home->index(), 1);
        QCOMPARE(tabs->label(1), u"Ta'minotchilar"_s);
        // Both pages live through a change of theme.
        AppTheme::apply(Brightness::Dark);
        r.settle();
        AppTheme::apply(Brightness::Light);
        r.settle();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        r.settle();
        QVERIFY(qobject_cast<DebtorsPage*>(home->current()));
        // The round of themes before ran with the suppliers in front; this one has the debtors
        // page there, and it ends on the light theme for the tests that follow.
        AppTheme::apply(Brightness::Dark);
        r.settle();
        AppTheme::apply(Brightness::Light);
    }

    void theConfirmationsBanner() {
        debtorspagetest::PageRig r;
        // Shared between the test and the override's lambda, so that assigning to it changes what
        // the next run of the provider returns.
        auto count = std::make_shared<int>(0);
        r.container().addOverride(
            pendingConfirmationsCountProvider.overrideWith([count](Ref) -> QCoro::Task<ApiResult<int>> {
                const int n = *count;
                co_return n;
            }));
        auto* holder = r.host.setContent(new QWidget());
        auto* banner = new PendingConfirmationsBanner(r.container(), holder);
        r.settle();
        // A count of zero hides the banner altogether.
        QVERIFY(!banner->isVisibleTo(holder));
        *count = 3;
        // The new number alone tells nobody; the provider has to be invalidated to run again and
        // reach the banner.
        r.container().invalidate(pendingConfirmationsCountProvider);
        r.settle();
        QVERIFY(banner->isVisibleTo(holder));
        QCOMPARE(banner->textLabel()->text(), u"3 ta tasdiq kutilmoqda"_s);
        l10n::setLanguage(u"ru");
        QCOMPARE(banner->textLabel()->text(), u"Ожидают подтверждения: 3"_s);
        l10n::setLanguage(u"uz");
        QTest::mouseClick(banner, Qt::LeftButton);
        QCOMPARE(r.nav.lastLocation(), u"/confirmations"_s);
    }
};

BEXLORA_TEST(DebtorsPageTest)
#include "debtors_page_test.moc"
