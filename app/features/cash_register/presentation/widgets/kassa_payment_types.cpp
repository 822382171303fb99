/*
 * Turns a payment type's string into the label and the glyph that show it. The two are chosen by
 * separate chains that both end in cash, so a new type has to be added to each chain as well as to
 * the list, or it will look like cash.
 */
#include "features/cash_register/presentation/widgets/kassa_payment_types.h"

#include "shared/l10n/l10n.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

using namespace Qt::StringLiterals;

QStringList kassaPaymentTypes() { return {u"cash"_s, u"card"_s, u"terminal"_s, u"bank_account"_s}; }

QString kassaPaymentTypeLabel(const QString& type) {
    const QString t = type.toLower();
    if (t == u"card"_s) return l10n::tr(u"Карта", u"Karta");
    if (t == u"terminal"_s) return l10n::tr(u"Терминал", u"Terminal");
    if (t == u"bank_account"_s) return l10n::tr(u"Банковский счёт", u"Bank hisob");
    return l10n::tr(u"Наличные", u"Naqd");
}

char16_t kassaPaymentTypeIcon(const QString& type) {
    const QString t = type.toLower();
    if (t == u"card"_s) return kassaglyphs::creditCard;
    if (t == u"terminal"_s) return icons::pointOfSale;
    if (t == u"bank_account"_s) return kassaglyphs::bank;
    return kassaglyphs::banknotes;
}

QColor kassaAmountColor(bool positive) {
    return positive ? QColor::fromRgba(kassaIncomeGreen) : AppColors::errorColor();
}
