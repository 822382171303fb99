/*
 * Talks to the shop endpoints for Telegram mailings, templates, direct client messages and
 * invites. Each repository method builds a path under the shop, wraps one GET or POST in a lambda,
 * and awaits api_ with a reader that turns the JSON answer into the method's result type. The list
 * methods go through callOffThread, the rest through call. The methods touch no member except
 * api_, so no call order is enforced here.
 */
#include "features/telegram_mailings/data/telegram_mailings_repository.h"

#include "core/network/api_client.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace mailings {
namespace {
// rest must bring its own leading slash, since none is added between it and the id.
QString tgShopPath(qint64 shopId, const QString& rest) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + rest;
}
// Shop 7, client 42 and "/telegram-invite" give "api/mobile/shops/7/clients/42/telegram-invite".
QString tgClientPath(qint64 shopId, qint64 clientId, QStringView rest) {
    return tgShopPath(shopId, u"/clients/"_s + QString::number(clientId) + rest.toString());
}
// Returns a reference into o, or to one shared null value when o is not an object or lacks the
// key, so lookups can be chained without checks. The caller must keep o alive while using the
// result; don't pass a temporary and hold on to the reference.
const Json& tgEntry(const Json& o, const char* key) {
    static const Json none;
    if (!o.is_object()) return none;
    const auto it = o.find(key);
    return it == o.end() ? none : *it;
}
// An absent, null or array "data" becomes {}, so callers can rely on getting an object but can't
// tell a missing one from an empty one.
Json tgObjectUnderData(const Json& body) {
    const Json& data = tgEntry(body, "data");
    return data.is_object() ? data : Json::object();
}
// The created mailing is read from "telegram_mailing", not from "data" as in the list answers.
TelegramMailing tgSentMailing(const Json& body) { return TelegramMailing::fromJson(tgEntry(body, "telegram_mailing")); }
MailingPage<TelegramMailing> tgMailingsPage(const Json& body) {
    return MailingPage<TelegramMailing>::parse(body, "data", &TelegramMailing::fromJson);
}
template <class T>
QList<T> tgDataList(const Json& body) {
    // The entries are pointers, so each one is converted to a T by value here, while body is still
    // alive.
    QList<T> out;
    for (const Json* entry : mailingPageEntries(body, "data")) out.append(T::fromJson(*entry));
    return out;
}
QList<TelegramTemplateModel> tgTemplates(const Json& body) { return tgDataList<TelegramTemplateModel>(body); }
QList<EligibleClient> tgClients(const Json& body) { return tgDataList<EligibleClient>(body); }
// A missing preview comes out as an empty string, not as an error.
QString tgPreview(const Json& body) { return textField(tgEntry(body, "data"), "preview").value_or(QString()); }
// The invite's fields are read from the top level of the answer, with no wrapper key.
TelegramInvite tgInvite(const Json& body) { return TelegramInvite::fromJson(body); }
Unit tgIgnored(const Json&) { return {}; }
}  // namespace

// Converts to the device's local time and writes it without a zone or offset: 09:30 UTC on a
// device at UTC+5 ends in "T14:30:00.000".
QString telegramScheduleText(const QDateTime& at) { return at.toLocalTime().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s); }

QCoro::Task<ApiResult<TelegramMailing>> TelegramMailingsRepository::sendBatch(qint64 shopId, QList<qint64> clientIds,
                                                                              std::optional<qint64> templateId,
                                                                              std::optional<QString> text,
                                                                              std::optional<QDateTime> scheduledAt) {
    const QString path = tgShopPath(shopId, u"/telegram-mailings/send-batch"_s);
    Json body = Json::object();
    Json ids = Json::array();
    // Ids go out in the given order with duplicates kept; an empty list is still sent as [].
    for (const qint64 id : clientIds) ids.push_back(id);
    body["client_ids"] = std::move(ids);
    if (templateId) body["template_id"] = *templateId;
    // Empty text is left out of the body just like absent text, but text of spaces alone is sent,
    // since nothing trims it.
    if (text && !text->isEmpty()) body["text"] = text->toStdString();
    if (scheduledAt) body["scheduled_at"] = telegramScheduleText(*scheduledAt).toStdString();
    // Path and body are captured by copy, so the callable owns its request data and doesn't depend
    // on these locals.
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<TelegramMailing> result = co_await api_.call(call, &tgSentMailing);
    co_return result;
}

