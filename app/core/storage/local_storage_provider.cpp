/*
 * Builds the main store and the device container on top of smaller providers, so that both stores
 * take their folder from storeDirectoryProvider and overriding that one provider moves them
 * together.
 */
#include "core/storage/local_storage_provider.h"

#include "core/storage/sealing.h"
#include "core/storage/store_container.h"

#include "core/config/env_provider.h"
#include "core/desktop/session_bus.h"
#include "core/state/container.h"

#include <QtCore/QStandardPaths>

const Provider<QString> storeDirectoryProvider([](Ref) {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
});

const Provider<bool> useCredentialStoreProvider([](Ref) { return sessionbus::inEnvironment(); });

const ServiceProvider<LocalStorage> localStorageProvider([](Ref ref) {
    const QString directory = ref.read(storeDirectoryProvider);
    // The key source gets the store's own directory, so a key kept in a file lies beside the store
    // it opens.
    auto keys = SealingKeySource::standard(directory, ref.read(clockProvider), ref.read(useCredentialStoreProvider));
    return std::make_unique<LocalStorage>(directory, ref.read(envProvider), std::move(keys));
});

const ServiceProvider<StoreContainer> deviceContainerProvider([](Ref ref) {
    return std::make_unique<StoreContainer>(ref.read(storeDirectoryProvider), QStringLiteral("bexlora_device"));
});
