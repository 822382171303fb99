/*
 * Drives the debtor home's state against a scripted service and checks what comes out. The view's
 * sort, date window and pinned orders are plain functions, tested on rows built by hand and
 * compared by id. The controllers are called through their notifiers and read back from the
 * container, and the loaders are judged by the requests the service recorded as well as by their
 * values. Tests that need providers build their own rig, so nothing carries over between them.
 * Replies are scripted before selectShop(), because selecting the shop is what sets the loaders
 * asking.
 */
#include "features/debtors/debtors_controller.h"

#include "features/debtors/debtors_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QSet>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using debtorstest::Reply;

namespace {

// The balance goes in as raw text, so a test can pass signs, spaces and text that is no number, or
// nullopt for a client without a balance.
Debtor debtorWithBalance(qint64 id, std::optional<QString> balance) {
    Debtor d;
    d.id = id;
    d.balance = std::move(balance);
    return d;
}

// Dates left out stay empty, which lets a test make the date window fall back from the last action
// to the date, and from there to the creation.
Debtor debtorActedAt(qint64 id, std::optional<QDateTime> endAction, std::optional<QDateTime> date = std::nullopt,
                     std::optional<QDateTime> created = std::nullopt) {
    Debtor d;
    d.id = id;
    d.endActionDate = std::move(endAction);
    d.date = std::move(date);
    d.createdAt = std::move(created);
    return d;
}

// A moment in March 2024 in local time, which QDateTime uses when no zone is given, so 00:00 and
// 23:59 are the two edges of a local day.
QDateTime localAt(int day, int hour, int minute = 0) { return QDateTime(QDate(2024, 3, day), QTime(hour, minute)); }

// The order is kept, so one comparison of ids checks both which rows are left and how they are
// sorted.
QList<qint64> idsOf(const QList<Debtor>& rows) {
    QList<qint64> out;
    for (const Debtor& d : rows) out.push_back(d.id);
    return out;
}

// The date window stays open, so in tests that use this view as it is, only the sort and the
// pinning of open orders can move a row.
DebtorsView viewSortedBy(const QString& key, bool asc) {
    DebtorsView v;
    v.sortKey = key;
    v.asc = asc;
    return v;
}

// Every loader of the home settled (the list, the directory, the total, the folders).
bool homeLoaded(ProviderContainer& c) {
    // Looks at isLoading() alone, so a loader that failed counts as settled too; a test that needs
    // the data has to check for it afterwards.
    return !c.read(debtorsProvider).isLoading() && !c.read(debtorsDirectoryProvider).isLoading() &&
           !c.read(shopDebtTotalProvider).isLoading() && !c.read(clientFoldersProvider).isLoading();
}

// Holds a subscription to each of the home's four loaders while it lives; the callbacks are empty
// because only the listening matters. Give the object a name: an unnamed temporary would be
// destroyed at the end of its own statement.
struct HomeWatch {
    explicit HomeWatch(ProviderContainer& c)
        : list(c.listen(debtorsProvider, [] {})),
          directory(c.listen(debtorsDirectoryProvider, [] {})),
          total(c.listen(shopDebtTotalProvider, [] {})),
          folders(c.listen(clientFoldersProvider, [] {})) {}
    Subscription list, directory, total, folders;
};

}  // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data supplies the rows for
// the slot of the same name without that ending.
class DebtorsStateTest : public QObject {
    Q_OBJECT
private slots:
    void aSortPillCyclesDescendingAscendingOff() {
        debtorstest::Rig rig;
        DebtorsViewController& view = rig.container().notifier(debtorsViewProvider);
        QCOMPARE(rig.container().read(debtorsViewProvider), DebtorsView{});
        // Three presses of one pill, starting from the default activity order: a key that is not
        // the current one starts descending, the second press turns it ascending, and the third
        // empties the key and sets asc back to false.
        const QList<std::pair<QString, bool>> expected = {
            {u"amount"_s, false}, {u"amount"_s, true}, {QString(), false}};
        for (const auto& [key, asc] : expected) {
            view.cycleSort(u"amount"_s);
            QCOMPARE(rig.container().read(debtorsViewProvider).sortKey, key);
            QCOMPARE(rig.container().read(debtorsViewProvider).asc, asc);
        }
        // Two presses leave amount ascending, so the press on deadline shows that a new key starts
        // descending instead of taking over the direction of the previous one.
        view.cycleSort(u"amount"_s);
        view.cycleSort(u"amount"_s);
        view.cycleSort(u"deadline"_s);
        QCOMPARE(rig.container().read(debtorsViewProvider).sortKey, u"deadline"_s);
        QVERIFY(!rig.container().read(debtorsViewProvider).asc);

        view.setDates(QDate(2024, 3, 1), std::nullopt);
        view.toggleDirectory();
        QCOMPARE(rig.container().read(debtorsViewProvider).dateFrom, std::optional<QDate>(QDate(2024, 3, 1)));
        QVERIFY(rig.container().read(debtorsViewProvider).directoryMode);
        // Two empty bounds remove the window; there is no separate call for clearing it.
        view.setDates(std::nullopt, std::nullopt);
        QCOMPARE(rig.container().read(debtorsViewProvider).dateFrom, std::nullopt);
    }

