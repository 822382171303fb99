#include "core/storage/local_storage_provider.h"

#include "core/storage/store_container.h"

#include "core/config/env_provider.h"
#include "core/state/container.h"

#include <QtCore/QStandardPaths>

const Provider<QString> storeDirectoryProvider([](Ref) {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
});

const ServiceProvider<LocalStorage> localStorageProvider([](Ref ref) {
    return std::make_unique<LocalStorage>(ref.read(storeDirectoryProvider), ref.read(envProvider),
                                          ref.read(clockProvider));
});

const ServiceProvider<StoreContainer> deviceContainerProvider([](Ref ref) {
    return std::make_unique<StoreContainer>(ref.read(storeDirectoryProvider), QStringLiteral("bexlora_device"));
});
