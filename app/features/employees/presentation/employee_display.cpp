/*
 * Turns an employee's name and balance into the short texts and the colour that stand for them on
 * screen. The balance text and its colour test the same sign separately, so a change to one has to
 * be made in the other.
 */
#include "features/employees/presentation/employee_display.h"

#include "shared/format/grapheme.h"
#include "shared/format/money_format.h"
#include "theme/app_colors.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace employees {

QString employeeInitials(const QString& name) {
    static const QRegularExpression spaces(u"\\s+"_s);
    const QStringList words = name.trimmed().split(spaces, Qt::SkipEmptyParts);
    if (words.isEmpty()) return u"?"_s;
    if (words.size() == 1) return format::firstGrapheme(words.first());
    return format::firstGrapheme(words.first()) + format::firstGrapheme(words.last());
}

QString employeeBalanceText(const QString& currencyCode, double balance) {
    if (balance > 0) return u'-' + format::formatMoney(balance, currencyCode);
    // The sign is written here and the formatter gets only the magnitude: -2500.5 becomes "+" and
    // the money text for 2500.5.
    if (balance < 0) return u'+' + format::formatMoney(std::fabs(balance), currencyCode);
    return format::formatMoney(0.0, currencyCode);
}

QColor employeeBalanceColor(double balance) {
    if (balance > 0) return QColor::fromRgba(0xFFDC2626);
    if (balance < 0) return QColor::fromRgba(0xFF16A34A);
    return AppColors::muted();
}

}  // namespace employees
