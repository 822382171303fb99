/*
 * Checks how a stored path becomes an address and which addresses get as far as the system's
 * opener. The first test is a table run on the pure function with a given base; the second goes
 * through a container whose opener is replaced by one that records what it is handed.
 */
#include "features/rentals/rental_files.h"

#include "core/config/env_provider.h"
#include "core/desktop/url_opener.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class RentalFilesTest : public QObject {
    Q_OBJECT
private slots:
    void addressesJoinTheBaseWithOneSlash_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("address");  // empty: none
        const QString joined = u"https://h.test/storage/r/1.jpg"_s;
        QTest::newRow("slash on the path") << u"https://h.test"_s << u"/storage/r/1.jpg"_s << joined;
        QTest::newRow("slash on the base") << u"https://h.test/"_s << u"storage/r/1.jpg"_s << joined;
        QTest::newRow("slash on both") << u"https://h.test/"_s << u"/storage/r/1.jpg"_s << joined;
        QTest::newRow("neither") << u"https://h.test"_s << u"storage/r/1.jpg"_s << joined;
        QTest::newRow("full address stays")
            << u"https://h.test"_s << u"https://cdn.test/x.pdf"_s << u"https://cdn.test/x.pdf"_s;
        QTest::newRow("plain http stays")
            << u"https://h.test"_s << u"http://cdn.test/x.pdf"_s << u"http://cdn.test/x.pdf"_s;
        // The scheme starts with "http" but is another one, so comparing the first four letters
        // would not be enough.
        QTest::newRow("httpx is no address") << u"https://h.test"_s << u"httpx://cdn.test/x.pdf"_s << QString();
        QTest::newRow("javascript") << u"https://h.test"_s << u"javascript:alert(1)"_s << QString();
        // An empty path must give no address, not the bare base URL.
        QTest::newRow("empty") << u"https://h.test"_s << QString() << QString();
    }
    void addressesJoinTheBaseWithOneSlash() {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, address);
        const std::optional<QUrl> url = rentalFileUrl(path, base);
        // No address is compared as an empty string, matching the table's last column.
        QCOMPARE(url ? url->toString() : QString(), address);
    }

    // Only a web address reaches the system's opener, joined to the base URL in use.
    void onlyWebAddressesAreOpened() {
        QList<QUrl> opened;
        // The replacement always answers true, so the refusal expected below cannot be the
        // opener's own answer.
        testkit::TestContainer tc({urlOpenerProvider.overrideWithValue(UrlOpener([&opened](const QUrl& u) {
            opened << u;
            return true;
        }))});
        const QString base = tc.container().read(envProvider).baseUrl();
        QVERIFY(openRentalFile(tc.container(), u"/storage/r/2.pdf"_s));
        QVERIFY(!openRentalFile(tc.container(), u"httpx://cdn.test/x.pdf"_s));
        // The refused address must not have reached the opener at all, not merely have returned
        // false.
        QCOMPARE(opened.size(), 1);
        // The path is written without its leading slash here, yet must join to the same address.
        QCOMPARE(opened[0], *rentalFileUrl(u"storage/r/2.pdf"_s, base));
        QVERIFY(opened[0].toString().endsWith(u"/storage/r/2.pdf"_s));
    }
};

BEXLORA_TEST(RentalFilesTest)
#include "rental_files_test.moc"
