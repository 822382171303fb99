/*
 * Pins the exact JSON text of the return form's bodies, so a change in key order, in a value's
 * type or in a default fails here as well as a wrong value.
 */
#include "features/returns/data/return_form_request.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// Dumps without added whitespace, which is why the expected strings have none between members.
QString formRequestText(const Json& j) { return QString::fromStdString(j.dump()); }
}  // namespace

class ReturnFormRequestTest : public QObject {
    Q_OBJECT
private slots:
    // Blank lines stay home, quantities go trimmed with their unit and condition, in order.
    void theItemsOfAReturn() {
        // The third line sets only its id and quantity, so its "original" and "sellable" come from
        // the struct's defaults; the second holds blanks alone and drops out.
        const QList<ReturnFormLineInput> lines{{3, u" 2 "_s, u"base"_s, u"damaged"_s}, {4, u"   "_s}, {5, u"0.5"_s}};
        QCOMPARE(formRequestText(returnFormItems(lines)),
                 uR"([{"source_item_id":3,"quantity":"2","unit_mode":"base","condition":"damaged"},)"
                 uR"({"source_item_id":5,"quantity":"0.5","unit_mode":"original","condition":"sellable"}])"_s);
        QCOMPARE(formRequestText(returnFormItems({{4, QString()}})), u"[]"_s);
    }

    // The source id as the service sent it; no source for a write-off; the reason trimmed.
    void theBodyAndItsWrapper() {
        // A text id shows that the source id is not turned into a number on the way.
        const Json body = returnFormBody(u"customer_return", Json("S-7"), u"  nam  "_s, Json::array());
        QCOMPARE(formRequestText(body), uR"({"kind":"customer_return","source_id":"S-7","reason":"nam","items":[]})"_s);
        const Json writeOff = returnFormBody(u"write_off", Json(), QString(), returnFormWriteOffItems(9, u" 1.5 "_s));
        QCOMPARE(
            formRequestText(writeOff),
            uR"({"kind":"write_off","reason":"","items":[{"product_id":9,"quantity":"1.5","cost_amount":null,"currency_id":null}]})"_s);
        // The expected text embeds the body's own dump, so the wrapper must carry it unaltered.
        QCOMPARE(formRequestText(returnFormLinkedBody(72, writeOff)),
                 u"{\"operation\":\"return\",\"invoice_id\":72,\"return\":"_s + formRequestText(writeOff) + u'}');
    }
};

BEXLORA_TEST(ReturnFormRequestTest)
#include "return_form_request_test.moc"
