#pragma once
// The banner's REST calls: the active banner, its dismissal and the upload of its events.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/engagement/in_app_banner/data/in_app_banner_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

namespace inappbanner {

class InAppBannerRepository {
public:
    explicit InAppBannerRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<std::optional<InAppBanner>>> active();
    QCoro::Task<ApiResult<Unit>> dismiss(qint64 bannerId);
    // events: event objects as they go on the wire; never retried.
    QCoro::Task<ApiResult<Unit>> uploadEvents(qint64 bannerId, Json events);

private:
    ApiClient& api_;
};

extern const ServiceProvider<InAppBannerRepository> inAppBannerRepositoryProvider;

}  // namespace inappbanner
