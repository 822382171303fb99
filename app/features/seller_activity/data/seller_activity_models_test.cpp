/*
 * Pins how loosely typed answers become seller-activity values. A table of raw JSON covers the
 * status, the linked flag and the title, and two further tests cover the time, the unlink reason,
 * the bot name and the link code. The accent is on fallbacks: what an absent key, a null, an empty
 * text or a wrong type turns into.
 */
#include "features/seller_activity/data/seller_activity_models.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace seller_activity;

class SellerActivityModelsTest : public QObject {
    Q_OBJECT
private slots:
    void groupStatusReadings_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("chatTitle");  // empty: none
        QTest::addColumn<bool>("botRemoved");
        QTest::newRow("empty") << QByteArray("{}") << u"none"_s << false << QString() << false;
        // An explicit null has to give the same values as the absent keys of the row above.
        QTest::newRow("nulls") << QByteArray(R"({"status":null,"linked":null,"chat_title":null})") << u"none"_s << false
                               << QString() << false;
        // The flag is not derived from the status: "linked" as the status leaves it false, because
        // 1 is not a JSON boolean.
        QTest::newRow("linked only for true") << QByteArray(R"({"status":"linked","linked":1,"chat_title":"G"})")
                                              << u"linked"_s << false << u"G"_s << false;
        QTest::newRow("linked as text") << QByteArray(R"({"linked":"true"})") << u"none"_s << false << QString()
                                        << false;
        // A scalar status is turned into text, not dropped, so 7 reads as "7".
        QTest::newRow("number status") << QByteArray(R"({"status":7})") << u"7"_s << false << QString() << false;
        QTest::newRow("bool status") << QByteArray(R"({"status":true})") << u"true"_s << false << QString() << false;
        QTest::newRow("empty title") << QByteArray(R"({"status":"unlinked","chat_title":""})") << u"unlinked"_s << false
                                     << QString() << false;
        // botRemoved looks at the status alone and holds here even though linked is true.
        QTest::newRow("bot removed") << QByteArray(R"({"status":"bot_removed","linked":true,"chat_title":"Savdo"})")
                                     << u"bot_removed"_s << true << u"Savdo"_s << true;
    }
    void groupStatusReadings() {
        QFETCH(QByteArray, json);
        const SellerActivityGroupStatus s =
            SellerActivityGroupStatus::fromJson(Json::parse(json.toStdString()), u"b"_s);
        QTEST(s.status, "status");
        QTEST(s.linked, "linked");
        // Folding none into an empty string hides nothing, since fromJson never stores an empty
        // title.
        QTEST(s.chatTitle.value_or(QString()), "chatTitle");
        QTEST(s.botRemoved(), "botRemoved");
    }

    void timesReasonsAndBot() {
        const Json sent = Json::parse(
            R"({"linked":true,"linked_at":"2024-04-02T10:15:00","unlink_reason":"owner","bot_username":"other_bot"})");
        const SellerActivityGroupStatus s = SellerActivityGroupStatus::fromJson(sent, u"default_bot"_s);
        QVERIFY(s.linkedAt);
        // The sent time has no zone and is expected as local time, so the check holds in whatever
        // zone the machine is set to.
        QCOMPARE(*s.linkedAt, QDateTime(QDate(2024, 4, 2), QTime(10, 15), Qt::LocalTime));
        QCOMPARE(s.unlinkReason, std::optional<QString>(u"owner"_s));
        QCOMPARE(s.botUsername, u"other_bot"_s);

        // A date that cannot be parsed leaves linkedAt unset, and the empty bot name gives way to
        // the default.
        const SellerActivityGroupStatus bare =
            SellerActivityGroupStatus::fromJson(Json::parse(R"({"linked_at":"yesterday","bot_username":""})"), u"d"_s);
        QVERIFY(!bare.linkedAt);
        QCOMPARE(bare.botUsername, u"d"_s);
        // A number is not taken as a time either.
        QVERIFY(!SellerActivityGroupStatus::fromJson(Json::parse(R"({"linked_at":12})"), u"d"_s).linkedAt);
    }

    void linkCodeFields() {
        const auto code =
            SellerActivityLinkCode::fromJson(Json{{"deeplink", "tg://x"}, {"web_deeplink", "https://t.me/x"}});
        QCOMPARE(code.deeplink, u"tg://x"_s);
        QCOMPARE(code.webDeeplink, u"https://t.me/x"_s);
        // One key is null and the other absent; both end as empty strings.
        const auto none = SellerActivityLinkCode::fromJson(Json::parse(R"({"deeplink":null})"));
        QVERIFY(none.deeplink.isEmpty() && none.webDeeplink.isEmpty());
    }
};

BEXLORA_TEST(SellerActivityModelsTest)
#include "seller_activity_models_test.moc"
