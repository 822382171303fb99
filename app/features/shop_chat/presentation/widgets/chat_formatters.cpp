/*
 * Turns raw chat values into what the user reads: numbers into money, moments into local times and
 * day names, and message kinds into labels, icons and a debt direction. Numbers arrive as JSON and
 * go through chatNumberOf into an optional, so a missing or malformed amount becomes an empty text
 * instead of a false zero. The functions keep no state; the words depend on the language current
 * at the call, so a label must be asked for again after a change of language.
 */
#include "features/shop_chat/presentation/widgets/chat_formatters.h"

#include "core/time/clock.h"
#include "features/shop_chat/data/shop_chat_models.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/models/json_io.h"
#include "shared/models/json_read.h"

#include <QtCore/QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

std::optional<double> chatNumberOfText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    // The C locale keeps the dot as the decimal sign whatever language the user has chosen.
    const double d = QLocale::c().toDouble(t, &ok);
    // The parser also accepts words such as inf and nan, so a successful parse alone does not mean
    // a usable amount.
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

// A null pointer means the field was absent. Numbers and strings both go through text, so the two
// forms share one set of checks.
std::optional<double> chatNumberOf(const Json* value) {
    if (!value || value->is_boolean()) return std::nullopt;
    const std::optional<QString> text = jsonread::toText(*value);
    if (!text) return std::nullopt;
    return chatNumberOfText(*text);
}

QString ChatFormat::money(std::optional<double> value, bool signedValue) {
    if (!value || !std::isfinite(*value)) return QString();
    const QString magnitude = format::formatMoney(std::abs(*value));
    // Below half a tiyin the amount reads as zero, and zero has no sign.
    if (!signedValue || std::abs(*value) < 0.005) return magnitude;
    // Zero has already returned above, so whatever is not positive here is negative. For example,
    // -12.5 gives the minus sign and the text of 12.5, while -0.004 never gets this far.
    return (*value > 0 ? QString(u'+') : QString(minusSign)) + magnitude;
}

QString ChatFormat::time(const QDateTime& at) { return at.toLocalTime().toString(u"HH:mm"_s); }

QString ChatFormat::date(const QDateTime& at) { return at.toLocalTime().toString(u"dd.MM.yyyy"_s); }

QString ChatFormat::dayLabel(const QDateTime& at, QDate today) {
    const QDate day = at.toLocalTime().date();
    if (day == today) return l10n::tr(u"Сегодня", u"Bugun");
    // The calendar's previous date: a day with a clock change is not 86 400 s long.
    if (day == today.addDays(-1)) return l10n::tr(u"Вчера", u"Kecha");
    // A later date than today also ends up here. With today 2 January 2025, 30 December 2024 reads
    // 30.12.2024, since without the year it could pass for a day of this year.
    return day.toString(day.year() == today.year() ? u"dd.MM"_s : u"dd.MM.yyyy"_s);
}

// Both dates are taken in local time; a UTC date here would move Today and Yesterday by a day near
// midnight.
QString ChatFormat::dayLabel(const QDateTime& at, const Clock& clock) {
    return dayLabel(at, clock.now().toLocalTime().date());
}

// Labels the kind exactly as given, without mirroring it for the viewer, so a caller showing a
// partner's record must swap the kind first. Plain text and unknown kinds get the general chat
// label.
QString ChatFormat::kindLabel(QStringView kind) {
    if (kind == u"sale") return l10n::tr(u"Продажа", u"Sotuv");
    if (kind == u"debt") return l10n::tr(u"Долг", u"Qarz");
    if (kind == u"repayment") return l10n::tr(u"Платёж", u"To'lov");
    if (kind == u"supplier_income") return l10n::tr(u"Приход", u"Kirim");
    if (kind == u"supplier_expense") return l10n::tr(u"Расход", u"Chiqim");
    if (kind == u"return") return l10n::tr(u"Возврат", u"Qaytarish");
    if (kind == u"refund") return l10n::tr(u"Возврат денег", u"Pul qaytarildi");
    if (kind == u"photo") return l10n::tr(u"Фото", u"Rasm");
    if (kind == u"voice") return l10n::tr(u"Голосовое сообщение", u"Ovozli xabar");
    return l10n::tr(u"Чат", u"Chat");
}

// Photo, voice and unknown kinds share the chat bubble, although the first two have labels of
// their own.
char16_t ChatFormat::kindIcon(QStringView kind) {
    if (kind == u"sale") return chaticons::cart;
    if (kind == u"debt") return chaticons::receiptLong;
    if (kind == u"repayment" || kind == u"supplier_expense") return chaticons::payments;
    if (kind == u"supplier_income") return chaticons::lorry;
    if (kind == u"return" || kind == u"refund") return chaticons::undo;
    return chaticons::chatBubbleOutline;
}

bool ChatFormat::increasesDebt(const ChatMessage& message) {
    const QString& kind = message.kind;
    if (kind == u"sale" || kind == u"debt" || kind == u"supplier_income" || kind == u"refund") return true;
    // Repayments, supplier expenses and plain messages stop here; only a return depends on its
    // amount.
    if (kind != u"return") return false;
    const Json* signedAmount = message.preview ? jsonread::field(*message.preview, "signed_amount") : nullptr;
    // A missing preview, field or readable number counts as 0, so such a return does not raise the
    // debt. A signed amount of "15" does, and "-15" does not.
    return chatNumberOf(signedAmount).value_or(0) > 0;
}
