/*
 * Sorts a failed SMS into a kind by its code and message, then words that kind for the shop owner.
 * smsFailureReasonText trims the message and passes it to classifySmsFailure, which tries the
 * inactive-number phrases, the code table and then parts of the text. A recognised kind gets its
 * fixed explanation from smsFailureKindText; otherwise the message itself or a general line is
 * shown. The tables hold text already normalised, since only the incoming message is normalised
 * before comparing.
 */
#include "features/sms_mailings/data/sms_failure.h"

#include "shared/l10n/l10n.h"

#include <QtCore/QRegularExpression>

#include <array>

using namespace Qt::StringLiterals;

namespace mailings {

namespace {
// Compared with the whole normalised message, so a phrase must be written in lower case with "е"
// for "ё", straight apostrophes, single blanks and no closing mark. A phrase in any other form
// would never match.
constexpr std::array<std::u16string_view, 16> inactiveNumberPhrases{
    u"рақам иш фаолиятида эмас",   u"рақам фаол эмас",    u"рақам мавжуд эмас",     u"рақам ўчирилган",
    u"raqam ish faoliyatida emas", u"raqam faol emas",    u"raqam mavjud emas",     u"raqam o'chirilgan",
    u"номер не существует",        u"номер неактивен",    u"номер отключен",        u"номер выключен",
    u"phone number is inactive",   u"number is inactive", u"number does not exist", u"number is switched off",
};

struct SmsCodeKind {
    std::u16string_view code;
    SmsFailureKind kind;
};
// Codes are compared exactly, case included. numberForbidden, gatewayOffline and
// accountPhoneMissing have no code here and are recognised by text alone.
constexpr std::array<SmsCodeKind, 16> smsFailureCodes{{
    {u"EXPIRED", SmsFailureKind::expired},
    {u"SMS_SKIPPED_BUSINESS_COUNTRY", SmsFailureKind::businessCountry},
    {u"SHOP_SMS_DISABLED", SmsFailureKind::shopDisabled},
    {u"CLIENT_OPTED_OUT", SmsFailureKind::clientOptedOut},
    {u"NO_CREDITS", SmsFailureKind::noCredits},
    {u"UNRENDERED_PLACEHOLDER", SmsFailureKind::badTemplate},
    {u"EMPTY_PLACEHOLDER", SmsFailureKind::missingBusinessPhone},
    {u"EMPTY_TEXT", SmsFailureKind::emptyText},
    {u"ESKIZ_TEXT_FORBIDDEN", SmsFailureKind::notModerated},
    {u"PROVIDER_REJECTED", SmsFailureKind::operatorRejected},
    {u"PROVIDER_FAILED", SmsFailureKind::operatorRejected},
    {u"PHONE_UNREACHABLE", SmsFailureKind::numberUnreachable},
    {u"SHOP_NAME_BLOCKED", SmsFailureKind::shopNameBlocked},
    {u"DEBT_SETTLED", SmsFailureKind::debtSettled},
    {u"DEBT_CANCELLED", SmsFailureKind::debtCancelled},
    {u"DEADLINE_PASSED", SmsFailureKind::reminderDatePassed},
}};

// Tested in this order on the lower-cased text; the operators' exception name sits between.
struct SmsTextKind {
    // Looked for anywhere in the message; must be in lower case and with "е" for "ё".
    std::u16string_view part;
    SmsFailureKind kind;
};
// The array size must equal the number of rows: a spare row would hold an empty part, which every
// text contains, and so would catch every message that got that far.
constexpr std::array<SmsTextKind, 9> smsFailureTextsBeforeCode{{
    {u"text is forbidden", SmsFailureKind::notModerated},
    {u"прошел модерацию", SmsFailureKind::notModerated},
    {u"number is forbidden", SmsFailureKind::numberForbidden},
    {u"sms delivery failed", SmsFailureKind::operatorRejected},
    {u"лимит sms исчерпан", SmsFailureKind::noCredits},
    {u"not enough sms credits", SmsFailureKind::noCredits},
    {u"opted out", SmsFailureKind::clientOptedOut},
    {u"gateway device is offline", SmsFailureKind::gatewayOffline},
    {u"telefon raqami kerak", SmsFailureKind::accountPhoneMissing},
}};
// Tried only after the table above and the exception name, so a broad part such as "not allowed"
// does not hide a more exact reason.
constexpr std::array<std::u16string_view, 4> smsProviderTexts{u"curl error", u"noscript", u"smsc not found",
                                                              u"not allowed"};

// Wraps the characters without copying them; the tables live as long as the program, so the view
// stays valid.
QStringView smsView(std::u16string_view s) { return QStringView(s.data(), qsizetype(s.size())); }
}  // namespace

bool isInactiveNumberFailure(const std::optional<QString>& message) {
    if (!message) return false;
    QString t = message->toLower();
    // Six characters typed in place of an apostrophe become a straight one: "raqam oʻchirilgan"
    // turns into "raqam o'chirilgan", as in the phrase list.
    for (const char16_t c : {u'\u2018', u'\u2019', u'\u02BB', u'\u02BC', u'\u0060', u'\u02C8'})
        t.replace(QChar(c), u'\'');
    t.replace(u'ё', u'е');
    // Blanks go before the closing mark is looked for; otherwise the blank at the end of "Raqam
    // faol emas. " would hide the full stop.
    t = t.simplified();
    // One mark is dropped, so "raqam faol emas.." keeps a full stop and matches nothing.
    if (t.endsWith(u'.') || t.endsWith(u'!')) t.chop(1);
    for (const std::u16string_view phrase : inactiveNumberPhrases)
        if (t == smsView(phrase)) return true;
    return false;
}

std::optional<SmsFailureKind> classifySmsFailure(const std::optional<QString>& code,
                                                 const std::optional<QString>& message) {
    // Comes before the code: NO_CREDITS with "number is inactive" is reported as an inactive
    // number.
    if (isInactiveNumberFailure(message)) return SmsFailureKind::inactiveNumber;
    // A code not in the table is no dead end; the message is examined next.
    if (code)
        for (const SmsCodeKind& c : smsFailureCodes)
            if (*code == smsView(c.code)) return c.kind;
    QString text = message.value_or(QString()).toLower();
    text.replace(u'ё', u'е');
    // Also ends the search for UnknownSMSException, which counts only when some message came with
    // it.
    if (text.isEmpty()) return std::nullopt;
    for (const SmsTextKind& t : smsFailureTextsBeforeCode)
        if (text.contains(smsView(t.part))) return t.kind;
    // Follows the text table so that "Client opted out" with this code is still reported as an
    // opt-out.
    if (code == u"UnknownSMSException"_s) return SmsFailureKind::providerUnavailable;
    for (const std::u16string_view part : smsProviderTexts)
        if (text.contains(smsView(part))) return SmsFailureKind::providerUnavailable;
    // The text is lower-cased by now, hence "http". Digits are required: "failed to send sms: http
    // 503 later" matches, "failed to send sms: http later" does not. Being static, the expression
    // is built once.
    static const QRegularExpression httpFailure(u"failed to send sms: http \\d+"_s);
    if (httpFailure.match(text).hasMatch()) return SmsFailureKind::providerUnavailable;
    return std::nullopt;
}

// The language is read at the call, so a text already returned does not follow a later switch.
// l10n::tr takes the Russian text first, the reverse of l10n::uzRu. Texts must differ between
// kinds, which the tests check.
QString smsFailureKindText(SmsFailureKind kind) {
    switch (kind) {
    case SmsFailureKind::inactiveNumber: return l10n::tr(u"Неактивен", u"Faol emas");
    case SmsFailureKind::expired:
        return l10n::tr(u"SMS не было отправлено вовремя. Попробуйте ещё раз.",
                        u"SMS o'z vaqtida yuborilmadi. Qayta urinib ko'ring.");
    case SmsFailureKind::businessCountry:
        return l10n::tr(u"SMS недоступны для страны этого бизнеса. Можно продолжить без SMS.",
                        u"Bu mamlakatdagi biznes uchun SMS mavjud emas. SMSsiz davom etishingiz mumkin.");
    case SmsFailureKind::shopDisabled:
        return l10n::tr(u"Отправка SMS для магазина отключена.", u"Do'kon uchun SMS yuborish o'chirilgan.");
    case SmsFailureKind::clientOptedOut:
        return l10n::tr(u"Клиент отключил SMS-уведомления.", u"Bu mijoz SMS bildirishnomalarini o'chirib qo'ygan.");
    case SmsFailureKind::noCredits: return l10n::tr(u"Недостаточно SMS-кредитов.", u"SMS balansi yetarli emas.");
    case SmsFailureKind::badTemplate:
        return l10n::tr(u"В SMS-шаблоне есть неизвестная переменная. Отредактируйте шаблон.",
                        u"SMS shablonida noma'lum o'zgaruvchi bor. Shablonni tahrirlab tuzating.");
    case SmsFailureKind::missingBusinessPhone:
        return l10n::tr(u"В тексте сообщения нет номера телефона бизнеса. Укажите номер магазина.",
                        u"Xabar matnida biznes telefon raqami yo'q. Do'kon raqamini kiriting.");
    case SmsFailureKind::emptyText: return l10n::tr(u"Текст сообщения пуст.", u"Xabar matni bo'sh.");
    case SmsFailureKind::notModerated:
        return l10n::tr(u"Текст SMS ещё не прошёл модерацию оператора. Отправка начнётся после одобрения шаблона.",
                        u"SMS matni hali operator moderatsiyasidan o'tmagan. Shablon tasdiqlangach yuboriladi.");
    case SmsFailureKind::numberForbidden:
        return l10n::tr(u"Оператор не принимает SMS на этот номер.", u"Operator bu raqamga SMS qabul qilmaydi.");
    case SmsFailureKind::gatewayOffline:
        return l10n::tr(u"Телефон-отправитель SMS (MobSMS) не в сети.", u"SMS yuboruvchi telefon (MobSMS) oflayn.");
    case SmsFailureKind::accountPhoneMissing:
        return l10n::tr(u"Добавьте номер телефона в аккаунт, чтобы отправлять SMS.",
                        u"SMS yuborish uchun hisobingizga telefon raqamini qo'shing.");
    case SmsFailureKind::providerUnavailable:
        return l10n::tr(u"SMS-оператор не принял сообщение. Попробуйте позже.",
                        u"SMS operatori xabarni qabul qilmadi. Keyinroq qayta urinib ko'ring.");
    // Unlike providerUnavailable, this text says the SMS was charged for, so the two kinds must
    // not be merged.
    case SmsFailureKind::operatorRejected:
        return l10n::tr(
            u"Оператор не доставил SMS: номер не принимает SMS или отключён. Оператор взял плату за это SMS.",
            u"Operator SMSni yetkazmadi: raqam SMS qabul qilmayapti yoki o'chirilgan. Operator bu SMS "
            u"uchun haq oldi.");
    // The 3 is part of the fixed wording and is not read from the code or the message.
    case SmsFailureKind::numberUnreachable:
        return l10n::tr(u"SMS на этот номер не доходят: последние 3 SMS отклонены. Проверьте номер клиента.",
                        u"Bu raqamga SMS yetib bormayapti: oxirgi 3 ta SMS rad etildi. Mijoz raqamini tekshiring.");
    case SmsFailureKind::shopNameBlocked:
        return l10n::tr(
            u"В названии магазина есть слово, запрещённое оператором SMS. Укажите «Название магазина в "
            u"SMS» в настройках SMS или измените название магазина.",
            u"Do'kon nomida SMS operatori taqiqlagan so'z bor. SMS sozlamalarida «SMS'dagi do'kon "
            u"nomi»ni kiriting yoki do'kon nomini o'zgartiring.");
    case SmsFailureKind::debtSettled:
        return l10n::tr(u"Клиент погасил долг, напоминание не отправлено.",
                        u"Mijoz qarzini to'lagan, eslatma yuborilmadi.");
    case SmsFailureKind::debtCancelled:
        return l10n::tr(u"Долг отменён, напоминание не отправлено.", u"Qarz bekor qilingan, eslatma yuborilmadi.");
    case SmsFailureKind::reminderDatePassed:
        return l10n::tr(u"Дата напоминания прошла, не отправлено.", u"Eslatma sanasi o'tib ketgan, yuborilmadi.");
    }
    // Reached only by a value that is none of the enumerators, as each of them returns above.
    return QString();
}

QString smsFailureReasonText(const std::optional<QString>& code, const std::optional<QString>& message) {
    // Trimmed before classifying, so a message of blanks counts as empty there too:
    // UnknownSMSException with "  " ends in the general line, not in providerUnavailable.
    const std::optional<QString> trimmed = message ? std::optional<QString>(message->trimmed()) : std::nullopt;
    if (const std::optional<SmsFailureKind> kind = classifySmsFailure(code, trimmed)) return smsFailureKindText(*kind);
    if (!trimmed || trimmed->isEmpty()) return l10n::tr(u"Не удалось отправить.", u"Yuborib bo'lmadi.");
    // Nothing was recognised, so the message is shown in whatever language it came.
    return *trimmed;
}

}  // namespace mailings
