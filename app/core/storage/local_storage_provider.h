#pragma once
// The main local store as a service of the container. main() reads it and awaits init() before
// anything else uses it; a test points storeDirectoryProvider at a temporary folder (or
// overrides localStorageProvider with a store of its own).
#include "core/state/provider.h"
#include "core/storage/local_storage.h"

class StoreContainer;

// Where the container files live: the application's data folder.
extern const Provider<QString> storeDirectoryProvider;
// Built on first use over storeDirectoryProvider, envProvider and the container's clock.
extern const ServiceProvider<LocalStorage> localStorageProvider;
// The device container "bexlora_device" (device-wide preferences that outlive every sign-in),
// one instance per container so that its users never overwrite each other's keys. Opened by
// whoever needs it first (StoreContainer::open waits for a running open).
extern const ServiceProvider<StoreContainer> deviceContainerProvider;
