#pragma once
// The rig of the shelf-photo import's tests: the scripted fake service for shop 3, a controller
// over the program's store, and a cache whose writes can be made to fail or wait.
#include "core/storage/local_storage_provider.h"
#include "core/storage/one_shot.h"
#include "features/sklad/presentation/catalog_import/catalog_import_controller.h"
#include "features/sklad/sklad_test_support.h"
#include "testkit/pump.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "shared/models/json_io.h"

namespace catalogtest {

using devserver::Reply;
using namespace catalog_import;

inline const QString base = QStringLiteral("api/mobile/shops/3/catalog-imports");

class TestCache : public CatalogImportCache {
public:
    using CatalogImportCache::CatalogImportCache;
    bool failWrites = false;
    std::optional<OneShot<bool>> gate;  // while set, writes wait for it
    int writeCalls = 0;
    QCoro::Task<bool> write(QString name, Json value) override {
        ++writeCalls;
        if (gate) {
            const OneShot<bool> g = *gate;
            co_await g;
        }
        if (failWrites) co_return false;
        co_return co_await CatalogImportCache::write(std::move(name), std::move(value));
    }
};

inline Json line(int id, const char* name, const char* action = "create") {
    return Json{{"id", id},     {"name", name},     {"action", action},
                {"unit_id", 1}, {"currency_id", 1}, {"sale_prices", Json::array()}};
}
inline Json draftJson(const char* id, int version, const char* status = "draft") {
    return Json{{"id", id},
                {"status", status},
                {"version", version},
                {"language", "uz"},
                {"lines", {line(1, "Cola"), line(2, "Fanta", "pending")}}};
}
inline Json optionsJson(int freeRemaining, const char* rate = "500") {
    return Json{{"data",
                 {{"units", {{{"id", 1}, {"name", "dona"}}}},
                  {"currencies", {{{"id", 1}, {"code", "UZS"}}, {{"id", 2}, {"code", "USD"}}}},
                  {"billing", {{"rate", rate}, {"free_remaining", freeRemaining}, {"currency_code", "UZS"}}}}}};
}

struct Rig {
    Rig() : rig(false) {
        rig.signIn();
        rig.service.reply("GET", base + QStringLiteral("/options"), Reply::json(200, optionsJson(3)));
        rig.service.reply("GET", base, Reply::json(200, Json{{"data", Json::array()}}));
        photo = dir.filePath(QStringLiteral("shelf.jpg"));
        QFile f(photo);
        if (f.open(QIODevice::WriteOnly)) f.write("JPEGBYTES");
    }

    // One draft's answer; the options route goes back on top, since "{id}" also matches it.
    void serveDraft(Reply reply) {
        rig.service.reply("GET", base + QStringLiteral("/{id}"), std::move(reply));
        rig.service.reply("GET", base + QStringLiteral("/options"), Reply::json(200, optionsJson(3)));
    }

    // A controller as the page builds one; a fresh one after restart() sees what a restart sees.
    std::shared_ptr<CatalogImportController> make(QString language = QStringLiteral("uz")) {
        cache = std::make_shared<TestCache>(rig.store(), 1, 3);
        auto c = std::make_shared<CatalogImportController>(
            cache, [this] { return active; }, language, rig.container().read(catalogImportRepositoryProvider), 3);
        return c;
    }
    void restart() { rig.start(); }

    template <class T>
    auto run(QCoro::Task<T> task) {
        return rig.run(std::move(task));
    }
    void settle() {
        // A reply the service holds back on its own clock is not waited for: it comes only once
        // that clock moves, so waiting for it would only run out the real-time limit.
        rig.tc->runUntil([this] { return rig.tc->clock().realWorkInFlight() <= testkit::heldWork(); }, 0);
    }

    // The form field of the last scan request.
    QByteArray field(const QString& route, const char* name) const {
        const auto r = rig.service.lastRequest("POST", route);
        if (!r) return {};
        const QByteArray key = QByteArray("name=\"") + name + "\"\r\n\r\n";
        const qsizetype at = r->body.indexOf(key);
        if (at < 0) return {};
        const qsizetype from = at + key.size();
        return r->body.mid(from, r->body.indexOf("\r\n", from) - from);
    }
    QString key(const char* name) const { return cache->keyOf(QString::fromLatin1(name)); }
    bool stored(const char* name) { return rig.store().contains(key(name)); }

    skladtest::Rig rig;
    QTemporaryDir dir;
    QString photo;
    bool active = true;
    std::shared_ptr<TestCache> cache;
};

}  // namespace catalogtest
