/*
 * Puts typed reads and writes, the session and logout on top of one JSON container. init opens the
 * container and copies the token into a field of its own, which the session calls and logout then
 * change before they touch the container. Reads go through find and fromJson, writes through
 * toJson, and changes to several keys are handed to the container as one edit function. Coroutines
 * that use the shared state directly hold their own pointer to it, so it outlives a LocalStorage
 * destroyed while they are suspended.
 */
#include "core/storage/local_storage.h"

#include "core/config/env.h"
#include "core/storage/one_shot.h"
#include "core/storage/sealing.h"
#include "core/storage/store_container.h"
#include "shared/models/json_read.h"

#include <QtCore/QCoreApplication>

#include "shared/models/json_io.h"

#include <array>
#include <limits>

using namespace Qt::StringLiterals;

// "token" must match exactly, so "token_server" is not secret. The prefix ends in a dot, so only
// keys below "linked_accounts.token." count, not the other linked-account keys.
bool isSecretStoreKey(QStringView key) { return key == u"token" || key.startsWith(u"linked_accounts.token."); }

struct LocalStorage::Impl {
    Impl(QString directory, const Env& e, std::shared_ptr<SealingKeySource> keys)
        : env(&e),
          container(std::move(directory), QString::fromLatin1(containerName), std::move(keys), &isSecretStoreKey) {}

    // Not owned: it must outlive this struct, which a suspended coroutine can keep alive longer
    // than the LocalStorage.
    const Env* env;
    StoreContainer container;
    QString token = u""_s;
    bool initialized = false;
    // Set while a logout runs; later calls copy it and wait on the shared state.
    std::optional<OneShot<bool>> logoutRunning;
};

LocalStorage::LocalStorage(QString directory, const Env& env, Clock& clock) {
    // The key source is made first, while directory still holds its text; the next line moves it
    // away.
    auto keys = SealingKeySource::standard(directory, clock);
    d = std::make_shared<Impl>(std::move(directory), env, std::move(keys));
}

LocalStorage::LocalStorage(QString directory, const Env& env, std::shared_ptr<SealingKeySource> keys)
    : d(std::make_shared<Impl>(std::move(directory), env, std::move(keys))) {}

LocalStorage::~LocalStorage() = default;

StoreContainer& LocalStorage::container() { return d->container; }
const StoreContainer& LocalStorage::container() const { return d->container; }

QCoro::Task<void> LocalStorage::init() {
    // The local d hides the member on purpose, so that nothing after the co_await goes through
    // this.
    std::shared_ptr<Impl> d = this->d;
    co_await d->container.open();
    // The pointer leads into the container, so it is used up before the coroutine could suspend
    // again.
    const Json* token = d->container.find(u"token");
    d->token = token && token->is_string() ? QString::fromStdString(token->get<std::string>()) : u""_s;
    d->initialized = true;
}

bool LocalStorage::isInitialized() const { return d->initialized; }
const QString& LocalStorage::token() const { return d->token; }

// ---- generic access ----

namespace {
// Declared without a body, so a type that has no specialisation below breaks the build instead of
// being converted somehow.
template <class T>
std::optional<T> fromJson(const Json& v);

template <>
std::optional<QString> fromJson<QString>(const Json& v) {
    if (!v.is_string()) return std::nullopt;
    return QString::fromStdString(v.get_ref<const std::string&>());
}

template <>
std::optional<bool> fromJson<bool>(const Json& v) {
    if (!v.is_boolean()) return std::nullopt;
    return v.get<bool>();
}

template <>
std::optional<qint64> fromJson<qint64>(const Json& v) {
    // 12.0 is still the integer 12; 12.5 is not an integer at all.
    return jsonread::toWholeInt(v);
}

template <>
std::optional<int> fromJson<int>(const Json& v) {
    // Goes through the qint64 reading, so the rule about whole numbers holds here too.
    return jsonread::fitting<int>(fromJson<qint64>(v));
}

template <>
std::optional<double> fromJson<double>(const Json& v) {
    // Integers pass as well: a stored 12 reads as 12.0.
    if (!v.is_number()) return std::nullopt;
    return v.get<double>();
}

template <>
std::optional<QStringList> fromJson<QStringList>(const Json& v) {
    if (!v.is_array()) return std::nullopt;
    QStringList out;
    for (const auto& e : v) {
        // One element of another kind makes the whole list absent: ["a", 1] gives nothing, not a
        // list with "a" alone.
        if (!e.is_string()) return std::nullopt;
        out << QString::fromStdString(e.get_ref<const std::string&>());
    }
    return out;
}

template <>
std::optional<Json> fromJson<Json>(const Json& v) {
    return v;
}

Json toJson(const QString& v) { return v.toStdString(); }
Json toJson(bool v) { return v; }
Json toJson(int v) { return v; }
Json toJson(qint64 v) { return v; }
Json toJson(double v) { return v; }
Json toJson(const QStringList& v) {
    // Starts as an array, so an empty list is stored as [] and not as null.
    Json out = Json::array();
    for (const auto& s : v) out.push_back(s.toStdString());
    return out;
}
Json toJson(Json v) { return v; }
}  // namespace

