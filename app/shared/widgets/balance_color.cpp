/*
 * Maps the sign of an amount to a theme colour; a missing amount is grey without being compared.
 */
#include "shared/widgets/balance_color.h"

#include "theme/app_colors.h"

QColor balanceColor(double amount) {
    if (amount > 0) return AppColors::positive();
    if (amount < 0) return AppColors::errorColor();
    return AppColors::muted();  // 0, and NaN, which compares false both ways
}

QColor balanceColor(std::optional<double> amount) { return amount ? balanceColor(*amount) : AppColors::muted(); }
