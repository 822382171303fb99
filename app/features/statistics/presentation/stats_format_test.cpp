/*
 * Checks the statistics' text helpers against fixed amounts and currency lists. The table-driven
 * tests pair a _data() function with a test of the same name, which Qt Test runs once for each
 * row. The other tests call the helpers directly or, for the variant that watches state, through a
 * provider over overridden lists.
 */
#include "features/statistics/presentation/stats_format.h"

#include "core/currency/currency_providers.h"
#include "core/state/container.h"
#include "core/state/provider.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
// Sets just the two fields the lookup reads; the rest keep their defaults.
CurrencyInfo currency(qint64 id, std::optional<QString> code) {
    CurrencyInfo c;
    c.id = id;
    c.code = std::move(code);
    return c;
}

// code() needs a Ref, which a provider's build receives, so this provider wraps the call for id 3.
const Provider<std::optional<QString>> codeOfThree([](Ref ref) { return stats::code(ref, 3); });
}  // namespace

class StatsFormatTest : public QObject {
    Q_OBJECT
private slots:
    void money_data() {
        QTest::addColumn<QString>("code");
        // A QString column cannot express a missing code, so this flag makes money() pass nullopt
        // instead of an empty text.
        QTest::addColumn<bool>("hasCode");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("UZS has no minor units") << u"UZS"_s << true << 1500.0 << u"1 500 UZS"_s;
        QTest::newRow("USD keeps two decimals") << u"USD"_s << true << 1500.0 << u"1 500.00 USD"_s;
        // The minus here is a plain hyphen, unlike the U+2212 that signedStatsMoney() writes.
        QTest::newRow("code is trimmed") << u" UZS "_s << true << -150000.0 << u"-150 000 UZS"_s;
        // Blank, empty and missing codes must all give the same text: two decimals and no trailing
        // blank.
        QTest::newRow("blank code") << u"  "_s << true << 1500.0 << u"1 500.00"_s;
        QTest::newRow("empty code") << QString() << true << 1500.0 << u"1 500.00"_s;
        QTest::newRow("no code") << QString() << false << 1500.0 << u"1 500.00"_s;
    }
    void money() {
        QFETCH(QString, code);
        QFETCH(bool, hasCode);
        QFETCH(double, amount);
        QFETCH(QString, shown);
        QCOMPARE(stats::statsMoney(hasCode ? std::optional<QString>(code) : std::nullopt, amount), shown);
    }

    void quantitiesAndSignedTotals() {
        QCOMPARE(stats::statsQty(1234567), u"1 234 567"_s);
        QCOMPARE(stats::statsQty(2.5), u"2.50"_s);
        const std::optional<QString> uzs = u"UZS"_s;
        QCOMPARE(stats::signedStatsMoney(uzs, -1500), u"\u22121 500 UZS"_s);
        QCOMPARE(stats::signedStatsMoney(uzs, 1500), u"+1 500 UZS"_s);
        QCOMPARE(stats::signedStatsMoney(uzs, 0), u"0 UZS"_s);
        // Halves away from zero, and what rounds to 0 carries no sign.
        QCOMPARE(stats::signedStatsMoney(uzs, 2.5), u"+3 UZS"_s);
        QCOMPARE(stats::signedStatsMoney(uzs, -2.5), u"\u22123 UZS"_s);
        QCOMPARE(stats::signedStatsMoney(uzs, -0.4), u"0 UZS"_s);
        // An exact half goes to -1, while the -0.4 above goes to 0.
        QCOMPARE(stats::roundWhole(-0.5), -1.0);
    }

    void codeLooksInTheShopThenTheCatalogue_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("code");  // empty: none
        QTest::newRow("the shop's code wins") << qint64(2) << u"US$"_s;
        QTest::newRow("only the catalogue has it") << qint64(1) << u"UZS"_s;
        QTest::newRow("the shop's entry has no code") << qint64(3) << u"RUB"_s;
        QTest::newRow("unknown id") << qint64(9) << QString();
        QTest::newRow("nobody has a code") << qint64(4) << QString();
    }
    void codeLooksInTheShopThenTheCatalogue() {
        QFETCH(qint64, id);
        QFETCH(QString, code);
        // Id 2 has a code in both lists, so the shop's must win. Ids 3 and 4 have none or a blank
        // one in the shop, which sends the lookup on: 3 finds RUB, 4 finds nothing. Id 1 is in the
        // catalogue alone and id 9 in neither.
        const QList<CurrencyInfo> shop{currency(2, u"US$"_s), currency(3, std::nullopt), currency(4, u" "_s)};
        const QList<CurrencyInfo> all{currency(1, u"UZS"_s), currency(2, u"USD"_s), currency(3, u"RUB"_s),
                                      currency(4, std::nullopt)};
        const std::optional<QString> found = stats::currencyCodeIn(shop, all, id);
        QCOMPARE(found.value_or(QString()), code);
        // value_or() above would also accept an optional holding an empty text; this insists on
        // none.
        QCOMPARE(found.has_value(), !code.isEmpty());
    }

    // Through the providers: the shop's list first, the catalogue for what it lacks.
    void codeReadsTheLoadedLists() {
        // The shop's entry for id 3 has no code, so RUB can come only from the catalogue.
        testkit::TestContainer tc(
            {allCurrenciesProvider.overrideWithValue(QList<CurrencyInfo>{currency(3, u"RUB"_s)}),
             shopCurrenciesProvider.overrideWithValue(QList<CurrencyInfo>{currency(3, std::nullopt)})});
        // Held in a variable so that codeOfThree still has its listener when it is read after
        // settle().
        Subscription keep = tc.container().listen(codeOfThree, [] {});
        tc.settle();
        QCOMPARE(tc.container().read(codeOfThree), std::optional<QString>(u"RUB"_s));
    }
};

BEXLORA_TEST(StatsFormatTest)
#include "stats_format_test.moc"
