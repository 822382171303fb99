/*
 * Sends the banner's three requests through the shared ApiClient. Each method builds a request
 * lambda and a parser for the reply body, and hands both to api_.call, whose ApiResult it returns.
 */
#include "features/engagement/in_app_banner/data/in_app_banner_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace inappbanner {

namespace {
QString bannerPath(qint64 id, const QString& tail) {
    return u"api/mobile/in-app-banners/"_s + QString::number(id) + u'/' + tail;
}
}  // namespace

QCoro::Task<ApiResult<std::optional<InAppBanner>>> InAppBannerRepository::active() {
    const Query params{{u"supports_https"_s, u"true"_s}};
    auto call = [params](RequestClient& c) { return c.get(u"api/mobile/in-app-banners/active"_s, params); };
    // A body without a banner is a success holding an empty optional, not a failure.
    co_return co_await api_.call(call, &InAppBanner::fromResponse);
}

QCoro::Task<ApiResult<Unit>> InAppBannerRepository::dismiss(qint64 bannerId) {
    const QString path = bannerPath(bannerId, u"dismiss"_s);
    // path is captured by value, so the lambda does not depend on this frame.
    auto call = [path](RequestClient& c) { return c.post(path, Json::object()); };
    // The reply's body is not looked at; only success or failure counts.
    auto ignore = [](const Json&) { return Unit{}; };
    co_return co_await api_.call(call, ignore);
}

QCoro::Task<ApiResult<Unit>> InAppBannerRepository::uploadEvents(qint64 bannerId, Json events) {
    const QString path = bannerPath(bannerId, u"events"_s);
    Json body = Json::object();
    body["events"] = std::move(events);
    auto call = [path, body](RequestClient& c) {
        RequestOptions options;
        // Switches off the client's repeat for this upload; a failure goes back to the caller.
        options.retry = false;
        return c.post(path, body, {}, options);
    };
    auto ignore = [](const Json&) { return Unit{}; };
    co_return co_await api_.call(call, ignore);
}

const ServiceProvider<InAppBannerRepository> inAppBannerRepositoryProvider([](Ref ref) {
    return std::make_unique<InAppBannerRepository>(ref.read(apiClientProvider));
});

}  // namespace inappbanner
