/*
 * Tests the coordinate helpers, the location picker, the client's location dialog and the QR
 * dialog with its picture. The widget tests build a PageRig, replace providers in its container
 * before opening a dialog, and call settle() so that pending events and due timers run before the
 * checks. Map tiles come from the rig's fake service, while opened links and print jobs are
 * recorded in local lists instead of leaving the test. The QR picture is checked by an external
 * decoder, so that test needs the zbarimg program on the machine.
 */
#include "features/client_profile/presentation/location_picker.h"

#include "devserver/demo/map_tiles.h"
#include "features/client_profile/presentation/client_location_dialog.h"
#include "features/client_profile/presentation/client_qr_dialog.h"
#include "features/client_profile/presentation/profile_page_test_support.h"
#include "features/client_profile/presentation/transaction_details_dialog.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/qr_image.h"
#include "shared/widgets/toast.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;

namespace {
namespace locationtest {

// Tiles from the fake service, drawn as the demo draws them.
void serveTiles(profilepagetest::PageRig& rig) {
    // The handler answers for whichever tile the map asks for, reading zoom, column and row from
    // the path. An empty picture becomes a 404, so the map sees a missing tile and not a broken
    // image.
    rig.service.handle("GET", u"tiles/{z}/{x}/{y}"_s, [](const testkit::Request& r) {
        const QByteArray png = devserver::demoMapTile(r.params.value(u"z"_s).toInt(), r.params.value(u"x"_s).toInt(),
                                                      r.params.value(u"y"_s).toInt());
        return png.isEmpty() ? testkit::Reply::empty(404) : testkit::Reply::text(200, png, "image/png");
    });
    // Points the map at the fake service and sets a recognisable user agent, which a test below
    // looks for in the tile request. The tests that show a map call this before they open it.
    rig.container().addOverride(mapTileSettingsProvider.overrideWithValue(
        MapTileSettings{rig.service.baseUrl() + u"tiles/{z}/{x}/{y}"_s, "Bexlora/test"}));
}

}  // namespace locationtest
}  // namespace

