// The demo's shops as a new user meets them: signed up with no shop, the first one created and
// listed as theirs alone, kept across a restart; the seeded accounts keep the seeded shops.
#include "devserver/demo/shops.h"

#include "core/time/clock.h"
#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/service.h"
#include "testkit/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// One demo service behind a listening server, with an HTTP client aimed at it. Two runs built one
// after the other on the same state file stand for the service before and after a restart.
struct ShopsDemoRun {
    explicit ShopsDemoRun(const QString& stateFile = {}) {
        // Without a path keepStateIn is not called at all; with one, the file is set before
        // install registers the parts to be kept.
        if (!stateFile.isEmpty()) demo.keepStateIn(stateFile, nullptr);
        // Listening comes before install and before the client is built, since the warehouse's
        // picture addresses and the client both take the server's base URL.
        if (!server.listen()) qFatal("demo shops test: cannot listen");
        demo.install(server);
        http = std::make_unique<demotest::DemoHttp>(server.baseUrl());
    }
    // Signs up a new account through its code; its token.
    QString signUp(const char* phone) {
        // Registering gives no token yet: that comes from the second call, the login by code. A
        // failure of either call returns an empty string, which the caller has to check.
        const Json form{
            {"name", "Yangi"}, {"phone_number", phone}, {"password", "secret1"}, {"password_confirmation", "secret1"}};
        if (http->send("POST", u"api/mobile/register"_s, form).status != 200) return {};
        const demotest::DemoAnswer a =
            http->send("POST", u"api/mobile/otp/login"_s, Json{{"phone_number", phone}, {"otp", "1234"}});
        return a.status == 200 ? QString::fromStdString(a.body["data"]["token"].get<std::string>()) : QString();
    }
    // The ids come in the order the service lists them, so comparing with a QList checks the order
    // too.
    QList<qint64> shopIds(const QString& token) {
        QList<qint64> ids;
        const demotest::DemoAnswer a = http->send("GET", u"api/mobile/shops/user-shops"_s, nullptr, token);
        for (const Json& s : a.body["data"]) ids << s["id"].get<qint64>();
        return ids;
    }
    // The clock is declared before the server, which is built on it, so it also outlives it:
    // members are destroyed in reverse order and the client goes first.
    ManualClock clock;
    devserver::DemoService demo;
    devserver::FakeServer server{clock};
    std::unique_ptr<demotest::DemoHttp> http;
};

}  // namespace

class DemoShopCreationTest : public QObject {
    Q_OBJECT
private slots:
    void aNewUserCreatesTheFirstShop() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"demo-state.json"_s);
        QString token;
        qint64 created = 0;
        {
            // The block ends the first run before the second opens the same file; only the path,
            // the token and the new shop's id outlive it.
            ShopsDemoRun run(file);
            token = run.signUp("+998931112233");
            QVERIFY(!token.isEmpty());
            QCOMPARE(run.shopIds(token), QList<qint64>());

            // Two spaces pass as a field but are an empty name once trimmed. The last argument
            // asks for the Russian text compared below.
            const demotest::DemoAnswer refused =
                run.http->send("POST", u"api/mobile/shops"_s, Json{{"name", "  "}}, token, "ru");
            QCOMPARE(refused.status, 422);
            QCOMPARE(refused.body["errors"]["name"][0].get<std::string>(),
                     std::string("Название магазина обязательно"));
            // A good name does not help when the currency is unknown: 99 is refused with 422.
            QCOMPARE(
                run.http->send("POST", u"api/mobile/shops"_s, Json{{"name", "A"}, {"currency_id", 99}}, token).status,
                422);

            // The spaces around the name are there on purpose: the answer must hold it trimmed.
            const demotest::DemoAnswer made = run.http->send(
                "POST", u"api/mobile/shops"_s,
                Json{{"name", " Birinchi "}, {"address", "Chilonzor 9"}, {"currency_id", devserver::demoDollarId}},
                token);
            QCOMPARE(made.status, 201);
            created = made.body["data"]["id"].get<qint64>();
            QCOMPARE(made.body["data"]["name"].get<std::string>(), std::string("Birinchi"));
            QCOMPARE(made.body["data"]["user_type"].get<std::string>(), std::string("OWNER"));
            QCOMPARE(made.body["data"]["currency"]["code"].get<std::string>(), std::string("USD"));
            QCOMPARE(run.shopIds(token), QList<qint64>{created});
            // A second shop of the same name is refused.
            QCOMPARE(run.http->send("POST", u"api/mobile/shops"_s, Json{{"name", "birinchi"}}, token).status, 422);

            // Here user_type sits beside data, while the answer to the creation carries it inside
            // data.
            const demotest::DemoAnswer info =
                run.http->send("GET", u"api/mobile/shops/"_s + QString::number(created), nullptr, token);
            QCOMPARE(info.status, 200);
            QCOMPARE(info.body["user_type"].get<std::string>(), std::string("OWNER"));
            QCOMPARE(info.body["data"]["currency_id"].get<qint64>(), devserver::demoDollarId);
            QVERIFY(
                !run.http->send("GET", u"api/mobile/shops/"_s + QString::number(created) + u"/units"_s, nullptr, token)
                     .body["data"]
                     .empty());

            // The seeded account keeps its shops and does not see the new one; another newcomer
            // sees none.
            const QString demoToken = run.http->signIn();
            QCOMPARE(run.shopIds(demoToken), (QList<qint64>{devserver::demoOwnedShopId, devserver::demoServedShopId}));
            QCOMPARE(run.shopIds(run.signUp("+998931112244")), QList<qint64>());
        }
        ShopsDemoRun again(file);
        // The token of the first run is used without signing in again, so this checks that the
        // account, its token and its shop were all kept.
        QCOMPARE(again.shopIds(token), QList<qint64>{created});
    }
};

BEXLORA_TEST(DemoShopCreationTest)
#include "shops_test.moc"
