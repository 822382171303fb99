#include "features/community/presentation/community_directory.h"

#include "core/desktop/url_opener.h"
#include "features/community/community_routes.h"
#include "features/community/presentation/community_directory_card_delegate.h"
#include "features/community/presentation/community_directory_model.h"
#include "features/community/presentation/community_pages_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QSlider>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace communitytest;
using namespace community;

namespace {

// Starts from a shop with a valid location, a readable profile and a search of a single page.
// Replies are looked up when the page asks, so a test that wants other ones must set them before
// open(); shop 0 stands for no shop.
struct DirectoryRig : PagesRig {
    explicit DirectoryRig(qint64 shop = 5, std::vector<Override> overrides = {})
        : PagesRig(shop, std::move(overrides)) {
        rig.service.reply("GET", categoriesRoute, devserver::Reply::json(200, categoriesJson()));
        rig.service.reply("GET", profileRoute, devserver::Reply::json(200, Json{{"data", {{"id", 3}}}}));
        located(41.3, 69.2);
        rig.service.reply("GET", searchRoute, devserver::Reply::json(200, searchJson(1, 1)));
    }
    // Takes JSON values rather than doubles, so that a test can also send text or null as a
    // coordinate.
    void located(Json latitude, Json longitude) {
        rig.service.reply("GET", shopRoute,
                          devserver::Reply::json(200, contextJson(std::move(latitude), std::move(longitude))));
    }
    CommunityDirectory* open() { return dir = show(new CommunityDirectory(rig.container())); }
    // Visibility is measured relative to the page, so a widget counts as shown unless it or a
    // parent below the page is hidden.
    bool shown(QWidget* w) const { return w->isVisibleTo(dir); }
    // The shop's own data; the shop list shares the path's first segments.
    int contexts() const {
        int n = 0;
        for (const devserver::Request& req : rig.service.requests("GET", shopRoute))
            if (req.path != u"api/mobile/shops/user-shops") ++n;
        return n;
    }
    // Page numbers in the order they were asked for; a page asked twice is listed twice, which is
    // how a retry shows up.
    QStringList searchPages() const {
        QStringList pages;
        for (const devserver::Request& req : rig.service.requests("GET", searchRoute))
            pages << req.query.queryItemValue(u"page"_s);
        return pages;
    }
    CommunityDirectory* dir = nullptr;
};

}  // namespace

class CommunityDirectoryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void theModelAppendsPagesAndReadsKeysAsText() {
        CommunityDirectoryModel model;
        // Watches the model's signals through the whole test and fails it when they disagree with
        // the rows.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto map = [](Json j) { return std::make_shared<const Json>(std::move(j)); };
        model.setBusinesses({map(Json{{"name", "A"}, {"distance_km", 3.5}})});
        // The spies start after setBusinesses, so its reset is not counted and append must show
        // one insertion and no reset.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Two rows in one page: a phone sent as a number with a null distance, and an object with
        // no keys at all.
        model.append({map(Json{{"phone", 998901234567LL}, {"distance_km", nullptr}}), map(Json::object())});
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(0).data(CommunityDirectoryModel::DistanceRole).toString(), u"3.5"_s);
        // A null key gives an invalid variant, not the text "null".
        QVERIFY(!model.index(1).data(CommunityDirectoryModel::DistanceRole).isValid());
        QCOMPARE(model.index(1).data(CommunityDirectoryModel::PhoneRole).toString(), u"998901234567"_s);
        QCOMPARE(model.index(2).data(CommunityDirectoryModel::NameRole).toString(), QString());
    }

    // No shop: nothing about a shop is asked, and only what needs no location is offered.
    void withoutAShopNothingIsAskedAboutOne() {
        DirectoryRig r(0);
        r.open();
        QCOMPARE(r.contexts(), 0);
        QCOMPARE(r.count("GET", profileRoute), 0);
        QCOMPARE(r.dir->sortBox()->count(), 1);
        QCOMPARE(r.dir->sortBox()->itemText(0), u"Недавно добавленные"_s);
        QVERIFY(!r.shown(r.dir->radiusSwitch()));
        QVERIFY(!r.shown(r.dir->locationNote()));
        QVERIFY(!r.shown(r.dir->profileButton()));
        QVERIFY(!r.shown(r.dir->shopButton()));
        // The whole query is compared, so a stray latitude, longitude or radius would fail here.
        QCOMPARE(r.rig.queryOf("GET", searchRoute), (QStringList{u"sort=newest"_s, u"page=1"_s}));
        QCOMPARE(r.dir->model()->rowCount(), 2);
    }

    // Coordinates are written as JSON text, so that a row can hold a number, a quoted string or
    // null. The limits themselves count as valid: latitude -90 with longitude 180 is a location,
    // latitude 91 is not.
    void theLocationCountsOnlyWithinRange_data() {
        QTest::addColumn<QByteArray>("latitude");
        QTest::addColumn<QByteArray>("longitude");
        QTest::addColumn<bool>("located");
        QTest::newRow("latitude 91") << QByteArray("91") << QByteArray("69") << false;
        QTest::newRow("longitude -180.5") << QByteArray("41") << QByteArray("-180.5") << false;
        QTest::newRow("not a number") << QByteArray("\"abc\"") << QByteArray("69") << false;
        QTest::newRow("absent") << QByteArray("null") << QByteArray("null") << false;
        QTest::newRow("edges") << QByteArray("-90") << QByteArray("180") << true;
        QTest::newRow("as text") << QByteArray("\"41.5\"") << QByteArray("\"69.25\"") << true;
    }
    void theLocationCountsOnlyWithinRange() {
        QFETCH(QByteArray, latitude);
        QFETCH(QByteArray, longitude);
        QFETCH(bool, located);
        DirectoryRig r;
        // Replaces the located shop of the rig, which must happen before the page opens and reads
        // it.
        r.located(Json::parse(latitude.toStdString()), Json::parse(longitude.toStdString()));
        r.open();
        QCOMPARE(r.dir->hasLocation(), located);
        // The second order is sorting by distance, which makes sense with a location alone.
        QCOMPARE(r.dir->sortBox()->count(), located ? 2 : 1);
        QCOMPARE(r.shown(r.dir->locationNote()), !located);
        QCOMPARE(r.shown(r.dir->shopButton()), !located);
        QCOMPARE(r.shown(r.dir->radiusSwitch()), located);
        QVERIFY(r.shown(r.dir->profileButton()));
        QCOMPARE(r.rig.queryOf("GET", searchRoute).join(u'&').contains(u"latitude="_s), located);
        // One row checks the exact query: whole numbers go out with a decimal, -90 as -90.0 and
        // 180 as 180.0.
        if (QTest::currentDataTag() == QByteArrayView("edges"))
            QCOMPARE(r.rig.queryOf("GET", searchRoute),
                     (QStringList{u"sort=newest"_s, u"page=1"_s, u"latitude=-90.0"_s, u"longitude=180.0"_s}));
        // Read once: reloads ask nothing about the shop again.
        r.dir->load();
        r.settle();
        // Still one request each after a second load, the one made while opening.
        QCOMPARE(r.contexts(), 1);
        QCOMPARE(r.count("GET", categoriesRoute), 1);
    }

    // A profile refused with 403 takes away both buttons, while the note about the missing
    // location and the found businesses stay.
    void withoutTheRightThereIsNoShopButton() {
        DirectoryRig r;
        r.located(nullptr, nullptr);
        r.rig.service.reply("GET", profileRoute, devserver::Reply::json(403, Json{{"message", "no"}}));
        r.open();
        QVERIFY(r.shown(r.dir->locationNote()));
        QVERIFY(!r.shown(r.dir->shopButton()));
        QVERIFY(!r.shown(r.dir->profileButton()));
        QCOMPARE(r.dir->model()->rowCount(), 2);
    }

    // Only the newest load sets the results and ends the loading.
    void aNewerFilterDropsTheEarlierAnswer() {
        DirectoryRig r(0);
        // This answer is held until the service's clock has moved by 1000, so the first load is
        // still open when the filter changes.
        r.rig.service.reply("GET", searchRoute, devserver::Reply::json(200, searchJson(1, 1, 2)).after(1000));
        r.dir = r.host.setContent(new CommunityDirectory(r.rig.container()));
        r.settleHeld();
        QVERIFY(r.dir->isLoading());
        // The clock has not moved yet, so the second answer falls due at 2000, after the first one
        // at 1000.
        r.rig.service.reply("GET", searchRoute, devserver::Reply::json(200, searchJson(1, 1, 1, 9)).after(2000));
        QCOMPARE(r.dir->activityBox()->count(), 3);
        // Emitted by hand because activated reports a user's choice; setting the index from code
        // would not send it.
        emit r.dir->activityBox()->activated(2);
        r.settleHeld();
        QCOMPARE(r.rig.queryOf("GET", searchRoute), (QStringList{u"sort=newest"_s, u"page=1"_s, u"category_id=2"_s}));
        // The older answer is now due. The list must stay empty and the spinner on, since the load
        // it belongs to has been replaced.
        r.rig.serviceClock.advance(1000);
        r.settleHeld();
        QCOMPARE(r.dir->model()->rowCount(), 0);
        QVERIFY(r.dir->isLoading());
        QVERIFY(r.shown(r.dir->bigSpinner()));
        // At 2000 the newer answer arrives, and its single business is the first to reach the
        // model.
        r.rig.serviceClock.advance(1000);
        r.settleHeld();
        QVERIFY(!r.dir->isLoading());
        QCOMPARE(r.dir->model()->rowCount(), 1);
        QCOMPARE(r.dir->model()->index(0).data().toString(), u"Biznes 9"_s);
    }

    // A failed next page keeps the cards; the retry asks for that page again.
    void aFailedPageIsAskedAgain() {
        DirectoryRig r(0);
        // Answers are used up in order: page 1 of 2, a refusal, then page 2 for the retry.
        r.rig.service.sequence(
            "GET", searchRoute,
            {devserver::Reply::json(200, searchJson(1, 2)), devserver::Reply::json(422, Json::object()),
             devserver::Reply::json(200, searchJson(2, 2, 2, 3))});
        r.open();
        QVERIFY(r.shown(r.dir->moreButton()));
        QTest::mouseClick(r.dir->moreButton(), Qt::LeftButton);
        r.settle();
        QCOMPARE(r.dir->model()->rowCount(), 2);
        QVERIFY(r.shown(r.dir->failurePanel()));
        // While the failure is shown its retry button takes the place of the button for more.
        QVERIFY(!r.shown(r.dir->moreButton()));
        // The failed page is not counted as loaded, which is why the retry asks for 2 and not 3.
        QCOMPARE(r.dir->pageLoaded(), 1);
        QTest::mouseClick(r.dir->retryButton(), Qt::LeftButton);
        r.settle();
        QCOMPARE(r.searchPages(), (QStringList{u"1"_s, u"2"_s, u"2"_s}));
        // Two businesses from page 1 and two from page 2; the failed attempt added none.
        QCOMPARE(r.dir->model()->rowCount(), 4);
        QVERIFY(!r.shown(r.dir->failurePanel()));
        QVERIFY(!r.shown(r.dir->moreButton()));
    }

    void theRadiusLoadsOnRelease() {
        DirectoryRig r;
        r.open();
        QVERIFY(!r.shown(r.dir->radiusSlider()));
        QTest::mouseClick(r.dir->radiusSwitch(), Qt::LeftButton);
        r.settle();
        QVERIFY(r.shown(r.dir->radiusSlider()));
        QCOMPARE(r.dir->radiusLine()->text(), u"Расстояние (км): 25 km"_s);
        QVERIFY(r.rig.queryOf("GET", searchRoute).contains(u"radius_km=25.0"_s));
        // Taken after the switch has made its own request, so the later counts cover the slider
        // alone.
        const int asked = r.count("GET", searchRoute);
        // Marks the slider as held, as in a drag; setting it back to false below sends the release
        // signal.
        r.dir->radiusSlider()->setSliderDown(true);
        r.dir->radiusSlider()->setValue(20);
        r.dir->radiusSlider()->setValue(21);
        // The text follows the drag at once, here 42 km for slider position 21, though no request
        // has gone out yet.
        QCOMPARE(r.dir->radiusLine()->text(), u"Расстояние (км): 42 km"_s);
        r.settle();
        QCOMPARE(r.count("GET", searchRoute), asked);
        r.dir->radiusSlider()->setSliderDown(false);
        r.settle();
        // Two moves during the drag lead to one request, with the last value.
        QCOMPARE(r.count("GET", searchRoute), asked + 1);
        QVERIFY(r.rig.queryOf("GET", searchRoute).contains(u"radius_km=42.0"_s));

        // Nearest first is offered with the location and sent as asked.
        emit r.dir->sortBox()->activated(1);
        r.settle();
        QVERIFY(r.rig.queryOf("GET", searchRoute).contains(u"sort=distance"_s));
    }

    void aRefusedCallCopiesTheNumber_data() {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("key");  // 0: clicked
        QTest::newRow("refused") << false << 0;
        QTest::newRow("opened") << true << 0;
        QTest::newRow("refused, Enter") << false << int(Qt::Key_Return);
        QTest::newRow("opened, Space") << true << int(Qt::Key_Space);
    }
    void aRefusedCallCopiesTheNumber() {
        QFETCH(bool, opens);
        QFETCH(int, key);
        // Shared, because the opener keeps its own copy of the pointer while the test reads the
        // same list.
        auto asked = std::make_shared<QList<QUrl>>();
        DirectoryRig r(0, {urlOpenerProvider.overrideWithValue(UrlOpener([asked, opens](const QUrl& url) {
                           *asked << url;
                           // False reports that nothing could open the link, which makes the page
                           // copy the number and say so.
                           return opens;
                       }))});
        // A known text beforehand shows whether the clipboard was touched: after a successful call
        // it must still be there.
        QGuiApplication::clipboard()->setText(u"before"_s);
        r.open();
        QListView* grid = r.dir->grid();
        const QModelIndex first = r.dir->model()->index(0);
        // The rectangle comes from visualRect and so is in viewport coordinates, which is why the
        // click below goes to the viewport.
        const QRect call = CommunityDirectoryCardDelegate::callRect(grid->visualRect(first), first);
        QVERIFY(!call.isEmpty());
        if (key) {
            // Keys reach the button through the grid, so the grid must be reachable by Tab first.
            QVERIFY(widgettest::tabTo(grid));
            QTest::keyClick(grid, Qt::Key(key));
        } else {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, call.center());
        }
        r.settle();
        QCOMPARE(asked->size(), 1);
        QCOMPARE(asked->front().scheme(), u"tel"_s);
        // The number is passed on as written, with its spaces; path() returns them decoded.
        QCOMPARE(asked->front().path(), u"+998 90 123 45 67"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), opens ? u"before"_s : u"+998 90 123 45 67"_s);
        QCOMPARE(r.toasts(), opens ? QStringList() : QStringList{u"Номер скопирован: +998 90 123 45 67"_s});
    }

    // What the profile page hands back decides: false or no result leaves the directory alone,
    // true brings the toast and one new search.
    void theProfileAnswerDecidesTheToast() {
        DirectoryRig r;
        r.open();
        QVERIFY(r.dir->profileButton()->isEnabled());
        int asked = r.count("GET", searchRoute);
        // The result the test navigator hands back for the profile page.
        r.nav.autoResult = QVariant(false);
        QTest::mouseClick(r.dir->profileButton(), Qt::LeftButton);
        r.settle();
        QCOMPARE(r.nav.lastLocation(), u"/community/profile"_s);
        QCOMPARE(r.nav.calls.back().extra.toList().size(), 2);
        QVERIFY(r.toasts().isEmpty());
        QCOMPARE(r.count("GET", searchRoute), asked);
        r.nav.autoResult = QVariant();
        r.dir->editProfile();
        r.settle();
        QVERIFY(r.toasts().isEmpty());
        r.nav.autoResult = QVariant(true);
        r.dir->editProfile();
        r.settle();
        QCOMPARE(r.toasts(), QStringList{u"Сохранено"_s});
        // The count dates from before the first visit, so one extra search in total also proves
        // that the two visits without a save made none.
        QCOMPARE(r.count("GET", searchRoute), asked + 1);
    }
};

BEXLORA_TEST(CommunityDirectoryTest)
#include "community_directory_test.moc"
