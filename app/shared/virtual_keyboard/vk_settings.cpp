/*
 * Holds the on-screen keyboard's preferences, converts them to and from stored JSON text, and
 * connects them to the app's state providers. On reading, text travels from the device container
 * through VkSettingsStore and the tolerant parser into the controller's state; on a change, the
 * controller sets the new state first and then starts the write. The container may still be closed
 * when the controller is built, so defaults are served until it opens. The flags opening_ and
 * updated_ keep that late load from starting twice or overwriting a newer choice.
 */
#include "shared/virtual_keyboard/vk_settings.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/store_container.h"

#include <QtCore/QCoreApplication>

#include "shared/models/json_io.h"

#include <algorithm>

using namespace Qt::StringLiterals;

const ServiceProvider<VkSettingsStore> vkSettingsStoreProvider([](Ref ref) {
    return std::make_unique<VkSettingsStore>(ref.read(deviceContainerProvider));
});
const NotifierProvider<VkSettingsController> vkSettingsProvider;
const NotifierProvider<VkOpen> vkOpenProvider;
const NotifierProvider<VkShown> vkShownProvider;

// True when the keyboard is open, shown and not floating. The selector reduces the settings to the
// floating flag, the one part that matters here.
const Provider<bool> vkDockedShownProvider([](Ref ref) {
    if (!ref.watch(vkOpenProvider)) return false;
    if (!ref.watch(vkShownProvider)) return false;
    return !ref.watch(vkSettingsProvider.select([](const VkSettings& s) { return s.floating; }));
});

// ---- VkSettings ----

VkSettings VkSettings::copyWith(const VkSettingsPatch& p) const {
    // A field absent from the patch keeps its current value. Values are taken as given; the limits
    // on size and height are applied in fromJson().
    VkSettings next = *this;
    if (p.fontSize) next.fontSize = *p.fontSize;
    if (p.heightScale) next.heightScale = *p.heightScale;
    if (p.language) next.language = *p.language;
    if (p.theme) next.theme = *p.theme;
    if (p.numpad) next.numpad = *p.numpad;
    if (p.floating) next.floating = *p.floating;
    if (p.floatX) next.floatX = *p.floatX;
    if (p.floatY) next.floatY = *p.floatY;
    return next;
}

namespace {
// A number, or the fallback when absent or null; nothing when it is of another kind.
std::optional<double> number(const Json& o, const char* key, double fallback) {
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return fallback;
    if (!it->is_number()) return std::nullopt;
    return it->get<double>();
}

// Returns the stored string if it is in the list, otherwise the first entry. The list must
// therefore not be empty, and its first entry is the default.
QString oneOf(const Json& o, const char* key, std::initializer_list<const char16_t*> allowed) {
    const auto it = o.find(key);
    if (it != o.end() && it->is_string()) {
        const QString v = QString::fromStdString(it->get<std::string>());
        for (const char16_t* a : allowed)
            if (v == QStringView(a)) return v;
    }
    return QString::fromUtf16(*allowed.begin());
}
}  // namespace

std::optional<VkSettings> VkSettings::fromJson(const Json& o) {
    if (!o.is_object()) return std::nullopt;
    const auto font = number(o, "font", 20.0);
    const auto height = number(o, "height", 1.0);
    const auto fx = number(o, "fx", -1.0);
    const auto fy = number(o, "fy", -1.0);
    // A number of the wrong kind, such as "font": "big", rejects the whole object, while a wrong
    // language, theme or flag just falls back to its own default.
    if (!font || !height || !fx || !fy) return std::nullopt;
    VkSettings s;
    // Numbers outside the range are pulled to its edge instead of being refused: a font of 40
    // becomes 32, a height of 0.5 becomes 0.7.
    s.fontSize = std::clamp(*font, 12.0, 32.0);
    s.heightScale = std::clamp(*height, 0.7, 1.6);
    s.language = oneOf(o, "lang", {u"uz", u"ru", u"en"});
    s.theme = oneOf(o, "theme", {u"app", u"light", u"dark"});
    const auto numpad = o.find("numpad");
    // The two flags have opposite defaults. The number pad is on unless an explicit false is
    // stored; floating below is off unless an explicit true is stored.
    s.numpad = !(numpad != o.end() && numpad->is_boolean() && !numpad->get<bool>());
    const auto floating = o.find("floating");
    s.floating = floating != o.end() && floating->is_boolean() && floating->get<bool>();
    s.floatX = *fx;
    s.floatY = *fy;
    return s;
}

