/*
 * Lets several accounts share one install by moving keys about inside a single key-value store.
 * The main container holds the active account's keys; stashActive packs them into one JSON box and
 * restore unpacks a box again, with isAccountKey deciding for both which keys take part. The saved
 * list is read whole through all(), changed in memory and written back whole by save(), so entries
 * of other servers pass through each change. Tokens and boxes lie under their own keys, built from
 * the server hash and the user id, which lets forget() find them by prefix without the list.
 */
#include "features/linked_accounts/data/account_vault.h"

#include "core/config/env.h"
#include "core/config/env_provider.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/time/clock.h"
#include "shared/models/uuid_v4.h"

#include "shared/models/json_io.h"

#include <array>

using namespace Qt::StringLiterals;

AccountVault::AccountVault(LocalStorage& store, const Env& env, Clock& clock)
    : store_(store), env_(env), clock_(clock) {}

// Mixes in UTF-16 code units one at a time, on 32-bit unsigned arithmetic that wraps by
// definition. For "a" (97) the loop gives 97 * 1025 = 99425, then 99425 ^ (99425 >> 6) = 98928,
// before the final mixing. Changing any step would orphan the tokens and boxes already stored.
quint32 AccountVault::scopeHash(QStringView text) {
    quint32 h = 0;
    for (const QChar c : text) {
        h += c.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= 0x3FFFFFFFu;
    // Zero is never returned: empty text stays 0 through all the mixing and comes out as 1.
    return h == 0 ? 1 : h;
}

// Works by exclusion: a key not named here belongs to the account. A new device-wide setting must
// therefore be added, or a switch will carry it off into a box. The device names match whole, so
// "token" stays while "token_server" travels; the others match by prefix. Were "linked_accounts."
// not excluded, restore would delete the list and the other accounts' boxes.
bool AccountVault::isAccountKey(QStringView key) {
    static constexpr std::array<QStringView, 5> deviceKeys = {u"lang", u"theme", u"server_url", u"printer_settings",
                                                              u"token"};
    for (QStringView k : deviceKeys)
        if (key == k) return false;
    // Pending returns are records of the shop's business waiting to be sent, already keyed by
    // server, user and shop: they stay on the device through every switch, as through logout.
    return !key.startsWith(u"linked_accounts.") && !key.startsWith(u"app_lock.") &&
           !key.startsWith(u"returns.pending.");
}

QString AccountVault::scope(qint64 userId) const {
    return QString::number(scopeHash(env_.baseUrl())) + u'.' + QString::number(userId);
}
QString AccountVault::tokenKey(qint64 userId) const { return QLatin1StringView(tokenPrefix) + scope(userId); }
QString AccountVault::boxKey(qint64 userId) const { return QLatin1StringView(boxPrefix) + scope(userId); }

QList<SavedAccount> AccountVault::all() const {
    QList<SavedAccount> out;
    const std::optional<Json> list = store_.read<Json>(QLatin1StringView(savedKey));
    if (!list || !list->is_array()) return out;
    // One reading of the clock serves the whole list.
    const QDateTime now = clock_.now();
    for (const Json& entry : *list)
        if (auto a = SavedAccount::fromJson(entry, now)) out.push_back(*a);
    return out;
}

// The comparison is on exact text. An entry without a base URL is in scope under every server, so
// a change made to it under one server shows under all.
bool AccountVault::inScope(const SavedAccount& a) const { return a.baseUrl.isEmpty() || a.baseUrl == env_.baseUrl(); }

QList<SavedAccount> AccountVault::accounts() const {
    QList<SavedAccount> out;
    for (const SavedAccount& a : all())
        if (inScope(a)) out.push_back(a);
    return out;
}

// The first flagged entry in stored order wins. Only setPrimary clears the other flags; upsert
// stores the flag as given.
std::optional<SavedAccount> AccountVault::primary() const {
    for (const SavedAccount& a : accounts())
        if (a.isPrimary) return a;
    return std::nullopt;
}

std::optional<SavedAccount> AccountVault::find(qint64 userId) const {
    for (const SavedAccount& a : accounts())
        if (a.userId == userId) return a;
    return std::nullopt;
}

QCoro::Task<void> AccountVault::save(QList<SavedAccount> list) {
    Json out = Json::array();
    for (const SavedAccount& a : list) out.push_back(a.toJson());
    LocalStorage& store = store_;
    co_await store.write<Json>(QLatin1StringView(savedKey), std::move(out));
}

// Matches on the entry's own base URL text and not through inScope, so the same user id may stand
// once per server. A replaced entry keeps its place in the order.
QCoro::Task<void> AccountVault::upsert(SavedAccount account) {
    QList<SavedAccount> list = all();
    bool replaced = false;
    for (SavedAccount& a : list) {
        if (a.userId == account.userId && a.baseUrl == account.baseUrl) {
            a = account;
            replaced = true;
            break;
        }
    }
    if (!replaced) list.push_back(account);
    co_await save(std::move(list));
}

QCoro::Task<void> AccountVault::setPrimary(qint64 userId) {
    QList<SavedAccount> list = all();
    // An id that matches nothing still clears the flags, leaving this server without a primary.
    for (SavedAccount& a : list)
        if (inScope(a)) a.isPrimary = a.userId == userId;
    co_await save(std::move(list));
}

QCoro::Task<void> AccountVault::remove(qint64 userId) {
    QList<SavedAccount> list = all();
    list.removeIf([&](const SavedAccount& a) { return a.userId == userId && inScope(a); });
    // Both keys are worked out before the first suspension, so they belong to the server that was
    // resolved when the call began.
    const QString token = tokenKey(userId);
    const QString box = boxKey(userId);
    LocalStorage& store = store_;
    // The list goes first: if the work stops midway, what remains is a token or box without an
    // entry, not an entry whose token is gone. forget() still finds such leftovers by their
    // prefix.
    co_await save(std::move(list));
    co_await store.remove(token);
    co_await store.remove(box);
}

QCoro::Task<void> AccountVault::clearAccounts() {
    // Iterates over a copy, since each remove() rewrites the stored list.
    const QList<SavedAccount> list = accounts();
    for (const SavedAccount& a : list) co_await remove(a.userId);
}

std::optional<QString> AccountVault::readToken(qint64 userId) const {
    const std::optional<QString> token = store_.read<QString>(tokenKey(userId));
    if (!token || token->isEmpty()) return std::nullopt;
    return token;
}

QCoro::Task<void> AccountVault::saveToken(qint64 userId, QString token) {
    LocalStorage& store = store_;
    co_await store.write<QString>(tokenKey(userId), token);
}

QCoro::Task<void> AccountVault::deleteToken(qint64 userId) {
    LocalStorage& store = store_;
    co_await store.remove(tokenKey(userId));
}

// The main "token" key is not an account key and so is not boxed; an account's token is kept
// separately through saveToken. A box already stored for the user is replaced.
QCoro::Task<void> AccountVault::stashActive(qint64 userId) {
    LocalStorage& store = store_;
    const QString box = boxKey(userId);
    Json stash = Json::object();
    QStringList moved;
    for (const QString& key : store.keys()) {
        if (!isAccountKey(key)) continue;
        // A key that cannot be read as JSON is neither boxed nor removed.
        if (auto value = store.read<Json>(key)) {
            stash[key.toStdString()] = *value;
            moved.push_back(key);
        }
    }
    // The box is written before any key is removed, so an interruption leaves a key in both places
    // and not in neither.
    co_await store.write<Json>(box, std::move(stash));
    for (const QString& key : moved) co_await store.remove(key);
}

QCoro::Task<void> AccountVault::restore(qint64 userId) {
    LocalStorage& store = store_;
    const QString box = boxKey(userId);
    const std::optional<Json> stash = store.read<Json>(box);
    const QStringList keys = store.keys();
    // Clearing comes before writing, so that keys of the previous account which the box does not
    // hold cannot linger under the restored one.
    for (const QString& key : keys)
        if (isAccountKey(key)) co_await store.remove(key);
    if (stash && stash->is_object()) {
        for (const auto& item : stash->items()) {
            const QString key = QString::fromStdString(item.key());
            co_await store.write<Json>(key, item.value());
        }
    }
    // The box goes last: until every key is written back it still holds the full set, and restore
    // can be run again from it.
    co_await store.remove(box);
}

QString AccountVault::installId() {
    const QString stored = store_.read<QString>(QLatin1StringView(installIdKey)).value_or(QString());
    if (!stored.isEmpty()) return stored;
    const QString id = uuidV4();
    // The id is in memory at once; the disk catches up.
    spawn(store_.write<QString>(QLatin1StringView(installIdKey), id));
    return id;
}

std::optional<qint64> AccountVault::pendingPromoteFrom() const {
    return store_.read<qint64>(QLatin1StringView(pendingPromoteKey));
}

// None removes the key instead of storing an empty value, so the key is present only while a
// hand-over is pending.
QCoro::Task<void> AccountVault::setPendingPromoteFrom(std::optional<qint64> userId) {
    LocalStorage& store = store_;
    if (userId)
        co_await store.write<qint64>(QLatin1StringView(pendingPromoteKey), *userId);
    else
        co_await store.remove(QLatin1StringView(pendingPromoteKey));
}

QCoro::Task<QStringList> AccountVault::forget(bool everyServer) {
    LocalStorage& store = store_;
    // The closing dot makes the prefix match a whole hash: "12." does not match a key of scope
    // "123.7".
    const QString here = QString::number(scopeHash(env_.baseUrl())) + u'.';
    const QString tokens = QLatin1StringView(tokenPrefix);
    const QString boxes = QLatin1StringView(boxPrefix);
    QStringList signOut;
    QStringList doomed;
    for (const QString& key : store.keys()) {
        const bool isToken = key.startsWith(tokens);
        if (!isToken && !key.startsWith(boxes)) continue;
        const bool ours = QStringView(key).mid(isToken ? tokens.size() : boxes.size()).startsWith(here);
        if (!everyServer && !ours) continue;
        // Tokens are read here, before the removals below. One of another server is removed
        // without being returned.
        if (isToken && ours)
            if (auto t = store.read<QString>(key); t && !t->isEmpty()) signOut.push_back(*t);
        doomed.push_back(key);
    }

    // Entries without a base URL count as this server's and go too. When nothing is kept the key
    // itself is removed, not left as an empty array.
    if (store.contains(QLatin1StringView(savedKey))) {
        QList<SavedAccount> kept;
        if (!everyServer)
            for (const SavedAccount& a : all())
                if (!inScope(a)) kept.push_back(a);
        if (kept.isEmpty())
            co_await store.remove(QLatin1StringView(savedKey));
        else
            co_await save(std::move(kept));
    }
    for (const QString& key : doomed) co_await store.remove(key);
    // The hand-over mark carries no server scope, so it is cleared in both modes.
    if (store.contains(QLatin1StringView(pendingPromoteKey)))
        co_await store.remove(QLatin1StringView(pendingPromoteKey));
    co_return QStringList(signOut);
}

// The leading :: is needed; without it the member would call itself.
QString AccountVault::uuidV4() { return ::uuidV4(); }

// The vault holds plain references to these three, so they must outlive it.
const ServiceProvider<AccountVault> accountVaultProvider([](Ref ref) {
    return std::make_unique<AccountVault>(ref.read(localStorageProvider), ref.read(envProvider),
                                          ref.read(clockProvider));
});
