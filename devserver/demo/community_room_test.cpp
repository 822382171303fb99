/*
 * Exercises the demo service's community room, shop profile and FAQ through the same requests a
 * client would send, and checks the JSON that comes back. Two rigs install different parts on a
 * simulated ledger world: one the room with the FAQ, the other the room with the directory. Each
 * test builds its own rig, so messages, reports, blocks and read marks do not carry over between
 * tests. Within a test the order of requests matters, since later counts and ids build on what
 * earlier requests changed. Time passes only where a test advances the rig's clock.
 */
#include "devserver/demo/community.h"
#include "devserver/demo/community_directory.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/faq.h"
#include "devserver/demo/kit.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::LedgerRig;

namespace {
// The kit lives only as long as the constructor, while the requests come afterwards, so the
// installed routes have to work without it.
struct CommunityRoomDemoRig : LedgerRig {
    CommunityRoomDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoCommunity(kit);
        devserver::installDemoFaq(kit);
    }
    // The query is appended as it stands and must bring its own question mark, as in
    // "?after_id=58".
    Json messages(const QString& query = {}) {
        return get(u"api/mobile/community/chat/messages"_s + query).body["data"]["messages"];
    }
    qint64 unread() { return get(u"api/mobile/community/chat/unread"_s).body["data"]["count"].get<qint64>(); }
    // Keeps the order and the repeats of the list, so one author appears once for each of their
    // messages.
    static QList<qint64> authorsOf(const Json& list) {
        QList<qint64> out;
        for (const Json& m : list) out << m["author"]["id"].get<qint64>();
        return out;
    }
};
// The directory answers the community's list and the shops' profiles, as in the whole demo.
struct CommunityDirectoryDemoRig : LedgerRig {
    CommunityDirectoryDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoCommunity(kit);
        devserver::installDemoCommunityDirectory(kit);
    }
};
}  // namespace

class CommunityRoomDemoServiceTest : public QObject {
    Q_OBJECT
private slots:
    // The seeded room: 60 messages over days, one hidden, a reply to it without its excerpt,
    // Markdown, and the channel and event the counter subscribes to.
    void theRoomAndItsCounter() {
        CommunityRoomDemoRig rig;
        const Json list = rig.messages();
        // 60 seeded messages less the hidden one make 59.
        QCOMPARE(list.size(), 59u);
        QCOMPARE(list.front()["created_at"].get<std::string>(), std::string("2026-01-01T09:00:00Z"));
        // ISO times sort as text in time order, and the bare date sorts before any time on that
        // day, so this accepts a last message from 8 January or later.
        QVERIFY(list.back()["created_at"].get<std::string>() >= std::string("2026-01-08"));
        bool quoteOfHidden = false, markdown = false;
        for (const Json& m : list) {
            // The reply itself stays listed although its target is hidden; only the quoted text
            // has to be null.
            if (m["reply_to"].is_object() && m["reply_to"]["hidden"] == true)
                quoteOfHidden = m["reply_to"]["excerpt"].is_null();
            if (m["content"].get<std::string>().find("**") != std::string::npos) markdown = true;
        }
        QVERIFY(quoteOfHidden);
        QVERIFY(markdown);
        // after_id is exclusive: past 58 come 59 and 60, which also shows that the newest seeded
        // id is 60.
        QCOMPARE(rig.messages(u"?after_id=58"_s).size(), 2u);

        const Json unread = rig.get(u"api/mobile/community/chat/unread"_s).body["data"];
        QCOMPARE(unread["channel"].get<std::string>(), devserver::demoCommunityChannel.toStdString());
        QCOMPARE(unread["event"].get<std::string>(), devserver::demoCommunityEvent.toStdString());
        QVERIFY(unread["count"].get<qint64>() > 0);
        // 60 is the newest id, so marking it as read has to bring the counter to zero.
        QCOMPARE(rig.send("POST", u"api/mobile/community/chat/read"_s, Json{{"message_id", 60}}).status, 200);
        QCOMPARE(rig.unread(), 0);

        // A member writes every 30 s.
        rig.clock.advance(devserver::demoCommunityWriterMs);
        // One writer interval has passed since the seeded end, so exactly one message lies past id
        // 60. It lies past the read mark too, hence the unread count of 1 below.
        const Json newer = rig.messages(u"?after_id=60"_s);
        QCOMPARE(newer.size(), 1u);
        QVERIFY(newer[0]["author"]["id"].get<qint64>() != devserver::DemoAuth::demoUserId);
        QCOMPARE(rig.unread(), 1);
        // Two more intervals add two messages to the one already there, giving 3 past id 60.
        rig.clock.advance(2 * devserver::demoCommunityWriterMs);
        QCOMPARE(rig.messages(u"?after_id=60"_s).size(), 3u);
    }