template <class T>
std::optional<T> LocalStorage::read(const QString& key) const {
    const Json* v = d->container.find(key);
    // An absent key and a value of the wrong kind both end as nullopt, so the value_or in the
    // getters covers the two cases alike.
    if (!v) return std::nullopt;
    return fromJson<T>(*v);
}

template <class T>
QCoro::Task<bool> LocalStorage::write(QString key, T value) {
    // Does not touch the token in memory: a plain write to "token" would leave token() at its
    // former value.
    std::shared_ptr<Impl> d = this->d;
    const bool ok = co_await d->container.write(std::move(key), toJson(std::move(value)));
    co_return ok;
}

// The templates are defined in this source file, so each supported type must be instantiated here.
// A new type needs a line below, a fromJson specialisation and a toJson overload.
#define BEXLORA_STORE_TYPE(T)                                              \
    template std::optional<T> LocalStorage::read<T>(const QString&) const; \
    template QCoro::Task<bool> LocalStorage::write<T>(QString, T);
BEXLORA_STORE_TYPE(QString)
BEXLORA_STORE_TYPE(bool)
BEXLORA_STORE_TYPE(int)
BEXLORA_STORE_TYPE(qint64)
BEXLORA_STORE_TYPE(double)
BEXLORA_STORE_TYPE(QStringList)
BEXLORA_STORE_TYPE(Json)
#undef BEXLORA_STORE_TYPE

QCoro::Task<bool> LocalStorage::remove(QString key) {
    std::shared_ptr<Impl> d = this->d;
    const bool ok = co_await d->container.remove(std::move(key));
    co_return ok;
}

bool LocalStorage::contains(const QString& key) const { return d->container.contains(key); }
QStringList LocalStorage::keys() const { return d->container.keys(); }

// ---- typed accessors ----

namespace {
// A null QString becomes an empty one that is not null; other texts pass unchanged.
QString orEmpty(QString s) { return s.isNull() ? u""_s : s; }
}  // namespace

QCoro::Task<void> LocalStorage::setToken(QString token) {
    std::shared_ptr<Impl> d = this->d;
    token = orEmpty(std::move(token));
    // Set before the first suspension, so requests sent while the write is under way already carry
    // the new token.
    d->token = token;
    // Where the token belongs, so the next start can skip the base-URL probe.
    const std::string server = token.isEmpty() ? std::string() : d->env->baseUrl().toStdString();
    std::function<void(Json&)> edit = [token, server](Json& o) {
        o["token"] = token.toStdString();
        o["token_server"] = server;
    };
    co_await d->container.update(std::move(edit));
}

QCoro::Task<void> LocalStorage::setSession(StoredSession session) {
    std::shared_ptr<Impl> d = this->d;
    // The token is taken out before the rest of the session is moved into the edit below; the
    // order cannot be swapped.
    const QString token = orEmpty(std::move(session.token));
    d->token = token;
    const std::string server = token.isEmpty() ? std::string() : d->env->baseUrl().toStdString();
    std::function<void(Json&)> edit = [token, server, s = std::move(session)](Json& o) {
        o["token"] = token.toStdString();
        o["token_server"] = server;
        o["id"] = s.id;
        o["name"] = orEmpty(s.name).toStdString();
        o["phone"] = orEmpty(s.phone).toStdString();
        o["user_type"] = orEmpty(s.userType).toStdString();
    };
    co_await d->container.update(std::move(edit));
}

QCoro::Task<void> LocalStorage::clearSession() {
    std::shared_ptr<Impl> d = this->d;
    d->token = u""_s;
    std::function<void(Json&)> edit = [](Json& o) {
        // Erasing a key that is not there does nothing, so clearing twice does no harm.
        for (const char* key : {"token", "token_server", "id", "name", "phone", "user_type"}) o.erase(key);
    };
    co_await d->container.update(std::move(edit));
}

QString LocalStorage::getTokenServer() const { return read<QString>(u"token_server"_s).value_or(u""_s); }

qint64 LocalStorage::getID() const { return read<qint64>(u"id"_s).value_or(0); }
// 0 also stands for "no id": after storing an absent id, getID gives the same as when the key was
// never written.
QCoro::Task<void> LocalStorage::setID(std::optional<qint64> id) { co_await write<qint64>(u"id"_s, id.value_or(0)); }

QString LocalStorage::getUserName() const { return read<QString>(u"name"_s).value_or(u""_s); }
QCoro::Task<void> LocalStorage::setUserName(QString name) {
    co_await write<QString>(u"name"_s, orEmpty(std::move(name)));
}

