/*
 * Checks the currency readers, the labels, the narrowing rules and the choice of a party's second
 * balance, using literal JSON and small hand-made lists without any network. The table tests come
 * in pairs: Qt Test runs the slot ending in _data first and then the slot of the same name once
 * per row. Lists are compared through their ids, so both membership and order count. Reading a
 * catalogue also fills format::CurrencyDecimals, which one test reads back.
 */
#include "core/currency/currency_models.h"

#include "core/currency/party_balance.h"
#include "shared/format/trade_decimal.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
CurrencyInfo currency(qint64 id, const char* code = nullptr) {
    CurrencyInfo c;
    c.id = id;
    // Without a code the field stays none, not an empty string, which label() would treat
    // differently.
    if (code) c.code = QString::fromLatin1(code);
    return c;
}
QList<qint64> ids(const QList<CurrencyInfo>& list) {
    QList<qint64> out;
    for (const CurrencyInfo& c : list) out.push_back(c.id);
    return out;
}
QList<CurrencyInfo> catalogue(const QList<qint64>& idList) {
    QList<CurrencyInfo> out;
    for (qint64 id : idList) out.push_back(currency(id));
    return out;
}
// Tells whether the catalogue reader rejects the body. Bodies must be well-formed JSON, because
// Json::parse runs inside the same try and its own error would count as well.
bool throws(const char* body) {
    try {
        currencyCatalogueFromJson(Json::parse(body));
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

// Stands in for a real balance type: secondaryPartyBalance reaches code, id and amount through the
// functions passed to it, so it needs no particular struct.
struct Balance {
    std::optional<QString> code;
    std::optional<qint64> id;
    QString amount;
};
}  // namespace

class CurrencyModelsTest : public QObject {
    Q_OBJECT
private slots:
    void labels_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("label");
        // The spaces and lower case test the clean-up before the letters are mapped: " uz "
        // becomes "UZ", then U+1F1FA and U+1F1FF.
        QTest::newRow("flag and code") << QByteArray(R"({"id": 1, "code": "UZS", "country_code": " uz "})")
                                       << u"\U0001F1FA\U0001F1FF UZS"_s;
        // Three letters fail the length check, so the code stands without a flag.
        QTest::newRow("three-letter country")
            << QByteArray(R"({"id": 2, "code": "EUR", "country_code": "EUR"})") << u"EUR"_s;
        QTest::newRow("no country") << QByteArray(R"({"id": 2, "code": "USD"})") << u"USD"_s;
        QTest::newRow("digits") << QByteArray(R"({"id": 2, "code": "USD", "country_code": "U1"})") << u"USD"_s;
        // The flag depends on the country alone and stays when the name replaces a missing code.
        QTest::newRow("name only") << QByteArray(R"({"id": 3, "name": "Dinar", "country_code": "RS"})")
                                   << u"\U0001F1F7\U0001F1F8 Dinar"_s;
        QTest::newRow("nothing") << QByteArray(R"({"id": 9})") << u"#9"_s;
    }
    void labels() {
        QFETCH(QByteArray, entry);
        QFETCH(QString, label);
        QCOMPARE(CurrencyInfo::fromJson(Json::parse(entry.toStdString())).label(), label);
    }

    void theCatalogueIsReadStrictly() {
        // The second entry has only an id, written as 2.0: the other fields may be missing, and a
        // whole number in decimal form is accepted.
        const QList<CurrencyInfo> list = currencyCatalogueFromJson(Json::parse(
            R"({"data": [{"id": 1, "code": "UZS", "minor_unit": 0, "flag": "x", "sort": 1}, {"id": 2.0}]})"));
        QCOMPARE(ids(list), (QList<qint64>{1, 2}));
        QCOMPARE(list[0].minorUnit, std::optional<int>(0));
        // Nothing here registers the unit directly; the 0 comes from the catalogue reader's call
        // to remember.
        QCOMPARE(format::CurrencyDecimals::forCode(u"UZS"), 0);
        QCOMPARE(ids(currencyCatalogueFromJson(Json::parse(R"([{"id": 4}])"))), QList<qint64>{4});
        QVERIFY(currencyCatalogueFromJson(Json::parse(R"({})")).isEmpty());
        QVERIFY(throws(R"([{"id": "1"}])"));
        QVERIFY(throws(R"([{"id": 1, "code": 5}])"));
        QVERIFY(throws(R"([{"id": 1, "minor_unit": "2"}])"));
        // This body and the next break fields that CurrencyInfo does not store, so they guard the
        // reads made only for their type check.
        QVERIFY(throws(R"([{"id": 1, "sort": "a"}])"));
        QVERIFY(throws(R"([{"id": 1, "flag": 1}])"));
        QVERIFY(throws(R"([1])"));
    }

    void currencyIds() {
        // "2" is skipped because it is a string, and 3.7 is cut to 3, not rounded to 4.
        QCOMPARE(currencyIdsFromJson(Json::parse(R"([1, "2", 3.7])")), std::optional<QList<qint64>>({1, 3}));
        QCOMPARE(currencyIdsFromJson(Json::parse(R"({"a": 1})")), std::nullopt);
        QCOMPARE(currencyIdsFromJson(Json::parse(R"("1,2")")), std::nullopt);
    }

    void settingsAndPartyAnswers() {
        // The second entry carries 1 and "true" as flags and has no code. The ids beside the list
        // are not read: enabledIds() works from each entry's own flag.
        const ShopCurrencySettings s = ShopCurrencySettings::fromJson(Json::parse(
            R"({"data": {"currencies": [{"id": 1, "code": "UZS", "enabled": true, "is_main": true}, {"id": 2, "enabled": 1, "is_main": "true"}], "enabled_currency_ids": [1], "party_currency_ids": {"client:1": [2]}}})"));
        QCOMPARE(s.currencies.size(), 2);
        QVERIFY(s.main() && s.main()->id == 1);
        QCOMPARE(s.enabledIds(), QList<qint64>{1});  // only a literal true counts
        QCOMPARE(s.currencies[1].code, QString());
        const PartyCurrencies p = PartyCurrencies::fromJson(
            Json::parse(R"({"data": {"enabled_currency_ids": [2, 3], "hidden_currency_ids": [1]}})"));
        QCOMPARE(p.enabledCurrencyIds, (QList<qint64>{2, 3}));
        QVERIFY(PartyCurrencies::fromJson(Json::parse(R"({"data": {}})")).enabledCurrencyIds.isEmpty());
    }

    void narrowing_data() {
        QTest::addColumn<QList<qint64>>("party");  // empty: none given
        QTest::addColumn<bool>("shopHasEnabled");
        QTest::addColumn<qint64>("selected");  // 0: none
        // 5 is neither the party's nor enabled by the shop, and stays only because it is selected.
        QTest::addColumn<QList<qint64>>("expected");
        // The catalogue is 1..6; the shop enables 1, 2 and 4.
        QTest::newRow("party 3 with selected 5") << QList<qint64>{3} << true << qint64(5) << QList<qint64>{3, 5};
        QTest::newRow("empty party: shop plus selected")
            << QList<qint64>{} << true << qint64(5) << QList<qint64>{1, 2, 4, 5};
        QTest::newRow("shop without enabled ids")
            << QList<qint64>{} << false << qint64(0) << QList<qint64>{1, 2, 3, 4, 5, 6};
        // 9 is not in the catalogue and falls out; 6 and 2 come back as 2 and 6, since the
        // catalogue sets the order.
        QTest::newRow("party in catalogue order") << QList<qint64>{6, 2, 9} << true << qint64(0) << QList<qint64>{2, 6};
    }
    void narrowing() {
        QFETCH(QList<qint64>, party);
        QFETCH(bool, shopHasEnabled);
        QFETCH(qint64, selected);
        QFETCH(QList<qint64>, expected);
        const std::optional<QSet<qint64>> enabled =
            shopHasEnabled ? std::optional<QSet<qint64>>({1, 2, 4}) : std::nullopt;
        // An empty party goes in as a list that is present but empty, so these rows test the
        // isEmpty() check in forParty, not the missing list.
        const auto result =
            ShopCurrencies::forParty(catalogue({1, 2, 3, 4, 5, 6}), enabled,
                                     party.isEmpty() ? std::optional<QList<qint64>>(QList<qint64>{}) : party,
                                     selected ? std::optional<qint64>(selected) : std::nullopt);
        QCOMPARE(ids(result), expected);
        // An empty set of enabled ids keeps only what is always kept.
        QCOMPARE(ids(ShopCurrencies::filter(catalogue({1, 2}), QSet<qint64>{}, {2})), QList<qint64>{2});
    }

    void secondBalance_data() {
        QTest::addColumn<QStringList>("balances");  // "CODE:id:amount"
        QTest::addColumn<QList<qint64>>("visible");
        QTest::addColumn<QString>("expected");  // the code, empty: none
        // The test passes UZS as the main currency, so that balance is passed over. USD is 0, and
        // EUR is the first other one with an amount.
        QTest::newRow("first non-zero") << QStringList{u"UZS:1:0"_s, u"USD:2:0"_s, u"EUR:3:15"_s} << QList<qint64>{}
                                        << u"EUR"_s;
        // The 5 in UZS does not matter; with nothing but zeros beside it, the first other balance
        // is taken.
        QTest::newRow("all zero: the first") << QStringList{u"UZS:1:5"_s, u"USD:2:0"_s} << QList<qint64>{} << u"USD"_s;
        QTest::newRow("single") << QStringList{u"USD:2:5"_s} << QList<qint64>{} << QString();
        QTest::newRow("tiny amount is not zero")
            << QStringList{u"UZS:1:0"_s, u"USD:2:0.00"_s, u"EUR:3:0.000000000000000001"_s} << QList<qint64>{}
            << u"EUR"_s;
        QTest::newRow("unreadable counts as zero")
            << QStringList{u"UZS:1:1"_s, u"USD:2:abc"_s, u"RUB:4:0"_s} << QList<qint64>{} << u"USD"_s;
        // Visibility goes before the amount: EUR wins with 0 although USD holds 7, because only id
        // 3 is visible.
        QTest::newRow("only visible") << QStringList{u"uzs:1:0"_s, u"USD:2:7"_s, u"EUR:3:0"_s} << QList<qint64>{3}
                                      << u"EUR"_s;
        QTest::newRow("none visible") << QStringList{u"UZS:1:0"_s, u"USD:2:7"_s} << QList<qint64>{9} << QString();
    }
    void secondBalance() {
        QFETCH(QStringList, balances);
        QFETCH(QList<qint64>, visible);
        QFETCH(QString, expected);
        QList<Balance> list;
        for (const QString& b : balances) {
            // Each row entry needs all three parts, as they are taken by index.
            const QStringList parts = b.split(u':');
            list.push_back({parts[0], parts[1].toLongLong(), parts[2]});
        }
        // The main code is given in lower case with spaces and still has to match "UZS" in the
        // rows.
        const auto chosen = secondaryPartyBalance(
            std::optional<QString>(u" uzs "_s),
            visible.isEmpty() ? std::nullopt : std::optional<QList<qint64>>(visible), list,
            [](const Balance& b) { return b.code; }, [](const Balance& b) { return b.id; },
            [](const Balance& b) { return b.amount; });
        // Each balance is built with a code, so the inner value is there whenever one was chosen.
        QCOMPARE(chosen ? *chosen->code : QString(), expected);
    }
};

BEXLORA_TEST(CurrencyModelsTest)
#include "currency_models_test.moc"
