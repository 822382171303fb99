#pragma once
// Moves the install from one signed-in account to another without signing anything out on the
// service: the active account's keys go into its box in the vault, the other account's box is
// restored and the token swapped. Also adds an account by a one-time link code from the primary
// account, signs the active account out while another takes over, removes waiting accounts and
// hands the primary role on when the primary leaves.
//
// One busy flag is shared by every switcher of the container (accountSwitchBusyProvider): an
// operation started while another runs returns at once (busy, failed or false), since the main
// store is half switched between their awaited steps.
#include "core/state/notifier.h"
#include "features/linked_accounts/data/account_vault.h"
#include "features/linked_accounts/data/linked_accounts_repository.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class LocalStorage;
class Env;
class ProviderContainer;

enum class SwitchOutcome { switched, alreadyActive, notSaved, busy, failed };
enum class AddOutcome { added, switchedToSaved, alreadyActive, linkExpired, unsupported, failed };

struct AddResult {
    AddOutcome outcome = AddOutcome::failed;
    std::optional<QString> message;  // the service's message for failed
    std::optional<QString> name;     // for added and switchedToSaved
};

struct AccountSwitchBusy {
    bool held = false;
};

class AccountSwitcher {
public:
    AccountSwitcher(LinkedAccountsRepository& repository, AccountVault& vault, LocalStorage& store, const Env& env,
                    Clock& clock, std::function<void()> onChanged, AccountSwitchBusy& busy);

    bool isBusy() const;

    qint64 activeId() const;
    bool hasOtherAccounts() const;
    // What the dialogs list: the active account first (while signed in), then the others.
    QList<SavedAccount> accounts() const;
    SavedAccount activeSnapshot() const;
    std::optional<QString> primaryToken() const;

    QCoro::Task<SwitchOutcome> switchTo(qint64 userId);
    QCoro::Task<AddResult> addAccount(QString password, QString nineDigits);
    // Signs the active account out and hands the device to another saved account; false when
    // none could take over.
    QCoro::Task<bool> logoutActive();
    QCoro::Task<bool> removeInactive(qint64 userId);
    QCoro::Task<void> logoutAllInactive();
    QCoro::Task<void> retryPendingPromote();

private:
    bool isPrimary(qint64 userId) const;
    QCoro::Task<void> stashActive();
    QCoro::Task<void> activate(SavedAccount account, QString token);
    QCoro::Task<bool> leaveActive(SavedAccount leaving, bool wasPrimary);
    QCoro::Task<qint64> promoteAfter(qint64 formerPrimary, QList<SavedAccount> others);
    void signOutLater(const QString& token);

    LinkedAccountsRepository& repository_;
    AccountVault& vault_;
    LocalStorage& store_;
    const Env& env_;
    Clock& clock_;
    std::function<void()> onChanged_;
    bool& busy_;
};

extern const ServiceProvider<AccountSwitcher> accountSwitcherProvider;
extern const ServiceProvider<AccountSwitchBusy> accountSwitchBusyProvider;
// The saved accounts the dialogs show (the switcher's accounts), rebuilt after every change.
extern const Provider<QList<SavedAccount>> savedAccountsProvider;
// The service's word on linked accounts, asked (after retrying a pending hand-over) while
// someone watches; none when there is no primary token.
extern const FutureProvider<std::optional<LinkedResult<Unit>>> linkedSummaryProvider;

// Redraws the saved-accounts list after a change the switcher did not report.
void refreshSavedAccounts(ProviderContainer& container);

// Removes every saved account of every server with its token and box, and signs their tokens
// out on the service where it can (this server's, without waiting). Used where the device must
// not stay open to the saved accounts: "forgot PIN".
QCoro::Task<void> forgetSavedAccounts(ProviderContainer& container);

// The sign-in guard the program binds to signInGuardProvider: a user who is not among this
// server's saved accounts finds them removed, with their tokens signed out, before anything
// of the new sign-in is stored.
QCoro::Task<void> forgetOthersOnSignIn(ProviderContainer& container, qint64 userId);