// The page number is sent as given, without a range check.
QCoro::Task<ApiResult<MailingPage<TelegramMailing>>> TelegramMailingsRepository::listMailings(int page, qint64 shopId) {
    const QString path = tgShopPath(shopId, u"/telegram-mailings"_s);
    const Query query{{u"page"_s, QString::number(page)}, {u"per_page"_s, QString::number(telegramMailingsPerPage)}};
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<MailingPage<TelegramMailing>> result = co_await api_.callOffThread(call, &tgMailingsPage);
    co_return result;
}

QCoro::Task<ApiResult<Json>> TelegramMailingsRepository::showMailing(qint64 mailingId, qint64 shopId) {
    const QString path = tgShopPath(shopId, u"/telegram-mailings/"_s + QString::number(mailingId));
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<Json> result = co_await api_.call(call, &tgObjectUnderData);
    co_return result;
}

QCoro::Task<ApiResult<Json>> TelegramMailingsRepository::getStatistics(qint64 shopId) {
    const QString path = tgShopPath(shopId, u"/telegram-mailings/statistics"_s);
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<Json> result = co_await api_.call(call, &tgObjectUnderData);
    co_return result;
}

// The answer's body is dropped, so success carries no new mailing state; a caller that needs it
// has to load the mailing again. Both ids are qint64 and the shop comes second, unlike in
// sendBatch, so swapped arguments would still compile.
QCoro::Task<ApiResult<Unit>> TelegramMailingsRepository::cancelMailing(qint64 mailingId, qint64 shopId) {
    const QString path = tgShopPath(shopId, u"/telegram-mailings/"_s + QString::number(mailingId) + u"/cancel"_s);
    auto call = [path](RequestClient& c) { return c.post(path); };
    ApiResult<Unit> result = co_await api_.call(call, &tgIgnored);
    co_return result;
}

QCoro::Task<ApiResult<QList<TelegramTemplateModel>>> TelegramMailingsRepository::listTemplates(qint64 shopId) {
    const QString path = tgShopPath(shopId, u"/telegram-templates"_s);
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<QList<TelegramTemplateModel>> result = co_await api_.callOffThread(call, &tgTemplates);
    co_return result;
}

QCoro::Task<ApiResult<QString>> TelegramMailingsRepository::previewTemplate(qint64 clientId, qint64 shopId,
                                                                            qint64 templateId) {
    // The joined string is a temporary seen through a QStringView; it lives until the end of this
    // statement, and tgClientPath copies it before then.
    const QString path =
        tgClientPath(shopId, clientId, u"/telegram-templates/"_s + QString::number(templateId) + u"/preview"_s);
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<QString> result = co_await api_.call(call, &tgPreview);
    co_return result;
}

QCoro::Task<ApiResult<QList<EligibleClient>>> TelegramMailingsRepository::listEligibleClients(QString search,
                                                                                              qint64 shopId) {
    const QString path = tgShopPath(shopId, u"/telegram-mailings/eligible-clients"_s);
    Query query;
    // " ali " is sent as search=ali; blank input adds no search parameter at all.
    if (const QString trimmed = search.trimmed(); !trimmed.isEmpty()) query.append({u"search"_s, trimmed});
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<QList<EligibleClient>> result = co_await api_.callOffThread(call, &tgClients);
    co_return result;
}

QCoro::Task<ApiResult<Unit>> TelegramMailingsRepository::sendToClient(qint64 clientId, qint64 shopId,
                                                                      std::optional<qint64> templateId, QString text) {
    const QString path = tgClientPath(shopId, clientId, u"/telegram-messages");
    Json body = Json::object();
    // Unlike in sendBatch, text is sent even when empty, with or without a template.
    body["text"] = text.toStdString();
    if (templateId) body["template_id"] = *templateId;
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<Unit> result = co_await api_.call(call, &tgIgnored);
    co_return result;
}

QCoro::Task<ApiResult<TelegramInvite>> TelegramMailingsRepository::generateInvite(qint64 clientId, qint64 shopId) {
    const QString path = tgClientPath(shopId, clientId, u"/telegram-invite");
    auto call = [path](RequestClient& c) { return c.post(path); };
    ApiResult<TelegramInvite> result = co_await api_.call(call, &tgInvite);
    co_return result;
}

// generateInvite doesn't make this call itself, so the caller has to report the sending
// separately.
QCoro::Task<ApiResult<Unit>> TelegramMailingsRepository::markInviteSent(qint64 clientId, qint64 shopId) {
    const QString path = tgClientPath(shopId, clientId, u"/telegram-invite/sent");
    auto call = [path](RequestClient& c) { return c.post(path); };
    ApiResult<Unit> result = co_await api_.call(call, &tgIgnored);
    co_return result;
}

}  // namespace mailings
