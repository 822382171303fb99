#pragma once
// Numbers as text, made by our own code (std::to_chars), never by a JSON serializer.
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace format {

// The shortest text that reads back as the same double, laid out the way the service's own
// clients print a double: 12.0 -> "12.0", 0.1 -> "0.1", 1e21 -> "1e+21", 1e-7 -> "1e-7".
QString doubleText(double value);
QString integerText(qint64 value);
// A number as a field or an expression shows it: a whole value as its digits ("3", "12000"),
// any other as doubleText ("2.5", "1e-7").
QString plainNumberText(double value);

// A floating-point literal: optional "+" or "-", digits with an optional "." and fraction (one
// side may be empty, not both), an optional exponent; whitespace at either end is ignored.
// Nothing for anything else, including "inf", "nan", a decimal comma and values out of range.
std::optional<double> parseNumberLiteral(QStringView text);

}  // namespace format
