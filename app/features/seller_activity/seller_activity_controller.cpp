/*
 * Supplies the repository and reads the push setting through it, turning failures into an empty
 * value.
 */
#include "features/seller_activity/seller_activity_controller.h"

#include "core/config/env.h"
#include "core/network/api_client_provider.h"
#include "core/session/session.h"
#include "core/state/container.h"

#include <memory>

namespace seller_activity {

const Provider<QString> sellerActivityBotProvider([](Ref) { return Env::sellerActivityBotUsername(); });

const ServiceProvider<SellerActivityRepository> sellerActivityRepositoryProvider([](Ref ref) {
    return std::make_unique<SellerActivityRepository>(ref.read(apiClientProvider), ref.read(sellerActivityBotProvider));
});

const FutureProvider<std::optional<bool>> sellerActivityPushProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<bool>>> {
        // Watching just this selection reads the setting again after a sign-in, a sign-out or a
        // change of user, but not after other session changes. The id is unused below, yet it has
        // to be part of what is watched.
        const auto [signedIn, userId] = ref.watch(sessionProvider.select(&Session::signedInUser));
        (void)userId;
        if (!signedIn) co_return std::optional<bool>();
        SellerActivityRepository& repository = ref.read(sellerActivityRepositoryProvider);
        QCoro::Task<ApiResult<std::optional<bool>>> reading = repository.getPushEnabled();
        ApiResult<std::optional<bool>> result = co_await std::move(reading);
        // The error stops here, so watchers get a settled value with no setting in it.
        if (result.isFailure()) co_return std::optional<bool>();
        co_return result;
    });

}  // namespace seller_activity
