/*
 * Turns date text into a QDateTime in two stages: a hand-written scan of fixed positions, then a
 * regular expression for what the scan declines. The scan's outer optional tells whether it
 * decided, the inner one holds the answer, possibly none. The JSON overload scans the UTF-8 bytes
 * in place and builds a QString only when the scan declines.
 */
#include "core/network/parse_date.h"

#include <QtCore/QRegularExpression>

#include "shared/models/json_io.h"

namespace {
// The service's own forms ("2024-01-15T10:20:30.123456Z", "2024-01-15 10:20:30", "2024-01-15")
// read without the regular expression: a directory of thousands of clients carries several
// dates per client. Anything else (and 24:00) is left to the full reader: nullopt.
template <class C>
std::optional<std::optional<QDateTime>> parseServiceDate(const C* s, qsizetype n) {
    auto digits = [s](qsizetype at, qsizetype count) {
        int v = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const auto c = s[i];
            if (c < '0' || c > '9') return -1;
            v = v * 10 + int(c - '0');
        }
        return v;
    };
    // The length test must come first: it keeps s[4], s[7] and the ten date positions in range.
    if (n < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    if (year < 0 || month < 0 || day < 0) return std::nullopt;
    int hour = 0, minute = 0, second = 0, ms = 0;
    bool utc = false;
    if (n > 10) {
        if (n < 19 || (s[10] != 'T' && s[10] != ' ') || s[13] != ':' || s[16] != ':') return std::nullopt;
        hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
        if (hour < 0 || minute < 0 || second < 0 || hour == 24) return std::nullopt;
        qsizetype at = 19;
        if (at < n && s[at] == '.') {
            const qsizetype first = ++at;
            int scale = 100;
            while (at < n && s[at] >= '0' && s[at] <= '9') {
                // "1234" adds 100 + 20 + 3; by the fourth digit scale is 0, so further digits add
                // nothing.
                ms += int(s[at] - '0') * scale;  // truncated to ms
                scale /= 10;
                ++at;
            }
            if (at == first) return std::nullopt;
        }
        if (at < n && (s[at] == 'Z' || s[at] == 'z')) {
            utc = true;
            ++at;
        }
        // Anything left over, such as "+05:00", hands the whole text to the full reader.
        if (at != n) return std::nullopt;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    // An engaged outer optional with an empty inner one is a final no: "2024-02-30" has the right
    // form but no such day, so the regular expression is not tried.
    if (!date.isValid() || !time.isValid()) return std::optional<QDateTime>();
    const QDateTime at(date, time, utc ? Qt::UTC : Qt::LocalTime);
    if (!at.isValid()) return std::optional<QDateTime>();
    return std::optional<QDateTime>(at);
}
}  // namespace

std::optional<QDateTime> parseDate(QStringView text) {
    if (auto quick = parseServiceDate(text.utf16(), text.size())) return *quick;
    // Date, optional time with optional fraction, optional "Z" or offset; basic or extended form.
    static const QRegularExpression form(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
        R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    if (text.isEmpty()) return std::nullopt;
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;

    // A group that took no part in the match gives an empty view, so "2024-01-15T10" reads as
    // 10:00:00.
    const auto number = [&m](int group, int fallback = 0) {
        const QStringView s = m.capturedView(group);
        return s.isEmpty() ? fallback : s.toInt();
    };
    QDate date(number(1), number(2), number(3));
    if (!date.isValid()) return std::nullopt;

    int hour = number(4), minute = number(5), second = number(6);
    int ms = 0;
    if (const QStringView fraction = m.capturedView(7); !fraction.isEmpty())
        ms = (fraction.left(3).toString() + QStringLiteral("00")).left(3).toInt();  // truncated to ms
    // QTime has no hour 24, so 2024-01-31T24:00 becomes 2024-02-01 at 00:00. 24:00:01 keeps its
    // hour and fails the time check below.
    if (hour == 24 && minute == 0 && second == 0 && ms == 0) {
        hour = 0;
        date = date.addDays(1);
    }
    const QTime time(hour, minute, second, ms);
    if (!time.isValid()) return std::nullopt;

    // Group 8 is the whole zone part, "Z" or an offset.
    if (m.capturedView(8).isEmpty()) {
        QDateTime local(date, time, Qt::LocalTime);
        if (!local.isValid()) return std::nullopt;
        return local;
    }
    int offsetSeconds = 0;
    // Group 9 is the offset's sign, empty for "Z", which leaves the offset at 0.
    if (!m.capturedView(9).isEmpty()) {
        const int oh = number(10), om = number(11);
        if (oh > 23 || om > 59) return std::nullopt;
        offsetSeconds = (oh * 3600 + om * 60) * (m.capturedView(9) == u'-' ? -1 : 1);
    }
    QDateTime utc(date, time, Qt::UTC);
    if (!utc.isValid()) return std::nullopt;
    // The offset is subtracted to reach UTC: 10:20:30+05:00 gives 05:20:30.
    return utc.addSecs(-offsetSeconds);
}

std::optional<QDateTime> parseDate(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    const std::string& s = value.get_ref<const std::string&>();
    if (auto quick = parseServiceDate(s.data(), qsizetype(s.size()))) return *quick;
    return parseDate(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
}
