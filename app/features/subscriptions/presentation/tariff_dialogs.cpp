/*
 * Supplies the payment dialog's wording, Russian first and Uzbek second in each l10n::tr call;
 * texts are looked up on every call, so a widget must ask again after a language change.
 */
#include "features/subscriptions/presentation/tariff_dialogs.h"

#include "shared/l10n/l10n.h"

namespace subscriptions {

QString SubStr::selectPaymentType() const { return l10n::tr(u"Выберите способ оплаты", u"To'lov turini tanlang"); }
QString SubStr::referralBalance() const { return l10n::tr(u"Реферальный баланс", u"Referal hisob"); }
QString SubStr::referralShort() const {
    return l10n::tr(u"На вашем реферальном счете недостаточно средств",
                    u"Referal hisobingizda yetarli mablag' mavjud emas");
}
QString SubStr::buy() const { return l10n::tr(u"Купить", u"Xarid qilish"); }
QString SubStr::cancel() const { return l10n::tr(u"Отменить", u"Bekor qilish"); }

}  // namespace subscriptions
