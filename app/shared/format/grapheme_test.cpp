/*
 * Checks that an initial keeps all code units of the first perceived character, and that a blank
 * name gives the same empty text as no name.
 */
#include "shared/format/grapheme.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class GraphemeTest : public QObject {
    Q_OBJECT
private slots:
    void firstGraphemeKeepsTheWholeCharacter_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("blank") << u"   "_s << QString();
        QTest::newRow("trimmed and upper-cased") << u"  ali"_s << u"A"_s;
        // The letter and its mark are two code units in one grapheme; upper-casing changes the
        // letter alone.
        QTest::newRow("combining mark stays") << u" e\u0301lbek"_s << u"E\u0301"_s;
        // Taking a single code unit would leave half a pair.
        QTest::newRow("surrogate pair") << u"\U0001F600x"_s << u"\U0001F600"_s;
        QTest::newRow("cyrillic") << u"юлдуз"_s << u"Ю"_s;
    }
    void firstGraphemeKeepsTheWholeCharacter() {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(format::firstGrapheme(name), initial);
        QCOMPARE(format::firstGrapheme(std::nullopt), QString());
    }
};

BEXLORA_TEST(GraphemeTest)
#include "grapheme_test.moc"
