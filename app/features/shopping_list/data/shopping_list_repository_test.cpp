/*
 * Checks the shopping list repository against a fake service that the rig runs in the test. A
 * table of calls drives one test, which sets the route, runs the call, then compares the single
 * recorded request with the expected method, path, query and body. The other tests give chosen
 * replies and look at the value read, or at the failure and the text shown for it. A route has to
 * be set before its call is started, since the reply is looked for once the request goes out. The
 * interface language is shared state outside the rig, so it is put back after each test function.
 */
#include "features/shopping_list/data/shopping_list_repository.h"

#include "features/shopping_list/shopping_list_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include <functional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
namespace sl = shoppinglist;
using shoppinglisttest::Rig;

namespace {

// One call, what it must send and what the service answers it.
struct SlCall {
    // Also the message QVERIFY2 shows when the row fails, which is why it is a plain char pointer.
    // Calls with two forms, such as addItem, have a name for each form.
    const char* name;
    // Used twice: to set the route and to compare with what was sent. A call with the wrong method
    // therefore finds no route and also fails the comparison.
    QByteArray method;
    QString path;   // as sent (and as the route the fake service answers)
    QString query;  // the raw query as sent
    // Compared byte for byte, so key order and the way numbers are written count. Empty means that
    // the call must send no body.
    QByteArray body;
    // Served with status 200. It needs to hold just enough for the call to read its value.
    Json answer;
    // Takes the repository as a parameter, so a row can be built without a rig, and the request
    // starts only when the row is invoked, after its route is set.
    std::function<QCoro::Task<bool>(sl::ShoppingListRepository&)> call;  // true on success
};

// Reduces results of different value types to one bool, so that calls answering lists, records or
// nothing fit the same table. The task is taken by value: it then lives in this coroutine's own
// frame until it is done, even though the lambda that made it has already returned.
template <class T>
QCoro::Task<bool> slOk(QCoro::Task<sl::ShoppingListResult<T>> task) {
    const sl::ShoppingListResult<T> r = co_await std::move(task);
    co_return r.isSuccess();
}

// Shop 3 is fixed in this prefix, so calls whose expected path starts with it must pass 3 as the
// shop.
const QString slB = u"api/mobile/shops/3/shopping-lists"_s;

// The ids differ by role, so that swapped arguments show up in the path: shop 3, list 5, item 9,
// quote 6 and share 4. For example, getSupplierQuote(3, 5, 4, 6) must go to
// shopping-lists/5/shares/4/quotes/6 of shop 3. A new repository call is covered here by adding a
// row.
QList<SlCall> slCalls() {
    using R = sl::ShoppingListRepository;
    // The records carry an id and nothing else, so a row also shows that the reader accepts a
    // record whose other fields are absent.
    const Json list{{"data", {{"id", 5}}}};
    const Json item{{"data", {{"id", 9}}}};
    const Json quote{{"data", {{"id", 6}}}};
    // An empty list is a success with no entries, not a failure.
    const Json none{{"data", Json::array()}};
    return {
        {"getShoppingLists", "GET", slB, {}, {}, none, [](R& r) { return slOk(r.getShoppingLists(3)); }},
        {"createShoppingList",
         "POST",
         slB,
         {},
         R"({"name":"Haftalik","color":""})",
         list,
         [](R& r) { return slOk(r.createShoppingList(3, u"Haftalik"_s)); }},
        {"getShoppingList", "GET", slB + u"/5"_s, {}, {}, list, [](R& r) { return slOk(r.getShoppingList(3, 5)); }},
        {"updateShoppingList",
         "PUT",
         slB + u"/5"_s,
         {},
         R"({"name":"A","color":"FF0000","notes":""})",
         Json::object(),
         [](R& r) { return slOk(r.updateShoppingList(3, 5, u"A"_s, u"FF0000"_s, QString())); }},
        {"deleteShoppingList",
         "DELETE",
         slB + u"/5"_s,
         {},
         {},
         Json::object(),
         [](R& r) { return slOk(r.deleteShoppingList(3, 5)); }},
        {"addItem bare",
         "POST",
         slB + u"/5/items"_s,
         {},
         R"({"shopping_list_id":5,"name":"Tuz","quantity":2,"unit_id":null,"comment":null})",
         item,
         [](R& r) { return slOk(r.addItem(3, 5, u"Tuz"_s, 2, std::nullopt, std::nullopt)); }},
        {"addItem full",
         "POST",
         slB + u"/5/items"_s,
         {},
         R"({"shopping_list_id":5,"name":"Tuz","quantity":2.5,"unit_id":7,"comment":"yodli"})",
         item,
         [](R& r) { return slOk(r.addItem(3, 5, u"Tuz"_s, 2.5, 7, u"yodli"_s)); }},
        {"updateItem without unit",
         "PUT",
         slB + u"/5/items/9"_s,
         {},
         R"({"name":"Tuz","quantity":1.5,"notes":""})",
         item,
         [](R& r) { return slOk(r.updateItem(3, 5, 9, u"Tuz"_s, 1.5, std::nullopt, QString())); }},
        {"updateItem with unit",
         "PUT",
         slB + u"/5/items/9"_s,
         {},
         R"({"name":"Tuz","quantity":1,"unit_id":7,"notes":"x"})",
         item,
         [](R& r) { return slOk(r.updateItem(3, 5, 9, u"Tuz"_s, 1, 7, u"x"_s)); }},
        {"toggleItemPurchased",
         "PATCH",
         slB + u"/5/items/9/purchased"_s,
         {},
         R"({"is_purchased":true})",
         item,
         [](R& r) { return slOk(r.toggleItemPurchased(3, 5, 9, true)); }},
        {"deleteItem",
         "DELETE",
         slB + u"/5/items/9"_s,
         {},
         {},
         Json::object(),
         [](R& r) { return slOk(r.deleteItem(3, 5, 9)); }},
        {"getUnits",
         "GET",
         u"api/mobile/shops/3/units"_s,
         u"per_page=200"_s,
         {},
         none,
         [](R& r) { return slOk(r.getUnits(3)); }},
        {"createUnit",
         "POST",
         u"api/mobile/shops/3/units"_s,
         {},
         R"({"name":"Kilogramm","short_name":"kg","is_default":true})",
         Json{{"data", {{"id", 4}}}},
         [](R& r) { return slOk(r.createUnit(3, u"Kilogramm"_s, u"kg"_s, true)); }},
        {"createShare link",
         "POST",
         slB + u"/5/shares"_s,
         {},
         R"({"type":"link","item_ids":[1,2],"target_shop_id":3})",
         Json{{"data", {{"id", 1}}}},
         [](R& r) {
             // With no supplier given, the supplier_id key is left out altogether. That differs
             // from addItem, where a missing unit or comment is sent as null, while updateItem
             // leaves a missing unit out. The target shop is sent even though it is the caller's
             // own shop 3.
             return slOk(r.createShare(3, 5, sl::ShareType::link, {1, 2}, 3, std::nullopt));
         }},
        {"createShare to a shop",
         "POST",
         slB + u"/5/shares"_s,
         {},
         R"({"type":"bexlora","item_ids":[],"target_shop_id":4,"supplier_id":8})",
         Json{{"data", {{"id", 1}}}},
         [](R& r) { return slOk(r.createShare(3, 5, sl::ShareType::bexlora, {}, 4, 8)); }},
        {"getQuotes", "GET", slB + u"/5/quotes"_s, {}, {}, none, [](R& r) { return slOk(r.getQuotes(3, 5)); }},
        {"getQuote", "GET", slB + u"/5/quotes/6"_s, {}, {}, quote, [](R& r) { return slOk(r.getQuote(3, 5, 6)); }},
        {"acceptQuote",
         "POST",
         slB + u"/5/quotes/6/accept"_s,
         {},
         {},
         quote,
         [](R& r) { return slOk(r.acceptQuote(3, 5, 6)); }},
        {"rejectQuote",
         "POST",
         slB + u"/5/quotes/6/reject"_s,
         {},
         {},
         quote,
         [](R& r) { return slOk(r.rejectQuote(3, 5, 6)); }},
        {"getBexloraSuppliers",
         "GET",
         slB + u"/bexlora-suppliers"_s,
         {},
         {},
         none,
         [](R& r) { return slOk(r.getBexloraSuppliers(3)); }},
        {"lookupSupplier",
         "GET",
         slB + u"/bexlora-supplier-lookup"_s,
         u"phone=%2B998901234567"_s,
         {},
         none,
         [](R& r) { return slOk(r.lookupSupplier(3, u"+998901234567"_s)); }},
        {"getSupplierPendingShares",
         "GET",
         slB + u"/pending-shares"_s,
         {},
         {},
         none,
         [](R& r) { return slOk(r.getSupplierPendingShares(3)); }},
        {"getSupplierPendingSharesCount",
         "GET",
         slB + u"/pending-shares/count"_s,
         {},
         {},
         Json{{"count", 2}},
         [](R& r) { return slOk(r.getSupplierPendingSharesCount(3)); }},
        {"getSupplierPendingShare",
         "GET",
         slB + u"/pending-shares/4"_s,
         {},
         {},
         Json{{"data", {{"id", 4}}}},
         [](R& r) { return slOk(r.getSupplierPendingShare(3, 4)); }},
        {"rejectSupplierPendingShare",
         "POST",
         slB + u"/pending-shares/4/reject"_s,
         {},
         R"({"reason":null})",
         Json::object(),
         [](R& r) { return slOk(r.rejectSupplierPendingShare(3, 4, std::nullopt)); }},
        {"submitSupplierQuote",
         "POST",
         slB + u"/5/shares/4/quotes"_s,
         {},
         R"({"items":[{"share_item_id":11,"price":1500},{"share_item_id":12,"price":0.5}],"note":"",)"
         R"("supplier_name":"Ali","supplier_phone":"+998901234567"})",
         Json::object(),
         [](R& r) {
             // Prices are doubles, yet the whole one must be written as 1500 and not 1500.0, while
             // 0.5 keeps its fraction. The empty note is sent as an empty text, unlike the missing
             // reason of rejectSupplierPendingShare, which is sent as null.
             return slOk(
                 r.submitSupplierQuote(3, 5, 4, {{11, 1500}, {12, 0.5}}, QString(), u"Ali"_s, u"+998901234567"_s));
         }},
        {"getSupplierQuote",
         "GET",
         slB + u"/5/shares/4/quotes/6"_s,
         {},
         {},
         quote,
         [](R& r) { return slOk(r.getSupplierQuote(3, 5, 4, 6)); }},
        {"getSharedList",
         "GET",
         u"api/mobile/shares/a%2Fb%3Fc"_s,
         {},
         {},
         list,
         [](R& r) { return slOk(r.getSharedList(u"a/b?c"_s)); }},
        {"submitQuote",
         "POST",
         u"api/mobile/shares/u1/submit-quote"_s,
         {},
         R"({"items":[],"note":"n"})",
         Json::object(),
         [](R& r) { return slOk(r.submitQuote(u"u1"_s, {}, u"n"_s)); }},
        {"submitQuote prices",
         "POST",
         u"api/mobile/shares/u1/submit-quote"_s,
         {},
         R"({"items":[{"item_id":3,"price":12.5},{"item_id":1,"price":0}],"note":""})",
         Json::object(),
         [](R& r) {
             // Item 3 stands before item 1 to show that the given order is kept and not sorted by
             // id. The zero price must be sent too, not dropped as if it were unset. The key is
             // item_id here, but share_item_id in a supplier's quote.
             return slOk(r.submitQuote(u"u1"_s, {{3, 12.5}, {1, 0}}, QString()));
         }},
    };
}

// For tests that look into the result itself. The optional from rig.run is dereferenced directly,
// so the call has to come to an end, with a value or a failure; requests() checks the optional
// instead.
template <class T>
sl::ShoppingListResult<T> slRun(Rig& rig, QCoro::Task<sl::ShoppingListResult<T>> task) {
    return *rig.run(std::move(task));
}

}  // namespace

