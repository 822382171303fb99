/*
 * Checks how Env picks its server and what follows from that choice. The first tests are table
 * driven and need no network: they build an Env from fixed addresses and compare paths, titles and
 * the run-time dev address. The probe tests run resolve() against a fake service inside
 * nettest::Rig, with the rig's clock measuring the wait, and then look at both the resulting base
 * URL and the requests the fake received.
 */
#include "core/config/env.h"

#include "core/network/network_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
// The three hosts differ so that a mixed-up entry shows in a comparison. Each ends in a slash, so
// Env leaves it unchanged and it can serve as the expected value too.
const QString prodUrl = u"https://desk.example.uz/"_s;
const QString backupUrl = u"https://api.example.uz/"_s;
const QString devUrl = u"https://dev.example.uz/"_s;
}  // namespace

class EnvTest : public QObject {
    Q_OBJECT
private slots:
    void apiPathOnTheDesktopHost_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sent");
        QTest::newRow("mobile path") << u"api/mobile/realtime"_s << u"api/realtime"_s;
        QTest::newRow("leading slash") << u"/api/mobile/realtime"_s << u"api/realtime"_s;
        QTest::newRow("desktop path unchanged") << u"api/desktop/latest.json"_s << u"api/desktop/latest.json"_s;
        // The slash is set aside only while looking for the mobile prefix, so a path without that
        // prefix must come back whole.
        QTest::newRow("other slash path keeps slash") << u"/broadcasting/auth"_s << u"/broadcasting/auth"_s;
        QTest::newRow("mobile not at the start") << u"x/api/mobile/y"_s << u"x/api/mobile/y"_s;
    }
    void apiPathOnTheDesktopHost() {
        QFETCH(QString, path);
        QFETCH(QString, sent);
        const Env env(EnvUrls{prodUrl, backupUrl, devUrl});
        // The rewriting rows mean nothing unless the base is the production host, so this is
        // settled first.
        QVERIFY(env.usesDesktopApi());
        QCOMPARE(env.apiPath(path), sent);
    }

    void titleAndProduction_data() {
        QTest::addColumn<QString>("prod");
        QTest::addColumn<QString>("dev");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("isProd");
        QTest::addColumn<bool>("rewrites");
        QTest::addColumn<QString>("title");
        QTest::newRow("production") << prodUrl << devUrl << prodUrl << true << true << u"Bexlora 1.4.23"_s;
        QTest::newRow("no production: dev host")
            << QString() << devUrl << devUrl << false << false << u"Bexlora 1.4.23 · dev.example.uz"_s;
        // The constructor adds the slash to the base, while the title shows the host alone,
        // without the port.
        QTest::newRow("dev URL without slash") << QString() << u"http://127.0.0.1:8765"_s << u"http://127.0.0.1:8765/"_s
                                               << false << false << u"Bexlora 1.4.23 · 127.0.0.1"_s;
        // No host can be read from this text, so the title falls back to the whole base, including
        // the added slash.
        QTest::newRow("unparsable dev URL")
            << QString() << u"not a url"_s << u"not a url/"_s << false << false << u"Bexlora 1.4.23 · not a url/"_s;
    }
    void titleAndProduction() {
        QFETCH(QString, prod);
        QFETCH(QString, dev);
        QFETCH(QString, base);
        QFETCH(bool, isProd);
        QFETCH(bool, rewrites);
        QFETCH(QString, title);
        // A backup address is present in every row, which shows that merely having one does not
        // make a dev build count as production.
        const Env env(EnvUrls{prod, backupUrl, dev});
        QCOMPARE(env.baseUrl(), base);
        QCOMPARE(env.isProd(), isProd);
        QCOMPARE(env.usesDesktopApi(), rewrites);
        QCOMPARE(env.apiPath(u"api/mobile/x"_s), rewrites ? u"api/x"_s : u"api/mobile/x"_s);
        QCOMPARE(env.windowTitle(), title);
    }

    // The dev address set at run time ($BEXLORA_DEV_URL) counts only in a build without a
    // production address, and only as an http(s) address with a host.
    void runTimeDevUrl_data() {
        QTest::addColumn<QString>("prod");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("dev");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("warns");
        const QString demo = u"http://127.0.0.1:8875/"_s;
        const QString staging = u"https://staging.example.uz"_s;
        QTest::newRow("dev build takes it") << QString() << demo << demo << demo << false;
        // The dev and base columns differ here: withRunTimeDevUrl() keeps the text as given, and
        // the slash is added only when Env is built.
        QTest::newRow("https host") << QString() << staging << staging << staging + u'/' << false;
        QTest::newRow("unset: the build's") << QString() << QString() << devUrl << devUrl << false;
        // The dev entry stays the built one and no warning is expected, because the production
        // check comes before the address is examined.
        QTest::newRow("production build ignores it") << prodUrl << demo << devUrl << prodUrl << false;
        QTest::newRow("a bare port") << QString() << u"8875"_s << devUrl << devUrl << true;
        QTest::newRow("other scheme") << QString() << u"ftp://127.0.0.1:8875/"_s << devUrl << devUrl << true;
        QTest::newRow("no host") << QString() << u"http:///api/"_s << devUrl << devUrl << true;
    }
    void runTimeDevUrl() {
        QFETCH(QString, prod);
        QFETCH(QString, given);
        QFETCH(QString, dev);
        QFETCH(QString, base);
        QFETCH(bool, warns);
        // QtTest also fails the test if an announced message never arrives, so this demands the
        // warning as well as hiding it.
        if (warns) QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^BEXLORA_DEV_URL is not an http"_s));
        const EnvUrls urls = EnvUrls::withRunTimeDevUrl(EnvUrls{prod, backupUrl, devUrl}, given);
        QCOMPARE(urls.prod, prod);
        QCOMPARE(urls.backup, backupUrl);
        QCOMPARE(urls.dev, dev);
        const Env env(urls);
        QCOMPARE(env.baseUrl(), base);
        QCOMPARE(env.isProd(), !prod.isEmpty());
    }
    // The program's own list reads the variable (this build has no production address unless
    // configured with one, and then keeps its own).
    void fromBuildReadsTheEnvironment() {
        // Cleared first so that a value inherited from the shell cannot pass for the build's own
        // address.
        qunsetenv("BEXLORA_DEV_URL");
        const EnvUrls built = EnvUrls::fromBuild();
        qputenv("BEXLORA_DEV_URL", "http://127.0.0.1:8875/");
        const EnvUrls urls = EnvUrls::fromBuild();
        // Unset before the comparisons, since a failing QCOMPARE returns at once and would leave
        // the variable set for later tests.
        qunsetenv("BEXLORA_DEV_URL");
        QCOMPARE(urls.dev, built.prod.isEmpty() ? u"http://127.0.0.1:8875/"_s : built.dev);
        QCOMPARE(urls.prod, built.prod);
    }

    // The probe of production at start-up: kept on a 200 object with "data", else the backup
    // host for the rest of the process, which still counts as production.
    void probe_data() {
        QTest::addColumn<int>("answer");  // 0: refused, -1: no answer within 5 s
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("keepsProd");
        QTest::addColumn<bool>("logs");
        QTest::addColumn<qint64>("waitedMs");
        QTest::newRow("200 with data") << 200 << QByteArray(R"({"data":{"id":1}})") << true << false << 0LL;
        // The probe asks for the key and not for a value, so null is enough to stay on production.
        QTest::newRow("200 with null data") << 200 << QByteArray(R"({"data":null})") << true << false << 0LL;
        QTest::newRow("200 without data") << 200 << QByteArray(R"({"message":"ok"})") << false << false << 0LL;
        QTest::newRow("200 list") << 200 << QByteArray(R"([{"data":1}])") << false << false << 0LL;
        QTest::newRow("201 with data") << 201 << QByteArray(R"({"data":{}})") << false << false << 0LL;
        // Unlike the other 200 rows that lose production, this one logs, because the body fails to
        // decode.
        QTest::newRow("200 broken JSON") << 200 << QByteArray(R"({"data":)") << false << true << 0LL;
        QTest::newRow("503") << 503 << QByteArray("down") << false << true << 0LL;
        QTest::newRow("time-out after 5 s") << -1 << QByteArray() << false << true << 5000LL;
        QTest::newRow("connection refused") << 0 << QByteArray() << false << true << 0LL;
    }
    void probe() {
        QFETCH(int, answer);
        QFETCH(QByteArray, body);
        QFETCH(bool, keepsProd);
        QFETCH(bool, logs);
        QFETCH(qint64, waitedMs);
        // The backup is a second fake with its own clock, so its requests are counted apart from
        // those to production.
        ManualClock backupClock;
        testkit::FakeService backup(backupClock);
        const QString backupAt = u"http://localhost:"_s + QString::number(backup.port()) + u'/';
        nettest::Rig rig([&](const testkit::FakeService& s) {
            // Row 0 uses an address that refuses connections as production; the other rows use the
            // rig's own fake.
            return EnvUrls{answer == 0 ? testkit::FakeService::refusingUrl() : s.baseUrl(), backupAt, devUrl};
        });
        const QString prod = rig.env.urls().prod;
        if (answer > 0)
            rig.service.reply("GET", u"api/get-policy"_s, Reply::text(answer, body, "application/json"));
        else if (answer < 0)
            rig.service.reply("GET", u"api/get-policy"_s, Reply::json(200, Json{{"data", 1}}).after(6000));
        if (logs)
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression(u"^Prod domeni ishlamayapti, zaxira serverga o'tiladi: .+"_s));

        const qint64 start = rig.clock.nowMs();
        QVERIFY(rig.run(rig.env.resolve(rig.storage(), rig.clock)));
        // An exact match: the time-out row takes 5000 ms on the rig's clock, and the rest must
        // take none.
        QCOMPARE(rig.clock.nowMs() - start, waitedMs);
        QCOMPARE(rig.env.baseUrl(), keepsProd ? prod : backupAt);
        QCOMPARE(rig.env.baseUrlOverride().has_value(), !keepsProd);
        // Holds after a switch too, since the backup address also counts as production; the title
        // below therefore has no host suffix in any row.
        QVERIFY(rig.env.isProd());
        QCOMPARE(rig.env.windowTitle(), u"Bexlora 1.4.23"_s);
        // A refused connection never reaches the fake, so there is no request to inspect in that
        // row.
        if (answer != 0) {
            const auto r = rig.service.lastRequest("GET", u"api/get-policy"_s);
            QVERIFY(r);
            QCOMPARE(r->path, u"api/get-policy"_s);
            QCOMPARE(r->header("Accept"), QByteArray("application/json"));
            // The probe uses a client of its own and must not carry a token.
            QVERIFY(!r->hasHeader("Authorization"));
        }
        QCOMPARE(backup.requests().size(), 0);  // the probe goes to production only
    }

    // The token's server decides: signed in against production, no probe at all.
    void probeDependsOnTheTokenServer() {
        nettest::Rig rig([](const testkit::FakeService& s) { return s.prodUrls(backupUrl); });
        // Were a probe sent, this 503 would move the base to the backup, so a wrongly sent probe
        // would show in the base as well as in the request count.
        rig.service.reply("GET", u"api/get-policy"_s, Reply::text(503, "down"));
        rig.setToken(u"tok"_s);  // stored while production is the base URL
        QCOMPARE(rig.storage().getTokenServer(), rig.env.urls().prod);
        QVERIFY(rig.run(rig.env.resolve(rig.storage(), rig.clock)));
        QCOMPARE(rig.service.requests().size(), 0);
        QCOMPARE(rig.env.baseUrl(), rig.env.urls().prod);

        // A token from the backup host: the probe runs again.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Prod domeni ishlamayapti"_s));
        // Only the recorded server changes and the token stays, so it is the server comparison in
        // resolve() that lets the probe through.
        rig.run(rig.storage().write(u"token_server"_s, backupUrl));
        QVERIFY(rig.run(rig.env.resolve(rig.storage(), rig.clock)));
        // The count covers the whole test: none from the first resolve() and one from the second.
        QCOMPARE(rig.service.requests().size(), 1);
        QCOMPARE(rig.env.baseUrl(), backupUrl);
    }

    void noProbeWithoutProduction() {
        nettest::Rig rig;  // the fake as the development host
        QVERIFY(rig.run(rig.env.resolve(rig.storage(), rig.clock)));
        // With production empty, resolve() returns before creating a client, so the dev host sees
        // no request.
        QCOMPARE(rig.service.requests().size(), 0);
        QCOMPARE(rig.env.baseUrl(), rig.service.baseUrl());
    }
};

BEXLORA_TEST(EnvTest)
#include "env_test.moc"
