#pragma once
// The settings' shared state: the account's repository and the loaders the sections watch
// (profile, per-user settings, devices, the version check, the referral programme). The
// profile, settings and devices follow the signed-in user's id only; the referral loaders
// follow the whole session and ask nothing for a seller.
#include "core/state/provider.h"
#include "features/settings/data/profile_repository.h"

#include <optional>

namespace settings {

// The owners' bot, as the build names it; tests give their own.
struct TelegramBot {
    QString username;  // without the at sign
    QString webHost;   // "https://t.me"
    // The web address of the bot: the host, "/", the user name.
    QString webLink() const { return webHost + u'/' + username; }
    bool operator==(const TelegramBot&) const = default;
};

extern const Provider<TelegramBot> telegramBotProvider;
extern const ServiceProvider<ProfileRepository> profileRepositoryProvider;

extern const FutureProvider<UserInfo> userInfoProvider;
extern const FutureProvider<UserSettings> userSettingsProvider;
extern const FutureProvider<QList<DeviceSession>> sessionsProvider;
// A failed check is no value, never an error.
extern const FutureProvider<std::optional<AppVersionInfo>> appVersionProvider;
extern const FutureProvider<InvitedUsers> invitedUsersProvider;
extern const FutureProvider<InvitedUsers> paidUsersProvider;
extern const FutureProvider<BalanceHistory> balanceHistoryProvider;
extern const FutureProvider<ReferralRewards> referralRewardsProvider;
// The balance summary; when it fails, the balance history's total.
extern const FutureProvider<qint64> referralTotalProvider;

extern const FutureProvider<QList<SmsTariff>> smsTariffsProvider;
// The first page; the empty history when signed out, without a request.
extern const FutureProvider<WalletHistory> walletHistoryProvider;
// Keyed by a summary period's wire value.
extern const FutureProviderFamily<WalletSummary, QString> walletSummaryProvider;

}  // namespace settings
