#pragma once
// The rig of the goods-receipt tests: the fake service (scripted, or with the demo data) and a
// run of the program signed in over it, with readers of what arrived.
#include "core/shop/shop_test_support.h"
#include "features/kirim/data/kirim_repository.h"

#include <QtCore/QStringList>

namespace kirimtest {

using testkit::Reply;

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false) : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false}) {}
    explicit Rig(shoptest::RigOptions options) : shoptest::Rig(options) {}

    KirimRepository& repository() { return container().read(kirimRepositoryProvider); }

    // The last request of a route, its query as "key=value" and its body as compact JSON text.
    std::optional<testkit::Request> last(QByteArrayView method, const QString& path) const {
        return service.lastRequest(method, path);
    }
    QStringList queryOf(QByteArrayView method, const QString& path) const {
        QStringList items;
        if (const auto r = last(method, path))
            for (const auto& [k, v] : r->query.queryItems(QUrl::FullyDecoded)) items << k + u'=' + v;
        return items;
    }
    // Compact JSON text; empty when nothing arrived.
    QString bodyOf(QByteArrayView method, const QString& path) const {
        const auto r = last(method, path);
        return r ? QString::fromUtf8(r->body) : QString();
    }
};

}  // namespace kirimtest
