#pragma once
// The rig of the suppliers' tests: the fake service (scripted, or with the demo data) and a run
// of the program signed in over it, with readers of what arrived.
#include "core/shop/shop_test_support.h"
#include "features/suppliers/data/suppliers_repository.h"

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

namespace supplierstest {

using testkit::Reply;

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false) : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false}) {}

    SuppliersRepository& repository() { return container().read(suppliersRepositoryProvider); }

    // The query of the last request of a route as "key=value", in the order sent.
    QStringList queryOf(QByteArrayView method, const QString& path) const {
        QStringList items;
        if (const auto r = service.lastRequest(method, path))
            for (const auto& [k, v] : r->query.queryItems(QUrl::FullyDecoded)) items << k + u'=' + v;
        return items;
    }
};

}  // namespace supplierstest