class LocationPickerTest : public QObject {
    Q_OBJECT
private slots:
    // Each row is one typed text and whether it must read as a point. The accepted rows all spell
    // the same point, so the test can compare them with a single expected value.
    void typedCoordinatesReadAsAPoint_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("space") << u"41.311081 69.240562"_s << true;
        QTest::newRow("comma") << u"41.311081,69.240562"_s << true;
        QTest::newRow("comma and spaces") << u" 41.311081 ,  69.240562 "_s << true;
        // A third number is dropped and does not make the text invalid.
        QTest::newRow("extra parts") << u"41.311081, 69.240562, 12"_s << true;
        QTest::newRow("latitude 91") << u"91, 69.240562"_s << false;
        // The limit applies to the absolute value, so -181 is refused just as 181 would be.
        QTest::newRow("longitude 181") << u"41, -181"_s << false;
        QTest::newRow("one number") << u"41.311081"_s << false;
        QTest::newRow("words") << u"north east"_s << false;
        // Must be refused whether the number parser rejects "inf" or the finite check does.
        QTest::newRow("infinite") << u"inf 69"_s << false;
    }
    void typedCoordinatesReadAsAPoint() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const std::optional<GeoPoint> p = parseCoordinates(text);
        QCOMPARE(p.has_value(), accepted);
        if (accepted) QCOMPARE(*p, (GeoPoint{41.311081, 69.240562}));
    }

    // The display text is padded to six decimals, but the route links carry the shortest form,
    // 41.3 and not 41.300000.
    void thePointShowsWithSixDecimalsAndTheRoutesCarryItPlain() {
        QCOMPARE(coordinateText({41.3, 69.25}), u"41.300000, 69.250000"_s);
        // Made-up hosts show that the links are built from the given settings and not from fixed
        // addresses.
        const MapServiceHosts hosts{u"https://yandex.example/"_s, u"https://google.example/"_s};
        QCOMPARE(yandexRouteUrl(hosts, {41.3, 69.25}).toString(),
                 u"https://yandex.example/maps/?rtext=~41.3,69.25&rtt=auto"_s);
        QCOMPARE(googleRouteUrl(hosts, {41.3, 69.25}).toString(),
                 u"https://google.example/maps/dir/?api=1&destination=41.3,69.25&travelmode=driving"_s);
    }

    void thePickerStartsEmptyAndTakesTextOrATap() {
        profilepagetest::PageRig rig;
        locationtest::serveTiles(rig);
        // Only a longitude is passed, so the picker must ignore it and start at the default centre
        // without a marker.
        LocationPicker* picker =
            openLocationPicker(rig.window.get(), rig.container(), std::nullopt, std::optional<double>(69.2));
        rig.settle();
        QCOMPARE(picker->map()->center(), LocationPicker::defaultCenter);
        QCOMPARE(picker->map()->zoom(), 12);
        QVERIFY(!picker->map()->marker());
        QVERIFY(!picker->saveButton()->isEnabled());

        // Latitude 91 is out of range, so Return must leave the choice empty. The valid text that
        // follows goes through the Apply button, which covers both ways of submitting the field.
        picker->coordinatesField()->setText(u"91, 69"_s);
        QTest::keyClick(picker->coordinatesField(), Qt::Key_Return);
        QVERIFY(!picker->chosen());
        picker->coordinatesField()->setText(u"41.3 69.25"_s);
        QTest::mouseClick(picker->applyButton(), Qt::LeftButton);
        QCOMPARE(*picker->chosen(), (GeoPoint{41.3, 69.25}));
        QCOMPARE(picker->pointLine()->text(), u"41.300000, 69.250000"_s);
        QCOMPARE(picker->map()->center(), LocationPicker::defaultCenter);  // the view stays
        QVERIFY(picker->saveButton()->isEnabled());

        // A tap chooses the point under it and leaves the field alone.
        const QPoint at(picker->map()->width() / 2 + 40, picker->map()->height() / 2);
        const GeoPoint expected = picker->map()->pointAt(at);
        QTest::mouseClick(picker->map(), Qt::LeftButton, {}, at);
        QCOMPARE(*picker->chosen(), expected);
        QVERIFY(expected.longitude > LocationPicker::defaultCenter.longitude);
        QCOMPARE(picker->coordinatesField()->text(), u"41.3 69.25"_s);
        // Turning the point back into a position must land within half a pixel of the tap, so
        // pointAt() and positionOf() are checked as inverses.
        QVERIFY(std::abs(picker->map()->positionOf(expected).x() - at.x()) < 0.5);
    }

    void theLocationDialogShowsTilesFromTheFakeService() {
        profilepagetest::PageRig rig;
        locationtest::serveTiles(rig);
        QList<QUrl> opened;
        // Records the links in opened, so the click on the route button below starts no browser.
        // Returning true reports that the link was opened.
        rig.container().addOverride(
            profileUrlOpenerProvider.overrideWithValue(ProfileUrlOpener([&opened](const QUrl& u) {
                opened << u;
                return true;
            })));
        ClientLocationDialog* dialog = openClientLocationDialog(rig.window.get(), rig.container(), u"Chorsu bozori"_s,
                                                                std::nullopt, 41.311081, 69.240562);
        rig.settle();
        QCOMPARE(dialog->titleText(), u"Mijozning lokatsiyasi"_s);
        QCOMPARE(dialog->addressLine()->text(), u"Chorsu bozori"_s);
        QCOMPARE(dialog->coordinatesLine()->text(), u"41.311081, 69.240562"_s);
        QCOMPARE(dialog->map()->zoom(), 16);
        // Tiles arrive asynchronously, so this polls for up to five seconds. Each round delivers
        // pending events and then forces a paint, because repaint() draws at once and the drawn
        // tile count can be read straight after it.
        QVERIFY(QTest::qWaitFor(
            [&] {
                rig.settle();
                dialog->map()->repaint();
                return dialog->map()->tilesDrawn() >= 4;
            },
            5000));
        const std::optional<testkit::Request> tile = rig.service.lastRequest("GET", u"tiles/{z}/{x}/{y}"_s);
        // QVERIFY leaves the test function on failure, so the optional is not dereferenced below
        // when no tile was requested.
        QVERIFY(tile);
        QVERIFY(tile->path.startsWith(u"tiles/16/"_s));
        QCOMPARE(tile->header("User-Agent"), QByteArray("Bexlora/test"));
        // Tile requests must not carry the user's credentials to the map service.
        QVERIFY(!tile->hasHeader("Authorization"));
        // Tiles stay in memory: a second dialog asks for none again.
        const int asked = rig.count("GET", u"tiles/{z}/{x}/{y}"_s);
        ClientLocationDialog* again =
            openClientLocationDialog(rig.window.get(), rig.container(), std::nullopt, u"Mirzo"_s, 41.311081, 69.240562);
        rig.settle();
        again->map()->repaint();
        QCOMPARE(rig.count("GET", u"tiles/{z}/{x}/{y}"_s), asked);
        QCOMPARE(again->titleText(), u"Mirzo"_s);
        QVERIFY(!again->addressLine()->isVisibleTo(again));
        // Closed first so that it no longer lies over the first dialog, whose button is clicked
        // next.
        again->closeDialog();
        rig.settle();

        QTest::mouseClick(dialog->yandexButton(), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        // Compared in decoded form, so the check does not depend on how the URL escapes characters
        // such as the comma.
        QCOMPARE(opened.first().query(QUrl::FullyDecoded), u"rtext=~41.311081,69.240562&rtt=auto"_s);
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"client_location_dialog"_s).isEmpty());
    }

    void theQrPictureReadsBackAsTheShareLink() {
        QrImage image(u"https://bexlora.uz/h/abc123"_s, 220);
        QVERIFY(image.isEncoded());
        // An empty text must give no code at all.
        QVERIFY(!QrImage(QString(), 220).isEncoded());
        QTemporaryDir dir;
        const QString file = dir.filePath(u"qr.png"_s);
        QVERIFY(image.grab().save(file));
        QProcess zbar;
        zbar.start(u"zbarimg"_s, {u"--quiet"_s, u"--raw"_s, file});
        // Also fails when zbarimg cannot be started, so a missing program shows up here and not as
        // a wrong text below.
        QVERIFY(zbar.waitForFinished(10000));
        // The decoder ends its output with a newline, which trimmed() removes before the
        // comparison.
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), u"https://bexlora.uz/h/abc123"_s);
    }

    void printingHandsTheTextsOverAndAFailureSaysSo() {
        profilepagetest::PageRig rig;
        struct Call {
            ClientQrPrintFormat format;
            QString title;
            std::optional<QString> caption;
            QString url;
        };
        QList<Call> calls;
        rig.container().addOverride(clientQrPrinterProvider.overrideWithValue(ClientQrPrinter(
            [&calls](ClientQrPrintFormat f, QString t, std::optional<QString> c, QString u) -> QCoro::Task<bool> {
                calls << Call{f, t, c, u};
                co_return false;
            })));
        ClientQrDialog* dialog =
            openClientQrDialog(rig.window.get(), rig.container(), std::nullopt, u"https://bexlora.uz/h/1"_s);
        rig.settle();
        // No name was passed, so its line must be hidden. isVisibleTo() tests this relative to the
        // dialog, whatever the state of the windows above it.
        QVERIFY(!dialog->nameLine()->isVisibleTo(dialog));
        QCOMPARE(dialog->urlLine()->text(), u"https://bexlora.uz/h/1"_s);
        dialog->print(ClientQrPrintFormat::keychain);
        rig.settle();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].format, ClientQrPrintFormat::keychain);
        QVERIFY(calls[0].title.startsWith(u"100% o‘lchamda chop eting"_s));
        QCOMPARE(calls[0].url, u"https://bexlora.uz/h/1"_s);
        // A failed print is reported in a toast and the dialog stays open, so the user can try
        // again.
        QCOMPARE(rig.host->toast()->text(), u"PDF tayyorlab bo‘lmadi"_s);
        QCOMPARE(rig.host->dialogs().size(), 1);
    }
};

// The test class is declared in a source file, so its generated moc code has to be included after
// it.
BEXLORA_TEST(LocationPickerTest)
#include "location_picker_test.moc"