Json VkSettings::toJson() const {
    Json o = Json::object();
    o["font"] = fontSize;
    o["height"] = heightScale;
    o["lang"] = language.toStdString();
    o["theme"] = theme.toStdString();
    o["numpad"] = numpad;
    o["floating"] = floating;
    o["fx"] = floatX;
    o["fy"] = floatY;
    return o;
}

VkSettings VkSettings::fromStoredText(const std::optional<QString>& text) {
    if (!text) return {};
    // The last argument turns parse exceptions off, so malformed text gives a discarded value,
    // which the next line maps to the defaults.
    const Json parsed = Json::parse(text->toStdString(), nullptr, false);
    if (parsed.is_discarded()) return {};
    return fromJson(parsed).value_or(VkSettings{});
}

QString VkSettings::toStoredText() const { return QString::fromStdString(toJson().dump()); }

// ---- VkSettingsStore ----

VkSettingsStore::VkSettingsStore(StoreContainer& device) : device_(&device) {}
// device_ is taken from own_, so own_ has to be initialized first, which depends on the order in
// which the class declares them.
VkSettingsStore::VkSettingsStore(std::unique_ptr<StoreContainer> own) : own_(std::move(own)), device_(own_.get()) {}
VkSettingsStore::~VkSettingsStore() = default;

bool VkSettingsStore::isOpen() const { return device_->isOpen(); }

QCoro::Task<void> VkSettingsStore::open() { co_await device_->open(); }

std::optional<QString> VkSettingsStore::readText() const {
    // A closed container reads the same as a missing entry, so callers get defaults and not an
    // error.
    if (!isOpen()) return std::nullopt;
    const Json* v = device_->find(QString::fromLatin1(key));
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

QCoro::Task<bool> VkSettingsStore::writeText(QString text) {
    // The pointer is copied into the coroutine frame before the first suspension, so device_ is
    // not read through the store object afterwards. The text is a by-value parameter for the same
    // reason: it must outlive the caller's string.
    StoreContainer* device = device_;
    // Opening first lets a change made during a cold start wait for the container instead of being
    // written to a closed one.
    co_await device->open();
    co_return co_await device->write(QString::fromLatin1(key), Json(text.toStdString()));
}

// ---- VkSettingsController ----

namespace {
// Drops the success flag, so a failed write reported as false goes unnoticed by the controller.
QCoro::Task<void> writeSettings(VkSettingsStore& store, QString text) { co_await store.writeText(std::move(text)); }
}  // namespace

// Returns at once with what can be read now. When the container is closed, that is the defaults,
// and the load started here replaces them later.
VkSettings VkSettingsController::build(Ref ref) {
    VkSettingsStore& store = ref.read(vkSettingsStoreProvider);
    if (!store.isOpen() && !opening_) {
        // A cold start reads the defaults; the stored settings replace them once the container
        // is open, unless the user changed something meanwhile (that change is being written).
        opening_ = true;
        // The callback holds a raw this, which is valid only while the controller lives. The weak
        // pointer tells it so without keeping the controller alive.
        std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
        auto reload = [weak, this, &store] {
            if (weak.expired() || updated_) return;
            setState(VkSettings::fromStoredText(store.readText()));
        };
        spawn(store.open(), QCoreApplication::instance(), reload);
    }
    return VkSettings::fromStoredText(store.readText());
}

void VkSettingsController::update(VkSettings settings) {
    // Must be set before the write starts: a pending reload checks it and would otherwise put the
    // older stored settings over this change.
    updated_ = true;
    setState(settings);
    // The text is made from the settings at this moment, and the write runs on its own, so the
    // caller does not wait for storage.
    spawn(writeSettings(ref().read(vkSettingsStoreProvider), settings.toStoredText()));
}

void VkSettingsController::cycleLanguage() {
    const QString& lang = state().language;
    // Goes from uz to ru to en and back to uz; an unknown value also lands on uz.
    const QString next = lang == u"uz" ? u"ru"_s : lang == u"ru" ? u"en"_s : u"uz"_s;
    update(state().copyWith({.language = next}));
}

// Returns the new state, so the caller need not read it again. Unlike the settings, it is not
// written to storage here.
bool VkOpen::toggle() {
    const bool next = !state();
    setState(next);
    return next;
}
