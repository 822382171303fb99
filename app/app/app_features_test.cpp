// How the features' list becomes the program: routes in list order (every shell route before
// any navigation item's) and start-up bindings, a shared part filled by several features.
#include "app/app_features.h"
#include "app/app_routes.h"

#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
struct Parts {
    QStringList filledBy;
};

const Provider<QStringList> partsProvider([](Ref) { return QStringList{}; });

RouteDef at(QString pattern) { return {std::move(pattern), {}}; }

QStringList patterns(const QList<RouteDef>& routes) {
    QStringList out;
    for (const RouteDef& r : routes) out << r.pattern;
    return out;
}

Feature filling(QString name) {
    Feature f{.name = name};
    f.setUp = [name](FeatureSetup& s) { s.shared<Parts>().filledBy << name; };
    return f;
}
}  // namespace

class AppFeaturesTest : public QObject {
    Q_OBJECT
private slots:
    void theTableKeepsTheListsOrder() {
        Feature a{.name = u"a"_s};
        a.topLevelRoutes << at(u"/a-top"_s);
        a.shellRoutes << at(u"/a"_s);
        a.navigationRoutes << at(u"/a-item"_s);
        Feature b{.name = u"b"_s};
        b.navigationRoutes << at(u"/b-item"_s) << at(u"/b-item/:id"_s);
        Feature c{.name = u"c"_s};
        c.topLevelRoutes << at(u"/c-top"_s);
        c.shellRoutes << at(u"/c"_s) << at(u"/c/:id"_s);
        const RouteTable table = routeTable({a, b, c});
        QCOMPARE(patterns(table.topLevel), (QStringList{u"/a-top"_s, u"/c-top"_s}));
        QCOMPARE(patterns(table.shell),
                 (QStringList{u"/a"_s, u"/c"_s, u"/c/:id"_s, u"/a-item"_s, u"/b-item"_s, u"/b-item/:id"_s}));
    }

    // The owner of a shared part binds it once every feature filled it, also those after it.
    void aSharedPartIsBoundAfterEveryFeature() {
        Feature owner = filling(u"owner"_s);
        owner.setUp = [](FeatureSetup& s) {
            s.shared<Parts>().filledBy << u"owner"_s;
            s.finally(
                [](FeatureSetup& done) { done.add(partsProvider.overrideWithValue(done.shared<Parts>().filledBy)); });
        };
        testkit::TestContainer tc(featureOverrides({filling(u"before"_s), owner, Feature{}, filling(u"after"_s)}));
        QCOMPARE(tc->read(partsProvider), (QStringList{u"before"_s, u"owner"_s, u"after"_s}));
    }

    void theProgramsListNamesEachFeatureOnce() {
        QStringList names;
        for (const Feature& f : appFeatures()) {
            QVERIFY2(!names.contains(f.name), qPrintable(f.name));
            names << f.name;
        }
        // Every page of the table can be built or leads on.
        for (const RouteDef& r : appRouteTable().topLevel) QVERIFY2(r.build || r.redirect, qPrintable(r.pattern));
    }
};

BEXLORA_TEST(AppFeaturesTest)
#include "app_features_test.moc"
