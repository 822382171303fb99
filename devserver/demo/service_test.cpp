#include "devserver/demo/service.h"

#include "core/time/clock.h"
#include "devserver/demo/auth.h"
#include "devserver/demo/catalog_import.h"
#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/suppliers.h"
#include "testkit/fake_service.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using devserver::DemoAuth;

namespace {

using demotest::DemoAnswer;
using DemoClient = demotest::DemoHttp;

// The demo server as bexlora-devserver runs it, optionally over a state file.
struct DemoRun {
    explicit DemoRun(const QString& stateFile = {}) {
        if (!stateFile.isEmpty()) kept = demo.keepStateIn(stateFile, &error);
        if (!server.listen()) qFatal("demo test: cannot listen");
        demo.install(server);
        client = std::make_unique<DemoClient>(server.baseUrl());
    }
    ManualClock clock;
    devserver::DemoService demo;
    devserver::FakeServer server{clock};
    std::unique_ptr<DemoClient> client;
    bool kept = false;
    QString error;
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Every endpoint that needs a signed-in user asks the same question: is this a token the
// service gave out and still honours?
class DemoTokenTest : public QObject {
    Q_OBJECT
private slots:
    void onlyALiveTokenSignsIn_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("users/info") << QByteArray("GET") << u"api/mobile/users/info"_s << QByteArray();
        QTest::newRow("terms") << QByteArray("PUT") << u"api/mobile/users/update-terms/1"_s << QByteArray();
        QTest::newRow("quiz content") << QByteArray("GET") << u"api/mobile/onboarding/quiz/content"_s << QByteArray();
        QTest::newRow("linked accounts") << QByteArray("GET") << u"api/mobile/linked-accounts"_s << QByteArray();
        QTest::newRow("user shops") << QByteArray("GET") << u"api/mobile/shops/user-shops"_s << QByteArray();
        QTest::newRow("shop") << QByteArray("GET") << u"api/mobile/shops/1"_s << QByteArray();
        QTest::newRow("shop units") << QByteArray("GET") << u"api/mobile/shops/1/units"_s << QByteArray();
        QTest::newRow("currencies") << QByteArray("GET") << u"api/mobile/currencies"_s << QByteArray();
        QTest::newRow("debtors") << QByteArray("GET") << u"api/mobile/shops/1/shop-clients"_s << QByteArray();
        QTest::newRow("client card") << QByteArray("GET") << u"api/mobile/clients/1/1"_s << QByteArray();
        QTest::newRow("client history") << QByteArray("GET") << u"api/mobile/clients/history/1"_s << QByteArray();
        QTest::newRow("notification counts")
            << QByteArray("GET") << u"api/mobile/notifications/get-all-count"_s << QByteArray();
        QTest::newRow("realtime channel")
            << QByteArray("POST") << u"api/mobile/notifications/broadcasting/auth"_s
            << QByteArray(R"({"socket_id":"1.2","channel_name":"private-user-notifications.1"})");
    }
    void onlyALiveTokenSignsIn() {
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        ManualClock clock;
        testkit::FakeService service(clock);
        service.installDemo();
        (void)service.realtime();
        DemoClient client(service.baseUrl());
        const Json json = body.isEmpty() ? Json(nullptr) : Json::parse(body.toStdString());

        const QString token = client.signIn();
        QVERIFY(!token.isEmpty());
        QCOMPARE(client.send(verb, path, json).status, 401);
        QCOMPARE(client.send(verb, path, json, u"made-up-token"_s).status, 401);
        const int live = client.send(verb, path, json, token).status;
        QVERIFY2(live >= 200 && live < 300, qPrintable(QString::number(live)));
        // Signed out: the token is gone for every endpoint alike.
        QCOMPARE(client.send("GET", u"api/mobile/logout"_s, nullptr, token).status, 200);
        QCOMPARE(client.send(verb, path, json, token).status, 401);
    }
};

// The demo server over a state file goes on where its last run stopped.
class DemoStateTest : public QObject {
    Q_OBJECT
private slots:
    void aSecondRunGoesOnWhereTheFirstStopped() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"demo-state.json"_s);
        QString token;
        {
            DemoRun first(file);
            QVERIFY2(first.kept, qPrintable(first.error));
            DemoClient& c = *first.client;
            token = c.signIn();
            QCOMPARE(c.send("POST", u"api/mobile/shops/1/units"_s, Json{{"name", "Yashik"}}, token).status, 201);
            QCOMPARE(c.send("POST", u"api/mobile/onboarding/quiz"_s, Json{{"account_type", "biznes"}}, token).status,
                     200);
            const Json signUp{{"name", "Yangi"},
                              {"phone_number", "+998931112233"},
                              {"password", "secret1"},
                              {"password_confirmation", "secret1"}};
            QCOMPARE(c.send("POST", u"api/mobile/register"_s, signUp).status, 200);
            QCOMPARE(c.send("POST", u"api/mobile/otp/login"_s, Json{{"phone_number", "+998931112233"}, {"otp", "1234"}})
                         .status,
                     200);
        }
        DemoRun second(file);
        QVERIFY2(second.kept, qPrintable(second.error));
        DemoClient& c = *second.client;
        const DemoAnswer info = c.send("GET", u"api/mobile/users/info"_s, nullptr, token);
        QCOMPARE(info.status, 200);
        QCOMPARE(info.body["data"]["id"].get<qint64>(), DemoAuth::demoUserId);
        QCOMPARE(info.body["data"]["onboarding_quiz"]["should_show_quiz"].get<bool>(), false);
        QCOMPARE(c.send("GET", u"api/mobile/shops/user-shops"_s, nullptr, token).status, 200);
        const DemoAnswer units = c.send("GET", u"api/mobile/shops/1/units"_s, nullptr, token);
        QCOMPARE(units.body["data"].back()["name"].get<std::string>(), std::string("Yashik"));
        QVERIFY(!c.signIn("+998931112233", "secret1").isEmpty());

