/*
 * Sends the signed-in user's account, settings, referral, SMS and wallet operations to the service
 * and turns the answers into typed results. A method builds its path, query or body in locals,
 * wraps the request in a lambda over RequestClient, and awaits api_.call with that lambda and a
 * parser. Reads pass a model parser, while plain writes pass a function that drops the body, so
 * only the request's own outcome counts. The setting writes share one private PATCH helper.
 * Between calls the class holds just a reference to the ApiClient, which must outlive it and its
 * running tasks, and the fallback bot name.
 */
#include "features/settings/data/profile_repository.h"

#include "core/network/api_client.h"
#include "core/network/parse_error.h"
#include "core/network/request_types.h"
#include "core/uploads/upload_repository.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace settings {

namespace {
// Whatever a write answers, a success is a success.
Unit ignored(const Json&) { return {}; }
}  // namespace

QCoro::Task<ApiResult<UserInfo>> ProfileRepository::getUserInfo() {
    // The lambda is a named local, so it lives in the coroutine frame until the awaited call is
    // done.
    auto call = [](RequestClient& c) { return c.get(u"api/mobile/users/info"_s); };
    co_return co_await api_.call(call, &UserInfo::fromJson);
}

QCoro::Task<ApiResult<UserSettings>> ProfileRepository::getUserSettings() {
    auto call = [](RequestClient& c) { return c.get(u"api/mobile/user-settings"_s); };
    co_return co_await api_.call(call, &UserSettings::fromJson);
}

// Parameters come by value because a coroutine may outlive the caller's arguments; a reference to
// a temporary could dangle after the first suspension.
QCoro::Task<ApiResult<ProfileUpdateResult>> ProfileRepository::update(QString phone, qint64 userId,
                                                                      std::optional<QString> name,
                                                                      std::optional<QString> imagePath) {
    // The photo is checked before the form is built, so an unreadable file ends the call with that
    // failure and no request goes out. With no photo the check is skipped.
    if (imagePath)
        if (std::optional<ApiFailure> failure = unreadableFileFailure(*imagePath)) co_return *failure;
    const QString path = u"api/mobile/users/"_s + QString::number(userId);
    MultipartForm form;
    // Trimming only decides whether the part is added: " Ali " goes out with its spaces, while "
    // " adds no name part at all.
    if (name && !name->trimmed().isEmpty()) form.add(u"name"_s, *name);
    form.add(u"phone_number"_s, phone);
    // The multipart form travels as a POST and names PUT in this field, so the verb in the request
    // and the one in the form differ on purpose.
    form.add(u"_method"_s, u"PUT"_s);
    // The part carries only the last piece of the path as its file name, so the local folders are
    // not sent.
    if (imagePath) form.addFilePath(u"image"_s, *imagePath, fileNameOf(*imagePath));
    auto call = [path, form](RequestClient& c) { return c.post(path, form); };
    co_return co_await api_.call(call, &ProfileUpdateResult::fromJson);
}

QCoro::Task<ApiResult<Unit>> ProfileRepository::verifyPhone(QString otp, qint64 userId) {
    const QString path = u"api/mobile/users/"_s + QString::number(userId) + u"/verify-phone"_s;
    // The code goes as text, which keeps leading zeros: "0000" stays four characters, where a
    // number would shrink to 0.
    const Json body{{"otp", otp.toStdString()}};
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    co_return co_await api_.call(call, &ignored);
}

QCoro::Task<ApiResult<Unit>> ProfileRepository::leaveShop(qint64 shopId) {
    const Json body{{"shop_id", shopId}};
    auto call = [body](RequestClient& c) { return c.post(u"api/mobile/seller/leave-shop"_s, body); };
    co_return co_await api_.call(call, &ignored);
}

QCoro::Task<ApiResult<Unit>> ProfileRepository::deleteUser(qint64 userId) {
    const QString path = u"api/mobile/users/"_s + QString::number(userId) + u"/delete"_s;
    auto call = [path](RequestClient& c) { return c.del(path); };
    co_return co_await api_.call(call, &ignored);
}

