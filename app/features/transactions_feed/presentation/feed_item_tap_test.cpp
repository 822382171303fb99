/*
 * Checks the tap rule by calling it directly, with no widget. Whole actions are compared where a
 * row opens something, and only the kind where it does nothing.
 */
#include "features/transactions_feed/presentation/feed_item_tap.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace feed;

class FeedItemTapTest : public QObject {
    Q_OBJECT
private slots:
    void tapRule() {
        using Kind = FeedTapAction::Kind;
        const FeedItem noClient{.id = 12};
        const FeedItem withClient{.id = 13, .clientId = 4};
        // Every supplier row opens the dialog, for supplier 0 when the row names none.
        QCOMPARE(feedItemTap(FeedSource::supplier, noClient, false), (FeedTapAction{Kind::supplierDetail, 0, 12, {}}));
        // The expense flag differs from the case above, so both of its values are seen to open the
        // dialog.
        QCOMPARE(feedItemTap(FeedSource::supplier, withClient, true), (FeedTapAction{Kind::supplierDetail, 4, 13, {}}));
        // The row names no client, yet it opens: the route is built from the item's id 12.
        QCOMPARE(feedItemTap(FeedSource::client, noClient, true),
                 (FeedTapAction{Kind::receipt, 0, 12, u"/sales/receipt/12"_s}));
        QCOMPARE(feedItemTap(FeedSource::client, withClient, false).kind, Kind::none);
        QCOMPARE(feedItemTap(FeedSource::employee, withClient, true).kind, Kind::none);
        QCOMPARE(feedItemTap(FeedSource::employee, withClient, false).kind, Kind::none);
    }
};

BEXLORA_TEST(FeedItemTapTest)
#include "feed_item_tap_test.moc"