    void theQueryChangesGoBackToPageOne() {
        debtorstest::Rig rig;
        DebtorsQueryController& query = rig.container().notifier(debtorsQueryProvider);
        const auto q = [&] { return rig.container().read(debtorsQueryProvider); };
        // The page is moved off 1 first, otherwise the reset by the search would not show. The
        // search text loses its outer spaces and keeps the one between the words.
        query.setPage(3);
        query.setSearch(u"  Ali Valiyev "_s);
        QCOMPARE(q().search, u"Ali Valiyev"_s);
        QCOMPARE(q().page, 1);

        query.update([](DebtorsQuery d) {
            d.dueDebts = true;
            d.fromAmount = 1000;
            d.sort = DebtorSort::oldDebtors;
            d.includeBalances = true;
            d.page = 9;
            return d;
        });
        // Moving to a page must not disturb the rest of the query: the flag set just before and
        // the earlier search are both still there.
        query.setPage(3);
        QCOMPARE(q().page, 3);
        QVERIFY(q().dueDebts);
        QCOMPARE(q().search, u"Ali Valiyev"_s);

        query.setFolder(7);
        QCOMPARE(q().page, 1);
        QCOMPARE(q().folderId, std::optional<qint64>(7));
        query.setPage(2);
        query.clearFilters();
        // The expected query is a default one with only the search and the folder filled in, so a
        // single comparison covers the flags, the lower amount, the sort and the page. Any of them
        // surviving clearFilters() fails it.
        DebtorsQuery kept;
        kept.search = u"Ali Valiyev"_s;
        kept.folderId = 7;
        QCOMPARE(q(), kept);
        query.setFolder(std::nullopt);
        QCOMPARE(q().folderId, std::nullopt);
    }

    void theSelectionKeepsItsOrder() {
        debtorstest::Rig rig;
        Subscription keep = rig.container().listen(debtorSelectionProvider, [] {});
        DebtorSelection& selection = rig.container().notifier(debtorSelectionProvider);
        selection.toggle(5);
        selection.toggle(2);
        // The selection is 5, 2 at this point. Client 2 is already in it and keeps its place,
        // while 9 and 4 are appended in the order given, which makes 5, 2, 9, 4.
        selection.setAll({9, 2, 4}, true);
        QCOMPARE(rig.container().read(debtorSelectionProvider), (QList<qint64>{5, 2, 9, 4}));
        // A second toggle takes 5 out and leaves 2, 9, 4. Removing 9 and 7 then drops 9 and passes
        // over 7, which was never selected.
        selection.toggle(5);
        selection.setAll({9, 7}, false);
        QCOMPARE(rig.container().read(debtorSelectionProvider), (QList<qint64>{2, 4}));
        selection.clear();
        QVERIFY(rig.container().read(debtorSelectionProvider).isEmpty());
    }

