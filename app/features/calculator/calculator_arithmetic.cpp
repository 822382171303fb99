/*
 * Does long arithmetic on strings of ASCII digits, so a number's length is not bound by a machine
 * type. An operation reads both texts into a sign, integer digits and fraction digits, scales the
 * point away to get whole-number magnitudes, works on those digit by digit and then puts point and
 * sign back. Sums and products leave through finishDecimal or finishInteger, which tidy the zeros
 * and the sign, while division builds its own text. No state is shared between calls, and a bad
 * text or a zero divisor comes back as a failed Result.
 */
#include "features/calculator/calculator_arithmetic.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Result = CalculatorArithmetic::Result;

// Magnitudes are digit strings without sign or point.

std::string stripZeros(std::string d) {
    // Both "" and "000" give "0", so a stripped magnitude has at least one digit and zero has a
    // single spelling that callers can test with == "0".
    const std::size_t first = d.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    d.erase(0, first);
    return d;
}

// Gives -1, 0 or 1. Once zeros are stripped the longer string is the larger number, and at equal
// length text order is numeric order. Without the length test "10" would come before "9".
int compare(const std::string& a0, const std::string& b0) {
    const std::string a = stripZeros(a0);
    const std::string b = stripZeros(b0);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string addMagnitudes(const std::string& a, const std::string& b) {
    std::string out;
    int carry = 0;
    // A carry left over keeps the loop going past the longer number: "999" + "1" yields 0, 0, 0
    // and then 1, stored lowest digit first and reversed to "1000".
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        int s = carry;
        if (i < a.size()) s += a[a.size() - 1 - i] - '0';
        if (i < b.size()) s += b[b.size() - 1 - i] - '0';
        out.push_back(char('0' + s % 10));
        carry = s / 10;
    }
    std::reverse(out.begin(), out.end());
    return stripZeros(out);
}

// a - b for a >= b.
std::string subtractSmaller(const std::string& a, const std::string& b) {
    std::string out;
    int borrow = 0;
    // Runs over a's digits only, so a smaller a would end with an unused borrow and a wrong
    // result. "1000" - "1" borrows three times and gives "0999", stripped to "999".
    for (std::size_t i = 0; i < a.size(); ++i) {
        int d = a[a.size() - 1 - i] - '0' - borrow;
        if (i < b.size()) d -= b[b.size() - 1 - i] - '0';
        borrow = d < 0 ? 1 : 0;
        out.push_back(char('0' + d + borrow * 10));
    }
    std::reverse(out.begin(), out.end());
    return stripZeros(out);
}

// a - b with a sign: "-" followed by b - a when a < b.
std::string subtractMagnitudes(const std::string& a, const std::string& b) {
    // subtractSmaller cannot go below zero, so the larger magnitude goes first: "30" and "105"
    // give "-75".
    if (compare(a, b) < 0) return "-" + subtractSmaller(b, a);
    return subtractSmaller(a, b);
}

std::string multiplyMagnitudes(const std::string& a0, const std::string& b0) {
    const std::string a = stripZeros(a0);
    const std::string b = stripZeros(b0);
    if (a == "0" || b == "0") return "0";
    if (a == "1") return b;
    if (b == "1") return a;
    // A product of m and n digits has at most m + n digits. "12" × "12" fills the four cells with
    // 0, 1, 4, 4, and the spare zero is stripped to give "144".
    std::vector<int> digits(a.size() + b.size(), 0);
    for (std::size_t i = a.size(); i-- > 0;)
        for (std::size_t j = b.size(); j-- > 0;) {
            const std::size_t k = i + j + 1;
            // v stays below 100: at most 81 from the two digits and 18 already in the cell. The
            // carry is therefore one digit, and the next step to the left normalises the cell it
            // lands in.
            const int v = (a[i] - '0') * (b[j] - '0') + digits[k];
            digits[k] = v % 10;
            digits[k - 1] += v / 10;
        }
    std::string out;
    for (int d : digits) out.push_back(char('0' + d));
    return stripZeros(out);
}

// The point n digits from the right, after any "-"; zeros in front as needed ("5", 2 -> "0.05").
std::string insertPoint(const std::string& signedDigits, std::size_t n) {
    if (n == 0) return signedDigits;
    const bool negative = !signedDigits.empty() && signedDigits[0] == '-';
    std::string d = negative ? signedDigits.substr(1) : signedDigits;
    // At exactly n digits one zero is still needed before the point: "25" with n = 2 becomes
    // "025", then "0.25".
    if (d.size() <= n) d.insert(0, n + 1 - d.size(), '0');
    d.insert(d.size() - n, 1, '.');
    return negative ? "-" + d : d;
}

