/*
 * Each coroutine here turns its arguments into a path, plus a query or a JSON body where one is
 * needed, wraps the request in a lambda and awaits the ApiClient with that lambda and a parser.
 * The parser makes the typed value from the JSON answer, and the caller receives it, or the
 * failure, as an ApiResult. The repository keeps only a reference to the ApiClient, which must
 * outlive it. Arguments come by value, so they live in the coroutine frame and stay valid across
 * the suspension, whatever happens to the caller's own copies.
 */
#include "features/sms_mailings/data/sms_mailings_repository.h"

#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "features/mailings_common/data/mailing_common_repository.h"

#include <QtCore/QUrl>

#include <stdexcept>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace mailings {

namespace {
// The leading slash belongs to rest: for shop 3, "/send-batch" gives
// api/mobile/shops/3/sms-mailings/send-batch, and an empty rest gives the collection itself.
QString smsShopPath(qint64 shopId, QStringView rest) { return mailingChannelPath(shopId, u"sms-mailings", rest); }
// Ends in a slash because a bare number is appended. That number is a shop id for listing and
// creating but a template id for updating and deleting; both are qint64, so the compiler will not
// notice a mix-up.
const QString smsUserTemplatesPath = u"api/mobile/sms-templates/user/"_s;

qint64 smsSentMailingId(const Json& body) {
    // An answer without the id would let the dialog report a send it cannot show.
    if (const std::optional<qint64> id = smsMailingIdOf(body)) return *id;
    throw std::runtime_error("no mailing id in the answer");
}
// Binds the key that holds the entries to the parser of one entry, which gives getHistory a plain
// function to pass on as its parser.
MailingPage<SmsMailingJob> smsJobsPage(const Json& body) {
    return MailingPage<SmsMailingJob>::parse(body, "sms_jobs", &SmsMailingJob::fromJson);
}
MailingPage<SmsMailing> smsMailingsPage(const Json& body) {
    return MailingPage<SmsMailing>::parse(body, "sms_mailings", &SmsMailing::fromJson);
}
}  // namespace

QCoro::Task<ApiResult<qint64>> SmsMailingsRepository::sendBatch(BatchMailingPayload payload, qint64 shopId) {
    const QString path = smsShopPath(shopId, u"/send-batch");
    const Json body = payload.toJson();
    // Path and body are captured by copy, so the lambda owns what it sends and does not depend on
    // when or on which thread it is called.
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<qint64> result = co_await api_.call(call, &smsSentMailingId);
    co_return result;
}

QCoro::Task<ApiResult<MailingPage<SmsMailingJob>>> SmsMailingsRepository::getHistory(int page, qint64 shopId,
                                                                                     std::optional<QString> status) {
    const QString path = smsShopPath(shopId, u"");
    // Moving status is fine because the coroutine owns its copy and does not read it again. Page 2
    // without a status gives page=2, per_page=20, source=all.
    const Query query = mailingPageQuery(page, smsMailingsPerPage, std::move(status), {{u"source"_s, u"all"_s}});
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<MailingPage<SmsMailingJob>> result = co_await api_.callOffThread(call, &smsJobsPage);
    co_return result;
}

QCoro::Task<ApiResult<MailingPage<SmsMailing>>> SmsMailingsRepository::getMailings(int page, qint64 shopId) {
    const QString path = smsShopPath(shopId, u"/actions");
    const Query query = mailingPageQuery(page, smsMailingsPerPage);
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<MailingPage<SmsMailing>> result = co_await api_.callOffThread(call, &smsMailingsPage);
    co_return result;
}

QCoro::Task<ApiResult<SmsMailingStatistics>> SmsMailingsRepository::getStatistics(qint64 shopId) {
    const QString path = smsShopPath(shopId, u"/statistics");
    auto call = [path](RequestClient& c) { return c.get(path); };
    // Uses fromAnswer, not fromJson, because the numbers may be wrapped in a "statistics" object.
    ApiResult<SmsMailingStatistics> result = co_await api_.call(call, &SmsMailingStatistics::fromAnswer);
    co_return result;
}

QCoro::Task<ApiResult<SmsMailingDetail>> SmsMailingsRepository::getMailing(qint64 mailingId, qint64 shopId) {
    const QString path = smsShopPath(shopId, u"/"_s + QString::number(mailingId));
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<SmsMailingDetail> result = co_await api_.call(call, &SmsMailingDetail::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<Unit>> SmsMailingsRepository::cancelMailing(qint64 mailingId, qint64 shopId) {
    const QString path = smsShopPath(shopId, u"/"_s + QString::number(mailingId) + u"/cancel"_s);
    // The post carries no body; the mailing to cancel is named by the path alone.
    auto call = [path](RequestClient& c) { return c.post(path); };
    ApiResult<Unit> result = co_await api_.call(call, &mailingIgnoredAnswer);
    co_return result;
}

QCoro::Task<ApiResult<QList<SmsTemplate>>> SmsMailingsRepository::getTemplates(qint64 shopId) {
    const QString path = u"api/mobile/shops/"_s + QString::number(shopId) + u"/sms-templates/mailings"_s;
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<QList<SmsTemplate>> result = co_await api_.callOffThread(call, &smsTemplatesFromJson);
    co_return result;
}

QCoro::Task<ApiResult<QList<SmsTemplate>>> SmsMailingsRepository::listUserTemplates(qint64 shopId) {
    const QString path = smsUserTemplatesPath + QString::number(shopId);
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<QList<SmsTemplate>> result = co_await api_.callOffThread(call, &smsTemplatesFromJson);
    co_return result;
}

QCoro::Task<ApiResult<SmsTemplate>> SmsMailingsRepository::createTemplate(SmsTemplateUpsertPayload payload,
                                                                          qint64 shopId) {
    const QString path = smsUserTemplatesPath + QString::number(shopId);
    const Json body = payload.toJson();
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<SmsTemplate> result = co_await api_.call(call, &smsTemplateFromAnswer);
    co_return result;
}

QCoro::Task<ApiResult<SmsTemplate>> SmsMailingsRepository::updateTemplate(SmsTemplateUpsertPayload payload,
                                                                          qint64 templateId) {
    // The id after the prefix is the template's here, while createTemplate puts the shop's id in
    // the same place.
    const QString path = smsUserTemplatesPath + QString::number(templateId);
    const Json body = payload.toJson();
    auto call = [path, body](RequestClient& c) { return c.put(path, body); };
    ApiResult<SmsTemplate> result = co_await api_.call(call, &smsTemplateFromAnswer);
    co_return result;
}

QCoro::Task<ApiResult<Unit>> SmsMailingsRepository::deleteTemplate(qint64 templateId) {
    const QString path = smsUserTemplatesPath + QString::number(templateId);
    auto call = [path](RequestClient& c) { return c.del(path); };
    ApiResult<Unit> result = co_await api_.call(call, &mailingIgnoredAnswer);
    co_return result;
}

// The type is free text, unlike the numeric ids in the other paths, so it has to be encoded first:
// "debt reminder" becomes debt%20reminder.
QCoro::Task<ApiResult<QList<SmsTemplateVariable>>> SmsMailingsRepository::getVariables(QString templateType) {
    // One path segment, whatever the type holds.
    const QString path = u"api/mobile/sms-templates/variables/"_s + pathSegment(templateType);
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<QList<SmsTemplateVariable>> result = co_await api_.call(call, &smsTemplateVariablesFromJson);
    co_return result;
}

}  // namespace mailings
