/*
 * Writes local dates and times digit by digit into one reserved string, so no locale takes part.
 * The optional overloads pass a present value on to the plain ones, which answer an invalid
 * instant with the dash.
 */
#include "shared/format/date_format.h"

namespace format {
namespace {
// Appends the last two digits of v with a leading zero; v must not be negative, or the remainders
// would give characters below '0'.
void two(QString& out, int v) {
    out += QLatin1Char(char('0' + v / 10 % 10));
    out += QLatin1Char(char('0' + v % 10));
}

void date(QString& out, const QDate& d) {
    two(out, d.day());
    out += u'.';
    two(out, d.month());
    out += u'.';
    const int y = d.year();
    // Two pairs keep four digits for early years: 812 gives 08 and 12.
    two(out, y / 100);
    two(out, y % 100);
}
}  // namespace

QString formatDate(const QDateTime& instant) {
    if (!instant.isValid()) return missingValue();
    QString out;
    out.reserve(10);
    date(out, instant.toLocalTime().date());
    return out;
}

QString formatDateTime(const QDateTime& instant) {
    if (!instant.isValid()) return missingValue();
    const QDateTime local = instant.toLocalTime();
    QString out;
    out.reserve(16);
    date(out, local.date());
    out += u' ';
    two(out, local.time().hour());
    out += u':';
    two(out, local.time().minute());
    return out;
}

QString formatDate(const std::optional<QDateTime>& instant) { return instant ? formatDate(*instant) : missingValue(); }

QString formatDateTime(const std::optional<QDateTime>& instant) {
    return instant ? formatDateTime(*instant) : missingValue();
}

}  // namespace format