    void theViewOrdersByAmount_data() {
        QTest::addColumn<bool>("asc");
        QTest::addColumn<QList<qint64>>("expected");
        // The ids are numbered by rank, 1 for the largest amount and 5 for the smallest, so the
        // expected orders simply count up or down.
        QTest::newRow("descending") << false << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("ascending") << true << QList<qint64>{5, 4, 3, 2, 1};
    }
    void theViewOrdersByAmount() {
        QFETCH(bool, asc);
        QFETCH(QList<qint64>, expected);
        // Magnitudes: 500000, 120000, 1000 (a prepayment), 500, 0.
        const QList<Debtor> rows = {debtorWithBalance(5, std::nullopt), debtorWithBalance(4, u"-500"_s),
                                    debtorWithBalance(2, u"120000"_s), debtorWithBalance(1, u"-500 000"_s),
                                    debtorWithBalance(3, u"1000"_s)};
        // Amounts compare by size, without their sign: "-500 000" is read across its space as
        // 500000 and beats 120000, while -500 falls below the prepayment of 1000. A missing
        // balance counts as 0.
        QCOMPARE(idsOf(applyDebtorsView(rows, viewSortedBy(u"amount"_s, asc))), expected);
        QCOMPARE(idsOf(rows), (QList<qint64>{5, 4, 2, 1, 3}));  // the loader's own list stays
    }

    void unreadableBalancesWeighNothing() {
        const QList<Debtor> rows = {debtorWithBalance(1, u"1.500.000"_s), debtorWithBalance(2, u"-950.50"_s),
                                    debtorWithBalance(3, u"12-5"_s), debtorWithBalance(4, u"900 UZS"_s)};
        // "-950.50" weighs 950.5 and "900 UZS" still counts as 900, so clients 2 and 4 lead. The
        // texts with two points or with a minus in the middle give no number and weigh 0.
        const QList<qint64> order = idsOf(applyDebtorsView(rows, viewSortedBy(u"amount"_s, false)));
        QCOMPARE(order.mid(0, 2), (QList<qint64>{2, 4}));
        // The last two tie at zero, so they are compared as a set and their order is left open.
        QCOMPARE(QSet<qint64>(order.begin() + 2, order.end()), (QSet<qint64>{1, 3}));
    }

    void theViewOrdersByActivityAndDeadline() {
        Debtor updated;
        updated.id = 1;
        updated.updatedAt = localAt(2, 10);
        updated.createdAt = localAt(9, 10);  // the update counts, not the creation
        Debtor undated;
        undated.id = 2;
        Debtor created;
        created.id = 3;
        created.createdAt = localAt(5, 10);
        const QList<Debtor> rows = {updated, undated, created};
        // A client without dates sorts as the most recent one: first when descending, last when
        // ascending. Client 1 goes by its update on the 2nd and so stands behind client 3, created
        // on the 5th; judged by its own creation on the 9th it would come ahead.
        QCOMPARE(idsOf(applyDebtorsView(rows, DebtorsView{})), (QList<qint64>{2, 3, 1}));
        QCOMPARE(idsOf(applyDebtorsView(rows, viewSortedBy(u"activity"_s, true))), (QList<qint64>{1, 3, 2}));
        // With an empty key nothing is sorted, and the rows keep the order the server gave them.
        QCOMPARE(idsOf(applyDebtorsView(rows, viewSortedBy(QString(), false))), (QList<qint64>{1, 2, 3}));

        // Only the overdue days count; not overdue (none or 0) ties whatever the deadline.
        QList<Debtor> due;
        for (const auto& [id, days] :
             QList<std::pair<qint64, std::optional<qint64>>>{{1, 3}, {2, {}}, {3, 10}, {4, 0}}) {
            Debtor d;
            d.id = id;
            d.overdueDays = days;
            // Each row gets a different deadline, the 1st to the 4th, so that sorting by the
            // deadline itself would be caught: it would put 4, 3 or 1, 2 in front, not the 3, 1
            // that the overdue days give.
            d.nearestDeadline = localAt(int(id), 0);
            due.push_back(d);
        }
        const QList<qint64> order = idsOf(applyDebtorsView(due, viewSortedBy(u"deadline"_s, false)));
        QCOMPARE(order.mid(0, 2), (QList<qint64>{3, 1}));
        QCOMPARE(QSet<qint64>(order.begin() + 2, order.end()), (QSet<qint64>{2, 4}));
    }

