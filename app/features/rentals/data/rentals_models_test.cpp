/*
 * Checks how rental JSON is read, which actions an agreement offers, which days the pickers allow
 * and how typed values are sent. The larger sets of cases are tables: a slot ending in _data fills
 * one, and Qt Test runs the slot of the same name once per row. For the field table, the helpers
 * at the top turn a value, an unset field or a failed read into text, so that one string
 * comparison covers them all. No case depends on another.
 */
#include "features/rentals/data/rentals_models.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

const QString rentalNone = u"<none>"_s;

QString rentalShown(const std::optional<QString>& v) { return v ? *v : rentalNone; }
QString rentalShown(const std::optional<qint64>& v) { return v ? QString::number(*v) : rentalNone; }

Json rentalParsed(const QString& json) { return Json::parse(json.toStdString()); }

// One field of an agreement read from {"data": <json>}, as text.
QString rentalDetailsField(const QString& json, const QString& field) {
    RentalDetails d;
    try {
        // The nested braces make an object with the single key data, so each row states only the
        // agreement itself.
        d = rentalDetailsFromBody(Json{{"data", rentalParsed(json)}});
    } catch (const ParseError&) {
        // No row expects this text, so a read that throws shows up as a failed comparison for that
        // row instead of an exception leaving the test.
        return u"<unreadable>"_s;
    }
    if (field == u"id") return rentalShown(d.id);
    if (field == u"shopId") return rentalShown(d.shopId);
    if (field == u"totalPeriods") return rentalShown(d.totalPeriods);
    if (field == u"isOpenEnded") return d.isOpenEnded ? u"true"_s : u"false"_s;
    if (field == u"settledTotal") return rentalShown(d.settledTotal);
    if (field == u"ratePerPeriod") return rentalShown(d.ratePerPeriod);
    if (field == u"customerName") return rentalShown(d.customerName);
    if (field == u"currency")
        return d.currency ? rentalShown(d.currency->id) + u' ' + rentalShown(d.currency->code) : rentalNone;
    if (field == u"cancelledReason") return rentalShown(d.cancelledReason);
    // Taken to UTC so the text doesn't depend on the zone the parsed time is held in.
    if (field == u"cancelledAt") return d.cancelledAt ? d.cancelledAt->toUTC().toString(Qt::ISODate) : rentalNone;
    if (field == u"status") return rentalShown(d.status);
    // A field name without a branch aborts the whole test run, so a new name in the table needs
    // one above.
    qFatal("unknown field");
}

}  // namespace

