// The community's writes against the fake service: what each sends, its outcome when the service
// takes it, refuses it in words of its own, or the connection breaks, and what each reloads.
#include "features/community/community_controller.h"

#include "core/state/container.h"
#include "features/community/community_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

#include <functional>

using namespace Qt::StringLiterals;
using namespace communitytest;
using namespace community;

namespace {

// The refusal names one field, and the tests expect its text, Nomi band, as the failure's message.
const devserver::Reply cwRefusal = devserver::Reply::json(422, Json{{"errors", {{"name", {"Nomi band"}}}}});
const devserver::Reply cwTaken = devserver::Reply::json(200, Json{{"success", true}});

// Signed in, with the unread counter built and its first count asked.
struct CwRig {
    Rig rig;

    // The count's reply is scripted before the provider is read, because reading it starts the
    // request. Settling then finishes that first request, so the tests count only what comes after
    // it.
    CwRig() {
        rig.signIn();
        rig.service.reply("GET", unreadRoute, devserver::Reply::json(200, unreadJson(4)));
        (void)rig.container().read(communityUnreadProvider);
        settle();
    }
    // Real work must reach zero before the container settles; a request count taken earlier could
    // miss a reload still under way.
    void settle() {
        rig.tc->runUntil([this] { return rig.tc->clock().realWorkInFlight() == 0; }, 0);
        rig.tc->settle();
    }
    // The write's outcome; an unfinished write throws rather than reading as a default.
    template <class T>
    T finish(QCoro::Task<T> task) {
        // The outcome is taken first and the rig settled after it, since a write can start a
        // reload that ends later than the write itself.
        T outcome = rig.run(std::move(task)).value();
        settle();
        return outcome;
    }
    // Includes the request made by the constructor, so the tests compare against a count taken
    // just before the write.
    int unreadAsked() const { return rig.service.count("GET", unreadRoute); }
};

}  // namespace

// Tests that send requests build their own CwRig, so scripted replies and request counts do not
// pass from one to the next. Within a test one rig meets success, refusal and a broken connection
// in turn.
class CommunityWritesTest : public QObject {
    Q_OBJECT
private slots:
    // Taken: the unread count is asked again, since blocked authors leave it. Refused or cut
    // off: the failure with the service's words, and nothing is asked again.
    void blockAndUnblock() {
        struct Case {
            const char* name;
            QByteArray method;
            std::function<QCoro::Task<CommunityWriteOutcome>(ProviderContainer&, qint64)> write;
        };
        const Case cases[] = {
            {"block", "POST", [](ProviderContainer& c, qint64 id) { return blockMember(c, id); }},
            {"unblock", "DELETE", [](ProviderContainer& c, qint64 id) { return unblockMember(c, id); }},
        };
        for (const Case& k : cases) {
            CwRig cw;
            cw.rig.service.reply(k.method, blockRoute, cwTaken);
            int before = cw.unreadAsked();
            CommunityWriteOutcome outcome = cw.finish(k.write(cw.rig.container(), 7));
            QVERIFY2(outcome.succeeded(), k.name);
            QCOMPARE(cw.rig.pathOf(k.method, blockRoute), u"api/mobile/community/chat/blocks/7"_s);
            // Exactly one more request: a before of 1 must become 2, so a doubled reload fails as
            // well as a missing one.
            QCOMPARE(cw.unreadAsked(), before + 1);

            cw.rig.service.reply(k.method, blockRoute, cwRefusal);
            // Taken again because the successful write has raised the count by one.
            before = cw.unreadAsked();
            outcome = cw.finish(k.write(cw.rig.container(), 7));
            QVERIFY2(!outcome.succeeded(), k.name);
            QCOMPARE(outcome.failure->message, u"Nomi band"_s);
            QCOMPARE(cw.unreadAsked(), before);

            // The count in before still holds here, since the refusal asked for nothing.
            cw.rig.service.reply(k.method, blockRoute, devserver::Reply::disconnect());
            outcome = cw.finish(k.write(cw.rig.container(), 7));
            QVERIFY2(!outcome.succeeded(), k.name);
            QCOMPARE(outcome.failure->kind, ApiFailureKind::network);
            QCOMPARE(cw.unreadAsked(), before);
        }
    }

