/*
 * Builds the container's one ApiClient from the Env, clock and local storage that the same
 * container provides.
 */
#include "core/network/api_client_provider.h"

#include "core/config/env_provider.h"
#include "core/state/container.h"
#include "core/storage/local_storage_provider.h"

const ServiceProvider<ApiClient> apiClientProvider([](Ref ref) {
    return std::make_unique<ApiClient>(ref.read(envProvider), ref.read(clockProvider), ref.read(localStorageProvider));
});