// Path and body are chosen separately: slugs use hyphens and body keys use underscores, as in
// show-kassa-tab and show_kassa_tab, so a new setting needs both spellings.
QCoro::Task<ApiResult<Unit>> ProfileRepository::patchSetting(QString slug, Json body) {
    const QString path = u"api/mobile/user-settings/"_s + slug;
    auto call = [path, body](RequestClient& c) { return c.patch(path, body); };
    co_return co_await api_.call(call, &ignored);
}

// Not a coroutine itself: it hands back the task of patchSetting, whose by-value parameters own
// the slug and body, so nothing points into this function after it returns.
QCoro::Task<ApiResult<Unit>> ProfileRepository::updateNotificationEnabled(bool enabled) {
    return patchSetting(u"notification-enabled"_s, Json{{"notification_enabled", enabled}});
}

// The time is passed on as given, for example "21:30", with no check of its format here.
QCoro::Task<ApiResult<Unit>> ProfileRepository::updateDailyReminderTime(QString time) {
    return patchSetting(u"daily-reminder-time"_s, Json{{"daily_reminder_time", time.toStdString()}});
}

QCoro::Task<ApiResult<Unit>> ProfileRepository::updateMorningGreetingTime(QString time) {
    return patchSetting(u"morning-greeting-time"_s, Json{{"morning_greeting_time", time.toStdString()}});
}

QCoro::Task<ApiResult<Unit>> ProfileRepository::updateShowKassaTab(bool show) {
    return patchSetting(u"show-kassa-tab"_s, Json{{"show_kassa_tab", show}});
}

QCoro::Task<ApiResult<Unit>> ProfileRepository::updateShowMahsulotTab(bool show) {
    return patchSetting(u"show-mahsulot-tab"_s, Json{{"show_mahsulot_tab", show}});
}

QCoro::Task<ApiResult<QList<DeviceSession>>> ProfileRepository::getSessions() {
    auto call = [](RequestClient& c) { return c.get(u"api/mobile/sessions"_s); };
    co_return co_await api_.call(call, &deviceSessionsFromJson);
}

// The id is the only difference from the path of deleteAllSessions, so losing it would address the
// whole list.
QCoro::Task<ApiResult<Unit>> ProfileRepository::deleteSession(qint64 id) {
    const QString path = u"api/mobile/sessions/"_s + QString::number(id);
    auto call = [path](RequestClient& c) { return c.del(path); };
    co_return co_await api_.call(call, &ignored);
}

QCoro::Task<ApiResult<Unit>> ProfileRepository::deleteAllSessions() {
    auto call = [](RequestClient& c) { return c.del(u"api/mobile/sessions"_s); };
    co_return co_await api_.call(call, &ignored);
}

QCoro::Task<ApiResult<Unit>> ProfileRepository::changePassword(QString oldPassword, QString password,
                                                               QString confirmation, qint64 userId) {
    const QString path = u"api/mobile/users/"_s + QString::number(userId) + u"/change_password"_s;
    // Keys are assigned one by one to an empty object because Json keeps insertion order; the test
    // compares the body as text, with the old password last.
    Json body = Json::object();
    body["password"] = password.toStdString();
    body["password_confirmation"] = confirmation.toStdString();
    body["old_password"] = oldPassword.toStdString();
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    co_return co_await api_.call(call, &ignored);
}

QCoro::Task<ApiResult<Unit>> ProfileRepository::changePasswordSeller(QString password, qint64 userId) {
    // This route spells change-password with a hyphen and sits under seller, while the owner's
    // uses an underscore under users.
    const QString path = u"api/mobile/seller/"_s + QString::number(userId) + u"/change-password"_s;
    const Json body{{"password", password.toStdString()}};
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    co_return co_await api_.call(call, &ignored);
}

QCoro::Task<ApiResult<AppVersionInfo>> ProfileRepository::getAppVersion() {
    // The version is taken from RequestClient's constant, not written again here, so this body
    // follows any change to that constant.
    const Json body{{"version", RequestClient::appVersionHeader}};
    auto call = [body](RequestClient& c) { return c.post(u"api/mobile/version"_s, body); };
    co_return co_await api_.call(call, &AppVersionInfo::fromJson);
}

