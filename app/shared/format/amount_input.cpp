#include "shared/format/amount_input.h"

#include <QtCore/QRegularExpression>

#include <cmath>

namespace format {

namespace {
QString groupedWholePart(QStringView digits) {
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += u' ';
        out += digits[i];
    }
    return out;
}
}  // namespace

std::optional<double> parseInputAmount(const QString& text) {
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace() && c != u',') cleaned += c;
    if (cleaned.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString formatInputAmount(double value) {
    if (!std::isfinite(value)) return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    const int decimals = magnitude == std::round(magnitude) ? 0 : 2;
    return groupAmountText(QString::number(magnitude, 'f', decimals));
}

QString groupAmountText(const QString& text) {
    QString cleaned = text;
    cleaned.remove(u' ');
    cleaned.replace(u',', u'.');
    static const QRegularExpression amountPattern(QStringLiteral("^\\d+(\\.\\d*)?$"));
    if (!amountPattern.match(cleaned).hasMatch()) return text;
    const qsizetype point = cleaned.indexOf(u'.');
    const QStringView whole = point < 0 ? QStringView(cleaned) : QStringView(cleaned).left(point);
    QString out = groupedWholePart(whole);
    if (point >= 0) out += QStringView(cleaned).mid(point);
    return out;
}

}  // namespace format
