#include "shared/widgets/slippy_map.h"

#include "shared/widgets/widget_test_support.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QHelpEvent>
#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QtTest>
#include <QtWidgets/QToolTip>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
namespace slippymaptest {

// A map without tiles (an address that is no URL fails at once): only what it draws itself.
struct MapRig {
    MapRig() : tiles(network, tc.clock(), MapTileSettings{u"::"_s, "Bexlora/test"}) {
        map = std::make_unique<SlippyMap>(tiles);
        map->resize(400, 300);
        map->setView({41.3, 69.2}, 9);
        map->show();
    }
    QColor pixelAt(QPointF offsetFromCentre) {
        const QImage image = map->grab().toImage();
        const QPointF centre = map->positionOf({41.3, 69.2});
        return image.pixelColor((centre + offsetFromCentre).toPoint());
    }

    testkit::TestContainer tc;
    QNetworkAccessManager network;
    MapTileCache tiles;
    std::unique_ptr<SlippyMap> map;
};

const QColor blankMap(0xE8, 0xE8, 0xE8);

}  // namespace slippymaptest
}  // namespace

class SlippyMapTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void metresPerPixelFollowLatitudeAndZoom_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<double>("metres");
        QTest::newRow("equator, whole world") << 0.0 << 0 << 156543.034;
        QTest::newRow("equator, zoom 12") << 0.0 << 12 << 38.2185;
        QTest::newRow("60 degrees north halves it") << 60.0 << 0 << 78271.517;
        QTest::newRow("south like north") << -60.0 << 0 << 78271.517;
        QTest::newRow("Tashkent at zoom 12") << 41.311081 << 12 << 28.70732;
    }
    void metresPerPixelFollowLatitudeAndZoom() {
        QFETCH(double, latitude);
        QFETCH(int, zoom);
        QFETCH(double, metres);
        QVERIFY2(std::abs(metresPerPixel(latitude, zoom) - metres) < metres * 1e-5,
                 qPrintable(QString::number(metresPerPixel(latitude, zoom), 'f', 4)));
    }

    // 25 km at zoom 9 around Tashkent is about 109 px: inside it the map is tinted in the
    // primary colour, the ring is drawn in it, and outside the map shows through; one zoom step
    // in doubles it.
    void theCircleIsMeasuredOnTheGround() {
        slippymaptest::MapRig rig;
        rig.map->setCircle(MapCircle{{41.3, 69.2}, 25000});
        QVERIFY(std::abs(rig.map->circleRadiusPixels() - 108.8) < 0.5);
        const QColor inside = rig.pixelAt({60, 0});
        QVERIFY(inside != slippymaptest::blankMap);
        QVERIFY(inside.blue() > inside.green());  // the primary colour, faintly
        QCOMPARE(rig.pixelAt({160, 0}), slippymaptest::blankMap);
        const QColor ring = rig.pixelAt({0, -rig.map->circleRadiusPixels()});
        QVERIFY(ring.lightness() < inside.lightness());

        rig.map->setView({41.3, 69.2}, 10);
        QVERIFY(std::abs(rig.map->circleRadiusPixels() - 217.6) < 1);
        QCOMPARE(rig.pixelAt({160, 0}), inside);
        // Far in, the circle covers the whole view.
        rig.map->setView({41.3, 69.2}, 19);
        QCOMPARE(rig.pixelAt({190, 140}), inside);

        rig.map->setCircle(std::nullopt);
        QCOMPARE(rig.map->circleRadiusPixels(), 0.0);
        QCOMPARE(rig.pixelAt({60, 0}), slippymaptest::blankMap);
    }

    // Several markers, the last drawn on top; hovering one shows its tooltip, the map around it
    // none. The single pin of the older callers is the first marker.
    void markersShowTheirNamesOnHover() {
        slippymaptest::MapRig rig;
        const GeoPoint here{41.3, 69.2};
        const GeoPoint shop{41.4, 69.4};
        rig.map->setMarkers({{here, MapMarkerKind::myLocation, {}},
                             {shop, MapMarkerKind::shop, u"Chorsu Ulgurji"_s},
                             {shop, MapMarkerKind::shop, u"Ulgurji Savdo"_s}});
        const QPointF shopAt = rig.map->positionOf(shop);
        QCOMPARE(rig.map->markerAt(shopAt), 2);
        QCOMPARE(rig.map->markerAt(rig.map->positionOf(here)), 0);
        QCOMPARE(rig.map->markerAt(shopAt + QPointF(40, 40)), -1);
        // The storefront badge is drawn in the orange of shops.
        QCOMPARE(rig.map->grab().toImage().pixelColor(shopAt.toPoint() + QPoint(-9, 0)), AppColors::attention());

        QHelpEvent over(QEvent::ToolTip, shopAt.toPoint(), rig.map->mapToGlobal(shopAt.toPoint()));
        QCoreApplication::sendEvent(rig.map.get(), &over);
        QCOMPARE(QToolTip::text(), u"Ulgurji Savdo"_s);
        const QPoint away = (shopAt + QPointF(60, 60)).toPoint();
        QHelpEvent off(QEvent::ToolTip, away, rig.map->mapToGlobal(away));
        QCoreApplication::sendEvent(rig.map.get(), &off);
        QTRY_VERIFY(QToolTip::text().isEmpty());
        // The my-location mark has no name: no tooltip over it.
        const QPoint mine = rig.map->positionOf(here).toPoint();
        QHelpEvent onMine(QEvent::ToolTip, mine, rig.map->mapToGlobal(mine));
        QCoreApplication::sendEvent(rig.map.get(), &onMine);
        QTRY_VERIFY(QToolTip::text().isEmpty());

        rig.map->setMarker(shop);
        QCOMPARE(rig.map->markers().size(), 1);
        QCOMPARE(rig.map->markers().first().kind, MapMarkerKind::pin);
        QCOMPARE(rig.map->marker(), std::optional<GeoPoint>(shop));
        rig.map->setMarker(std::nullopt);
        QVERIFY(rig.map->markers().isEmpty() && !rig.map->marker());
    }

    // The demo and the tests point the map at their own tile server; nothing else is asked.
    void tilesComeFromTheConfiguredServer() {
        const QByteArray before = qgetenv("BEXLORA_MAP_TILE_URL");
        const auto restore = qScopeGuard([before] { qputenv("BEXLORA_MAP_TILE_URL", before); });
        qputenv("BEXLORA_MAP_TILE_URL", "http://127.0.0.1:1/tiles/{z}/{x}/{y}");
        testkit::TestContainer tc;
        const MapTileSettings settings = tc->read(mapTileSettingsProvider);
        QCOMPARE(settings.urlTemplate, u"http://127.0.0.1:1/tiles/{z}/{x}/{y}"_s);
        QCOMPARE(mapTileUrl(settings.urlTemplate, 12, 2835, 1532), u"http://127.0.0.1:1/tiles/12/2835/1532"_s);
        // Every test program starts on a closed loopback port.
        QVERIFY(before.startsWith("http://127.0.0.1:"));
    }
};

BEXLORA_TEST(SlippyMapTest)
#include "slippy_map_test.moc"
