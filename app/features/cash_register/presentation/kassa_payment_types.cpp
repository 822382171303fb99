/*
 * Turns a payment type string into its label and icon, and a direction flag into a colour. Both
 * lookups first pass their argument through one shared check, so their comparisons deal with
 * lower-case, listed names only.
 */
#include "features/cash_register/presentation/kassa_payment_types.h"

#include "shared/l10n/l10n.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

using namespace Qt::StringLiterals;

namespace {

// The icon font's banknotes, credit card and bank building glyphs.
constexpr char16_t kassaCashGlyph = 0xef63;
constexpr char16_t kassaCardGlyph = 0xe870;
constexpr char16_t kassaBankGlyph = 0xe84f;

// Lower-cases before the check, so "CARD" gives "card", while "transfer" and a null string give
// "cash".
QString kassaKnownType(const QString& type) {
    const QString t = type.toLower();
    return kassaPaymentTypes().contains(t) ? t : u"cash"_s;
}

}  // namespace

// A type added here also needs a branch in both lookups, or it passes the check and still shows as
// cash.
QStringList kassaPaymentTypes() { return {u"cash"_s, u"card"_s, u"terminal"_s, u"bank_account"_s}; }

QString kassaPaymentTypeLabel(const QString& type) {
    const QString t = kassaKnownType(type);
    if (t == u"card") return l10n::tr(u"Карта", u"Karta");
    if (t == u"terminal") return l10n::tr(u"Терминал", u"Terminal");
    if (t == u"bank_account") return l10n::tr(u"Банковский счёт", u"Bank hisob");
    return l10n::tr(u"Наличные", u"Naqd");
}

char16_t kassaPaymentTypeIcon(const QString& type) {
    const QString t = kassaKnownType(type);
    if (t == u"card") return kassaCardGlyph;
    if (t == u"terminal") return icons::pointOfSale;
    if (t == u"bank_account") return kassaBankGlyph;
    return kassaCashGlyph;
}

QColor kassaAmountColor(bool positive) { return positive ? QColor(0xFF17B26A) : AppColors::errorColor(); }
