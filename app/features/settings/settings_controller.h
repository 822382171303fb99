#pragma once
// The settings' shared state: the account's repository and the loaders the sections watch
// (profile, per-user settings, devices, the version check, the referral programme). The
// profile, settings and devices follow the signed-in user's id only; the referral loaders
// follow the whole session and ask nothing for a seller.
#include "core/printer/printer_compatibility_api.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/settings/data/profile_repository.h"

#include <array>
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

// Keyed by a summary period's wire value; the SMS history invalidates all keys at once.
extern const FutureProviderFamily<SmsUsageSummary, QString> smsUsageSummaryProvider;

extern const FutureProvider<QList<SmsTariff>> smsTariffsProvider;
// The first page; the empty history when signed out, without a request.
extern const FutureProvider<WalletHistory> walletHistoryProvider;
// Keyed by a summary period's wire value.
extern const FutureProviderFamily<WalletSummary, QString> walletSummaryProvider;
// The four text sizes offered, in the order they are shown.
enum class FontScalePreset { small, regular, large, extraLarge };
inline constexpr std::array<FontScalePreset, 4> fontScalePresets{FontScalePreset::small, FontScalePreset::regular,
                                                                 FontScalePreset::large, FontScalePreset::extraLarge};
double scaleOf(FontScalePreset preset);
// "Крупный" / "Katta"
QString labelOf(FontScalePreset preset);
// The nearest preset; of two equally near the earlier one. Compared in thousandths, so that a
// scale half-way between two presets is a tie whatever its binary rounding.
FontScalePreset fromScale(double scale);

// The factor of every text of the program, kept in the main store under "settings.font_scale"
// (the key survives sign-out). A stored value outside 0.7..1.6, or one that is no number, counts
// as 1.0 and stays as it is until the user chooses a size.
class TextScaleController : public Notifier<double> {
public:
    static constexpr double minScale = 0.7;
    static constexpr double maxScale = 1.6;
    // An equal scale does nothing; otherwise the state changes first, then the store is
    // written (a failed write leaves the new size in force for this run).
    QCoro::Task<void> set(double scale);

protected:
    double build(Ref ref) override;
};

// The text factor as the root applies it.
struct TextScaler {
    double factor = 1.0;
    int scale(int pixelSize) const;
    bool operator==(const TextScaler&) const = default;
};

extern const NotifierProvider<TextScaleController> textScaleProvider;
extern const Provider<TextScaler> textScalerProvider;

// The models the service knows to work with the program; dropped when nobody shows it.
extern const FutureProvider<PrinterCompatibilityResult> printerCompatibilityProvider;

}  // namespace settings
