/*
 * Defines the loaders behind the settings sections and the factor of the program's text size. Most
 * loaders take the one shared repository and await a single request; what a loader watches (the
 * user's id, the whole session, or nothing) decides whether it runs again by itself or only when
 * invalidated. Balance history, rewards and the referral total answer empty without a request for
 * sellers and signed-out users. The text factor goes from the store through build into the
 * notifier's state, and textScalerProvider passes each change on; set changes the state first and
 * the store after it.
 */
#include "features/settings/settings_controller.h"

#include "core/config/telegram_bot.h"
#include "core/network/api_client_provider.h"
#include "core/session/session.h"
#include "core/storage/local_storage_provider.h"
#include "shared/l10n/l10n.h"

#include "shared/models/json_io.h"

#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace settings {
namespace {

// A selector for select(): loaders that watch it run again only when the id changes, not on a
// session change that leaves the id as it was.
qint64 userIdOf(const Session& s) { return s.id; }

// Signed in and not a seller: the referral programme is the owners'.
bool takesPartInReferrals(const Session& s) { return s.isLoggedIn && !s.isSeller(); }

}  // namespace

const Provider<TelegramBot> telegramBotProvider([](Ref) {
    return TelegramBot{telegrambot::ownerBotUsername(), telegrambot::webHost()};
});

// Client and bot are read, not watched, so a change in either does not rebuild the repository. The
// provider owns the object, while the loaders below hold plain references to it across their
// co_await.
const ServiceProvider<ProfileRepository> profileRepositoryProvider([](Ref ref) {
    return std::make_unique<ProfileRepository>(ref.read(apiClientProvider), ref.read(telegramBotProvider).username);
});

// The id is watched only for the dependency and its value is dropped. The watch stands before the
// co_await, so the dependency is in place before the loader suspends.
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

// These are the account's signed-in devices, not the Session held by sessionProvider, which is
// only watched here for its user id.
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
        // The empty optional goes out as a success, so a listener can tell a failed check only by
        // the missing value.
        if (result.isFailure()) co_return std::optional<AppVersionInfo>();
        co_return std::optional<AppVersionInfo>(result.takeData());
    });

// Runs again when it is invalidated, as reloadReferrals does after an invitation, or when it is
// listened to afresh after being dropped.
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
                                                                // The whole session is watched, not just the id,
                                                                // because the answer also depends on being signed in
                                                                // and on the seller role.
                                                                const Session s = ref.watch(sessionProvider);
                                                                // The empty history is a success, so those outside
                                                                // the programme see zero and not an error.
                                                                if (!takesPartInReferrals(s))
                                                                    co_return BalanceHistory{};
                                                                ProfileRepository& repository =
                                                                    ref.read(profileRepositoryProvider);
                                                                co_return co_await repository.getBalanceHistory();
                                                            });

const FutureProvider<ReferralRewards> referralRewardsProvider(AutoDispose,
                                                              [](Ref ref) -> QCoro::Task<ApiResult<ReferralRewards>> {
                                                                  const Session s = ref.watch(sessionProvider);
                                                                  // When a session turns into a seller's, the watch
                                                                  // above reruns the loader and this line replaces the
                                                                  // loaded rewards with an empty set.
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
    // The loader may have been dropped while the request ran, and ref must not be used after that.
    // The failed total is returned just to end the coroutine.
    if (!ref.mounted()) co_return total;
    // Goes through the provider and not the repository, so a history that is already loaded or
    // loading for another listener is shared. If the summary fails and the history's total is 100,
    // the result is 100.
    const ApiResult<BalanceHistory> history = co_await ref.future(balanceHistoryProvider);
    // When both requests fail, the caller sees the history's failure; the summary's own is
    // dropped.
    if (history.isFailure()) co_return history.failure();
    co_return history.data().total;
});

