/*
 * Checks the sheet and debt REST clients against canned HTTP answers. Each test builds its own
 * Rig, sets a reply for a method and a path, runs a repository call to its end, then compares the
 * parsed result and, where it matters, the request that went out. A path with a placeholder names
 * a route, so several tests also compare the concrete path to see that the ids landed in their
 * places. Data-driven tests take their bodies from the _data slot of the same name. One test uses
 * the demo service and chains calls, each passing on an id it got.
 */
#include "features/sales/data/sales_repository.h"

#include "features/sales/sales_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// Shop 3 is written into these paths, so a call meant to meet a canned reply must pass shop 3. The
// sheet id stays a placeholder, which is why a request for sheet 12 is looked up under {id}.
const QString calcListsPath = u"api/mobile/shops/3/sales-calc-lists"_s;
const QString calcListPath = u"api/mobile/shops/3/sales-calc-lists/{id}"_s;
const QString calcProductsPath = u"api/mobile/shops/3/products"_s;

// The repository comes by reference out of the rig's container, so it must not be used once the
// test's rig is gone.
sales::SalesCalcRepository& calcRepository(salestest::Rig& rig) {
    return rig.container().read(sales::salesCalcRepositoryProvider);
}
sales::SaleDebtRepository& debtRepository(salestest::Rig& rig) {
    return rig.container().read(sales::saleDebtRepositoryProvider);
}

const QString nakladnoyPath = u"api/mobile/debts/{id}/nakladnoy"_s;
// The shop comes before the debt here, the reverse of the arguments of resendTelegram(debtId,
// shopId).
const QString resendPath = u"api/mobile/debts/resend-telegram/{shopId}/{id}"_s;

}  // namespace

class SalesCalcRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // With 0 days the whole query must be empty: sending days=0 would be a different request from
    // asking for all sheets.
    void sheetsOfTheLastDays_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("query");
        QTest::newRow("all sheets") << 0 << QString();
        QTest::newRow("30 days") << 30 << u"days=30"_s;
    }
    void sheetsOfTheLastDays() {
        QFETCH(int, days);
        QFETCH(QString, query);
        salestest::Rig rig;
        // Four elements for three sheets: the bare 5 is no object and must be skipped without
        // failing its neighbours. The other three differ in how the sale made from the sheet is
        // given: null, an id as text, an id as a number.
        const Json answer = Json::parse(std::string(R"({"data":[5,{"id":4,"name":"Bozor","items_count":2,)") +
                                        R"("last_sale":null},{"id":5,"last_sale":{"debt_id":"15"}},)" +
                                        R"({"id":6,"last_sale":{"debt_id":15}}]})");
        rig.service.reply("GET", calcListsPath, salestest::Reply::json(200, answer));
        const auto r = rig.run(calcRepository(rig).getLists(3, days));
        QVERIFY(r && r->isSuccess());
        QCOMPARE(rig.service.lastRequest("GET", calcListsPath)->query.toString(), query);
        const QList<sales::SalesCalcList> lists = r->data();
        QCOMPARE(lists.size(), 3);
        QCOMPARE(lists[0], (sales::SalesCalcList{4, u"Bozor"_s, 2, std::nullopt}));
        // The debt id came as the text "15", which is not taken as an id, so the sheet stays in
        // the list but counts as not sold.
        QVERIFY(!lists[1].lastSale);
        // The answer names no number for the sale, so the mark's label is built from the debt id:
        // 15 gives "#15".
        QCOMPARE(lists[2].lastSale, (sales::SalesCalcSoldMark{15, u"#15"_s, std::nullopt, std::nullopt}));
    }

    // One product that is not read fails the answer; so does an answer of another shape.
    void productAnswers_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("products");  // -1: the answer fails
        // The null element is dropped while the product with a null name still counts, hence 2.
        // The price arrives as the text "1500" and must be read as a number.
        QTest::newRow("products") << uR"({"data":[{"id":7,"name":"Tea","price":"1500"},null,{"id":8,"name":null}]})"_s
                                  << 2;
        // The first product is good, yet the text id of the second fails the whole answer instead
        // of giving a shorter list.
        QTest::newRow("id as text") << uR"({"data":[{"id":8,"name":"Tea"},{"id":"7","name":"Cola"}]})"_s << -1;
        // Null data is an empty shop, not a failure; the two rows after this one show that other
        // wrong shapes are.
        QTest::newRow("no data") << uR"({"data":null})"_s << 0;
        QTest::newRow("data an object") << uR"({"data":{"id":7}})"_s << -1;
        QTest::newRow("answer a list") << uR"([{"id":7,"name":"Tea"}])"_s << -1;
    }
    void productAnswers() {
        QFETCH(QString, answer);
        QFETCH(int, products);
        salestest::Rig rig;
        rig.service.reply("GET", calcProductsPath, salestest::Reply::json(200, Json::parse(answer.toStdString())));
        // The search is a single space: trimmed to nothing, it must be left out of the query.
        // Comparing the whole query string proves that the limit goes alone.
        const auto r = rig.run(calcRepository(rig).searchProducts(3, u" "_s));
        QVERIFY(r);
        QCOMPARE(rig.service.lastRequest("GET", calcProductsPath)->query.toString(), u"limit=500"_s);
        // The service answered 200, so the failure comes from reading the body and has the kind
        // unknown rather than a network one.
        if (products < 0) {
            QVERIFY(r->isFailure());
            QCOMPARE(r->failure().kind, ApiFailureKind::unknown);
            return;
        }
        QVERIFY(r->isSuccess());
        QCOMPARE(r->data().size(), products);
        // The row with no products has no first element to look at, hence the guard.
        if (products) QCOMPARE(r->data().first().price, std::optional(1500.0));
    }

    // Covers the case the blank search above cannot: text with spaces around it is sent, but
    // without them.
    void searchTextIsTrimmed() {
        salestest::Rig rig;
        rig.service.reply("GET", calcProductsPath, salestest::Reply::json(200, Json{{"data", Json::array()}}));
        QVERIFY(rig.run(calcRepository(rig).searchProducts(3, u" choy "_s)));
        const testkit::Request sent = *rig.service.lastRequest("GET", calcProductsPath);
        QCOMPARE(sent.queryValue(u"limit"_s), u"500"_s);
        QCOMPARE(sent.queryValue(u"search"_s), u"choy"_s);
    }

    void renameAndDelete() {
        salestest::Rig rig;
        // The nested braces become a JSON object because each inner pair starts with a string key;
        // the answer is the renamed sheet under "data".
        rig.service.reply("PUT", calcListPath,
                          salestest::Reply::json(200, Json{{"data", {{"id", 12}, {"name", "Bozor"}}}}));
        rig.service.reply("DELETE", calcListPath, salestest::Reply::json(200, Json{{"message", "ok"}}));
        const auto renamed = rig.run(calcRepository(rig).renameList(3, 12, u"Bozor"_s));
        QVERIFY(renamed && renamed->isSuccess());
        QCOMPARE(renamed->data().name, std::optional(u"Bozor"_s));
        const testkit::Request put = *rig.service.lastRequest("PUT", calcListPath);
        QCOMPARE(put.path, u"api/mobile/shops/3/sales-calc-lists/12"_s);
        // Compared as dumped text, so an extra field in the body would fail the test as well as a
        // wrong name.
        QCOMPARE(put.json().dump(), std::string(R"({"name":"Bozor"})"));

        const auto deleted = rig.run(calcRepository(rig).deleteList(3, 12));
        QVERIFY(deleted && deleted->isSuccess());
        const testkit::Request del = *rig.service.lastRequest("DELETE", calcListPath);
        QCOMPARE(del.path, u"api/mobile/shops/3/sales-calc-lists/12"_s);
        // The sheet is named by the path alone, so the DELETE carries no body.
        QVERIFY(del.body.isEmpty());

        // A rename read back without a sheet fails.
        rig.service.reply("PUT", calcListPath, salestest::Reply::json(200, Json{{"data", nullptr}}));
        // The reply just set takes the place of the earlier one for the same method and path;
        // otherwise this call would read "Bozor" again and succeed.
        const auto lost = rig.run(calcRepository(rig).renameList(3, 12, u"X"_s));
        QVERIFY(lost && lost->isFailure());
    }
};

class SaleDebtRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void nakladnoyQuery_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("query");
        // PDF is what the service makes when no format is named, so the format is sent for PNG but
        // left out here.
        QTest::newRow("pdf") << u"pdf"_s << u"uz"_s << u"lang=uz"_s;
        QTest::newRow("png") << u"png"_s << u"ru"_s << u"lang=ru&format=png"_s;
    }
    void nakladnoyQuery() {
        QFETCH(QString, format);
        QFETCH(QString, language);
        QFETCH(QString, query);
        salestest::Rig rig;
        rig.service.reply("GET", nakladnoyPath, salestest::Reply::text(200, "%PDF-1.4", "application/pdf"));
        const auto r = rig.run(debtRepository(rig).getNakladnoy(15, format, language));
        QVERIFY(r && r->isSuccess());
        const testkit::Request sent = *rig.service.lastRequest("GET", nakladnoyPath);
        QCOMPARE(sent.path, u"api/mobile/debts/15/nakladnoy"_s);
        QCOMPARE(sent.query.toString(), query);
    }

    // The body's bytes as they came, a JSON list of byte values as those bytes; nothing else.
    void nakladnoyAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("bytes");  // empty: the answer fails
        // The length is given because the data holds zero bytes: built from the literal alone, the
        // array would stop at the first of them, after 8 bytes instead of 16.
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        QTest::newRow("png bytes") << png << QByteArray("image/png") << png;
        // Raw bytes are accepted without a content type, so the type header alone must not decide
        // whether a waybill is read.
        QTest::newRow("no type") << png << QByteArray() << png;
        // The numbers are byte values: 37, 80, 68, 70 spell "%PDF", and the 0 and 255 check both
        // ends of the range. The expected array again needs its length because of the zero.
        QTest::newRow("list of bytes") << QByteArray("[37,80,68,70,0,255]") << QByteArray("application/json")
                                       << QByteArray("%PDF\0\xff", 6);
        // A 200 answer with nothing in it is still a failure, since there is no document to open;
        // the same holds for the empty list below.
        QTest::newRow("empty") << QByteArray() << QByteArray("application/pdf") << QByteArray();
        QTest::newRow("empty list") << QByteArray("[]") << QByteArray("application/json") << QByteArray();
        // 256 does not fit a byte. The whole answer fails instead of the value wrapping round to
        // 0.
        QTest::newRow("not a byte") << QByteArray("[37,256]") << QByteArray("application/json") << QByteArray();
        QTest::newRow("an object") << QByteArray(R"({"data":"%PDF"})") << QByteArray("application/json")
                                   << QByteArray();
    }
    void nakladnoyAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, bytes);
        salestest::Rig rig;
        salestest::Reply reply = salestest::Reply::text(200, body, contentType);
        rig.service.reply("GET", nakladnoyPath, reply);
        const auto r = rig.run(debtRepository(rig).getNakladnoy(15, u"pdf"_s, u"uz"_s));
        QVERIFY(r);
        if (bytes.isEmpty()) {
            QVERIFY(r->isFailure());
            QCOMPARE(r->failure().kind, ApiFailureKind::unknown);
            // The answers carry no message of their own, so the failure falls back to the generic
            // text.
            QCOMPARE(r->failure().message, ApiFailure::genericMessage());
            return;
        }
        QVERIFY(r->isSuccess());
        QCOMPARE(r->data(), bytes);
    }

    void resendTelegramAnswers_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("delivered");  // a delivery comes back
        QTest::newRow("queued") << uR"({"data":{"telegram_delivery":{"status":"queued","can_resend":false}}})"_s
                                << true;
        // From here on the answers hold no delivery that can be read. The call still succeeds,
        // with an empty optional, because the service did accept the request.
        QTest::newRow("empty data") << uR"({"data":{}})"_s << false;
        QTest::newRow("unknown status") << uR"({"data":{"telegram_delivery":{"status":"later"}}})"_s << false;
        QTest::newRow("data a list") << uR"({"data":[]})"_s << false;
    }
    void resendTelegramAnswers() {
        QFETCH(QString, answer);
        QFETCH(bool, delivered);
        salestest::Rig rig;
        rig.service.reply("POST", resendPath, salestest::Reply::json(200, Json::parse(answer.toStdString())));
        const auto r = rig.run(debtRepository(rig).resendTelegram(15, 3));
        QVERIFY(r && r->isSuccess());
        const testkit::Request sent = *rig.service.lastRequest("POST", resendPath);
        // Debt 15 and shop 3 differ on purpose: swapped ids would show up in this path.
        QCOMPARE(sent.path, u"api/mobile/debts/resend-telegram/3/15"_s);
        QVERIFY(sent.body.isEmpty());
        QCOMPARE(r->data().has_value(), delivered);
        if (delivered) QCOMPARE(r->data()->status, TelegramDeliveryStatus::queued);
    }

    // The demo service's sale: its waybill in both formats, and its receipt queued again.
    void theDemoSale() {
        // The flag selects the demo service, which answers by itself, so no replies are set in
        // this test.
        salestest::Rig rig(true);
        const auto sheets = rig.run(calcRepository(rig).getLists(1, 0));
        QVERIFY(sheets && sheets->isSuccess() && !sheets->data().isEmpty());
        // The sale is recorded against a copy of the sheet, as the checkout does, and not against
        // the listed sheet itself.
        const auto copy = rig.run(calcRepository(rig).cloneList(1, sheets->data().first().id));
        QVERIFY(copy && copy->isSuccess());
        // No currencies are set, so this is the simple form with one total of 41000. The type is
        // nasiya and no paid amount is given.
        sales::SaleDebtRequest sale;
        sale.shopId = 1;
        sale.clientId = 1;
        sale.currencyId = 1;
        sale.baseAmount = 41000;
        sale.paymentType = u"nasiya"_s;
        sale.listId = copy->data();
        const auto debt = rig.run(debtRepository(rig).addDebtFromCalculator(sale));
        QVERIFY(debt && debt->isSuccess());

        const auto pdf = rig.run(debtRepository(rig).getNakladnoy(debt->data(), u"pdf"_s, u"ru"_s));
        QVERIFY(pdf && pdf->isSuccess());
        // The content is told by its first bytes, the way callers of getNakladnoy() have to do it.
        QVERIFY(pdf->data().startsWith("%PDF"));
        const auto png = rig.run(debtRepository(rig).getNakladnoy(debt->data(), u"png"_s, u"uz"_s));
        QVERIFY(png && png->isSuccess());
        QVERIFY(png->data().startsWith("\x89PNG"));

        const auto resent = rig.run(debtRepository(rig).resendTelegram(debt->data(), 1));
        QVERIFY(resent && resent->isSuccess() && resent->data());
        QCOMPARE(resent->data()->status, TelegramDeliveryStatus::queued);
    }

    // A refusal keeps both the status and the service's own words, so that the seller can be shown
    // the reason.
    void resendTelegramRefused() {
        salestest::Rig rig;
        rig.service.reply("POST", resendPath, salestest::Reply::json(422, Json{{"message", "Mijoz botga ulanmagan"}}));
        const auto r = rig.run(debtRepository(rig).resendTelegram(15, 3));
        QVERIFY(r && r->isFailure());
        QCOMPARE(r->failure().statusCode, std::optional(422));
        QCOMPARE(r->failure().message, u"Mijoz botga ulanmagan"_s);
    }
};

// Both classes declare Q_OBJECT in a source file, so the .moc include below must stay after them;
// without it their meta-object code would be missing at link time.
BEXLORA_TEST(SalesCalcRepositoryTest)
BEXLORA_TEST(SaleDebtRepositoryTest)
#include "sales_repository_test.moc"