QCoro::Task<ApiResult<std::optional<QString>>> ProfileRepository::sendInviteLink(QString phone) {
    // The prefix is added unconditionally: "901234567" becomes "+998901234567", and a number that
    // already has it would get it twice.
    const Json body{{"phone_number", (u"+998"_s + phone).toStdString()}};
    auto call = [body](RequestClient& c) { return c.post(u"api/mobile/users/send-ivite-link"_s, body); };
    // A success may hold no message: an answer of [] gives nullopt, which callers must tell apart
    // from a failure.
    co_return co_await api_.call(call, &inviteMessageFromJson);
}

QCoro::Task<ApiResult<InvitedUsers>> ProfileRepository::getInvitedUsers() {
    auto call = [](RequestClient& c) { return c.get(u"api/mobile/users/invited-users"_s); };
    co_return co_await api_.call(call, &InvitedUsers::fromJson);
}

QCoro::Task<ApiResult<CreatedReferral>> ProfileRepository::createUserReferral(QString referalCode, qint64 userId) {
    Json body = Json::object();
    body["referal_code"] = referalCode.toStdString();
    body["user_id"] = userId;
    auto call = [body](RequestClient& c) { return c.post(u"api/mobile/users/create-referal"_s, body); };
    co_return co_await api_.call(call, &CreatedReferral::fromJson);
}

QCoro::Task<ApiResult<InvitedUsers>> ProfileRepository::getPaidUsers() {
    auto call = [](RequestClient& c) { return c.get(u"api/mobile/users/paid-invited-users"_s); };
    // Same parser as getInvitedUsers, so a change to that model's reading affects both lists.
    co_return co_await api_.call(call, &InvitedUsers::fromJson);
}

QCoro::Task<ApiResult<BalanceHistory>> ProfileRepository::getBalanceHistory() {
    auto call = [](RequestClient& c) { return c.get(u"api/mobile/users/balance-history"_s); };
    co_return co_await api_.call(call, &BalanceHistory::fromJson);
}

QCoro::Task<ApiResult<ReferralRewards>> ProfileRepository::getReferralRewards() {
    auto call = [](RequestClient& c) { return c.get(u"api/mobile/users/referral-rewards"_s); };
    ApiResult<ReferralRewards> result = co_await api_.call(call, &ReferralRewards::fromJson);
    // The failure is read only after isFailure, and only these two statuses turn into empty
    // rewards. A 500, for instance, is returned as it came, so a caller can still tell an outage
    // from a service that has no rewards.
    if (result.isFailure() && (result.failure().statusCode == 404 || result.failure().statusCode == 405))
        co_return ReferralRewards{};
    co_return result;
}

QCoro::Task<ApiResult<qint64>> ProfileRepository::getReferralTotal() {
    RequestOptions once;
    // Reads are otherwise tried again after a transient failure such as a 502; turning that off
    // lets the caller reach its fallback at once.
    once.retry = false;
    // The empty braces stand for no query, needed only to reach the options argument behind it.
    auto call = [once](RequestClient& c) { return c.get(u"api/mobile/users/balance-summary"_s, {}, once); };
    co_return co_await api_.call(call, &referralTotalFromJson);
}

QCoro::Task<ApiResult<Unit>> ProfileRepository::chooseReferralReward(QString choice, qint64 rewardId) {
    const QString path = u"api/mobile/users/referral-rewards/"_s + QString::number(rewardId) + u"/choose"_s;
    const Json body{{"choice", choice.toStdString()}};
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    co_return co_await api_.call(call, &ignored);
}

QCoro::Task<ApiResult<SmsPurchasesPage>> ProfileRepository::getSmsPurchases(int page, QString period) {
    // Query values are text, so numbers are converted first. The page size is repeated in
    // getMySmsHistory, and both must change together to keep the 20 a page the header promises.
    const Query query{{u"page"_s, QString::number(page)}, {u"per_page"_s, u"20"_s}, {u"period"_s, period}};
    auto call = [query](RequestClient& c) { return c.get(u"api/mobile/sms/purchase-history"_s, query); };
    co_return co_await api_.call(call, &SmsPurchasesPage::fromJson);
}

