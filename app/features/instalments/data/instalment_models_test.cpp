/*
 * Checks what the instalment readers make of the service's JSON, from the single-value readers up
 * to whole answers. The tests write JSON as literals, pass it to a reader and compare the fields
 * or figures that come out. A slot ending in _data fills a table, and the slot of the same name
 * without that ending runs once per row and fetches its columns by name. The status table depends
 * on a fixed day, which comes from a container with a manual clock; the other tests state their
 * dates themselves. The tests share no state, so their order does not matter.
 */
#include "features/instalments/data/instalment_models.h"

#include "core/network/parse_error.h"
#include "features/instalments/instalments_controller.h"
#include "shared/format/money_format.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

// Table cells travel through Qt's meta-type system, from addColumn and the row's << to QFETCH. The
// types declared here are the column types that are not Qt's own.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(InstalmentStatus)

namespace {

Json instalmentsTestJson(const char* text) { return Json::parse(text); }

// The local date of a manual clock set to 2024-06-10 at noon, as the loaders see it.
QDate instalmentsTestToday() {
    // The container lives only for this call, and its clock must be set before instalmentsToday
    // reads it.
    testkit::TestContainer tc;
    // A QDateTime built without a zone is local time. Noon local therefore converts to an instant
    // whose local date is again 2024-06-10, in whatever zone the test runs.
    tc.clock().setNowMs(QDateTime(QDate(2024, 6, 10), QTime(12, 0)).toMSecsSinceEpoch());
    return instalmentsToday(tc.container());
}

}  // namespace

