/*
 * Checks answerCutShort over a table of answers. Each row gives the method, status, headers and
 * count of body bytes, then the expected verdict; no request is sent. A row expects true when a
 * success that may carry a body holds fewer bytes than a readable length says, with no real
 * content encoding. The other rows each break one of these conditions.
 */
#include "core/network/transport.h"

#include "testkit/test_registry.h"

#include <QtTest/QtTest>

using network::answerCutShort;

class TransportTest : public QObject {
    Q_OBJECT
private slots:
    // Qt can end a reply whose connection closed in the middle of its body as if the body were
    // whole; such an answer is a broken connection, not a success with half a body.
    void anAnswerShorterThanItsLengthBrokeOff_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<HeaderList>("headers");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("cut");
        const HeaderList length1000{{"Content-Type", "application/json"}, {"Content-Length", "1000"}};
        QTest::newRow("one byte of 1000") << QByteArray("PUT") << 200 << length1000 << 1 << true;
        QTest::newRow("a created record cut short") << QByteArray("POST") << 201 << length1000 << 10 << true;
        // One byte is lacking here too, so the status 422 alone keeps the verdict false.
        QTest::newRow("an error keeps its status") << QByteArray("GET") << 422 << length1000 << 999 << false;
        QTest::newRow("a redirect's body is Qt's to drop") << QByteArray("POST") << 302 << length1000 << 0 << false;
        QTest::newRow("whole") << QByteArray("PUT") << 200 << length1000 << 1000 << false;
        // The header's name matches in lower case and the spaces around its value do not matter: "
        // 10 " counts as 10, and 3 bytes are too few.
        QTest::newRow("header in lower case")
            << QByteArray("GET") << 200 << HeaderList{{"content-length", " 10 "}} << 3 << true;
        QTest::newRow("no length") << QByteArray("GET") << 200 << HeaderList{{"Content-Type", "application/json"}} << 1
                                   << false;
        QTest::newRow("length not a number")
            << QByteArray("GET") << 200 << HeaderList{{"Content-Length", "ten"}} << 1 << false;
        // Content-Length counts the bytes as sent, here 40 compressed ones, so it cannot be
        // compared with the decoded body.
        QTest::newRow("compressed: decoded bytes are not counted")
            << QByteArray("GET") << 200 << HeaderList{{"Content-Encoding", "gzip"}, {"Content-Length", "40"}} << 2
            << false;
        // "identity" means that nothing was encoded, so 2 bytes of 40 are a cut.
        QTest::newRow("identity encoding is counted")
            << QByteArray("GET") << 200 << HeaderList{{"Content-Encoding", "identity"}, {"Content-Length", "40"}} << 2
            << true;
        QTest::newRow("HEAD has no body") << QByteArray("HEAD") << 200 << length1000 << 0 << false;
        QTest::newRow("204 has no body") << QByteArray("DELETE") << 204 << length1000 << 0 << false;
    }
    void anAnswerShorterThanItsLengthBrokeOff() {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(HeaderList, headers);
        QFETCH(int, bytes);
        QFETCH(bool, cut);
        QCOMPARE(answerCutShort(method, status, headers, bytes), cut);
    }
};

BEXLORA_TEST(TransportTest)
#include "transport_test.moc"
