/*
 * Checks the period functions on fixed dates, then the day steps in zones with a clock change. For
 * each such row CalendarZone switches the process's TZ, and the expected first day is compared
 * both with the calendar step, which must hit it, and with a 24-hour step, which must miss it.
 */
#include "shared/format/calendar_days.h"

#include "testkit/test_registry.h"

#include <QtCore/QDateTime>
#include <QtTest/QTest>

#include <ctime>

using namespace Qt::StringLiterals;
using namespace format;

namespace {
// The process's time zone for one test.
class CalendarZone {
public:
    // The earlier value is saved before TZ is overwritten; tzset makes the C library take up the
    // new one.
    explicit CalendarZone(const char* zone) : saved_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~CalendarZone() {
        qputenv("TZ", saved_);
        tzset();
    }

private:
    QByteArray saved_;
};
}  // namespace

class CalendarDaysTest : public QObject {
    Q_OBJECT
private slots:
    void periods() {
        // Sunday belongs to the week before it; months roll over years both ways.
        QCOMPARE(weekOf(QDate(2024, 3, 17)), (DayRange{QDate(2024, 3, 11), QDate(2024, 3, 17)}));
        QCOMPARE(weekOf(QDate(2024, 3, 11), -1), (DayRange{QDate(2024, 3, 4), QDate(2024, 3, 10)}));
        QCOMPARE(monthOf(QDate(2024, 1, 31), 1), (DayRange{QDate(2024, 2, 1), QDate(2024, 2, 29)}));
        QCOMPARE(monthOf(QDate(2024, 1, 15), -1), (DayRange{QDate(2023, 12, 1), QDate(2023, 12, 31)}));
        // Two months reach January 2025 and the other twelve January 2026.
        QCOMPARE(monthOf(QDate(2024, 11, 2), 14), (DayRange{QDate(2026, 1, 1), QDate(2026, 1, 31)}));
        QCOMPARE(yearOf(QDate(2024, 6, 1), 1), (DayRange{QDate(2025, 1, 1), QDate(2025, 12, 31)}));
        // 10 days of March and the 20 from 10 to 29 February, a leap year.
        QCOMPARE(daysEndingOn(QDate(2024, 3, 10), 30), (DayRange{QDate(2024, 2, 10), QDate(2024, 3, 10)}));
        QCOMPARE(isoDay(QDate(987, 3, 4)), QStringLiteral("0987-03-04"));
    }

    // Across a spring-forward change, 24-hour steps back from midnight land on the day before;
    // calendar steps do not.
    void clockChanges_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDate>("first");
        // Berlin's clocks go forward on 31 March 2024, so 6 times 24 hours before midnight on 2
        // April is 23:00 on 26 March.
        QTest::newRow("Berlin week") << "Europe/Berlin"_ba << QDate(2024, 4, 2) << 7 << QDate(2024, 3, 27);
        QTest::newRow("Berlin month") << "Europe/Berlin"_ba << QDate(2024, 4, 2) << 30 << QDate(2024, 3, 4);
        // This day is a Sunday, so the row also runs the weekOf check at the end of clockChanges.
        QTest::newRow("Cairo week") << "Africa/Cairo"_ba << QDate(2024, 4, 28) << 7 << QDate(2024, 4, 22);
    }
    void clockChanges() {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, today);
        QFETCH(int, days);
        QFETCH(QDate, first);
        // Must exist before the QDateTime below, which takes midnight in this zone.
        const CalendarZone tz(zone.constData());
        const qint64 midnight = QDateTime(today, QTime(0, 0)).toMSecsSinceEpoch();
        QCOMPARE(localDay(midnight), today);
        QCOMPARE(daysEndingOn(localDay(midnight), days).first, first);
        QVERIFY(localDay(midnight - qint64(days - 1) * 86'400'000) != first);
        if (today.dayOfWeek() == 7) QCOMPARE(weekOf(today).first, first);
    }
};

BEXLORA_TEST(CalendarDaysTest)
#include "calendar_days_test.moc"
