/*
 * Checks the debtors list, the directory, the clients' search and the folder routes by asking them
 * over HTTP and comparing the JSON answers. Each test builds its own LedgerRig, plants clients and
 * entries straight into that rig's ledger, and only then sends the requests that must see them.
 * The rig's world already holds clients of the same shop, so a test either counts them in its
 * expected figures or narrows its query to the planted names. Sums are planted in whole units,
 * kept in hundredths and read back as text with two decimals.
 */
#include "devserver/demo/debtors.h"

#include "devserver/demo/demo_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {

// Keeps the order of the answer, since the tests compare order as well as membership. The paged
// list and the directory both carry their rows under "data", so one reader serves both.
QStringList debtorNames(const DemoAnswer& a) {
    QStringList names;
    for (const Json& row : a.body["data"]) names.push_back(QString::fromStdString(row["name"].get<std::string>()));
    return names;
}

// Six clients whose balances and due dates each filter tells apart, and a folder of two.
struct PlantedDebtors {
    // What the filters see, in so'm: Anvar owes 50 000, Botir 150 000, Chori 700 000 - 200 000 =
    // 500 000, Dono 600 000, Farid nothing, and Eson has paid 20 000 too much. Last actions run
    // from Farid, 2 days ago, through Eson 4, Dono 6, Chori 7 and Botir 9 to Anvar 10. Changing
    // one sum or day can move a client in several rows of filtersNarrowTheList_data at once.
    explicit PlantedDebtors(LedgerRig& rig) {
        // Created Anvar last: the newest client; the latest action is Farid's.
        const qint64 anvar = rig.plantClient(u"Sinov Anvar"_s, u"+998901112201"_s, 30);
        rig.plantEntry(anvar, true, 50'000, 10);
        const qint64 botir = rig.plantClient(u"Sinov Botir"_s, u"+998901112202"_s, 31);
        // Has a due date, but five days ahead, so the due debts filter must leave this client out.
        rig.plantEntry(botir, true, 150'000, 9, 5);
        const qint64 chori = rig.plantClient(u"Sinov Chori"_s, u"+998901112203"_s, 32);
        rig.plantEntry(chori, true, 700'000, 8);
        rig.plantEntry(chori, false, 200'000, 7);
        const qint64 dono = rig.plantClient(u"Sinov Dono"_s, u"+998901112204"_s, 33);
        // Due yesterday and still unpaid: the one planted client that due_debts finds.
        rig.plantEntry(dono, true, 600'000, 6, -1);
        const qint64 eson = rig.plantClient(u"Sinov Eson"_s, u"+998901112205"_s, 34);
        rig.plantEntry(eson, true, 1'000'000, 11, -3, true);  // cancelled: neither owed nor overdue
        rig.plantEntry(eson, true, 100'000, 5);
        rig.plantEntry(eson, false, 120'000, 4);
        const qint64 farid = rig.plantClient(u"Sinov Farid"_s, u"+998901112206"_s, 35);
        rig.plantEntry(farid, true, 300'000, 3, -2);  // overdue once, paid since
        rig.plantEntry(farid, false, 300'000, 2);

        // The folder goes straight into the ledger's data, so it has to take its id from the
        // ledger's own counter and move that counter on. Its two members lie apart in both the
        // debt and the last action orders, which lets the folder rows show order as well as
        // membership.
        devserver::DemoLedgerData& d = rig.world->ledger.change();
        devserver::DemoFolder f;
        f.id = d.nextFolderId++;
        f.shopId = LedgerRig::shopId;
        f.name = u"Sinov papka"_s;
        f.clients = {anvar, chori};
        d.folders[f.id] = f;
        folder = f.id;
    }
    // Id of the planted folder, put into the queries in place of %1.
    qint64 folder = 0;
};

}  // namespace

class DemoDebtorsTest : public QObject {
    Q_OBJECT
private slots:
    // Every client of the shop stands on exactly one page, the latest action first.
    void pagesWalkTheShopOnce() {
        LedgerRig rig;
        QSet<qint64> shop;
        for (const auto& [id, c] : rig.world->ledger.data().clients)
            if (c.shopId == LedgerRig::shopId) shop.insert(id);
        QVERIFY(shop.size() > 20);

        const int perPage = 7;
        // Rounds up: 21 clients make (21 + 6) / 7 = 3 pages, and 22 make 4, the last of them
        // holding a single row.
        const qsizetype lastPage = (shop.size() + perPage - 1) / perPage;
        QSet<qint64> seen;
        QString previous;
        // Goes one page past the end on purpose: that page must still answer 200 with the right
        // totals and its own number, only without rows.
        for (int page = 1; page <= lastPage + 1; ++page) {
            const DemoAnswer a = rig.get(u"api/mobile/shops/1/shop-clients?per_page=7&page="_s + QString::number(page));
            QCOMPARE(a.status, 200);
            const Json& p = a.body["paginator"];
            QCOMPARE(p["total"].get<qsizetype>(), shop.size());
            QCOMPARE(p["last_page"].get<qsizetype>(), lastPage);
            QCOMPARE(p["current_page"].get<int>(), page);
            const std::size_t expected = page < lastPage    ? perPage
                                         : page == lastPage ? shop.size() - (lastPage - 1) * perPage
                                                            : 0;
            QCOMPARE(a.body["data"].size(), expected);
            for (const Json& row : a.body["data"]) {
                const qint64 id = row["id"].get<qint64>();
                QVERIFY2(!seen.contains(id), qPrintable(QString::number(id)));
                seen.insert(id);
                // The same text form throughout, so that text order is time order.
                const QString at = QString::fromStdString(row["date"].get<std::string>());
                // Equal times are allowed, as two clients may have acted in the same second. The
                // previous time is carried across pages, so the step from one page to the next is
                // checked too.
                if (!previous.isEmpty()) QVERIFY2(at <= previous, qPrintable(at + u" after "_s + previous));
                previous = at;
            }
        }
        QCOMPARE(seen, shop);
    }

    void filtersNarrowTheList_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        const auto names = [](const char* list) { return QString::fromUtf8(list).split(u',', Qt::SkipEmptyParts); };
        QTest::newRow("by last action") << u""_s << names("Farid,Eson,Dono,Chori,Botir,Anvar");
        // The program sends the bounds of a debt negated: 100 000 to 500 000.
        QTest::newRow("debt between") << u"&from_amount=-100000&to_amount=-500000"_s << names("Chori,Botir");
        // Both bounds are inclusive: Chori owes exactly 500 000 and passes here as the lower bound
        // and in the row above as the upper one.
        QTest::newRow("debt of at least") << u"&from_amount=-500000"_s << names("Dono,Chori");
        QTest::newRow("due debts") << u"&due_debts=1"_s << names("Dono");
        QTest::newRow("overpayment") << u"&overpayment=1"_s << names("Eson");
        QTest::newRow("folder") << u"&folder_id=%1"_s << names("Chori,Anvar");
        QTest::newRow("folder and bound") << u"&folder_id=%1&from_amount=-100000"_s << names("Chori");
        QTest::newRow("phone digits") << u"&search=111%2022%2004"_s << names("Dono");
        // Clients who owe nothing come after the debtors in both debt orders. Farid, who is even,
        // stands before Eson, who has overpaid, whichever way the debts run.
        QTest::newRow("big debtors") << u"&big_debtors=1"_s << names("Dono,Chori,Botir,Anvar,Farid,Eson");
        QTest::newRow("little debtors") << u"&little_debtors=1"_s << names("Anvar,Botir,Chori,Dono,Farid,Eson");
        QTest::newRow("new debtors") << u"&new_debtors=1"_s << names("Anvar,Botir,Chori,Dono,Eson,Farid");
        QTest::newRow("old debtors") << u"&old_debtors=1"_s << names("Farid,Eson,Dono,Chori,Botir,Anvar");
    }
    void filtersNarrowTheList() {
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        LedgerRig rig;
        const PlantedDebtors planted(rig);
        QString path = u"api/mobile/shops/1/shop-clients?page=1"_s + query;
        // Only the folder rows carry %1. Calling arg() on the phone row would take the %20 of its
        // encoded spaces for a place marker and spoil the search.
        if (path.contains(u"%1"_s)) path = path.arg(planted.folder);
        // Without this search the shop's other clients would appear among the planted six. The
        // phone row brings its own search and is left alone.
        if (!path.contains(u"search="_s)) path += u"&search=Sinov"_s;
        const DemoAnswer a = rig.get(path);
        QCOMPARE(a.status, 200);
        QStringList expected;
        for (const QString& n : names) expected.push_back(u"Sinov "_s + n);
        QCOMPARE(debtorNames(a), expected);
        QCOMPARE(a.body["paginator"]["total"].get<qsizetype>(), expected.size());
    }

    // The row's figures follow the ledger: the balance in hundredths, overdue days, balances
    // per currency only when asked for.
    void aRowTellsTheClientsState() {
        LedgerRig rig;
        const qint64 id = rig.plantClient(u"Sinov Zafarbek"_s, u"+998901112209"_s);
        // Due four days ago and only partly repaid two days ago, so it stays overdue and counts
        // four days from its due date, not from the day it was made.
        rig.plantEntry(id, true, 600'000, 6, -4);
        rig.plantEntry(id, false, 150'000, 2);
        rig.plantEntry(id, true, 25, 1, {}, false, 2);
        const DemoAnswer plain = rig.get(u"api/mobile/shops/1/shop-clients?search=Zafarbek"_s);
        QCOMPARE(plain.body["data"].size(), std::size_t(1));
        const Json& row = plain.body["data"][0];
        // 600 000 - 150 000 = 450 000 owed, shown as a negative balance. The 25 dollars planted
        // above must not leak into this figure; they show only in the second of the balances.
        QCOMPARE(row["balance"].get<std::string>(), std::string("-450000.00"));
        QCOMPARE(row["currency_code"].get<std::string>(), std::string("UZS"));
        QCOMPARE(row["has_overdue_debt"].get<bool>(), true);
        QCOMPARE(row["overdue_days"].get<int>(), 4);
        QVERIFY(!row.contains("balances"));
        const DemoAnswer withBalances =
            rig.get(u"api/mobile/shops/1/shop-clients?search=Zafarbek&include_balances=true"_s);
        const Json& balances = withBalances.body["data"][0]["balances"];
        QCOMPARE(balances.size(), std::size_t(2));
        QCOMPARE(balances[1]["currency_code"].get<std::string>(), std::string("USD"));
        QCOMPARE(balances[1]["balance"].get<std::string>(), std::string("-25.00"));
    }

    // The clients list names every currency's balance only when asked for it.
    void theClientsListGivesBalancesWhenAsked() {
        LedgerRig rig;
        const qint64 id = rig.plantClient(u"Sinov Zafarbek"_s, u"+998901112209"_s);
        rig.plantEntry(id, true, 25, 1, {}, false, 2);
        const DemoAnswer plain = rig.get(u"api/mobile/clients/search?shop_id=1&search=Zafarbek"_s);
        QCOMPARE(plain.body["data"].size(), std::size_t(1));
        QVERIFY(!plain.body["data"][0].contains("balances"));
        const DemoAnswer asked =
            rig.get(u"api/mobile/clients/search?shop_id=1&search=Zafarbek&include_balances=true"_s);
        const Json& row = asked.body["data"][0];
        // The only debt is in dollars, so the main balance stays at zero while the list of
        // balances still names both currencies.
        QCOMPARE(row["balance"].get<std::string>(), std::string("0.00"));
        QCOMPARE(row["balances"].size(), std::size_t(2));
        QCOMPARE(row["balances"][1]["currency_code"].get<std::string>(), std::string("USD"));
        QCOMPARE(row["balances"][1]["balance"].get<std::string>(), std::string("-25.00"));
    }

    // The directory holds the whole shop (or folder) by name; the total is the shop's debt.
    void theDirectoryAndTheTotalCoverTheWholeShop() {
        LedgerRig rig;
        const PlantedDebtors planted(rig);
        qsizetype clients = 0;
        qint64 owed = 0;
        for (const auto& [id, c] : rig.world->ledger.data().clients) {
            if (c.shopId != LedgerRig::shopId) continue;
            ++clients;
            // An overpaid client adds nothing instead of lowering the total: Eson, 20 000 ahead,
            // counts as 0 and not as -20 000.
            owed += std::max<qint64>(0, -rig.world->ledger.totals(id).byCurrency.value(1).balance());
        }
        const DemoAnswer all = rig.get(u"api/mobile/shops/1/clients-directory"_s);
        QCOMPARE(all.body["total"].get<qsizetype>(), clients);
        QCOMPARE(all.body["data"].size(), std::size_t(clients));
        QStringList names = debtorNames(all);
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(names, sorted);
        const DemoAnswer folder =
            rig.get(u"api/mobile/shops/1/clients-directory?folder_id="_s + QString::number(planted.folder));
        // By name Anvar comes before Chori, the reverse of what the same folder gives in the
        // debtors list, where Chori acted later.
        QCOMPARE(debtorNames(folder), QStringList({u"Sinov Anvar"_s, u"Sinov Chori"_s}));
        const DemoAnswer total = rig.get(u"api/mobile/shops/1/debts?currency_id=1"_s);
        // Builds the expected text from hundredths, with the remainder padded to two digits: 10
        // 005 becomes "100.05", where without the padding it would read "100.5".
        QCOMPARE(QString::fromStdString(total.body["total_amount"].get<std::string>()),
                 QString::number(owed / 100) + u'.' + QString::number(owed % 100).rightJustified(2, u'0'));
        QCOMPARE(total.body["currency_code"].get<std::string>(), std::string("UZS"));
    }

    // Folder writes change what the folder lists and counts.
    void foldersKeepTheirMembers() {
        LedgerRig rig;
        const PlantedDebtors planted(rig);
        const QString base = u"api/mobile/shops/1/client-folders"_s;
        QCOMPARE(rig.send("POST", base, Json{{"name", " Yangi "}, {"icon", "⭐"}}).status, 201);
        // Must clash with the folder made just above although the letter case differs and that
        // name was sent with spaces around it, so names are compared trimmed and without regard to
        // case.
        QCOMPARE(rig.send("POST", base, Json{{"name", "yangi"}}).status, 422);
        QCOMPARE(rig.send("POST", base, Json{{"name", "Rangli"}, {"color", "red"}}).status, 422);
        Json list = rig.get(base).body["data"];
        // A new folder is expected at the end of the list, after the planted one.
        const Json created = list.back();
        QCOMPARE(created["name"].get<std::string>(), std::string("Yangi"));
        const QString clients = base + u'/' + QString::number(created["id"].get<qint64>()) + u"/clients"_s;
        const qint64 chori =
            rig.get(u"api/mobile/shops/1/shop-clients?search=Chori"_s).body["data"][0]["id"].get<qint64>();
        QCOMPARE(rig.send("POST", clients, Json{{"client_ids", {chori}}}).status, 200);
        // An id that belongs to no client is refused.
        QCOMPARE(rig.send("POST", clients, Json{{"client_ids", {999999}}}).status, 422);
        const DemoAnswer of = rig.get(base + u"/client/"_s + QString::number(chori));
        // Compared as text, so the order of the ids counts too: the planted folder first, then the
        // new one.
        QCOMPARE(of.body["data"].dump(), Json::array({planted.folder, created["id"]}).dump());
        QCOMPARE(rig.send("DELETE", clients, Json{{"client_ids", {chori}}}).status, 200);
        QCOMPARE(rig.get(base).body["data"].back()["clients_count"].get<int>(), 0);
        // Reordering puts the new folder first.
        Json order = Json::array({created["id"]});
        // Names only one of the folders, so the route has to accept a partial order and put the
        // named folder ahead of the rest.
        QCOMPARE(rig.send("POST", base + u"/reorder"_s, Json{{"folder_ids", order}}).status, 200);
        QCOMPARE(rig.get(base).body["data"][0]["id"].get<qint64>(), created["id"].get<qint64>());
    }
};

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
BEXLORA_TEST(DemoDebtorsTest)
#include "debtors_test.moc"
