// Signing out with several saved accounts: of all of them, or of the active one only, handing
// the device to another.
#include "features/linked_accounts/presentation/account_dialogs.h"

#include "core/session/session.h"
#include "core/state/container.h"
#include "features/linked_accounts/account_switcher.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/feedback.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

// Asks first, then signs out the waiting accounts and only after them the open session. A refusal,
// or a context widget destroyed while the question is up, ends it with nothing signed out.
QCoro::Task<void> logoutAllAccounts(QWidget* context, ProviderContainer& container) {
    QPointer<QWidget> ctx(context);
    ProviderContainer* c = &container;
    const bool confirmed = co_await confirm(
        context, l10n::tr(u"Выйти из всех аккаунтов", u"Barcha hisoblardan chiqish"),
        l10n::tr(u"Вы выйдете из всех аккаунтов на этом устройстве.", u"Bu qurilmadagi barcha hisoblardan chiqasiz."),
        {}, true);
    if (!confirmed || !ctx) co_return;
    AccountSwitcher& switcher = c->read(accountSwitcherProvider);
    QCoro::Task<void> removing = switcher.logoutAllInactive();
    co_await withLoading(ctx, std::move(removing));
    // Not guarded by ctx: once the waiting accounts have been dealt with, the open session ends
    // even if the widget went away meanwhile.
    co_await c->notifier(sessionProvider).logout();
}

// True only when another account took the device over; false when there is no other account or the
// switcher reports no handover.
QCoro::Task<bool> signOutActiveAccount(QWidget* context, ProviderContainer& container, GoHome goHome) {
    QPointer<QWidget> ctx(context);
    AccountSwitcher& switcher = container.read(accountSwitcherProvider);
    if (!switcher.hasOtherAccounts()) co_return false;
    // Taken before logoutActive(), since afterwards the active snapshot is no longer that of the
    // account that left.
    const QString name = format::displayText(switcher.activeSnapshot().name);
    QCoro::Task<bool> leaving = switcher.logoutActive();
    const bool handedOver = co_await withLoading(context, std::move(leaving));
    if (!handedOver) co_return false;
    if (ctx) showSuccess(ctx, l10n::tr(u"Вы вышли из аккаунта "_s + name, name + u" hisobidan chiqildi"_s));
    if (goHome) goHome();
    co_return true;
}
