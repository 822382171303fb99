/*
 * Tests the scan flow from the raw text to the pushed page against the fake service. The token
 * table checks the two parsers alone; the other tests run whole scans through a rig whose default
 * answers lead to a newly created client, and each replaces only the answer it is about. Results
 * are read from what left the app: request counts and bodies, toasts, recorded navigation and the
 * pending debt request. The last test goes through the dialog with real key and mouse events.
 */
#include "features/debtors/presentation/client_qr.h"

#include "core/state/container.h"
#include "features/debtors/debtors_controller.h"
#include "features/debtors/debtors_test_support.h"
#include "router/navigator.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;
using debtorstest::Reply;

namespace {

// JSON compared as its text: QCOMPARE cannot take the JSON type itself.
QString qrJsonText(const Json& j) { return QString::fromStdString(j.dump()); }

// The two resolve addresses are route templates: replies and counts go by the template, while the
// path of a recorded request holds the real token.
const QString qrClientRoute = u"api/mobile/clients/resolve-qr/{token}"_s;
const QString qrShopRoute = u"api/mobile/shops/resolve-qr/{token}"_s;
const QString qrCheckPath = u"api/mobile/clients/check"_s;
const QString qrAddPath = u"api/mobile/clients"_s;

// The defaults chain into one story: a client code resolves to "Baraka" of shop 9, a business code
// to the nameless shop 12, the check finds nobody, and the creation answers client 55. So an
// untouched rig ends every good scan at "/clients/55".
struct QrFlowRig : debtorstest::Rig {
    testkit::RecordingNavigator nav;
    widgettest::HostFixture f;

    explicit QrFlowRig(bool withShop = true) {
        // The recording navigator is set before start(), so that the flow's push lands in
        // nav.calls and opens no real page.
        extraOverrides = {navigatorProvider.overrideWithInstance(nav)};
        start();
        if (!withShop)
            service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", Json::array()}}));
        // Comes after the optional empty shop list, because this call loads the list. With no shop
        // in it none gets selected, which is the state withShop = false is for.
        selectShop();
        service.reply(
            "GET", qrClientRoute,
            Reply::json(200, Json{{"data", {{"shop_id", 9}, {"name", "Baraka"}, {"phone_number", "+998901112233"}}}}));
        service.reply(
            "GET", qrShopRoute,
            Reply::json(
                200,
                Json{{"data",
                      {{"id", 12}, {"name", nullptr}, {"phone_number", "998 90 555 44 33"}, {"address", "Chorsu"}}}}));
        service.reply("POST", qrCheckPath, Reply::json(200, Json{{"data", nullptr}}));
        service.reply("POST", qrAddPath, Reply::json(201, Json{{"data", {{"id", 55}, {"name", "x"}}}}));
    }
    // Members of a derived class die before those of its base, so nav would be gone while the
    // container in tc still refers to it.
    ~QrFlowRig() { tc.reset(); }  // before the navigator it borrows

    void scan(const QString& text) { run(handleScannedQr(f.page, container(), text)); }
    // Waits for requests still on the wire, so a count of 0 means that nothing was sent and not
    // that it has yet to arrive.
    int posts(const QString& path) {
        tc->runUntil([this] { return tc->clock().realWorkInFlight() == 0; });
        return service.count("POST", path);
    }
    Json lastBody(const QString& path) {
        const auto r = service.lastRequest("POST", path);
        return r ? r->json() : Json();
    }
    QStringList toasts() const { return overlaytest::toastTexts(*f.host); }
    // Takes the request out, as the client's page would: a second take for the same id finds
    // nothing.
    std::optional<PendingDebtRequest> take(qint64 clientId) {
        return container().notifier(pendingDebtDialogProvider).take(clientId);
    }
};

}  // namespace

class ClientQrTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Each text goes through both parsers on its own, so a row may expect a token from both. The
    // order of preference shows only in the scan tests.
    void tokens_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("client");  // empty: none
        QTest::addColumn<QString>("shop");
        QTest::newRow("client link") << u" https://bexlora.uz/c/TOK1 "_s << u"TOK1"_s << u""_s;
        QTest::newRow("upper case C") << u"https://x.uz/C/tok2"_s << u"tok2"_s << u""_s;
        QTest::newRow("relative") << u"c/TOK"_s << u"TOK"_s << u""_s;
        QTest::newRow("both, the client wins") << u"https://x.uz/sh/S1/c/C1"_s << u"C1"_s << u"S1"_s;
        QTest::newRow("last c") << u"https://x.uz/c/a/c/b"_s << u"b"_s << u""_s;
        // The marker is the last segment, so there is no token. The slashes also keep the text
        // from passing as a bare shop token.
        QTest::newRow("c at the end") << u"https://x.uz/c"_s << u""_s << u""_s;
        QTest::newRow("shop link") << u"https://x.uz/SH/ shop1 "_s << u""_s << u"shop1"_s;
        QTest::newRow("bare token") << u"  AbC_12-x  "_s << u""_s << u"AbC_12-x"_s;
        // The parser does hand out this token; refusing it is up to handleScannedQr(), as the
        // "path climbing" row below shows.
        QTest::newRow("encoded slashes") << u"c/..%2F..%2Fshops"_s << u"../../shops"_s << u""_s;
        // Decoded, the segments are "c", a blank, "sh" and an empty one: both markers are followed
        // by nothing usable.
        QTest::newRow("empty after c") << u"https://x.uz/c/%20/sh/"_s << u""_s << u""_s;
        QTest::newRow("a colon") << u"tel:998"_s << u""_s << u""_s;
        QTest::newRow("blank") << u"   "_s << u""_s << u""_s;
    }
    void tokens() {
        QFETCH(QString, text);
        QFETCH(QString, client);
        QFETCH(QString, shop);
        QCOMPARE(clientQrToken(text).value_or(QString()), client);
        QCOMPARE(shopQrToken(text).value_or(QString()), shop);
    }

    // What goes out for a scanned text: the client call, the shop call, or nothing and the toast.
    void scansResolveThroughOneCall_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("route");  // empty: nothing is sent
        QTest::addColumn<QString>("path");
        QTest::newRow("client") << u"https://bexlora.uz/c/TOK"_s << qrClientRoute
                                << u"api/mobile/clients/resolve-qr/TOK"_s;
        QTest::newRow("client, relative") << u"c/TOK"_s << qrClientRoute << u"api/mobile/clients/resolve-qr/TOK"_s;
        QTest::newRow("shop") << u"https://bexlora.uz/sh/S-1"_s << qrShopRoute << u"api/mobile/shops/resolve-qr/S-1"_s;
        QTest::newRow("bare") << u"S_2"_s << qrShopRoute << u"api/mobile/shops/resolve-qr/S_2"_s;
        QTest::newRow("c last, no sh") << u"https://x.uz/a/c"_s << u""_s << u""_s;
        QTest::newRow("path climbing") << u"c/..%2F..%2Fshops"_s << u""_s << u""_s;
        // The token decodes to "a b". It is a token for the parser, yet the blank makes the flow
        // refuse it before any request.
        QTest::newRow("a blank in it") << u"https://x.uz/c/a%20b"_s << u""_s << u""_s;
        QTest::newRow("a dot") << u"https://x.uz/sh/.."_s << u""_s << u""_s;
    }
    void scansResolveThroughOneCall() {
        QFETCH(QString, text);
        QFETCH(QString, route);
        QFETCH(QString, path);
        QrFlowRig rig;
        rig.scan(text);
        // The counts are read first because they wait for the wire; the toasts and moves below are
        // then final.
        const int clientCalls = rig.count(qrClientRoute);
        const int shopCalls = rig.count(qrShopRoute);
        if (route.isEmpty()) {
            QCOMPARE(clientCalls + shopCalls, 0);
            QCOMPARE(rig.posts(qrCheckPath), 0);
            QCOMPARE(rig.toasts(), QStringList{u"QR-kod yaroqsiz"_s});
            QVERIFY(rig.nav.calls.empty());
            return;
        }
        // The sum shows that the other kind of code was not tried as well; the next check shows
        // that the right one was.
        QCOMPARE(clientCalls + shopCalls, 1);
        QCOMPARE(rig.count(route), 1);
        QCOMPARE(rig.service.lastRequest("GET", route)->path, path);
        QCOMPARE(rig.toasts(), QStringList());
    }

    // The resolved business has a null name, so its phone is expected as the name both in the
    // creation body and in the extras of the page. Shop 3 is the selected one and 12 the one the
    // code belongs to.
    void aShopCodeBecomesANewClientWithThePendingDebt() {
        QrFlowRig rig;
        rig.scan(u"https://bexlora.uz/sh/SHOP12"_s);
        QCOMPARE(qrJsonText(rig.lastBody(qrCheckPath)),
                 qrJsonText((Json{{"shop_id", 3}, {"phone_number", "998 90 555 44 33"}, {"source_shop_id", 12}})));
        QCOMPARE(qrJsonText(rig.lastBody(qrAddPath)), qrJsonText((Json{{"shop_id", 3},
                                                                       {"name", "998 90 555 44 33"},
                                                                       {"phone_number", "998 90 555 44 33"},
                                                                       {"address", "Chorsu"},
                                                                       {"locale_id", "0"},
                                                                       {"source_shop_id", 12}})));
        QCOMPARE(rig.nav.moves(), QStringList{u"push /clients/55"_s});
        const QVariantMap extra = rig.nav.calls.back().extra.toMap();
        QCOMPARE(extra, (QVariantMap{{u"name"_s, u"998 90 555 44 33"_s}, {u"phone"_s, u"998 90 555 44 33"_s}}));
        QCOMPARE(rig.take(55), (PendingDebtRequest{std::nullopt, 12}));
        QCOMPARE(rig.take(55), std::optional<PendingDebtRequest>());  // honoured once
        QCOMPARE(rig.toasts(), QStringList());
    }

    // The check answers client 41, so no creation is posted. Two scans make two checks, and the
    // second scan leaves a new request although the first was already taken.
    void anExistingClientIsFoundEveryScan() {
        QrFlowRig rig;
        rig.service.reply("POST", qrCheckPath, Reply::json(200, Json{{"data", {{"id", 41}, {"name", "Baraka"}}}}));
        rig.scan(u"c/TOK"_s);
        QCOMPARE(rig.take(41), (PendingDebtRequest{std::nullopt, 9}));
        rig.scan(u"c/TOK"_s);
        QCOMPARE(rig.posts(qrCheckPath), 2);
        QCOMPARE(rig.posts(qrAddPath), 0);
        QCOMPARE(rig.nav.moves(), (QStringList{u"push /clients/41"_s, u"push /clients/41"_s}));
        QCOMPARE(rig.nav.calls.back().extra.toMap().value(u"name"_s), QVariant(u"Baraka"_s));
        QCOMPARE(rig.take(41), (PendingDebtRequest{std::nullopt, 9}));
    }

    void failures_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        // How many creations were posted, which tells where the flow stopped: 0 when the code
        // itself was refused, 1 when the creation went out and gave no client.
        QTest::addColumn<int>("adds");
        QTest::newRow("unknown code") << QByteArray("GET") << qrClientRoute << 404
                                      << QByteArray("{\"message\":\"Topilmadi\"}") << u"QR-kod yaroqsiz"_s << 0;
        QTest::newRow("no phone") << QByteArray("GET") << qrClientRoute << 200
                                  << QByteArray("{\"data\":{\"name\":\"Ali\",\"phone_number\":\"\"}}")
                                  << u"QR-kod yaroqsiz"_s << 0;
        QTest::newRow("creation fails") << QByteArray("POST") << qrAddPath << 422
                                        << QByteArray("{\"message\":\"Band\"}") << u"Nimadir xato ketdi"_s << 1;
        QTest::newRow("creation gives no client")
            << QByteArray("POST") << qrAddPath << 200 << QByteArray("{\"data\":[]}") << u"Nimadir xato ketdi"_s << 1;
    }
    void failures() {
        QFETCH(QByteArray, method);
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        QFETCH(int, adds);
        QrFlowRig rig;
        // Replaces one answer of the rig; the steps before it keep their defaults, so the flow
        // gets as far as the failing one.
        rig.service.reply(method, route, Reply::text(status, body, "application/json"));
        rig.scan(u"https://bexlora.uz/c/TOK"_s);
        QCOMPARE(rig.toasts(), QStringList{toast});
        QCOMPARE(rig.posts(qrAddPath), adds);
        // A failure must leave nothing behind: no page pushed, and no debt request that a later
        // visit to a client would pick up.
        QVERIFY(rig.nav.calls.empty());
        QVERIFY(rig.container().read(pendingDebtDialogProvider).isEmpty());
    }

    // A 500 from the check is treated like "not found": the client is created all the same, under
    // the name from the resolved code.
    void aFailedCheckStillCreates() {
        QrFlowRig rig;
        rig.service.reply("POST", qrCheckPath, Reply::empty(500));
        rig.scan(u"c/TOK"_s);
        QCOMPARE(rig.posts(qrAddPath), 1);
        QCOMPARE(qrJsonText(rig.lastBody(qrAddPath)["name"]), qrJsonText(Json("Baraka")));
        QCOMPARE(rig.nav.moves(), QStringList{u"push /clients/55"_s});
    }

    // The code is good, so the flow passes the token check and stops at the missing shop, with
    // neither a request nor a toast.
    void withoutAShopNothingHappens() {
        QrFlowRig rig(false);
        rig.scan(u"c/TOK"_s);
        QCOMPARE(rig.count(qrClientRoute), 0);
        QCOMPARE(rig.toasts(), QStringList());
        QVERIFY(rig.nav.calls.empty());
    }

    void theEnterDialogHandsOnItsText() {
        QrFlowRig rig;
        // The coroutine runs at once up to its first wait, so the dialog is already open when the
        // call returns. The test then drives it and finishes the task with run().
        auto answered = showEnterQrDialog(rig.f.page, rig.container());
        OverlayDialog* dialog = overlaytest::topDialog(*rig.f.host);
        QVERIFY(dialog);
        auto* field = dialog->findChild<QLineEdit*>(u"qrField"_s);
        QVERIFY(field && field->hasFocus());
        QTest::keyClicks(field, u"  c/TOK  "_s);
        testkit::saveScreenshot(rig.f.window.get(), u"enter_qr_dialog"_s);
        QTest::mouseClick(overlaytest::button(dialog, u"qrApply"_s), Qt::LeftButton);
        rig.run(std::move(answered));
        QCOMPARE(rig.service.lastRequest("GET", qrClientRoute)->path, u"api/mobile/clients/resolve-qr/TOK"_s);
        QCOMPARE(rig.nav.moves(), QStringList{u"push /clients/55"_s});

        // Text is typed before Cancel, so the zero count below proves that the text was dropped
        // and not merely missing.
        auto cancelled = showEnterQrDialog(rig.f.page, rig.container());
        dialog = overlaytest::topDialog(*rig.f.host);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(u"qrField"_s), u"SHOP"_s);
        QTest::mouseClick(overlaytest::button(dialog, u"qrCancel"_s), Qt::LeftButton);
        rig.run(std::move(cancelled));
        QCOMPARE(rig.count(qrShopRoute), 0);

        // The same text again, now sent with the Return key: the count goes from 0 to 1.
        auto entered = showEnterQrDialog(rig.f.page, rig.container());
        dialog = overlaytest::topDialog(*rig.f.host);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(u"qrField"_s), u"SHOP"_s);
        QTest::keyClick(dialog->findChild<QLineEdit*>(u"qrField"_s), Qt::Key_Return);
        rig.run(std::move(entered));
        QCOMPARE(rig.count(qrShopRoute), 1);
    }
};

BEXLORA_TEST(ClientQrTest)
#include "client_qr_test.moc"