// A number text split up: sign, integer digits, fraction digits, whether it has a point.
struct Number {
    bool negative = false;
    std::string integer;
    std::string fraction;
    bool hasPoint = false;

    std::string digits() const { return integer + fraction; }
};

// Reads a number text, with its integer part's leading zeros removed ("0" when empty). An
// all-zero number without a point loses its sign. Nothing for text that is no number.
std::optional<Number> readNumber(QStringView text) {
    const QByteArray ascii = text.trimmed().toLatin1();
    std::string s(ascii.constData(), std::size_t(ascii.size()));
    // An empty text counts as 0. A text of spaces alone is not empty here, so s stays empty and
    // the check for a digit rejects it.
    if (text.isEmpty()) s = "0";
    Number n;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        n.negative = true;
        ++i;
    }
    bool anyDigit = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            (n.hasPoint ? n.fraction : n.integer).push_back(c);
            anyDigit = true;
        } else if (c == '.' && !n.hasPoint) {
            n.hasPoint = true;
        } else {
            return std::nullopt;
        }
    }
    // Rejects "-", "." and "-.", which pass the loop without a single digit.
    if (!anyDigit) return std::nullopt;
    n.integer = stripZeros(n.integer);
    // "-0.0" keeps its sign at this point, so code that builds a result has to drop the sign of a
    // zero itself.
    if (!n.hasPoint && n.integer == "0") n.negative = false;
    return n;
}

Result invalid() { return Result::fail(u"Invalid number"_s); }

// Ignores sign and point, so "-0.00" counts as zero, and so does an empty string.
bool isZero(const std::string& signedText) { return signedText.find_first_of("123456789") == std::string::npos; }

// A decimal result: trailing fraction zeros and a bare point removed, integer leading zeros
// removed. A zero result carries no sign, so that it shows and behaves as 0.
Result finishDecimal(std::string text) {
    bool negative = !text.empty() && text[0] == '-';
    if (negative) text.erase(0, 1);
    const std::size_t point = text.find('.');
    // Zeros are cut only behind a point; without this test "100" would shrink to "1". "3.00" loses
    // its zeros and then the bare point.
    if (point != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    // The point is searched again because the trimming may have removed it; substr(0, npos) then
    // takes the whole text as the integer part.
    const std::size_t dot = text.find('.');
    std::string integer = stripZeros(text.substr(0, dot));
    text = dot == std::string::npos ? integer : integer + text.substr(dot);
    if (isZero(text)) negative = false;
    return Result::ok(QString::fromLatin1((negative ? "-" + text : text).c_str()));
}

Result finishInteger(std::string text) {
    const bool negative = !text.empty() && text[0] == '-';
    // The sign comes off first because stripZeros stops at the "-" and would leave "-007" as it
    // is.
    text = stripZeros(negative ? text.substr(1) : text);
    return Result::ok(QString::fromLatin1((negative && text != "0" ? "-" + text : text).c_str()));
}

// Adds two magnitudes carrying the given signs.
std::string signedSum(bool negA, const std::string& a, bool negB, const std::string& b) {
    // Reduces the four sign cases to one addition or subtraction of magnitudes; -a + b becomes b -
    // a. Two negative zeros give "-0", whose sign the finish functions remove.
    if (!negA && !negB) return addMagnitudes(a, b);
    if (!negA && negB) return subtractMagnitudes(a, b);
    if (negA && !negB) return subtractMagnitudes(b, a);
    return "-" + addMagnitudes(a, b);
}

Result addNumbers(const Number& a, const Number& b) {
    if (!a.hasPoint && !b.hasPoint) return finishInteger(signedSum(a.negative, a.integer, b.negative, b.integer));
    // Pads the shorter fraction so that both numbers count the same unit. For -10.5 + 3, n is 1,
    // the magnitudes are "105" and "30", their signed sum is "-75", and the point goes back in as
    // "-7.5".
    const std::size_t n = std::max(a.fraction.size(), b.fraction.size());
    const std::string da = a.integer + a.fraction + std::string(n - a.fraction.size(), '0');
    const std::string db = b.integer + b.fraction + std::string(n - b.fraction.size(), '0');
    return finishDecimal(insertPoint(signedSum(a.negative, da, b.negative, db), n));
}

}  // namespace

