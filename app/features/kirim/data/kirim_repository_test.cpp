/*
 * Checks the repository's calls against a scripted service: what goes out (method, path, query and
 * the exact body text) and what the answer becomes. A test makes its own rig, signs in, registers
 * a reply under a method and path, runs the call to its end and then reads the request the service
 * recorded. Methods ending in _data fill the rows for the test of the same name, which Qt Test
 * runs once per row. Bodies are compared as whole strings, so the order of keys and the way
 * numbers are written are part of what is checked.
 */
#include "features/kirim/data/kirim_repository.h"

#include "features/kirim/kirim_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <functional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using kirimtest::Reply;

namespace {
// The 3 in this path is the shop id the tests pass to the repository, so the two have to change
// together.
const QString shop = u"api/mobile/shops/3"_s;
const QString groups = shop + u"/supplier-delivery-groups"_s;
const QString drafts = shop + u"/supplier-invoices/drafts"_s;

// The inner Json makes the pair an object. With bare braces the list would be read as the array
// ["name","Cola"], and the bodies below expect [{"name":"Cola"}].
Json lines() { return Json::array({Json{{"name", "Cola"}}}); }
}  // namespace

// Test rows carry their values through Qt's meta-type system, so a struct or list used as a column
// has to be declared to it before addColumn and QFETCH name it.
Q_DECLARE_METATYPE(DeliveryGroupPosting)
Q_DECLARE_METATYPE(DeliveryPosting)
Q_DECLARE_METATYPE(QList<DeliveryLine>)
Q_DECLARE_METATYPE(QList<LegacyDeliveryLine>)
using PaidAmounts = std::optional<QList<PaidAmount>>;
// An empty optional is a row with no paid amounts at all; its expected body then has no
// paid_amounts key.
Q_DECLARE_METATYPE(PaidAmounts)

class KirimRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // The structured posting names a supplier one way only, and sends an empty name or phone.
    void deliveryGroupBodies_data() {
        QTest::addColumn<DeliveryGroupPosting>("posting");
        // The path is a column because a revision is posted to another address than a new group.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // Opening stock wins over the supplier: the id, name and phone are all set here, and none
        // of them is in the body.
        QTest::newRow("opening stock with a supplier id")
            << DeliveryGroupPosting{.idempotencyKey = u"k"_s,
                                    .openingStock = true,
                                    .supplierId = 4,
                                    .supplierName = u"Ali"_s,
                                    .supplierPhone = u"+998"_s}
            << groups << uR"({"idempotency_key":"k","opening_stock":true,"items":[{"name":"Cola"}]})"_s;
        // An id is enough to name the supplier, so the name given beside it is dropped. This is
        // also the row with the most fields: it fixes the date before the items, and the draft id
        // and token after them.
        QTest::newRow("a supplier id")
            << DeliveryGroupPosting{.deliveryDate = u"2026-01-05"_s,
                                    .draftId = 8,
                                    .idempotencyKey = u"k"_s,
                                    .nakladnoyToken = u"t"_s,
                                    .paymentMethod = u"naqd"_s,
                                    .supplierId = 4,
                                    .supplierName = u"Ali"_s}
            << groups
            << uR"({"idempotency_key":"k","payment_method":"naqd","supplier_id":4,"delivery_date":"2026-01-05","items":[{"name":"Cola"}],"draft_id":8,"nakladnoy_token":"t"})"_s;
        // The row sets a phone that is empty and no name, yet both keys go out as empty strings.
        // The older form, tested further down, drops them in the same case.
        QTest::newRow("an empty name and phone are sent")
            << DeliveryGroupPosting{.idempotencyKey = u"k"_s, .supplierPhone = u""_s} << groups
            << uR"({"idempotency_key":"k","supplier_name":"","supplier_phone":"","items":[{"name":"Cola"}]})"_s;
        // The group id 12 goes into the path and not into the body. The confirm_sold_edit key
        // appears here because it is true; the rows that leave it unset have no such key.
        QTest::newRow("a revision")
            << DeliveryGroupPosting{.confirmSoldEdit = true,
                                    .idempotencyKey = u"k"_s,
                                    .revisionGroupId = 12,
                                    .supplierId = 4}
            << groups + u"/12/revise"_s
            << uR"({"idempotency_key":"k","confirm_sold_edit":true,"supplier_id":4,"items":[{"name":"Cola"}]})"_s;
    }
    // Posts the same untyped line for each row, so the differences between bodies come from the
    // posting alone.
    void deliveryGroupBodies() {
        QFETCH(DeliveryGroupPosting, posting);
        QFETCH(QString, path);
        QFETCH(QString, body);
        kirimtest::Rig rig;
        rig.signIn();
        // The service wraps its answer in "data"; the check on the result below expects the inner
        // object alone, {"id":30}.
        rig.service.reply("POST", path, Reply::json(201, Json{{"data", {{"id", 30}}}}));
        // The last argument is the paid amounts. A null Json leaves the key out, which is why no
        // row's body has paid_amounts.
        const auto r = rig.run(rig.repository().createDeliveryGroup(3, posting, lines(), Json()));
        // The result of run() is tested by itself first, since the checks that follow dereference
        // it.
        QVERIFY(r && r->isSuccess());
        QCOMPARE(QString::fromStdString(r->data().dump()), uR"({"id":30})"_s);
        QCOMPARE(rig.bodyOf("POST", path), body);
    }

    // Amounts passed as ready JSON go out unchanged, between the idempotency key and the supplier
    // id.
    void paidAmountsGoBeforeTheSupplier() {
        kirimtest::Rig rig;
        rig.signIn();
        rig.service.reply("POST", groups, Reply::json(201, Json::object()));
        // The amount is text, "100", and has to stay text in the body: a number here would print
        // without the quotes.
        const Json paid = Json::array({Json{{"currency_id", 1}, {"amount", "100"}}});
        QVERIFY(rig.run(rig.repository().createDeliveryGroup(3, {.idempotencyKey = u"k"_s, .supplierId = 4},
                                                             Json::array(), paid))
                    ->isSuccess());
        // An empty list of lines is still sent, as "items":[], and not left out.
        QCOMPARE(
            rig.bodyOf("POST", groups),
            uR"({"idempotency_key":"k","paid_amounts":[{"currency_id":1,"amount":"100"}],"supplier_id":4,"items":[]})"_s);
    }

    // Typed lines go out as the service reads them: a sale currency only with a sale price, paid
    // amounts only when there are some.
    void typedLines_data() {
        QTest::addColumn<QList<DeliveryLine>>("lines");
        QTest::addColumn<PaidAmounts>("paid");
        QTest::addColumn<QString>("body");
        // The line the rows start from. It has no sale price and no sale currency, so its JSON is
        // exactly the text in the line variable below.
        const DeliveryLine cola{.lineKey = u"a"_s,
                                .productId = 10,
                                .productUnitId = 50,
                                .unitVersion = 2,
                                .currencyId = 1,
                                .quantity = u"4"_s,
                                .unitPrice = u"31875"_s,
                                .discountPercent = u"0"_s};
        // A sale price with no currency of its own: it is taken to be in the cost's currency, and
        // no sale_currency_id is sent.
        DeliveryLine priced = cola;
        priced.salePrice = u"42496"_s;
        // The reverse case, a currency with no price. There is nothing for the currency to
        // describe, so the line goes out as if it had neither.
        DeliveryLine unpriced = cola;
        unpriced.saleCurrencyId = 2;
        // Both are set, and currency 2 differs from the cost's currency 1, so both keys are
        // expected.
        DeliveryLine dollars = cola;
        dollars.salePrice = u"3.5"_s;
        dollars.saleCurrencyId = 2;
        // The closing brace is missing on purpose: a row adds either the sale fields and the
        // brace, or the brace alone.
        const QString line =
            uR"({"line_key":"a","product_id":10,"product_unit_id":50,"unit_version":2,"currency_id":1,"quantity":"4","unit_price":"31875","discount_percent":"0")"_s;
        QTest::newRow("a sale price in the cost's currency")
            << QList<DeliveryLine>{priced} << PaidAmounts()
            << uR"({"idempotency_key":"k","supplier_id":4,"items":[)"_s + line + uR"(,"sale_price":"42496"}]})"_s;
        // The expected text is the bare line and a brace, which shows that sale currency 2 was
        // dropped.
        QTest::newRow("a sale currency without a sale price")
            << QList<DeliveryLine>{unpriced} << PaidAmounts()
            << uR"({"idempotency_key":"k","supplier_id":4,"items":[)"_s + line + u"}]}"_s;
        // Two lines and two payments, which fixes the order in both lists: they go out as given,
        // 100 in currency 1 and then 2.5 in currency 2.
        QTest::newRow("a sale price in another currency, paid in two")
            << QList<DeliveryLine>{dollars, cola}
            << PaidAmounts(QList<PaidAmount>{{1, u"100"_s}, {2, u"2.5"_s}})
            << uR"({"idempotency_key":"k","paid_amounts":[{"currency_id":1,"amount":"100"},{"currency_id":2,"amount":"2.5"}],"supplier_id":4,"items":[)"_s +
                   line + uR"(,"sale_price":"3.5","sale_currency_id":2},)"_s + line + u"}]}"_s;
        QTest::newRow("no lines") << QList<DeliveryLine>{} << PaidAmounts()
                                  << uR"({"idempotency_key":"k","supplier_id":4,"items":[]})"_s;
    }
    // Covers the overload that takes typed lines and an optional list of payments. The body is
    // checked twice, as the service received it and as deliveryGroupBody() builds it, so the two
    // cannot drift apart unnoticed.
    void typedLines() {
        QFETCH(QList<DeliveryLine>, lines);
        QFETCH(PaidAmounts, paid);
        QFETCH(QString, body);
        kirimtest::Rig rig;
        rig.signIn();
        rig.service.reply("POST", groups, Reply::json(201, Json::object()));
        // The posting is the same for every row; its key and supplier id are the fixed parts of
        // the expected bodies.
        const DeliveryGroupPosting posting{.idempotencyKey = u"k"_s, .supplierId = 4};
        QVERIFY(rig.run(rig.repository().createDeliveryGroup(3, posting, lines, paid))->isSuccess());
        QCOMPARE(rig.bodyOf("POST", groups), body);
        // The form keys its posting on the same text.
        QCOMPARE(QString::fromStdString(deliveryGroupBody(posting, lines, paid).dump()), body);
    }

    // The older form's lines: numbers as JSON numbers, a sale price and a code only when given.
    void typedLegacyLines_data() {
        QTest::addColumn<QList<LegacyDeliveryLine>>("lines");
        QTest::addColumn<QString>("products");
        // Quantity 4 and price 31875 are written as 4.0 and 31875.0 because they are held as
        // doubles. No sale price is given, so that key is absent.
        QTest::newRow("a code")
            << QList<LegacyDeliveryLine>{{.name = u"Cola"_s, .quantity = 4, .unitId = 5, .price = 31875,
                                          .productCode = u"478"_s}}
            << uR"([{"name":"Cola","quantity":4.0,"unit_id":5,"price":31875.0,"product_code":"478"}])"_s;
        // The row gives no unit, and the body still names unit 1. The missing code leaves no
        // product_code key.
        QTest::newRow("a sale price")
            << QList<LegacyDeliveryLine>{{.name = u"Olma"_s, .quantity = 2.5, .price = 1200, .salePrice = 1500}}
            << uR"([{"name":"Olma","quantity":2.5,"unit_id":1,"price":1200.0,"sale_price":1500.0}])"_s;
    }
    // Rows hold the products array alone; the head of the body, built from the posting, is the
    // same for all of them.
    void typedLegacyLines() {
        QFETCH(QList<LegacyDeliveryLine>, lines);
        QFETCH(QString, products);
        kirimtest::Rig rig;
        rig.signIn();
        const QString path = shop + u"/supplier-invoices/delivery"_s;
        rig.service.reply("POST", path, Reply::json(200, Json{{"ok", true}}));
        const DeliveryPosting posting{.currencyId = 1, .idempotencyKey = u"k"_s, .totalAmount = 1500};
        QVERIFY(rig.run(rig.repository().submitDelivery(3, posting, lines))->isSuccess());
        // The closing brace is added here because the rows' text ends with the array.
        QCOMPARE(rig.bodyOf("POST", path),
                 uR"({"currency_id":1,"total_amount":1500.0,"idempotency_key":"k","products":)"_s + products + u'}');
    }

    // The older form leaves empty supplier fields out.
    void legacyBodies_data() {
        QTest::addColumn<DeliveryPosting>("posting");
        QTest::addColumn<QString>("body");
        // The phone is set but empty and the name is not set: neither key is sent, where the
        // structured posting would send both as empty strings.
        QTest::newRow("no supplier, an empty name")
            << DeliveryPosting{.currencyId = 1, .idempotencyKey = u"k"_s, .supplierPhone = u""_s, .totalAmount = 1500}
            << uR"({"currency_id":1,"total_amount":1500.0,"idempotency_key":"k","products":[{"name":"Cola"}]})"_s;
        // With no supplier id, the name and phone identify the supplier and are both sent. The row
        // fills every other optional field too, so it fixes their order in the body.
        QTest::newRow("a name and phone")
            << DeliveryPosting{.currencyId = 2,
                               .deliveryDate = u"2026-01-05"_s,
                               .draftId = 8,
                               .idempotencyKey = u"k"_s,
                               .nakladnoyToken = u"t"_s,
                               .paymentMethod = u"nasiya"_s,
                               .supplierName = u"Ali"_s,
                               .supplierPhone = u"+998901234567"_s,
                               .totalAmount = 12.5}
            << uR"({"currency_id":2,"total_amount":12.5,"payment_method":"nasiya","idempotency_key":"k","draft_id":8,"nakladnoy_token":"t","supplier_name":"Ali","supplier_phone":"+998901234567","delivery_date":"2026-01-05","products":[{"name":"Cola"}]})"_s;
        // The id shuts out the name and phone, as in the structured posting. The row gives no
        // total, and it goes out as 0.0 instead of being left out.
        QTest::newRow("a supplier id names no other")
            << DeliveryPosting{.currencyId = 1,
                               .idempotencyKey = u"k"_s,
                               .supplierId = 4,
                               .supplierName = u"Ali"_s,
                               .supplierPhone = u"+998"_s}
            << uR"({"currency_id":1,"total_amount":0.0,"idempotency_key":"k","supplier_id":4,"products":[{"name":"Cola"}]})"_s;
    }
    // Covers the overload that takes the products as ready JSON; the typed one is tested above on
    // the same path.
    void legacyBodies() {
        QFETCH(DeliveryPosting, posting);
        QFETCH(QString, body);
        kirimtest::Rig rig;
        rig.signIn();
        const QString path = shop + u"/supplier-invoices/delivery"_s;
        rig.service.reply("POST", path, Reply::json(200, Json{{"ok", true}}));
        const auto r = rig.run(rig.repository().submitDelivery(3, posting, lines()));
        QVERIFY(r && r->isSuccess());
        // This answer has no "data" around it, and the result is then the whole object.
        QCOMPARE(QString::fromStdString(r->data().dump()), uR"({"ok":true})"_s);
        QCOMPARE(rig.bodyOf("POST", path), body);
    }

    // A PUT to a draft that is gone makes one new draft; any other answer stands. A 409 says the
    // draft was received already: a new draft of the same goods could be received a second time.
    void saveDraftFallsBackOnce_data() {
        QTest::addColumn<int>("putStatus");
        // What the service would answer to a POST. It has a value even in rows where no POST may
        // be made.
        QTest::addColumn<int>("postStatus");
        // How many POSTs the row expects, 0 or 1.
        QTest::addColumn<int>("posts");
        QTest::addColumn<int>("resultStatus");  // 0: success
        // The draft is gone, so its body is posted as a new one. The caller sees the POST's
        // success and nothing of the 410.
        QTest::newRow("410") << 410 << 201 << 1 << 0;
        QTest::newRow("409: received already") << 409 << 201 << 0 << 409;
        // Both calls answer 404. One POST is made and its failure is the result, so the fallback
        // is not tried again on its own 404.
        QTest::newRow("404, and the POST's 404 stands") << 404 << 404 << 1 << 404;
        QTest::newRow("422") << 422 << 201 << 0 << 422;
        // A server error does not say that the draft is gone, so no second draft may be made from
        // it.
        QTest::newRow("500") << 500 << 201 << 0 << 500;
        QTest::newRow("a saved draft") << 200 << 201 << 0 << 0;
    }
    // Replies are registered for both calls in every row, so a POST that should not be made would
    // be answered and then caught by its count.
    void saveDraftFallsBackOnce() {
        QFETCH(int, putStatus);
        QFETCH(int, postStatus);
        QFETCH(int, posts);
        QFETCH(int, resultStatus);
        kirimtest::Rig rig;
        rig.signIn();
        // The two answers carry different ids, 15 for the PUT and 16 for the POST, so the last
        // check can tell which of them the result came from.
        rig.service.reply("PUT", drafts + u"/15"_s, Reply::json(putStatus, Json{{"data", {{"id", 15}}}}));
        rig.service.reply("POST", drafts, Reply::json(postStatus, Json{{"data", {{"id", 16}}}}));
        const Json body{{"source", "manual"}};
        const auto r = rig.run(rig.repository().saveDraft(3, body, 15));
        QVERIFY(r);
        QCOMPARE(rig.service.count("PUT", drafts + u"/15"_s), 1);
        QCOMPARE(rig.service.count("POST", drafts), posts);
        // The new draft gets the same body as the PUT, with no trace of the old id.
        if (posts) QCOMPARE(rig.bodyOf("POST", drafts), uR"({"source":"manual"})"_s);
        // A success is written as 0 to match the rows' resultStatus.
        QCOMPARE(r->isFailure() ? r->failure().statusCode.value_or(0) : 0, resultStatus);
        if (r->isSuccess()) QCOMPARE(r->data().value("id", 0), posts ? 16 : 15);
    }

    void searchAndLookup() {
        kirimtest::Rig rig;
        rig.signIn();
        const QString list = shop + u"/inventory/products"_s;
        // The 5 in the middle is no object. It is skipped and the other two products are kept,
        // hence the size of 2 below.
        rig.service.reply("GET", list, Reply::json(200, Json{{"data", {{{"id", 1}}, 5, {{"id", 2}}}}}));
        // A query of blanks counts as no query: the request has the page size and page but no
        // search parameter.
        const auto blank = rig.run(rig.repository().products(u"   "_s, 3, 8));
        QVERIFY(blank && blank->isSuccess());
        QCOMPARE(blank->data().size(), 2);
        QCOMPARE(rig.queryOf("GET", list), (QStringList{u"per_page=8"_s, u"page=1"_s}));
        // With no page size given 30 is asked for, and the query is trimmed from " cola " to
        // "cola".
        QVERIFY(rig.run(rig.repository().products(u" cola "_s, 3))->isSuccess());
        QCOMPARE(rig.queryOf("GET", list), (QStringList{u"per_page=30"_s, u"page=1"_s, u"search=cola"_s}));

        const QString lookup = shop + u"/inventory/products/lookup"_s;
        // The two answers are given in turn: the first lookup gets null and the second a product.
        rig.service.sequence("GET", lookup,
                             {Reply::json(200, Json{{"data", nullptr}}),
                              Reply::json(200, Json{{"data", {{"id", 9}, {"name", "Non"}}}})});
        // A 200 whose data is null is a failure, not an empty product. The form's scan() depends
        // on this to report a code as not found.
        const auto empty = rig.run(rig.repository().lookup(u" 478 "_s, 3));
        QVERIFY(empty && empty->isFailure());
        QCOMPARE(empty->failure(), ApiFailure::unknownFailure());
        QCOMPARE(empty->failure().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
        // The code was passed with a blank on either side and is sent without them.
        QCOMPARE(rig.queryOf("GET", lookup), (QStringList{u"code=478"_s}));
        const auto found = rig.run(rig.repository().lookup(u"478"_s, 3));
        QVERIFY(found && found->isSuccess());
        QCOMPARE(found->data().id, 9);
    }

    // A list that arrives as text fails the whole invoice. Reading it as an empty list would show
    // a receipt without its goods.
    void aListOfAnotherKindFailsTheAnswer() {
        kirimtest::Rig rig;
        rig.signIn();
        rig.service.reply("GET", shop + u"/supplier-invoices/5"_s,
                          Reply::json(200, Json{{"data", {{"id", 5}, {"items", "x"}}}}));
        const auto r = rig.run(rig.repository().getInvoice(3, 5));
        QVERIFY(r && r->isFailure());
        QCOMPARE(r->failure().kind, ApiFailureKind::unknown);
        QCOMPARE(r->failure().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
    }

    // The answer names another token, "other", and the result keeps the one that was asked for.
    void importKeepsTheAskedToken() {
        kirimtest::Rig rig;
        rig.signIn();
        // The reply is registered under the route's pattern, with {token} standing for the last
        // part of the path.
        const QString route = shop + u"/supplier-invoices/nakladnoy/{token}"_s;
        rig.service.reply("GET", route,
                          Reply::json(200, Json{{"data", {{"nakladnoy_token", "other"}, {"supplier_name", "Ali"}}}}));
        const auto r = rig.run(rig.repository().importNakladnoy(3, u"a/b ?"_s));
        QVERIFY(r && r->isSuccess());
        QCOMPARE(r->data().nakladnoyToken, std::optional<QString>(u"a/b ?"_s));
        QCOMPARE(r->data().supplierName, u"Ali"_s);
        const auto sent = rig.last("GET", route);
        QVERIFY(sent);
        // The token holds a slash, a blank and a question mark. Here it is read back from the
        // request as it was before encoding.
        QCOMPARE(sent->params.value(u"token"_s), u"a/b ?"_s);
        // In the path itself the three must be escaped: a bare slash would split the token into
        // two segments, and a bare question mark would begin the query.
        QVERIFY2(sent->path.endsWith(u"/nakladnoy/a%2Fb%20%3F"_s), qPrintable(sent->path));
        QCOMPARE(rig.queryOf("GET", route), (QStringList{u"product_units_version=1"_s}));
    }

    // Goes through a server error, an answer that comes too late and a file that is not there, and
    // after each of them checks how many requests have been made so far.
    void scanSendsTheFileOnce() {
        kirimtest::Rig rig;
        rig.signIn();
        QTemporaryDir dir;
        // The blank in the name is there to show that the multipart header carries the file name
        // as it is.
        const QString file = dir.filePath(u"nakl 1.jpg"_s);
        {
            // The block ends the file's life before the scan begins, so that its bytes are flushed
            // and on disk when the repository reads them.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("JPEGBYTES");
        }
        const QString path = shop + u"/supplier-invoices/scan"_s;
        // A 502 with an empty body has no message to read and still has to end as a server
        // failure.
        rig.service.reply("POST", path, Reply::empty(502));
        const auto failed = rig.run(rig.repository().scanInvoice(file, 3));
        QVERIFY(failed && failed->isFailure());
        QCOMPARE(failed->failure().kind, ApiFailureKind::server);
        // One request after the failure: the upload is not repeated.
        QCOMPARE(rig.service.count("POST", path), 1);
        const QByteArray body = rig.last("POST", path)->body;
        // The text field is a part of its own: a blank line ends its headers, and then comes the
        // value 1.
        QVERIFY(body.contains("name=\"product_units_version\"\r\n\r\n1\r\n"));
        QVERIFY(body.contains("name=\"image\"; filename=\"nakl 1.jpg\""));
        QVERIFY(body.contains("JPEGBYTES"));
        // The text field has to come before the image in the body.
        QVERIFY(body.indexOf("product_units_version") < body.indexOf("name=\"image\""));

        // The service may think long: the answer is awaited 180 s, not the usual 60 s.
        rig.service.reply("POST", path, Reply::json(200, Json::object()).after(10'000'000));
        // The time passed is compared exactly, so it is read from the rig's clock before and after
        // the call.
        const qint64 start = rig.tc->clock().nowMs();
        const auto slow = rig.run(rig.repository().scanInvoice(file, 3));
        QVERIFY(slow && slow->isFailure());
        QCOMPARE(slow->failure(), ApiFailure::timeoutFailure());
        QCOMPARE(rig.tc->clock().nowMs() - start, KirimRepository::scanReceiveTimeoutMs);
        // Two in all, one for each scan so far: the timeout did not lead to another upload either.
        QCOMPARE(rig.service.count("POST", path), 2);

        // The file does not exist, so the call fails with its own message before a request is
        // made; the count stays at 2.
        const auto missing = rig.run(rig.repository().scanInvoice(dir.filePath(u"none.jpg"_s), 3));
        QVERIFY(missing && missing->isFailure());
        QCOMPARE(missing->failure().message, u"Faylni ochib bo'lmadi"_s);
        QCOMPARE(rig.service.count("POST", path), 2);
    }

    // Every other call: its method, path, query and body, and what its answer gives.
    void everyCallGoesWhereItShould() {
        // One row of the table below. The query is the parameters joined with "&", empty when
        // there are none, and run makes the call and turns its result into text for comparison.
        struct Call {
            const char* name;
            QByteArray method;
            QString path;
            QString query;
            QString body;
            Json answer;
            std::function<QString(KirimRepository&, kirimtest::Rig&)> run;
        };
        const auto dump = [](const Json& j) { return QString::fromStdString(j.dump()); };
        const QList<Call> calls{
            {"invoices",
             "GET",
             shop + u"/supplier-invoices"_s,
             u"per_page=50"_s,
             {},
             Json{{"data", {{{"id", 1}}, {{"id", 2}}}}},
             [](KirimRepository& k, kirimtest::Rig& rig) {
                 // The result is the number of invoices read, 2.
                 return QString::number(rig.run(k.invoices(3))->data().size());
             }},
            {"updateInvoice",
             "PATCH",
             shop + u"/supplier-invoices/5"_s,
             {},
             uR"({"sync_supplier_transaction":true,"confirm_sold_edit":false,"currency_id":2,"products":[{"id":1}]})"_s,
             Json{{"data", {{"id", 5}, {"total_amount", 10}}}},
             [](KirimRepository& k, kirimtest::Rig& rig) {
                 // The false is confirm_sold_edit, which this call sends even when it is false.
                 // The result is the total read from the answer, 10.
                 return QString::number(
                     rig.run(k.updateInvoice(3, 5, false, 2, Json::array({Json{{"id", 1}}})))->data().totalAmount);
             }},
            {"deliveryGroup",
             "GET",
             groups + u"/12"_s,
             {},
             {},
             Json{{"data", {{"id", 12}}}},
             [dump](KirimRepository& k, kirimtest::Rig& rig) { return dump(rig.run(k.deliveryGroup(3, 12))->data()); }},
            {"cancelDeliveryGroup",
             "POST",
             groups + u"/12/cancel"_s,
             {},
             uR"({"sold_lock_aware":true})"_s,
             Json{{"message", "ok"}},
             [dump](KirimRepository& k, kirimtest::Rig& rig) {
                 // The answer has no "data", so the whole object is the result.
                 return dump(rig.run(k.cancelDeliveryGroup(3, 12))->data());
             }},
            {"drafts",
             "GET",
             drafts,
             {},
             {},
             Json{{"data", {{{"id", 1}, {"source", "ai_scan"}}}}},
             [](KirimRepository& k, kirimtest::Rig& rig) { return rig.run(k.drafts(3))->data().first().source; }},
            {"draft",
             "GET",
             drafts + u"/15"_s,
             {},
             {},
             Json{{"data", nullptr}},
             [dump](KirimRepository& k, kirimtest::Rig& rig) { return dump(rig.run(k.draft(3, 15))->data()); }},
            {"saveDraft without id",
             "POST",
             drafts,
             {},
             uR"({"a":1})"_s,
             Json{{"data", {{"id", 16}}}},
             [dump](KirimRepository& k, kirimtest::Rig& rig) {
                 // With no id there is nothing to update: the draft goes straight to POST, without
                 // a PUT first.
                 return dump(rig.run(k.saveDraft(3, Json{{"a", 1}}, std::nullopt))->data());
             }},
            {"deleteDraft",
             "DELETE",
             drafts + u"/15"_s,
             {},
             {},
             Json{{"deleted", true}},
             [dump](KirimRepository& k, kirimtest::Rig& rig) { return dump(rig.run(k.deleteDraft(3, 15))->data()); }},
            {"supplierPhoneLookup",
             "GET",
             shop + u"/supplier-invite-requests/lookup"_s,
             u"phone=+998 90"_s,
             {},
             Json{{"exists", 1}, {"supplier", {{"id", 4}, {"name", "Ali"}}}},
             [](KirimRepository& k, kirimtest::Rig& rig) {
                 // The answer's exists is the number 1 and not a JSON true, and it is read as
                 // false. That gives the 0 in "0Ali"; the supplier is read all the same.
                 const SupplierPhoneLookup l = rig.run(k.supplierPhoneLookup(3, u"+998 90"_s))->data();
                 return QString::number(l.exists) + l.supplier->name;
             }},
            {"inviteSupplier",
             "POST",
             shop + u"/supplier-invite-requests"_s,
             {},
             uR"({"name":"Ali","phone_number":"+998901234567"})"_s,
             Json{{"ok", true}},
             [dump](KirimRepository& k, kirimtest::Rig& rig) {
                 return dump(rig.run(k.inviteSupplier(3, u"Ali"_s, u"+998901234567"_s))->data());
             }},
            {"catalog",
             "GET",
             shop + u"/products/9/unit-prices"_s,
             {},
             {},
             Json{{"data", {{"product_units", {{{"id", 70}, {"unit_id", 1}}}}}}},
             [](KirimRepository& k, kirimtest::Rig& rig) {
                 // The id taken is that of the product's unit row, 70, and not the unit_id 1
                 // beside it.
                 return QString::number(rig.run(k.catalog(3, 9))->data().units.first().id);
             }},
            {"createProduct",
             "POST",
             shop + u"/products"_s,
             {},
             uR"({"name":"Non","price":2500.0,"currency_id":1,"unit_id":2,"code":"478"})"_s,
             Json{{"id", 41}, {"name", "Non"}},
             [](KirimRepository& k, kirimtest::Rig& rig) {
                 // This answer has no "data" around the product, while the next entry's has; both
                 // forms are read.
                 return QString::number(rig.run(k.createProduct(3, u"Non"_s, 2500.0, 1, 2, u"478"_s))->data().id);
             }},
            {"createProduct, bare",
             "POST",
             shop + u"/products"_s,
             {},
             uR"({"name":"Non","currency_id":1})"_s,
             Json{{"data", {{"id", 42}}}},
             [](KirimRepository& k, kirimtest::Rig& rig) {
                 // The missing price, the missing unit and the empty code are all left out of the
                 // body.
                 return QString::number(
                     rig.run(k.createProduct(3, u"Non"_s, std::nullopt, 1, std::nullopt, u""_s))->data().id);
             }},
            {"capabilities",
             "GET",
             shop,
             {},
             {},
             Json{{"data", {{"capabilities", {{"supplier_delivery_opening_stock_v1", true}}}}}},
             [](KirimRepository& k, kirimtest::Rig& rig) {
                 // A true flag prints as "1".
                 return QString::number(rig.run(k.capabilities(3))->data().openingStock());
             }},
            {"usdRate",
             "GET",
             shop + u"/currency-rates/active"_s,
             {},
             {},
             Json{{"data", {{{"from_currency", "USD"}, {"to_currency", "UZS"}, {"sell_rate", "12700.5"}}}}},
             [](KirimRepository& k, kirimtest::Rig& rig) {
                 // The service gives the rate as text, "12700.5", and it is read as a number.
                 return QString::number(rig.run(k.usdRate(3))->data()->rate);
             }},
            {"setUsdRate",
             "POST",
             shop + u"/currency-rates"_s,
             {},
             uR"({"from_currency_id":2,"to_currency_id":1,"sell_rate":12700.5,"buy_rate":12700.5,"notes":"desktop kirim"})"_s,
             Json{{"ok", true}},
             [dump](KirimRepository& k, kirimtest::Rig& rig) {
                 // One rate is sent twice, as the selling and the buying rate, and the notes text
                 // is added by the repository.
                 return dump(rig.run(k.setUsdRate(3, 2, 1, 12700.5))->data());
             }},
        };
        // Matched to the calls by position: a call added or moved above needs the same change
        // here. For "draft", whose data is null, the result is an empty object.
        const QStringList results{u"2"_s,
                                  u"10"_s,
                                  uR"({"id":12})"_s,
                                  uR"({"message":"ok"})"_s,
                                  u"ai_scan"_s,
                                  u"{}"_s,
                                  uR"({"id":16})"_s,
                                  uR"({"deleted":true})"_s,
                                  u"0Ali"_s,
                                  uR"({"ok":true})"_s,
                                  u"70"_s,
                                  u"41"_s,
                                  u"42"_s,
                                  u"1"_s,
                                  u"12700.5"_s,
                                  uR"({"ok":true})"_s};
        // Stops the test before the loop could read past the end of the shorter list.
        QCOMPARE(results.size(), calls.size());
        // A new rig for each call keeps the count at 1 and the recorded request that of this call,
        // although some entries share a method and path.
        for (qsizetype i = 0; i < calls.size(); ++i) {
            const Call& c = calls[i];
            kirimtest::Rig rig;
            rig.signIn();
            rig.service.reply(c.method, c.path, Reply::json(200, c.answer));
            QCOMPARE(c.run(rig.repository(), rig), results[i]);
            // Prints the entry's name on failure, since the line number is the same for all of
            // them.
            QVERIFY2(rig.service.count(c.method, c.path) == 1, c.name);
            QCOMPARE(rig.queryOf(c.method, c.path).join(u'&'), c.query);
            QCOMPARE(rig.bodyOf(c.method, c.path), c.body);
        }
    }
};

BEXLORA_TEST(KirimRepositoryTest)
#include "kirim_repository_test.moc"
