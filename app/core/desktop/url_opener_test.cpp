/*
 * Checks which file addresses are accepted and handed on, and how the Linux opener turns the
 * behaviour of xdg-open into its answer. The first test runs each row through serviceFileUrl and
 * then through openServiceFile with a recording opener in the container, so nothing is really
 * opened. The second puts a shell script named xdg-open first in PATH and calls the provider's own
 * opener.
 */
#include "core/desktop/url_opener.h"

#include "core/config/env_provider.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class UrlOpenerTest : public QObject {
    Q_OBJECT
private slots:
    // Only http and https leave the program; an address without a scheme is the service's own.
    void fileAddressesOfTheService_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("opened");  // empty: refused
        QTest::newRow("relative") << u"storage/v.m4a"_s << u"https://h.test/"_s << u"https://h.test/storage/v.m4a"_s;
        QTest::newRow("leading slash, base without")
            << u"/storage/v.m4a"_s << u"https://h.test"_s << u"https://h.test/storage/v.m4a"_s;
        // The spaces around it are trimmed, and as the address has a scheme the base is not used.
        QTest::newRow("absolute") << u" https://cdn.test/p.jpg "_s << u"https://h.test/"_s
                                  << u"https://cdn.test/p.jpg"_s;
        QTest::newRow("another scheme") << u"ftp://h.test/v"_s << u"https://h.test/"_s << QString();
        // It matches the scheme pattern, so it is not joined to the base like a relative path, and
        // then fails as neither http nor https.
        QTest::newRow("a look-alike scheme") << u"httpx://x"_s << u"https://h.test/"_s << QString();
        QTest::newRow("script") << u"javascript:alert(1)"_s << u"https://h.test/"_s << QString();
        QTest::newRow("a local file") << u"file:///etc/passwd"_s << u"https://h.test/"_s << QString();
        QTest::newRow("no host") << u"https:///x"_s << u"https://h.test/"_s << QString();
        // Refused before the joining, which would otherwise make the base address itself out of
        // it.
        QTest::newRow("blank") << u"  "_s << u"https://h.test/"_s << QString();
    }
    void fileAddressesOfTheService() {
        QFETCH(QString, address);
        QFETCH(QString, base);
        QFETCH(QString, opened);
        const std::optional<QUrl> url = serviceFileUrl(address, base);
        QCOMPARE(url ? url->toString() : QString(), opened);

        QList<QUrl> handed;
        const EnvUrls urls{.prod = {}, .backup = {}, .dev = base};
        testkit::TestContainer tc({envProvider.overrideWith([urls](Ref) { return std::make_unique<Env>(urls); }),
                                   urlOpenerProvider.overrideWithValue(UrlOpener([&handed](const QUrl& u) {
                                       handed << u;
                                       return true;
                                   }))});
        QCOMPARE(openServiceFile(tc.container(), address), !opened.isEmpty());
        QCOMPARE(handed.size(), opened.isEmpty() ? 0 : 1);
    }

    // What the desktop's opener answers decides: nothing to open a web address with is no success.
    void aWebAddressNobodyTakesIsNotOpened_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("opened");
        QTest::newRow("no browser") << QByteArray("exit 3") << false;
        QTest::newRow("a browser took it") << QByteArray("exit 0") << true;
        // The script outlasts the 1500 ms the opener waits for an exit, and that counts as taken.
        QTest::newRow("a browser keeps it waiting") << QByteArray("sleep 3") << true;
    }
    void aWebAddressNobodyTakesIsNotOpened() {
#if !defined(Q_OS_LINUX)
        QSKIP("the desktop's opener here is xdg-open");
#endif
        QFETCH(QByteArray, script);
        QFETCH(bool, opened);
        QTemporaryDir bin;
        QFile fake(bin.filePath(u"xdg-open"_s));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        // The script first writes its argument to the file "given", without a newline, and only
        // then runs the row's line, so the address is recorded even when the script goes on to
        // sleep or to exit with 3.
        fake.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(bin.filePath(u"given"_s)) + "'\n" + script +
                   "\n");
        fake.close();
        QVERIFY(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        // A failing QVERIFY or QCOMPARE returns from the function at once; the guard still puts
        // PATH back for the tests that follow.
        const auto restore = qScopeGuard([&path] { qputenv("PATH", path); });

        testkit::TestContainer tc;
        const QUrl url(u"http://127.0.0.1:8765/demo-audio/voice/call-12.wav"_s);
        QCOMPARE(tc.container().read(urlOpenerProvider)(url), opened);
        QFile given(bin.filePath(u"given"_s));
        QVERIFY(given.open(QIODevice::ReadOnly));
        QCOMPARE(given.readAll(), url.toEncoded());
    }
};

BEXLORA_TEST(UrlOpenerTest)
#include "url_opener_test.moc"
