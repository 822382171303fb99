#pragma once
// The rows and totals of the feed of money movements with one kind of counterparty. Both
// readers are strict: a value of the wrong JSON type fails the whole answer.
#include "features/transactions_feed/feed_source.h"
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

namespace feed {

inline constexpr FeedSource allFeedSources[] = {FeedSource::client, FeedSource::supplier, FeedSource::employee};

// The path segment of the source's endpoints.
QString feedSourcePath(FeedSource source);
// The enumerator's own name: the "source" parameter of the feed's route.
QString feedSourceName(FeedSource source);
std::optional<FeedSource> feedSourceFromName(const QString& name);

namespace FeedDirection {
inline constexpr char16_t kirim[] = u"kirim";
inline constexpr char16_t chiqim[] = u"chiqim";
// "kirim" or "chiqim" when the text is exactly one of them; none (both directions) otherwise.
std::optional<QString> normalize(const std::optional<QString>& direction);
}  // namespace FeedDirection

struct FeedItem {
    qint64 id = 0;
    double amount = 0;  // its sign is not trusted
    QString date;
    std::optional<QString> clientName;
    std::optional<qint64> clientId;
    std::optional<QString> createdByName;
    std::optional<QString> description;
    std::optional<double> profit;
    std::optional<QString> direction;
    bool clientDeleted = false;

    static FeedItem fromJson(const Json& json);
    bool operator==(const FeedItem&) const = default;
};

// One history page: the "data" list of an object body; non-object elements are skipped.
QList<FeedItem> feedPageFromJson(const Json& body);

struct FeedSummary {
    double chiqim = 0;
    double kirim = 0;
    QString currencyCode;

    // Read from the top level of the body.
    static FeedSummary fromJson(const Json& body);
    bool operator==(const FeedSummary&) const = default;
};

// data.permissions of the shop's permissions answer: true only for the JSON literal true; empty
// when data or permissions is no map.
QMap<QString, bool> feedPermissionsFromJson(const Json& body);

}  // namespace feed
