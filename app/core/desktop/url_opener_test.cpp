#include "core/desktop/url_opener.h"

#include "core/config/env_provider.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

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
        QTest::newRow("absolute") << u" https://cdn.test/p.jpg "_s << u"https://h.test/"_s << u"https://cdn.test/p.jpg"_s;
        QTest::newRow("another scheme") << u"ftp://h.test/v"_s << u"https://h.test/"_s << QString();
        QTest::newRow("a look-alike scheme") << u"httpx://x"_s << u"https://h.test/"_s << QString();
        QTest::newRow("script") << u"javascript:alert(1)"_s << u"https://h.test/"_s << QString();
        QTest::newRow("a local file") << u"file:///etc/passwd"_s << u"https://h.test/"_s << QString();
        QTest::newRow("no host") << u"https:///x"_s << u"https://h.test/"_s << QString();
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
};

BEXLORA_TEST(UrlOpenerTest)
#include "url_opener_test.moc"
