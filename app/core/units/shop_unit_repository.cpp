/*
 * Turns listing, creating, updating and deleting a shop's units into HTTP calls. Each method
 * builds a request lambda and passes it to ApiClient::call with a function that converts the JSON
 * answer, so success and failure both come back as an ApiResult.
 */
#include "core/units/shop_unit_repository.h"

#include "core/network/api_client.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
QString unitsPath(qint64 shopId) { return u"api/mobile/shops/"_s + QString::number(shopId) + u"/units"_s; }
// Shop 3 and unit 20 give "api/mobile/shops/3/units/20".
QString unitPath(qint64 shopId, qint64 unitId) { return unitsPath(shopId) + u'/' + QString::number(unitId); }

Json unitBody(const QString& name, const QString& shortName) {
    // Just the short name is trimmed here; the name is sent exactly as passed, so a caller wanting
    // it trimmed must do that first.
    const QString s = shortName.trimmed();
    return Json{{"name", name.toStdString()}, {"short_name", s.isEmpty() ? Json() : Json(s.toStdString())}};
}
}  // namespace

QCoro::Task<ApiResult<QList<ShopUnit>>> ShopUnitRepository::list(qint64 shopId) {
    auto request = [shopId](RequestClient& c) {
        return c.get(unitsPath(shopId), Query{{u"per_page"_s, QString::number(pageSize)}});
    };
    co_return co_await api_.call(request, &shopUnitsFromJson);
}

QCoro::Task<ApiResult<ShopUnit>> ShopUnitRepository::create(qint64 shopId, QString name, QString shortName) {
    const Json body = unitBody(name, shortName);
    auto request = [shopId, body](RequestClient& c) { return c.post(unitsPath(shopId), body); };
    co_return co_await api_.call(request, &shopUnitFromAnswer);
}

QCoro::Task<ApiResult<ShopUnit>> ShopUnitRepository::update(qint64 shopId, qint64 unitId, QString name,
                                                            QString shortName) {
    const Json body = unitBody(name, shortName);
    auto request = [shopId, unitId, body](RequestClient& c) { return c.put(unitPath(shopId, unitId), body); };
    co_return co_await api_.call(request, &shopUnitFromAnswer);
}

QCoro::Task<ApiResult<Unit>> ShopUnitRepository::remove(qint64 shopId, qint64 unitId) {
    auto request = [shopId, unitId](RequestClient& c) { return c.del(unitPath(shopId, unitId)); };
    // The answer's content is ignored: a successful delete yields an empty Unit, which is
    // unrelated to ShopUnit.
    auto ignore = [](const Json&) { return Unit{}; };
    co_return co_await api_.call(request, ignore);
}