        // Without the file (a fresh start) the seeded demo knows none of it.
        DemoRun fresh;
        QCOMPARE(fresh.client->send("GET", u"api/mobile/users/info"_s, nullptr, token).status, 401);
        QVERIFY(fresh.client->signIn("+998931112233", "secret1").isEmpty());
        QCOMPARE(fresh.client->send("GET", u"api/mobile/shops/1/units"_s, nullptr, fresh.client->signIn())
                     .body["data"]
                     .size(),
                 std::size_t(7));
    }

    // A catalog import draft, its edits and the next draft's number outlive a restart, as the
    // service's would: the program's copy of the draft still matches the service's.
    void catalogDraftsAreKept() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"demo-state.json"_s);
        const QString imports = u"api/mobile/shops/1/catalog-imports"_s;
        QString token;
        std::string id;
        {
            DemoRun first(file);
            DemoClient& c = *first.client;
            token = c.signIn();
            const DemoAnswer seeded = c.send(
                "POST", QString::fromLatin1(devserver::demoCatalogSeedPath) + u"?lines=3"_s, Json::object(), token);
            QCOMPARE(seeded.status, 201);
            id = seeded.body["data"]["id"].get<std::string>();
            const DemoAnswer draft = c.send("GET", imports + u"/"_s + QString::fromStdString(id), nullptr, token);
            const Json line = draft.body["data"]["lines"][0];
            const Json patch{{"version", 1},
                             {"lines", {{{"id", std::to_string(line["id"].get<qint64>())}, {"name", "Qayta nom"}}}}};
            QCOMPARE(c.send("PATCH", imports + u"/"_s + QString::fromStdString(id), patch, token).status, 200);
        }
        DemoRun second(file);
        QVERIFY2(second.kept, qPrintable(second.error));
        DemoClient& c = *second.client;
        const DemoAnswer draft = c.send("GET", imports + u"/"_s + QString::fromStdString(id), nullptr, token);
        QCOMPARE(draft.status, 200);
        QCOMPARE(draft.body["data"]["version"].get<qint64>(), qint64(2));
        QCOMPARE(draft.body["data"]["lines"].size(), std::size_t(3));
        QCOMPARE(draft.body["data"]["lines"][0]["name"].get<std::string>(), std::string("Qayta nom"));
        const DemoAnswer list = c.send("GET", imports, nullptr, token);
        QCOMPARE(list.body["data"].size(), std::size_t(1));
        const DemoAnswer next =
            c.send("POST", QString::fromLatin1(devserver::demoCatalogSeedPath) + u"?lines=1"_s, Json::object(), token);
        QVERIFY(next.body["data"]["id"].get<std::string>() != id);
    }

    // A restart changes nothing: the world a run saved, read back by a fresh service and saved
    // again, is the same in every key, the ledger and every feature's kept records included.
    void aRestartChangesNothing() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"demo-state.json"_s);
        QByteArray before;
        {
            DemoRun first(file);
            const QString token = first.client->signIn();
            QCOMPARE(first.client->send("POST", u"api/mobile/shops/1/units"_s, Json{{"name", "Yashik"}}, token).status,
                     201);
            // An order with the supplier shop lands in that shop's orders as well as in the book.
            const Json order{{"supplier_id", devserver::demoSupplierShop},
                             {"items", {{{"product_id", 7001}, {"quantity", 2}}}}};
            QCOMPARE(first.client->send("POST", u"api/mobile/shops/1/user-orders"_s, order, token).status, 201);
            before = first.demo.savedText();
        }
        DemoRun second(file);
        QVERIFY2(second.kept, qPrintable(second.error));
        const Json a = Json::parse(before.toStdString());
        const Json b = Json::parse(second.demo.savedText().toStdString());
        QVERIFY(!a["kept"].empty());
        for (const auto& [key, value] : a.items()) {
            QVERIFY2(b.contains(key), key.c_str());
            if (key == "kept") continue;
            QVERIFY2(b[key] == value, key.c_str());
        }
        QCOMPARE(b.size(), a.size());
        for (const auto& [part, text] : a["kept"].items()) {
            QVERIFY2(b["kept"].contains(part), part.c_str());
            QVERIFY2(b["kept"][part] == text, part.c_str());
        }
        QCOMPARE(b["kept"].size(), a["kept"].size());
    }

    // The seller's rights changed through the test hook are kept as well.
    void rightsSetFromOutsideAreKept() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"demo-state.json"_s);
        {
            DemoRun first(file);
            devserver::DemoShops* shops = devserver::DemoShops::of(first.server);
            Json rights = shops->sellerPermissions(devserver::DemoShops::servedShopId);
            rights["use-chats"] = true;
            shops->setSellerPermissions(devserver::DemoShops::servedShopId, rights);
        }
        DemoRun second(file);
        const Json rights =
            devserver::DemoShops::of(second.server)->sellerPermissions(devserver::DemoShops::servedShopId);
        QCOMPARE(rights["use-chats"].get<bool>(), true);
        QCOMPARE(rights["add-debt"].get<bool>(), true);
    }

    void anUnreadableFileIsLeftAlone_data() {
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("not JSON") << QByteArray("{\"version\": 1, \"users\": [");
        QTest::newRow("another version") << QByteArray(R"({"version": 99})");
        QTest::newRow("a part missing") << QByteArray(R"({"version": 1, "users": []})");
        QTest::newRow("a wrong type") << QByteArray(R"({"version": 1, "users": "none"})");
    }
    void anUnreadableFileIsLeftAlone() {
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"demo-state.json"_s);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(saved);
        }
        DemoRun run(file);
        QVERIFY(!run.kept);
        QVERIFY(!run.error.isEmpty());
        // Nothing replaced, nothing written over.
        QVERIFY(!run.client->signIn().isEmpty());
        QCOMPARE(run.client->send("POST", u"api/mobile/shops/1/units"_s, Json{{"name", "Yashik"}}, run.client->signIn())
                     .status,
                 201);
        QCOMPARE(readAll(file), saved);
    }
};

