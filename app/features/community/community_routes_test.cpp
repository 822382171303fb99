/*
 * Checks the community routes from the pattern list down to the pages they build. The parsing
 * checks feed hand-made route matches, or bare extra values, straight to the functions that read
 * the tab, the member id and the categories. The last check goes through the whole chain instead:
 * it picks a route by its pattern, lets it build a real widget against a rig with canned answers,
 * and looks at the page that results and the request it sends.
 */
#include "features/community/community_routes.h"

#include "features/community/presentation/community_member_page.h"
#include "features/community/presentation/community_page.h"
#include "features/community/presentation/community_pages_test_support.h"
#include "features/community/presentation/community_profile_page.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace communitytest;
using namespace community;

namespace {

// Splits the location with QUrl, so the query never ends up in the path. Only a pattern ending in
// ":userId" gets a parameter, the path's last segment kept as raw text: "/community/members/4a"
// yields userId "4a", and judging it is left to communityMemberIdOf.
RouteMatch communityRouteMatch(const QString& pattern, const QString& location) {
    RouteMatch m;
    m.pattern = pattern;
    m.location = location;
    const QUrl url(location);
    m.path = url.path();
    m.query = QUrlQuery(url);
    if (pattern.endsWith(u":userId")) m.params.insert(u"userId"_s, m.path.section(u'/', -1));
    return m;
}

// Returns a reference into the given list, so the caller has to keep that list in a variable while
// using the route. An unknown pattern ends the whole test run through qFatal.
const RouteDef& communityRouteFor(const QList<RouteDef>& routes, QStringView pattern) {
    for (const RouteDef& r : routes)
        if (r.pattern == pattern) return r;
    qFatal("no route");
}

}  // namespace

class CommunityRoutesTest : public QObject {
    Q_OBJECT
private slots:
    void theRoutesKeepTheirOrder() {
        QStringList patterns;
        for (const RouteDef& r : communityRoutes()) patterns << r.pattern;
        // Comparing the whole list makes an added, missing or moved route fail.
        QCOMPARE(patterns, (QStringList{u"/community"_s, u"/community/profile"_s, u"/community/blocked"_s,
                                        u"/community/members/:userId"_s}));
        QCOMPARE(CommunityRoutes::member(42), u"/community/members/42"_s);
    }

    void theTabIsTheDirectoryOnlyWhenWrittenExactly_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("tab");
        QTest::newRow("directory") << u"/community?tab=directory"_s << 1;
        QTest::newRow("capital") << u"/community?tab=Directory"_s << 0;
        QTest::newRow("chat") << u"/community?tab=chat"_s << 0;
        QTest::newRow("none") << u"/community"_s << 0;
    }
    void theTabIsTheDirectoryOnlyWhenWrittenExactly() {
        QFETCH(QString, location);
        QFETCH(int, tab);
        QCOMPARE(communityTabOf(communityRouteMatch(u"/community"_s, location)), tab);
    }

    void aMemberIdIsDecimalElseZero_data() {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<qint64>("id");
        QTest::newRow("number") << u"42"_s << qint64(42);
        QTest::newRow("letters") << u"abc"_s << qint64(0);
        QTest::newRow("mixed") << u"4a"_s << qint64(0);
        // "-3" would parse as a number, but the sign is not a digit, so the result is 0 and not
        // -3.
        QTest::newRow("sign") << u"-3"_s << qint64(0);
        // Twenty digits exceed the largest qint64, 9223372036854775807, so the overflow also ends
        // as 0.
        QTest::newRow("too long") << u"99999999999999999999"_s << qint64(0);
    }
    void aMemberIdIsDecimalElseZero() {
        QFETCH(QString, segment);
        QFETCH(qint64, id);
        QCOMPARE(communityMemberIdOf(
                     communityRouteMatch(u"/community/members/:userId"_s, u"/community/members/"_s + segment)),
                 id);
    }

    void theProfileGetsTheMapsOfAListExtra() {
        const CommunityMap category = std::make_shared<const Json>(Json{{"id", 1}, {"name", "Kiyim"}});
        // The 5 is no object and is dropped, which leaves one category out of two elements.
        const auto handed = communityCategoriesOf(QVariantList{QVariant::fromValue(category), 5});
        QVERIFY(handed);
        QCOMPARE(handed->size(), 1);
        QCOMPARE(handed->front()->dump(), category->dump());
        QVERIFY(handed->front() != category);  // a copy, not the directory's own

        const auto plain = communityCategoriesOf(QVariantList{QVariantMap{{u"id"_s, 2}, {u"name"_s, u"Oziq"_s}}});
        QCOMPARE(plain->size(), 1);
        QCOMPARE(plain->front()->at("id").get<int>(), 2);

        // A category handed over without a list around it counts as no list, while an empty list
        // gives a present but empty result.
        QVERIFY(!communityCategoriesOf(QVariant::fromValue(category)));
        QVERIFY(!communityCategoriesOf(QVariant()));
        QCOMPARE(communityCategoriesOf(QVariantList{})->size(), 0);
    }

    void theRoutesBuildTheirPages() {
        // Declared before the pages, so it is destroyed after them.
        PagesRig r;
        r.rig.service.reply("GET", messagesRoute, devserver::Reply::json(200, pageJson(Json::array())));
        r.rig.service.reply("GET", searchRoute, devserver::Reply::json(200, searchJson(1, 1)));
        r.rig.service.reply("GET", memberRoute, devserver::Reply::json(404, Json{{"message", "no"}}));
        const QList<RouteDef> routes = communityRoutes();
        const RouteDef& page = communityRouteFor(routes, CommunityRoutes::page);

        std::unique_ptr<QWidget> directory(
            page.build(r.rig.container(), communityRouteMatch(u"/community"_s, u"/community?tab=directory"_s)));
        auto* shops = qobject_cast<CommunityPage*>(directory.get());
        QVERIFY(shops && shops->directory() && !shops->chat());

        // The capital D does not match, so the tab falls back to 0 and the chat is built without
        // the directory.
        std::unique_ptr<QWidget> chat(
            page.build(r.rig.container(), communityRouteMatch(u"/community"_s, u"/community?tab=Directory"_s)));
        auto* room = qobject_cast<CommunityPage*>(chat.get());
        QVERIFY(room && room->chat() && !room->directory());

        std::unique_ptr<QWidget> member(
            communityRouteFor(routes, CommunityRoutes::memberPattern)
                .build(r.rig.container(),
                       communityRouteMatch(u"/community/members/:userId"_s, u"/community/members/abc"_s)));
        QCOMPARE(qobject_cast<CommunityMemberPage*>(member.get())->userId(), 0);
        // The member request has to run before its path can be read.
        r.settle();
        QCOMPARE(r.rig.pathOf("GET", memberRoute), u"api/mobile/community/members/0"_s);
    }
};

BEXLORA_TEST(CommunityRoutesTest)
#include "community_routes_test.moc"
