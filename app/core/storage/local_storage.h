#pragma once
// The program's main local store: the container "bexlora" with typed accessors for the core
// keys and plain read/write/remove for the keys other subsystems own. Reads answer from memory;
// writes change memory at once and complete when the container is on disk. The session token
// and linked-account tokens are sealed on disk (see sealing.h) and held in clear only in memory.
#include "shared/models/json.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class Clock;
class Env;
class SealingKeySource;
class StoreContainer;

// What a sign-in leaves in the store: "token", "token_server", "id", "name", "phone", "user_type".
struct StoredSession {
    QString token;
    qint64 id = 0;
    QString name;
    QString phone;
    QString userType;
};

class LocalStorage {
public:
    static constexpr const char* containerName = "bexlora";

    // directory: where the container files live (AppDataLocation in the program, a temporary
    // folder in tests). The sealing key comes from the OS credential store, else from an
    // owner-only file in directory; credential-store calls time out on clock.
    LocalStorage(QString directory, const Env& env, Clock& clock);
    // Same, with the sealing key from keys (tests pass their own keeper).
    LocalStorage(QString directory, const Env& env, std::shared_ptr<SealingKeySource> keys);
    ~LocalStorage();
    LocalStorage(const LocalStorage&) = delete;
    LocalStorage& operator=(const LocalStorage&) = delete;

    // Loads the container and the stored token into memory. Call once before anything else;
    // until then reads give nothing and writes are refused.
    QCoro::Task<void> init();
    bool isInitialized() const;

    // The token held in memory: what requests carry. Replaced only by setToken and logout.
    const QString& token() const;

    // Generic access for the keys other subsystems own. A value of another kind than T reads
    // as absent. T is one of QString, bool, int, qint64, double, QStringList, Json. Writes
    // return whether the container reached the disk.
    template <class T>
    std::optional<T> read(const QString& key) const;
    template <class T>
    QCoro::Task<bool> write(QString key, T value);
    QCoro::Task<bool> remove(QString key);
    bool contains(const QString& key) const;
    // Every key, in the container's order, as a snapshot.
    QStringList keys() const;

    // Replaces the in-memory token and stores "token" and "token_server" (the current base
    // URL when the token is not empty, else "").
    QCoro::Task<void> setToken(QString token);
    QString getTokenServer() const;
    // The whole session in one write, so a crash leaves either all of it on disk or none.
    QCoro::Task<void> setSession(StoredSession session);
    // Removes the session's keys (and the token in memory) in one write; the rest stays.
    QCoro::Task<void> clearSession();

    qint64 getID() const;
    QCoro::Task<void> setID(std::optional<qint64> id);  // absent stores 0
    QString getUserName() const;
    QCoro::Task<void> setUserName(QString name);  // a null text stores ""
    QString getPhoneNumber() const;
    QCoro::Task<void> setPhoneNumber(QString phone);
    QString getUserType() const;
    QCoro::Task<void> setUserType(QString type);
    QString getLang() const;  // "uz" when absent
    QCoro::Task<void> setLang(QString lang);
    QString getTheme() const;  // "light" when absent
    QCoro::Task<void> setTheme(QString theme);
    QString getServerUrl() const;
    QCoro::Task<void> setServerUrl(QString url);
    qint64 getSelectedShopId() const;
    QCoro::Task<void> setSelectedShopId(qint64 shopId);
    // A copy of the stored map; an empty object when absent or not a map.
    Json getPrinterSettings() const;
    QCoro::Task<void> setPrinterSettings(Json settings);

    // Erases the user's data and keeps the device's: the keys under the kept prefixes, the
    // language, theme and server URL (written back with their defaults) and non-empty printer
    // settings. One change in memory, one write; a logout started while another runs waits
    // for it first.
    QCoro::Task<void> logout();

    // The underlying container, for the account vault and tests.
    StoreContainer& container();
    const StoreContainer& container() const;

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

// The keys whose values never reach the disk in the clear.
bool isSecretStoreKey(QStringView key);
