/*
 * Drives the profile routes through the rig's HTTP client: a phone change with its code, a photo's
 * way there and back, a table of refusals, a seller leaving a shop and an account's deletion.
 * ProfileRig also installs the auth and shop routes, because the tests read the effects of a
 * profile request from other answers, such as users/info and user-shops. Each test, and each row
 * of the refusals, builds its own rig, so no change carries over to the next.
 */
#include "devserver/demo/profile.h"

#include "devserver/demo/accounts.h"
#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/shops.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;

namespace {

struct ProfileRig : demotest::LedgerRig {
    ProfileRig() {
        // The kit ends with this constructor, so what a handler needs later has to come from the
        // server, the world or data it shares.
        devserver::DemoKit kit(server, world);
        devserver::installDemoProfile(kit);
        devserver::installDemoAuth(kit);
        devserver::installDemoShops(kit);
    }
    // The profile update as the program sends it: the form's fields, a photo when given.
    DemoAnswer update(qint64 user, const QString& phone, const QByteArray& photo = {}) {
        // The name sent is always Aziz. Without a photo both the file's field name and its bytes
        // are empty.
        return http->upload(u"api/mobile/users/"_s + QString::number(user),
                            {{"name", "Aziz"}, {"phone_number", phone.toUtf8()}, {"_method", "PUT"}},
                            photo.isEmpty() ? QByteArray() : QByteArray("image"), photo, token);
    }
    // Asks the service anew at each call, so it shows the state left by the last request.
    Json info() { return get(u"api/mobile/users/info"_s).body["data"]; }
};

}  // namespace

class DemoProfileTest : public QObject {
    Q_OBJECT
private slots:
    // A new number waits for the demo's code; a wrong code changes nothing.
    void aNewPhoneWaitsForItsCode() {
        ProfileRig rig;
        // This is the number the demo user already holds, so there is nothing to confirm.
        const DemoAnswer same = rig.update(devserver::demoUserId, u"+998901234567"_s);
        QCOMPARE(same.status, 200);
        QVERIFY(same.body["requires_verification"] == Json(false));
        const DemoAnswer changed = rig.update(devserver::demoUserId, u"+998935550011"_s);
        QVERIFY(changed.body["requires_verification"] == Json(true));
        const QString verify = u"api/mobile/users/%1/verify-phone"_s.arg(devserver::demoUserId);
        QCOMPARE(rig.send("POST", verify, Json{{"otp", "0000"}}).status, 422);
        QVERIFY(rig.info()["phone_number"] == Json("+998901234567"));
        // The failed try above must not use up the code, as the right one is sent straight after
        // it.
        QCOMPARE(rig.send("POST", verify, Json{{"otp", devserver::DemoAuth::demoOtp}}).status, 200);
        QVERIFY(rig.info()["phone_number"] == Json("+998935550011"));
        // The name needs no code: it was stored by the update itself.
        QVERIFY(rig.info()["name"] == Json("Aziz"));
    }

    void aPhotoIsKeptAndServed() {
        ProfileRig rig;
        // A user without a photo has null here, not an empty text.
        QVERIFY(rig.info()["image"].is_null());
        QCOMPARE(rig.update(devserver::demoUserId, u"+998901234567"_s, "PNGDATA").status, 200);
        const QString url = QString::fromStdString(rig.info()["image"].get<std::string>());
        // The address was made from the request's Host header, so this also checks that it agrees
        // with the server's own base address.
        QVERIFY(url.startsWith(rig.server.baseUrl()));
        // send() takes a path on the server, so the base address is cut off first. No token is
        // passed, as the photo route is open.
        QCOMPARE(rig.http->send("GET", url.mid(rig.server.baseUrl().size())).bytes, QByteArray("PNGDATA"));
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QString leave = u"api/mobile/seller/leave-shop"_s;
        // Shop 1 is listed for the demo user, but not as a seller, which gives 422; shop 999 does
        // not exist and gives 404.
        QTest::newRow("leave the owned shop") << "POST"_ba << leave << R"({"shop_id":1})"_ba << 422;
        QTest::newRow("leave no such shop") << "POST"_ba << leave << R"({"shop_id":999})"_ba << 404;
        // User 1 is the one signed in, so the ownership check passes and the demo account's own
        // refusal answers. User 100 in the next row stops at the ownership check.
        QTest::newRow("delete the demo account") << "DELETE"_ba << u"api/mobile/users/1/delete"_s << ""_ba << 422;
        QTest::newRow("delete another") << "DELETE"_ba << u"api/mobile/users/100/delete"_s << ""_ba << 403;
        // The 403 comes before the code is looked at, so the otp plays no part in it.
        QTest::newRow("another's code") << "POST"_ba << u"api/mobile/users/100/verify-phone"_s << R"({"otp":"1234"})"_ba
                                        << 403;
    }
    void refusals() {
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        ProfileRig rig;
        // Json::parse throws on an empty text, so a row without a body passes null.
        const Json sent = body.isEmpty() ? Json(nullptr) : Json::parse(body.toStdString());
        QCOMPARE(rig.send(verb, path, sent).status, status);
    }

    // The served shop leaves the list of the seller who left it.
    void aSellerLeavesTheServedShop() {
        ProfileRig rig;
        // Each call sends a new request, so the two counts show the list before and after leaving.
        const auto listed = [&] { return rig.get(u"api/mobile/shops/user-shops"_s).body["data"].size(); };
        const std::size_t before = listed();
        QCOMPARE(
            rig.send("POST", u"api/mobile/seller/leave-shop"_s, Json{{"shop_id", devserver::demoServedShopId}}).status,
            200);
        QCOMPARE(listed(), before - 1);
    }

    // The second account is deleted: its token no longer signs in anything.
    void theSecondAccountIsDeleted() {
        ProfileRig rig;
        devserver::DemoUser* second = rig.world->userByPhone(QString::fromLatin1(devserver::DemoAccounts::secondPhone));
        QVERIFY(second);
        // Copied now, because the deletion removes the user that second points to.
        const qint64 id = second->id;
        // An account can be deleted only by itself, and the rig's own token belongs to the demo
        // user.
        const QString token = rig.world->issueToken(id);
        const DemoAnswer gone = rig.http->send("DELETE", u"api/mobile/users/%1/delete"_s.arg(id), nullptr, token);
        QCOMPARE(gone.status, 200);
        QVERIFY(!rig.world->userByPhone(QString::fromLatin1(devserver::DemoAccounts::secondPhone)));
        QCOMPARE(rig.http->send("GET", u"api/mobile/users/info"_s, nullptr, token).status, 401);
    }
};

BEXLORA_TEST(DemoProfileTest)
#include "profile_test.moc"