// The service speaks the language the request asks for.
class DemoLanguageTest : public QObject {
    Q_OBJECT
private slots:
    void answersInTheRequestsLanguage_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("expected");
        const QByteArray wrongPassword = R"({"phone_number":"+998901234567","password":"nope"})";
        QTest::newRow("ru") << QByteArray("ru") << QByteArray("POST") << u"api/mobile/login"_s << wrongPassword << false
                            << u"/message"_s << u"Неверный номер телефона или пароль"_s;
        QTest::newRow("uz") << QByteArray("uz") << QByteArray("POST") << u"api/mobile/login"_s << wrongPassword << false
                            << u"/message"_s << u"Telefon raqam yoki parol noto'g'ri"_s;
        QTest::newRow("none: uz") << QByteArray() << QByteArray("POST") << u"api/mobile/login"_s << wrongPassword
                                  << false << u"/message"_s << u"Telefon raqam yoki parol noto'g'ri"_s;
        QTest::newRow("other: uz") << QByteArray("en") << QByteArray("POST") << u"api/mobile/login"_s << wrongPassword
                                   << false << u"/message"_s << u"Telefon raqam yoki parol noto'g'ri"_s;
        QTest::newRow("weighted ru") << QByteArray("ru-RU,ru;q=0.9,en;q=0.8") << QByteArray("POST")
                                     << u"api/mobile/login"_s << wrongPassword << false << u"/message"_s
                                     << u"Неверный номер телефона или пароль"_s;
        QTest::newRow("field error") << QByteArray("ru") << QByteArray("POST") << u"api/mobile/otp/login"_s
                                     << QByteArray(R"({"phone_number":"+998901234567","otp":"0000"})") << false
                                     << u"/errors/otp/0"_s << u"Неверный SMS-код"_s;
        QTest::newRow("document") << QByteArray("ru") << QByteArray("GET") << u"api/mobile/get-policy"_s << QByteArray()
                                  << false << u"/data/title"_s << u"Политика конфиденциальности"_s;
        QTest::newRow("signed-in error") << QByteArray("ru") << QByteArray("GET") << u"api/mobile/shops/99"_s
                                         << QByteArray() << true << u"/message"_s << u"Магазин не найден"_s;
        QTest::newRow("catalogue") << QByteArray("ru") << QByteArray("GET") << u"api/mobile/currencies"_s
                                   << QByteArray() << true << u"/data/1/name"_s << u"Доллар США"_s;
        QTest::newRow("catalogue uz") << QByteArray("uz") << QByteArray("GET") << u"api/mobile/currencies"_s
                                      << QByteArray() << true << u"/data/1/name"_s << u"AQSH dollari"_s;
    }
    void answersInTheRequestsLanguage() {
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, signedIn);
        QFETCH(QString, pointer);
        QFETCH(QString, expected);
        ManualClock clock;
        testkit::FakeService service(clock);
        service.installDemo();
        DemoClient client(service.baseUrl());
        const QString token = signedIn ? client.signIn() : QString();
        const Json json = body.isEmpty() ? Json(nullptr) : Json::parse(body.toStdString());
        const DemoAnswer a = client.send(verb, path, json, token, language);
        const Json::json_pointer at(pointer.toStdString());
        QVERIFY2(a.body.contains(at), a.body.dump().c_str());
        QCOMPARE(QString::fromStdString(a.body[at].get<std::string>()), expected);
    }
};

BEXLORA_TEST(DemoTokenTest)
BEXLORA_TEST(DemoStateTest)
BEXLORA_TEST(DemoLanguageTest)
#include "service_test.moc"
