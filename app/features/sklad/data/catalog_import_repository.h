#pragma once
// The shelf-photo import's REST calls under api/mobile/shops/{shop}/catalog-imports: the
// options, the open drafts, one draft and its photo, a scan (new or into a draft), a save and a
// confirmation. Only the GETs are retried by the client.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/sklad/data/catalog_import.h"

#include <QtCore/QByteArray>

#include <qcoro/qcorotask.h>

#include <functional>

class ApiClient;

namespace catalog_import {

class CatalogImportRepository {
public:
    // A scan may take the service minutes to read a crowded shelf.
    static constexpr qint64 scanReceiveTimeoutMs = 180'000;

    explicit CatalogImportRepository(ApiClient& api) : api_(api) {}

    // The answer's "data" object, read by CatalogImportOptions::fromJson.
    QCoro::Task<ApiResult<JsonPtr>> options(qint64 shopId);
    QCoro::Task<ApiResult<QList<CatalogDraftSummary>>> drafts(qint64 shopId);
    QCoro::Task<ApiResult<CatalogImportDraft>> get(qint64 shopId, QString draftId);
    QCoro::Task<ApiResult<QByteArray>> image(qint64 shopId, QString draftId);
    // The photo is read before anything is sent; one that cannot be read fails without a status
    // or a message and sends nothing. With a target draft the photo goes into that draft.
    QCoro::Task<ApiResult<CatalogImportDraft>> scan(qint64 shopId, QString photoPath, QString requestId,
                                                    QString language, QString maxCharge,
                                                    std::optional<QString> targetDraftId);
    QCoro::Task<ApiResult<CatalogImportDraft>> save(qint64 shopId, QString draftId, qint64 version, Json linePatches);
    QCoro::Task<ApiResult<CatalogImportDraft>> confirm(qint64 shopId, QString draftId, qint64 version);

    // Told when a draft's answer has arrived, before it is decoded: where a measurement of
    // opening a draft starts, without the wait on the network.
    void setOnDraftArrived(std::function<void()> observer) { onDraftArrived_ = std::move(observer); }

private:
    ApiClient& api_;
    std::function<void()> onDraftArrived_;
};

// An unreadable photo's failure: no status, no message.
bool isUnreadablePhoto(const ApiFailure& failure);

extern const ServiceProvider<CatalogImportRepository> catalogImportRepositoryProvider;

}  // namespace catalog_import
