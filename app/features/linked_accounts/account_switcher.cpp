/*
 * Keeps one account active in the main store while the others wait in the vault, each with its own
 * entry, token and stashed keys. A change of account runs in a fixed order: the active account is
 * stashed, the next one is restored and given its token, then the change callback makes the
 * session and the saved list rebuild. Methods that ask the service first also decide there which
 * account holds the primary role. A shared flag, held through BusyHold, keeps two operations from
 * rewriting the store at once. The providers at the end wire the switcher into the container and
 * derive the displayed list from it.
 */
#include "features/linked_accounts/account_switcher.h"

#include "core/config/env.h"
#include "core/config/env_provider.h"
#include "core/session/session.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/time/clock.h"

#include <QtCore/QDebug>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Holds the container's busy flag for one operation and clears it at every way out.
class BusyHold {
public:
    explicit BusyHold(bool& flag) : flag_(flag) {}
    // False when another operation holds the flag.
    bool take() {
        if (flag_) return false;
        flag_ = true;
        held_ = true;
        return true;
    }
    void release() {
        // Clears the flag when this holder took it. If A holds the flag and B's take() fails, B's
        // destructor runs this too and must leave A's flag set.
        if (held_) flag_ = false;
        held_ = false;
    }
    ~BusyHold() { release(); }

private:
    bool& flag_;
    bool held_ = false;
};

void logFailure(const char* what, const QString& error) { qDebug().noquote() << what << error; }

bool isAmong(const QList<SavedAccount>& list, qint64 userId) {
    for (const SavedAccount& a : list)
        if (a.userId == userId) return true;
    return false;
}

class AccountsRevision : public Notifier<int> {
public:
    // The number itself carries no meaning; a new value is what makes savedAccountsProvider, which
    // watches it, build its list again.
    void bump() { setState(state() + 1); }

protected:
    int build(Ref) override { return 0; }
};

const NotifierProvider<AccountsRevision> accountsRevisionProvider;

void signOutTokens(ProviderContainer& container, const QStringList& tokens) {
    LinkedAccountsRepository& repository = container.read(linkedAccountsRepositoryProvider);
    // Each logout is spawned rather than awaited, so the caller goes on at once and a slow service
    // does not hold up a sign-in.
    for (const QString& token : tokens) spawn(repository.logout(token));
}

}  // namespace

// Someone whose account is not among this server's saved accounts must not find the device
// open to them: they are removed (tokens signed out) before the new sign-in stores anything.
// The same user signing back in, say after a 401, keeps the links.
QCoro::Task<void> forgetOthersOnSignIn(ProviderContainer& container, qint64 userId) {
    ProviderContainer* c = &container;
    AccountVault& vault = c->read(accountVaultProvider);
    // An id of 0 or below identifies nobody, so it can't match a saved account and the vault is
    // emptied as for a stranger.
    if (userId > 0 && isAmong(vault.accounts(), userId)) co_return;
    // forget hands back the tokens of what it removed, which is how they can still be signed out
    // afterwards.
    const QStringList tokens = co_await vault.forget(false);
    signOutTokens(*c, tokens);
    refreshSavedAccounts(*c);
}

AccountSwitcher::AccountSwitcher(LinkedAccountsRepository& repository, AccountVault& vault, LocalStorage& store,
                                 const Env& env, Clock& clock, std::function<void()> onChanged, AccountSwitchBusy& busy)
    : repository_(repository),
      vault_(vault),
      store_(store),
      env_(env),
      clock_(clock),
      onChanged_(std::move(onChanged)),
      busy_(busy.held) {}

bool AccountSwitcher::isBusy() const { return busy_; }

qint64 AccountSwitcher::activeId() const { return store_.getID(); }

// The active account may have a vault entry of its own from an earlier switch, so entries are
// compared by id; a non-empty vault alone proves nothing.
bool AccountSwitcher::hasOtherAccounts() const {
    const qint64 active = activeId();
    for (const SavedAccount& a : vault_.accounts())
        if (a.userId != active) return true;
    return false;
}

// The active account is described from the live store and not from its vault entry, which dates
// from the last time it was saved. That entry is skipped in the loop so the account isn't listed
// twice.
QList<SavedAccount> AccountSwitcher::accounts() const {
    const qint64 active = activeId();
    QList<SavedAccount> out;
    if (active >= 1 && !store_.token().isEmpty()) out.push_back(activeSnapshot());
    for (const SavedAccount& a : vault_.accounts())
        if (a.userId != active) out.push_back(a);
    return out;
}

