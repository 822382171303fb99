#pragma once
// The rig every mailing channel's tests build on: the fake service (scripted, or with the demo
// data), a run of the program signed in over it without realtime, and readers of the requests
// that arrived.
#include "core/shop/shop_test_support.h"

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

#include "shared/models/json_io.h"

namespace mailingtest {

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false) : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false}) {}

    // The query of the last request of a route as "key=value", in the order sent.
    QStringList queryOf(QByteArrayView method, const QString& path) const {
        QStringList items;
        if (const auto r = service.lastRequest(method, path))
            for (const auto& [k, v] : r->query.queryItems(QUrl::FullyDecoded)) items << k + u'=' + v;
        return items;
    }
    std::string bodyOf(QByteArrayView method, const QString& path) const {
        const auto r = service.lastRequest(method, path);
        return r ? r->json().dump() : std::string();
    }
    QString pathOf(QByteArrayView method, const QString& pattern) const {
        const auto r = service.lastRequest(method, pattern);
        return r ? r->path : QString();
    }
};

}  // namespace mailingtest
