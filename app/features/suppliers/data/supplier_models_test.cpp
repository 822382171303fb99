/*
 * Pins how the supplier readers treat JSON of mixed and wrong kinds: each test parses literal
 * text, hands it to a reader and compares the fields that come out. The number helpers come first,
 * since later expectations follow the same rules, such as "1 000" reading as 1000. Readings that
 * must fail expect ParseError; the other wrong kinds tried here end in a default, an absent value
 * or a skipped element. The tests share no state, so their order does not matter.
 */
#include "features/suppliers/data/supplier_models.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// The text is parsed before a reader sees it, so a malformed literal fails here and not in the
// reader under test.
Json supplierJson(const QByteArray& text) { return Json::parse(text.toStdString()); }
// "-" for none, so that a table can say "absent".
QString supplierShown(const std::optional<qint64>& v) { return v ? QString::number(*v) : u"-"_s; }
QString supplierShown(const std::optional<double>& v) { return v ? QString::number(*v) : u"-"_s; }
}  // namespace

// Qt Test runs the private slots as tests, and a slot with a matching _data slot runs once per
// row. The two are tied by name alone, so rename them together.
class SupplierModelsTest : public QObject {
    Q_OBJECT
private slots:
    void numberHelpers_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("intOrNull");
        QTest::addColumn<QString>("doubleOrNull");
        QTest::addColumn<double>("asDouble");
        // The integer is cut toward zero: 12.9 gives 12 and, in the next row, -12.9 gives -12,
        // where rounding down would give -13.
        QTest::newRow("fraction") << "12.9"_ba << u"12"_s << u"12.9"_s << 12.9;
        QTest::newRow("negative fraction") << "-12.9"_ba << u"-12"_s << u"-12.9"_s << -12.9;
        QTest::newRow("integer text") << R"(" 12 ")"_ba << u"12"_s << u"12"_s << 12.0;
        QTest::newRow("fraction text") << R"("12.5")"_ba << u"-"_s << u"12.5"_s << 12.5;
        QTest::newRow("grouped text") << R"("1 500.5")"_ba << u"-"_s << u"-"_s << 1500.5;
        QTest::newRow("empty text") << R"("")"_ba << u"-"_s << u"-"_s << 0.0;
        QTest::newRow("no number") << R"("abc")"_ba << u"-"_s << u"-"_s << 0.0;
        QTest::newRow("true") << "true"_ba << u"-"_s << u"-"_s << 0.0;
        QTest::newRow("object") << R"({"a":1})"_ba << u"-"_s << u"-"_s << 0.0;
        QTest::newRow("null") << "null"_ba << u"-"_s << u"-"_s << 0.0;
    }
    void numberHelpers() {
        QFETCH(QByteArray, json);
        QFETCH(QString, intOrNull);
        QFETCH(QString, doubleOrNull);
        QFETCH(double, asDouble);
        const Json v = supplierJson(json);
        QCOMPARE(supplierShown(toIntOrNull(v)), intOrNull);
        QCOMPARE(supplierShown(toDoubleOrNull(v)), doubleOrNull);
        QCOMPARE(toDouble(v), asDouble);
        // Only the "object" row may come back unchanged; the other rows must turn into an empty
        // object.
        QVERIFY(asMap(v) == (v.is_object() ? v : Json::object()));
    }

    // Several fields arrive in another kind than the struct holds, so the checks follow the
    // conversions: the text id "5" becomes 5 and the numeric phone becomes its digits.
    void listItem() {
        const SupplierListItem s = SupplierListItem::fromJson(supplierJson(
            R"({"id":"5","name":"Anvar","phone_number":998901234567,"total_amount":"-1500.5","currency_code":"UZS",
                "is_bexlora_user":1,"unseen_transactions_count":2.0,"enabled_currency_ids":[1,"x",2.7],
                "balances":[{"currency_code":"USD","balance":"12"},7]})"));
        QCOMPARE(s.id, 5);
        QCOMPARE(s.name, u"Anvar"_s);
        QCOMPARE(s.phoneNumber, u"998901234567"_s);
        QCOMPARE(s.totalAmount, -1500.5);
        QVERIFY(!s.isBexloraUser);  // only the boolean true counts
        QCOMPARE(s.unseenTransactionsCount, 2);
        // The "x" is dropped and 2.7 is cut to 2, so this list can come out shorter than it was
        // sent.
        QCOMPARE(s.enabledCurrencyIds, (QList<qint64>{1, 2}));
        // Here a wrong element is kept as a default one: the 7 becomes a balance of 0 without a
        // currency.
        QCOMPARE(s.balances, (QList<SupplierCurrencyBalance>{{u"USD"_s, 12}, {std::nullopt, 0}}));

        // An object under "balances" reads as absent and does not throw, unlike one under the
        // page's "data".
        const SupplierListItem bare = SupplierListItem::fromJson(supplierJson(R"({"balances":{"UZS":1}})"));
        QCOMPARE(bare.id, 0);
        QVERIFY(!bare.name && !bare.totalAmount && !bare.balances && !bare.enabledCurrencyIds);
        // An empty list must stay present, since callers can tell it from an absent one.
        QCOMPARE(SupplierListItem::fromJson(supplierJson(R"({"balances":[]})")).balances,
                 QList<SupplierCurrencyBalance>{});
    }

    void pagedReader() {
        const Paged<SupplierListItem> page = supplierPageFromJson(
            supplierJson(R"({"data":[{"id":1},"x"],"meta":{"current_page":2,"last_page":3,"total":31}})"));
        // The "x" row is not skipped but becomes a default item, so the row count matches what the
        // service sent.
        QCOMPARE(page.data.size(), 2);
        QCOMPARE(page.data[1], SupplierListItem{});
        // The third value stays 0 because this "meta" has no key for it.
        QCOMPARE(page.paginator, (Paginator{2, 3, 0, 31}));
        // No "meta", or one that is not an object: the default paginator.
        QCOMPARE(supplierPageFromJson(supplierJson(R"({"data":null,"meta":[1]})")), Paged<SupplierListItem>{});
        QCOMPARE(supplierPageFromJson(supplierJson("[1,2]")), Paged<SupplierListItem>{});
        QVERIFY_THROWS_EXCEPTION(ParseError, supplierPageFromJson(supplierJson(R"({"data":{"id":1}})")));
        // The paginator is stricter than the supplier fields: a total written as the text "3"
        // throws, though toIntOrNull would accept it.
        QVERIFY_THROWS_EXCEPTION(ParseError, supplierPageFromJson(supplierJson(R"({"data":[],"meta":{"total":"3"}})")));
    }

    void detail() {
        const SupplierDetail d = SupplierDetail::fromJson(supplierJson(
            R"({"id":7,"image_url":null,"image":"a/b.png","is_bexlora_user":1,"sms_setting":"1",
                "client_expense_enabled":false,"supplier_phonenumbers":[{"name":"Ofis","phone_number":"90"}],
                "pending_entry_request":{"id":"3","client_income_enabled":false}})"));
        QCOMPARE(d.id, 7);
        // A null "image_url" counts as missing, so "image" is taken in its place.
        QCOMPARE(d.imageUrl, u"a/b.png"_s);
        // The key is present but is not the boolean true, so the result is a present false; the
        // bare object below leaves it absent.
        QCOMPARE(d.isBexloraUser, false);
        QVERIFY(!d.smsSetting);
        QVERIFY(d.pushSetting && d.shopSupplierPushSetting && !d.shopSupplierSmsSetting);
        QVERIFY(d.clientIncomeEnabled && !d.clientExpenseEnabled);
        QCOMPARE(d.phones, (QList<SupplierPhone>{{u"Ofis"_s, u"90"_s}}));
        // The text id is read as 3, and the expense flag missing from the request keeps its
        // default of true.
        QCOMPARE(d.pendingEntryRequest, (SupplierEntryRequest{3, false, true}));

        const SupplierDetail bare = SupplierDetail::fromJson(supplierJson(R"({"pending_entry_request":"x"})"));
        QVERIFY(!bare.isBexloraUser && !bare.pendingEntryRequest);
        QVERIFY_THROWS_EXCEPTION(ParseError, SupplierDetail::fromJson(supplierJson(R"({"supplier_phonenumbers":1})")));
    }

    // One body covers the nested readers as well: rows, the sale inside a row with its items,
    // payments and totals, and the return adjustments.
    void history() {
        const SupplierHistory h = SupplierHistory::fromJson(supplierJson(
            R"({"total_expense":"1 000","total_income":5,"balance":-4,"currency_code":"UZS","data":{"balance":9},
                "transactions":[5,{"transaction_id":"8","type":"KIRIM","amount":"12.5","is_cancelled":1,
                "sale_summary":{"debt_id":77,"goods_amount":"3","sale_totals":[1,{"amount":"2 000"}],
                "items":[{"label":"Cola","quantity":null,"unit_price":"4"}],"payments":[{"ledger_transaction_id":9}]}},
                {"type":"kirim"}],
                "return_adjustments":[{"currency":{"code":"USD"},"currency_code":"UZS","date":null,"created_at":"2025-01-02"}]})"));
        QCOMPARE(h.totalExpense, 1000.0);
        QCOMPARE(h.balance, -4.0);  // the top level, never "data"
        // The 5 at the front is kept as a default transaction, so the real rows start at index 1.
        QCOMPARE(h.transactions.size(), 3);
        QCOMPARE(h.transactions[0], SupplierTransaction{});
        const SupplierTransaction& row = h.transactions[1];
        QCOMPARE(row.transactionId, 8);
        QCOMPARE(row.amount, 12.5);
        QVERIFY(!row.isCancelled);
        // "KIRIM" is not an income in the history, only "kirim".
        QVERIFY(!row.isIncome());
        QVERIFY(h.transactions[2].isIncome());
        QVERIFY(row.saleSummary);
        const SupplierSaleSummary& sale = *row.saleSummary;
        // The sale has no reference of its own, so it is built from debt_id 77.
        QCOMPARE(sale.reference, u"#77"_s);
        QCOMPARE(sale.goodsAmount, 3.0);
        // Unlike the transactions, a total that is not an object is skipped: the 1 leaves no
        // entry, and "2 000" reads as 2000.
        QCOMPARE(sale.saleTotals, (QList<SupplierSaleTotal>{{2000, QString()}}));
        // The missing amount falls to 0, while the null quantity stays absent, so "not given" and
        // zero remain distinct there.
        QCOMPARE(sale.items, (QList<SupplierSaleItem>{{u"Cola"_s, 0, std::nullopt, 4.0}}));
        QCOMPARE(sale.payments, (QList<SupplierSalePayment>{{0, QString(), QString(), 9}}));
        // The nested currency code "USD" wins over the flat "UZS", and the null date gives way to
        // "created_at".
        QCOMPARE(h.returnAdjustments, (QList<SupplierReturnAdjustment>{{0, u"USD"_s, u"2025-01-02"_s, std::nullopt}}));

        QVERIFY_THROWS_EXCEPTION(ParseError, SupplierHistory::fromJson(supplierJson(R"({"transactions":{}})")));
        // A wrong list deep inside one row fails the whole history; the row is not dropped on its
        // own.
        QVERIFY_THROWS_EXCEPTION(
            ParseError, SupplierHistory::fromJson(supplierJson(R"({"transactions":[{"sale_summary":{"items":3}}]})")));
        QCOMPARE(SupplierHistory::fromJson(supplierJson(R"({"transactions":null})")), SupplierHistory{});
    }

    void summaryReadsDataOnlyWithoutATopLevelBalance_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("income");
        // The top-level balance of 5 rules out "data" entirely, so the income is 0 and the 3
        // inside "data" is not merged in.
        QTest::newRow("both") << R"({"data":{"balance":1,"total_income":3},"balance":5})"_ba << 5.0 << 0.0;
        QTest::newRow("data") << R"({"data":{"balance":5,"total_income":"2"}})"_ba << 5.0 << 2.0;
        // A list under "data" cannot serve as the record, so the top level is read although it has
        // no balance: the income is 2 and the balance 0.
        QTest::newRow("data not an object") << R"({"data":[1],"total_income":"2"})"_ba << 0.0 << 2.0;
    }
    void summaryReadsDataOnlyWithoutATopLevelBalance() {
        QFETCH(QByteArray, body);
        QFETCH(double, balance);
        QFETCH(double, income);
        const SupplierSummary s = SupplierSummary::fromJson(supplierJson(body));
        QCOMPARE(s.balance, balance);
        QCOMPARE(s.totalIncome, income);
    }

    void transactionDetail() {
        const SupplierTransactionDetail d = SupplierTransactionDetail::fromJson(supplierJson(
            R"({"data":{"id":"40","type":"KIRIM","amount":"1 500","currency":{"code":"USD"},"image":"x",
                "voice":{"voice_url":"v.m4a","text":"salom"},"user":{"name":"Ali"},"supplier_invoice_id":3.0}})"));
        QCOMPARE(d.id, 40);
        QVERIFY(d.isIncome());
        QCOMPARE(d.amount, 1500.0);
        QCOMPARE(d.currencyCode, u"USD"_s);
        // "image" does not stand in for the image URL here, although the reader of one supplier
        // accepts it.
        QCOMPARE(d.imageUrl, std::nullopt);
        QCOMPARE(d.voiceUrl, u"v.m4a"_s);
        QCOMPARE(d.voiceText, u"salom"_s);
        QCOMPARE(d.userName, u"Ali"_s);
        QCOMPARE(d.supplierInvoiceId, 3);
        // Without an object under "data" the top level is the record; a currency may be its code.
        const SupplierTransactionDetail top =
            SupplierTransactionDetail::fromJson(supplierJson(R"({"data":null,"id":2,"currency":"UZS"})"));
        QCOMPARE(top.id, 2);
        QCOMPARE(top.currencyCode, u"UZS"_s);
        QVERIFY(!top.isIncome());
    }
};

// The .moc include below must stay: the Q_OBJECT class is defined in this source file, so its
// generated code has to be compiled here.
BEXLORA_TEST(SupplierModelsTest)
#include "supplier_models_test.moc"