    void sendingReportingAndBlocking() {
        CommunityRoomDemoRig rig;
        const auto sent =
            rig.send("POST", u"api/mobile/community/chat/messages"_s, Json{{"content", "Salom"}, {"reply_to_id", 2}});
        QCOMPARE(sent.status, 200);
        QCOMPARE(sent.body["data"]["reply_to"]["id"].get<qint64>(), 2);
        QCOMPARE(sent.body["data"]["author"]["id"].get<qint64>(), devserver::DemoAuth::demoUserId);
        // Content of blanks alone is refused and adds no message; the count of 59 further down
        // relies on that.
        QCOMPARE(rig.send("POST", u"api/mobile/community/chat/messages"_s, Json{{"content", "  "}}).status, 422);

        // "spam" hides the message for everyone, another reason only files the report.
        const auto other =
            rig.send("POST", u"api/mobile/community/chat/messages/3/report"_s, Json{{"reason", "other"}});
        QCOMPARE(other.body["data"]["hidden"].get<bool>(), false);
        const auto spam = rig.send("POST", u"api/mobile/community/chat/messages/41/report"_s, Json{{"reason", "spam"}});
        QCOMPARE(spam.body["data"]["hidden"].get<bool>(), true);
        QCOMPARE(rig.messages().size(), 59u);  // 58 left and the one sent

        // Checked before blocking, so that the author's absence afterwards is the effect of the
        // block and not of the seed.
        QVERIFY(rig.authorsOf(rig.messages()).contains(204));
        QCOMPARE(rig.send("POST", u"api/mobile/community/chat/blocks/204"_s, Json::object()).status, 200);
        QVERIFY(!rig.authorsOf(rig.messages()).contains(204));
        const Json blocks = rig.get(u"api/mobile/community/chat/blocks"_s).body["data"];
        QCOMPARE(blocks.size(), 1u);
        QCOMPARE(blocks[0]["user_id"].get<qint64>(), 204);
        // Unblocking brings the author's messages back: a block filters what the user is shown and
        // deletes nothing.
        QCOMPARE(rig.send("DELETE", u"api/mobile/community/chat/blocks/204"_s).status, 200);
        QVERIFY(rig.authorsOf(rig.messages()).contains(204));
    }

    // A restart finds the room with the messages sent, reported, read and blocked, and the shop's
    // profile; what comes next is numbered after them.
    void theRoomAndTheProfilesOutliveARestart() {
        CommunityDirectoryDemoRig rig;
        const qint64 sent = rig.send("POST", u"api/mobile/community/chat/messages"_s, Json{{"content", "Salom"}})
                                .body["data"]["id"]
                                .get<qint64>();
        rig.send("POST", u"api/mobile/community/chat/messages/41/report"_s, Json{{"reason", "spam"}});
        // Marking 58 and not the newest leaves 59 and 60 beyond the mark, so the restored read
        // position is a value of its own and not simply the end of the room.
        rig.send("POST", u"api/mobile/community/chat/read"_s, Json{{"message_id", 58}});
        rig.send("POST", u"api/mobile/community/chat/blocks/203"_s, Json::object());
        const QString profile = u"api/mobile/shops/1/community-profile"_s;
        QCOMPARE(rig.send("PUT", profile, Json{{"name", "Demo do'kon"}, {"phone", "+998901112233"}}).status, 200);
        const qint64 profileId = rig.get(profile).body["data"]["id"].get<qint64>();

        // The second rig starts with its own fresh seed, which restoreFrom has to replace with the
        // state of the first.
        CommunityDirectoryDemoRig again;
        again.restoreFrom(rig);
        // Comparing the dumped bodies covers every field of these answers, ids and times included,
        // without naming them.
        for (const QString& path : {u"api/mobile/community/chat/messages"_s, u"api/mobile/community/chat/unread"_s,
                                    u"api/mobile/community/chat/blocks"_s, profile})
            QCOMPARE(again.get(path).body.dump(), rig.get(path).body.dump());
        QVERIFY(again.get(profile).body["data"]["phone"] == "+998901112233");
        QVERIFY(again.get(profile).body["data"]["location_available"] == true);
        // The next id follows the last one sent before the restart, so the numbering is restored
        // along with the messages.
        QCOMPARE(again.send("POST", u"api/mobile/community/chat/messages"_s, Json{{"content", "Yana"}})
                     .body["data"]["id"]
                     .get<qint64>(),
                 sent + 1);
        // After the delete, PUT creates a new profile, and it gets the next id: the old one is not
        // given out again.
        QCOMPARE(again.send("DELETE", profile).status, 200);
        QCOMPARE(again.send("PUT", profile, Json{{"name", "Yangi"}}).status, 200);
        QCOMPARE(again.get(profile).body["data"]["id"].get<qint64>(), profileId + 1);
    }

    // Eight entries in the asked language; a counted view shows in the next list.
    void theFaqInBothLanguages() {
        CommunityRoomDemoRig rig;
        const Json ru = rig.get(u"api/mobile/faqs?language=ru&active_only=true"_s).body["data"];
        const Json uz = rig.get(u"api/mobile/faqs?language=uz&active_only=true"_s).body["data"];
        QCOMPARE(ru.size(), 8u);
        QCOMPARE(uz.size(), 8u);
        // The same position holds the same entry in both languages; only the text differs.
        QCOMPARE(ru[2]["question"].get<std::string>(), std::string("Как распечатать чек?"));
        QCOMPARE(uz[2]["question"].get<std::string>(), std::string("Chekni qanday chop etaman?"));
        QVERIFY(ru[0]["id"].is_number_integer() && ru[0]["mobile_view_count"].is_number_integer());
        QCOMPARE(rig.get(u"api/mobile/faqs/3"_s).body["data"]["id"].get<qint64>(), 3);
        QCOMPARE(rig.get(u"api/mobile/faqs/99"_s).status, 404);
        QCOMPARE(rig.send("POST", u"api/mobile/faqs/3/increase-mobile-view-count"_s, Json::object()).status, 200);
        // The first lists serve as the baseline. Entry 3 was also fetched on its own in between,
        // so a rise of exactly one shows that fetching does not count as a view.
        const Json after = rig.get(u"api/mobile/faqs?language=uz&active_only=true"_s).body["data"];
        QCOMPARE(after[2]["mobile_view_count"].get<qint64>(), uz[2]["mobile_view_count"].get<qint64>() + 1);
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
BEXLORA_TEST(CommunityRoomDemoServiceTest)
#include "community_room_test.moc"