QString LocalStorage::getPhoneNumber() const { return read<QString>(u"phone"_s).value_or(u""_s); }
QCoro::Task<void> LocalStorage::setPhoneNumber(QString phone) {
    co_await write<QString>(u"phone"_s, orEmpty(std::move(phone)));
}

QString LocalStorage::getUserType() const { return read<QString>(u"user_type"_s).value_or(u""_s); }
QCoro::Task<void> LocalStorage::setUserType(QString type) {
    co_await write<QString>(u"user_type"_s, orEmpty(std::move(type)));
}

// The default covers only an absent or non-text value; a stored "" comes back as "".
QString LocalStorage::getLang() const { return read<QString>(u"lang"_s).value_or(u"uz"_s); }
QCoro::Task<void> LocalStorage::setLang(QString lang) { co_await write<QString>(u"lang"_s, orEmpty(std::move(lang))); }

QString LocalStorage::getTheme() const { return read<QString>(u"theme"_s).value_or(u"light"_s); }
QCoro::Task<void> LocalStorage::setTheme(QString theme) {
    co_await write<QString>(u"theme"_s, orEmpty(std::move(theme)));
}

QString LocalStorage::getServerUrl() const { return read<QString>(u"server_url"_s).value_or(u""_s); }
QCoro::Task<void> LocalStorage::setServerUrl(QString url) {
    co_await write<QString>(u"server_url"_s, orEmpty(std::move(url)));
}

qint64 LocalStorage::getSelectedShopId() const { return read<qint64>(u"shop_id"_s).value_or(0); }
QCoro::Task<void> LocalStorage::setSelectedShopId(qint64 shopId) { co_await write<qint64>(u"shop_id"_s, shopId); }

Json LocalStorage::getPrinterSettings() const {
    // Uses find instead of read, so the kind is checked before anything is copied.
    const Json* v = d->container.find(u"printer_settings");
    return v && v->is_object() ? *v : Json::object();
}

QCoro::Task<void> LocalStorage::setPrinterSettings(Json settings) {
    co_await write<Json>(u"printer_settings"_s, std::move(settings));
}

// ---- logout ----

namespace {
// Keys that belong to the device, not to the signed-in user.
constexpr std::array<std::string_view, 6> keptPrefixes = {"settings.font_scale", "app_lock.", "linked_accounts.",
                                                          "returns.pending.",    "window.",   "background."};

bool kept(const std::string& key) {
    // "linked_accounts." also covers the linked tokens, so they survive a logout.
    // "settings.font_scale" has no closing dot and so matches longer names that begin with it too.
    for (auto prefix : keptPrefixes)
        if (std::string_view(key).starts_with(prefix)) return true;
    return false;
}

Json textOr(const Json& o, const char* key, const char* fallback) {
    const auto it = o.find(key);
    return it != o.end() && it->is_string() ? *it : Json(fallback);
}

// The container as it is after logout, built from the one before.
Json afterLogout(const Json& before) {
    const Json lang = textOr(before, "lang", "uz");
    const Json theme = textOr(before, "theme", "light");
    const Json serverUrl = textOr(before, "server_url", "");
    const auto printer = before.find("printer_settings");
    // An empty map is treated like none, so the key is absent after logout.
    const bool keepPrinter = printer != before.end() && printer->is_object() && !printer->empty();

    // Starts empty and copies only what is listed, so a new key is lost at logout unless a kept
    // prefix covers it. From "token", "lang" and a "window." key, the last two remain, and "theme"
    // and "server_url" are added with their defaults.
    Json after = Json::object();
    for (const auto& item : before.items())
        if (kept(item.key())) after[item.key()] = item.value();
    after["lang"] = lang;
    after["theme"] = theme;
    after["server_url"] = serverUrl;
    if (keepPrinter) after["printer_settings"] = *printer;
    return after;
}
}  // namespace

QCoro::Task<void> LocalStorage::logout() {
    std::shared_ptr<Impl> d = this->d;
    // A loop, not a single check: one signal wakes all the waiters, the first to run claims the
    // slot again, and the others must wait for that one.
    while (d->logoutRunning) {
        // Copied before waiting, because the running logout empties the optional before it
        // signals.
        OneShot<bool> running = *d->logoutRunning;
        co_await running;
    }
    OneShot<bool> mine;
    // Claimed before the first suspension, so a second call cannot slip in between.
    d->logoutRunning = mine;

    // One change in memory, so no write that lands meanwhile can see or leave half a logout.
    d->token = u""_s;
    // The new object is complete before it is assigned, so afterLogout can read from the one being
    // replaced.
    std::function<void(Json&)> edit = [](Json& o) { o = afterLogout(o); };
    co_await d->container.update(std::move(edit));

    // Waiters start on the next turn of the loop, after this logout's own caller went on.
    d->logoutRunning.reset();
    // The slot is already free when the signal comes, so a woken waiter can leave its loop. The
    // lambda holds its own copy of the OneShot, since this coroutine has ended by then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [mine]() mutable { mine.set(true); }, Qt::QueuedConnection);
}
