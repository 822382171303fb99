#pragma once
// The seller-activity values: the shop's Telegram group as the service reports it, the link
// code that opens the bot in Telegram, and the result of a call the service may not offer yet.
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace seller_activity {

// A call's outcome: coming soon (the service answered 404 or 405), the value, or the message of
// any other failure ("error" when it had none).
template <class T>
struct SellerActivityResult {
    bool comingSoon = false;
    std::optional<T> data;
    std::optional<QString> error;

    bool isSuccess() const { return !comingSoon && !error; }
    static SellerActivityResult soon() { return {true, std::nullopt, std::nullopt}; }
    static SellerActivityResult failed(QString message) { return {false, std::nullopt, std::move(message)}; }
    static SellerActivityResult of(T value) { return {false, std::move(value), std::nullopt}; }
};

inline const QString groupStatusNone = QStringLiteral("none");
inline const QString groupStatusUnlinked = QStringLiteral("unlinked");
inline const QString groupStatusBotRemoved = QStringLiteral("bot_removed");

struct SellerActivityGroupStatus {
    QString status = groupStatusNone;
    bool linked = false;
    std::optional<QString> chatTitle;
    std::optional<QDateTime> linkedAt;
    std::optional<QString> unlinkReason;
    QString botUsername;

    bool botRemoved() const { return status == groupStatusBotRemoved; }

    // Every field falls back to its default; defaultBot stands in for a missing bot username.
    static SellerActivityGroupStatus fromJson(const Json& o, const QString& defaultBot);
    bool operator==(const SellerActivityGroupStatus&) const = default;
};

struct SellerActivityLinkCode {
    QString deeplink;     // the Telegram application's link
    QString webDeeplink;  // the same for the browser

    static SellerActivityLinkCode fromJson(const Json& o);
    bool operator==(const SellerActivityLinkCode&) const = default;
};

}  // namespace seller_activity
