/*
 * Turns key presses into calculator state: the text shown, the raw text typed, a left operand and
 * a pending operator. Digits and the point build up input_, an operator moves the current number
 * into operand_, and "=" or "%" combines the two through CalculatorArithmetic. operand_ and
 * operator_ are set and reset together, so once a key is handled either both hold a value or
 * neither does. startNew_ says that the next digit or point begins a new number instead of
 * extending the shown one. Failed arithmetic clears everything and shows kError.
 */
#include "features/calculator/calculator_engine.h"

#include "features/calculator/calculator_arithmetic.h"

using namespace Qt::StringLiterals;

namespace {

const QString kError = u"Error"_s;
// Limits typing and operands, not results: a product with ten integer digits is shown in full, but
// reads as 0 when used as an operand.
constexpr int kMaxIntegerDigits = 9;

// Accepts ASCII digits alone, whereas QChar::isDigit also takes the decimal digits of other
// scripts.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Leading zeros do not count, and an integer part with nothing left counts as one digit: "005",
// "0.5" and ".5" all give 1.
int integerDigitCount(QStringView t) {
    if (t.isEmpty()) return 0;
    if (t.startsWith(u'-')) t = t.sliced(1);
    const qsizetype point = t.indexOf(u'.');
    QStringView integer = point < 0 ? t : t.first(point);
    while (!integer.isEmpty() && integer.front() == u'0') integer = integer.sliced(1);
    return integer.isEmpty() ? 1 : int(integer.size());
}

bool isValidNumber(QStringView t) {
    if (t.isEmpty() || t == u"-" || t == u"." || t == u"-.") return false;
    t = t.trimmed();
    qsizetype i = t.startsWith(u'-') ? 1 : 0;
    bool point = false;
    bool digit = false;
    for (; i < t.size(); ++i) {
        if (isDigit(t[i])) {
            digit = true;
        } else if (t[i] == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // Fraction digits are free; only the integer part is limited.
    return digit && integerDigitCount(t) <= kMaxIntegerDigits;
}

// Undoes the grouping of formatNumber, so that a shown "1 234" can be read as the number "1234".
QString withoutSeparators(QStringView display) {
    QString s;
    s.reserve(display.size());
    for (QChar c : display)
        if (c != u' ' && c != u',') s += c;
    return s;
}

CalculatorArithmetic::Result apply(const QString& operand, const QString& op, const QString& number) {
    if (op == u"+") return CalculatorArithmetic::add(operand, number);
    if (op == u"-") return CalculatorArithmetic::subtract(operand, number);
    if (op == u"×") return CalculatorArithmetic::multiply(operand, number);
    // The remaining operator is "÷", since press stores no other besides the three above.
    return CalculatorArithmetic::divide(operand, number, 9);
}

}  // namespace

QString CalculatorEngine::formatNumber(QStringView number) {
    if (number.isEmpty() || number == kError) return u"0"_s;
    const bool negative = number.startsWith(u'-');
    if (negative) number = number.sliced(1);
    if (number.isEmpty()) return u"0"_s;

    const qsizetype point = number.indexOf(u'.');
    QStringView integer = point < 0 ? number : number.first(point);
    QStringView fraction = point < 0 ? QStringView() : number.sliced(point + 1);
    while (!integer.isEmpty() && integer.front() == u'0') integer = integer.sliced(1);
    if (integer.isEmpty()) {
        // With a point the missing integer part becomes "0", so ".5" shows as "0.5".
        if (point < 0) return u"0"_s;
        integer = u"0";
    }
    while (fraction.endsWith(u'0')) fraction.chop(1);

    QString out;
    out.reserve(number.size() + number.size() / 3 + 2);
    // A zero shows without a sign, however it was written ("-0.00").
    if (negative && (integer != u"0" || !fraction.isEmpty())) out += u'-';
    for (qsizetype k = 0; k < integer.size(); ++k) {
        // A space goes in where the digits still to come are a multiple of three: in "1234567"
        // before k = 1 (six left) and k = 4 (three left), giving "1 234 567".
        if (k > 0 && (integer.size() - k) % 3 == 0) out += u' ';
        out += integer[k];
    }
    if (!fraction.isEmpty()) {
        out += u'.';
        out += fraction;
    }
    return out;
}

// Falls back to the shown number when nothing is typed, which makes "5 + =" give 10.
QString CalculatorEngine::currentNumber() const {
    if (!input_.isEmpty()) return input_;
    if (display_ == kError) return u"0"_s;
    return withoutSeparators(display_);
}

// A current number too long or malformed to be an operand reads as 0.
QString CalculatorEngine::readOperand() const {
    QString number = currentNumber();
    return isValidNumber(number) ? number : u"0"_s;
}

void CalculatorEngine::clear() {
    display_ = u"0"_s;
    input_.clear();
    operand_.reset();
    operator_.reset();
    startNew_ = false;
}

void CalculatorEngine::fail() {
    // clear() sets the display to "0", so the error text has to follow it.
    clear();
    display_ = kError;
}

void CalculatorEngine::press(QStringView key) {
    if (key == u"C") {
        clear();
        return;
    }

    if (key == u"=") {
        // Without a pending operation the number stays as it is, so a second "=" changes nothing.
        if (!operand_ || !operator_) return;
        const auto result = apply(*operand_, *operator_, readOperand());
        if (!result.isOk()) return fail();
        display_ = formatNumber(result.value());
        // The result stays in input_ in raw form, so an operator or backspace can carry on from
        // it, while startNew_ makes a digit replace it.
        input_ = result.value();
        operand_.reset();
        operator_.reset();
        startNew_ = true;
        return;
    }

    if (key == u"%") {
        const QString number = readOperand();
        CalculatorArithmetic::Result result = CalculatorArithmetic::percentage(number);
        if (operand_ && operator_) {
            const QString& a = *operand_;
            // After + or - the percentage is a share of the left operand: 200 + 10 % adds 20 and
            // gives 220. After × or ÷ it is a plain fraction: 200 × 0.1 = 20 and 200 ÷ 0.1 = 2000.
            if (*operator_ == u"+" || *operator_ == u"-") {
                const auto share = CalculatorArithmetic::percentageOf(a, number);
                result = !share.isOk()        ? share
                         : *operator_ == u"+" ? CalculatorArithmetic::add(a, share.value())
                                              : CalculatorArithmetic::subtract(a, share.value());
            } else if (result.isOk()) {
                result = *operator_ == u"×" ? CalculatorArithmetic::multiply(a, result.value())
                                            : CalculatorArithmetic::divide(a, result.value(), 9);
            }
            // a refers into operand_, so the reset has to wait until the result is computed.
            operand_.reset();
            operator_.reset();
        }
        if (!result.isOk()) return fail();
        display_ = formatNumber(result.value());
        input_ = result.value();
        startNew_ = true;
        return;
    }

    if (key == u"+" || key == u"-" || key == u"×" || key == u"÷") {
        const QString number = readOperand();
        if (!operand_) {
            // !startNew_ covers a backspace after an operator: "5 + <" leaves an empty input_ and
            // a shown 0, and that 0 then counts as the right operand.
            operand_ = number;
        } else if (!input_.isEmpty() || !startNew_) {
            const auto result = apply(*operand_, *operator_, number);
            if (!result.isOk()) return fail();
            operand_ = result.value();
            display_ = formatNumber(result.value());
        } else {
            // An operator right after an operator only replaces it.
            operator_ = key.toString();
            return;
        }
        operator_ = key.toString();
        // display_ keeps showing the number while input_ is empty; that pair of conditions is how
        // a second operator in a row is recognised.
        input_.clear();
        startNew_ = true;
        return;
    }

    if (key == u".") {
        if (startNew_) {
            display_ = input_ = u"0."_s;
            startNew_ = false;
        } else if (!input_.contains(u'.')) {
            if (input_.isEmpty()) {
                display_ = input_ = u"0."_s;
            } else if (integerDigitCount(input_) <= kMaxIntegerDigits) {
                input_ += u'.';
                // formatNumber drops a final point, so it is added back for the user to see.
                display_ = formatNumber(input_) + u'.';
            }
        }
        return;
    }

    if (key.size() == 1 && isDigit(key.front())) {
        if (startNew_) {
            display_ = input_ = key.toString();
            // Besides typing on, this covers the error state: input_ is empty and the display is
            // not "0", so the candidate is the new key alone.
            startNew_ = false;
        } else if (!input_.isEmpty() || display_ != u"0") {
            QString candidate = input_;
            candidate += key;
            // A digit that would be the tenth of the integer part is ignored and the number stays
            // unchanged.
            if (integerDigitCount(candidate) <= kMaxIntegerDigits && isValidNumber(candidate)) {
                input_ = candidate;
                display_ = formatNumber(candidate);
            }
        } else {
            display_ = input_ = key.toString();
        }
    }
}

void CalculatorEngine::deleteLastDigit() {
    if (display_ == kError) return;
    // Further digits now extend what is left instead of replacing it, even after "=" or an
    // operator.
    startNew_ = false;

    if (!input_.isEmpty()) {
        if (input_.size() == 1) {
            input_.clear();
            display_ = u"0"_s;
            return;
        }
        input_.chop(1);
        // formatNumber would hide the point that is still in input_, so the raw text is shown,
        // without grouping.
        if (input_.endsWith(u'.')) {
            display_ = input_;
        } else if (isValidNumber(input_)) {
            display_ = formatNumber(input_);
        } else {
            // Reached when a lone "-" is left, as from "-3", or when the integer part is still too
            // long.
            input_.clear();
            display_ = u"0"_s;
        }
        return;
    }

    // Nothing is typed, for instance just after an operator, so the shown number is copied into
    // input_ without its last digit and becomes the new right operand.
    const QString s = withoutSeparators(display_);
    const QStringView shorter = QStringView(s).chopped(s.isEmpty() ? 0 : 1);
    if (s.size() < 2 || s == u"0" || !isValidNumber(shorter)) {
        display_ = u"0"_s;
        input_.clear();
        return;
    }
    input_ = shorter.toString();
    display_ = formatNumber(input_);
}
