/*
 * Keeps a list of unconfirmed writes as one JSON array under a single store key. Keeping and
 * forgetting both read the whole array, build a new one without the given id and write that back,
 * while reading filters by family and shop. The overloads taking a container do the same through
 * its local storage and then invalidate the family's provider, which does not watch the store and
 * would otherwise go on showing the old list.
 */
#include "core/storage/unsettled_writes.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/ref.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"

#include "shared/models/json_io.h"
#include "shared/models/json_read.h"

#include <QtCore/QUuid>

#include <algorithm>

namespace {

// A missing value or one that is not an array counts as an empty list, so callers can loop and
// append without checking.
Json keptEntries(const LocalStorage& store) {
    Json kept = store.read<Json>(unsettledWritesKey).value_or(Json::array());
    return kept.is_array() ? kept : Json::array();
}

Json without(const Json& kept, const QString& id) {
    Json next = Json::array();
    const std::string key = id.toStdString();
    // Elements that are not objects, or have no id, never equal the key and are carried over
    // untouched.
    for (const Json& e : kept)
        if (!(e.is_object() && e.value("id", Json()) == key)) next.push_back(e);
    return next;
}

}  // namespace

QCoro::Task<UnsettledWrite> keepUnsettledWrite(LocalStorage& store, UnsettledWrite write) {
    if (write.id.isEmpty()) write.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Json entry{{"id", write.id.toStdString()},     {"family", write.family.toStdString()},
               {"shop_id", write.shopId},          {"title", write.title.toStdString()},
               {"sent", write.sent.toStdString()}, {"at", write.at.toUTC().toString(Qt::ISODateWithMs).toStdString()}};
    // Dropping the old entry and appending the new one puts a write kept again at the end of the
    // array. No co_await stands between this read and the write, so another keep cannot slip in
    // with an older list.
    Json next = without(keptEntries(store), write.id);
    next.push_back(std::move(entry));
    co_await store.write<Json>(unsettledWritesKey, std::move(next));
    co_return write;
}

void forgetUnsettledWrite(LocalStorage& store, const QString& id) {
    const Json kept = keptEntries(store);
    Json next = without(kept, id);
    // Equal sizes mean that the id was not found, so the file is left alone.
    if (next.size() == kept.size()) return;
    spawn(store.write<Json>(unsettledWritesKey, std::move(next)));
}

QList<UnsettledWrite> readUnsettledWrites(const LocalStorage& store, const QString& family, qint64 shopId) {
    QList<UnsettledWrite> writes;
    const Json kept = keptEntries(store);
    for (const Json* e : jsonread::objectElements(kept)) {
        UnsettledWrite w;
        w.id = jsonread::readText(*e, "id");
        w.family = jsonread::readText(*e, "family");
        w.shopId = jsonread::readInt(*e, "shop_id");
        // An entry without an id could not be forgotten later, so it is not shown.
        if (w.id.isEmpty() || w.family != family || w.shopId != shopId) continue;
        w.title = jsonread::readText(*e, "title");
        w.sent = jsonread::readText(*e, "sent").toUtf8();
        w.at = QDateTime::fromString(jsonread::readText(*e, "at"), Qt::ISODateWithMs);
        writes << w;
    }
    // Entries with equal times stay in the order they were kept.
    std::stable_sort(writes.begin(), writes.end(),
                     [](const UnsettledWrite& a, const UnsettledWrite& b) { return a.at < b.at; });
    return writes;
}

const ProviderFamily<QList<UnsettledWrite>, QString> keptWritesProvider([](Ref ref, QString family) {
    const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&selectedShopId));
    if (!shopId) return QList<UnsettledWrite>();
    return readUnsettledWrites(ref.read(localStorageProvider), family, *shopId);
});

QCoro::Task<UnsettledWrite> keepUnsettledWrite(ProviderContainer& container, UnsettledWrite write) {
    // Copied first, because write is moved away before the family is needed for the invalidation.
    const QString family = write.family;
    auto keeping = keepUnsettledWrite(container.read(localStorageProvider), std::move(write));
    UnsettledWrite kept = co_await std::move(keeping);
    container.invalidate(keptWritesProvider(family));
    co_return kept;
}

void forgetUnsettledWrite(ProviderContainer& container, const UnsettledWrite& write) {
    forgetUnsettledWrite(container.read(localStorageProvider), write.id);
    container.invalidate(keptWritesProvider(write.family));
}
