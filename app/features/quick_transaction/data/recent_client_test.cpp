/*
 * Checks how client rows from two kinds of JSON answer become RecentClient values, and how
 * balances and the average debt are worked out from those. Single-row tests call fromJson or
 * fromShopClientJson directly, while strictFields and listAnswers go through the list readers,
 * which take a whole body with its "data" list. Each slot ending in _data fills a table, and Qt
 * Test then runs the slot of the same name without the ending once per table row.
 */
#include "features/quick_transaction/data/recent_client.h"

#include "core/network/parse_error.h"
#include "features/quick_transaction/quick_transaction_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
using Balances = QList<ClientBalance>;
using Amounts = QList<double>;
// JSON written with single quotes, so that the cases read without escapes.
Json recentJson(QByteArray text) {
    // The swap hits each single quote, so a value with an apostrophe in it would end its string
    // early.
    text.replace('\'', '"');
    return Json::parse(text.toStdString());
}
}  // namespace

class RecentClientTest : public QObject {
    Q_OBJECT
private slots:
    void recentRowsKeepWhatWasSent() {
        const RecentClient c = RecentClient::fromJson(
            recentJson("{"
                       "'id': 12.9, 'name': null, 'phone_number': '+998901234567', 'balance': '120000.50',"
                       "'last_activity_at': '2026-03-01', 'latest_purchase_date': '2026-02-03T10:00:00Z',"
                       "'last_debt_amount': 'no number', 'recent_debt_amounts': ['12 000', null, '7000', 5.5],"
                       "'enabled_currency_ids': [1, 'x', 3], 'balances': [{'currency_code': 'USD', 'balance': 1}]}"));
        // The fraction is cut off, not rounded: 12.9 gives 12, not 13.
        QCOMPARE(c.id, 12);
        QCOMPARE(c.name, QString());
        QCOMPARE(c.phoneNumber, u"+998901234567"_s);
        QCOMPARE(c.balance, 120000.5);
        // The row names no currency, so the default code is expected.
        QCOMPARE(c.currencyCode, u"UZS"_s);
        // Kept as the text that came, while the purchase date below is turned into a UTC date and
        // time.
        QCOMPARE(c.lastActivityAt, u"2026-03-01"_s);
        QCOMPARE(c.latestPurchaseDate, QDateTime(QDate(2026, 2, 3), QTime(10, 0), Qt::UTC));
        QCOMPARE(c.lastDebtAmount, 0.0);  // present but unreadable: 0, not none
        // The list keeps its length: "12 000" with its blank and null each become 0, and the text
        // "7000" still reads as a number.
        QCOMPARE(c.recentDebtAmounts, (Amounts{0, 0, 7000, 5.5}));
        // Unlike the amounts, an unreadable id is dropped: [1, 'x', 3] leaves two entries.
        QCOMPARE(c.enabledCurrencyIds, (QList<qint64>{1, 3}));
        QVERIFY(c.balances.isEmpty());  // a recent row never carries them

        // A missing debt amount stays unset, whereas the unreadable one above gave 0; an
        // unreadable date also stays unset.
        const RecentClient bare = RecentClient::fromJson(Json{{"id", 4}, {"latest_purchase_date", "soon"}});
        QCOMPARE(bare.lastDebtAmount, std::optional<double>());
        QCOMPARE(bare.latestPurchaseDate, std::optional<QDateTime>());
        QCOMPARE(bare.enabledCurrencyIds, std::optional<QList<qint64>>());
        QVERIFY(bare.recentDebtAmounts.isEmpty());
    }

