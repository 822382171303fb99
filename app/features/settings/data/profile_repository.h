#pragma once
// The REST calls of the signed-in user's own account: profile, per-user settings, devices,
// password, the version check, the referral programme and the bot's link token. Request bodies
// are built here, in the order the service documents them.
#include "core/network/api_result.h"
#include "features/settings/data/profile_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

namespace settings {

class ProfileRepository {
public:
    // defaultBot: the bot a link token falls back to when the answer names none.
    ProfileRepository(ApiClient& api, QString defaultBot) : api_(api), defaultBot_(std::move(defaultBot)) {}

    QCoro::Task<ApiResult<UserInfo>> getUserInfo();
    QCoro::Task<ApiResult<UserSettings>> getUserSettings();
    // A multipart update: the name only when not blank (sent untrimmed), the photo as a file part.
    // Sent with the phone and the id alone it has the service send a new code.
    QCoro::Task<ApiResult<ProfileUpdateResult>> update(QString phone, qint64 userId,
                                                       std::optional<QString> name = std::nullopt,
                                                       std::optional<QString> imagePath = std::nullopt);
    QCoro::Task<ApiResult<Unit>> verifyPhone(QString otp, qint64 userId);
    QCoro::Task<ApiResult<Unit>> leaveShop(qint64 shopId);
    QCoro::Task<ApiResult<Unit>> deleteUser(qint64 userId);
    QCoro::Task<ApiResult<Unit>> updateNotificationEnabled(bool enabled);
    QCoro::Task<ApiResult<Unit>> updateDailyReminderTime(QString time);
    QCoro::Task<ApiResult<Unit>> updateMorningGreetingTime(QString time);
    QCoro::Task<ApiResult<Unit>> updateShowKassaTab(bool show);
    QCoro::Task<ApiResult<Unit>> updateShowMahsulotTab(bool show);
    QCoro::Task<ApiResult<QList<DeviceSession>>> getSessions();
    QCoro::Task<ApiResult<Unit>> deleteSession(qint64 id);
    QCoro::Task<ApiResult<Unit>> deleteAllSessions();
    // An owner's change (old password checked); a seller's takes the new one only.
    QCoro::Task<ApiResult<Unit>> changePassword(QString oldPassword, QString password, QString confirmation,
                                                qint64 userId);
    QCoro::Task<ApiResult<Unit>> changePasswordSeller(QString password, qint64 userId);
    QCoro::Task<ApiResult<AppVersionInfo>> getAppVersion();

    // phone: the nine digits after +998.
    QCoro::Task<ApiResult<std::optional<QString>>> sendInviteLink(QString phone);
    QCoro::Task<ApiResult<InvitedUsers>> getInvitedUsers();
    QCoro::Task<ApiResult<CreatedReferral>> createUserReferral(QString referalCode, qint64 userId);
    QCoro::Task<ApiResult<InvitedUsers>> getPaidUsers();
    QCoro::Task<ApiResult<BalanceHistory>> getBalanceHistory();
    // A service without rewards (404, 405) gives the empty rewards.
    QCoro::Task<ApiResult<ReferralRewards>> getReferralRewards();
    // Sent once: a failure falls back to the balance history at the caller.
    QCoro::Task<ApiResult<qint64>> getReferralTotal();
    QCoro::Task<ApiResult<Unit>> chooseReferralReward(QString choice, qint64 rewardId);

    // 20 a page; period: a summary period's wire value.
    QCoro::Task<ApiResult<SmsPurchasesPage>> getSmsPurchases(int page, QString period);
    QCoro::Task<ApiResult<SentSmsPage>> getMySmsHistory(int page);
    QCoro::Task<ApiResult<SmsUsageSummary>> getMySmsUsageSummary(QString period);

    QCoro::Task<ApiResult<TelegramLinkToken>> getTelegramLinkToken();

    QCoro::Task<ApiResult<QList<SmsTariff>>> getSmsTariffs();
    QCoro::Task<ApiResult<SmsCountPrice>> getSmsCountPrice(qint64 selectedSmsCount);
    // No count: the package alone ("selected_sms_count" goes as null).
    QCoro::Task<ApiResult<PaymentLink>> buySmsTariffOrder(QString paysys, std::optional<qint64> selectedSmsCount,
                                                          qint64 smsTariffId, qint64 userId);
    // No page: the service's first.
    QCoro::Task<ApiResult<WalletHistory>> getWalletBalanceHistory(std::optional<int> page = std::nullopt);
    // period: the wire value of a summary period.
    QCoro::Task<ApiResult<WalletSummary>> getWalletBalanceSummary(QString period);
    QCoro::Task<ApiResult<PaymentLink>> topUpBalance(qint64 amount, QString paysys, qint64 userId);

private:
    QCoro::Task<ApiResult<Unit>> patchSetting(QString slug, Json body);

    ApiClient& api_;
    QString defaultBot_;
};

}  // namespace settings