    // Blank texts go out as null; a refusal carries the service's field errors one per line,
    // and none when it named no field.
    void saveProfile() {
        CwRig cw;
        cw.rig.service.reply("PUT", profileRoute, cwTaken);
        // Covers the ways a text can go: Dokon loses its outer spaces, the blank description and
        // the null address become null, and the phone passes unchanged.
        const CommunityProfileDraft draft{u"  Dokon  "_s, u"   "_s, u"901234567"_s, QString(), 12, true};
        CommunityProfileSaveOutcome outcome = cw.finish(saveCommunityProfile(cw.rig.container(), 5, draft));
        QCOMPARE(outcome.status, CommunityProfileSaveOutcome::Status::saved);
        QCOMPARE(cw.rig.pathOf("PUT", profileRoute), u"api/mobile/shops/5/community-profile"_s);
        // Compared as text, so this also fixes the key order set by toJson() and the presence of
        // the null fields.
        QCOMPARE(cw.rig.bodyOf("PUT", profileRoute),
                 std::string(R"({"name":"Dokon","description":null,"phone":"901234567","address":null,)"
                             R"("category_id":12,"is_published":true})"));

        // The name has a list of two errors and the phone a bare string. Both shapes are read, and
        // the three texts join in the order of the fields.
        cw.rig.service.reply(
            "PUT", profileRoute,
            devserver::Reply::json(422,
                                   Json{{"errors", {{"name", {"Nomi band", "Qisqa"}}, {"phone", "Raqam notogri"}}}}));
        outcome = cw.finish(saveCommunityProfile(cw.rig.container(), 5, draft));
        QCOMPARE(outcome.status, CommunityProfileSaveOutcome::Status::failed);
        QCOMPARE(outcome.fieldErrors, std::optional(u"Nomi band\nQisqa\nRaqam notogri"_s));

        // This answer has a message but no errors object, so the failure is set while fieldErrors
        // stays empty.
        cw.rig.service.reply("PUT", profileRoute, devserver::Reply::json(500, Json{{"message", "Xato"}}));
        outcome = cw.finish(saveCommunityProfile(cw.rig.container(), 5, draft));
        QCOMPARE(outcome.status, CommunityProfileSaveOutcome::Status::failed);
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.fieldErrors, std::nullopt);

        cw.rig.service.reply("PUT", profileRoute, devserver::Reply::disconnect());
        outcome = cw.finish(saveCommunityProfile(cw.rig.container(), 5, draft));
        QCOMPARE(outcome.status, CommunityProfileSaveOutcome::Status::failed);
        QCOMPARE(outcome.failure->kind, ApiFailureKind::network);
        QCOMPARE(outcome.fieldErrors, std::nullopt);
    }

    // The same three endings as for a save, with the shop id 5 put in the path.
    void deleteProfile() {
        CwRig cw;
        cw.rig.service.reply("DELETE", profileRoute, cwTaken);
        CommunityWriteOutcome outcome = cw.finish(deleteCommunityProfile(cw.rig.container(), 5));
        QVERIFY(outcome.succeeded());
        QCOMPARE(cw.rig.pathOf("DELETE", profileRoute), u"api/mobile/shops/5/community-profile"_s);

        cw.rig.service.reply("DELETE", profileRoute, cwRefusal);
        outcome = cw.finish(deleteCommunityProfile(cw.rig.container(), 5));
        QCOMPARE(outcome.failure->message, u"Nomi band"_s);

        cw.rig.service.reply("DELETE", profileRoute, devserver::Reply::disconnect());
        outcome = cw.finish(deleteCommunityProfile(cw.rig.container(), 5));
        QCOMPARE(outcome.failure->kind, ApiFailureKind::network);
    }

    // The shop's location: numbers or their text, both finite and in range, else none.
    void shopContextLocation() {
        struct Case {
            const char* name;
            Json body;
            std::optional<std::pair<double, double>> location;
        };
        // The limits themselves count as in range: -90 and 180 pass, while 90.5 and -180.1 fail.
        // The spaces in the first case check the trimming, and inf checks that only finite values
        // are taken.
        const Case cases[] = {
            {"texts", Json{{"data", {{"latitude", " 41.3 "}, {"longitude", "69.25"}}}}, std::pair{41.3, 69.25}},
            {"numbers", Json{{"data", {{"latitude", -90}, {"longitude", 180}}}}, std::pair{-90.0, 180.0}},
            {"latitude out of range", Json{{"data", {{"latitude", 90.5}, {"longitude", 1}}}}, std::nullopt},
            {"longitude out of range", Json{{"data", {{"latitude", 1}, {"longitude", "-180.1"}}}}, std::nullopt},
            {"one missing", Json{{"data", {{"latitude", 41}}}}, std::nullopt},
            {"not a number", Json{{"data", {{"latitude", "north"}, {"longitude", 69}}}}, std::nullopt},
            {"not finite", Json{{"data", {{"latitude", "inf"}, {"longitude", 69}}}}, std::nullopt},
            {"null", Json{{"data", {{"latitude", nullptr}, {"longitude", 69}}}}, std::nullopt},
            {"no data", Json{{"data", nullptr}}, std::nullopt},
        };
        for (const Case& c : cases) QVERIFY2(CommunityShopContext::fromJson(c.body).location == c.location, c.name);
    }
};

// The moc output included below is needed because this Q_OBJECT class is defined in a .cpp file.
BEXLORA_TEST(CommunityWritesTest)
#include "community_writes_test.moc"