// Combines two sources: name, phone, type and shop come from the main store, while the date added,
// avatar and primary role are known to the vault alone and are carried over. Saving the snapshot
// therefore doesn't lose them.
SavedAccount AccountSwitcher::activeSnapshot() const {
    SavedAccount s;
    s.userId = activeId();
    s.name = store_.getUserName();
    s.phoneMasked = SavedAccount::maskPhone(store_.getPhoneNumber());
    s.userType = store_.getUserType();
    s.lastShopId = store_.getSelectedShopId();
    s.baseUrl = env_.baseUrl();
    if (const auto saved = vault_.find(s.userId)) {
        s.addedAt = saved->addedAt;
        s.avatarUrl = saved->avatarUrl;
        s.isPrimary = saved->isPrimary;
    } else {
        s.addedAt = clock_.now();
        // With no primary recorded, an unsaved active account counts as the primary. On a device
        // with an empty vault, the one signed-in account gets true here.
        s.isPrimary = !vault_.primary().has_value();
    }
    return s;
}

// Finds the token where it currently lives. With primary 7 and active 9 it is read from the vault
// under 7; with 7 active, or no primary recorded, it is the store's own token. Empty when that
// place has none.
std::optional<QString> AccountSwitcher::primaryToken() const {
    const auto p = vault_.primary();
    if (p && p->userId != activeId()) return vault_.readToken(p->userId);
    if (store_.token().isEmpty()) return std::nullopt;
    return store_.token();
}

bool AccountSwitcher::isPrimary(qint64 userId) const {
    const auto p = vault_.primary();
    // Without a recorded primary any id passes, in line with activeSnapshot, so a sole account
    // leaving is treated as the primary.
    return !p || p->userId == userId;
}

void AccountSwitcher::signOutLater(const QString& token) { spawn(repository_.logout(token)); }

// Moves the active account into the vault: entry, token, then its keys. Id and token are read up
// front because the last step empties the store's token.
QCoro::Task<void> AccountSwitcher::stashActive() {
    const qint64 id = activeId();
    const QString token = store_.token();
    // Signed out, there is nothing to keep, and an entry without a token could not be switched to
    // later.
    if (id <= 0 || token.isEmpty()) co_return;
    AccountVault& vault = vault_;
    LocalStorage& store = store_;
    const SavedAccount snapshot = activeSnapshot();
    // The first account ever stashed becomes the primary. Its entry is written before setPrimary
    // names it.
    if (!vault.primary()) {
        co_await vault.upsert(snapshot.copyWith(true));
        co_await vault.setPrimary(id);
    } else {
        co_await vault.upsert(snapshot);
    }
    co_await vault.saveToken(id, token);
    // This is the vault's method of the same name, which puts the account's keys in its box; it is
    // not a recursive call.
    co_await vault.stashActive(id);
    // Cleared last, after saveToken has put the token in the vault; clearing earlier could lose it
    // if a step in between threw.
    co_await store.setToken(QString());
}

// Makes a waiting account the active one. The parameters are taken by value because the coroutine
// still uses them after it has suspended.
QCoro::Task<void> AccountSwitcher::activate(SavedAccount account, QString token) {
    AccountVault& vault = vault_;
    LocalStorage& store = store_;
    // Restoring comes first, since the lines below fill just the gaps the box left. A restored
    // shop 3 stays 3 even if the entry says 5; a restored 0 becomes 5.
    co_await vault.restore(account.userId);
    if (store.getID() != account.userId) co_await store.setID(account.userId);
    if (store.getUserName().isEmpty()) co_await store.setUserName(account.name);
    const QString type = account.userType.value_or(QString());
    if (!type.isEmpty() && store.getUserType().isEmpty()) co_await store.setUserType(type);
    if (account.lastShopId > 0 && store.getSelectedShopId() == 0) co_await store.setSelectedShopId(account.lastShopId);
    co_await store.setToken(token);
    // The vault's copy goes after the store has the token, so one of the two holds it at each
    // step.
    co_await vault.deleteToken(account.userId);
}

