/*
 * Carries out the account, phone, shop, SMS and referral actions as free functions over the
 * provider container. A typical write checks its input, sends one request through the profile
 * repository and returns a failure as a value; on success it updates local storage or invalidates
 * the providers whose data has changed. A phone change takes several calls: saveProfile() may end
 * in needsCode, verifyPhoneCode() then stores the number, and applySavedProfile() brings the
 * session in line. Nothing is kept here between calls, but the coroutines hold the container by
 * reference, so it must outlive them.
 */
#include "features/settings/profile_controller.h"

#include "core/permissions/capabilities.h"
#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "features/settings/data/phone_format.h"
#include "features/settings/data/profile_repository.h"
#include "features/settings/settings_controller.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace settings {

namespace {

// QChar::isDigit() also accepts digits of other scripts, so the bound of 128 keeps just 0 to 9.
// "90 123-45-67" becomes "901234567".
QString digitsOf(const QString& text) {
    QString digits;
    for (QChar c : text)
        if (c.isDigit() && c.unicode() < 128) digits += c;
    return digits;
}

// Null stands for success, so a caller can pass on the result of a request in one expression.
AccountWriteOutcome outcomeOf(const ApiFailure* failure) {
    return failure ? AccountWriteOutcome{*failure} : AccountWriteOutcome{};
}

}  // namespace

// The spaces go so that the result can be compared with the bare digits isPhoneChanged() takes
// from the typed text.
QString savedPhoneOf(const std::optional<QString>& phoneNumber) {
    QString local = localPhonePart(phoneNumber);
    local.remove(u' ');
    return local;
}

// An empty field does not count as a change, and neither does other spacing: "90 123 45 67" equals
// a saved "901234567".
bool isPhoneChanged(const QString& typed, const QString& savedPhone) {
    const QString digits = digitsOf(typed);
    return !digits.isEmpty() && digits != savedPhone;
}

// Expects the local part alone: a listed two-digit prefix and seven more digits, nine in total. A
// number with the country code, such as 998901234567, does not match.
bool isUzMobile(const QString& digits) {
    static const QRegularExpression uzMobile(u"^(90|91|93|94|95|97|98|99|50|88|77|33|20)[0-9]{7}$"_s);
    return uzMobile.match(digits).hasMatch();
}

QCoro::Task<ProfileSaveOutcome> saveProfile(ProviderContainer& container, qint64 userId, QString savedPhone,
                                            ProfileDraft draft) {
    ProfileSaveOutcome outcome;
    outcome.name = draft.name.trimmed();
    const QString digits = digitsOf(draft.phone);
    // Nothing is sent for a blank name or fewer than nine digits; the outcome goes back with the
    // status it started with.
    if (outcome.name.isEmpty() || digits.size() < 9) co_return outcome;
    // The prefix is checked only for a new number, so someone whose saved number has an unlisted
    // prefix can still change the name or photo. A new number of ten or more digits passes the
    // length test above but is stopped here.
    if (isPhoneChanged(digits, savedPhone) && !isUzMobile(digits)) {
        outcome.status = ProfileSaveOutcome::Status::badPhone;
        co_return outcome;
    }
    outcome.phone = normalizePhone(digits);
    ProfileRepository& repository = container.read(profileRepositoryProvider);
    QCoro::Task<ApiResult<ProfileUpdateResult>> sending =
        repository.update(outcome.phone, userId, outcome.name, draft.photoPath);
    ApiResult<ProfileUpdateResult> answer = co_await std::move(sending);
    if (answer.isFailure()) {
        outcome.status = ProfileSaveOutcome::Status::failed;
        outcome.failure = answer.failure();
        co_return outcome;
    }
    // The session is not invalidated on this path and still shows the old values until
    // applySavedProfile() runs after the code is accepted.
    if (answer.data().requiresVerification) {
        // The name is the user's already; the phone waits for its code.
        co_await container.read(localStorageProvider).setUserName(outcome.name);
        outcome.status = ProfileSaveOutcome::Status::needsCode;
        co_return outcome;
    }
    outcome.message = answer.data().message;
    co_await applySavedProfile(container, outcome.name, outcome.phone);
    outcome.status = ProfileSaveOutcome::Status::saved;
    co_return outcome;
}

