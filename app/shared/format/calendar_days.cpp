/*
 * Works out the first and last days of periods with QDate arithmetic alone; localDay is the one
 * step that depends on the time zone.
 */
#include "shared/format/calendar_days.h"

#include <QtCore/QDateTime>

using namespace Qt::StringLiterals;

namespace format {

QDate localDay(qint64 msSinceEpoch) { return QDateTime::fromMSecsSinceEpoch(msSinceEpoch).date(); }

// dayOfWeek runs from 1 (Monday) to 7 (Sunday), so a Sunday moves back 6 days.
QDate mondayOf(QDate day) { return day.addDays(1 - day.dayOfWeek()); }

DayRange weekOf(QDate day, int offset) {
    const QDate monday = mondayOf(day).addDays(7 * qint64(offset));
    return {monday, monday.addDays(6)};
}

DayRange monthOf(QDate day, int offset) {
    // Every month has a 1st, so addMonths never has to shorten the day, as it would from the 31st.
    const QDate first = QDate(day.year(), day.month(), 1).addMonths(offset);
    return {first, first.addMonths(1).addDays(-1)};
}

DayRange yearOf(QDate day, int offset) {
    const int year = day.year() + offset;
    return {QDate(year, 1, 1), QDate(year, 12, 31)};
}

DayRange daysEndingOn(QDate last, int count) { return {last.addDays(1 - qint64(count)), last}; }

QString isoDay(QDate day) { return day.toString(u"yyyy-MM-dd"_s); }

}  // namespace format
