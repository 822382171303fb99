/*
 * Wraps a store container with typed reads and writes and a shared opening. Reads are synchronous
 * and yield nothing before the container is open, while writes wait for the opening themselves. A
 * caller that reads first therefore has to await open().
 */
#include "features/onboarding/device_prefs.h"

#include "core/storage/local_storage_provider.h"
#include "core/storage/store_container.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

// own_ is declared before container_ and so is initialized first, which makes own_.get() valid
// here. The other constructor leaves own_ empty and only borrows its container.
DevicePrefs::DevicePrefs(QString directory)
    : own_(std::make_unique<StoreContainer>(std::move(directory), QString::fromLatin1(containerName))),
      container_(own_.get()) {}

DevicePrefs::DevicePrefs(StoreContainer& shared) : container_(&shared) {}

// Defined here because the header only forward-declares StoreContainer, and unique_ptr needs the
// full type to delete it.
DevicePrefs::~DevicePrefs() = default;

QCoro::Task<void> DevicePrefs::open() {
    if (opening_) {
        const OneShot<bool> running = *opening_;
        co_await running;
        co_return;
    }
    OneShot<bool> done;
    // Set before the first wait, so an overlapping caller finds it and does not start a second
    // opening. It stays set afterwards, and later callers await a finished one.
    opening_ = done;
    co_await container_->open();
    done.set(true);
}

bool DevicePrefs::isOpen() const { return container_->isOpen(); }

Json DevicePrefs::read(const QString& key) const {
    if (!isOpen()) return nullptr;
    const Json* v = container_->find(key);
    return v ? *v : Json();
}

std::optional<bool> DevicePrefs::readBool(const QString& key) const {
    const Json v = read(key);
    if (!v.is_boolean()) return std::nullopt;
    return v.get<bool>();
}

std::optional<qint64> DevicePrefs::readInt(const QString& key) const {
    const Json v = read(key);
    // No conversion takes place: 5.0 or "5" under the key reads as nothing.
    if (!v.is_number_integer()) return std::nullopt;
    return jsonread::toInt(v);
}

std::optional<QString> DevicePrefs::readText(const QString& key) const {
    const Json v = read(key);
    if (!v.is_string()) return std::nullopt;
    return QString::fromStdString(v.get<std::string>());
}

QCoro::Task<bool> DevicePrefs::write(QString key, Json value) {
    co_await open();
    co_return co_await container_->write(std::move(key), std::move(value));
}

QCoro::Task<bool> DevicePrefs::writeBool(QString key, bool value) { return write(std::move(key), Json(value)); }

QCoro::Task<bool> DevicePrefs::writeInt(QString key, qint64 value) { return write(std::move(key), Json(value)); }

QCoro::Task<bool> DevicePrefs::writeText(QString key, QString value) {
    return write(std::move(key), Json(value.toStdString()));
}

bool DevicePrefs::isCacheFresh(const QString& tsKey, qint64 nowMs) const {
    const std::optional<qint64> ts = readInt(tsKey);
    if (!ts) return false;
    const qint64 age = nowMs - *ts;
    // A stamp in the future, after the clock was set back, counts as stale: stamp 1000 at time 900
    // gives age -100.
    return age >= 0 && age < cacheLifetimeMs;
}

StoreContainer& DevicePrefs::container() { return *container_; }

const ServiceProvider<DevicePrefs> devicePrefsProvider([](Ref ref) {
    return std::make_unique<DevicePrefs>(ref.read(deviceContainerProvider));
});
