/*
 * Turns dates, chart queries and amounts into the short texts of the chart. A date is matched
 * against three dashed shapes, then handed to parseDate, and comes back unchanged if nothing fits,
 * so odd input is shown rather than lost. Month names come from two helpers, one for a month
 * standing alone and one for a month after a day. The current day is passed in by the caller, not
 * read here.
 */
#include "features/statistics/presentation/chart_labels.h"

#include "core/network/parse_date.h"
#include "features/statistics/statistics_texts.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"

#include <QtCore/QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace stats {

namespace {

// Names of the interface's language; the default locale's where that one has none.
QString statsStandaloneMonth(int month, QLocale::FormatType form) {
    // The standalone form is for a month without a day. In Russian, March is "март" alone but
    // "марта" after a day number, so the two helpers are not interchangeable.
    QString name = statsDateLocale().standaloneMonthName(month, form);
    return name.isEmpty() ? QLocale().standaloneMonthName(month, form) : name;
}
QString statsMonth(int month, QLocale::FormatType form) {
    QString name = statsDateLocale().monthName(month, form);
    return name.isEmpty() ? QLocale().monthName(month, form) : name;
}

// "d MMM yy".
QString statsDayMonthYear(QDate day) {
    // The year keeps two digits with a leading zero: 2005 % 100 is 5 and shows as "05".
    return QString::number(day.day()) + u' ' + statsMonth(day.month(), QLocale::ShortFormat) + u' ' +
           QString::number(day.year() % 100).rightJustified(2, u'0');
}

QString statsTrimmed(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    // Zeros are cut only behind a decimal point: "2.0" becomes "2", while "100" must not shrink to
    // "1".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text;
}

}  // namespace

// Uzbek is written in more than one script, so Latin is named explicitly.
QLocale statsDateLocale() {
    return l10n::isRussian() ? QLocale(QLocale::Russian, QLocale::Russia)
                             : QLocale(QLocale::Uzbek, QLocale::LatinScript, QLocale::Uzbekistan);
}

QString chartDateLabel(const std::optional<QString>& dateText, QDate today) {
    if (!dateText || dateText->isEmpty()) return format::missingValue();
    const QString& text = *dateText;
    // The patterns are anchored and differ in their digit counts, so at most one can match. An ISO
    // date starts with four digits and falls through to parseDate. Being static, they are built
    // once.
    static const QRegularExpression monthYear(u"^(\\d{2})-(\\d{4})$"_s);
    static const QRegularExpression dayMonth(u"^(\\d{2})-(\\d{2})$"_s);
    static const QRegularExpression dayMonthYear(u"^(\\d{2})-(\\d{2})-(\\d{4})$"_s);
    if (const auto m = monthYear.match(text); m.hasMatch()) {
        const int month = m.captured(1).toInt();
        // Two digits can still be no month: "13-2024" is returned as it came.
        if (month < 1 || month > 12) return text;
        return statsStandaloneMonth(month, QLocale::ShortFormat) + u' ' + m.captured(2);
    }
    if (const auto m = dayMonth.match(text); m.hasMatch()) {
        // The text has no year, so today's is used. "29-02" is therefore valid in a leap year and
        // otherwise comes back unchanged.
        const QDate day(today.year(), m.captured(2).toInt(), m.captured(1).toInt());
        if (!day.isValid()) return text;
        return QString::number(day.day()) + u' ' + statsMonth(day.month(), QLocale::ShortFormat);
    }
    if (const auto m = dayMonthYear.match(text); m.hasMatch()) {
        const QDate day(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        return day.isValid() ? statsDayMonthYear(day) : text;
    }
    if (const std::optional<QDateTime> moment = parseDate(QStringView(text))) return statsDayMonthYear(moment->date());
    return text;
}

QString periodLabel(const ChartQuery& query) {
    if (query.hasRange()) {
        // Takes the whole period around the start and checks both ends. By month, 1 to 31 March
        // 2025 shows as the month's name and year; 10 March to 25 April shows as two dates. A week
        // has no name, so even a whole one shows its dates.
        const format::DayRange whole = periodOf(query.format, *query.start);
        const bool exact = whole.first == *query.start && whole.last == *query.end;
        if (exact && query.format == ChartFormat::year) return QString::number(query.start->year());
        if (exact && query.format == ChartFormat::month)
            return statsStandaloneMonth(query.start->month(), QLocale::LongFormat) + u' ' +
                   QString::number(query.start->year());
        return format::formatDate(QDateTime(*query.start, QTime(0, 0))) + u" — "_s +
               format::formatDate(QDateTime(*query.end, QTime(0, 0)));
    }
    switch (query.format) {
    case ChartFormat::year: return StatsChartText::byYears();
    case ChartFormat::month: return StatsChartText::byMonths();
    case ChartFormat::week: return StatsChartText::byWeeks();
    }
    // Reached when the value is none of the three enumerators, which a cast from int allows.
    return StatsChartText::byMonths();
}

QString statsCompactNumber(double value) {
    const double magnitude = std::abs(value);
    const char* suffix = "";
    double scaled = value;
    // The unit is chosen by magnitude and the signed value is scaled, so -1500 gives "-1.5K".
    if (magnitude >= 1e12) {
        scaled = value / 1e12;
        suffix = "T";
    } else if (magnitude >= 1e9) {
        scaled = value / 1e9;
        suffix = "B";
    } else if (magnitude >= 1e6) {
        scaled = value / 1e6;
        suffix = "M";
    } else if (magnitude >= 1e3) {
        scaled = value / 1e3;
        suffix = "K";
    }
    // Two significant figures at most below 100 of the unit, as short forms go.
    const int decimals = std::abs(scaled) >= 100 ? 0 : std::abs(scaled) >= 10 ? 0 : 1;
    // Below a thousand there is no suffix and the value is rounded to a whole number.
    QString text = statsTrimmed(scaled, *suffix ? decimals : 0);
    // A small negative such as -0.4 rounds to "-0", which would look odd on an axis.
    if (text == u"-0") text = u"0"_s;
    return text + QString::fromLatin1(suffix);
}

}  // namespace stats
