/*
 * Checks the three steps from link to page: taking out the slug, finding its path and moving the
 * navigator. The first two are called directly, without a container; the last runs in a rig whose
 * navigator records its calls and whose routes are a short list, so the test can tell a refused
 * link from a followed one.
 */
#include "features/engagement/in_app_banner/banner_target_navigator.h"

#include "features/engagement/in_app_banner/in_app_banner_test_support.h"
#include "router/router.h"
#include "testkit/recording_navigator.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;
using namespace inappbanner;

namespace {
// /sms-mailings is the page the test reaches, while /kassa stays out, which gives a path that the
// table names and the router lacks.
Routing someRoutes() {
    Routing routing;
    const PageBuilder blank = [](ProviderContainer&, const RouteMatch&) -> QWidget* { return new QWidget; };
    routing.table.topLevel = {{u"/home"_s, blank}, {u"/faq"_s, blank}, {u"/sms-mailings"_s, blank}};
    return routing;
}

// nav comes before rig because members are built in order: the overrides need it already there,
// and it is destroyed only after the rig.
struct NavRig {
    testkit::RecordingNavigator nav;
    inappbannertest::Rig rig{
        false, {navigatorProvider.overrideWithInstance(nav), routingProvider.overrideWithValue(someRoutes())}};
    ProviderContainer& container() { return rig.container(); }
};
}  // namespace

class BannerTargetNavigatorTest : public QObject {
    Q_OBJECT
private slots:
    // An empty expected slug stands for no slug at all, as the test folds both into an empty
    // string.
    void theSlugIsTheHostElseTheFirstSegment_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("slug");
        QTest::newRow("host") << u"bexlora://faq"_s << u"faq"_s;
        QTest::newRow("host in capitals") << u"bexlora://FAQ"_s << u"faq"_s;
        QTest::newRow("scheme in capitals") << u"BEXLORA://faq"_s << u"faq"_s;
        QTest::newRow("no authority") << u"bexlora:faq"_s << u"faq"_s;
        QTest::newRow("empty authority") << u"bexlora:///faq"_s << u"faq"_s;
        QTest::newRow("segment as written") << u"bexlora:///FAQ/more"_s << u"FAQ"_s;
        // The path and the query after a host play no part in the slug.
        QTest::newRow("host with a path") << u"bexlora://sms_template/x?y=1"_s << u"sms_template"_s;
        QTest::newRow("other scheme") << u"https://faq"_s << QString();
        QTest::newRow("nothing after the scheme") << u"bexlora://"_s << QString();
        // Reaches slugOf as an optional that holds an empty string, not as an empty optional;
        // theTableNamesThePages passes the latter to pathFor.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("unparsable") << u"bexlora://fa q"_s << QString();
    }
    void theSlugIsTheHostElseTheFirstSegment() {
        QFETCH(QString, link);
        QFETCH(QString, slug);
        QCOMPARE(BannerTargetNavigator::slugOf(link).value_or(QString()), slug);
    }

    void theTableNamesThePages() {
        QCOMPARE(BannerTargetNavigator::pathFor(u"bexlora://sms_template"_s),
                 std::optional<QString>(u"/sms-mailings"_s));
        QCOMPARE(BannerTargetNavigator::pathFor(u"bexlora://sales_calc"_s), std::optional<QString>(u"/sklad"_s));
        QCOMPARE(BannerTargetNavigator::pathFor(u"bexlora://transaction_confirmation"_s),
                 std::optional<QString>(u"/notifications"_s));
        QVERIFY(!BannerTargetNavigator::pathFor(u"bexlora://nowhere"_s));
        QVERIFY(!BannerTargetNavigator::pathFor(std::nullopt));
    }

    void navigateGoesOnlyWhereTheRouterKnows() {
        NavRig rig;
        QVERIFY(BannerTargetNavigator::navigate(rig.container(), u"bexlora://sms_template"_s));
        QCOMPARE(rig.nav.calls.size(), std::size_t(1));
        QCOMPARE(rig.nav.calls.back().kind, u"go"_s);
        QCOMPARE(rig.nav.calls.back().location, u"/sms-mailings"_s);

        // Each expected message is announced before the call that prints it. QtTest fails the test
        // if it does not come, so these lines also tell an unknown slug from an unregistered path.
        QTest::ignoreMessage(QtDebugMsg, "BannerTargetNavigator: no route for \"bexlora://nowhere\"");
        QVERIFY(!BannerTargetNavigator::navigate(rig.container(), u"bexlora://nowhere"_s));
        QTest::ignoreMessage(QtDebugMsg, "BannerTargetNavigator: no route for \"https://faq\"");
        QVERIFY(!BannerTargetNavigator::navigate(rig.container(), u"https://faq"_s));
        QTest::ignoreMessage(QtDebugMsg, "BannerTargetNavigator: \"/kassa\" is not registered");
        QVERIFY(!BannerTargetNavigator::navigate(rig.container(), u"bexlora://cash_register"_s));
        // Still one call, the first: the three refused links did not reach go().
        QCOMPARE(rig.nav.calls.size(), std::size_t(1));
    }
};

BEXLORA_TEST(BannerTargetNavigatorTest)
#include "banner_target_navigator_test.moc"
