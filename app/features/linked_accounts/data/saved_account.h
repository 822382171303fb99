#pragma once
// One account signed in on this install, as the account vault keeps it.
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

struct SavedAccount {
    qint64 userId = 0;
    QString name;
    QString phoneMasked;
    std::optional<QString> avatarUrl;
    std::optional<QString> userType;
    qint64 lastShopId = 0;  // 0: none
    QString baseUrl;        // empty: any server
    QDateTime addedAt;
    bool isPrimary = false;  // the account the others are linked to

    // Tolerant: nothing for an entry that is not an object or has no user id above 0. An
    // unreadable "added_at" gives now.
    static std::optional<SavedAccount> fromJson(const Json& entry, const QDateTime& now);
    // The stored form, keys in a fixed order.
    Json toJson() const;
    SavedAccount copyWith(bool primary) const;

    // "+998 90 *** 45 67" for an Uzbek number; other numbers keep their first and last digits.
    static QString maskPhone(const QString& phone);
    // What the avatar shows: the first letters of the first two words, "?" for no words.
    static QString initials(const QString& name);

    bool operator==(const SavedAccount&) const = default;
};