// The two checks that need no store change come before the flag, so a switch to the active or an
// unknown account gets its own answer even while another operation runs.
QCoro::Task<SwitchOutcome> AccountSwitcher::switchTo(qint64 userId) {
    if (userId == activeId()) co_return SwitchOutcome::alreadyActive;
    const std::optional<SavedAccount> account = vault_.find(userId);
    if (!account) co_return SwitchOutcome::notSaved;
    BusyHold busy(busy_);
    if (!busy.take()) co_return SwitchOutcome::busy;
    AccountVault& vault = vault_;
    const std::function<void()> changed = onChanged_;
    std::exception_ptr error;
    try {
        // Read before stashing: if the token is missing, the account is dropped from the vault and
        // the active account has not been touched.
        const std::optional<QString> token = vault.readToken(userId);
        if (!token) {
            co_await vault.remove(userId);
            co_return SwitchOutcome::failed;
        }
        co_await stashActive();
        co_await activate(*account, *token);
        // Called once the store holds the new id and token, so whatever rebuilds reads the new
        // account and not a mixture.
        if (changed) changed();
        co_return SwitchOutcome::switched;
    } catch (...) {
        // The exception ends here and becomes the failed outcome; callers don't need a try of
        // their own for errors thrown in this block.
        error = std::current_exception();
    }
    logFailure("AccountSwitcher: switch failed: ", describeException(error));
    co_return SwitchOutcome::failed;
}

// Signs a further account in and makes it active. The primary's token buys a link code, the login
// carries that code, and the answer decides whether the account is new, already saved or already
// open. The flag is tested here but not held during the requests: switchTo below takes it itself
// and would answer busy if this method had it.
QCoro::Task<AddResult> AccountSwitcher::addAccount(QString password, QString nineDigits) {
    if (busy_) co_return AddResult{AddOutcome::failed, {}, {}};
    const std::optional<QString> primary = primaryToken();
    if (!primary) co_return AddResult{AddOutcome::failed, {}, {}};
    LinkedAccountsRepository& repository = repository_;
    AccountVault& vault = vault_;
    LocalStorage& store = store_;
    const std::function<void()> changed = onChanged_;

    const LinkedResult<QString> minted = co_await repository.mintLinkCode(*primary);
    if (minted.status == LinkedApiStatus::unsupported) co_return AddResult{AddOutcome::unsupported, {}, {}};
    // A reply marked ok but carrying no code is a failure too, since the login below needs one.
    if (!minted.isOk() || !minted.data || minted.data->isEmpty())
        co_return AddResult{AddOutcome::failed, minted.message, {}};

    const QString installId = vault.installId();
    ApiResult<LinkedLogin> login = co_await repository.loginWithLinkCode(installId, *minted.data, password, nineDigits);
    if (login.isFailure()) co_return AddResult{AddOutcome::failed, login.failure().message, {}};
    const LinkedLogin answer = login.takeData();
    const QString token = answer.response.token.value_or(QString());
    if (token.isEmpty()) co_return AddResult{AddOutcome::failed, {}, {}};

    // The user's details come from userInfo where possible. The login answer is the fallback, and
    // it needs at least an id.
    std::optional<SignedInUser> user;
    const LinkedResult<SignedInUser> info = co_await repository.userInfo(token);
    if (info.isOk() && info.data) user = info.data;
    if (!user && answer.response.user && answer.response.user->id) {
        const AuthUser& u = *answer.response.user;
        SignedInUser fallback;
        fallback.id = *u.id;
        fallback.name = u.name.value_or(QString());
        fallback.phoneNumber = u.phone.value_or(QString());
        if (!answer.response.userTypes.isEmpty()) fallback.userType = answer.response.userTypes.first();
        user = fallback;
    }
    if (!user || user->id <= 0) {
        // From here on the service has issued a token, so each refusal signs it out before
        // returning; otherwise an unused sign-in would stay open on the service.
        co_await repository.logout(token);
        co_return AddResult{AddOutcome::failed, {}, {}};
    }
    if (user->id == activeId()) {
        co_await repository.logout(token);
        co_return AddResult{AddOutcome::alreadyActive, {}, {}};
    }
    // A saved account is already linked, so this is decided before looking at the link result. The
    // fresh token is stored first because switchTo reads it from the vault; the replaced one is
    // signed out without waiting.
    if (vault.find(user->id)) {
        const std::optional<QString> old = vault.readToken(user->id);
        co_await vault.saveToken(user->id, token);
        if (old && *old != token) signOutLater(*old);
        co_await switchTo(user->id);
        co_return AddResult{AddOutcome::switchedToSaved, {}, user->name};
    }
    // Anything but a clear true counts as not linked. An invalid code is reported apart from other
    // failures, so the user can be told to try again with a new one.
    if (answer.linked != true) {
        co_await repository.logout(token);
        if (answer.linkError == u"link_code_invalid") co_return AddResult{AddOutcome::linkExpired, {}, {}};
        co_return AddResult{AddOutcome::failed, {}, {}};
    }
    BusyHold busy(busy_);
    // Another operation may have started during the requests, so the first test no longer counts
    // and the flag is taken now, before the first write to the store.
    if (!busy.take()) {
        co_await repository.logout(token);
        co_return AddResult{AddOutcome::failed, {}, {}};
    }
    std::exception_ptr error;
    try {
        // The old account must be in its box before the id and name below overwrite it in the
        // store. With no primary recorded yet, this step also gives that account the role.
        co_await stashActive();
        SavedAccount added;
        added.userId = user->id;
        added.name = user->name;
        added.phoneMasked = SavedAccount::maskPhone(user->phoneNumber);
        added.baseUrl = env_.baseUrl();
        added.addedAt = clock_.now();
        added.avatarUrl = user->image;
        added.userType = user->userType;
        co_await vault.upsert(added);
        co_await store.setID(user->id);
        co_await store.setPhoneNumber(user->phoneNumber);
        co_await store.setUserName(user->name);
        if (const QString type = user->userType.value_or(QString()); !type.isEmpty()) co_await store.setUserType(type);
        // The token goes to the store and not to the vault, as for any active account; stashActive
        // moves it when the account is left.
        co_await store.setToken(token);
        if (changed) changed();
        co_return AddResult{AddOutcome::added, {}, user->name};
    } catch (...) {
        error = std::current_exception();
    }
    logFailure("AccountSwitcher: add failed: ", describeException(error));
    co_return AddResult{AddOutcome::failed, {}, {}};
}