QCoro::Task<ApiResult<SentSmsPage>> ProfileRepository::getMySmsHistory(int page) {
    const Query query{{u"page"_s, QString::number(page)}, {u"per_page"_s, u"20"_s}};
    auto call = [query](RequestClient& c) { return c.get(u"api/mobile/users/my-sms-history"_s, query); };
    co_return co_await api_.call(call, &SentSmsPage::fromJson);
}

QCoro::Task<ApiResult<SmsUsageSummary>> ProfileRepository::getMySmsUsageSummary(QString period) {
    const Query query{{u"period"_s, period}};
    auto call = [query](RequestClient& c) { return c.get(u"api/mobile/users/my-sms-usage-summary"_s, query); };
    co_return co_await api_.call(call, &SmsUsageSummary::fromJson);
}

QCoro::Task<ApiResult<TelegramLinkToken>> ProfileRepository::getTelegramLinkToken() {
    // The parser needs a second argument, so a lambda stands in for the plain function pointer. It
    // copies the bot name, and so does not reach back into the repository while the answer is
    // awaited.
    auto parse = [bot = defaultBot_](const Json& body) { return TelegramLinkToken::fromJson(body, bot); };
    auto call = [](RequestClient& c) { return c.post(u"api/mobile/owner/telegram-link-token"_s); };
    co_return co_await api_.call(call, parse);
}

QCoro::Task<ApiResult<QList<SmsTariff>>> ProfileRepository::getSmsTariffs() {
    auto call = [](RequestClient& c) { return c.get(u"api/mobile/sms/get-tariffs"_s); };
    co_return co_await api_.call(call, &smsTariffsFromJson);
}

QCoro::Task<ApiResult<SmsCountPrice>> ProfileRepository::getSmsCountPrice(qint64 selectedSmsCount) {
    const Json body{{"selected_sms_count", selectedSmsCount}};
    auto call = [body](RequestClient& c) { return c.post(u"api/mobile/sms/get-sms/by-count"_s, body); };
    co_return co_await api_.call(call, &SmsCountPrice::fromJson);
}

QCoro::Task<ApiResult<PaymentLink>> ProfileRepository::buySmsTariffOrder(QString paysys,
                                                                         std::optional<qint64> selectedSmsCount,
                                                                         qint64 smsTariffId, qint64 userId) {
    Json body = Json::object();
    body["user_id"] = userId;
    body["sms_tariff_id"] = smsTariffId;
    body["paysys"] = paysys.toStdString();
    // Both branches are wrapped in Json because the conditional operator needs one common type.
    // The key is present either way: 250 goes as 250, no count as null.
    body["selected_sms_count"] = selectedSmsCount ? Json(*selectedSmsCount) : Json(nullptr);
    auto call = [body](RequestClient& c) { return c.post(u"api/mobile/sms/store-order"_s, body); };
    co_return co_await api_.call(call, &PaymentLink::fromJson);
}

QCoro::Task<ApiResult<WalletHistory>> ProfileRepository::getWalletBalanceHistory(std::optional<int> page) {
    Query query;
    // Without a page the query stays empty and no page parameter is sent; page 3 gives page=3.
    if (page) query.push_back({u"page"_s, QString::number(*page)});
    auto call = [query](RequestClient& c) { return c.get(u"api/mobile/users/wallet-balance-history"_s, query); };
    co_return co_await api_.call(call, &WalletHistory::fromJson);
}

QCoro::Task<ApiResult<WalletSummary>> ProfileRepository::getWalletBalanceSummary(QString period) {
    const Query query{{u"period"_s, period}};
    auto call = [query](RequestClient& c) { return c.get(u"api/mobile/users/wallet-balance-summary"_s, query); };
    co_return co_await api_.call(call, &WalletSummary::fromJson);
}

QCoro::Task<ApiResult<PaymentLink>> ProfileRepository::topUpBalance(qint64 amount, QString paysys, qint64 userId) {
    Json body = Json::object();
    body["user_id"] = userId;
    body["amount"] = amount;
    body["paysys"] = paysys.toStdString();
    auto call = [body](RequestClient& c) { return c.post(u"api/mobile/wallet-orders/store"_s, body); };
    // Success does not promise a link: an answer of [] parses to an empty PaymentLink, so callers
    // must look at its optional link.
    co_return co_await api_.call(call, &PaymentLink::fromJson);
}

}  // namespace settings
