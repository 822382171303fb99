#pragma once
// The accounts waiting on this install while another one is active, kept in the main store
// under keys beginning "linked_accounts." (which logout keeps): the list, each waiting
// account's token (sealed on disk like the main token) and its stash of account keys (its
// box), the install id and an unfinished hand-over of the primary role.
//
// Saved accounts are bound to a server: lookups see the accounts saved under the resolved base
// URL or under none, and token and box keys are scoped by a hash of the resolved base URL and
// the user id. The vault keeps nothing in memory; the account switcher drives it.
#include "core/state/provider.h"
#include "features/linked_accounts/data/saved_account.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class Clock;
class Env;
class LocalStorage;

class AccountVault {
public:
    static constexpr const char* savedKey = "linked_accounts.saved_v1";
    static constexpr const char* installIdKey = "linked_accounts.install_id";
    static constexpr const char* pendingPromoteKey = "linked_accounts.pending_promote_from";
    static constexpr const char* tokenPrefix = "linked_accounts.token.";
    static constexpr const char* boxPrefix = "linked_accounts.box.";

    AccountVault(LocalStorage& store, const Env& env, Clock& clock);

    // The 30-bit hash of the scope; stored keys are found by it, so it never changes.
    static quint32 scopeHash(QStringView text);
    // Whether a key of the main container travels with the account (into its box on a switch)
    // rather than staying with the device.
    static bool isAccountKey(QStringView key);

    // "<hash of the resolved base URL>.<user id>".
    QString scope(qint64 userId) const;
    QString tokenKey(qint64 userId) const;
    QString boxKey(qint64 userId) const;

    // The accounts of this server (or of none), in stored order.
    QList<SavedAccount> accounts() const;
    std::optional<SavedAccount> primary() const;
    std::optional<SavedAccount> find(qint64 userId) const;

    // Replaces the entry with the same user id and base URL text, else appends.
    QCoro::Task<void> upsert(SavedAccount account);
    // Marks userId primary and every other account of this server not primary.
    QCoro::Task<void> setPrimary(qint64 userId);
    // The user's entries of this server, then its token, then its box.
    QCoro::Task<void> remove(qint64 userId);
    QCoro::Task<void> clearAccounts();

    // None when absent or empty.
    std::optional<QString> readToken(qint64 userId) const;
    QCoro::Task<void> saveToken(qint64 userId, QString token);
    QCoro::Task<void> deleteToken(qint64 userId);

    // Moves the active account's keys into its box.
    QCoro::Task<void> stashActive(qint64 userId);
    // Makes the user's box the account keys of the container (none without a box).
    QCoro::Task<void> restore(qint64 userId);

    // Created on first read (the write is not waited for), then kept for the life of the install.
    QString installId();
    std::optional<qint64> pendingPromoteFrom() const;
    QCoro::Task<void> setPendingPromoteFrom(std::optional<qint64> userId);

    // Removes the saved accounts with their tokens and boxes: of every server, or of this one
    // only (every token and box key of its scope, listed or not). Gives the removed tokens of
    // this server, so the caller can sign them out where the service can hear it.
    QCoro::Task<QStringList> forget(bool everyServer);

    static QString uuidV4();

private:
    QList<SavedAccount> all() const;
    bool inScope(const SavedAccount& account) const;
    QCoro::Task<void> save(QList<SavedAccount> list);

    LocalStorage& store_;
    const Env& env_;
    Clock& clock_;
};

extern const ServiceProvider<AccountVault> accountVaultProvider;
