#pragma once
// Ledger cards for the chat kit's tests, written as the service sends them.
#include "features/shop_chat/data/shop_chat_models.h"

#include <QtCore/QDateTime>

#include "shared/models/json_io.h"

namespace chatkittest {

inline const QDateTime readAt = QDateTime(QDate(2026, 3, 5), QTime(12, 0));

inline ChatMessage messageOf(const Json& json) { return ChatMessage::fromJson(json, readAt); }

// A card of kind with amount in currency; more fields go in extra (they replace the defaults).
inline ChatMessage card(const char* kind, bool mine, const char* amount, Json extra = Json::object(),
                        const char* currency = "UZS") {
    Json j{{"id", 10},
           {"kind", kind},
           {"side", mine ? "mine" : "theirs"},
           {"author", {{"id", mine ? 1 : 2}, {"name", mine ? "Men" : "Aziz"}, {"shop_id", mine ? 3 : 4}}},
           {"amount", amount},
           {"currency", {{"code", currency}}},
           {"created_at", "2026-03-05T10:00:00"}};
    for (auto& [key, value] : extra.items()) j[key] = value;
    return messageOf(j);
}

// A folded sale card carrying members (ascending id); the newest member is the card.
inline ChatMessage group(QList<ChatMessage> members) {
    ChatMessage top = members.last();
    top.groupMembers = members;
    return top;
}

}  // namespace chatkittest
