/*
 * Checks the repository against a fake service, and the notification reader directly. The feed,
 * count and seen tests set a reply on a Rig, run the repository's task to its end and look at the
 * ApiResult. The readsOneNotification and readsTheIdsAndDates tests call AppNotification::fromJson
 * without a service, as field rules need no request. Together they fix which malformed input is
 * tolerated and which fails the answer.
 */
#include "features/notifications/data/notifications_repository.h"

#include "features/notifications/notifications_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace notificationstest;
using namespace notifications;

namespace {
// The general message expected when a reader rejects a body with status 200; the ParseError's own
// text does not reach the result.
const QString unknownError = u"Kechirasiz, noma'lum xatolik yuz berdi"_s;
}

class NotificationsRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void readsTheFeed() {
        Rig rig;
        // The bare 1 is no object and is dropped, so one item remains. The id and the retention
        // come as texts and must still read as 7 and 10.
        rig.replyFeed(Json::parse(R"({"data":[1,{"id":"7","is_show":1}],"retention_days":"10"})"));
        const auto feed = rig.run(rig.repo().getFeed());
        QVERIFY(feed->isSuccess());
        QCOMPARE(feed->data().items.size(), 1);
        QCOMPARE(feed->data().items[0].id, 7);
        QVERIFY(feed->data().items[0].isShow);
        QCOMPARE(feed->data().retentionDays, 10);
    }

    // Rows without "seller_activity_target" expect an empty QString, because the check below turns
    // a missing target into one.
    void readsOneNotification_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("seen");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("target");
        // The text "1" is refused here although a text id is accepted: is_show takes a boolean or
        // a number.
        QTest::newRow("text one is unread")
            << QByteArray(R"({"id":3,"is_show":"1"})") << false << qint64(3) << QString();
        QTest::newRow("true is seen") << QByteArray(R"({"id":3,"is_show":true})") << true << qint64(3) << QString();
        QTest::newRow("zero is unread") << QByteArray(R"({"id":3,"is_show":0})") << false << qint64(3) << QString();
        QTest::newRow("no id") << QByteArray(R"({"is_show":1})") << true << qint64(0) << QString();
        // A fraction is not cut down to 2; it is no whole number, so the id falls back to 0.
        QTest::newRow("fractional id") << QByteArray(R"({"id":"2.5"})") << false << qint64(0) << QString();
        // The target is kept as text whatever its JSON kind, so the number 5 becomes "5".
        QTest::newRow("number target") << QByteArray(R"({"id":1,"seller_activity_target":5})") << false << qint64(1)
                                       << u"5"_s;
        QTest::newRow("text target") << QByteArray(R"({"id":1,"seller_activity_target":"kassa"})") << false << qint64(1)
                                     << u"kassa"_s;
    }
    void readsOneNotification() {
        QFETCH(QByteArray, json);
        QFETCH(bool, seen);
        QFETCH(qint64, id);
        QFETCH(QString, target);
        const AppNotification n = AppNotification::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(n.isShow, seen);
        QCOMPARE(n.id, id);
        QCOMPARE(n.sellerActivityTarget.value_or(QString()), target);
    }

    void readsTheIdsAndDates() {
        // Mixes ids sent as text, as numbers, as 0 and as null. Zero stays a value while null
        // becomes an empty optional, so the two remain distinguishable.
        const AppNotification n = AppNotification::fromJson(Json::parse(
            R"({"id":4,"type":null,"title":null,"created_at":"2026-03-01T10:00:00","supplier_id":"9",
                "transaction_confirmation_id":0,"client_shop_id":5,"client_id":"17","user_order_id":null,"shop_id":8})"));
        QVERIFY(!n.type && !n.title && !n.body);
        // The null type reads as no type, which counts as a debt; the last check shows that
        // another named type does not.
        QVERIFY(n.isDebt());
        QCOMPARE(n.createdAt->date(), QDate(2026, 3, 1));
        QCOMPARE(n.supplierId, 9);
        QCOMPARE(n.transactionConfirmationId, 0);
        QCOMPARE(n.clientShopId, 5);
        QCOMPARE(n.clientId, 17);
        QVERIFY(!n.userOrderId);
        QCOMPARE(n.shopId, 8);
        QVERIFY(!AppNotification::fromJson(Json{{"type", "seller_activity"}}).isDebt());
    }

    // A wrongly typed text or list fails the whole answer; other bodies are an empty feed.
    void feedBodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("fails");
        // The first entry is good, yet the second one's numeric title loses both: the exception
        // leaves the loop over the list.
        QTest::newRow("title a number") << QByteArray(R"({"data":[{"id":1},{"id":2,"title":5}]})") << true;
        QTest::newRow("body a list") << QByteArray(R"({"data":[{"id":2,"body":[]}]})") << true;
        QTest::newRow("type an object") << QByteArray(R"({"data":[{"id":2,"type":{}}]})") << true;
        QTest::newRow("data an object") << QByteArray(R"({"data":{}})") << true;
        // The object inside is a valid notification, but a list at the top level is not searched
        // and gives an empty feed.
        QTest::newRow("a list") << QByteArray(R"([{"id":1}])") << false;
        QTest::newRow("empty object") << QByteArray(R"({})") << false;
        QTest::newRow("null data") << QByteArray(R"({"data":null})") << false;
    }
    void feedBodies() {
        QFETCH(QByteArray, body);
        QFETCH(bool, fails);
        Rig rig;
        rig.replyFeed(Json::parse(body.toStdString()));
        const auto feed = rig.run(rig.repo().getFeed());
        QCOMPARE(feed->isFailure(), fails);
        // The tolerated bodies must be successes with nothing in them, so a wrongly filled feed
        // fails here too.
        if (fails)
            QCOMPARE(feed->failure().message, unknownError);
        else
            QVERIFY(feed->data().items.isEmpty() && !feed->data().retentionDays);
    }

    void readsTheCount() {
        Rig rig;
        rig.service.reply("GET", countRoute, Reply::json(200, Json::parse(R"({"all":"4","read":1,"unread":3})")));
        const auto count = rig.run(rig.repo().getCount());
        // The text "4" reads like the number 4.
        QCOMPARE(count->data(), (NotificationCount{4, 1, 3}));
        // The counts are at the top level: an envelope holds none.
        rig.service.reply("GET", countRoute, Reply::json(200, Json{{"data", {{"unread", 3}}}}));
        // The "unread" of 3 lies one level down and is not looked up, so the result is zeros and
        // still a success.
        QCOMPARE(rig.run(rig.repo().getCount())->data(), NotificationCount{});
        // Out-of-range counts are pulled to the nearest bound: -3 and "-1" become 0, and 1e12
        // becomes the largest int.
        rig.service.reply("GET", countRoute, Reply::json(200, Json::parse(R"({"all":-3,"read":"-1","unread":1e12})")));
        QCOMPARE(rig.run(rig.repo().getCount())->data(), (NotificationCount{0, 0, 2147483647}));
        // A body that is no object is a failure here, unlike the feed, which would read it as
        // empty.
        rig.service.reply("GET", countRoute, Reply::json(200, Json::array({1, 2})));
        const auto list = rig.run(rig.repo().getCount());
        QVERIFY(list->isFailure());
        QCOMPARE(list->failure().message, unknownError);
    }

    // Both ids are qint64, so swapping them would still compile. Notification 15 of user 7 must
    // therefore give "7/15" in the path.
    void marksSeenUserFirst() {
        Rig rig;
        rig.service.reply("GET", seenRoute, Reply::json(200, Json::object()));
        QVERIFY(rig.run(rig.repo().markSeen(15, 7))->isSuccess());
        QCOMPARE(rig.service.lastRequest("GET", seenRoute)->path, u"api/mobile/notifications/7/15/change-show"_s);
    }
};

BEXLORA_TEST(NotificationsRepositoryTest)
#include "notifications_repository_test.moc"
