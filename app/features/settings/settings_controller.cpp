#include "features/settings/settings_controller.h"

#include "core/config/telegram_bot.h"
#include "core/network/api_client_provider.h"
#include "core/session/session.h"

using namespace Qt::StringLiterals;

namespace settings {
namespace {

qint64 userIdOf(const Session& s) { return s.id; }

// Signed in and not a seller: the referral programme is the owners'.
bool takesPartInReferrals(const Session& s) { return s.isLoggedIn && !s.isSeller(); }

}  // namespace

const Provider<TelegramBot> telegramBotProvider([](Ref) {
    return TelegramBot{telegrambot::ownerBotUsername(), telegrambot::webHost()};
});

const ServiceProvider<ProfileRepository> profileRepositoryProvider([](Ref ref) {
    return std::make_unique<ProfileRepository>(ref.read(apiClientProvider), ref.read(telegramBotProvider).username);
});

const FutureProvider<UserInfo> userInfoProvider(AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<UserInfo>> {
    (void)ref.watch(sessionProvider.select(&userIdOf));
    ProfileRepository& repository = ref.read(profileRepositoryProvider);
    co_return co_await repository.getUserInfo();
});

const FutureProvider<UserSettings> userSettingsProvider(AutoDispose,
                                                        [](Ref ref) -> QCoro::Task<ApiResult<UserSettings>> {
                                                            (void)ref.watch(sessionProvider.select(&userIdOf));
                                                            ProfileRepository& repository =
                                                                ref.read(profileRepositoryProvider);
                                                            co_return co_await repository.getUserSettings();
                                                        });

const FutureProvider<QList<DeviceSession>> sessionsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<QList<DeviceSession>>> {
        (void)ref.watch(sessionProvider.select(&userIdOf));
        ProfileRepository& repository = ref.read(profileRepositoryProvider);
        co_return co_await repository.getSessions();
    });

const FutureProvider<std::optional<AppVersionInfo>> appVersionProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<AppVersionInfo>>> {
        ProfileRepository& repository = ref.read(profileRepositoryProvider);
        ApiResult<AppVersionInfo> result = co_await repository.getAppVersion();
        if (result.isFailure()) co_return std::optional<AppVersionInfo>();
        co_return std::optional<AppVersionInfo>(result.takeData());
    });

const FutureProvider<InvitedUsers> invitedUsersProvider(AutoDispose,
                                                        [](Ref ref) -> QCoro::Task<ApiResult<InvitedUsers>> {
                                                            ProfileRepository& repository =
                                                                ref.read(profileRepositoryProvider);
                                                            co_return co_await repository.getInvitedUsers();
                                                        });

const FutureProvider<InvitedUsers> paidUsersProvider(AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<InvitedUsers>> {
    ProfileRepository& repository = ref.read(profileRepositoryProvider);
    co_return co_await repository.getPaidUsers();
});

const FutureProvider<BalanceHistory> balanceHistoryProvider(AutoDispose,
                                                            [](Ref ref) -> QCoro::Task<ApiResult<BalanceHistory>> {
                                                                const Session s = ref.watch(sessionProvider);
                                                                if (!takesPartInReferrals(s))
                                                                    co_return BalanceHistory{};
                                                                ProfileRepository& repository =
                                                                    ref.read(profileRepositoryProvider);
                                                                co_return co_await repository.getBalanceHistory();
                                                            });

const FutureProvider<ReferralRewards> referralRewardsProvider(AutoDispose,
                                                              [](Ref ref) -> QCoro::Task<ApiResult<ReferralRewards>> {
                                                                  const Session s = ref.watch(sessionProvider);
                                                                  if (!takesPartInReferrals(s))
                                                                      co_return ReferralRewards{};
                                                                  ProfileRepository& repository =
                                                                      ref.read(profileRepositoryProvider);
                                                                  co_return co_await repository.getReferralRewards();
                                                              });

const FutureProvider<qint64> referralTotalProvider(AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<qint64>> {
    const Session s = ref.watch(sessionProvider);
    if (!takesPartInReferrals(s)) co_return qint64(0);
    ProfileRepository& repository = ref.read(profileRepositoryProvider);
    ApiResult<qint64> total = co_await repository.getReferralTotal();
    if (total.isSuccess()) co_return total;
    if (!ref.mounted()) co_return total;
    const ApiResult<BalanceHistory> history = co_await ref.future(balanceHistoryProvider);
    if (history.isFailure()) co_return history.failure();
    co_return history.data().total;
});

const FutureProvider<QList<SmsTariff>> smsTariffsProvider(AutoDispose,
                                                          [](Ref ref) -> QCoro::Task<ApiResult<QList<SmsTariff>>> {
                                                              ProfileRepository& repository =
                                                                  ref.read(profileRepositoryProvider);
                                                              co_return co_await repository.getSmsTariffs();
                                                          });

const FutureProvider<WalletHistory> walletHistoryProvider(AutoDispose,
                                                          [](Ref ref) -> QCoro::Task<ApiResult<WalletHistory>> {
                                                              const Session s = ref.watch(sessionProvider);
                                                              if (!s.isLoggedIn) co_return WalletHistory{};
                                                              ProfileRepository& repository =
                                                                  ref.read(profileRepositoryProvider);
                                                              co_return co_await repository.getWalletBalanceHistory();
                                                          });

const FutureProviderFamily<WalletSummary, QString> walletSummaryProvider(
    AutoDispose, [](Ref ref, QString period) -> QCoro::Task<ApiResult<WalletSummary>> {
        ProfileRepository& repository = ref.read(profileRepositoryProvider);
        QCoro::Task<ApiResult<WalletSummary>> loading = repository.getWalletBalanceSummary(period);
        co_return co_await std::move(loading);
    });

}  // namespace settings
