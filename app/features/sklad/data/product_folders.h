#pragma once
// A shop's product folders ("kategoriya" in the interface) and their REST client.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

class ApiClient;

struct ProductFolder {
    qint64 id = 0;
    QString name;
    qint64 productsCount = 0;

    // Fails when "id" is not a number.
    static ProductFolder fromJson(const Json& o);
    bool operator==(const ProductFolder&) const = default;
};

class ProductFolderRepository {
public:
    explicit ProductFolderRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<QList<ProductFolder>>> list(qint64 shopId);
    QCoro::Task<ApiResult<ProductFolder>> create(qint64 shopId, QString name);
    QCoro::Task<ApiResult<ProductFolder>> rename(qint64 shopId, qint64 folderId, QString name);
    QCoro::Task<ApiResult<Unit>> remove(qint64 shopId, qint64 folderId);
    // Replaces the product's whole folder set; gives the set the service now holds.
    QCoro::Task<ApiResult<QList<qint64>>> syncProduct(qint64 shopId, qint64 productId, QList<qint64> folderIds);

private:
    ApiClient& api_;
};

extern const ServiceProvider<ProductFolderRepository> productFolderRepositoryProvider;

// "#Ichimliklar #Shirinliklar": the listed folders the product is in, in list order.
QString productFolderHashtags(const QList<ProductFolder>& folders, const QList<qint64>& folderIds);
