#pragma once
// The signed-in user's own account as the service describes it: profile, per-user settings,
// signed-in devices, the version check, the referral programme and the bot link token.
// A text field holding another JSON type fails the whole read (ParseError).
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace settings {

struct Inviter {
    std::optional<QString> name;
    std::optional<QString> phoneNumber;
    std::optional<QString> businessName;

    static Inviter fromJson(const Json& o);
    bool operator==(const Inviter&) const = default;
};

struct UserInfo {
    std::optional<QString> userType;
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> phoneNumber;
    std::optional<QString> image;  // a photo URL, never empty
    std::optional<bool> isVerifiedPhone;
    std::optional<QString> googleEmail;
    std::optional<bool> telegramConnected;
    std::optional<Inviter> inviter;

    bool isOwner() const { return userType && userType->toUpper() == u"OWNER"; }
    // "user_type" from the top level, everything else from "data".
    static UserInfo fromJson(const Json& body);
    bool operator==(const UserInfo&) const = default;
};

// The answer to a profile update: a changed phone waits for its one-time code.
struct ProfileUpdateResult {
    std::optional<QString> message;
    bool requiresVerification = false;  // the boolean true only

    // From the top level; a body that is no object reads as an empty one.
    static ProfileUpdateResult fromJson(const Json& body);
    bool operator==(const ProfileUpdateResult&) const = default;
};

struct UserSettings {
    bool notificationEnabled = false;
    QString dailyReminderTime = QStringLiteral("20:00");
    QString morningGreetingTime = QStringLiteral("08:00");
    bool showKassaTab = true;
    bool showMahsulotTab = true;
    std::optional<bool> sellerActivityPushEnabled;

    // From "data"; a body that is no object gives the defaults.
    static UserSettings fromJson(const Json& body);
    // "9:30:00" -> "09:30"; fewer than two parts or a non-number part gives fallback. The
    // service's values are not range-checked ("25:99" stays).
    static QString hoursMinutes(const Json* value, const QString& fallback);
    bool operator==(const UserSettings&) const = default;
};

struct DeviceSession {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> deviceName;
    std::optional<QString> platform;
    std::optional<QDateTime> lastUsedAt;
    std::optional<QDateTime> createdAt;
    bool isCurrent = false;
    std::optional<QString> ipAddress;

    static DeviceSession fromJson(const Json& o);
    bool operator==(const DeviceSession&) const = default;
};
// The "data" list of the sessions answer; no "data" is an empty list, anything but a list of
// objects fails.
QList<DeviceSession> deviceSessionsFromJson(const Json& body);

struct AppVersionInfo {
    std::optional<QString> backVersion;
    bool updateNeeded = false;
    std::optional<QString> message;

    static AppVersionInfo fromJson(const Json& body);
    bool operator==(const AppVersionInfo&) const = default;
};

// ---- Referral programme ----

struct InvitedUser {
    std::optional<QString> name;
    std::optional<QString> phoneNumber;
    bool isRegistered = true;  // false only for false or the number 0

    static InvitedUser fromJson(const Json& o);
    bool operator==(const InvitedUser&) const = default;
};

struct InvitedUsers {
    QList<InvitedUser> users;

    static InvitedUsers fromJson(const Json& body);
    bool operator==(const InvitedUsers&) const = default;
};

struct CreatedReferral {
    static CreatedReferral fromJson(const Json& body);
    bool operator==(const CreatedReferral&) const = default;
};

struct BalanceEntry {
    std::optional<QString> amount;  // as sent ("12 500")
    std::optional<QString> description;
    std::optional<QDateTime> createdAt;

    bool isBonus() const { return description && description->contains(u"bonus"); }
    double value() const;
    static BalanceEntry fromJson(const Json& o);
    bool operator==(const BalanceEntry&) const = default;
};

struct BalanceHistory {
    qint64 total = 0;
    QList<BalanceEntry> entries;  // sent under "invited_count"

    static BalanceHistory fromJson(const Json& body);
    bool operator==(const BalanceHistory&) const = default;
};

struct ReferralRewardOptions {
    qint64 balanceAmount = 0;
    bool operator==(const ReferralRewardOptions&) const = default;
};

struct ReferralReward {
    qint64 id = 0;
    std::optional<QString> friendName;
    std::optional<QString> friendTariffName;
    std::optional<QDateTime> autoResolveAt;
    std::optional<qint64> grantedAmount;
    std::optional<QDateTime> resolvedAt;
    std::optional<ReferralRewardOptions> options;

    static ReferralReward fromJson(const Json& o);
    bool operator==(const ReferralReward&) const = default;
};

struct ReferralRewards {
    qint64 thisMonthCount = 0;
    QList<ReferralReward> pending;
    QList<ReferralReward> history;

    // From "data" when it is an object, else from the top level.
    static ReferralRewards fromJson(const Json& body);
    bool operator==(const ReferralRewards&) const = default;
};

// "total_balance" of the summary; anything unreadable gives 0.
qint64 referralTotalFromJson(const Json& body);
// The "message" of an object answer.
std::optional<QString> inviteMessageFromJson(const Json& body);

// ---- SMS history ----

// The SMS used in a period: from "data", or from "data"."current_month" when "data" names no period.
struct SmsUsageSummary {
    qint64 totalSms = 0;

    static SmsUsageSummary fromJson(const Json& body);
    bool operator==(const SmsUsageSummary&) const = default;
};

// One SMS package the user obtained.
struct SmsOrder {
    qint64 price = 0;  // UZS; 0 for a free one
    qint64 smsCount = 0;
    std::optional<QDateTime> createdAt;
    std::optional<QString> source;  // "included", "combo", anything else a package alone
    std::optional<QString> tariffName;

    static SmsOrder fromJson(const Json& o);
    bool operator==(const SmsOrder&) const = default;
};

struct SmsPurchasesPage {
    QList<SmsOrder> orders;
    qint64 totalSms = 0;
    qint64 lastPage = 1;  // "last_page" inside "pagination"

    static SmsPurchasesPage fromJson(const Json& body);
    bool operator==(const SmsPurchasesPage&) const = default;
};

// One SMS the service sent for the user.
struct SentSms {
    std::optional<QString> text;
    std::optional<QString> phoneNumber;
    std::optional<QString> status;
    std::optional<QDateTime> sentAt;
    std::optional<QString> shopName;
    std::optional<QString> clientName;
    std::optional<qint64> smsLimitSpent;  // the SMS charged for it
    std::optional<QDateTime> createdAt;

    static SentSms fromJson(const Json& o);
    bool operator==(const SentSms&) const = default;
};

struct SentSmsPage {
    QList<SentSms> items;
    qint64 lastPage = 1;  // "last_page" inside "pagination"

    static SentSmsPage fromJson(const Json& body);
    bool operator==(const SentSmsPage&) const = default;
};

struct TelegramLinkToken {
    QString botUsername;
    std::optional<QString> deeplink;
    std::optional<QString> webDeeplink;

    // defaultBot when the answer names no bot.
    static TelegramLinkToken fromJson(const Json& body, const QString& defaultBot);
    bool operator==(const TelegramLinkToken&) const = default;
};

// ---- Wallet and SMS packages ----

struct SmsTariff {
    qint64 id = 0;
    std::optional<QString> name;
    qint64 price = 0;  // UZS
    qint64 smsCount = 0;

    static SmsTariff fromJson(const Json& o);
    bool operator==(const SmsTariff&) const = default;
};
// "sms_tariffs", fewest SMS first; a list of anything but objects fails.
QList<SmsTariff> smsTariffsFromJson(const Json& body);

struct SmsCountPrice {
    std::optional<qint64> tariffId;
    qint64 totalPrice = 0;

    static SmsCountPrice fromJson(const Json& body);
    bool operator==(const SmsCountPrice&) const = default;
};

// The answer to every order: a payment page to open, or none when it was settled at once.
struct PaymentLink {
    std::optional<QString> link;
    std::optional<QString> message;

    // A body that is no object has neither.
    static PaymentLink fromJson(const Json& body);
    bool operator==(const PaymentLink&) const = default;
};

struct WalletEntry {
    std::optional<QString> amount;  // as sent
    std::optional<QString> type;    // "spent" marks a charge
    std::optional<QString> featureType;
    std::optional<QString> description;
    std::optional<QDateTime> createdAt;

    // The amount with its spaces removed; 0 when unreadable.
    double value() const;
    bool isNegative() const;
    // What follows the first " - " of the description, trimmed; none when blank.
    std::optional<QString> context() const;
    static WalletEntry fromJson(const Json& o);
    bool operator==(const WalletEntry&) const = default;
};

struct WalletHistory {
    double totalWalletBalance = 0;
    QList<WalletEntry> entries;
    qint64 currentPage = 1;
    qint64 lastPage = 1;
    qint64 total = 0;

    static WalletHistory fromJson(const Json& body);
    bool operator==(const WalletHistory&) const = default;
};

struct FeatureTotal {
    std::optional<QString> featureType;
    double total = 0;
    bool operator==(const FeatureTotal&) const = default;
};

struct WalletSummary {
    double totalSpent = 0;
    QList<FeatureTotal> byFeature;

    static WalletSummary fromJson(const Json& body);
    bool operator==(const WalletSummary&) const = default;
};

// Readers shared with the payment providers' records.
namespace wire {
// A number as it is, else its text parsed as it stands (no spaces removed); 0 otherwise.
double number(const Json* v);
// true, 1 and "1" only.
bool flag(const Json* v);
// An integer, a number or boolean cut to an integer, a text as an integer or as a number cut.
std::optional<qint64> looseInt(const Json* v);
// Anything but null as text (a number in its usual form).
std::optional<QString> textForm(const Json* v);
}  // namespace wire

}  // namespace settings
