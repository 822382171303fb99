/*
 * Supplies the client page's wording in Russian and Uzbek, and maps the service's codes to labels
 * with a colour and an icon. The functions keep no state and build their text on each call. Codes
 * they do not know are handled differently: the SMS functions show the code itself, while the
 * confirmation function returns nothing.
 */
#include "features/client_profile/client_profile_texts.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/profile_widgets.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

using namespace Qt::StringLiterals;

namespace client_profile_texts {

// Both wordings are put together around the value in code, because its place in the sentence
// differs between the languages.
QString desktop_image_limit_reached(int limit) {
    const QString n = QString::number(limit);
    return l10n::tr(u"Можно прикрепить не более "_s + n + u" фото"_s,
                    u"Ko'pi bilan "_s + n + u" ta rasm biriktirish mumkin"_s);
}

QString sms_cost_deduction_from_limit(const QString& n) {
    return l10n::tr(u"За этот расход будет списано "_s + n + u" SMS из вашего лимита SMS"_s,
                    u"Bu chiqim uchun "_s + n + u" ta SMS, sms limitingizdan yechiladi"_s);
}

QString sms_cost_deduction_from_balance(const QString& amount) {
    return l10n::tr(u"За этот расход будет списано "_s + amount + u" UZS с вашего основного счета"_s,
                    u"Bu chiqim uchun asosiy hisobingizdan "_s + amount + u" UZS yechiladi"_s);
}

// The Uzbek sentence starts with the currency code, while the Russian one has it in the middle.
QString currency_default_pin_confirm(const QString& code) {
    return l10n::tr(u"Установить "_s + code + u" как валюту по умолчанию для этого клиента?"_s,
                    code + u" bu mijoz uchun standart valyuta sifatida belgilansinmi?"_s);
}

QString currency_default_unpin_confirm(const QString& code) {
    return l10n::tr(u"Снять "_s + code + u" как валюту по умолчанию?"_s,
                    u"Standart valyuta sifatida "_s + code + u" olib tashlansinmi?"_s);
}

QString desktop_file_saved(const QString& path) {
    return l10n::tr(u"Файл сохранён: "_s + path, u"Fayl saqlandi: "_s + path);
}

}  // namespace client_profile_texts

QString smsTypeName(const std::optional<QString>& type) {
    // A missing type shows as a dash, unlike an unknown one, which is returned as it came at the
    // end.
    if (!type) return u"—"_s;
    if (*type == u"current_balance") return l10n::tr(u"Текущий баланс", u"Hozirgi hisob");
    if (*type == u"debt_deadline_soon") return l10n::tr(u"Срок оплаты долга скоро", u"Qarz vaqti yaqin");
    if (*type == u"pay_debt_now") return l10n::tr(u"Срок оплаты долга сегодня", u"Hozir to'lang");
    if (*type == u"debt_deadline_expired") return l10n::tr(u"Срок оплаты долга истек", u"Muddati o'tib ketgan");
    return *type;
}

StatusLabel smsStatusInfo(const std::optional<QString>& status) {
    // Lower-cased for matching only, so "SENT" and "sent" get the same label. A missing status
    // becomes empty text and falls through to the last return.
    const QString s = status.value_or(QString()).toLower();
    if (s == u"pending") return {l10n::tr(u"В ожидании", u"Kutilmoqda"), ledgercolors::amber(), icons::schedule};
    if (s == u"new") return {l10n::tr(u"Новое", u"Yangi"), ledgercolors::blue(), icons::fresh};
    if (s == u"scheduled")
        return {l10n::tr(u"Запланировано", u"Rejalashtirilgan"), AppColors::primaryColor(), icons::time};
    if (s == u"sent") return {l10n::tr(u"Отправлено", u"Jo'natildi"), AppColors::muted(), icons::send};
    if (s == u"delivered") return {l10n::tr(u"Доставлено", u"Yetkazildi"), AppColors::positive(), icons::doneAll};
    // Two codes share one label, since both mean that the message failed.
    if (s == u"error" || s == u"failed")
        return {l10n::tr(u"Ошибка", u"Xatolik"), AppColors::errorColor(), icons::warningFilled};
    if (s == u"cancelled") return {l10n::tr(u"Отменен", u"Bekor qilingan"), AppColors::errorColor(), icons::cancel};
    // An unknown status is shown in its original spelling, not the lower-cased one; a missing or
    // empty one shows as a dash.
    return {status && !status->isEmpty() ? *status : u"—"_s, AppColors::muted(), icons::help};
}

// The result is optional so that the caller can leave the label out. Matching is exact here, with
// no lower-casing.
std::optional<StatusLabel> confirmationStatusInfo(const std::optional<QString>& status) {
    if (!status) return std::nullopt;
    if (*status == u"accepted")
        return StatusLabel{l10n::tr(u"Клиент подтвердил", u"Mijoz tasdiqladi"), AppColors::positive(),
                           icons::checkCircle};
    if (*status == u"rejected")
        return StatusLabel{l10n::tr(u"Клиент отклонил", u"Mijoz rad etdi"), AppColors::errorColor(), icons::cancel};
    if (*status == u"pending")
        return StatusLabel{l10n::tr(u"Ожидает подтверждения клиента", u"Mijoz tasdig'i kutilmoqda"),
                           AppColors::caution(), icons::schedule};
    return std::nullopt;
}

QString transactionTitle(bool isDebt) {
    return isDebt ? l10n::tr(u"Расход", u"Chiqim") : l10n::tr(u"Приход", u"Kirim");
}

QString formatClientPhone(const std::optional<QString>& phone) {
    if (!phone || phone->isEmpty()) return u"—"_s;
    QString digits;
    // Keeps ASCII digits only, so spaces, brackets and a leading plus do not affect the length
    // check.
    for (const QChar c : *phone)
        if (c >= u'0' && c <= u'9') digits += c;
    // The grouping below fits exactly 12 digits; a number of another length is returned just as it
    // was stored, punctuation included.
    if (digits.size() != 12) return *phone;
    // Groups of 3, 2, 3, 2 and 2 digits: 998901234567 becomes "+998 90 123 45 67".
    return u"+"_s + digits.mid(0, 3) + u' ' + digits.mid(3, 2) + u' ' + digits.mid(5, 3) + u' ' + digits.mid(8, 2) +
           u' ' + digits.mid(10, 2);
}
