/*
 * Feeds date texts through the feed's formatter and compares what the column would show, including
 * the fallbacks for text that cannot be parsed.
 */
#include "features/transactions_feed/presentation/feed_date_format.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class FeedDateFormatTest : public QObject {
    Q_OBJECT
private slots:
    void formats_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Exactly ten characters, the longest text still shown without a time.
        QTest::newRow("date") << u"2024-03-05"_s << u"05.03.2024"_s;
        QTest::newRow("date-time") << u"2024-03-05 14:30:00"_s << u"05.03.2024 14:30"_s;
        QTest::newRow("no date") << u"abc"_s << u"abc"_s;
        // Well formed, but February has no 30th, so parsing fails and the text is shown unchanged,
        // not rolled over into March.
        QTest::newRow("no such day") << u"2024-02-30"_s << u"2024-02-30"_s;
        QTest::newRow("empty") << u""_s << u"\u2014"_s;
    }
    void formats() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(feed::formatFeedDate(text), shown);
    }
};

BEXLORA_TEST(FeedDateFormatTest)
#include "feed_date_format_test.moc"
