/*
 * Compares both formatters with fixed texts, one row per instant, and sends the same instant
 * through the optional overload of formatDate as well. The rows built without a zone are local
 * time already, so the UTC row is the one that exercises the conversion.
 */
#include "shared/format/date_format.h"

#include "testkit/test_registry.h"

#include <QtCore/QTimeZone>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace format;

class DateFormatTest : public QObject {
    Q_OBJECT
private slots:
    void datesShowTheLocalCalendar_data() {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("dateTime");
        // The tests run in Asia/Tashkent, UTC+5.
        QTest::newRow("local") << QDateTime(QDate(2024, 3, 5), QTime(14, 7)) << u"05.03.2024"_s
                               << u"05.03.2024 14:07"_s;
        // 20:30 plus 5 hours is 01:30 on 5 March, so the date must be taken after the conversion.
        QTest::newRow("UTC evening is the next local day")
            << QDateTime(QDate(2024, 3, 4), QTime(20, 30), QTimeZone::utc()) << u"05.03.2024"_s
            << u"05.03.2024 01:30"_s;
        // Rounding the last second up would show the next year.
        QTest::newRow("seconds are dropped, not rounded")
            << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)) << u"31.12.2024"_s << u"31.12.2024 23:59"_s;
        QTest::newRow("an early year keeps four digits")
            << QDateTime(QDate(812, 1, 2), QTime(3, 4)) << u"02.01.0812"_s << u"02.01.0812 03:04"_s;
        // A default-constructed QDateTime is invalid and must show the same dash as no instant.
        QTest::newRow("invalid") << QDateTime() << u"—"_s << u"—"_s;
    }
    void datesShowTheLocalCalendar() {
        QFETCH(QDateTime, instant);
        QFETCH(QString, date);
        QFETCH(QString, dateTime);
        QCOMPARE(formatDate(instant), date);
        QCOMPARE(formatDateTime(instant), dateTime);
        QCOMPARE(formatDate(std::optional<QDateTime>(instant)), date);
        QCOMPARE(formatDate(std::nullopt), u"—"_s);
        QCOMPARE(formatDateTime(std::nullopt), u"\u2014"_s);
    }
};

BEXLORA_TEST(DateFormatTest)
#include "date_format_test.moc"