    void theDateWindowKeepsWholeDays_data() {
        QTest::addColumn<std::optional<QDate>>("from");
        QTest::addColumn<std::optional<QDate>>("to");
        QTest::addColumn<QList<qint64>>("kept");
        // Rows: 1 on the 9th at 23:59, 2 on the 10th at 00:00, 3 on the 10th at 23:59 (by "date"),
        // 4 on the 11th at 00:00 (by created_at), 5 without any date.
        QTest::newRow("up to the 10th") << std::optional<QDate>() << std::optional<QDate>(QDate(2024, 3, 10))
                                        << QList<qint64>{1, 2, 3};
        // With both bounds on one day the window runs from its first minute to its last: rows 2
        // and 3 stay, while row 1, a minute before midnight, and row 4, at the next midnight, fall
        // out.
        QTest::newRow("the 10th only") << std::optional<QDate>(QDate(2024, 3, 10))
                                       << std::optional<QDate>(QDate(2024, 3, 10)) << QList<qint64>{2, 3};
        QTest::newRow("from the 10th") << std::optional<QDate>(QDate(2024, 3, 10)) << std::optional<QDate>()
                                       << QList<qint64>{2, 3, 4};
        // Row 5 appears only here, since a single bound is enough to leave out a client that has
        // no date to compare.
        QTest::newRow("no window") << std::optional<QDate>() << std::optional<QDate>() << QList<qint64>{1, 2, 3, 4, 5};
    }
    void theDateWindowKeepsWholeDays() {
        QFETCH(std::optional<QDate>, from);
        QFETCH(std::optional<QDate>, to);
        QFETCH(QList<qint64>, kept);
        // Rows 2 and 3 also carry a date on the 1st in a field that ranks lower. If the date won
        // over the last action, or the creation over the date, they would drop out of the window
        // that starts on the 10th.
        const QList<Debtor> rows = {
            debtorActedAt(1, localAt(9, 23, 59)), debtorActedAt(2, localAt(10, 0), localAt(1, 0)),
            debtorActedAt(3, std::nullopt, localAt(10, 23, 59), localAt(1, 0)),
            debtorActedAt(4, std::nullopt, std::nullopt, localAt(11, 0)), debtorActedAt(5, std::nullopt)};
        // The empty sort key keeps the incoming order, so the ids left can be compared with the
        // list directly.
        DebtorsView view = viewSortedBy(QString(), false);
        view.dateFrom = from;
        view.dateTo = to;
        QCOMPARE(idsOf(applyDebtorsView(rows, view)), kept);
    }

    void openOrdersComeFirst() {
        QList<Debtor> rows = {debtorWithBalance(1, u"-10"_s), debtorWithBalance(2, u"-20"_s),
                              debtorWithBalance(3, u"-30"_s), debtorWithBalance(4, u"-40"_s)};
        rows[0].openOrderStatus = u"new"_s;
        rows[2].openOrderStatus = u"accepted"_s;
        // An empty status counts as no open order, so client 4 is not pinned although its amount
        // is the largest.
        rows[3].openOrderStatus = u""_s;
        // By amount alone the order is 4, 3, 2, 1. Pinning comes after the sort and lifts 3 and 1
        // to the front without reordering either group, giving 3, 1, 4, 2. On the unsorted rows
        // the same step gives 1, 3, 2, 4.
        QCOMPARE(idsOf(applyDebtorsView(rows, viewSortedBy(u"amount"_s, false))), (QList<qint64>{3, 1, 4, 2}));
        QCOMPARE(idsOf(pinOpenOrders(rows)), (QList<qint64>{1, 3, 2, 4}));
    }

    // ---- loaders ----

    void withoutAShopNothingIsAsked() {
        debtorstest::Rig rig;
        // The shop list comes back empty, so there is no shop for the selection to settle on.
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", Json::array()}}));
        rig.selectShop();
        QCOMPARE(rig.tc->waitForSettled(debtorsProvider).value(), Paged<Debtor>{});
        QCOMPARE(rig.tc->waitForSettled(debtorsDirectoryProvider).value(), ClientDirectory{});
        QCOMPARE(rig.tc->waitForSettled(shopDebtTotalProvider).value(), std::nullopt);
        QCOMPARE(rig.tc->waitForSettled(clientFoldersProvider).value(), QList<ClientFolder>{});
        const QList<testkit::Request> sent = rig.service.requests();
        // The list of shops is the sole request sent, which shows that the loaders gave their
        // empty values without asking the service.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].path, u"api/mobile/shops/user-shops"_s);
    }

