/*
 * Checks the feed page's location in both ways: the exact text that is built, and what is read
 * from a query, first from a built location and then from a table of queries. The table holds
 * plain texts and numbers, with "-" and 0 standing for an absent value, and pageArgs turns these
 * back into empty optionals before comparing.
 */
#include "features/transactions_feed/transactions_feed_routes.h"

#include "testkit/test_registry.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace feed;

class TransactionsFeedRoutesTest : public QObject {
    Q_OBJECT
private slots:
    void location() {
        QCOMPARE(transactionsFeedLocation(2, FeedSource::supplier),
                 u"/transactions-feed?source=supplier&direction=all&currency=2"_s);
        QCOMPARE(transactionsFeedLocation(std::nullopt, FeedSource::employee),
                 u"/transactions-feed?source=employee&direction=all"_s);
        // The page reads back what the location says.
        const QUrl url(transactionsFeedLocation(7, FeedSource::supplier));
        // QUrl splits the query off the path first, since feedPageArgs takes the query alone.
        QCOMPARE(feedPageArgs(QUrlQuery(url)), (FeedPageArgs{FeedSource::supplier, u"all"_s, 7}));
    }

    void pageArgs_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("direction");  // "-": none
        QTest::addColumn<int>("currency");       // 0: none
        QTest::newRow("none") << u""_s << int(FeedSource::client) << u"-"_s << 0;
        QTest::newRow("supplier incomes")
            << u"source=supplier&direction=kirim&currency=3"_s << int(FeedSource::supplier) << u"kirim"_s << 3;
        // Source names are matched with their case, so "Supplier" is unknown and falls back to the
        // clients' feed.
        QTest::newRow("unknown source") << u"source=Supplier"_s << int(FeedSource::client) << u"-"_s << 0;
        // A currency that cannot be read is dropped by itself; the source beside it still counts.
        QTest::newRow("currency no number")
            << u"source=employee&currency=abc"_s << int(FeedSource::employee) << u"-"_s << 0;
    }
    void pageArgs() {
        QFETCH(QString, query);
        QFETCH(int, source);
        QFETCH(QString, direction);
        QFETCH(int, currency);
        const FeedPageArgs args = feedPageArgs(QUrlQuery(query));
        // The source travels through the table as an int, so it is compared as one.
        QCOMPARE(int(args.source), source);
        QCOMPARE(args.direction, direction == u"-" ? std::nullopt : std::optional(direction));
        QCOMPARE(args.currencyId, currency == 0 ? std::nullopt : std::optional(currency));
    }
};

BEXLORA_TEST(TransactionsFeedRoutesTest)
#include "transactions_feed_routes_test.moc"
