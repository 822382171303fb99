#include "core/network/parse_date.h"

#include <QtCore/QRegularExpression>

#include "shared/models/json_io.h"

std::optional<QDateTime> parseDate(QStringView text) {
    // Date, optional time with optional fraction, optional "Z" or offset; basic or extended form.
    static const QRegularExpression form(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
        R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    if (text.isEmpty()) return std::nullopt;
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;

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
    if (hour == 24 && minute == 0 && second == 0 && ms == 0) {
        hour = 0;
        date = date.addDays(1);
    }
    const QTime time(hour, minute, second, ms);
    if (!time.isValid()) return std::nullopt;

    if (m.capturedView(8).isEmpty()) {
        QDateTime local(date, time, Qt::LocalTime);
        if (!local.isValid()) return std::nullopt;
        return local;
    }
    int offsetSeconds = 0;
    if (!m.capturedView(9).isEmpty()) {
        const int oh = number(10), om = number(11);
        if (oh > 23 || om > 59) return std::nullopt;
        offsetSeconds = (oh * 3600 + om * 60) * (m.capturedView(9) == u'-' ? -1 : 1);
    }
    QDateTime utc(date, time, Qt::UTC);
    if (!utc.isValid()) return std::nullopt;
    return utc.addSecs(-offsetSeconds);
}

std::optional<QDateTime> parseDate(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    const std::string& s = value.get_ref<const std::string&>();
    return parseDate(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
}
