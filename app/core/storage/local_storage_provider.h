#pragma once
// The main local store as a service of the container. main() reads it and awaits init() before
// anything else uses it; a test points storeDirectoryProvider at a temporary folder (or
// overrides localStorageProvider with a store of its own).
#include "core/state/provider.h"
#include "core/storage/local_storage.h"

class StoreContainer;

// Where the container files live: the application's data folder.
extern const Provider<QString> storeDirectoryProvider;
// Whether the store's sealing key is kept by the OS credential store (else in a file in the
// store's folder): when a session bus is there. The credential store keeps one key for every
// store of the user, so a test container says no.
extern const Provider<bool> useCredentialStoreProvider;
// Built on first use over storeDirectoryProvider, envProvider, useCredentialStoreProvider and
// the container's clock.
extern const ServiceProvider<LocalStorage> localStorageProvider;
// The device container "bexlora_device" (device-wide preferences that outlive every sign-in),
// one instance per container so that its users never overwrite each other's keys. Opened by
// whoever needs it first (StoreContainer::open waits for a running open).
extern const ServiceProvider<StoreContainer> deviceContainerProvider;