    void anotherShopResetsTheHomeAndReloads() {
        debtorstest::Rig rig;
        rig.selectShop();
        ProviderContainer& c = rig.container();
        const HomeWatch watch(c);
        Subscription selection = c.listen(debtorSelectionProvider, [] {});
        QVERIFY(rig.tc->runUntil([&] { return homeLoaded(c); }));
        // Query, view and selection are all moved off their defaults while shop 3 is open; without
        // that, the comparisons after the switch would prove nothing.
        c.notifier(debtorsQueryProvider).setSearch(u"Ali"_s);
        c.notifier(debtorsQueryProvider).setFolder(5);
        c.notifier(debtorsViewProvider).cycleSort(u"deadline"_s);
        c.notifier(debtorsViewProvider).toggleDirectory();
        c.notifier(debtorSelectionProvider).toggle(4);
        QVERIFY(rig.tc->runUntil([&] { return homeLoaded(c); }));
        QCOMPARE(
            rig.lastQuery(u"api/mobile/shops/3/shop-clients"_s),
            (QList<QPair<QString, QString>>{{u"page"_s, u"1"_s}, {u"search"_s, u"Ali"_s}, {u"folder_id"_s, u"5"_s}}));

        rig.selectShop(7);
        QVERIFY(rig.tc->runUntil([&] { return homeLoaded(c); }));
        QCOMPARE(c.read(debtorsQueryProvider), DebtorsQuery{});
        QCOMPARE(c.read(debtorsViewProvider), DebtorsView{});
        QVERIFY(c.read(debtorSelectionProvider).isEmpty());
        const QString seven = u"api/mobile/shops/7/"_s;
        // One request only: the new shop and the reset of the query must end in a single load. A
        // list asked first with shop 3's search and folder, then again with the defaults, would
        // count 2.
        QCOMPARE(rig.count(seven + u"shop-clients"_s), 1);
        QCOMPARE(rig.lastQuery(seven + u"shop-clients"_s), (QList<QPair<QString, QString>>{{u"page"_s, u"1"_s}}));
        QCOMPARE(rig.count(seven + u"clients-directory"_s), 1);
        QCOMPARE(rig.lastQuery(seven + u"clients-directory"_s), (QList<QPair<QString, QString>>{}));
        QCOMPARE(rig.count(seven + u"client-folders"_s), 1);
        QCOMPARE(rig.lastQuery(seven + u"debts"_s), (QList<QPair<QString, QString>>{{u"currency_id"_s, u"2"_s}}));
    }

    void theShopsMultiBalanceAsksForBalances() {
        debtorstest::Rig rig;
        // The service may send the flag as the text "1", and that has to be read as true.
        rig.shopInfo(3, Json{{"id", 3}, {"currency_id", 1}, {"show_multi_balance_in_list", "1"}});
        rig.selectShop();
        QVERIFY(rig.tc->waitForSettled(currentShopInfoProvider).hasValue());
        QVERIFY(rig.tc->waitForSettled(debtorsProvider).hasValue());
        QCOMPARE(rig.lastQuery(u"api/mobile/shops/3/shop-clients"_s),
                 (QList<QPair<QString, QString>>{{u"page"_s, u"1"_s}, {u"include_balances"_s, u"true"_s}}));
        // The shop's setting is added to the request only. The query stays as the page left it, so
        // it can still be compared with its defaults.
        QVERIFY(!rig.container().read(debtorsQueryProvider).includeBalances);
    }

    // Watched before the shop's settings are in, the list waits for them rather than being
    // asked again when they say the shop shows a balance per currency.
    void theListWaitsForTheShopsSettings() {
        debtorstest::Rig rig;
        rig.shopInfo(3, Json{{"id", 3}, {"currency_id", 1}, {"show_multi_balance_in_list", "1"}});
        // Listening starts before the shop is selected, so the list is already wanted while the
        // settings are still on their way. A request sent too early, without balances, would bring
        // the count to 2.
        Subscription list = rig.container().listen(debtorsProvider, [] {});
        rig.selectShop();
        QVERIFY(rig.tc->waitForSettled(debtorsProvider).hasValue());
        QCOMPARE(rig.count(u"api/mobile/shops/3/shop-clients"_s), 1);
        QCOMPARE(rig.lastQuery(u"api/mobile/shops/3/shop-clients"_s),
                 (QList<QPair<QString, QString>>{{u"page"_s, u"1"_s}, {u"include_balances"_s, u"true"_s}}));
    }

