/*
 * Converts the JSON answers of the feed into rows, totals and a permission map, and maps sources
 * and directions to the words used in paths and parameters. Rows and totals go through the
 * strictjson readers, where a missing or null optional value becomes a default or none, while a
 * wrong type throws and so discards the whole answer. The permission reader is the lenient
 * exception: an unexpected shape yields an empty map.
 */
#include "features/transactions_feed/data/transactions_feed_models.h"

#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace feed {

namespace {

// The first call is made for its type check alone, so a text such as "100" is refused before the
// value is read. After that, an absent or null value gives none, and an integer such as 200 is
// read as 200.0.
std::optional<double> strictNumber(const Json& o, const char* key) {
    strictjson::number(o, key);
    const Json* v = strictjson::find(o, key);
    if (!v) return std::nullopt;
    return v->get<double>();
}

}  // namespace

QString feedSourcePath(FeedSource source) {
    switch (source) {
    case FeedSource::client: return u"transactions"_s;
    case FeedSource::supplier: return u"supplier-transactions"_s;
    case FeedSource::employee: return u"employee-transactions"_s;
    }
    return {};
}

QString feedSourceName(FeedSource source) {
    switch (source) {
    case FeedSource::client: return u"client"_s;
    case FeedSource::supplier: return u"supplier"_s;
    case FeedSource::employee: return u"employee"_s;
    }
    return {};
}

std::optional<FeedSource> feedSourceFromName(const QString& name) {
    for (FeedSource s : allFeedSources)
        if (feedSourceName(s) == name) return s;
    return std::nullopt;
}

std::optional<QString> FeedDirection::normalize(const std::optional<QString>& direction) {
    // An empty optional equals neither word, so it needs no check of its own.
    if (direction == QStringView(kirim) || direction == QStringView(chiqim)) return direction;
    return std::nullopt;
}

FeedItem FeedItem::fromJson(const Json& json) {
    FeedItem item;
    // The one field a row cannot do without: a missing id fails the page, whereas the other fields
    // fall back.
    item.id = strictjson::requiredId(json, "id");
    item.amount = strictNumber(json, "amount").value_or(0);
    item.date = strictjson::text(json, "date").value_or(QString());
    // A client or creator that is no object is simply absent.
    if (const Json* client = strictjson::find(json, "client"); client && client->is_object()) {
        // Once the client is an object its fields are strict again: an id of "9" in quotes fails
        // the page.
        item.clientName = strictjson::text(*client, "name");
        item.clientId = strictjson::integer(*client, "id");
        const Json* deleted = strictjson::find(*client, "deleted");
        // Read leniently, unlike its neighbours: a value of 1 counts as not deleted and raises no
        // error.
        item.clientDeleted = deleted && deleted->is_boolean() && deleted->get<bool>();
    }
    if (const Json* by = strictjson::find(json, "created_by"); by && by->is_object())
        item.createdByName = strictjson::text(*by, "name");
    item.description = strictjson::text(json, "description");
    // Stays none when absent, so an unknown profit can be told from a profit of 0; a missing
    // amount becomes 0.
    item.profit = strictNumber(json, "profit");
    item.direction = strictjson::text(json, "direction");
    return item;
}

QList<FeedItem> feedPageFromJson(const Json& body) {
    strictjson::requireObject(body, "history");
    QList<FeedItem> items;
    const Json* data = strictjson::find(body, "data");
    // A body without a list is an empty page, but a list of the wrong type is an error.
    if (!data) return items;
    if (!data->is_array()) throw ParseError("history: data is not a list");
    items.reserve(qsizetype(data->size()));
    for (const Json& row : *data)
        if (row.is_object()) items.append(FeedItem::fromJson(row));
    return items;
}

FeedSummary FeedSummary::fromJson(const Json& body) {
    strictjson::requireObject(body, "summary");
    FeedSummary summary;
    summary.chiqim = strictNumber(body, "chiqim").value_or(0);
    summary.kirim = strictNumber(body, "kirim").value_or(0);
    summary.currencyCode = strictjson::text(body, "currency_code").value_or(QString());
    return summary;
}

QMap<QString, bool> feedPermissionsFromJson(const Json& body) {
    QMap<QString, bool> permissions;
    if (!body.is_object()) return permissions;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object()) return permissions;
    const auto map = data->find("permissions");
    if (map == data->end() || !map->is_object()) return permissions;
    // Keys whose value is not true are kept with false, so the presence of a key does not mean the
    // right is granted.
    for (auto it = map->begin(); it != map->end(); ++it)
        permissions.insert(QString::fromStdString(it.key()), it.value().is_boolean() && it.value().get<bool>());
    return permissions;
}

}  // namespace feed
