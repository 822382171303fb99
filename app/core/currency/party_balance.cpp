/*
 * Decides in one left-to-right scan whether a decimal text holds a non-zero digit, without
 * converting it to a number.
 */
#include "core/currency/party_balance.h"

bool isNonZeroAmountText(QStringView text) {
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
    bool digits = false;
    bool nonZero = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (ch.isDigit() && ch.unicode() < 128) {
            digits = true;
            if (ch != u'0') nonZero = true;
        } else if (ch == u'.' && !point) {
            point = true;
        } else if ((ch == u'e' || ch == u'E') && digits) {
            // An exponent scales the digits; it never makes zero digits non-zero or the reverse.
            qsizetype j = i + 1;
            if (j < t.size() && (t[j] == u'-' || t[j] == u'+')) ++j;
            // An exponent needs at least one digit, so "5e" and "5e+" count as zero. "5e-400" is
            // non-zero, although a double would underflow to 0.
            if (j >= t.size()) return false;
            for (; j < t.size(); ++j)
                if (!t[j].isDigit() || t[j].unicode() >= 128) return false;
            return nonZero;
        } else {
            return false;
        }
    }
    return digits && nonZero;
}