    void theTotalsCurrency_data() {
        QTest::addColumn<QByteArray>("info");     // the shop's settings; empty: they fail to load
        QTest::addColumn<bool>("listsCurrency");  // the shop list names currency 1
        QTest::addColumn<QString>("sent");        // empty: nothing asked
        // The settings' currency wins: 4 is sent although the shop list names 1. Settings that
        // name none, or that fail to load, fall back to the list's 1, and with neither no total is
        // asked for.
        QTest::newRow("the settings' currency") << QByteArray(R"({"id": 3, "currency_id": 4})") << true << u"4"_s;
        QTest::newRow("settings without currency") << QByteArray(R"({"id": 3})") << true << u"1"_s;
        QTest::newRow("settings not loaded") << QByteArray() << true << u"1"_s;
        QTest::newRow("no currency anywhere") << QByteArray(R"({"id": 3})") << false << QString();
    }
    void theTotalsCurrency() {
        QFETCH(QByteArray, info);
        QFETCH(bool, listsCurrency);
        QFETCH(QString, sent);
        debtorstest::Rig rig;
        if (info.isEmpty())
            rig.service.reply("GET", u"api/mobile/shops/3"_s, Reply::empty(500));
        else
            rig.shopInfo(3, Json::parse(info.toStdString()));
        // Replaces the shop list with an entry that has only an id, which removes the currency to
        // fall back on.
        if (!listsCurrency)
            rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", {{{"id", 3}}}}}));
        rig.selectShop();
        const Subscription keepInfo = rig.container().listen(currentShopInfoProvider, [] {});
        // The settings must settle first, even if by failing; read earlier, the total could still
        // be the one for the shop list's currency.
        QVERIFY(rig.tc->runUntil([&] { return !rig.container().read(currentShopInfoProvider).isLoading(); }));
        const AsyncValue<std::optional<ShopDebtTotal>> total = rig.tc->waitForSettled(shopDebtTotalProvider);
        QVERIFY(total.hasValue());
        const QString debts = u"api/mobile/shops/3/debts"_s;
        // Having no currency is a normal result and not an error: the loader settles with an empty
        // value and sends nothing.
        if (sent.isEmpty()) {
            QCOMPARE(total.value(), std::nullopt);
            QCOMPARE(rig.count(debts), 0);
        } else {
            QVERIFY(total.value());
            QCOMPARE(rig.lastQuery(debts), (QList<QPair<QString, QString>>{{u"currency_id"_s, sent}}));
        }
    }

    // Shop information that names the currency the shop list named asks for the total once.
    void theTotalIsAskedOnceWhenTheInfoAgrees() {
        debtorstest::Rig rig;
        rig.shopInfo(3, Json{{"id", 3}, {"currency_id", 1}});
        rig.selectShop();
        const Subscription keepInfo = rig.container().listen(currentShopInfoProvider, [] {});
        // The total is already being listened to when the settings arrive, so a second request
        // would be sent if their arrival alone, with currency 1 unchanged, were enough to reload
        // it.
        const Subscription keepTotal = rig.container().listen(shopDebtTotalProvider, [] {});
        QVERIFY(rig.tc->runUntil([&] { return !rig.container().read(currentShopInfoProvider).isLoading(); }));
        QVERIFY(rig.tc->waitForSettled(shopDebtTotalProvider).hasValue());
        QCOMPARE(rig.count(u"api/mobile/shops/3/debts"_s), 1);
    }