QCoro::Task<bool> AccountSwitcher::logoutActive() {
    if (!hasOtherAccounts() || busy_) co_return false;
    // Taken before the requests, because leaveActive deletes the entry they are read from.
    const SavedAccount leaving = activeSnapshot();
    const QString token = store_.token();
    const bool wasPrimary = isPrimary(leaving.userId);
    LinkedAccountsRepository& repository = repository_;
    if (!token.isEmpty()) {
        // A linked account unlinks itself from the primary; then the token is signed out.
        if (const auto p = vault_.primary(); !wasPrimary && p) co_await repository.revoke(token, p->userId);
        co_await repository.logout(token);
    }
    // leaveActive takes the flag itself, so it must not be held here.
    co_return co_await leaveActive(leaving, wasPrimary);
}

QCoro::Task<bool> AccountSwitcher::leaveActive(SavedAccount leaving, bool wasPrimary) {
    BusyHold busy(busy_);
    if (!busy.take()) co_return false;
    AccountVault& vault = vault_;
    LocalStorage& store = store_;
    const std::function<void()> changed = onChanged_;
    // Collected before the removal and checked again for being empty: the vault may have changed
    // while logoutActive waited for the service.
    QList<SavedAccount> others;
    for (const SavedAccount& a : vault.accounts())
        if (a.userId != leaving.userId) others.push_back(a);
    if (others.isEmpty()) co_return false;
    co_await vault.remove(leaving.userId);

    // Picks who opens next: after a primary leaves, the account promoteAfter names; after a linked
    // one leaves, the primary; failing that, the first in the list.
    qint64 target = others.first().userId;
    if (wasPrimary)
        target = co_await promoteAfter(leaving.userId, others);
    else if (const auto p = vault.primary())
        target = p->userId;

    // Puts the target first and keeps the rest in order as substitutes. Accounts 4, 8, 9 with
    // target 8 are tried as 8, 4, 9.
    QList<SavedAccount> order;
    for (const SavedAccount& a : others)
        if (a.userId == target) order.push_back(a);
    for (const SavedAccount& a : others)
        if (a.userId != target) order.push_back(a);
    for (const SavedAccount& candidate : order) {
        const std::optional<QString> token = vault.readToken(candidate.userId);
        // An account without a token can't be opened, so it is removed and the next candidate is
        // tried.
        if (!token) {
            co_await vault.remove(candidate.userId);
            continue;
        }
        // Not stashed: restoring the next account discards the leaving account's keys, which
        // is what signing out means.
        co_await store.setToken(QString());
        // Read again because the list was copied before promoteAfter changed the primary role.
        const SavedAccount entry = vault.find(candidate.userId).value_or(candidate);
        co_await activate(entry, *token);
        if (changed) changed();
        co_return true;
    }
    co_return false;
}

