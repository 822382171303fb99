#pragma once
// The on-screen keyboard's state: the switch that turns it on (VkOpen), whether a field is being
// edited so that it is wanted now (VkShown), and its settings, kept on the device (they survive
// logout and account switches; the switch itself is off at every start).
#include "core/state/notifier.h"
#include "shared/models/json.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

class StoreContainer;

// Only the fields given change in copyWith.
struct VkSettingsPatch {
    std::optional<double> fontSize;
    std::optional<double> heightScale;
    std::optional<QString> language;
    std::optional<QString> theme;
    std::optional<bool> numpad;
    std::optional<bool> floating;
    std::optional<double> floatX;
    std::optional<double> floatY;
};

struct VkSettings {
    double fontSize = 20.0;                   // 12..32 logical pixels
    double heightScale = 1.0;                 // 0.7..1.6
    QString language = QStringLiteral("uz");  // "uz", "ru", "en"
    QString theme = QStringLiteral("app");    // "app", "light", "dark"
    bool numpad = true;
    bool floating = false;
    double floatX = -1.0;  // below 0: the floating panel was never placed
    double floatY = -1.0;

    VkSettings copyWith(const VkSettingsPatch& patch) const;
    bool operator==(const VkSettings&) const = default;

    // Strict by kind: a number field holding anything but a number (or null for "absent")
    // fails the whole record; values in range are clamped, unknown names fall back.
    static std::optional<VkSettings> fromJson(const Json& object);
    Json toJson() const;
    // The stored text, or the defaults when there is none or it does not read.
    static VkSettings fromStoredText(const std::optional<QString>& text);
    QString toStoredText() const;
};

// Where the settings are kept: the key "virtual_keyboard_v1" of the device container
// "bexlora_device". The default owns a container over the store directory; the program must
// hand it the device container it already holds, so that one copy of that file lives in memory
// (two copies would overwrite each other's keys).
class VkSettingsStore {
public:
    static constexpr const char* containerName = "bexlora_device";
    static constexpr const char* key = "virtual_keyboard_v1";

    explicit VkSettingsStore(StoreContainer& device);
    explicit VkSettingsStore(std::unique_ptr<StoreContainer> own);
    ~VkSettingsStore();

    bool isOpen() const;
    QCoro::Task<void> open();
    // The stored text; nothing while the container is not open or when the key is absent.
    std::optional<QString> readText() const;
    // Opens first when needed; true once the text is on disk.
    QCoro::Task<bool> writeText(QString text);

private:
    std::unique_ptr<StoreContainer> own_;
    StoreContainer* device_;
};
extern const ServiceProvider<VkSettingsStore> vkSettingsStoreProvider;

class VkSettingsController : public Notifier<VkSettings> {
public:
    // Takes effect at once; the write runs on without being awaited.
    void update(VkSettings settings);
    // uz -> ru -> en -> uz.
    void cycleLanguage();

protected:
    VkSettings build(Ref ref) override;

private:
    bool opening_ = false;
    bool updated_ = false;
};
extern const NotifierProvider<VkSettingsController> vkSettingsProvider;

// The user switched the keyboard on (the top-bar button). Never stored.
class VkOpen : public Notifier<bool> {
public:
    bool toggle();
    void set(bool on) { setState(on); }

protected:
    bool build(Ref) override { return false; }
};
extern const NotifierProvider<VkOpen> vkOpenProvider;

// A field is being edited, so the keyboard, if switched on, belongs on screen.
class VkShown : public Notifier<bool> {
public:
    void set(bool shown) { setState(shown); }

protected:
    bool build(Ref) override { return false; }
};
extern const NotifierProvider<VkShown> vkShownProvider;

// The keyboard is on screen and docked: pages that lay out by height make themselves compact.
extern const Provider<bool> vkDockedShownProvider;
