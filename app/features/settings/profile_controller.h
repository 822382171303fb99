#pragma once
// The account's own writes: the profile form's save and what follows it, the phone's one-time
// code, leaving a business, deleting the account, the SMS purchase's order, and the referral
// programme's code, invitation and reward choice. Each gives a typed outcome; the screens only
// show it.
#include "core/network/api_result.h"
#include "core/shop/shop_models.h"
#include "features/settings/data/profile_models.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ProviderContainer;

namespace settings {

// A write that brings nothing back but its failure.
struct AccountWriteOutcome {
    std::optional<ApiFailure> failure;
    bool succeeded() const { return !failure; }
};

// The nine local digits of the number the service holds (spaces removed).
QString savedPhoneOf(const std::optional<QString>& phoneNumber);
// Typed digits that are there and differ from the saved ones; an emptied field is no change.
bool isPhoneChanged(const QString& typed, const QString& savedPhone);
// A nine-digit Uzbek mobile number without the country code.
bool isUzMobile(const QString& digits);

// What the form holds when saved; the photo when the save came from the photo button.
struct ProfileDraft {
    QString name;   // as typed
    QString phone;  // as typed (digits are taken out of it)
    std::optional<QString> photoPath;
};

struct ProfileSaveOutcome {
    enum class Status {
        incomplete,  // no name, or fewer than nine digits: nothing sent
        badPhone,    // a changed number that is no Uzbek mobile: nothing sent
        failed,      // the service refused
        saved,       // stored and applied
        needsCode,   // the new number waits for its code; the name is stored already
    };
    Status status = Status::incomplete;
    std::optional<ApiFailure> failure;
    std::optional<QString> message;  // saved: the service's own words, if any
    QString name;                    // trimmed, as sent
    QString phone;                   // normalised, as sent
};

// savedPhone: savedPhoneOf the loaded user info.
QCoro::Task<ProfileSaveOutcome> saveProfile(ProviderContainer& container, qint64 userId, QString savedPhone,
                                            ProfileDraft draft);
// Stores the name and phone, reloads the user info, and re-reads the session only when a stored
// or shown value differed.
QCoro::Task<void> applySavedProfile(ProviderContainer& container, QString name, QString phone);
// The profile's refresh: user info, wallet history, referral total, capabilities.
void refreshProfile(ProviderContainer& container);
void reloadUserInfo(ProviderContainer& container);

// On success the phone is stored exactly as given.
QCoro::Task<AccountWriteOutcome> verifyPhoneCode(ProviderContainer& container, QString code, qint64 userId,
                                                 QString phone);
// Has the service send the code once more.
QCoro::Task<AccountWriteOutcome> resendPhoneCode(ProviderContainer& container, QString phone, qint64 userId);

// On success the first other shop of shops is selected (none when there is none) and the shops
// reload.
QCoro::Task<AccountWriteOutcome> leaveShopAndMove(ProviderContainer& container, UserShop shop, QList<UserShop> shops);
// Deletes the signed-in user; on success announce runs, then the session ends.
QCoro::Task<AccountWriteOutcome> deleteOwnAccount(ProviderContainer& container, std::function<void()> announce);

// The SMS purchase: the price of a count, the order (no count: a package), and what a paid
// order changes.
QCoro::Task<ApiResult<SmsCountPrice>> priceSmsCount(ProviderContainer& container, qint64 count);
QCoro::Task<ApiResult<PaymentLink>> orderSms(ProviderContainer& container, QString paysys, std::optional<qint64> count,
                                             qint64 packageId);
void reloadAfterSmsPurchase(ProviderContainer& container);

// What the referral programme's loaders reload after: every writer and the section's refresh
// name their change through reloadReferrals, which is the one list of what each change touches.
enum class ReferralChange {
    codeCreated,    // the owner's status carries the new code
    friendInvited,  // the invited users
    rewardAsked,    // a choice was sent, whatever came of it: the pending rewards
    rewardGranted,  // the balance, its history and the capabilities besides
    everything,     // the section's refresh
};
void reloadReferrals(ProviderContainer& container, ReferralChange change);

struct ReferralCodeOutcome {
    enum class Status {
        tooShort,  // fewer than six characters: nothing sent
        failed,    // the service refused
        created,
    };
    Status status = Status::tooShort;
    std::optional<ApiFailure> failure;
    QString code;  // trimmed and upper-cased, as sent
};
// The signed-in user's own code, from what was typed.
QCoro::Task<ReferralCodeOutcome> createReferralCode(ProviderContainer& container, QString typed);

struct InviteOutcome {
    enum class Status {
        incomplete,  // not nine digits: nothing sent
        failed,      // the service refused
        sent,
    };
    Status status = Status::incomplete;
    std::optional<ApiFailure> failure;
    std::optional<QString> message;  // sent: the service's own words, if any
};
// Invites the friend at the nine local digits typed (anything else typed is dropped).
QCoro::Task<InviteOutcome> inviteFriend(ProviderContainer& container, QString typedPhone);

// Takes a pending reward as the choice says; the rewards reload whatever the answer.
QCoro::Task<AccountWriteOutcome> chooseReward(ProviderContainer& container, QString choice, qint64 rewardId);

}  // namespace settings
