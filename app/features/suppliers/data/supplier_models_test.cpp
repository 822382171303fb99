#include "features/suppliers/data/supplier_models.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
Json supplierJson(const QByteArray& text) { return Json::parse(text.toStdString()); }
// "-" for none, so that a table can say "absent".
QString supplierShown(const std::optional<qint64>& v) { return v ? QString::number(*v) : u"-"_s; }
QString supplierShown(const std::optional<double>& v) { return v ? QString::number(*v) : u"-"_s; }
}  // namespace

class SupplierModelsTest : public QObject {
    Q_OBJECT
private slots:
    void numberHelpers_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("intOrNull");
        QTest::addColumn<QString>("doubleOrNull");
        QTest::addColumn<double>("asDouble");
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
        QVERIFY(asMap(v) == (v.is_object() ? v : Json::object()));
    }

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
        QCOMPARE(s.enabledCurrencyIds, (QList<qint64>{1, 2}));
        QCOMPARE(s.balances, (QList<SupplierCurrencyBalance>{{u"USD"_s, 12}, {std::nullopt, 0}}));

        const SupplierListItem bare = SupplierListItem::fromJson(supplierJson(R"({"balances":{"UZS":1}})"));
        QCOMPARE(bare.id, 0);
        QVERIFY(!bare.name && !bare.totalAmount && !bare.balances && !bare.enabledCurrencyIds);
        QCOMPARE(SupplierListItem::fromJson(supplierJson(R"({"balances":[]})")).balances,
                 QList<SupplierCurrencyBalance>{});
    }

    void pagedReader() {
        const Paged<SupplierListItem> page = supplierPageFromJson(
            supplierJson(R"({"data":[{"id":1},"x"],"meta":{"current_page":2,"last_page":3,"total":31}})"));
        QCOMPARE(page.data.size(), 2);
        QCOMPARE(page.data[1], SupplierListItem{});
        QCOMPARE(page.paginator, (Paginator{2, 3, 0, 31}));
        // No "meta", or one that is not an object: the default paginator.
        QCOMPARE(supplierPageFromJson(supplierJson(R"({"data":null,"meta":[1]})")), Paged<SupplierListItem>{});
        QCOMPARE(supplierPageFromJson(supplierJson("[1,2]")), Paged<SupplierListItem>{});
        QVERIFY_THROWS_EXCEPTION(ParseError, supplierPageFromJson(supplierJson(R"({"data":{"id":1}})")));
        QVERIFY_THROWS_EXCEPTION(ParseError, supplierPageFromJson(supplierJson(R"({"data":[],"meta":{"total":"3"}})")));
    }

    void detail() {
        const SupplierDetail d = SupplierDetail::fromJson(supplierJson(
            R"({"id":7,"image_url":null,"image":"a/b.png","is_bexlora_user":1,"sms_setting":"1",
                "client_expense_enabled":false,"supplier_phonenumbers":[{"name":"Ofis","phone_number":"90"}],
                "pending_entry_request":{"id":"3","client_income_enabled":false}})"));
        QCOMPARE(d.id, 7);
        QCOMPARE(d.imageUrl, u"a/b.png"_s);
        QCOMPARE(d.isBexloraUser, false);
        QVERIFY(!d.smsSetting);
        QVERIFY(d.pushSetting && d.shopSupplierPushSetting && !d.shopSupplierSmsSetting);
        QVERIFY(d.clientIncomeEnabled && !d.clientExpenseEnabled);
        QCOMPARE(d.phones, (QList<SupplierPhone>{{u"Ofis"_s, u"90"_s}}));
        QCOMPARE(d.pendingEntryRequest, (SupplierEntryRequest{3, false, true}));

        const SupplierDetail bare = SupplierDetail::fromJson(supplierJson(R"({"pending_entry_request":"x"})"));
        QVERIFY(!bare.isBexloraUser && !bare.pendingEntryRequest);
        QVERIFY_THROWS_EXCEPTION(ParseError, SupplierDetail::fromJson(supplierJson(R"({"supplier_phonenumbers":1})")));
    }
};

BEXLORA_TEST(SupplierModelsTest)
#include "supplier_models_test.moc"