Result CalculatorArithmetic::add(QStringView a, QStringView b) {
    const auto x = readNumber(a);
    const auto y = readNumber(b);
    if (!x || !y) return invalid();
    return addNumbers(*x, *y);
}

Result CalculatorArithmetic::subtract(QStringView a, QStringView b) {
    const auto x = readNumber(a);
    auto y = readNumber(b);
    if (!x || !y) return invalid();
    // a - b is a + (-b): the sign rules of subtraction are those of addition with b negated.
    y->negative = !y->negative;
    return addNumbers(*x, *y);
}

Result CalculatorArithmetic::multiply(QStringView a, QStringView b) {
    const auto x = readNumber(a);
    const auto y = readNumber(b);
    if (!x || !y) return invalid();
    const bool negative = x->negative != y->negative;
    const std::string product = multiplyMagnitudes(x->digits(), y->digits());
    if (!x->hasPoint && !y->hasPoint) return finishInteger(negative ? "-" + product : product);
    // The fraction lengths add up: 1.5 × 0.02 is 15 × 2 = "30" with three places, "0.030", which
    // is trimmed to "0.03".
    return finishDecimal(insertPoint(negative ? "-" + product : product, x->fraction.size() + y->fraction.size()));
}

Result CalculatorArithmetic::divide(QStringView a, QStringView b, int maxDecimalPlaces) {
    const auto x = readNumber(a);
    const auto y = readNumber(b);
    if (!x || !y) return invalid();
    // Has to come before the digit loop: taking away a divisor of zero never makes the remainder
    // smaller, so step would not end.
    if (isZero(y->digits())) return Result::fail(u"Division by zero"_s);

    // Both scaled alike to whole numbers.
    const std::size_t m = std::max(x->fraction.size(), y->fraction.size());
    // Scaling both by the same power of ten leaves the quotient unchanged: 0.75 ÷ 0.5 becomes 75 ÷
    // 50.
    const std::string dividend = stripZeros(x->digits() + std::string(m - x->fraction.size(), '0'));
    const std::string divisor = stripZeros(y->digits() + std::string(m - y->fraction.size(), '0'));
    const int places = std::max(maxDecimalPlaces, 0);

    // One quotient digit: how often the divisor goes into the remainder.
    auto step = [&](std::string& remainder) {
        int q = 0;
        // Runs at most nine times, because the remainder was below the divisor before one more
        // digit was appended. It leaves a remainder below the divisor again, ready for the next
        // digit.
        while (compare(remainder, divisor) >= 0) {
            remainder = subtractSmaller(stripZeros(remainder), divisor);
            ++q;
        }
        return char('0' + q);
    };
    auto fractionDigits = [&](std::string remainder) {
        std::string out;
        // Stops early when the division comes out even. The test against "0" relies on the
        // remainder being stripped, as subtractSmaller leaves it.
        while (remainder != "0" && int(out.size()) < places) {
            remainder = stripZeros(remainder + "0");
            out.push_back(step(remainder));
        }
        return out;
    };

    std::string quotient;
    if (dividend == "0") {
        quotient = "0.0";
    } else if (compare(dividend, divisor) < 0) {
        const std::string fraction = fractionDigits(dividend);
        quotient = fraction.empty() ? "0" : "0." + fraction;
    } else {
        std::string remainder = "0";
        // Long division from the highest digit: 75 ÷ 50 gives 0 for the 7 and 1 with remainder 25
        // for the 75, so "01". The remainder then gives the fraction digit 5, for "1.5".
        for (char d : dividend) {
            remainder = stripZeros(remainder + d);
            quotient.push_back(step(remainder));
        }
        quotient = stripZeros(quotient);
        // Without places > 0 a cut quotient would end in a bare point: 22 ÷ 7 with no places has
        // to give "3", not "3.".
        if (remainder != "0" && places > 0) quotient += "." + fractionDigits(remainder);
    }
    // A quotient cut down to zeros carries no sign: -1 ÷ 3 with no places is "0".
    const bool negative = x->negative != y->negative && !isZero(quotient);
    return Result::ok(QString::fromLatin1((negative ? "-" + quotient : quotient).c_str()));
}

Result CalculatorArithmetic::percentage(QStringView a) { return divide(a, u"100", 20); }

Result CalculatorArithmetic::percentageOf(QStringView base, QStringView p) {
    // The share is cut at 20 places before the multiplication. A bad p fails here and a bad base
    // in multiply.
    const Result share = divide(p, u"100", 20);
    if (!share.isOk()) return share;
    return multiply(base, share.value());
}
