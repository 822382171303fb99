#include "features/engagement/ugc/ugc_share_links.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace ugc;

class UgcShareLinksTest : public QObject {
    Q_OBJECT
private slots:
    void aStoryLinkBeginsWithItsPlatformsPrefix_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("valid");
        QTest::newRow("telegram story") << u"telegram"_s << u"https://t.me/aziza/s/5"_s << true;
        QTest::newRow("blanks around") << u"telegram"_s << u" \thttps://t.me/aziza/s/5 \n"_s << true;
        QTest::newRow("plain http") << u"telegram"_s << u"http://t.me/aziza/s/5"_s << false;
        // The slash that ends the prefix is what refuses this: after "t.me" the link goes on with
        // a dot.
        QTest::newRow("a host that only begins alike") << u"telegram"_s << u"https://t.me.example.com/s/5"_s << false;
        QTest::newRow("the host alone") << u"telegram"_s << u"https://t.me"_s << false;
        QTest::newRow("instagram story") << u"instagram"_s << u"https://www.instagram.com/stories/aziza/31"_s << true;
        // The Instagram prefix includes "/stories/", so the right host with another path is not
        // enough.
        QTest::newRow("instagram post") << u"instagram"_s << u"https://www.instagram.com/p/abc/"_s << false;
        QTest::newRow("instagram without www")
            << u"instagram"_s << u"https://instagram.com/stories/aziza/31"_s << false;
        QTest::newRow("the other platform's link") << u"instagram"_s << u"https://t.me/aziza/s/5"_s << false;
        QTest::newRow("empty") << u"instagram"_s << QString() << false;
    }
    void aStoryLinkBeginsWithItsPlatformsPrefix() {
        QFETCH(QString, platform);
        QFETCH(QString, link);
        QFETCH(bool, valid);
        QCOMPARE(isUgcShareLinkValid(ugcSharePlatform(platform), link), valid);
    }

    void eachPlatformHasItsHandleAndHint() {
        const UgcSharePlatform telegram = ugcSharePlatform(u"telegram"_s);
        const UgcSharePlatform instagram = ugcSharePlatform(u"instagram"_s);
        QCOMPARE(telegram.key, u"telegram"_s);
        QCOMPARE(instagram.key, u"instagram"_s);
        QVERIFY(telegram.handle.startsWith(u'@') && instagram.handle.startsWith(u'@'));
        // Guards against both platforms being given the same contact.
        QVERIFY(telegram.handle != instagram.handle);
        // A sample link would pass as a link of its own platform.
        QVERIFY(telegram.hint.startsWith(telegram.prefix));
        QVERIFY(instagram.hint.startsWith(instagram.prefix));
    }
};

BEXLORA_TEST(UgcShareLinksTest)
#include "ugc_share_links_test.moc"
