/*
 * Drives the discovery page against a scripted service and checks the requests it sends and what
 * the list, map, toasts and navigator show for the answers. Most cases build a DiscoveryRig, set
 * the replies, act on the page by mouse, keys or direct calls, and let the work finish before
 * comparing. Delayed replies wait for the rig's service clock, so a test decides when a slow
 * answer lands. The language is set around each case, because the expected texts are compared word
 * for word.
 */
#include "features/suppliers/presentation/supplier_discovery_page.h"

#include "devserver/demo/suppliers.h"
#include "features/suppliers/presentation/supplier_discovery_page_test_support.h"
#include "features/suppliers/presentation/supplier_settings_page.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/switch_row.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QStackedWidget>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierdiscoverytest::DiscoveryRig;
using supplierdiscoverytest::Reply;

namespace {

// Keeps the map's own order, so one comparison checks both which markers there are and that the
// searched place comes before the shops.
QList<MapMarkerKind> discoveryMarkerKinds(SupplierDiscoveryPage* page) {
    QList<MapMarkerKind> out;
    for (const MapMarker& m : page->map()->markers()) out << m.kind;
    return out;
}

}  // namespace

class SupplierDiscoveryPageTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each case and cleanup() after it, also when the case failed, so the
    // language does not leak into other tests.
    void init() { l10n::setLanguage(u"ru"); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The shop's stored place is searched around once the page is up; a place of 0, 0 or one
    // that is not a number is none, and the page asks for a click instead.
    void theShopsPlaceIsSearchedOnOpening_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("search");  // empty: none
        // Number texts have to reach the query with the same digits: "41.3" becomes latitude=41.3.
        QTest::newRow("texts") << uR"({"lat":"41.3","lng":"69.2"})"_s
                               << QStringList{u"latitude=41.3"_s, u"longitude=69.2"_s};
        // With both spellings stored, "long" wins, so the 1 under "lng" must not turn up in the
        // query.
        QTest::newRow("long before lng") << uR"({"latitude":40.5,"long":71.7,"lng":1})"_s
                                         << QStringList{u"latitude=40.5"_s, u"longitude=71.7"_s};
        // A zero in one half is a real coordinate; the next row shows that only both zeros
        // together mean no place.
        QTest::newRow("latitude 0 is a place")
            << uR"({"lat":0,"longitude":69.2})"_s << QStringList{u"latitude=0"_s, u"longitude=69.2"_s};
        QTest::newRow("0 and 0") << uR"({"lat":0,"lng":0})"_s << QStringList{};
        // One unreadable half spoils the whole point, although the longitude is a good number.
        QTest::newRow("no number") << uR"({"lat":"shimol","lng":69.2})"_s << QStringList{};
        QTest::newRow("no longitude") << uR"({"lat":41.3})"_s << QStringList{};
        QTest::newRow("nothing stored") << u"{}"_s << QStringList{};
    }
    void theShopsPlaceIsSearchedOnOpening() {
        QFETCH(QString, data);
        QFETCH(QStringList, search);
        DiscoveryRig rig(Json::parse(data.toStdString()));
        SupplierDiscoveryPage* page = rig.showDiscovery();
        // The page starts its first search from a timer, so the requests can be counted only after
        // this.
        rig.settle();
        // An empty expectation means no request at all, not a request without a query.
        QCOMPARE(rig.service.count("GET", supplierdiscoverytest::discoverRoute), search.isEmpty() ? 0 : 1);
        QCOMPARE(rig.lastSearch(), search);
        if (search.isEmpty()) {
            QCOMPARE(page->panel()->currentWidget(), page->promptState());
            QCOMPARE(page->promptState()->title(), u"Выберите место на карте"_s);
            // Nothing was searched, so the map still has the view from the constructor and no
            // circle.
            QCOMPARE(page->map()->center(), SupplierDiscoveryPage::defaultCentre);
            QVERIFY(!page->map()->circle());
        } else {
            // The map is centred on the very point that was searched, not just near it.
            QCOMPARE(page->map()->center(), *page->searchPoint());
            QCOMPARE(page->map()->zoom(), 12);
        }
        // The shop's place is considered once: a reload of its information searches no more.
        rig.container().invalidate(shopInfoProvider(3));
        rig.settle();
        // The count must be the same as before the reload, 0 or 1, because considerShop() returns
        // early once its flag is set.
        QCOMPARE(rig.service.count("GET", supplierdiscoverytest::discoverRoute), search.isEmpty() ? 0 : 1);
    }

    // Nearest first whatever the answer's order, each with its distance to one decimal; on the
    // map the circle of 25 km and the searched place, and one named storefront per shop.
    void resultsShowNearestFirstOnTheListAndTheMap() {
        // This rig's shop has a stored place, 41.3, 69.2 as the circle below shows, so the opening
        // search fills the page without a click.
        DiscoveryRig rig;
        SupplierDiscoveryPage* page = rig.showDiscovery();
        // Watches the model until the end of the case and reports a broken index or signal as a
        // test failure, including during the reset to an empty list further down.
        QAbstractItemModelTester tester(page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(page->panel()->currentWidget(), page->list());
        QCOMPARE(rig.shownNames(),
                 (QStringList{u"Yunusobod Oziq-ovqat"_s, u"Chorsu Ulgurji"_s, u"Sergeli Qurilish"_s}));
        const auto distance = [&](int row) {
            return page->model()->index(row).data(SupplierDiscoveryListModel::DistanceTextRole).toString();
        };
        QCOMPARE(distance(0), u"0.3 km"_s);  // sent as the text "0.34"
        QCOMPARE(distance(1), u"2.0 km"_s);
        QCOMPARE(distance(2), u"9.3 km"_s);
        QCOMPARE(page->map()->circle(), (std::optional<MapCircle>(MapCircle{{41.3, 69.2}, 25000})));
        // One searched place and three shops make four markers.
        QCOMPARE(discoveryMarkerKinds(page), (QList<MapMarkerKind>{MapMarkerKind::myLocation, MapMarkerKind::shop,
                                                                   MapMarkerKind::shop, MapMarkerKind::shop}));
        // Marker 0 is the searched place, so marker 2 belongs to row 1.
        QCOMPARE(page->map()->markers().at(2).tooltip, u"Chorsu Ulgurji"_s);
        QCOMPARE(page->map()->markers().at(2).point, (GeoPoint{41.3265, 69.236}));
        QVERIFY(!page->headerSpinner()->isVisible());
        QVERIFY(page->map()->tilesDrawn() > 0);

        // A click on a line (not on its button) shows that shop close up; nothing is added.
        const QRect line = page->list()->visualRect(page->model()->index(1));
        // The click point is taken from the line's own rectangle, 30 across and 20 down, so it
        // follows the row wherever the layout puts it.
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, line.topLeft() + QPoint(30, 20));
        QCOMPARE(page->map()->center(), (GeoPoint{41.3265, 69.236}));
        QCOMPARE(page->map()->zoom(), 15);
        QCOMPARE(rig.service.count("POST", supplierdiscoverytest::fromShopRoute), 0);
        // Enter on a line does the same.
        QVERIFY(widgettest::tabTo(page->list()));
        widgettest::keyOnRow(page->list(), 0, Qt::Key_Return);
        // Row 0 is a different shop from the one clicked before, so this passes only if the key
        // itself moved the map.
        QCOMPARE(page->map()->center(), (GeoPoint{41.365, 69.285}));
        QCOMPARE(rig.service.count("POST", supplierdiscoverytest::fromShopRoute), 0);

        // No shop around: the empty answer's own state.
        rig.service.reply("GET", supplierdiscoverytest::discoverRoute, Reply::json(200, Json{{"data", Json::array()}}));
        // Uses the empty reply set just above. The point is far from the first one, so the marker
        // left at the end can only be the new place.
        page->search({40.1, 65.3});
        rig.settle();
        QCOMPARE(page->panel()->currentWidget(), page->noneState());
        QCOMPARE(page->noneState()->title(), u"В радиусе 25 км новых поставщиков нет"_s);
        // The shops' markers went with the old results; the searched place keeps its own.
        QCOMPARE(discoveryMarkerKinds(page), QList<MapMarkerKind>{MapMarkerKind::myLocation});
    }

    // A click on the map searches around the clicked point; the map stays where it is.
    void aClickOnTheMapSearchesThere() {
        // An empty object holds no location, so no search starts by itself and the only request is
        // the one from the click.
        DiscoveryRig rig(Json::object());
        SupplierDiscoveryPage* page = rig.showDiscovery();
        // Away from the centre by 40 to the right and 30 up, so the clicked point differs from the
        // default centre and a map that moved would be noticed.
        const QPoint at = page->map()->rect().center() + QPoint(40, -30);
        // Read before the click, while the view is surely the one that gets clicked.
        const GeoPoint clicked = page->map()->pointAt(at);
        QTest::mouseClick(page->map(), Qt::LeftButton, {}, at);
        rig.settle();
        QCOMPARE(page->searchPoint(), std::optional<GeoPoint>(clicked));
        QCOMPARE(page->map()->circle()->centre, clicked);
        QCOMPARE(page->map()->center(), SupplierDiscoveryPage::defaultCentre);
        const QStringList query = rig.lastSearch();
        QCOMPARE(query.size(), 2);
        // mid(9) cuts off "latitude=" and mid(10) cuts off "longitude=". The rest is compared as a
        // number, so the way it is written does not matter.
        QCOMPARE(query[0].mid(9).toDouble(), clicked.latitude);
        QCOMPARE(query[1].mid(10).toDouble(), clicked.longitude);
        QCOMPARE(rig.shownNames().size(), 3);
    }

    // The answer to an older search that comes after a newer one is dropped: the list belongs to
    // the circle.
    void aSlowAnswerNeverReplacesALaterOne() {
        DiscoveryRig rig(Json::object());
        // A single shop, so this answer cannot be mistaken for the full one with three.
        const Json near{{"data", Json::array({supplierdiscoverytest::nearbyShops()["data"][0]})}};
        // Replies are used in the order of the requests: the first search gets the one held back
        // for 1000, the second is answered at once.
        rig.service.sequence(
            "GET", supplierdiscoverytest::discoverRoute,
            {Reply::json(200, supplierdiscoverytest::nearbyShops()).after(1000), Reply::json(200, near)});
        SupplierDiscoveryPage* page = rig.showDiscovery();
        page->search({41.2, 69.1});
        // The first request must have reached the service before the second goes out, or the two
        // could swap their replies.
        QVERIFY(QTest::qWaitFor([&] { return rig.service.pendingReplies() == 1; }));
        page->search({41.3, 69.3});
        rig.settle();
        QCOMPARE(rig.shownNames(), QStringList{u"Sergeli Qurilish"_s});
        // The newer answer ends the search although the older request is still waiting.
        QVERIFY(!page->isSearching());
        // Lets the held answer go. It belongs to search 1 while the page is at search 2, so
        // nothing on the page may change.
        rig.serviceClock.advance(1000);
        QVERIFY(QTest::qWaitFor([&] { return rig.service.pendingReplies() == 0; }));
        rig.settle();
        QCOMPARE(rig.shownNames(), QStringList{u"Sergeli Qurilish"_s});
        QCOMPARE(page->map()->circle()->centre, (GeoPoint{41.3, 69.3}));
        // The searched place and one shop; the late answer would have made it four.
        QCOMPARE(page->map()->markers().size(), 2);
        QVERIFY(!page->isSearching() && !page->headerSpinner()->isVisible());
    }

    // A failed search shows the service's words with a retry of the same point; the shops'
    // markers go, the circle stays. The retry searches there again.
    void aFailedSearchOffersRetry() {
        DiscoveryRig rig;
        SupplierDiscoveryPage* page = rig.showDiscovery();
        // Shared with the handler, so the same route can fail first and succeed later by changing
        // the flag.
        auto fails = std::make_shared<bool>(true);
        rig.service.handle("GET", supplierdiscoverytest::discoverRoute, [fails](const testkit::Request&) {
            return *fails ? Reply::json(500, Json{{"message", "Server ishlamayapti"}})
                          : Reply::json(200, supplierdiscoverytest::nearbyShops());
        });
        page->search({41.25, 69.3});
        // search() sets the searching flag before it returns, so this wait cannot end before the
        // answer.
        QVERIFY(rig.tc->runUntil([&] { return !page->isSearching(); }));
        QCOMPARE(page->panel()->currentWidget(), page->errorState());
        QCOMPARE(page->errorState()->title(), u"Не удалось загрузить ближайшие магазины"_s);
        QCOMPARE(page->errorState()->message(), u"Server ishlamayapti"_s);
        QCOMPARE(page->errorState()->actionButton()->text(), u"Повторить"_s);
        QCOMPARE(discoveryMarkerKinds(page), QList<MapMarkerKind>{MapMarkerKind::myLocation});
        QCOMPARE(page->map()->circle()->centre, (GeoPoint{41.25, 69.3}));
        // The opening search had found shops; they must be gone, not just hidden behind the error.
        QVERIFY(!page->results());
        *fails = false;
        // Goes through the action that render() gave the button, which searches around the stored
        // point again.
        page->errorState()->actionButton()->click();
        QVERIFY(rig.tc->runUntil([&] { return !page->isSearching(); }));
        QCOMPARE(rig.lastSearch(), (QStringList{u"latitude=41.25"_s, u"longitude=69.3"_s}));
        QCOMPARE(page->panel()->currentWidget(), page->list());
        // Back to the searched place and three shops.
        QCOMPARE(page->map()->markers().size(), 4);
    }

    // One add at a time per shop: its button is busy until the answer; then the toast, the new
    // supplier's page with the name, and the button is usable again. A refusal is a toast.
    void aShopIsAddedOnceAtATime_data() {
        // Both ways of pressing the button go through the same steps and must end the same.
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("mouse") << false;
        QTest::newRow("keys") << true;
    }
    void aShopIsAddedOnceAtATime() {
        QFETCH(bool, byKeys);
        DiscoveryRig rig;
        rig.byKeys = byKeys;
        // The first add is held back for 1000 and the second is refused at once, so the second
        // finishes while the first still runs.
        rig.service.sequence("POST", supplierdiscoverytest::fromShopRoute,
                             {Reply::json(201, Json{{"data", {{"id", 55}}}}).after(1000),
                              Reply::json(422, Json{{"message", "Bu do'kon allaqachon bor"}})});
        SupplierDiscoveryPage* page = rig.showDiscovery();
        // The keys act on the list only when it has the focus.
        if (byKeys) QVERIFY(widgettest::tabTo(page->list()));
        rig.clickAdd(1);
        QVERIFY(page->isAdding(201));
        QVERIFY(page->model()->index(1).data(SupplierDiscoveryListModel::AddingRole).toBool());
        // Shop 201 is still in the adding set, so this press must send nothing and the count stays
        // at 1.
        rig.clickAdd(1);
        QCOMPARE(rig.service.count("POST", supplierdiscoverytest::fromShopRoute), 1);
        // The body is compared as a whole, so an extra field would fail here too.
        QCOMPARE(rig.service.lastRequest("POST", supplierdiscoverytest::fromShopRoute)->json().dump(),
                 R"({"source_shop_id":201})");
        // Another shop can be added meanwhile.
        rig.clickAdd(0);
        // Row 0 is shop 202, whose request takes the refusal. The running add of 201 does not hold
        // it up.
        QCOMPARE(rig.service.count("POST", supplierdiscoverytest::fromShopRoute), 2);
        QCOMPARE(rig.toasts(), QStringList{u"Bu do'kon allaqachon bor"_s});
        // A refusal frees the button just as a success does.
        QVERIFY(!page->isAdding(202));

        rig.serviceClock.advance(1000);
        QVERIFY(rig.tc->runUntil([&] { return !page->isAdding(201); }));
        QCOMPARE(rig.toasts(), QStringList{u"Поставщик добавлен"_s});
        // The 55 comes from the reply, not from the shop's own id 201. It is the only move, so the
        // refused add opened no page.
        QCOMPARE(rig.nav.moves(), QStringList{u"push /suppliers/55"_s});
        QCOMPARE(rig.nav.calls.back().extra.toMap().value(u"name"_s).toString(), u"Chorsu Ulgurji"_s);
        // Adding does not take the shop out of the results.
        QCOMPARE(rig.shownNames().size(), 3);
        rig.clickAdd(1);
        // A third request goes out only if 201 has left the adding set. How it is answered is not
        // checked.
        QCOMPARE(rig.service.count("POST", supplierdiscoverytest::fromShopRoute), 3);
    }

    // The demo service answers what both pages send: a search around Chorsu finds its shops
    // within 25 km, nearest first, and adds one; the served shop's notices save.
    void theDemoAnswersBothPages() {
        supplierspagetest::PageRig rig({}, true, Json::object(), true);
        l10n::setLanguage(u"ru");  // as the other rigs do once they are up
        // Map tiles come from the rig's own service. This is set before the page is built, because
        // its constructor already reads the tile cache.
        rig.container().addOverride(mapTileSettingsProvider.overrideWithValue(
            MapTileSettings{rig.service.baseUrl() + u"tiles/{z}/{x}/{y}"_s, "Bexlora/test"}));
        // A fixed size gives the map and the list a known area, whatever the screen.
        rig.window->setFixedSize(1280, 800);
        auto* page = new SupplierDiscoveryPage(rig.container(), rig.window.get());
        rig.window->layout()->addWidget(page);
        page->show();
        rig.settle();
        // The same coordinates as Chorsu Ulgurji has in the scripted answers, so that shop is
        // expected first.
        page->search({41.3265, 69.2360});
        QVERIFY(rig.tc->runUntil([&] { return !page->isSearching(); }));
        // The lower bound also keeps the distance loop below from passing over an empty list.
        QVERIFY(page->results() && page->results()->size() >= 4);
        QCOMPARE(page->results()->first().name, u"Chorsu Ulgurji"_s);
        for (const DiscoveredSupplier& s : *page->results()) QVERIFY(s.distanceKm <= 25);
        QVERIFY(rig.tc->runUntil([&] { return page->map()->tilesDrawn() > 0; }));
        // Row 0 is shop 201, the id the next line waits for.
        page->add(0);
        QVERIFY(rig.tc->runUntil([&] { return !page->isAdding(201); }));
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList{u"Поставщик добавлен"_s});
        QVERIFY(rig.nav.lastLocation().startsWith(u"/suppliers/"_s));
        // Takes the page out of the window before the settings page goes into the same layout.
        delete page;

        auto* settings = new SupplierSettingsPage(rig.container(), devserver::demoSupplierShop, {}, rig.window.get());
        rig.window->layout()->addWidget(settings);
        settings->show();
        // A disabled widget gets no mouse clicks in Qt, so the test waits for an enabled switch
        // first.
        QVERIFY(rig.tc->runUntil([&] { return settings->smsSwitch()->isEnabled(); }));
        // The starting value is read, not assumed, so the check is for a flip in either direction.
        const bool push = settings->pushSwitch()->value();
        QTest::mouseClick(settings->pushSwitch(), Qt::LeftButton, {}, settings->pushSwitch()->rect().center());
        QVERIFY(rig.tc->runUntil([&] { return settings->pushSwitch()->value() != push; }));
        QVERIFY(settings->kassaCard()->isVisible());
        QTest::mouseClick(settings->kassaSwitch(), Qt::LeftButton, {}, settings->kassaSwitch()->rect().center());
        QVERIFY(rig.tc->runUntil([&] { return settings->kassaSwitch()->value(); }));
    }

    // Leaving while a search and an add run: their answers come to nothing.
    void answersAfterLeavingAreIgnored() {
        DiscoveryRig rig;
        SupplierDiscoveryPage* page = rig.showDiscovery();
        // Both delayed replies are set once the page is up, so the opening search was still
        // answered normally and there is a row to press.
        rig.service.reply("POST", supplierdiscoverytest::fromShopRoute,
                          Reply::json(201, Json{{"data", {{"id", 55}}}}).after(1000));
        rig.service.reply("GET", supplierdiscoverytest::discoverRoute,
                          Reply::json(200, supplierdiscoverytest::nearbyShops()).after(1000));
        rig.clickAdd(0);
        page->search({41.2, 69.2});
        // Both requests have to be waiting at the service before the page goes, or there would be
        // no late answer to ignore.
        QVERIFY(QTest::qWaitFor([&] { return rig.service.pendingReplies() == 2; }));
        // The page is the owner given to spawn() and its callbacks use the page's members, so none
        // of them may run from here on.
        delete page;
        rig.serviceClock.advance(1000);
        QVERIFY(QTest::qWaitFor([&] { return rig.service.pendingReplies() == 0; }));
        rig.settle();
        QVERIFY(rig.toasts().isEmpty());
        // An add that had been followed up would have pushed the new supplier's page.
        QVERIFY(rig.nav.calls.empty());
    }
};

// The test class is declared in a .cpp file, so the output of moc has to be included after it;
// without that its slots and meta-object would have no definition.
BEXLORA_TEST(SupplierDiscoveryPageTest)
#include "supplier_discovery_page_test.moc"