    void theDirectoryFollowsTheFolderOnly() {
        debtorstest::Rig rig;
        rig.selectShop();
        ProviderContainer& c = rig.container();
        const QString directory = u"api/mobile/shops/3/clients-directory"_s;
        const Subscription keep = c.listen(debtorsDirectoryProvider, [] {});
        QVERIFY(rig.tc->runUntil([&] { return !c.read(debtorsDirectoryProvider).isLoading(); }));
        QCOMPARE(rig.count(directory), 1);
        c.notifier(debtorsQueryProvider).setSearch(u"Ali"_s);
        c.notifier(debtorsQueryProvider).setPage(2);
        c.notifier(debtorsQueryProvider).update([](DebtorsQuery q) {
            q.dueDebts = true;
            return q;
        });
        // Lets any reload set off by the three changes reach the service before the count is read;
        // without this wait a wrong extra request could go unnoticed.
        rig.tc->settle();
        QCOMPARE(rig.count(directory), 1);
        c.notifier(debtorsQueryProvider).setFolder(7);
        QVERIFY(rig.tc->runUntil([&] { return !c.read(debtorsDirectoryProvider).isLoading(); }));
        QCOMPARE(rig.count(directory), 2);
        QCOMPARE(rig.lastQuery(directory), (QList<QPair<QString, QString>>{{u"folder_id"_s, u"7"_s}}));
    }

    void foldersListBySortOrder() {
        debtorstest::Rig rig;
        // Folder 10 has no sort_order and comes first, and folder 11 gives its own as text, which
        // is read as the number 1. The reply lists them as 12, 10, 11, so the order has to come
        // from the sort.
        rig.service.reply("GET", u"api/mobile/shops/3/client-folders"_s,
                          Reply::json(200, Json::parse(R"({"data": [{"id": 12, "sort_order": 2}, {"id": 10},)"
                                                       R"({"id": 11, "sort_order": "1"}]})")));
        rig.selectShop();
        const AsyncValue<QList<ClientFolder>> folders = rig.tc->waitForSettled(clientFoldersProvider);
        QVERIFY(folders.hasValue());
        QList<qint64> ids;
        for (const ClientFolder& f : folders.value()) ids.push_back(f.id);
        QCOMPARE(ids, (QList<qint64>{10, 11, 12}));
    }

    // A bad answer fails the load; the rows loaded before stay in view.
    void aBadAnswerKeepsTheLoadedRows() {
        debtorstest::Rig rig;
        const QString list = u"api/mobile/shops/3/shop-clients"_s;
        // The second answer has one good row and one that is no object. A single bad row fails the
        // whole answer instead of being skipped.
        rig.service.sequence("GET", list,
                             {Reply::json(200, Json{{"data", {debtorstest::debtorRow(1), debtorstest::debtorRow(2)}}}),
                              Reply::json(200, Json{{"data", {debtorstest::debtorRow(1), "x"}}})});
        rig.selectShop();
        QCOMPARE(rig.tc->waitForSettled(debtorsProvider).value().data.size(), 2);
        rig.container().invalidate(debtorsProvider);
        const AsyncValue<Paged<Debtor>> failed = rig.tc->waitForSettled(debtorsProvider);
        QVERIFY(failed.hasError());
        QCOMPARE(failed.error().kind, ApiFailureKind::unknown);
        // Error and value are present together, so a reader that checks only hasValue() would take
        // the old rows for a fresh answer.
        QVERIFY(failed.hasValue());
        QCOMPARE(idsOf(failed.value().data), (QList<qint64>{1, 2}));
    }

    void invalidatingTheDebtorListsReloadsItsFourLoaders() {
        debtorstest::Rig rig;
        rig.selectShop();
        ProviderContainer& c = rig.container();
        const HomeWatch watch(c);
        QVERIFY(rig.tc->runUntil([&] { return homeLoaded(c); }));
        // Requests still under way from the first load have to finish before the record is
        // cleared, or they would be counted as part of the reload.
        rig.tc->settle();
        rig.service.clearRequests();

        invalidateDebtorLists(c);
        QVERIFY(rig.tc->runUntil([&] { return homeLoaded(c); }));
        rig.tc->settle();
        const QString three = u"api/mobile/shops/3/"_s;
        for (const char* tail : {"shop-clients", "clients-directory", "debts", "client-folders"})
            QCOMPARE(rig.count(three + QLatin1String(tail)), 1);
        // The sum matters as well as the counts for each path: four in total means that neither
        // the shop list nor the shop's settings were asked for again.
        QCOMPARE(rig.service.requests().size(), 4);
    }
};

BEXLORA_TEST(DebtorsStateTest)
#include "debtors_controller_test.moc"
