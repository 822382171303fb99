#pragma once
// How the chat writes money, times, dates, day separators and message kinds, and which ledger
// records raise the partner's debt (drawn red).
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

#include "shared/models/json.h"

struct ChatMessage;
class Clock;

// Glyphs of the icon font the chat needs beyond theme/icons.h.
namespace chaticons {
inline constexpr char16_t cart = 0xe8cc;
inline constexpr char16_t receiptLong = 0xef6e;
inline constexpr char16_t payments = 0xef63;
inline constexpr char16_t lorry = 0xe558;
inline constexpr char16_t undo = 0xe166;
inline constexpr char16_t chatBubbleOutline = 0xe0cb;
inline constexpr char16_t shoppingBag = 0xf1cc;
inline constexpr char16_t paperPlane = 0xe163;
inline constexpr char16_t infoOutline = 0xe88f;
inline constexpr char16_t person = 0xe7fd;
inline constexpr char16_t expandMore = 0xe5cf;
inline constexpr char16_t expandLess = 0xe5ce;
}  // namespace chaticons

// A number sent as text or as a number ("12.5", 12.5); nothing when absent, blank, not a literal
// number or not finite. Booleans do not count.
std::optional<double> chatNumberOfText(const QString& text);
std::optional<double> chatNumberOf(const Json* value);

class ChatFormat {
public:
    // U+2212, the sign of a negative signed amount.
    static constexpr char16_t minusSign = u'\u2212';

    // The magnitude by formatMoney; with signedValue "+" above zero and U+2212 below, none at
    // zero. Empty for an absent value.
    static QString money(std::optional<double> value, bool signedValue = false);
    // "HH:mm", "dd.MM.yyyy" of the local time.
    static QString time(const QDateTime& at);
    static QString date(const QDateTime& at);
    // The separator of a day: "Сегодня", "Вчера" (the previous calendar date, at any hour and
    // across a clock change), else "dd.MM" in the current year or "dd.MM.yyyy".
    static QString dayLabel(const QDateTime& at, QDate today);
    static QString dayLabel(const QDateTime& at, const Clock& clock);
    static QString kindLabel(QStringView kind);
    static char16_t kindIcon(QStringView kind);
    // On the author's own kind, not the viewer's: a sale, a debt, a goods receipt, a refund, and a
    // return whose preview "signed_amount" is above zero.
    static bool increasesDebt(const ChatMessage& message);
};
