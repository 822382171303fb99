/*
 * Checks the encoder byte by byte and the control filter character by character. Both tests are
 * table-driven: Qt runs the function ending in _data first, then calls the test once for each row
 * it added.
 */
#include "core/printer/cp866_codec.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class Cp866CodecTest : public QObject {
    Q_OBJECT
private slots:
    void encodes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // G' is 47 27; then а (0x0430) gives 0x80 + 0x20 = A0 and л (0x043B) gives AB.
        QTest::newRow("Uzbek G with breve") << u"Ғалла"_s << QByteArray::fromHex("4727a0ababa0");
        QTest::newRow("small g with breve") << u"ғ"_s << QByteArray("g'");
        QTest::newRow("ASCII") << u"Jami: 12"_s << QByteArray("Jami: 12");
        // These letters sit at the ends of the mapped runs, where a wrong bound or offset would
        // show: 80 and 9F for capitals, A0 and AF, then E0 and EF for small letters.
        QTest::newRow("first and last of the page") << u"АЯапря"_s << QByteArray::fromHex("809fa0afe0ef");
        QTest::newRow("yo and Ukrainian") << u"ЁёЄєЇїЎў"_s << QByteArray::fromHex("f0f1f2f3f4f5f6f7");
        QTest::newRow("signs") << u"°№"_s << QByteArray::fromHex("f8fc");
        QTest::newRow("Latin-1 as its own byte") << u"é"_s << QByteArray::fromHex("e9");
        QTest::newRow("euro beyond the page") << u"€"_s << QByteArray("?");
        QTest::newRow("surrogate pair is one character") << u"a😀b"_s << QByteArray("a?b");
        QTest::newRow("Kazakh and Tajik letters") << u"ҚқҲҳҶҷӘәҢңӨөҮүҺһ"_s << QByteArray("QqHhJjAaNnOoUuHh");
    }
    void encodes() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Cp866Codec::encode(text), bytes);
    }

    void controlsNeverReachThePrinter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        // ESC, NUL and 0x19 disappear, while p and 0xFA stay as ordinary characters. Without its
        // ESC the p no longer starts a command.
        QTest::newRow("drawer kick") << u"Shop\x1bp\x00\x19\xfa"_s << u"Shopp\u00fa"_s;
        QTest::newRow("cut") << u"A\x1dV0B"_s << u"AV0B"_s;
        QTest::newRow("tab becomes a space") << u"a\tb"_s << u"a b"_s;
        QTest::newRow("line feed stays") << u"a\nb"_s << u"a\nb"_s;
        QTest::newRow("carriage return and DEL go") << u"a\r\nb\x7f"_s << u"a\nb"_s;
        QTest::newRow("plain text unchanged") << u"Go'sht Сут"_s << u"Go'sht Сут"_s;
    }
    void controlsNeverReachThePrinter() {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        QCOMPARE(printtext::stripControls(text), printed);
    }
};

// The test class is defined in a .cpp file, so its moc output has to be included here, after the
// class.
BEXLORA_TEST(Cp866CodecTest)
#include "cp866_codec_test.moc"