// Brings storage, and through it the session, in line with a profile the service has accepted.
QCoro::Task<void> applySavedProfile(ProviderContainer& container, QString name, QString phone) {
    LocalStorage& store = container.read(localStorageProvider);
    // Compared with what the session shows too: a verified phone is stored by the code dialog
    // before this runs, and the session must still follow it.
    const Session shown = container.read(sessionProvider);
    // Must be worked out before the writes below, after which storage would always match. If
    // verifyPhoneCode() has already stored the new phone, storage shows no difference, but the
    // session's old phone still makes this true.
    const bool differed =
        store.getUserName() != name || store.getPhoneNumber() != phone || shown.name != name || shown.phone != phone;
    co_await store.setUserName(name);
    co_await store.setPhoneNumber(phone);
    reloadUserInfo(container);
    // Comes after both writes, so a session built anew from storage finds the new name and phone.
    // An unchanged profile leaves the session alone and reloads just the user info.
    if (differed) container.invalidate(sessionProvider);
}

void reloadUserInfo(ProviderContainer& container) { container.invalidate(userInfoProvider); }

void refreshProfile(ProviderContainer& container) {
    container.invalidate(userInfoProvider);
    container.invalidate(walletHistoryProvider);
    container.invalidate(referralTotalProvider);
    container.invalidate(capabilitiesProvider);
}

// Stores the phone only once the service has accepted the code, so a wrong code changes nothing
// locally. The session is not touched here; applySavedProfile() does that.
QCoro::Task<AccountWriteOutcome> verifyPhoneCode(ProviderContainer& container, QString code, qint64 userId,
                                                 QString phone) {
    QCoro::Task<ApiResult<Unit>> sending = container.read(profileRepositoryProvider).verifyPhone(code, userId);
    const ApiResult<Unit> answer = co_await std::move(sending);
    if (answer.isFailure()) co_return outcomeOf(&answer.failure());
    co_await container.read(localStorageProvider).setPhoneNumber(phone);
    co_return AccountWriteOutcome{};
}

// A new code is requested by sending the phone update again, without a name or photo. Only failure
// matters; the rest of the answer is ignored.
QCoro::Task<AccountWriteOutcome> resendPhoneCode(ProviderContainer& container, QString phone, qint64 userId) {
    QCoro::Task<ApiResult<ProfileUpdateResult>> sending =
        container.read(profileRepositoryProvider).update(phone, userId);
    const ApiResult<ProfileUpdateResult> answer = co_await std::move(sending);
    co_return outcomeOf(answer.isFailure() ? &answer.failure() : nullptr);
}

QCoro::Task<AccountWriteOutcome> leaveShopAndMove(ProviderContainer& container, UserShop shop, QList<UserShop> shops) {
    QCoro::Task<ApiResult<Unit>> leaving = container.read(profileRepositoryProvider).leaveShop(shop.id);
    const ApiResult<Unit> answer = co_await std::move(leaving);
    if (answer.isFailure()) co_return outcomeOf(&answer.failure());
    // The list was taken before leaving, so it may still hold the shop just left. The first other
    // one is picked: with ids 4, 7 and 9, leaving 4 selects 7 and leaving 7 selects 4.
    const auto next = std::find_if(shops.cbegin(), shops.cend(), [&](const UserShop& s) { return s.id != shop.id; });
    // With no other shop the selection stays as it is, and only the shop list is reloaded.
    if (next != shops.cend()) co_await container.notifier(selectedShopProvider).select(*next);
    container.invalidate(userShopsProvider);
    co_return AccountWriteOutcome{};
}

QCoro::Task<AccountWriteOutcome> deleteOwnAccount(ProviderContainer& container, std::function<void()> announce) {
    const qint64 userId = container.read(sessionProvider).id;
    QCoro::Task<ApiResult<Unit>> deleting = container.read(profileRepositoryProvider).deleteUser(userId);
    const ApiResult<Unit> answer = co_await std::move(deleting);
    if (answer.isFailure()) co_return outcomeOf(&answer.failure());
    // Runs after the service has confirmed the deletion but before logout, while the session still
    // exists. On failure neither happens and the user stays signed in.
    if (announce) announce();
    co_await container.notifier(sessionProvider).logout();
    co_return AccountWriteOutcome{};
}

QCoro::Task<ApiResult<SmsCountPrice>> priceSmsCount(ProviderContainer& container, qint64 count) {
    QCoro::Task<ApiResult<SmsCountPrice>> asking = container.read(profileRepositoryProvider).getSmsCountPrice(count);
    co_return co_await std::move(asking);
}