// Chooses the new primary and returns its id; the list must not be empty. With others 4 and 8 and
// no token for 4, account 8 asks; if the service answers 4, then 4 becomes primary.
QCoro::Task<qint64> AccountSwitcher::promoteAfter(qint64 formerPrimary, QList<SavedAccount> others) {
    AccountVault& vault = vault_;
    LinkedAccountsRepository& repository = repository_;
    qint64 newPrimary = others.first().userId;
    for (const SavedAccount& a : others) {
        const std::optional<QString> token = vault.readToken(a.userId);
        if (!token) continue;
        // Only the first account with a token is asked.
        const LinkedResult<qint64> r = co_await repository.promote(*token, vault.installId(), formerPrimary);
        // An answer naming an account that isn't on this device is ignored, and the first of the
        // list takes the role.
        if (r.isOk() && r.data && isAmong(others, *r.data)) {
            co_await vault.setPendingPromoteFrom(std::nullopt);
            newPrimary = *r.data;
        } else if (r.status == LinkedApiStatus::offline || r.status == LinkedApiStatus::failed) {
            // The role still passes on locally; the former primary's id is kept so that
            // retryPendingPromote can tell the service later.
            co_await vault.setPendingPromoteFrom(formerPrimary);
        }
        break;
    }
    co_await vault.setPrimary(newPrimary);
    co_return newPrimary;
}

QCoro::Task<void> AccountSwitcher::retryPendingPromote() {
    const std::optional<qint64> pending = vault_.pendingPromoteFrom();
    const QString token = store_.token();
    if (!pending || token.isEmpty()) co_return;
    AccountVault& vault = vault_;
    const LinkedResult<qint64> r = co_await repository_.promote(token, vault.installId(), *pending);
    // Offline or failed leaves the hand-over pending for the next try. An unsupported answer ends
    // it, as asking again would bring the same.
    if (r.status != LinkedApiStatus::ok && r.status != LinkedApiStatus::unsupported) co_return;
    co_await vault.setPendingPromoteFrom(std::nullopt);
    if (r.data && vault.find(*r.data)) co_await vault.setPrimary(*r.data);
}

QCoro::Task<bool> AccountSwitcher::removeInactive(qint64 userId) {
    if (userId == activeId() || busy_) co_return false;
    const std::optional<SavedAccount> account = vault_.find(userId);
    if (!account) co_return false;
    BusyHold busy(busy_);
    // Can't fail: the flag was tested above and nothing has suspended since.
    busy.take();
    AccountVault& vault = vault_;
    LocalStorage& store = store_;
    LinkedAccountsRepository& repository = repository_;
    const std::optional<QString> token = vault.readToken(userId);
    if (account->isPrimary) {
        if (token) co_await repository.logout(*token);
        co_await vault.remove(userId);
        // The active account's token asks, since the removed primary's is signed out by now.
        const LinkedResult<qint64> r = co_await repository.promote(store.token(), vault.installId(), userId);
        const qint64 active = activeId();
        qint64 newPrimary = active;
        // The active account is accepted separately because it may have no vault entry yet; the
        // upsert below creates one before setPrimary names it.
        if (r.isOk() && r.data && (vault.find(*r.data) || *r.data == active)) {
            newPrimary = *r.data;
        } else if (r.status != LinkedApiStatus::ok && r.status != LinkedApiStatus::unsupported) {
            co_await vault.setPendingPromoteFrom(userId);
        }
        co_await vault.upsert(activeSnapshot());
        co_await vault.setPrimary(newPrimary);
    } else {
        const std::optional<QString> primaryTok = primaryToken();
        const std::optional<SavedAccount> p = vault.primary();
        // The primary unlinks the account if its token is at hand; otherwise the account unlinks
        // itself. Both come before the logout, which ends the token the second way uses.
        if (primaryTok && p)
            co_await repository.revoke(*primaryTok, userId);
        else if (token && p)
            co_await repository.revoke(*token, p->userId);
        if (token) co_await repository.logout(*token);
        co_await vault.remove(userId);
    }
    co_return true;
}

