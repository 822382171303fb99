#pragma once
// The REST client as a service of the container, over envProvider, the container's clock and
// localStorageProvider. Tests point envProvider at the fake service, or override this with a
// client of their own.
#include "core/network/api_client.h"
#include "core/state/provider.h"

extern const ServiceProvider<ApiClient> apiClientProvider;
