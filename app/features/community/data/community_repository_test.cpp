#include "features/community/data/community_repository.h"

#include "features/community/community_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace communitytest;
using namespace community;

namespace {
// Wraps the data in the envelope of a successful answer, so a test has to spell out only the part
// that the repository reads from "data".
devserver::Reply ok(Json data) {
    return devserver::Reply::json(200, Json{{"success", true}, {"data", std::move(data)}});
}

// Turns an exception thrown by the page reader into a failure, so the tests can ask isFailure() in
// the same way as for a repository call.
ApiResult<CommunityChatPage> readPage(const Json& messages) {
    try {
        return CommunityChatPage::fromJson(Json{{"messages", messages}});
    } catch (const std::exception& e) {
        return ApiFailure::unknownFailure(QString::fromUtf8(e.what()));
    }
}
}  // namespace

class CommunityRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // Compares whole queries, not single entries: category_id and radius_km are expected after the
    // page and before the coordinates.
    void queryOrderAndLocation() {
        CommunitySearch s;
        s.sort = u"newest"_s;
        s.page = 2;
        s.latitude = 41.3;
        s.longitude = 69.2;
        QCOMPARE(communityQuery(s).data(), (Query{{u"sort"_s, u"newest"_s},
                                                  {u"page"_s, u"2"_s},
                                                  {u"latitude"_s, u"41.3"_s},
                                                  {u"longitude"_s, u"69.2"_s}}));
        // The two numbers are written differently: the whole-number category 4 becomes "4", while
        // the radius is a double and 10 becomes "10.0".
        s.categoryId = 4;
        s.radiusKm = 10;
        QCOMPARE(communityQuery(s).data(), (Query{{u"sort"_s, u"newest"_s},
                                                  {u"page"_s, u"2"_s},
                                                  {u"category_id"_s, u"4"_s},
                                                  {u"radius_km"_s, u"10.0"_s},
                                                  {u"latitude"_s, u"41.3"_s},
                                                  {u"longitude"_s, u"69.2"_s}}));
        // One coordinate alone is never sent.
        s.radiusKm.reset();
        s.longitude.reset();
        // Sort, page and category_id make the three entries; latitude 41.3 is dropped because its
        // longitude is gone. The radius had to be cleared first, since a radius without both
        // coordinates turns the query into a failure.
        QCOMPARE(communityQuery(s).data().size(), 3);
    }

    // A good reply is registered from the start, so the three refused searches fail because of
    // their own arguments and not for want of an answer. The same reply then serves the valid
    // search at the end.
    void aLocationlessDistanceSearchSendsNothing() {
        Rig rig;
        rig.signIn();
        rig.service.reply(
            "GET", searchRoute,
            Reply::json(200, Json{{"data", Json::array()}, {"meta", {{"current_page", 1}, {"last_page", 1}}}}));
        struct Case {
            const char* sort;
            std::optional<double> lat, lon, radius;
        };
        // The first two cases fail through the distance sort, with one coordinate and with none.
        // The third sorts by "newest" and fails through its radius of 5.0, as it has a longitude
        // but no latitude.
        for (const Case& c :
             {Case{"distance", 41.3, {}, {}}, Case{"distance", {}, {}, {}}, Case{"newest", {}, 69.2, 5.0}}) {
            CommunitySearch s{
                .latitude = c.lat, .longitude = c.lon, .radiusKm = c.radius, .sort = QString::fromUtf8(c.sort)};
            const auto r = rig.run(rig.repo().search(s));
            QVERIFY(r->isFailure());
            QCOMPARE(r->failure().message, u"Location required"_s);
        }
        // The count shows that the failures arose before a request was sent.
        QCOMPARE(rig.service.count("GET", searchRoute), 0);

        // A distance sort needs both coordinates but no radius, so radius_km is missing from the
        // expected query. The whole numbers 1 and 2 are sent as "1.0" and "2.0".
        const auto r =
            rig.run(rig.repo().search(CommunitySearch{.latitude = 1, .longitude = 2, .sort = u"distance"_s}));
        QCOMPARE(r->data().currentPage, 1);
        QCOMPARE(rig.queryOf("GET", searchRoute),
                 (QStringList{u"sort=distance"_s, u"page=1"_s, u"latitude=1.0"_s, u"longitude=2.0"_s}));
    }

    // Sets out which odd values a message reader tolerates and which ones make it throw.
    void messageReaders() {
        Json m = messageJson(5);
        // A fractional id is cut to its whole part, 5.9 to 5. A reply_to that is not an object
        // reads as no reply, and a missing author gives the id 0 with neither name nor avatar.
        m["id"] = 5.9;
        m["reply_to"] = 5;
        m.erase("author");
        CommunityMessage read = CommunityMessage::fromJson(m);
        QCOMPARE(read.id, 5);
        QVERIFY(!read.replyTo);
        QCOMPARE(read.authorId, 0);
        QVERIFY(!read.authorName && !read.avatarUrl);
        QCOMPARE(read.createdAt->timeSpec(), Qt::LocalTime);

        // The shop needs no id to supply its name, and the numeric content 12 is read as the text
        // "12".
        m["reply_to"] = Json{{"id", 3}, {"author_name", "Vali"}, {"excerpt", "x"}, {"hidden", 1}};
        m["shop"] = Json{{"name", "Do'kon"}};
        m["content"] = 12;
        read = CommunityMessage::fromJson(m);
        QCOMPARE(read.replyTo->id, 3);
        QVERIFY(!read.replyTo->hidden);  // only the literal true hides
        QCOMPARE(read.shopName, u"Do'kon"_s);
        QCOMPARE(read.content, u"12"_s);

        // Each of these fails the whole page.
        const QList<std::pair<const char*, Json>> broken{
            {"id", nullptr}, {"id", "5"}, {"shop", "x"}, {"author", Json{{"id", "7"}}}, {"author", Json{{"name", 3}}}};
        // The broken message follows a good one, so the failure shows that the reader does not
        // fall back to the messages it could read. Unlike 5.9 above, the string "5" is no id.
        for (const auto& [key, value] : broken) {
            Json bad = messageJson(2);
            bad[key] = value;
            QVERIFY2(readPage(Json{messageJson(1), bad}).isFailure(), key);
        }
        // The loop above can only set a key, so the message that has no id key at all is built
        // here.
        Json noId = messageJson(2);
        noId.erase("id");
        QVERIFY(readPage(Json{messageJson(1), noId}).isFailure());
        QCOMPARE(readPage(Json{messageJson(1), messageJson(2)}).data().messages.size(), 2);
    }

    // The same broken page sent through the repository has to come back as a failed result, with
    // no exception leaving the awaited call.
    void aBrokenMessageFailsThePage() {
        Rig rig;
        rig.signIn();
        Json noId = messageJson(2);
        noId.erase("id");
        rig.service.reply("GET", messagesRoute, devserver::Reply::json(200, pageJson(Json{messageJson(1), noId})));
        QVERIFY(rig.run(rig.repo().messages())->isFailure());
        rig.service.reply("GET", messagesRoute, devserver::Reply::json(200, pageJson(Json{messageJson(1)})));
        // The afterId of 9 becomes the single query entry after_id=9.
        QCOMPARE(rig.run(rig.repo().messages(9))->data().messages.size(), 1);
        QCOMPARE(rig.queryOf("GET", messagesRoute), QStringList{u"after_id=9"_s});
    }

    // A null "data" is read in two ways: for the blocked users it means nobody is blocked, for the
    // categories it is an error.
    void nullDataMeansEmptyBlocksButFailedCategories() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", blocksRoute, devserver::Reply::json(200, Json{{"data", nullptr}}));
        rig.service.reply("GET", categoriesRoute, devserver::Reply::json(200, Json{{"data", nullptr}}));
        QVERIFY(rig.run(rig.repo().blocked())->data().isEmpty());
        QVERIFY(rig.run(rig.repo().categories())->isFailure());
        // The id 4.0 is read as the integer 4, and the ISO time has to give a set blockedAt.
        rig.service.reply("GET", blocksRoute,
                          ok(Json{{{"user_id", 4.0}, {"name", "Ali"}, {"blocked_at", "2026-01-02T03:04:05Z"}}}));
        const auto blocked = rig.run(rig.repo().blocked());
        QCOMPARE(blocked->data().at(0).userId, 4);
        QVERIFY(blocked->data().at(0).blockedAt);
    }

    // Compares bodies as text, so the order of the keys counts too: content, shop_id, reply_to_id.
    void sendBodies() {
        Rig rig;
        rig.signIn();
        rig.service.reply("POST", messagesRoute, ok(messageJson(30)));
        // A shop id of 0 means no shop: neither shop_id nor reply_to_id appears in the body, not
        // even as null.
        QCOMPARE(rig.run(rig.repo().send(u"hi"_s, std::nullopt, 0))->data().id, 30);
        QCOMPARE(rig.bodyOf("POST", messagesRoute), R"({"content":"hi"})");
        QVERIFY(rig.run(rig.repo().send(u"hi"_s, 12, 3))->isSuccess());
        QCOMPARE(rig.bodyOf("POST", messagesRoute), R"({"content":"hi","shop_id":3,"reply_to_id":12})");
        // This test registers no reply for readRoute, so it drops the result and checks just the
        // body that was sent.
        rig.run(rig.repo().markRead(30));
        QCOMPARE(rig.bodyOf("POST", readRoute), R"({"message_id":30})");
    }

    // Only the JSON value true counts as hidden; 1 and the string "true" both give false, and the
    // call still succeeds.
    void reportIsHiddenOnlyForTrue() {
        Rig rig;
        rig.signIn();
        for (const auto& [hidden, expected] :
             {std::pair{Json(true), true}, std::pair{Json(1), false}, std::pair{Json("true"), false}}) {
            rig.service.reply("POST", reportRoute, ok(Json{{"hidden", hidden}}));
            QCOMPARE(rig.run(rig.repo().report(8, u"spam"_s))->data(), expected);
        }
        // The message id 8 travels in the path and the reason in the body.
        QCOMPARE(rig.pathOf("POST", reportRoute), u"api/mobile/community/chat/messages/8/report"_s);
        QCOMPARE(rig.bodyOf("POST", reportRoute), R"({"reason":"spam"})");
    }

    // canManage asks for the shop's profile and judges by the answer: a 200 gives true and a 403
    // gives false. A 404 stays a failure with its status, so a missing profile is not mistaken for
    // a missing right.
    void canManageTurnsOnly403IntoFalse() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", profileRoute, ok(Json{{"title", "x"}}));
        QCOMPARE(rig.run(rig.repo().canManage(3))->data(), true);
        rig.service.reply("GET", profileRoute, devserver::Reply::json(403, Json{{"message", "no"}}));
        QCOMPARE(rig.run(rig.repo().canManage(3))->data(), false);
        rig.service.reply("GET", profileRoute, devserver::Reply::json(404, Json{{"message", "gone"}}));
        const auto missing = rig.run(rig.repo().canManage(3));
        QVERIFY(missing->isFailure());
        QCOMPARE(missing->failure().statusCode, 404);
    }

    // The profile page reads the service's field errors from the failure.
    void aFailureCarriesStatusAndBody() {
        Rig rig;
        rig.signIn();
        rig.service.reply("PUT", profileRoute,
                          devserver::Reply::json(422, Json{{"message", "bad"}, {"errors", {{"title", {"required"}}}}}));
        auto body = std::make_shared<const Json>(Json{{"title", ""}, {"phone", "1"}});
        const auto r = rig.run(rig.repo().save(3, body));
        QCOMPARE(r->failure().statusCode, 422);
        // The service lists a field's errors as an array, so the first message for "title" is at
        // index 0.
        QCOMPARE(r->failure().raw->at("errors").at("title").at(0).get<std::string>(), "required");
        QCOMPARE(rig.bodyOf("PUT", profileRoute), R"({"title":"","phone":"1"})");
        QCOMPARE(rig.pathOf("PUT", profileRoute), u"api/mobile/shops/3/community-profile"_s);
    }

    // Null is accepted for a business's phone, but a business that is a plain number throws. So do
    // a directory page without "meta" and an unread count given as a string.
    void memberAndDirectoryReaders() {
        const CommunityMember m =
            CommunityMember::fromJson(Json{{"id", 9},
                                           {"name", "Ali"},
                                           {"businesses", {{{"name", "Shop"}, {"phone", nullptr}}}},
                                           {"is_blocked", true}});
        QCOMPARE(m.businesses.size(), 1);
        QVERIFY(m.isBlocked);
        QVERIFY_THROWS_EXCEPTION(std::exception, CommunityMember::fromJson(Json{{"businesses", {1}}}));
        QVERIFY_THROWS_EXCEPTION(std::exception, CommunityPageData::fromJson(Json{{"data", Json::array()}}));
        // A page number may arrive as 2.0 and is read as 2, while the directory entry itself is
        // kept as JSON and looked into by key.
        const auto page = CommunityPageData::fromJson(
            Json{{"data", {{{"id", 1}}}}, {"meta", {{"current_page", 2.0}, {"last_page", 3}}}});
        QCOMPARE(page.currentPage, 2);
        QCOMPARE(page.data.at(0)->at("id").get<int>(), 1);
        QVERIFY_THROWS_EXCEPTION(std::exception, CommunityChatUnread::fromJson(Json{{"count", "3"}}));
    }
};

// The include of the .moc file has to come after the class, because a Q_OBJECT class defined in a
// .cpp gets its meta-object code from there.
BEXLORA_TEST(CommunityRepositoryTest)
#include "community_repository_test.moc"