// Each period is an entry of its own, with its own request and lifetime, so loading or dropping
// one leaves the others alone.
const FutureProviderFamily<SmsUsageSummary, QString> smsUsageSummaryProvider(
    AutoDispose, [](Ref ref, QString period) -> QCoro::Task<ApiResult<SmsUsageSummary>> {
        ProfileRepository& repository = ref.read(profileRepositoryProvider);
        QCoro::Task<ApiResult<SmsUsageSummary>> loading = repository.getMySmsUsageSummary(period);
        co_return co_await std::move(loading);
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
                                                              // Being signed in is enough here: unlike the
                                                              // referral loaders, the wallet history is also
                                                              // loaded for sellers.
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

// ---- text size ----

double scaleOf(FontScalePreset preset) {
    // All four factors lie within minScale and maxScale. A preset added outside them would work
    // until the next start, when build would reject the stored value and return to 1.0. There is
    // no default case, so the compiler can warn about a preset that is not handled.
    switch (preset) {
    case FontScalePreset::small: return 0.85;
    case FontScalePreset::regular: return 1.0;
    case FontScalePreset::large: return 1.15;
    case FontScalePreset::extraLarge: return 1.3;
    }
    // Reached only by a value outside the enum, which then leaves the text at its normal size.
    return 1.0;
}

QString labelOf(FontScalePreset preset) {
    switch (preset) {
    // The Russian text comes first and the Uzbek second, in every call.
    case FontScalePreset::small: return l10n::tr(u"Мелкий", u"Kichik");
    case FontScalePreset::regular: return l10n::tr(u"Средний", u"O'rtacha");
    case FontScalePreset::large: return l10n::tr(u"Крупный", u"Katta");
    case FontScalePreset::extraLarge: return l10n::tr(u"Очень крупный", u"Juda katta");
    }
    return {};
}

FontScalePreset fromScale(double scale) {
    // Whole numbers make ties exact: 0.925 becomes 925, which is 75 away from both 850 and 1000,
    // where the same distances in binary fractions might differ slightly. The scale must be
    // finite, since llround has no defined result for NaN or infinity.
    const auto thousandths = [](double v) { return std::llround(v * 1000); };
    const long long wanted = thousandths(scale);
    FontScalePreset best = fontScalePresets.front();
    long long bestDistance = std::llabs(thousandths(scaleOf(best)) - wanted);
    for (FontScalePreset p : fontScalePresets) {
        const long long d = std::llabs(thousandths(scaleOf(p)) - wanted);
        // Strictly less, so a tie keeps the earlier preset: 0.925 gives small. A scale of 1.1 is
        // 100 from regular and 50 from large, so it gives large.
        if (d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

namespace {
// Sizes already saved are found only under this exact text; with another key every user would
// start again at 1.0.
const QString fontScaleKey = u"settings.font_scale"_s;

// Accepts a number or a text that holds one, so 1.15 and "1.15" read the same. Anything else is
// tried as its JSON text: true becomes "true", which does not parse and gives no value.
std::optional<double> storedScale(const Json& stored) {
    if (stored.is_number()) return stored.get<double>();
    // A string is taken by its content, because dump() would keep the quotation marks and the
    // parse would fail.
    const QString text =
        stored.is_string() ? QString::fromStdString(stored.get<std::string>()) : QString::fromStdString(stored.dump());
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}
}  // namespace

double TextScaleController::build(Ref ref) {
    // The store is read once and not watched: after the start, the size changes through set, not
    // through the store.
    const LocalStorage& store = ref.read(localStorageProvider);
    const std::optional<Json> stored = store.read<Json>(fontScaleKey);
    if (!stored || stored->is_null()) return 1.0;
    const std::optional<double> v = storedScale(*stored);
    // NaN would pass both range comparisons, so isfinite is needed. The limits themselves are
    // allowed, and a value outside is not clamped: 2.0 gives 1.0, not 1.6.
    if (!v || !std::isfinite(*v) || *v < minScale || *v > maxScale) return 1.0;
    return *v;
}

// Does not check the range, so the caller must stay within minScale and maxScale: a value outside
// would be applied and stored now, then dropped by build at the next start.
QCoro::Task<void> TextScaleController::set(double scale) {
    if (scale == state()) co_return;
    setState(scale);
    LocalStorage& store = ref().read(localStorageProvider);
    // The size is already in force; a failed write only means the next start forgets it.
    co_await store.write<double>(fontScaleKey, scale);
}

// Rounds to the nearest pixel: at 1.15 a size of 13 gives 14.95 and so 15, where plain truncation
// would give 14.
int TextScaler::scale(int pixelSize) const { return int(std::lround(pixelSize * factor)); }

const NotifierProvider<TextScaleController> textScaleProvider;

// The factor is watched, so every set that changes it produces a new TextScaler for whoever
// watches this provider.
const Provider<TextScaler> textScalerProvider([](Ref ref) { return TextScaler{ref.watch(textScaleProvider)}; });

const FutureProvider<PrinterCompatibilityResult> printerCompatibilityProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<PrinterCompatibilityResult>> {
        ApiClient& api = ref.read(apiClientProvider);
        // fetch yields a plain result and not an ApiResult, so this loader reports success for
        // whatever comes back; a problem can be seen only in the result itself.
        PrinterCompatibilityResult result = co_await PrinterCompatibilityApi::fetch(api.client());
        co_return result;
    });

}  // namespace settings