    void shopClientBalances_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<double>("balance");
        QTest::addColumn<Balances>("balances");
        QTest::newRow("total amount when balance is null")
            << QByteArray("{'id':1,'balance':null,'total_amount':'-150000'}") << -150000.0 << Balances{};
        QTest::newRow("neither") << QByteArray("{'id':1}") << 0.0 << Balances{};
        QTest::newRow("balance wins") << QByteArray("{'id':1,'balance':-5,'total_amount':-9}") << -5.0 << Balances{};
        // Of four entries two survive: the one without a code and the bare string are skipped, and
        // the last, which has no balance, counts as 0.
        QTest::newRow("only entries with a text code")
            << QByteArray(
                   "{'id':1,'balances':[{'currency_code':'USD','balance':'12.5'},"
                   "{'currency_id':2,'balance':-3},'UZS',{'currency_code':'UZS','currency_id':1}]}")
            << 0.0 << Balances{{u"USD"_s, 12.5}, {u"UZS"_s, 0}};
        QTest::newRow("balances not a list")
            << QByteArray("{'id':1,'balances':{'currency_code':'USD'}}") << 0.0 << Balances{};
    }
    void shopClientBalances() {
        QFETCH(QByteArray, row);
        QFETCH(double, balance);
        QFETCH(Balances, balances);
        const RecentClient c = RecentClient::fromShopClientJson(recentJson(row));
        QCOMPARE(c.balance, balance);
        QCOMPARE(c.balances, balances);
        QCOMPARE(c.lastDebtAmount, std::optional<double>());
    }

    // What fails a whole answer; everything else reads as a fallback.
    void strictFields_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("recentFails");
        QTest::addColumn<bool>("shopFails");
        // The same row goes to both readers because they are strict about different fields:
        // last_activity_at fails the recent one alone, end_action_at the shop one alone.
        QTest::newRow("no id") << QByteArray("{'name':'A'}") << true << true;
        QTest::newRow("text id") << QByteArray("{'id':'5'}") << true << true;
        QTest::newRow("numeric name") << QByteArray("{'id':5,'name':7}") << true << true;
        QTest::newRow("numeric phone") << QByteArray("{'id':5,'phone_number':998}") << true << true;
        QTest::newRow("currency code list") << QByteArray("{'id':5,'currency_code':[]}") << true << true;
        QTest::newRow("numeric activity") << QByteArray("{'id':5,'last_activity_at':1}") << true << false;
        QTest::newRow("numeric end of action") << QByteArray("{'id':5,'end_action_at':1}") << false << true;
        QTest::newRow("text currency id")
            << QByteArray("{'id':5,'balances':[{'currency_code':'UZS','currency_id':'1'}]}") << false << true;
        QTest::newRow("odd amounts") << QByteArray("{'id':5,'balance':true,'recent_debt_amounts':{}}") << false
                                     << false;
    }
    void strictFields() {
        QFETCH(QByteArray, row);
        QFETCH(bool, recentFails);
        QFETCH(bool, shopFails);
        const Json body = Json{{"data", Json::array({recentJson(row)})}};
        // ParseError alone counts as a failure; another exception would leave the lambda and break
        // the test.
        const auto fails = [&body](QList<RecentClient> (*read)(const Json&)) {
            try {
                read(body);
            } catch (const ParseError&) {
                return true;
            }
            return false;
        };
        QCOMPARE(fails(&recentClientsFromJson), recentFails);
        QCOMPARE(fails(&shopClientsFromJson), shopFails);
    }

    void listAnswers() {
        QCOMPARE(recentClientsFromJson(Json{{"data", nullptr}}).size(), 0);
        // Entries that are not objects are skipped without an error, so two of the four count.
        QCOMPARE(recentClientsFromJson(Json{{"data", Json::array({Json{{"id", 1}}, "x", 3, Json{{"id", 2}}})}}).size(),
                 2);
        QVERIFY_THROWS_EXCEPTION(ParseError, shopClientsFromJson(Json{{"data", Json::object()}}));
        QVERIFY_THROWS_EXCEPTION(ParseError, shopClientsFromJson(Json::array()));
    }

    void balancesOfOneClient() {
        RecentClient c;
        c.balance = -500;
        // Without a list, the single balance and its default currency make up one entry.
        QCOMPARE(c.allBalances(), (Balances{{u"UZS"_s, -500}}));
        QCOMPARE(c.balanceIn(u"UZS"_s), -500.0);
        // Once a list is set it replaces the single balance, so -500 no longer shows; codes match
        // by exact case, and an unknown one gives 0.
        c.balances = {{u"UZS"_s, 0}, {u"USD"_s, -20}};
        QCOMPARE(c.allBalances(), c.balances);
        QCOMPARE(c.balanceIn(u"USD"_s), -20.0);
        QCOMPARE(c.balanceIn(u"usd"_s), 0.0);
        QCOMPARE(c.balanceIn(u"EUR"_s), 0.0);
    }

    void averageRecentDebt_data() {
        QTest::addColumn<Amounts>("amounts");
        QTest::addColumn<std::optional<double>>("average");
        // The average is cut to whole thousands towards zero: 1500 and 1499 average 1499.5, which
        // gives 1000, and -3500 gives -3000, not -4000.
        QTest::newRow("150000, 250000") << Amounts{150000, 250000} << std::optional<double>(200000);
        QTest::newRow("1500, 1499") << Amounts{1500, 1499} << std::optional<double>(1000);
        QTest::newRow("999") << Amounts{999} << std::optional<double>(0);
        QTest::newRow("-3500") << Amounts{-3500} << std::optional<double>(-3000);
        QTest::newRow("none") << Amounts{} << std::optional<double>();
    }
    void averageRecentDebt() {
        QFETCH(Amounts, amounts);
        QFETCH(std::optional<double>, average);
        RecentClient c;
        c.recentDebtAmounts = amounts;
        QCOMPARE(c.averageRecentDebt(), average);
    }
};

BEXLORA_TEST(RecentClientTest)
#include "recent_client_test.moc"