// Returns the payment link or the failure and reloads nothing itself; reloadAfterSmsPurchase() is
// the separate step for that.
QCoro::Task<ApiResult<PaymentLink>> orderSms(ProviderContainer& container, QString paysys, std::optional<qint64> count,
                                             qint64 packageId) {
    const qint64 userId = container.read(sessionProvider).id;
    QCoro::Task<ApiResult<PaymentLink>> ordering =
        container.read(profileRepositoryProvider).buySmsTariffOrder(paysys, count, packageId, userId);
    co_return co_await std::move(ordering);
}

void reloadAfterSmsPurchase(ProviderContainer& container) {
    // The referral balance may have paid for it.
    container.invalidate(balanceHistoryProvider);
    container.invalidate(walletHistoryProvider);
    container.invalidate(capabilitiesProvider);
}

// Drops only what the change can have affected. A granted reward reloads the capabilities, balance
// history, referral total and rewards, but not the invited users; the paid users are reloaded for
// "everything" alone.
void reloadReferrals(ProviderContainer& container, ReferralChange change) {
    const bool all = change == ReferralChange::everything;
    const bool granted = change == ReferralChange::rewardGranted;
    // The own code lives in the owner's status the capabilities carry.
    if (all || granted || change == ReferralChange::codeCreated) container.invalidate(capabilitiesProvider);
    if (all || granted) {
        container.invalidate(balanceHistoryProvider);
        container.invalidate(referralTotalProvider);
    }
    if (all || granted || change == ReferralChange::rewardAsked) container.invalidate(referralRewardsProvider);
    if (all || change == ReferralChange::friendInvited) container.invalidate(invitedUsersProvider);
    if (all) container.invalidate(paidUsersProvider);
}

QCoro::Task<ReferralCodeOutcome> createReferralCode(ProviderContainer& container, QString typed) {
    ReferralCodeOutcome outcome;
    // The code is put into its final form before the length check, so " abc123 " counts as the six
    // characters "ABC123". The outcome carries this form even when it is too short and nothing is
    // sent.
    outcome.code = typed.trimmed().toUpper();
    if (outcome.code.size() < 6) co_return outcome;
    const qint64 userId = container.read(sessionProvider).id;
    QCoro::Task<ApiResult<CreatedReferral>> creating =
        container.read(profileRepositoryProvider).createUserReferral(outcome.code, userId);
    const ApiResult<CreatedReferral> answer = co_await std::move(creating);
    if (answer.isFailure()) {
        outcome.status = ReferralCodeOutcome::Status::failed;
        outcome.failure = answer.failure();
        co_return outcome;
    }
    outcome.status = ReferralCodeOutcome::Status::created;
    reloadReferrals(container, ReferralChange::codeCreated);
    co_return outcome;
}

QCoro::Task<InviteOutcome> inviteFriend(ProviderContainer& container, QString typedPhone) {
    InviteOutcome outcome;
    const QString digits = digitsOf(typedPhone);
    // Exactly nine digits, so "90 123 45 67" is sent and "+998 90 123 45 67", with twelve, is not.
    // The prefix is not checked here.
    if (digits.size() != 9) co_return outcome;
    QCoro::Task<ApiResult<std::optional<QString>>> sending =
        container.read(profileRepositoryProvider).sendInviteLink(digits);
    const ApiResult<std::optional<QString>> answer = co_await std::move(sending);
    if (answer.isFailure()) {
        outcome.status = InviteOutcome::Status::failed;
        outcome.failure = answer.failure();
        co_return outcome;
    }
    outcome.status = InviteOutcome::Status::sent;
    // An empty text from the service is treated like none, so a message that is set has something
    // to show.
    if (answer.data() && !answer.data()->isEmpty()) outcome.message = answer.data();
    reloadReferrals(container, ReferralChange::friendInvited);
    co_return outcome;
}

QCoro::Task<AccountWriteOutcome> chooseReward(ProviderContainer& container, QString choice, qint64 rewardId) {
    QCoro::Task<ApiResult<Unit>> choosing =
        container.read(profileRepositoryProvider).chooseReferralReward(choice, rewardId);
    const ApiResult<Unit> answer = co_await std::move(choosing);
    // Asked again whatever the answer: a reward resolved meanwhile leaves the list.
    if (answer.isFailure()) {
        reloadReferrals(container, ReferralChange::rewardAsked);
        co_return outcomeOf(&answer.failure());
    }
    // Reloads the rewards as the failure path does, and also the balance, total and capabilities,
    // which a granted reward can change.
    reloadReferrals(container, ReferralChange::rewardGranted);
    co_return AccountWriteOutcome{};
}

}  // namespace settings
