/*
 * Drives the suppliers repository against a scripted service and checks both directions: what each
 * call puts on the wire and what it makes of the answer. A test builds a Rig, signs in, registers
 * a reply for a method and path, runs a repository call to its end through rig.run, then looks at
 * the result or at the last request the service recorded. The reply has to be registered before
 * the call runs. Tables in the _data slots feed the slots of the same name, once per row, and each
 * run builds its own Rig, so recorded requests don't carry over between rows. Expected queries and
 * bodies are compared as exact text, so the order of keys matters too.
 */
#include "features/suppliers/data/suppliers_repository.h"

#include "features/suppliers/suppliers_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <functional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierstest::Reply;
using supplierstest::Rig;

namespace {
// A route template rather than a finished path: the service matches it for a shop and keeps the
// matched piece under "shop", which listQuery reads back. Most other tests use the finished path
// with the shop already filled in.
const QString repoListRoute = u"api/mobile/shops/{shop}/suppliers"_s;
using RepoCall = std::function<void(Rig&)>;
}  // namespace

// QFETCH and addColumn keep values by their meta type, so a std::function and the order outcome
// must be declared to it first. The macro specialises a Qt template and therefore has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(RepoCall)
Q_DECLARE_METATYPE(OrderKirimStart)

class SuppliersRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // The column types and names here must match the QFETCH lines of listQuery exactly, as Qt
    // checks them at run time and not when compiling. "sent" lists the query items in the order
    // they are expected.
    void listQuery_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("search");
        QTest::addColumn<qint64>("currencyId");  // 0: none
        QTest::addColumn<bool>("includeBalances");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<QString>("sort");  // empty: none
        QTest::addColumn<QStringList>("sent");
        // Page and per_page are expected even in the plainest call, while an empty search, no
        // currency, balances not asked for and no sort leave no key behind at all.
        QTest::newRow("bare") << 2 << QString() << 0LL << false << 15 << QString()
                              << QStringList{u"page=2"_s, u"per_page=15"_s};
        QTest::newRow("sorted with balances")
            << 1 << QString() << 0LL << true << 15 << u"total_amount_desc"_s
            << QStringList{u"page=1"_s, u"per_page=15"_s, u"sort=total_amount_desc"_s, u"include_balances=true"_s};
        // Search and currency follow the paging pair, and the search text is expected with its
        // plain space, not in a percent-encoded form.
        QTest::newRow("the goods-receipt picker")
            << 1 << u"Ali 90"_s << 2LL << false << 30 << QString()
            << QStringList{u"page=1"_s, u"per_page=30"_s, u"search=Ali 90"_s, u"currency_id=2"_s};
    }
    // The table can't hold an optional in its plain columns, so 0 and the empty text stand for
    // "none" and are turned into nullopt on the way into the call. A row with currencyId 2 passes
    // 2; a row with 0 passes no currency, so no currency_id may appear in the query.
    void listQuery() {
        QFETCH(int, page);
        QFETCH(QString, search);
        QFETCH(qint64, currencyId);
        QFETCH(bool, includeBalances);
        QFETCH(int, perPage);
        QFETCH(QString, sort);
        QFETCH(QStringList, sent);
        supplierstest::Rig rig;
        rig.signIn();
        // The braces matter: three levels after "data" make a list with one object, [{"id":4}],
        // which is the shape the list reader accepts.
        rig.service.reply("GET", repoListRoute, Reply::json(200, Json{{"data", {{{"id", 4}}}}}));
        const auto result =
            rig.run(rig.repository().list({.page = page,
                                           .search = search,
                                           .shopId = 3,
                                           .currencyId = currencyId ? std::optional<qint64>(currencyId) : std::nullopt,
                                           .includeBalances = includeBalances,
                                           .perPage = perPage,
                                           .sort = sort.isEmpty() ? std::nullopt : std::optional<QString>(sort)}));
        QCOMPARE(result->data().data.first().id, 4);
        // Shop 3 travels in the path and not in the query, so it is checked through the matched
        // route piece, which is text.
        QCOMPARE(rig.service.lastRequest("GET", repoListRoute)->params.value(u"shop"_s), u"3"_s);
        QCOMPARE(rig.queryOf("GET", repoListRoute), sent);
    }

    // The demo's list is read by the same reader: balances as decimal texts, per currency.
    void theDemoListReads() {
        // The flag picks the demo data, so no reply is scripted in this test.
        supplierstest::Rig rig(true);
        rig.signIn();
        const auto page = rig.run(rig.repository().list(
            {.search = u"baraka"_s, .shopId = 1, .currencyId = 2, .includeBalances = true, .perPage = 30}));
        QVERIFY(page && page->isSuccess());
        // The search and the currency together must narrow the demo list to one supplier,
        // otherwise first() below could be another one.
        QCOMPARE(page->data().paginator.total, 1);
        const SupplierListItem& s = page->data().data.first();
        QCOMPARE(s.name, u"Baraka Savdo"_s);
        // The total is in the currency asked for: currency 2 gives -300 with the code USD. The
        // balances still hold both currencies, with UZS first, so the currency filter doesn't cut
        // them down.
        QCOMPARE(s.totalAmount, -300.0);
        QCOMPARE(s.currencyCode, u"USD"_s);
        QVERIFY(s.balances && s.balances->size() == 2);
        QCOMPARE(s.balances->first(), (SupplierCurrencyBalance{u"UZS"_s, -1250000}));
    }

    void anUnreadableListFailsAsAnUnknownFailure() {
        supplierstest::Rig rig;
        rig.signIn();
        // One brace level fewer than in listQuery turns "data" into the object {"id":4} instead of
        // a list. The status is still 200, so the failure has to come from reading the body.
        rig.service.reply("GET", repoListRoute, Reply::json(200, Json{{"data", {{"id", 4}}}}));
        const auto result = rig.run(rig.repository().list({.shopId = 3}));
        QVERIFY(result->isFailure());
        QCOMPARE(result->failure().kind, ApiFailureKind::unknown);
    }

    // Both answers carry the same key inside and outside "data" with different values, so reading
    // from the wrong level shows up as a wrong value rather than passing by chance. For the
    // detail, "Anvar" inside must win over "outside".
    void detailAndHistory() {
        supplierstest::Rig rig;
        rig.signIn();
        rig.service.reply("GET", u"api/mobile/shops/{shop}/suppliers/{id}"_s,
                          Reply::json(200, Json{{"data", {{"id", 7}, {"name", "Anvar"}}}, {"name", "outside"}}));
        rig.service.reply("GET", u"api/mobile/shops/{shop}/supplier-transactions/history"_s,
                          Reply::json(200, Json{{"balance", 5}, {"data", {{"balance", 1}}}}));
        const auto detail = rig.run(rig.repository().detail(3, 7));
        QCOMPARE(detail->data().name, u"Anvar"_s);
        // The history is the whole body, not its "data".
        const auto history = rig.run(rig.repository().history(3, 7, 2, true));
        QCOMPARE(history->data().balance, 5.0);
    }

    // Each call: its method, path, query and JSON body, as the service receives them.
    void everyCallSends_data() {
        // The call itself is a column: each row stores a function that takes the Rig, since the
        // Rig it will run on doesn't exist until everyCallSends builds it for that row.
        QTest::addColumn<RepoCall>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("body");
        const QString s = u"api/mobile/shops/3/"_s;
        const QString tx = s + u"supplier-transactions/"_s;
        // The parameter types do the conversion: a lambda becomes a RepoCall and a literal a
        // QByteArray or QString before being streamed, as the stream operator needs the exact
        // column type. A {} for query or body becomes a null QString, which compares equal to an
        // empty one, so it means "nothing sent".
        auto row = [](const char* name, RepoCall call, QByteArray method, QString path, QString query, QString body) {
            QTest::newRow(name) << call << method << path << query << body;
        };
        row("detail", [](Rig& r) { (void)r.run(r.repository().detail(3, 7)); }, "GET", s + u"suppliers/7"_s, {}, {});
        // An empty address drops its key. The phone of add is different: the next row shows it
        // sent as "" when empty.
        row(
            "add without an address", [](Rig& r) { (void)r.run(r.repository().add(3, u"Ali"_s, u"+998"_s, u""_s)); },
            "POST", s + u"suppliers"_s, {}, uR"({"name":"Ali","phone_number":"+998"})"_s);
        row(
            "add with an address", [](Rig& r) { (void)r.run(r.repository().add(3, u"Ali"_s, u""_s, u"Chorsu"_s)); },
            "POST", s + u"suppliers"_s, {}, uR"({"name":"Ali","phone_number":"","address":"Chorsu"})"_s);
        // Same path as add, but here an empty phone is left out instead of being sent as "".
        row(
            "quick create without a phone", [](Rig& r) { (void)r.run(r.repository().quickCreate(3, u"Ali"_s, u""_s)); },
            "POST", s + u"suppliers"_s, {}, uR"({"name":"Ali"})"_s);
        row(
            "add from a shop", [](Rig& r) { (void)r.run(r.repository().addFromShop(3, 12)); }, "POST",
            s + u"suppliers/from-shop"_s, {}, uR"({"source_shop_id":12})"_s);
        // The coordinates must keep their digits without padding or rounding: 41.3 stays "41.3"
        // and 69.25 stays "69.25".
        row("discover", [](Rig& r) { (void)r.run(r.repository().discover(3, 41.3, 69.25)); }, "GET",
            s + u"suppliers/discover"_s, u"latitude=41.3&longitude=69.25"_s, {});
        // Clearing wins over a currency given at the same time: preferredCurrencyId is 3, yet null
        // is sent. The unset phone is also sent as an explicit null, whereas the unset address is
        // left out.
        row(
            "update clearing the currency",
            [](Rig& r) {
                (void)r.run(r.repository().update(3, 7,
                                                  {.name = u"Ali"_s,
                                                   .clearPreferredCurrency = true,
                                                   .preferredCurrencyId = 3,
                                                   .showMultiBalance = true}));
            },
            "PUT", s + u"suppliers/7"_s, {},
            uR"({"name":"Ali","phone_number":null,"preferred_currency_id":null,"show_multi_balance":true})"_s);
        // Without the clearing flag the id goes out as a number, and the multi-balance setting,
        // not given here, has no key.
        row(
            "update with a currency",
            [](Rig& r) {
                (void)r.run(r.repository().update(
                    3, 7,
                    {.name = u"Ali"_s, .phoneNumber = u"90"_s, .address = u"Chorsu"_s, .preferredCurrencyId = 3}));
            },
            "PUT", s + u"suppliers/7"_s, {},
            uR"({"name":"Ali","phone_number":"90","address":"Chorsu","preferred_currency_id":3})"_s);
        row(
            "delete excluding from statistics", [](Rig& r) { (void)r.run(r.repository().remove(3, 7, true)); },
            "DELETE", s + u"suppliers/7"_s, {}, uR"({"exclude_from_statistics":true})"_s);
        // With the flag off the body is an empty object, not an empty body, and the key is left
        // out rather than sent as false.
        row(
            "delete", [](Rig& r) { (void)r.run(r.repository().remove(3, 7, false)); }, "DELETE", s + u"suppliers/7"_s,
            {}, u"{}"_s);
        // nullopt means "leave this setting alone" and gives no key, while false is a real value
        // and must be sent. Mixing the two up would change a setting the user didn't touch.
        row(
            "auto-accept",
            [](Rig& r) { (void)r.run(r.repository().updateAutoAcceptSettings(3, 7, std::nullopt, false)); }, "PATCH",
            s + u"suppliers/7/auto-accept-settings"_s, {}, uR"({"auto_accept_repayments":false})"_s);
        row(
            "notifications", [](Rig& r) { (void)r.run(r.repository().updateNotificationSettings(3, 7, true, false)); },
            "PATCH", s + u"suppliers/7/notification-settings"_s, {}, uR"({"sms_setting":true,"push_setting":false})"_s);
        row("mark seen", [](Rig& r) { (void)r.run(r.repository().markTransactionsSeen(3, 7)); }, "POST",
            s + u"suppliers/7/mark-transactions-seen"_s, {}, {});
        // The last argument picks the final path segment, accept or reject, and neither request
        // has a body. 5 is the request's id, 7 the supplier's.
        row("accept a request", [](Rig& r) { (void)r.run(r.repository().answerEntryRequest(3, 7, 5, true)); }, "POST",
            s + u"suppliers/7/entry-requests/5/accept"_s, {}, {});
        row("reject a request", [](Rig& r) { (void)r.run(r.repository().answerEntryRequest(3, 7, 5, false)); }, "POST",
            s + u"suppliers/7/entry-requests/5/reject"_s, {}, {});
        row("catalog", [](Rig& r) { (void)r.run(r.repository().catalog(3, 7)); }, "GET", s + u"suppliers/7/catalog"_s,
            {}, {});
        // With the last argument false nothing about cancelled records is put in the query;
        // group_sales=1 is there without the caller asking for it.
        row("history without cancelled", [](Rig& r) { (void)r.run(r.repository().history(3, 7, 2, false)); }, "GET",
            tx + u"history"_s, u"supplier_id=7&currency_id=2&group_sales=1"_s, {});
        row("summary", [](Rig& r) { (void)r.run(r.repository().summary(3, 7, 2)); }, "GET", tx + u"summary"_s,
            u"supplier_id=7&currency_id=2"_s, {});
        row("record", [](Rig& r) { (void)r.run(r.repository().transactionDetail(3, 40)); }, "GET", tx + u"40"_s, {},
            {});
        // The fields are handed over as ready JSON and must arrive unchanged, in the same key
        // order and with the amount still as text.
        row(
            "edit a record",
            [](Rig& r) {
                (void)r.run(
                    r.repository().updateTransaction(3, 40, Json{{"business_date", "2025-03-05"}, {"amount", "10"}}));
            },
            "PATCH", tx + u"40"_s, {}, uR"({"business_date":"2025-03-05","amount":"10"})"_s);
        // sold_lock_aware goes with both forms of delete, but cancel_linked_invoice appears when
        // it is true and is otherwise left out.
        row(
            "delete a record", [](Rig& r) { (void)r.run(r.repository().deleteTransaction(3, 40, false)); }, "DELETE",
            tx + u"40"_s, {}, uR"({"sold_lock_aware":true})"_s);
        row(
            "delete a record and its receipt",
            [](Rig& r) { (void)r.run(r.repository().deleteTransaction(3, 40, true)); }, "DELETE", tx + u"40"_s, {},
            uR"({"cancel_linked_invoice":true,"sold_lock_aware":true})"_s);
        // Unlike delete, cancel sends cancel_linked_invoice even when it is false.
        row(
            "cancel a record", [](Rig& r) { (void)r.run(r.repository().cancelTransaction(3, 40, false)); }, "POST",
            tx + u"40/cancel"_s, {}, uR"({"cancel_linked_invoice":false,"sold_lock_aware":true})"_s);
        // Ids and amounts go out as text here, and a whole amount keeps one decimal: 1500 becomes
        // "1500.0". A voiceId of 0 counts as no voice note and is dropped. The payment method is
        // given but must not be sent for an income.
        row(
            "income",
            [](Rig& r) {
                (void)r.run(r.repository().addIncome(3, {.supplierId = 7,
                                                         .currencyId = 1,
                                                         .amount = 1500,
                                                         .description = u"Un"_s,
                                                         .imageId = 9,
                                                         .voiceId = 0,
                                                         .paymentMethod = u"naqd"_s}));
            },
            "POST", tx + u"income"_s, {},
            uR"({"supplier_id":"7","currency_id":"1","amount":"1500.0","description":"Un","image_id":"9"})"_s);
        // The same input type as for income, but an expense does send payment_method. The imageId
        // of 0 and the missing description leave no keys.
        row(
            "expense",
            [](Rig& r) {
                (void)r.run(r.repository().addExpense(
                    3, {.supplierId = 7, .currencyId = 1, .amount = 250.5, .imageId = 0, .paymentMethod = u"naqd"_s}));
            },
            "POST", tx + u"expense"_s, {},
            uR"({"supplier_id":"7","currency_id":"1","amount":"250.5","payment_method":"naqd"})"_s);
        row(
            "expense with a voice note",
            [](Rig& r) {
                (void)r.run(
                    r.repository().addExpense(3, {.supplierId = 7, .currencyId = 1, .amount = 2, .voiceId = 4}));
            },
            "POST", tx + u"expense"_s, {}, uR"({"supplier_id":"7","currency_id":"1","amount":"2.0","voice_id":"4"})"_s);
        // The quick form sends numbers where addIncome sends text, puts the amount before the
        // currency and drops an empty description. Its last argument chooses the path: true for
        // income, false for expense.
        row(
            "quick income", [](Rig& r) { (void)r.run(r.repository().quickTransaction(3, 7, 1, 1500, u""_s, true)); },
            "POST", tx + u"income"_s, {}, uR"({"supplier_id":7,"amount":1500.0,"currency_id":1})"_s);
        row(
            "quick expense",
            [](Rig& r) { (void)r.run(r.repository().quickTransaction(3, 7, 1, 2.5, u"Pul"_s, false)); }, "POST",
            tx + u"expense"_s, {}, uR"({"supplier_id":7,"amount":2.5,"currency_id":1,"description":"Pul"})"_s);
        // The trailing slash is part of the expected path, so trimming it while joining paths
        // would break this row.
        row(
            "sync keeps its slash", [](Rig& r) { (void)r.run(r.repository().sync(3, 7)); }, "POST", tx + u"sync/"_s, {},
            uR"({"supplier_id":7})"_s);
        row(
            "cash register switch", [](Rig& r) { (void)r.run(r.repository().setKassaSyncSupplierChiqim(3, false)); },
            "PATCH", s + u"kassa-sync"_s, {}, uR"({"supplier_chiqim_enabled":false})"_s);
        // Two rules in one row: a note of nothing but spaces is left out, and a whole quantity is
        // written as 1, not 1.0, while 2.5 keeps its fraction.
        row(
            "order with a blank note",
            [](Rig& r) {
                // The 41 seconds are there on purpose: the delivery time is sent to the minute, so
                // 09:07:41 must become "09:07:00".
                const QDateTime at(QDate(2025, 3, 5), QTime(9, 7, 41));
                (void)r.run(r.repository().createOrder(3, 7, {{11, 2.5}, {12, 1}}, u"  "_s, at));
            },
            "POST", s + u"user-orders"_s, {},
            uR"({"supplier_id":7,"delivery_at":"2025-03-05 09:07:00","items":[{"product_id":11,"quantity":2.5},{"product_id":12,"quantity":1}]})"_s);
        // The note is trimmed, so " Tez " becomes "Tez". No delivery time means no key, but an
        // empty item list is still sent as [].
        row(
            "order with a note",
            [](Rig& r) { (void)r.run(r.repository().createOrder(3, 7, {}, u" Tez "_s, std::nullopt)); }, "POST",
            s + u"user-orders"_s, {}, uR"({"supplier_id":7,"note":"Tez","items":[]})"_s);
        // The caller passes no page size, so per_page=50 comes from the repository.
        row("outgoing orders", [](Rig& r) { (void)r.run(r.repository().outgoingOrders(3, 7)); }, "GET",
            s + u"user-orders/outgoing"_s, u"supplier_id=7&per_page=50"_s, {});
        row("receive an order", [](Rig& r) { (void)r.run(r.repository().startOrderKirim(3, 60)); }, "POST",
            s + u"user-orders/60/kirim"_s, {}, {});
        // Report paths are not under a shop, so here the shop travels in the body. The input is
        // filled by position, and swapping supplier 7 and shop 3 would still compile; the expected
        // body catches it.
        row(
            "new report",
            [](Rig& r) {
                (void)r.run(
                    r.repository().createReport({7, 3, u"2025-01-01"_s, u"2025-01-31"_s, u"all"_s, 2, u"pdf"_s}));
            },
            "POST", u"api/mobile/suppliers/reports/generate"_s, {},
            uR"({"supplier_id":7,"shop_id":3,"from_date":"2025-01-01","to_date":"2025-01-31","type":"all","currency_id":2,"format":"pdf"})"_s);
        row("reports", [](Rig& r) { (void)r.run(r.repository().reports(7, 2)); }, "GET",
            u"api/mobile/suppliers/7/reports"_s, u"page=2"_s, {});
        row("one report", [](Rig& r) { (void)r.run(r.repository().reportById(70)); }, "GET",
            u"api/mobile/suppliers/reports/70"_s, {}, {});
    }
    void everyCallSends() {
        QFETCH(RepoCall, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QString, body);
        Rig rig;
        rig.signIn();
        // One answer serves every row: it holds an id and an image_id so that readers wanting
        // either can go on. What the call returns is ignored in this test; answersRead covers
        // that.
        rig.service.reply(method, path, Reply::json(200, Json{{"data", {{"id", 1}, {"image_id", 2}}}}));
        call(rig);
        // The lookup is by the expected method and path, so a request sent elsewhere gives nothing
        // here. The check that follows must come before the pointer is used.
        const auto sent = rig.service.lastRequest(method, path);
        QVERIFY(sent);
        QCOMPARE(sent->path, path);
        QCOMPARE(rig.queryOf(method, path).join(u'&'), query);
        QCOMPARE(QString::fromUtf8(sent->body), body);
    }

    // What each answer gives, the required ids and the order outcomes among them.
    void answersRead() {
        Rig rig;
        rig.signIn();
        const QString suppliers = u"api/mobile/shops/3/suppliers"_s;
        // The three answers are given out one per request, so the calls below must stay in this
        // order. They show where the new id may be: inside "data" as the text "5", which wins over
        // the outer 6; then outside as 6; then nowhere.
        rig.service.sequence("POST", suppliers,
                             {Reply::json(201, Json{{"data", {{"id", "5"}}}, {"id", 6}}),
                              Reply::json(201, Json{{"id", 6}}), Reply::json(201, Json{{"data", {{"name", "x"}}}})});
        QCOMPARE(rig.run(rig.repository().quickCreate(3, u"A"_s, u""_s))->data(), 5);
        QCOMPARE(rig.run(rig.repository().quickCreate(3, u"A"_s, u""_s))->data(), 6);
        // A success status without an id is still a failure, because the caller has nothing to
        // select. The message is the general unknown-error text shown to the user.
        const auto noId = rig.run(rig.repository().quickCreate(3, u"A"_s, u""_s));
        QVERIFY(noId->isFailure());
        QCOMPARE(noId->failure().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);

        const QString sync = u"api/mobile/shops/3/supplier-transactions/sync/"_s;
        // An answer without synced_count is not an error: the call succeeds with an empty value,
        // which keeps "not told" apart from a count of 0.
        rig.service.sequence(
            "POST", sync, {Reply::json(200, Json{{"data", {{"synced_count", 4}}}}), Reply::json(200, Json::object())});
        QCOMPARE(rig.run(rig.repository().sync(3, 7))->data(), 4);
        const auto none = rig.run(rig.repository().sync(3, 7));
        QVERIFY(none->isSuccess() && !none->data());

        // The list mixes a bare number with one object. The number is skipped instead of failing
        // the whole list, so one order with id 1 remains.
        rig.service.reply("GET", u"api/mobile/shops/3/user-orders/outgoing"_s,
                          Reply::json(200, Json{{"data", Json::array({5, Json{{"id", 1}}})}}));
        const auto orders = rig.run(rig.repository().outgoingOrders(3, 7));
        QCOMPARE(orders->data().size(), 1);
        QCOMPARE(orders->data().first().id, 1);

        // The text "ok" in place of a supplier object still means the update went through:
        // success, but with no supplier to show.
        rig.service.reply("PUT", u"api/mobile/shops/3/suppliers/7"_s, Reply::json(200, Json{{"data", "ok"}}));
        const auto updated = rig.run(rig.repository().update(3, 7, {}));
        QVERIFY(updated->isSuccess() && !updated->data());

        // The answer has a text but no id for the stored voice note, and that must fail. The file
        // below really exists, so the failure can't come from reading it.
        rig.service.reply("POST", u"api/mobile/voice/store"_s, Reply::json(200, Json{{"data", {{"text", "salom"}}}}));
        QTemporaryDir dir;
        const QString voice = dir.filePath(u"v.m4a"_s);
        QFile file(voice);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("m4a") == 3);
        // Closing writes the buffered bytes out, so the upload reads a complete file.
        file.close();
        QVERIFY(rig.run(rig.repository().uploadVoice(7, 2, voice))->isFailure());
    }

    // Rows give the raw body as bytes and parse it in the test, so each shape is visible as the
    // service would send it. The outcome is wrapped in OrderKirimStart explicitly because the
    // column holds that type and not its single cases.
    void receivingAnOrder_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<OrderKirimStart>("outcome");
        QTest::newRow("a token") << 200 << R"({"data":{"token":"nk-1"}})"_ba
                                 << OrderKirimStart(OrderKirimReady{u"nk-1"_s});
        // An empty token is as useless as a missing one: both end as a failure without a message,
        // although the status is 200.
        QTest::newRow("an empty token") << 200 << R"({"data":{"token":""}})"_ba << OrderKirimStart(OrderKirimFailed{});
        QTest::newRow("no data") << 200 << R"({})"_ba << OrderKirimStart(OrderKirimFailed{});
        // Status 409 has its own outcome, apart from other refusals, and the service's message is
        // not kept. With 422 in the next row the message is carried along in the failure.
        QTest::newRow("already received")
            << 409 << R"({"message":"Olingan"})"_ba << OrderKirimStart(OrderKirimAlreadyReceived{});
        QTest::newRow("refused") << 422 << R"({"message":"Bekor qilingan"})"_ba
                                 << OrderKirimStart(OrderKirimFailed{u"Bekor qilingan"_s});
    }
    void receivingAnOrder() {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(OrderKirimStart, outcome);
        Rig rig;
        rig.signIn();
        rig.service.reply("POST", u"api/mobile/shops/3/user-orders/60/kirim"_s,
                          Reply::json(status, Json::parse(answer.toStdString())));
        // This call hands back the outcome itself and not a result with data() and failure(), so
        // refusals are compared as ordinary values.
        const auto got = rig.run(rig.repository().startOrderKirim(3, 60));
        QVERIFY(got);
        QVERIFY(*got == outcome);
    }

    // A file that cannot be read fails naming it, and nothing is sent.
    void uploads() {
        Rig rig;
        rig.signIn();
        QTemporaryDir dir;
        // The directory exists but this file is never created, so opening it has to fail.
        const QString missing = dir.filePath(u"nowhere.jpg"_s);
        const auto a = rig.run(rig.repository().uploadTransactionImage(3, 7, missing, u"debt"_s));
        const auto b = rig.run(rig.repository().uploadVoice(7, 2, missing));
        const auto c = rig.run(rig.repository().uploadImage(3, 7, missing));
        // The three messages are checked in a loop; the file name must be in each, whichever of
        // the upload calls produced it.
        for (const QString& message : {a->failure().message, b->failure().message, c->failure().message})
            QVERIFY2(message.contains(u"nowhere.jpg"_s), qPrintable(message));
        // A count of zero per path shows that the file is read before anything goes out, so a
        // failed read can't leave a half-made upload on the service.
        QCOMPARE(rig.service.count("POST", u"api/mobile/images/upload"_s), 0);
        QCOMPARE(rig.service.count("POST", u"api/mobile/voice/store"_s), 0);
        QCOMPARE(rig.service.count("POST", u"api/mobile/shops/3/suppliers/7/upload-image"_s), 0);

        const QString photo = dir.filePath(u"chek.jpg"_s);
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("JPEG") == 4);
        file.close();
        // The id comes as the text "31" and must be read as the number 31.
        rig.service.reply("POST", u"api/mobile/images/upload"_s,
                          Reply::json(200, Json{{"data", {{"image_id", "31"}}}}));
        QCOMPARE(rig.run(rig.repository().uploadTransactionImage(3, 7, photo, u"repayment"_s))->data(), 31);
        // The body is searched piece by piece because the boundary between parts isn't fixed. In a
        // multipart form an empty line, \r\n\r\n, separates a part's headers from its value, so
        // each pattern ties a field's name to its value: "model" to repayment, "shop_id" to 3.
        const QByteArray form = rig.service.lastRequest("POST", u"api/mobile/images/upload"_s)->body;
        for (const QByteArray& part : {"filename=\"chek.jpg\""_ba, "JPEG"_ba, "name=\"model\"\r\n\r\nrepayment"_ba,
                                       "name=\"shop_id\"\r\n\r\n3"_ba, "name=\"supplier_id\"\r\n\r\n7"_ba})
            QVERIFY2(form.contains(part), part.constData());

        // An empty object is enough for success here, as this upload needs no id back.
        rig.service.reply("POST", u"api/mobile/shops/3/suppliers/7/upload-image"_s, Reply::json(200, Json::object()));
        QVERIFY(rig.run(rig.repository().uploadImage(3, 7, photo))->isSuccess());
        // The request goes out as POST and names the intended method in the _method field, so both
        // the path's POST lookup and this field have to hold.
        QVERIFY(rig.service.lastRequest("POST", u"api/mobile/shops/3/suppliers/7/upload-image"_s)
                    ->body.contains("name=\"_method\"\r\n\r\nPATCH"));
    }

    // A report file is fetched without the session's token.
    void downloadFileSendsNoToken() {
        Rig rig;
        // Signing in is what gives this test its meaning: without a session there would be no
        // token to leave out.
        rig.signIn();
        rig.service.reply("GET", u"files/r.pdf"_s, Reply::text(200, "PDF", "application/pdf"));
        QTemporaryDir dir;
        const QString target = dir.filePath(u"r.pdf"_s);
        // The address is a full one, built from the test service's base, and the path to save to
        // comes first. On success the call gives that same path back.
        const auto saved = rig.run(rig.repository().downloadFile(target, rig.service.baseUrl() + u"files/r.pdf"_s));
        QCOMPARE(saved->data(), target);
        const auto sent = rig.service.lastRequest("GET", u"files/r.pdf"_s);
        QVERIFY(sent);
        QVERIFY(!sent->hasHeader("Authorization"));
        QCOMPARE(sent->header("Accept"), "*/*"_ba);
        // The file is read back from disk, so the test covers the saved bytes and not just the
        // returned path.
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "PDF"_ba);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would not be linked in.
BEXLORA_TEST(SuppliersRepositoryTest)
#include "suppliers_repository_test.moc"
