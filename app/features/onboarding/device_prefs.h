#pragma once
// The device's own preferences: the container "bexlora_device", beside the main store but
// never erased by logout, another user's sign-in or an account switch. It is opened at its
// first use; every use that overlaps the opening shares it.
#include "core/state/provider.h"
#include "core/storage/one_shot.h"
#include "shared/models/json.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

class StoreContainer;

class DevicePrefs {
public:
    static constexpr const char* containerName = "bexlora_device";

    static constexpr const char* languageSelectedKey = "language_selected_v1";
    static constexpr const char* preAuthQuizSeenKey = "pre_auth_quiz_seen_v1";
    static constexpr const char* preAuthQuizCacheKey = "pre_auth_quiz_cache_v1";
    static constexpr const char* preAuthQuizCacheTsKey = "pre_auth_quiz_cache_ts_v1";
    static constexpr const char* onboardingQuizContentKey = "onboarding_quiz_content_v1";
    static constexpr const char* onboardingQuizContentTsKey = "onboarding_quiz_content_ts_v1";
    static constexpr const char* navHiddenKey = "nav_hidden_v1";
    static constexpr const char* sidebarPinnedKey = "sidebar_pinned_v1";
    static constexpr const char* virtualKeyboardKey = "virtual_keyboard_v1";

    // A questionnaire cache is fresh for 24 hours after its time stamp.
    static constexpr qint64 cacheLifetimeMs = 24LL * 3600 * 1000;

    explicit DevicePrefs(QString directory);
    // Over the container's shared device container (see deviceContainerProvider).
    explicit DevicePrefs(StoreContainer& shared);
    ~DevicePrefs();
    DevicePrefs(const DevicePrefs&) = delete;
    DevicePrefs& operator=(const DevicePrefs&) = delete;

    // Completes once the container is loaded; one opening however many callers.
    QCoro::Task<void> open();
    bool isOpen() const;

    // Nothing while the container is not open, or when the key is absent or of another kind.
    std::optional<bool> readBool(const QString& key) const;
    std::optional<qint64> readInt(const QString& key) const;
    std::optional<QString> readText(const QString& key) const;
    // The raw stored value; null when absent or not open.
    Json read(const QString& key) const;
    // Opens first when needed; true once the value is on disk.
    QCoro::Task<bool> write(QString key, Json value);
    QCoro::Task<bool> writeBool(QString key, bool value);
    QCoro::Task<bool> writeInt(QString key, qint64 value);
    QCoro::Task<bool> writeText(QString key, QString value);

    // Whether the time stamp under tsKey is an integer with 0 <= nowMs - ts < 24 h.
    bool isCacheFresh(const QString& tsKey, qint64 nowMs) const;

    StoreContainer& container();

private:
    std::unique_ptr<StoreContainer> own_;
    StoreContainer* container_ = nullptr;
    std::optional<OneShot<bool>> opening_;
};

// Over storeDirectoryProvider, owned by the container like the main store.
extern const ServiceProvider<DevicePrefs> devicePrefsProvider;
