#pragma once
// The rig of the cash register's tests: the fake service and a run of the program signed in
// over it, with readers of what arrived.
#include "core/shop/shop_test_support.h"
#include "features/cash_register/data/kassa_repository.h"

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

namespace cashregistertest {

using testkit::Reply;

inline const QString shopRoute = QStringLiteral("api/mobile/shops/{shop}");
inline const QString permissionsRoute = QStringLiteral("api/mobile/shops/{shop}/permissions");
inline const QString userShopsRoute = QStringLiteral("api/mobile/shops/user-shops");

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false) : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false}) {}

    KassaRepository& repository() { return container().read(kassaRepositoryProvider); }

    // The query of the last request of a route as "key=value", in the order sent.
    QStringList queryOf(QByteArrayView method, const QString& path) const {
        QStringList items;
        if (const auto r = service.lastRequest(method, path))
            for (const auto& [k, v] : r->query.queryItems(QUrl::FullyDecoded)) items << k + u'=' + v;
        return items;
    }

    // The body of the last request of a route as sent.
    QByteArray bodyOf(QByteArrayView method, const QString& path) const {
        const auto r = service.lastRequest(method, path);
        return r ? r->body : QByteArray();
    }
};

}  // namespace cashregistertest
