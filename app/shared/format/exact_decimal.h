#pragma once
// Exact decimal arithmetic for amounts a screen works out itself (a dollar price at a rate, a
// line's sum): the digits never pass through binary floating point, so 2.675 rounds to 2.68.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace format {

class ExactDecimal {
public:
    ExactDecimal() = default;  // 0

    // A plain decimal ("12", "-0.5", "3.") or one with an exponent ("1e-7", "2.5E+3"), blanks
    // around ignored; none for anything else.
    static std::optional<ExactDecimal> parse(QStringView text);
    // The double's shortest round-trip text read exactly (12650.0 is 12650, 0.1 is 0.1); 0 for a
    // value that is not finite.
    static ExactDecimal fromDouble(double value);
    static ExactDecimal integer(qint64 value);

    ExactDecimal operator+(const ExactDecimal& o) const;
    ExactDecimal operator-(const ExactDecimal& o) const;
    ExactDecimal operator*(const ExactDecimal& o) const;
    // To `places` fraction digits (0 or more), halves away from zero.
    ExactDecimal rounded(int places) const;

    // -1, 0 or 1.
    int sign() const;
    // Plain digits with "-" for a value below zero and no trailing fraction zeros: "31625",
    // "7.5", "-0.25".
    QString text() const;

    bool operator==(const ExactDecimal& o) const;

private:
    ExactDecimal(QByteArray units, int scale) : units_(std::move(units)), scale_(scale) {}
    // The value is units_ / 10^scale_; units_ is a signed integer in decimal digits.
    QByteArray units_ = QByteArrayLiteral("0");
    int scale_ = 0;
};

}  // namespace format
