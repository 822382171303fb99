/*
 * Checks the SMS estimate as a table of texts with their expected length, number of SMS and size
 * of one SMS. The rows sit mostly on either side of a limit: 160 and 153 for GSM text, 70 and 67
 * for UCS-2. The last test multiplies the estimate by the recipients.
 */
#include "features/sms_mailings/data/sms_segments.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace mailings;

class SmsSegmentsTest : public QObject {
    Q_OBJECT
private slots:
    void estimates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("segments");
        QTest::addColumn<int>("perSegment");
        const QString a160(160, u'a');
        QTest::newRow("empty") << QString() << 0 << 0 << 160;
        QTest::newRow("160") << a160 << 160 << 1 << 160;
        // One letter over the limit changes the part size as well, from 160 to 153.
        QTest::newRow("161") << a160 + u'a' << 161 << 2 << 153;
        QTest::newRow("306") << QString(306, u'a') << 306 << 2 << 153;
        QTest::newRow("307") << QString(307, u'a') << 307 << 3 << 153;
        QTest::newRow("70 Cyrillic") << QString(70, u'ж') << 70 << 1 << 70;
        QTest::newRow("71 Cyrillic") << QString(71, u'ж') << 71 << 2 << 67;
        QTest::newRow("placeholder alone") << u"{{client_name}}"_s << 14 << 1 << 160;
        QTest::newRow("placeholder in text") << u"Salom {{client_name}}!"_s << 21 << 1 << 160;
        QTest::newRow("repeated and unknown") << u"{{currency}}{{currency}}{{other_thing}}"_s << 16 << 1 << 160;
        // The blanks keep this from being a placeholder. Four braces at 2 each and 13 other
        // characters, 11 of the name and 2 blanks, make 21.
        QTest::newRow("blanks inside: literal") << u"{{ client_name }}"_s << 4 * 2 + 13 << 1 << 160;
        QTest::newRow("single braces") << u"{client_name}"_s << 15 << 1 << 160;
        // In UCS-2 a brace costs 1 and not 2: 4 + 3 = 7.
        QTest::newRow("non-ASCII name forces UCS-2") << u"{{имя}}"_s << 7 << 1 << 70;
        // 13 + 150 = 163, which is over 160.
        QTest::newRow("placeholder never forces UCS-2")
            << u"{{business_phone}}"_s + QString(150, u'a') << 163 << 2 << 153;
        QTest::newRow("euro counts 2") << QString(159, u'a') + u"€"_s << 161 << 2 << 153;
        QTest::newRow("bracket counts 2") << QString(159, u'a') + u"["_s << 161 << 2 << 153;
        const QString emoji = u"😀"_s;
        const auto emojis = [&emoji](int n) { return emoji.repeated(n); };
        QTest::newRow("emoji: two code units") << emoji << 2 << 1 << 70;
        QTest::newRow("35 emoji") << emojis(35) << 70 << 1 << 70;
        // 35 × 2 + 1 = 71, one over a single SMS.
        QTest::newRow("35 emoji and a letter") << emojis(35) + u'a' << 71 << 2 << 67;
        QTest::newRow("67 emoji") << emojis(67) << 134 << 2 << 67;
        QTest::newRow("70 emoji") << emojis(70) << 140 << 3 << 67;
        // The emoji takes the 68 plain letters into UCS-2 with it: 68 + 2 = 70.
        QTest::newRow("GSM text with one emoji") << QString(68, u'a') + emoji << 70 << 1 << 70;
        QTest::newRow("134 Cyrillic") << QString(134, u'ж') << 134 << 2 << 67;
        QTest::newRow("135 Cyrillic") << QString(135, u'ж') << 135 << 3 << 67;
        QTest::newRow("extension set, 2 each") << u"^{}\\[~]|€"_s << 18 << 1 << 160;
        QTest::newRow("80 extension chars") << QString(80, u'€') << 160 << 1 << 160;
        QTest::newRow("80 extension chars and a letter") << QString(80, u'~') + u'a' << 161 << 2 << 153;
        QTest::newRow("Cyrillic and emoji") << QString(68, u'ж') + emoji << 70 << 1 << 70;
        // The form feed is in neither character set, so it forces UCS-2.
        QTest::newRow("form feed") << u"a\fb"_s << 3 << 1 << 70;
        QTest::newRow("escape and line breaks") << u"a\x1b\r\n"_s << 4 << 1 << 160;
        QTest::newRow("grave accent is not GSM") << u"`"_s << 1 << 1 << 70;
        // A placeholder keeps its typical length of 14 in UCS-2 too.
        QTest::newRow("Cyrillic with placeholder") << u"Салом {{client_name}}"_s << 6 + 14 << 1 << 70;
        QTest::newRow("greek capitals are GSM") << u"ΔΦΓΛΩΠΨΣΘΞ"_s << 10 << 1 << 160;
    }
    void estimates() {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(int, segments);
        QFETCH(int, perSegment);
        const SmsSegmentEstimate e = estimateSmsSegments(text);
        QCOMPARE(e.length, length);
        QCOMPARE(e.segments, segments);
        QCOMPARE(e.perSegment, perSegment);
    }

    void neededCounts() {
        // An empty text has 0 segments but is still charged as one SMS per recipient.
        QCOMPARE(neededSmsCount(u"", 5), 5);
        QCOMPARE(neededSmsCount(QString(161, u'a'), 3), 6);
        // With nobody chosen the product is 0, whatever the text.
        QCOMPARE(neededSmsCount(u"Salom", 0), 0);
    }
};

BEXLORA_TEST(SmsSegmentsTest)
#include "sms_segments_test.moc"
