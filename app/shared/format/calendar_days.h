#pragma once
// Periods on the local calendar: weeks (Monday to Sunday), months, years and runs of days ending
// on a given day. Every step is a whole calendar day or month of QDate, never a multiple of
// 24 hours: a day that a clock change shortens or lengthens would move the start a day off.
#include <QtCore/QDate>
#include <QtCore/QString>

namespace format {

struct DayRange {
    QDate first;
    QDate last;
    bool operator==(const DayRange&) const = default;
};

// The local calendar day of an instant (milliseconds since the epoch).
QDate localDay(qint64 msSinceEpoch);

// The Monday of day's week.
QDate mondayOf(QDate day);
// The week, month or year holding day, moved by offset whole weeks, months or years.
DayRange weekOf(QDate day, int offset = 0);
DayRange monthOf(QDate day, int offset = 0);
DayRange yearOf(QDate day, int offset = 0);
// count calendar days ending on last (count 1: last alone).
DayRange daysEndingOn(QDate last, int count);

// "yyyy-MM-dd", whatever the interface's language.
QString isoDay(QDate day);

}  // namespace format
