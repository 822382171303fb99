#pragma once
// The seller-activity state: the repository, the bot's username, and the signed-in user's push
// setting about sellers' actions.
#include "core/state/provider.h"
#include "features/seller_activity/data/seller_activity_repository.h"

#include <optional>

namespace seller_activity {

// The bot that posts sellers' actions into the group (without its at sign): the build setting.
extern const Provider<QString> sellerActivityBotProvider;
extern const ServiceProvider<SellerActivityRepository> sellerActivityRepositoryProvider;
// The signed-in user's setting; none while signed out, when it is not a boolean, and on any
// failure. Disposed when nobody watches it.
extern const FutureProvider<std::optional<bool>> sellerActivityPushProvider;

}  // namespace seller_activity
