#include "core/network/path_segment.h"

#include "network_test_support.h"
#include "testkit/test_registry.h"

#include "shared/models/json_io.h"

#include <QtTest/QtTest>

using namespace Qt::StringLiterals;
using nettest::Rig;
using testkit::Reply;

class PathSegmentTest : public QObject {
    Q_OBJECT
private slots:
    // An id is one segment of the path it goes into; one that would move the request elsewhere on
    // the service (up, or onto the collection itself) never leaves the program.
    void anIdStaysOneSegment_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("arrives");  // the path the service sees; empty: nothing is sent
        QTest::newRow("plain") << u"d-17_a.b~"_s << u"api/drafts/d-17_a.b~"_s;
        QTest::newRow("slash and query") << u"a/b?c#d"_s << u"api/drafts/a%2Fb%3Fc%23d"_s;
        QTest::newRow("dot dot") << u".."_s << QString();
        QTest::newRow("dot") << u"."_s << QString();
        QTest::newRow("empty") << QString() << QString();
        // The service may decode an encoded slash: refused too.
        QTest::newRow("climbing inside") << u"../../shops/3"_s << QString();
    }
    void anIdStaysOneSegment() {
        QFETCH(QString, id);
        QFETCH(QString, arrives);
        Rig rig;
        std::optional<QString> seen;
        rig.service.handle("PATCH", u"api/drafts/{id}"_s, [&](const testkit::Request& r) {
            seen = r.path;
            return Reply::json(200, Json::object());
        });
        const QString path = u"api/drafts/"_s + pathSegment(id);
        std::optional<HttpResponse> answer = rig.run(rig.api.client().patch(path, Json{{"name", "x"}}));
        QVERIFY(answer);
        if (arrives.isEmpty()) {
            QVERIFY(!answer->isSuccess());
            QVERIFY(!answer->requestSent);  // so its failure is no "may have been done"
            QVERIFY(rig.service.requests().isEmpty());
        } else {
            QVERIFY2(answer->isSuccess(), qPrintable(answer->errorText));
            QVERIFY(seen);
            QVERIFY2(seen->endsWith(arrives), qPrintable(*seen));
        }
    }

    // Whatever built the path: a dot segment, written or encoded, is never sent.
    void aPathWithADotSegmentIsNotSent_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("written") << u"api/mobile/shops/3/catalog-imports/.."_s;
        QTest::newRow("encoded") << u"api/mobile/shops/3/catalog-imports/%2E%2E"_s;
        QTest::newRow("in the middle") << u"api/mobile/shops/3/./catalog-imports"_s;
        QTest::newRow("encoded slash around it") << u"api/mobile/shops/3/x%2F..%2Fy"_s;
    }
    void aPathWithADotSegmentIsNotSent() {
        QFETCH(QString, path);
        Rig rig;
        std::optional<HttpResponse> answer = rig.run(rig.api.client().post(path, Json::object()));
        QVERIFY(answer);
        QVERIFY(!answer->isSuccess());
        QVERIFY(!answer->requestSent);
        QVERIFY(rig.service.requests().isEmpty());
    }
};

BEXLORA_TEST(PathSegmentTest)
#include "path_segment_test.moc"