QCoro::Task<void> AccountSwitcher::logoutAllInactive() {
    BusyHold busy(busy_);
    if (!busy.take()) co_return;
    AccountVault& vault = vault_;
    LocalStorage& store = store_;
    LinkedAccountsRepository& repository = repository_;
    // Primary and token are read before the loop, which may remove the very entry they come from.
    const std::optional<SavedAccount> p = vault.primary();
    const std::optional<QString> primaryTok = primaryToken();
    const qint64 active = activeId();
    for (const SavedAccount& a : vault.accounts()) {
        if (a.userId == active) continue;
        const std::optional<QString> token = vault.readToken(a.userId);
        if (primaryTok && p && a.userId != p->userId) co_await repository.revoke(*primaryTok, a.userId);
        if (token) co_await repository.logout(*token);
        co_await vault.remove(a.userId);
    }
    // If the active account was a linked one, it now unlinks itself from the primary just removed.
    if (p && p->userId != active && !store.token().isEmpty()) co_await repository.revoke(store.token(), p->userId);
    co_await vault.clearAccounts();
    co_await vault.setPendingPromoteFrom(std::nullopt);
}

// ---- providers ----

const ServiceProvider<AccountSwitcher> accountSwitcherProvider([](Ref ref) {
    ProviderContainer* container = &ref.container();
    auto changed = [container] {
        container->invalidate(sessionProvider);
        container->invalidate(savedAccountsProvider);
    };
    // Read and not watched, so a change in one of these doesn't replace the switcher.
    return std::make_unique<AccountSwitcher>(ref.read(linkedAccountsRepositoryProvider), ref.read(accountVaultProvider),
                                             ref.read(localStorageProvider), ref.read(envProvider),
                                             ref.read(clockProvider), changed, ref.read(accountSwitchBusyProvider));
});

// Kept apart from the switcher so that a rebuilt switcher still refers to the same flag.
const ServiceProvider<AccountSwitchBusy> accountSwitchBusyProvider([](Ref) {
    return std::make_unique<AccountSwitchBusy>();
});

// The session and the revision are watched for their changes alone; the values are dropped and the
// list is taken fresh from the switcher.
const Provider<QList<SavedAccount>> savedAccountsProvider([](Ref ref) {
    (void)ref.watch(sessionProvider);
    (void)ref.watch(accountsRevisionProvider);
    AccountSwitcher& switcher = ref.watch(accountSwitcherProvider);
    return switcher.accounts();
});

const FutureProvider<std::optional<LinkedResult<Unit>>> linkedSummaryProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<LinkedResult<Unit>>>> {
        (void)ref.watch(sessionProvider);
        AccountSwitcher& switcher = ref.read(accountSwitcherProvider);
        LinkedAccountsRepository& repository = ref.read(linkedAccountsRepositoryProvider);
        // The pending hand-over goes first because it can change which account is primary, and so
        // whose token the summary is asked with.
        co_await switcher.retryPendingPromote();
        if (!ref.mounted()) co_return std::optional<LinkedResult<Unit>>();
        const std::optional<QString> token = switcher.primaryToken();
        if (!token) co_return std::optional<LinkedResult<Unit>>();
        LinkedResult<Unit> result = co_await repository.summary(*token);
        // Redraws the list after a good answer. This provider doesn't watch the revision, so the
        // bump can't start it again.
        if (ref.mounted() && result.isOk() && result.data) ref.container().notifier(accountsRevisionProvider).bump();
        co_return std::optional<LinkedResult<Unit>>(std::move(result));
    });

void refreshSavedAccounts(ProviderContainer& container) { container.notifier(accountsRevisionProvider).bump(); }

QCoro::Task<void> forgetSavedAccounts(ProviderContainer& container) {
    ProviderContainer* c = &container;
    // No user is checked here, unlike in forgetOthersOnSignIn: the saved accounts go whoever they
    // belong to.
    const QStringList tokens = co_await c->read(accountVaultProvider).forget(true);
    signOutTokens(*c, tokens);
    refreshSavedAccounts(*c);
}
