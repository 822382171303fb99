#pragma once
// The rig of the linked-accounts tests: the demo service with its two accounts and a run of the
// program signed in as the first.
#include "core/state/container.h"
#include "devserver/demo/accounts.h"
#include "devserver/demo/auth.h"
#include "features/auth/auth_controller.h"
#include "features/auth/auth_test_support.h"
#include "features/linked_accounts/account_switcher.h"

#include "shared/models/json_io.h"

namespace accountstest {

inline const QString firstDigits = QStringLiteral("901234567");
inline const QString secondDigits = QStringLiteral("907654321");
inline const QString password = QStringLiteral("demo1234");
inline constexpr qint64 firstId = devserver::DemoAuth::demoUserId;
inline constexpr qint64 secondId = 100;

struct AccountsRig : authtest::Rig {
    AccountsRig() : authtest::Rig(true, {signInGuardProvider.overrideWithValue(&forgetOthersOnSignIn)}) {
        const auto error = run(container().read(authControllerProvider).signIn(firstDigits, password));
        Q_ASSERT(error && !*error);
    }
    AccountSwitcher& switcher() { return container().read(accountSwitcherProvider); }
    AccountVault& vault() { return container().read(accountVaultProvider); }
    AddResult addSecond() { return *run(switcher().addAccount(password, secondDigits)); }
    // The account keys of the main container, key to JSON text.
    QMap<QString, QByteArray> accountKeys() {
        QMap<QString, QByteArray> out;
        for (const QString& k : store().keys())
            if (AccountVault::isAccountKey(k)) out[k] = QByteArray::fromStdString(store().read<Json>(k)->dump());
        return out;
    }
};

}  // namespace accountstest