class RentalsModelsTest : public QObject {
    Q_OBJECT
private slots:
    void agreementFieldsAreReadTolerantly_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("read");
        QTest::newRow("id as text") << uR"({"id":"17"})"_s << u"id"_s << u"17"_s;
        QTest::newRow("id as 17.0") << uR"({"id":17.0})"_s << u"id"_s << u"17"_s;
        // A JSON number loses its fraction, while a fraction sent as text is refused, as the next
        // row shows.
        QTest::newRow("id as 17.9 truncated") << uR"({"id":17.9})"_s << u"id"_s << u"17"_s;
        QTest::newRow("id as text 17.5") << uR"({"id":"17.5"})"_s << u"id"_s << rentalNone;
        QTest::newRow("id as true") << uR"({"id":true})"_s << u"id"_s << rentalNone;
        QTest::newRow("shop id null") << uR"({"shop_id":null})"_s << u"shopId"_s << rentalNone;
        QTest::newRow("periods as text") << uR"({"total_periods":" 6 "})"_s << u"totalPeriods"_s << u"6"_s;
        QTest::newRow("open-ended true") << uR"({"is_open_ended":true})"_s << u"isOpenEnded"_s << u"true"_s;
        QTest::newRow("open-ended 1") << uR"({"is_open_ended":1})"_s << u"isOpenEnded"_s << u"true"_s;
        // Flags are stricter than numbers: a digit sent as text would read as an id, but doesn't
        // switch this on.
        QTest::newRow("open-ended text 1") << uR"({"is_open_ended":"1"})"_s << u"isOpenEnded"_s << u"false"_s;
        QTest::newRow("open-ended text true") << uR"({"is_open_ended":"true"})"_s << u"isOpenEnded"_s << u"false"_s;
        QTest::newRow("open-ended 0") << uR"({"is_open_ended":0})"_s << u"isOpenEnded"_s << u"false"_s;
        QTest::newRow("open-ended absent") << uR"({})"_s << u"isOpenEnded"_s << u"false"_s;
        QTest::newRow("settled 1500") << uR"({"settled_total":1500})"_s << u"settledTotal"_s << u"1500"_s;
        QTest::newRow("settled null") << uR"({"settled_total":null})"_s << u"settledTotal"_s << rentalNone;
        QTest::newRow("rate 1500.5") << uR"({"rate_per_period":1500.5})"_s << u"ratePerPeriod"_s << u"1500.5"_s;
        QTest::newRow("rate as sent") << uR"({"rate_per_period":"1500.50"})"_s << u"ratePerPeriod"_s << u"1500.50"_s;
        QTest::newRow("name as number") << uR"({"customer_name":42})"_s << u"customerName"_s << u"42"_s;
        QTest::newRow("currency object") << uR"({"currency":{"id":"2","code":"USD"}})"_s << u"currency"_s << u"2 USD"_s;
        // An agreement drops a plain code, while a list row keeps it, as listsAndPayments checks.
        QTest::newRow("currency as text") << uR"({"currency":"USD"})"_s << u"currency"_s << rentalNone;
        QTest::newRow("reason null") << uR"({"cancelled_reason":null})"_s << u"cancelledReason"_s << rentalNone;
        QTest::newRow("reason kept untrimmed")
            << uR"({"cancelled_reason":" late "})"_s << u"cancelledReason"_s << u" late "_s;
        QTest::newRow("status null") << uR"({"status":null})"_s << u"status"_s << rentalNone;
        QTest::newRow("cancelled at") << uR"({"cancelled_at":"2026-03-01T09:30:00Z"})"_s << u"cancelledAt"_s
                                      << u"2026-03-01T09:30:00Z"_s;
        // A bad date costs only this field, not the answer.
        QTest::newRow("cancelled at unreadable") << uR"({"cancelled_at":"soon"})"_s << u"cancelledAt"_s << rentalNone;
    }
    void agreementFieldsAreReadTolerantly() {
        // QFETCH finds a column by its variable's name, so names and types here have to match the
        // addColumn calls exactly.
        QFETCH(QString, json);
        QFETCH(QString, field);
        QFETCH(QString, read);
        QCOMPARE(rentalDetailsField(json, field), read);
    }

    // A running agreement as the service sends it loads whole.
    void aRunningAgreementWithNullReasonLoads() {
        // "active" isn't a value the code looks for: running means neither completed nor
        // cancelled. The null returned_on must read as unset, or canReturn would be false.
        const RentalDetails d = rentalDetailsFromBody(
            rentalParsed(uR"({"data":{"id":3,"shop_id":1,"client_id":5,"status":"active","cancelled_reason":null,)"
                         uR"("cancelled_at":null,"returned_on":null,"is_open_ended":true}})"_s));
        QCOMPARE(d.id, 3);
        QVERIFY(d.isRunning());
        QVERIFY(d.canReturn());
        QVERIFY(d.idsKnown());
        QVERIFY(!d.cancelledReason);
    }

    // A status or reason of another kind, or a data of the wrong shape, spoils the whole answer.
    void unreadableAnswers_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("which");  // 0 list, 1 details, 2 payments
        QTest::newRow("details status number") << uR"({"data":{"status":5}})"_s << 1;
        // A lenient field would keep this as the text "{}"; the strict one has to throw.
        QTest::newRow("details reason object") << uR"({"data":{"cancelled_reason":{}}})"_s << 1;
        QTest::newRow("details reason number") << uR"({"data":{"cancelled_reason":3}})"_s << 1;
        QTest::newRow("details without data") << uR"({})"_s << 1;
        // The details need an object, so even an empty array is refused, though a list would read
        // it as no rows.
        QTest::newRow("details data list") << uR"({"data":[]})"_s << 1;
        QTest::newRow("list row status number") << uR"({"data":[{"status":1}]})"_s << 0;
        QTest::newRow("list data object") << uR"({"data":{}})"_s << 0;
        // The first element is fine on its own; the 3 must still spoil the whole list.
        QTest::newRow("list element number") << uR"({"data":[{},3]})"_s << 0;
        QTest::newRow("list body array") << uR"([])"_s << 0;
        QTest::newRow("payments element text") << uR"({"data":["x"]})"_s << 2;
    }
    void unreadableAnswers() {
        QFETCH(QString, json);
        QFETCH(int, which);
        const Json body = rentalParsed(json);
        // The macro passes only for ParseError, so another exception or a normal return fails the
        // row.
        if (which == 0) QVERIFY_THROWS_EXCEPTION(ParseError, rentalItemsFromBody(body));
        if (which == 1) QVERIFY_THROWS_EXCEPTION(ParseError, rentalDetailsFromBody(body));
        if (which == 2) QVERIFY_THROWS_EXCEPTION(ParseError, rentalPaymentsFromBody(body));
    }

    void listsAndPayments() {
        QVERIFY(rentalItemsFromBody(rentalParsed(uR"({})"_s)).isEmpty());
        QVERIFY(rentalPaymentsFromBody(rentalParsed(uR"({"data":null})"_s)).isEmpty());
        const QList<RentalItem> rows = rentalItemsFromBody(rentalParsed(
            uR"({"data":[{"id":1,"currency":"UZS","total_paid":0,"created_at":"2026-01-02T03:04:05Z"},)"
            uR"({"id":"2","currency":{"id":2,"code":"USD"},"status":"completed"},{"currency":{"id":3}}]})"_s));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].currencyCode, u"UZS"_s);
        // Zero is a value: it must come out as "0", not as unset.
        QCOMPARE(rows[0].totalPaid, u"0"_s);
        QVERIFY(rows[0].createdAt && rows[0].createdAt->isValid());
        QCOMPARE(rows[1].id, 2);
        QCOMPARE(rows[1].currencyCode, u"USD"_s);
        QCOMPARE(rows[1].status, u"completed"_s);
        // The object has an id but no code, and its JSON must not be taken for one.
        QVERIFY(!rows[2].currencyCode);
        const QList<RentalPayment> payments = rentalPaymentsFromBody(
            rentalParsed(uR"({"data":[{"amount":250000,"currency":"UZS","payment_method":"card","notes":null},)"
                         uR"({"amount":"10.5","currency":{"id":2,"code":"USD"},"image":"storage/p/1.jpg"}]})"_s));
        QCOMPARE(payments.size(), 2);
        QCOMPARE(payments[0].amount, u"250000"_s);
        // The same "UZS" that gave rows[0] its code leaves a payment without a currency.
        QVERIFY(!payments[0].currency);
        QVERIFY(!payments[0].notes);
        QCOMPARE(payments[1].currencyCode(), u"USD"_s);
        QCOMPARE(payments[1].image, u"storage/p/1.jpg"_s);
    }

    // The details page's offers, per kind of agreement.
    void actionsFollowTheAgreement_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QList<bool>>("offers");  // cancel, payment, return, edit
        // Has no outer braces, so rows can add fields after it, starting with a comma.
        const QString ids = uR"("id":3,"shop_id":1,"client_id":5)"_s;
        QTest::newRow("running fixed term") << u"{"_s + ids + u"}"_s << QList<bool>{true, true, false, true};
        QTest::newRow("running open-ended")
            << u"{"_s + ids + uR"(,"is_open_ended":1})"_s << QList<bool>{true, true, true, true};
        // No status is sent, so the agreement still counts as running and can be cancelled; only
        // the return is gone.
        QTest::newRow("open-ended returned") << u"{"_s + ids + uR"(,"is_open_ended":true,"returned_on":"2026-03-01"})"_s
                                             << QList<bool>{true, true, false, true};
        // Completion ends the cancel and the return, but payments can still be recorded.
        QTest::newRow("completed") << u"{"_s + ids + uR"(,"is_open_ended":true,"status":"completed"})"_s
                                   << QList<bool>{false, true, false, true};
        QTest::newRow("cancelled") << u"{"_s + ids + uR"(,"is_open_ended":true,"status":"cancelled"})"_s
                                   << QList<bool>{false, false, false, true};
        // Everything else allows a return here, so this row and the next show that one missing id
        // is enough to block it and the edit.
        QTest::newRow("no shop id") << uR"({"id":3,"client_id":5,"is_open_ended":true})"_s
                                    << QList<bool>{true, true, false, false};
        QTest::newRow("no client id") << uR"({"id":3,"shop_id":1,"is_open_ended":true})"_s
                                      << QList<bool>{true, true, false, false};
    }
    void actionsFollowTheAgreement() {
        QFETCH(QString, json);
        QFETCH(QList<bool>, offers);
        const RentalActions a = RentalActions::of(RentalDetails::fromJson(rentalParsed(json)));
        // The order must follow the offers column: cancel, payment, return, edit. The extra
        // parentheses keep the macro from splitting the list at its commas.
        QCOMPARE((QList<bool>{a.cancel, a.addPayment, a.returnRental, a.editDocumentId}), offers);
    }

    void pickerWindows() {
        const QDate today(2026, 3, 10);
        // 1825 days from 2026-03-10 cross 29 February 2028, which is why the end is the 9th and
        // not the 10th.
        QCOMPARE(rentalStartRange(today), (RentalDateRange{today, QDate(2031, 3, 9)}));
        QCOMPARE(rentalPaymentRange(today), (RentalDateRange{QDate(2025, 3, 10), today}));
        QCOMPARE(rentalReturnRange(u"2026-03-01"_s, today, today), (RentalDateRange{QDate(2026, 3, 1), today}));
        // A start after today: the picker does not open.
        QCOMPARE(rentalReturnRange(u"2026-03-11"_s, today, today), std::nullopt);
        // No start, or none that reads: the current return day stands in.
        QCOMPARE(rentalReturnRange(std::nullopt, QDate(2026, 3, 8), today),
                 (RentalDateRange{QDate(2026, 3, 8), today}));
        // Text that is no date falls back to the return day, here today, so the range is a single
        // day.
        QCOMPARE(rentalReturnRange(u"soon"_s, today, today), (RentalDateRange{today, today}));
    }

    void typedValuesAsSent() {
        QCOMPARE(rentalAmountText(u"1500,5"_s), u"1500.5"_s);
        QCOMPARE(rentalAmountText(u" 1 500,50 "_s), u"1500.50"_s);
        QCOMPARE(rentalAmountText(u"1,500.25"_s), u"1.500.25"_s);
        QCOMPARE(rentalNotesOf(u"   "_s), std::nullopt);
        QCOMPARE(rentalNotesOf(u" chek "_s), u"chek"_s);
        QCOMPARE(rentalPeriodsOf(u"12"_s), 12);
        QCOMPARE(rentalPeriodsOf(u"1.5"_s), 0);
        QCOMPARE(rentalPeriodsOf(QString()), 0);
        QCOMPARE(rentalWireDate(QDate(2026, 3, 7)), u"2026-03-07"_s);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the .moc include has to come after its definition
// for the test to build.
BEXLORA_TEST(RentalsModelsTest)
#include "rentals_models_test.moc"