// QtTest finds the private slots through the meta-object, so a new test needs only a slot here,
// plus a _data slot if it is driven by a table.
class InstalmentModelsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives one JSON value and what all four readers must make of it, so a change to one
    // reader that blurs two kinds of value shows up beside the others.
    void theReadersTellKindsApart_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<qint64>>("integer");
        QTest::addColumn<double>("number");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<std::optional<bool>>("truth");
        using OI = std::optional<qint64>;
        using OS = std::optional<QString>;
        using OB = std::optional<bool>;
        // Null is none to three readers but 0 to numberOf, which returns a plain double and cannot
        // say that a value was absent.
        QTest::newRow("null") << QByteArray("null") << OI() << 0.0 << OS() << OB();
        QTest::newRow("integer") << QByteArray("12") << OI(12) << 12.0 << OS(u"12"_s) << OB(true);
        // The integer reader cuts the fraction off and does not round: 12.7 gives 12, not 13.
        QTest::newRow("fraction") << QByteArray("12.7") << OI(12) << 12.7 << OS(u"12.7"_s) << OB(true);
        QTest::newRow("zero") << QByteArray("0") << OI(0) << 0.0 << OS(u"0"_s) << OB(false);
        // As a number 15 would be true, but as a text only "true" and "1" are, so "15" is false.
        QTest::newRow("digits text") << QByteArray(R"("15")") << OI(15) << 15.0 << OS(u"15"_s) << OB(false);
        // Spaces stay: a grouped amount is no number to these readers.
        QTest::newRow("grouped text") << QByteArray(R"("12 000")") << OI() << 0.0 << OS(u"12 000"_s) << OB(false);
        // The integer reader wants a whole decimal integer in a text. It does not truncate "2.5"
        // to 2 as it would the number 2.5.
        QTest::newRow("fraction text") << QByteArray(R"("2.5")") << OI() << 2.5 << OS(u"2.5"_s) << OB(false);
        QTest::newRow("one text") << QByteArray(R"("1")") << OI(1) << 1.0 << OS(u"1"_s) << OB(true);
        // Texts a number reader of the toolkit takes for infinity or not-a-number: no amount.
        QTest::newRow("nan text") << QByteArray(R"("nan")") << OI() << 0.0 << OS(u"nan"_s) << OB(false);
        QTest::newRow("inf text") << QByteArray(R"("-inf")") << OI() << 0.0 << OS(u"-inf"_s) << OB(false);
        // 1e999 is beyond the range of a double, so parsing it would give infinity; the reader
        // answers 0 to keep figures finite.
        QTest::newRow("too large text") << QByteArray(R"("1e999")") << OI() << 0.0 << OS(u"1e999"_s) << OB(false);
        QTest::newRow("true text") << QByteArray(R"("true")") << OI() << 0.0 << OS(u"true"_s) << OB(true);
        // The comparison with "true" is case-sensitive.
        QTest::newRow("True text") << QByteArray(R"("True")") << OI() << 0.0 << OS(u"True"_s) << OB(false);
        // A JSON boolean is neither a number nor a text of digits, so it yields no integer and 0
        // as a number, although it has a text and a truth.
        QTest::newRow("true") << QByteArray("true") << OI() << 0.0 << OS(u"true"_s) << OB(true);
        // The name stands first in the JSON, which shows that the code wins by rule and not by
        // position.
        QTest::newRow("code first") << QByteArray(R"({"name":"Dollar","code":"USD"})") << OI() << 0.0 << OS(u"USD"_s)
                                    << OB(false);
        // A null code counts as missing, so the name is used.
        QTest::newRow("else name") << QByteArray(R"({"code":null,"name":"Som"})") << OI() << 0.0 << OS(u"Som"_s)
                                   << OB(false);
        // truthOf looks at the value itself and not at the text textOf draws from it: the object's
        // text is "1", yet its truth is false.
        QTest::newRow("code 1") << QByteArray(R"({"code":"1"})") << OI() << 0.0 << OS(u"1"_s) << OB(false);
        // An object with neither key gives no text at all, not its JSON written out.
        QTest::newRow("neither") << QByteArray(R"({"id":1})") << OI() << 0.0 << OS() << OB(false);
    }
    void theReadersTellKindsApart() {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<qint64>, integer);
        QFETCH(double, number);
        QFETCH(std::optional<QString>, text);
        QFETCH(std::optional<bool>, truth);
        const Json v = Json::parse(value.toStdString());
        QCOMPARE(instalmentjson::integerOf(&v), integer);
        // QCOMPARE allows doubles a relative tolerance, but against an expected 0.0 that leaves no
        // room, so the rows expecting 0 are exact.
        QCOMPARE(instalmentjson::numberOf(&v), number);
        QCOMPARE(instalmentjson::textOf(&v), text);
        QCOMPARE(instalmentjson::truthOf(&v), truth);
    }

    // The same text is 0 to the model reader and an amount to the display's.
    void aGroupedAmountIsAnAmountOnlyToParseAmount() {
        const Json v = "12 000";
        QCOMPARE(instalmentjson::numberOf(&v), 0.0);
        QCOMPARE(format::parseAmount(v), 12000.0);
        // Both models read the same key. The currency totals become a double while being read, so
        // the space already costs them the value; the agreement keeps the text, and amountOf drops
        // the space later.
        const Json o = instalmentsTestJson(R"({"total_amount":"12 000","remaining_amount":"12 000"})");
        QCOMPARE(ClientInstallmentCurrency::fromJson(o).totalAmount, 0.0);
        QCOMPARE(amountOf(Instalment::fromJson(o).totalAmount), 12000.0);
    }

    // Covers both directions of the fallback: first an agreement with only nested or alternative
    // keys, then one where its own keys compete with them.
    void anAgreementFallsBackToItsNestedObjects() {
        const Instalment a = Instalment::fromJson(instalmentsTestJson(
            R"({ )"
            R"("id": "7", "client": {"name": "Aziz"}, "product_name": "Televizor", )"
            R"("currency": {"id": 2, "code": "USD"}, "installment_count": 12, )"
            R"("next_payment": {"payment_date": "2024-07-05", "remaining_amount": null, "amount": 150}})"));
        // The id arrived as the text "7" and is still read as an integer.
        QCOMPARE(a.id, 7);
        QCOMPARE(a.clientName, u"Aziz"_s);
        QCOMPARE(a.description, u"Televizor"_s);
        QCOMPARE(a.currency, u"USD"_s);
        QCOMPARE(a.installmentCount, 12);
        QCOMPARE(a.nextPaymentDate->date(), QDate(2024, 7, 5));
        // The nested remaining_amount is null, so the nested amount, 150, is taken. It stays a
        // text because amounts are kept as received.
        QCOMPARE(a.nextPaymentAmount, u"150"_s);
        // An amount that was not sent stays none and does not become "0", so absent and zero
        // remain distinct.
        QCOMPARE(a.totalAmount, std::nullopt);

        // The agreement's own keys win over the nested ones, and null counts as absent.
        const Instalment own = Instalment::fromJson(instalmentsTestJson(
            R"({ )"
            R"("client_name": "Bek", "client": {"name": "Aziz"}, "description": null, "product_name": "Muzlatgich", )"
            R"("currency_code": "UZS", "next_due_date": "2024-08-01", "next_payment_amount": "500 000", )"
            R"("next_payment": {"payment_date": "2024-07-05", "remaining_amount": 9}, "file": "storage/a.pdf"})"));
        QCOMPARE(own.clientName, u"Bek"_s);
        QCOMPARE(own.description, u"Muzlatgich"_s);
        QCOMPARE(own.currency, u"UZS"_s);
        QCOMPARE(own.nextPaymentDate->date(), QDate(2024, 8, 1));
        // The agreement's own "500 000" beats the nested 9, and its space is dropped only when
        // amountOf reads it.
        QCOMPARE(amountOf(own.nextPaymentAmount), 500000.0);
        QCOMPARE(own.pdf, u"storage/a.pdf"_s);
        // A missing id leaves the default 0 and does not fail the reading.
        QCOMPARE(own.id, 0);
    }

    // The rows follow the order of the decision: the completion flag first, then the date that
    // applies compared with today, then whether anything remains. An agreement is expired only
    // when that date is past and an amount is still owed.
    void theStatusFollowsCompletionDatesAndWhatRemains_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<InstalmentStatus>("status");
        // The flag beats both a past due date and an amount of 5 still remaining.
        QTest::newRow("completed 1") << QByteArray(R"({"is_completed":1,"due_date":"2024-06-01","remaining_amount":5})")
                                     << InstalmentStatus::completed;
        QTest::newRow("completed \"1\"") << QByteArray(R"({"is_completed":"1"})") << InstalmentStatus::completed;
        QTest::newRow("completed \"true\"") << QByteArray(R"({"is_completed":"true"})") << InstalmentStatus::completed;
        QTest::newRow("overdue") << QByteArray(R"({"is_completed":0,"due_date":"2024-06-09","remaining_amount":500})")
                                 << InstalmentStatus::expired;
        // With 0 remaining a past date does not make it expired, but it is not completed either,
        // because the flag says 0.
        QTest::newRow("nothing remains") << QByteArray(
                                                R"({"is_completed":0,"due_date":"2024-06-09","remaining_amount":0})")
                                         << InstalmentStatus::active;
        // The date must lie before today: due on 10 June and read on 10 June is still active.
        QTest::newRow("due today") << QByteArray(R"({"is_completed":0,"due_date":"2024-06-10","remaining_amount":500})")
                                   << InstalmentStatus::active;
        // The next payment's date decides before the agreement's due date.
        QTest::newRow("next date ahead")
            << QByteArray(R"({"due_date":"2024-06-01","next_payment_date":"2024-06-20","remaining_amount":"1 000"})")
            << InstalmentStatus::active;
        // The due date of 1 July is ahead, but the next payment's 9 June is past, and "1 000"
        // reads as 1000 owed, so the agreement is expired.
        QTest::newRow("next date past")
            << QByteArray(R"({"due_date":"2024-07-01","next_payment_date":"2024-06-09","remaining_amount":"1 000"})")
            << InstalmentStatus::expired;
        // Without any date nothing can be past, whatever remains.
        QTest::newRow("no dates") << QByteArray(R"({"remaining_amount":500})") << InstalmentStatus::active;
    }
    void theStatusFollowsCompletionDatesAndWhatRemains() {
        QFETCH(QByteArray, json);
        QFETCH(InstalmentStatus, status);
        const QDate today = instalmentsTestToday();
        // The rows' dates are written around this day, so a wrong clock fails here and not as a
        // puzzling status.
        QCOMPARE(today, QDate(2024, 6, 10));
        QCOMPARE(Instalment::fromJson(Json::parse(json.toStdString())).status(today), status);
    }

    // Without a paid amount, 1 200 000 less 200 000 gives 1 000 000. With one, the sent 300 is
    // returned even though the other two figures would give 1 000 000.
    void paidIsTheSentAmountElseTotalLessRemaining() {
        QCOMPARE(
            Instalment::fromJson(instalmentsTestJson(R"({"total_amount":"1 200 000","remaining_amount":"200 000"})"))
                .paid(),
            1000000.0);
        QCOMPARE(Instalment::fromJson(
                     instalmentsTestJson(R"({"total_amount":1200000,"remaining_amount":200000,"paid_amount":"300"})"))
                     .paid(),
                 300.0);
    }

    void aScheduleEntryReadsItsFallbacks() {
        const QDate today(2024, 6, 10);
        // The entry uses substitutes: "month" for its number and "date" for its due date. With no
        // remaining amount sent, 100 000 less 40 000 leaves 60 000.
        const InstalmentPayment p = InstalmentPayment::fromJson(instalmentsTestJson(
            R"({"id":4,"month":3,"amount":"100 000","paid_amount":40000,"payment_percentage":"40", )"
            R"("is_partially_paid":1,"date":"2024-06-09"})"));
        QCOMPARE(p.number, 3);
        QCOMPARE(p.remaining(), 60000.0);
        QCOMPARE(p.paymentPercentage, 40);
        QCOMPARE(p.isPartiallyPaid, true);
        QCOMPARE(p.dueDate->date(), QDate(2024, 6, 9));
        QVERIFY(p.isOverdue(today));
        // The due day itself is not overdue; the day after is.
        QVERIFY(!p.isOverdue(QDate(2024, 6, 9)));
        // A copy differing only in the flag shows that being paid alone ends the overdue state.
        InstalmentPayment paid = p;
        paid.isPaid = true;
        QVERIFY(!paid.isOverdue(today));
        // Only the payment date: it decides.
        const InstalmentPayment dated =
            InstalmentPayment::fromJson(instalmentsTestJson(R"({"remaining_amount":0,"payment_date":"2024-06-01"})"));
        QCOMPARE(dated.remaining(), 0.0);
        // Remaining 0 does not prevent this: an entry goes by its paid flag and its date, unlike
        // an agreement's status, which also asks what remains.
        QVERIFY(dated.isOverdue(today));
    }

    // The nested agreement is merged only when the data object has no id of its own.
    void detailsMergeTheNestedAgreementOnlyWithoutAnId() {
        const InstalmentDetails merged = InstalmentDetails::fromJson(
            instalmentsTestJson(R"({"data":{ )"
                                R"("total_amount": 100, "client_phone": "+998901112233", )"
                                R"("installment": {"id": 9, "total_amount": 1200, "client_name": "Olim"}, )"
                                R"("schedule": [{"id": 1, "is_paid": true}, "skip", {"id": 2}, {"id": 3}]}})"));
        // The data object has no id, so the nested agreement is merged over it: its total of 1200
        // replaces the outer 100.
        QCOMPARE(merged.instalment.id, 9);
        QCOMPARE(merged.instalment.totalAmount, u"1200"_s);
        QCOMPARE(merged.instalment.clientName, u"Olim"_s);
        QCOMPARE(merged.clientPhone, u"+998901112233"_s);
        // Of four schedule elements the text "skip" is dropped, since only objects are read.
        QCOMPARE(merged.payments.size(), 3);
        QCOMPARE(merged.paidCount(), 1);
        // Entry 2 carries no is_paid at all; an unknown flag counts as not paid, so it is the next
        // one.
        QCOMPARE(merged.nextPayment()->id, 2);

        const InstalmentDetails own = InstalmentDetails::fromJson(instalmentsTestJson(
            R"({"data":{ )"
            R"("id": 5, "total_amount": 100, "client": {"phone_number": null, "phone": "+998900000000"}, )"
            R"("installment": {"id": 9, "total_amount": 1200, "client_name": "Olim"}}})"));
        // With an id of its own the data object stands alone: the nested total and even the client
        // name, which has no rival, are ignored.
        QCOMPARE(own.instalment.id, 5);
        QCOMPARE(own.instalment.totalAmount, u"100"_s);
        QCOMPARE(own.instalment.clientName, std::nullopt);
        QCOMPARE(own.clientPhone, u"+998900000000"_s);
        QVERIFY(own.payments.isEmpty());
        QCOMPARE(own.paidCount(), 0);
        QVERIFY(!own.nextPayment());
    }

    // The first schedule key present wins, whatever the order in the answer.
    void theScheduleIsTheFirstKeyInTheReadersOrder_data() {
        // Each of the first five rows sets two neighbours in the order against each other, with
        // the losing key written first. These answers have no "data" wrapper, so the body itself
        // is read as the data object.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("firstId");
        QTest::newRow("payments over schedule")
            << QByteArray(R"({"schedule":[{"id":2}],"payments":[{"id":1}]})") << qint64(1);
        QTest::newRow("schedule over installments")
            << QByteArray(R"({"installments":[{"id":3}],"schedule":[{"id":2}]})") << qint64(2);
        QTest::newRow("installments over installment_payments")
            << QByteArray(R"({"installment_payments":[{"id":4}],"installments":[{"id":3}]})") << qint64(3);
        QTest::newRow("installment_payments over items")
            << QByteArray(R"({"items":[{"id":5}],"installment_payments":[{"id":4}]})") << qint64(4);
        QTest::newRow("items over months") << QByteArray(R"({"months":[{"id":6}],"items":[{"id":5}]})") << qint64(5);
        QTest::newRow("months") << QByteArray(R"({"months":[{"id":6}]})") << qint64(6);
        QTest::newRow("null payments skipped") << QByteArray(R"({"payments":null,"months":[{"id":6}]})") << qint64(6);
    }
    void theScheduleIsTheFirstKeyInTheReadersOrder() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, firstId);
        const InstalmentDetails d = InstalmentDetails::fromJson(Json::parse(json.toStdString()));
        // A failed QCOMPARE leaves the slot, so first() below is never called on an empty list.
        QCOMPARE(d.payments.size(), 1);
        QCOMPARE(d.payments.first().id, firstId);
    }

    void theShopsClientsPageDefaultsToTwentyPerPage() {
        const ShopInstallmentClientsPage page = ShopInstallmentClientsPage::fromJson(instalmentsTestJson(
            R"({"data":{ )"
            R"("currency_id": 1, "currency_code": "UZS", "total_remaining": "3500000", )"
            R"("currencies": [{"currency_id": 1, "currency_code": "UZS", "total_remaining": 3500000, "clients_count": 2}], )"
            R"("clients": [{"client_id": 4, "name": "Aziz", "phone_number": "+998901234567", "remaining_amount": "12 000", )"
            R"("agreements_count": 2, "overdue_count": 1, "next_due_date": "2024-07-01"}]}})"));
        // Without page information the page is 1 of 1 with 20 per page and 0 in all, although one
        // client was read; the total is not counted from the list.
        QCOMPARE(page.paginator, (Paginator{1, 1, 20, 0}));
        QCOMPARE(page.currencyId, 1);
        QCOMPARE(page.totalRemaining, 3500000.0);
        QCOMPARE(page.currencies.size(), 1);
        QCOMPARE(page.currencies[0].clientsCount, 2);
        QCOMPARE(page.clients.size(), 1);
        QCOMPARE(page.clients[0].remainingAmount, 0.0);  // spaces are not removed here
        QCOMPARE(page.clients[0].overdueCount, 1);
        // "pagination" only; the list answers' other keys do not count here.
        const ShopInstallmentClientsPage paged = ShopInstallmentClientsPage::fromJson(instalmentsTestJson(
            R"({"data":{"meta":{"last_page":9},"pagination":{"current_page":2,"last_page":"3","total":41}}})"));
        // The last page comes from the text "3", not from meta's 9, and per_page is filled with 20
        // because it was not sent.
        QCOMPARE(paged.paginator, (Paginator{2, 3, 20, 41}));
        QCOMPARE(ShopInstallmentClientsPage::fromJson(Json()).paginator, (Paginator{1, 1, 20, 0}));
    }

    void listsReadTheirPageFromTheFirstKeyPresent() {
        const Paged<Instalment> meta = instalmentsPageFromJson(instalmentsTestJson(
            R"({"data":[{"id":1},7,{"id":2}],"meta":{"current_page":2,"last_page":5},"paginator":{"current_page":3}})"));
        // The bare 7 is skipped without failing the list.
        QCOMPARE(meta.data.size(), 2);
        // "paginator" comes before "meta" in the reader's order, so page 3 wins over page 2.
        QCOMPARE(meta.paginator.currentPage, 3);
        const Paged<ClientOption> none =
            clientOptionsPageFromJson(instalmentsTestJson(R"({"data":null,"pagination":"page 2"})"));
        QVERIFY(none.data.isEmpty());
        // A "pagination" that is not an object gives the default paginator, with 0 per page and
        // not the 20 of the shop's clients.
        QCOMPARE(none.paginator, Paginator{});
        // An object under "data" must throw; otherwise a malformed answer would pass for an empty
        // list.
        QVERIFY_THROWS_EXCEPTION(ParseError, instalmentsPageFromJson(instalmentsTestJson(R"({"data":{"id":1}})")));
    }

    void balancesAreTheCurrenciesOfData() {
        const QList<ClientInstallmentCurrency> list = ClientInstallmentCurrency::listFromJson(instalmentsTestJson(
            R"({"data":{"currencies":[{"currency_id":2,"currency_code":"USD","total_amount":"1500","paid_amount":500, )"
            R"("remaining_amount":1000,"active_count":2,"overdue_count":null,"next_due_date":"2024-07-01"}]}})"));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].totalAmount, 1500.0);
        QCOMPARE(list[0].remainingAmount, 1000.0);
        QCOMPARE(list[0].activeCount, 2);
        QCOMPARE(list[0].overdueCount, 0);
        QCOMPARE(list[0].nextDueDate->date(), QDate(2024, 7, 1));
        // Here a wrong shape gives an empty list and no exception, unlike "data" in the list
        // answers above.
        QVERIFY(
            ClientInstallmentCurrency::listFromJson(instalmentsTestJson(R"({"data":{"currencies":{}}})")).isEmpty());
    }
};

// The class carries Q_OBJECT inside a .cpp file, so the .moc include after it is needed to bring
// in its meta-object code.
BEXLORA_TEST(InstalmentModelsTest)
#include "instalment_models_test.moc"
