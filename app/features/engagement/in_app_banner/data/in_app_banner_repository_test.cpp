/*
 * Runs the repository's calls against the rig's test service and checks both sides: what was sent
 * and what came back as an ApiResult. The repository is read from the container after signing in,
 * and where a test needs a certain reply it sets it before the call.
 */
#include "features/engagement/in_app_banner/data/in_app_banner_repository.h"

#include "features/engagement/in_app_banner/in_app_banner_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace inappbanner;
namespace ibt = inappbannertest;

class InAppBannerRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void theActiveBannerIsAskedForWithHttpsSupport() {
        ibt::Rig rig;
        rig.signIn();
        auto& repo = rig.container().read(inAppBannerRepositoryProvider);
        rig.active(ibt::bannerJson(7));
        const auto r = *rig.run(repo.active());
        QVERIFY(r.isSuccess());
        QVERIFY(r.data());
        QCOMPARE(r.data()->id, 7);
        const auto request = rig.service.lastRequest("GET", ibt::activeRoute);
        QVERIFY(request);
        QCOMPARE(request->queryValue(u"supports_https"_s), u"true"_s);

        // A reply without "data": the call succeeds and holds no banner.
        rig.service.reply("GET", ibt::activeRoute, devserver::Reply::json(200, Json{{"success", true}}));
        const auto none = *rig.run(repo.active());
        QVERIFY(none.isSuccess() && !none.data());

        // A banner that cannot be read turns into a failure of kind unknown; the ParseError does
        // not leave the call.
        Json bad = ibt::bannerJson(8);
        bad["title"] = 5;
        rig.active(bad);
        const auto failed = *rig.run(repo.active());
        QVERIFY(failed.isFailure());
        QCOMPARE(failed.failure().kind, ApiFailureKind::unknown);
    }

    void dismissAndEventsArePosted() {
        ibt::Rig rig;
        rig.signIn();
        auto& repo = rig.container().read(inAppBannerRepositoryProvider);
        QVERIFY(rig.run(repo.dismiss(7))->isSuccess());
        const auto dismiss = rig.service.lastRequest("POST", ibt::dismissRoute);
        QVERIFY(dismiss);
        QCOMPARE(dismiss->path, u"api/mobile/in-app-banners/7/dismiss"_s);
        // Dismissal carries its id in the path and posts an empty object.
        QVERIFY(dismiss->json() == Json::object());

        const Json events = Json::array({Json{{"event_id", "e1"}, {"type", "impression"}}});
        QVERIFY(rig.run(repo.uploadEvents(9, events))->isSuccess());
        const auto upload = rig.service.lastRequest("POST", ibt::eventsRoute);
        QVERIFY(upload);
        // The id is the one the route took from the path, not a field of the body.
        QCOMPARE(upload->params.value(u"id"_s), u"9"_s);
        QVERIFY(upload->json() == (Json{{"events", events}}));

        // A refused upload comes back as a failure with its status code.
        rig.service.reply("POST", ibt::eventsRoute, devserver::Reply::empty(404));
        const auto refused = *rig.run(repo.uploadEvents(9, events));
        QVERIFY(refused.isFailure());
        QCOMPARE(refused.failure().statusCode, std::optional<int>(404));
    }
};

BEXLORA_TEST(InAppBannerRepositoryTest)
#include "in_app_banner_repository_test.moc"