// Qt Test runs the private slots as tests, apart from cleanup and the _data slot, which serve the
// others. Each test builds and signs in its own rig, so routes and recorded requests do not carry
// over between tests.
class ShoppingListRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function, also after a failed one. Without it, the
    // Russian set in failureTexts would stay on for whatever runs next.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Every call: its method, path, query and body bytes, and its answer read.
    void requests() {
        Rig rig;
        rig.signIn();
        for (const SlCall& c : slCalls()) {
            // Rows share paths: the list path answers GET in one row and POST in the next. An old
            // route left in place could answer a call that used the wrong method or path and hide
            // the mistake.
            rig.service.clearRoutes();
            rig.service.clearRequests();
            // The public link's uuid arrives as one segment, so the route names it by pattern.
            const QString route = c.path.startsWith(u"api/mobile/shares/a%"_s) ? u"api/mobile/shares/{uuid}"_s : c.path;
            rig.service.reply(c.method, route, Reply::json(200, c.answer));
            // The repository answers a failure as a value, so the bool tells a reply that could
            // not be read from one that could.
            const std::optional<bool> ok = rig.run(c.call(rig.repo()));
            QVERIFY2(ok && *ok, c.name);
            const QList<devserver::Request> sent = rig.service.requests();
            // Exactly one request: a repeated or additional one fails too. The check also guards
            // the sent[0] below, because QVERIFY2 leaves the function when it fails.
            QVERIFY2(sent.size() == 1, c.name);
            QVERIFY2(sent[0].method == c.method, c.name);
            // Compared while still encoded. For the uuid "a/b?c" the path must hold a%2Fb%3Fc; a
            // bare slash would split it into two segments and a bare question mark would begin the
            // query.
            QVERIFY2(sent[0].path == c.path, qPrintable(QString::fromLatin1(c.name) + u": "_s + sent[0].path));
            // The fully encoded form keeps %2B visible. A phone number sent with a bare plus would
            // differ here, and many servers read such a plus as a space.
            QVERIFY2(sent[0].query.query(QUrl::FullyEncoded) == c.query,
                     qPrintable(QString::fromLatin1(c.name) + u": "_s + sent[0].query.query(QUrl::FullyEncoded)));
            QVERIFY2(sent[0].body == c.body,
                     qPrintable(QString::fromLatin1(c.name) + u": "_s + QString::fromUtf8(sent[0].body)));
        }
    }

    void envelopes() {
        Rig rig;
        rig.signIn();
        const QString route = slB + u"/bexlora-suppliers"_s;
        // Sets the route anew for each answer, then makes the call, so that the same call can be
        // tried on several reply shapes.
        const auto suppliers = [&](const Json& answer) {
            rig.service.reply("GET", route, Reply::json(200, answer));
            return slRun(rig, rig.repo().getBexloraSuppliers(3));
        };
        // A reply without "data", and below one whose "data" is null, both read as an empty list
        // and count as success.
        QVERIFY(suppliers(Json::object()).value().isEmpty());
        QVERIFY(suppliers(Json{{"data", nullptr}}).value().isEmpty());
        // The innermost braces make one object inside a list, so "data" is a list holding a single
        // supplier, whose shop_id 4 must arrive as shopId.
        QCOMPARE(suppliers(Json{{"data", {{{"id", 1}, {"shop_id", 4}}}}}).value()[0].shopId, 4);
        // Must come before the call that logs the message. It covers one message, so each failed
        // read needs its own line, and Qt Test fails the test if the message does not appear.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        const auto objectData = suppliers(Json{{"data", Json::object()}});
        // The exchange itself succeeded with status 200, so the failure has to be a read failure,
        // whose own description is the text shown.
        QVERIFY(!objectData.isSuccess() && objectData.failure().isReadFailure());
        QCOMPARE(sl::shoppingListErrorText(objectData.failure()), u"\"data\" of the reply is not a list"_s);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        // One entry that is not an object fails the whole reply; it is not skipped.
        QVERIFY(!suppliers(Json{{"data", {1}}}).isSuccess());

        // The reverse case: a call for a single record must refuse a list in "data", even an empty
        // one.
        rig.service.reply("GET", slB + u"/5"_s, Reply::json(200, Json{{"data", Json::array()}}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        QVERIFY(!slRun(rig, rig.repo().getShoppingList(3, 5)).isSuccess());
    }

    // The count is read leniently: a number in text form is accepted, while null, a non-number or
    // a count placed inside "data" gives 0. None of these is a failure, since the test takes
    // value() of the result, which throws when there is none.
    void pendingCount_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("count");
        QTest::newRow("integer") << QByteArray(R"({"count":3})") << qint64(3);
        QTest::newRow("text") << QByteArray(R"({"count":"3"})") << qint64(3);
        QTest::newRow("null") << QByteArray(R"({"count":null})") << qint64(0);
        QTest::newRow("inside data") << QByteArray(R"({"data":{"count":3}})") << qint64(0);
        QTest::newRow("junk") << QByteArray(R"({"count":"many"})") << qint64(0);
    }
    void pendingCount() {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, count);
        Rig rig;
        rig.signIn();
        // The answer is given as raw text with a JSON content type, so the service sends the row's
        // bytes as they are written.
        rig.service.reply("GET", slB + u"/pending-shares/count"_s, Reply::text(200, answer, "application/json"));
        QCOMPARE(slRun(rig, rig.repo().getSupplierPendingSharesCount(3)).value(), count);
    }

    // The share's message travels beside it; a share whose uuid is a number does not read.
    void createdShare() {
        Rig rig;
        rig.signIn();
        const QString route = slB + u"/5/shares"_s;
        rig.service.reply("POST", route,
                          Reply::json(201, Json{{"data", {{"id", 1}, {"uuid", "ab"}, {"url", "http://x/s/ab"}}},
                                                {"sms_text", "Ro'yxat: http://x/s/ab"}}));
        // Here sms_text lies next to "data" in the reply, yet it must end up in the share's
        // smsText together with the fields read from "data".
        const auto share = slRun(rig, rig.repo().createShare(3, 5, sl::ShareType::link, {1}, 3, std::nullopt));
        QCOMPARE(share.value().smsText, u"Ro'yxat: http://x/s/ab"_s);
        QCOMPARE(share.value().url, u"http://x/s/ab"_s);

        rig.service.reply("POST", route, Reply::json(201, Json{{"data", {{"id", 1}, {"uuid", 12}}}}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        const auto bad = slRun(rig, rig.repo().createShare(3, 5, sl::ShareType::link, {1}, 3, std::nullopt));
        QVERIFY(!bad.isSuccess() && bad.failure().isReadFailure());
        // The description names the key that could not be read, and it reaches the user unchanged.
        QCOMPARE(sl::shoppingListErrorText(bad.failure()), u"\"uuid\" must be a text"_s);
    }

    void failureTexts() {
        Rig rig;
        rig.signIn();
        // A refusal with a JSON body: the status is kept in the failure, and the service's own
        // message is the text shown.
        rig.service.reply("DELETE", slB + u"/5"_s,
                          Reply::json(422, Json{{"message", "Ro'yxat topilmadi"}, {"errors", Json::object()}}));
        const auto refused = slRun(rig, rig.repo().deleteShoppingList(3, 5));
        QCOMPARE(refused.failure().kind, RequestErrorKind::badResponse);
        QCOMPARE(refused.failure().statusCode, 422);
        QCOMPARE(sl::shoppingListErrorText(refused.failure()), u"Ro'yxat topilmadi"_s);

        // An HTML page holds no message to take, so the general text is shown and none of the
        // page's content.
        rig.service.reply("DELETE", slB + u"/5"_s, Reply::text(500, "<html>oops</html>", "text/html"));
        QCOMPARE(sl::shoppingListErrorText(slRun(rig, rig.repo().deleteShoppingList(3, 5)).failure()),
                 u"Kechirasiz, noma'lum xatolik yuz berdi"_s);

        // A reply that never comes: the receive time-out, in Uzbek also for a Russian reader.
        l10n::setLanguage(u"ru");
        // The delay is 86,400,000, a day in milliseconds, so the client gives up before the reply
        // is due.
        rig.service.reply("GET", slB, Reply::json(200, Json::object()).after(24LL * 3600 * 1000));
        const auto late = slRun(rig, rig.repo().getShoppingLists(3));
        QCOMPARE(late.failure().kind, RequestErrorKind::receiveTimeout);
        // No reply arrived, so there is no status; callers must not count on one being there for a
        // failure.
        QVERIFY(!late.failure().statusCode);
        QCOMPARE(sl::shoppingListErrorText(late.failure()), u"Server javob bermadi. Internetni tekshiring"_s);
        // These failures are built by hand and need no request. The connection and send time-outs
        // share the receive time-out's text, also while the language is Russian.
        for (const RequestErrorKind kind : {RequestErrorKind::connectionTimeout, RequestErrorKind::sendTimeout})
            QCOMPARE(sl::shoppingListErrorText({kind, {}, {}, {}}), u"Server javob bermadi. Internetni tekshiring"_s);
        // A failed connection has its own fixed text, apart from the time-outs, and is likewise in
        // Uzbek here.
        QCOMPARE(sl::shoppingListErrorText({RequestErrorKind::connectionError, {}, {}, {}}),
                 u"Internetga ulanib bo'lmadi"_s);
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header; without it the class's meta-object code would be missing at link time.
BEXLORA_TEST(ShoppingListRepositoryTest)
#include "shopping_list_repository_test.moc"
