/*
 * Keeps a decimal as an integer in digit text with a count of fraction digits, and turns the
 * digits into GMP integers for the length of an operation. parse brings input into that form, and
 * the operators align or add the scales. Results are not reduced, so equal values can hold
 * different digits; text drops the trailing zeros and operator== looks at the difference.
 */
#include "shared/format/exact_decimal.h"

#include "shared/format/number_text.h"

#include <QtCore/QRegularExpression>

#include <gmpxx.h>

#include <cmath>
#include <string>

using namespace Qt::StringLiterals;

namespace format {

namespace {

// Far beyond any amount; it keeps a typed "1e999999999" from allocating a billion digits.
constexpr int exactDecimalMaxExponent = 400;

mpz_class exactUnits(const QByteArray& digits) { return mpz_class(digits.toStdString(), 10); }

QByteArray exactDigits(const mpz_class& v) { return QByteArray::fromStdString(v.get_str(10)); }

mpz_class exactPow10(int n) {
    mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), 10, unsigned(n));
    return r;
}

}  // namespace

std::optional<ExactDecimal> ExactDecimal::parse(QStringView text) {
    // Both digit groups may be empty so that ".5" and "3." match; the check below refuses input
    // with neither, such as "." or "-". Six exponent digits at most keep toInt from overflowing.
    static const QRegularExpression pattern(u"^([+-]?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]{1,6}))?$"_s);
    const QRegularExpressionMatch m = pattern.match(text.trimmed().toString());
    if (!m.hasMatch()) return std::nullopt;
    const QStringView whole = m.capturedView(2);
    const QStringView fraction = m.capturedView(3);
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    const int exponent = m.capturedView(4).isEmpty() ? 0 : m.capturedView(4).toInt();
    if (exponent > exactDecimalMaxExponent || exponent < -exactDecimalMaxExponent) return std::nullopt;
    QByteArray digits = (whole.toString() + fraction.toString()).toLatin1();
    if (digits.isEmpty()) digits = "0";
    // The exponent moves the point: "1e-7" becomes 1 at scale 7. "2.5E+3" gives 1 - 3 = -2, so two
    // zeros are appended and 25 becomes 2500 at scale 0, which keeps the scale from going
    // negative.
    int scale = int(fraction.size()) - exponent;
    if (scale < 0) {
        digits.append(QByteArray(-scale, '0'));
        scale = 0;
    }
    mpz_class units = exactUnits(digits);
    if (m.capturedView(1) == u"-") units = -units;
    return ExactDecimal(exactDigits(units), scale);
}

ExactDecimal ExactDecimal::fromDouble(double value) {
    if (!std::isfinite(value)) return {};
    return parse(doubleText(value)).value_or(ExactDecimal());
}

ExactDecimal ExactDecimal::integer(qint64 value) { return ExactDecimal(QByteArray::number(value), 0); }

ExactDecimal ExactDecimal::operator+(const ExactDecimal& o) const {
    const int scale = std::max(scale_, o.scale_);
    // Both sides are brought to the larger scale before adding: 0.1 + 0.02 is 10 + 2 at scale 2.
    const mpz_class sum =
        exactUnits(units_) * exactPow10(scale - scale_) + exactUnits(o.units_) * exactPow10(scale - o.scale_);
    return ExactDecimal(exactDigits(sum), scale);
}

ExactDecimal ExactDecimal::operator-(const ExactDecimal& o) const {
    const mpz_class negated = -exactUnits(o.units_);
    return *this + ExactDecimal(exactDigits(negated), o.scale_);
}

ExactDecimal ExactDecimal::operator*(const ExactDecimal& o) const {
    return ExactDecimal(exactDigits(exactUnits(units_) * exactUnits(o.units_)), scale_ + o.scale_);
}

ExactDecimal ExactDecimal::rounded(int places) const {
    places = std::max(places, 0);
    // A value with fewer fraction digits is not padded. Returning here also keeps the power of ten
    // below positive.
    if (scale_ <= places) return *this;
    const mpz_class units = exactUnits(units_);
    const mpz_class base = exactPow10(scale_ - places);
    // Rounding the magnitude and restoring the sign afterwards sends halves away from zero on both
    // sides. For -1.005 at 2 places base is 10, 1005 splits into 100 and 5, and 5 * 2 >= 10 lifts
    // 100 to 101, so the result is -1.01.
    mpz_class magnitude = abs(units);
    mpz_class kept = magnitude / base;
    const mpz_class rest = magnitude % base;
    if (rest * 2 >= base) ++kept;
    if (units < 0) kept = -kept;
    return ExactDecimal(exactDigits(kept), places);
}

int ExactDecimal::sign() const { return sgn(exactUnits(units_)); }

QString ExactDecimal::text() const {
    const mpz_class units = exactUnits(units_);
    QString digits = QString::fromLatin1(exactDigits(abs(units)));
    QString out;
    if (scale_ == 0) {
        out = digits;
    } else {
        // Pads until one digit stands before the point: 25 at scale 2 becomes "025" and then
        // "0.25".
        if (digits.size() <= scale_) digits = QString(scale_ - digits.size() + 1, u'0') + digits;
        QString fraction = digits.right(scale_);
        while (fraction.endsWith(u'0')) fraction.chop(1);
        out = digits.left(digits.size() - scale_);
        if (!fraction.isEmpty()) out += u'.' + fraction;
    }
    return units < 0 ? u'-' + out : out;
}

bool ExactDecimal::operator==(const ExactDecimal& o) const { return (*this - o).sign() == 0; }

}  // namespace format
