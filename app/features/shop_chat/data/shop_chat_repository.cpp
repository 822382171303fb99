/*
 * Sends the chat's requests to the service and turns each answer into a result that carries either
 * data or the reason there is none. Each call builds its path and body, awaits the response and
 * passes it to chatResultOf, which lets shopChatAnswerOf judge it before any data is read. Long
 * answers are decoded and read away from the calling thread. The repository may be destroyed while
 * a request runs, so calls that need its client or clock afterwards first check a weak pointer to
 * alive_. Two helpers at the end build the names of the live update channels.
 */
#include "features/shop_chat/data/shop_chat_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/path_segment.h"
#include "core/state/container.h"
#include "core/time/clock.h"
#include "core/uploads/upload_repository.h"
#include "shared/models/json_io.h"
#include "shared/models/json_read.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The root that the chat, message and link paths below extend. The ids are numbers, so they go
// into the path without any encoding.
QString chatShopPath(qint64 shopId) { return u"api/mobile/shops/"_s + QString::number(shopId) + u"/chats"_s; }
QString chatPath(qint64 shopId, qint64 chatId) { return chatShopPath(shopId) + u'/' + QString::number(chatId); }
QString chatMessagePath(qint64 shopId, qint64 chatId, qint64 messageId) {
    return chatPath(shopId, chatId) + u"/messages/"_s + QString::number(messageId);
}
// Invitations are addressed by their own id and not under a shop. Where the shop matters, preview
// puts it in the query and accept in the body.
QString chatInvitationPath(qint64 invitationId, QStringView action) {
    return u"api/mobile/chat-invitations/"_s + QString::number(invitationId) + u'/' + action.toString();
}
// The action goes into the path unencoded, which suits the fixed words passed here. Text that
// comes from outside needs pathSegment, as runAction does with its key.
QString chatLinkPath(qint64 shopId, qint64 chatId, qint64 linkId, QStringView action) {
    return chatPath(shopId, chatId) + u"/links/"_s + QString::number(linkId) + u'/' + action.toString();
}

// A missing id becomes an explicit JSON null, so the key is present in the body either way. Other
// calls in this file leave a missing value's key out instead.
Json chatIdJson(std::optional<qint64> id) { return id ? Json(*id) : Json(nullptr); }

// The answer judged; on success the data read from its body by parse. A parse step that throws
// makes a failure with the generic message.
template <class T, class Parse>
ShopChatResult<T> chatResultOf(const HttpResponse& response, Parse&& parse) {
    const ShopChatAnswer answer = shopChatAnswerOf(response);
    // The error code, message and status are copied whatever the outcome, while data stays empty
    // until parse has returned. That makes data the field that tells whether a call gave
    // something.
    ShopChatResult<T> result{std::nullopt, answer.error, answer.message, answer.status};
    if (!answer.ok()) return result;
    try {
        result.data = parse(response.json());
    } catch (const std::exception& e) {
        // The status and error keep what the judged answer said, so a body that could not be read
        // may still carry a successful status. Only the empty data and the generic message show
        // the failure.
        apidetail::parseFailure(e.what());
        result.message = ApiFailure::genericMessage();
    }
    return result;
}

// What a call gives when its repository went while the request ran: no answer, and nothing of
// the repository (its clock) read.
template <class T>
ShopChatResult<T> chatGone() {
    ShopChatResult<T> gone;
    gone.message = ApiFailure::genericMessage();
    return gone;
}

// Goes by the file name's ending alone, in any letter case, and never opens the file: "a.HEIC"
// gives image/heic. An unknown ending, or none, is sent as JPEG.
QByteArray chatPhotoType(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"png") return "image/png";
    if (suffix == u"webp") return "image/webp";
    if (suffix == u"heic") return "image/heic";
    return "image/jpeg";
}

// A read whose answer may be long (a list, a thread's page) leaves its JSON to readOffThread.
template <class Send>
QCoro::Task<HttpResponse> undecoded(ApiClient& api, const Send& send) {
    // This function is no coroutine: the scope ends as soon as send has returned its task, long
    // before the response arrives. The setting therefore covers just the request started here.
    // Adding a co_await inside would keep it on for other requests started meanwhile.
    RequestClient::UndecodedJson scope(api.client(), true);
    return send(api.client());
}

}  // namespace

// Judges an answer by the body's "success" flag first and by the HTTP status after that. Whenever
// it finds a failure it makes sure a message is there, so callers can show one without a fallback
// of their own.
ShopChatAnswer shopChatAnswerOf(const HttpResponse& response) {
    ShopChatAnswer a;
    if (!response.status) {
        // No answer: the transport's own text, for the toast.
        a.message = localizedMessage(ApiClient::failureOf(response));
        return a;
    }
    const Json& body = response.json();
    const Json* success = jsonread::field(body, "success");
    // Only a JSON boolean counts. A missing flag, or one of another type such as 1, is neither
    // success nor refusal, and the HTTP status then decides.
    const bool succeeded = success && success->is_boolean() && success->get<bool>();
    const bool refused = success && success->is_boolean() && !success->get<bool>();
    // A body that declares success is given 200 whatever the real code, so a 201 with the flag
    // becomes 200. Without the flag the 201 stays and counts as failed further down, where
    // anything but 200 does.
    a.status = succeeded ? 200 : *response.status;
    if (const Json* e = jsonread::field(body, "error")) {
        // The error may be an object holding a "code" or a plain value. Both end up as one text,
        // and an empty one is dropped so that a present code always says something.
        if (e->is_object())
            a.error = jsonread::readOptText(*e, "code");
        else
            a.error = jsonread::toText(*e);
        if (a.error && a.error->isEmpty()) a.error.reset();
    }
    a.message = jsonread::readOptText(body, "message");
    if (a.message && a.message->isEmpty()) a.message.reset();
    // The response's own success is checked as well, because the status above may already have
    // been raised to 200 by the flag. A failed HTTP answer whose body claims success is still a
    // failure here.
    const bool failed = refused || a.status != 200 || !response.isSuccess();
    if (failed && !a.message) {
        // A refusal at 200 without a text still fails; a failure always has something to show.
        const QString text = body.is_null() ? QString() : ApiClient::errorMessage(body);
        // Reached only when the body has no usable "message". The body's other error text comes
        // first; failing that, a refusal gets the generic text and any other failure the text for
        // its HTTP answer. So {"success": false} at 200 with no text shows the generic message.
        a.message = text.isEmpty()
                        ? (refused ? ApiFailure::genericMessage() : localizedMessage(ApiClient::failureOf(response)))
                        : text;
    }
    return a;
}

QCoro::Task<ShopChatResult<ShopChatInvitations>> ShopChatRepository::invitations() {
    QCoro::Task<HttpResponse> sending =
        undecoded(api_, [](RequestClient& c) { return c.get(u"api/mobile/chat-invitations"_s); });
    // Taken before the first suspension, while the repository surely exists. After the co_await
    // even reading alive_ would be too late, since this may already be gone; the local weak
    // pointer lives in the coroutine's own frame.
    const std::weak_ptr<const bool> alive = alive_;
    HttpResponse response = co_await std::move(sending);
    if (alive.expired()) co_return chatGone<ShopChatInvitations>();
    auto read = [](const HttpResponse& r) {
        return chatResultOf<ShopChatInvitations>(r, &ShopChatInvitations::fromJson);
    };
    // The response is moved, so it must not be used here again. The reading function captures
    // nothing and so needs nothing from the repository while it runs on another thread.
    co_return co_await api_.readOffThread(std::move(response), read);
}

// Without an alive check on purpose of need: after the await only the response and local values
// are used. Any later use of api_ or clock_ in such a call would need the check that invitations
// makes.
QCoro::Task<ShopChatResult<AcceptPreview>> ShopChatRepository::preview(qint64 invitationId,
                                                                       std::optional<qint64> shopId) {
    Query query;
    if (shopId) query.append({u"shop_id"_s, QString::number(*shopId)});
    QCoro::Task<HttpResponse> sending = api_.client().get(chatInvitationPath(invitationId, u"preview"), query);
    const HttpResponse response = co_await std::move(sending);
    co_return chatResultOf<AcceptPreview>(
        response, [](const Json& body) { return AcceptPreview::fromJson(jsonread::readObject(body, "data")); });
}

// The strings are taken by value, as in the other calls here, because a coroutine keeps copies of
// its parameters in its frame; a reference could outlive the caller's string. The optional parts
// are left out of the body when absent, not sent as null. On success the data is the id of the
// chat.
QCoro::Task<ShopChatResult<qint64>> ShopChatRepository::accept(qint64 invitationId, std::optional<QString> openingBasis,
                                                               std::optional<QString> openingToken,
                                                               std::optional<qint64> shopId, QString termsVersion) {
    Json body = Json::object();
    if (shopId) body["shop_id"] = *shopId;
    body["terms_version"] = termsVersion.toStdString();
    if (openingBasis) body["opening_basis"] = openingBasis->toStdString();
    if (openingToken) body["opening_token"] = openingToken->toStdString();
    body["platform"] = "desktop";
    QCoro::Task<HttpResponse> sending = api_.client().post(chatInvitationPath(invitationId, u"accept"), body);
    const HttpResponse response = co_await std::move(sending);
    co_return chatResultOf<qint64>(
        response, [](const Json& b) { return jsonread::readInt(jsonread::readObject(b, "data"), "chat_id"); });
}

// An empty reason is treated like none and its key left out, so the service never gets an empty
// text from here.
QCoro::Task<ShopChatResult<bool>> ShopChatRepository::decline(qint64 invitationId, std::optional<QString> reason) {
    Json body = Json::object();
    if (reason && !reason->isEmpty()) body["reason"] = reason->toStdString();
    QCoro::Task<HttpResponse> sending = api_.client().post(chatInvitationPath(invitationId, u"decline"), body);
    const HttpResponse response = co_await std::move(sending);
    // Nothing is read from the body; the answer's verdict is all there is. Success holds true and
    // a failure leaves the data empty, so false never appears. The other calls with a bool result
    // work the same way.
    co_return chatResultOf<bool>(response, [](const Json&) { return true; });
}

QCoro::Task<ShopChatResult<ShopChatEntry>> ShopChatRepository::invite(qint64 shopId, QString counterpartyType,
                                                                      qint64 counterpartyId) {
    Json body = Json::object();
    body["counterparty_type"] = counterpartyType.toStdString();
    body["counterparty_id"] = counterpartyId;
    // The path ends in "/chat-invitations" directly under the shop, so chatShopPath, which ends in
    // "/chats", cannot be used for it.
    const QString path = u"api/mobile/shops/"_s + QString::number(shopId) + u"/chat-invitations"_s;
    QCoro::Task<HttpResponse> sending = api_.client().post(path, body);
    const HttpResponse response = co_await std::move(sending);
    co_return chatResultOf<ShopChatEntry>(
        response, [](const Json& b) { return ShopChatEntry::fromJson(jsonread::readObject(b, "data")); });
}

// The ids arrive as chat, link, shop, but the path helper wants the shop first. All three have the
// same type, so the compiler would not notice a swap.
QCoro::Task<ShopChatResult<AcceptPreview>> ShopChatRepository::linkPreview(qint64 chatId, qint64 linkId,
                                                                           qint64 shopId) {
    QCoro::Task<HttpResponse> sending = api_.client().get(chatLinkPath(shopId, chatId, linkId, u"preview"));
    const HttpResponse response = co_await std::move(sending);
    co_return chatResultOf<AcceptPreview>(
        response, [](const Json& body) { return AcceptPreview::fromJson(jsonread::readObject(body, "data")); });
}

// Unlike accept for an invitation, this sends no terms version and no platform, and it answers
// with the chat's summary instead of an id. With neither opening value given the body is an empty
// object.
QCoro::Task<ShopChatResult<ShopChatSummary>> ShopChatRepository::acceptLink(qint64 chatId, qint64 linkId,
                                                                            std::optional<QString> openingBasis,
                                                                            std::optional<QString> openingToken,
                                                                            qint64 shopId) {
    Json body = Json::object();
    if (openingBasis) body["opening_basis"] = openingBasis->toStdString();
    if (openingToken) body["opening_token"] = openingToken->toStdString();
    QCoro::Task<HttpResponse> sending = api_.client().post(chatLinkPath(shopId, chatId, linkId, u"accept"), body);
    const HttpResponse response = co_await std::move(sending);
    co_return chatResultOf<ShopChatSummary>(
        response, [](const Json& b) { return ShopChatSummary::fromJson(jsonread::readObject(b, "data")); });
}

QCoro::Task<ShopChatResult<bool>> ShopChatRepository::declineLink(qint64 chatId, qint64 linkId, qint64 shopId) {
    QCoro::Task<HttpResponse> sending = api_.client().post(chatLinkPath(shopId, chatId, linkId, u"decline"));
    const HttpResponse response = co_await std::move(sending);
    co_return chatResultOf<bool>(response, [](const Json&) { return true; });
}

QCoro::Task<ShopChatResult<ShopChatList>> ShopChatRepository::chats(qint64 shopId) {
    const QString path = chatShopPath(shopId);
    // The path is captured by value, so the function handed to undecoded does not depend on this
    // frame's variable.
    QCoro::Task<HttpResponse> sending = undecoded(api_, [path](RequestClient& c) { return c.get(path); });
    const std::weak_ptr<const bool> alive = alive_;
    HttpResponse response = co_await std::move(sending);
    if (alive.expired()) co_return chatGone<ShopChatList>();
    // The reader gets the whole body and not just "data", because the flag that turns chats on or
    // off stands beside the list.
    auto read = [](const HttpResponse& r) { return chatResultOf<ShopChatList>(r, &ShopChatList::fromJson); };
    co_return co_await api_.readOffThread(std::move(response), read);
}

QCoro::Task<ShopChatResult<ShopChatEntry>> ShopChatRepository::entry(qint64 shopId, QString counterpartyType,
                                                                     qint64 counterpartyId) {
    // The same pair that invite sends in its body as counterparty_type and counterparty_id is
    // called type and id in this query.
    const Query query{{u"type"_s, counterpartyType}, {u"id"_s, QString::number(counterpartyId)}};
    QCoro::Task<HttpResponse> sending = api_.client().get(chatShopPath(shopId) + u"/entry"_s, query);
    const HttpResponse response = co_await std::move(sending);
    co_return chatResultOf<ShopChatEntry>(
        response, [](const Json& b) { return ShopChatEntry::fromJson(jsonread::readObject(b, "data")); });
}

QCoro::Task<ShopChatResult<ShopChatSummary>> ShopChatRepository::summary(qint64 shopId, qint64 chatId) {
    QCoro::Task<HttpResponse> sending = api_.client().get(chatPath(shopId, chatId));
    const HttpResponse response = co_await std::move(sending);
    co_return chatResultOf<ShopChatSummary>(
        response, [](const Json& b) { return ShopChatSummary::fromJson(jsonread::readObject(b, "data")); });
}

// Reads one page of a thread. The cursor joins the query only when there is one, and the limit is
// passed on as given, with no bounds applied here.
QCoro::Task<ShopChatResult<ChatMessagesPage>> ShopChatRepository::messages(qint64 shopId, qint64 chatId, int limit,
                                                                           std::optional<QString> cursor) {
    Query query{{u"limit"_s, QString::number(limit)}};
    if (cursor) query.append({u"cursor"_s, *cursor});
    const QString path = chatPath(shopId, chatId) + u"/messages"_s;
    QCoro::Task<HttpResponse> sending = undecoded(api_, [path, query](RequestClient& c) { return c.get(path, query); });
    const std::weak_ptr<const bool> alive = alive_;
    HttpResponse response = co_await std::move(sending);
    if (alive.expired()) co_return chatGone<ChatMessagesPage>();
    // The clock belongs to the repository, so it is read here, after the alive check and before
    // the work leaves this thread. The time travels by value inside the function, and all messages
    // of the page share it.
    auto read = [readAt = clock_.now()](const HttpResponse& r) {
        return chatResultOf<ChatMessagesPage>(
            r, [&readAt](const Json& b) { return ChatMessagesPage::fromJson(b, readAt); });
    };
    co_return co_await api_.readOffThread(std::move(response), read);
}

// The text is sent exactly as given, without trimming or a check for emptiness, and the client id
// is the caller's. A message that answers nothing has a null reply_to_id.
QCoro::Task<ShopChatResult<ChatMessage>> ShopChatRepository::sendText(qint64 shopId, qint64 chatId, QString clientId,
                                                                      QString body, std::optional<qint64> replyToId) {
    Json json = Json::object();
    json["client_id"] = clientId.toStdString();
    json["body"] = body.toStdString();
    json["reply_to_id"] = chatIdJson(replyToId);
    QCoro::Task<HttpResponse> sending = api_.client().post(chatPath(shopId, chatId) + u"/messages"_s, json);
    const std::weak_ptr<const bool> alive = alive_;
    const HttpResponse response = co_await std::move(sending);
    if (alive.expired()) co_return chatGone<ChatMessage>();
    // The reader uses this time for a message that comes without its own. It is taken once the
    // answer is in, not when sending began, and needs the alive check above since clock_ is a
    // member.
    const QDateTime readAt = clock_.now();
    co_return chatResultOf<ChatMessage>(
        response, [&readAt](const Json& b) { return ChatMessage::fromJson(jsonread::readObject(b, "data"), readAt); });
}

QCoro::Task<ShopChatResult<ChatMessage>> ShopChatRepository::sendPhotos(
    qint64 shopId, qint64 chatId, QString clientId, QList<ChatPhotoFile> photos, QString caption,
    std::optional<qint64> replyToId, std::function<void(qint64, qint64)> onProgress) {
    // All files are checked before the form is built. The first one that cannot be read ends the
    // call with its message and no request is made, so a send of three photos never goes out with
    // two.
    for (const ChatPhotoFile& photo : photos) {
        if (std::optional<ApiFailure> unreadable = unreadableFileFailure(photo.path)) {
            ShopChatResult<ChatMessage> refused;
            refused.message = unreadable->message;
            co_return refused;
        }
    }
    MultipartForm form;
    form.add(u"client_id"_s, clientId);
    // A caption of nothing but spaces is left out. Any other goes out as typed, since the trimmed
    // copy serves only the test.
    if (!caption.trimmed().isEmpty()) form.add(u"caption"_s, caption);
    if (replyToId) form.add(u"reply_to_id"_s, QString::number(*replyToId));
    for (const ChatPhotoFile& photo : photos) {
        form.addFilePath(u"photos[]"_s, photo.path, fileNameOf(photo.path), chatPhotoType(photo.path));
        // Widths and heights are lists parallel to the photos, so every photo must add one entry
        // to each, even an empty one. With widths 800, unknown and 600 the form carries "800", ""
        // and "600"; skipping the middle one would give the third photo's width to the second.
        form.add(u"widths[]"_s, photo.width ? QString::number(*photo.width) : QString());
        form.add(u"heights[]"_s, photo.height ? QString::number(*photo.height) : QString());
    }
    RequestOptions options;
    // The callback moves into the options, and the options and form move into the request, so none
    // of them may be used after the post has started.
    options.onSendProgress = std::move(onProgress);
    QCoro::Task<HttpResponse> sending =
        api_.client().post(chatPath(shopId, chatId) + u"/messages"_s, std::move(form), {}, std::move(options));
    const std::weak_ptr<const bool> alive = alive_;
    const HttpResponse response = co_await std::move(sending);
    if (alive.expired()) co_return chatGone<ChatMessage>();
    const QDateTime readAt = clock_.now();
    co_return chatResultOf<ChatMessage>(
        response, [&readAt](const Json& b) { return ChatMessage::fromJson(jsonread::readObject(b, "data"), readAt); });
}

// The ids go out in the given order, duplicates included. An empty list still makes a request,
// with an empty array in it.
QCoro::Task<ShopChatResult<bool>> ShopChatRepository::markRead(qint64 shopId, qint64 chatId, QList<qint64> messageIds) {
    Json ids = Json::array();
    for (qint64 id : messageIds) ids.push_back(id);
    Json body = Json::object();
    body["message_ids"] = std::move(ids);
    QCoro::Task<HttpResponse> sending = api_.client().post(chatPath(shopId, chatId) + u"/read"_s, body);
    const HttpResponse response = co_await std::move(sending);
    co_return chatResultOf<bool>(response, [](const Json&) { return true; });
}

// The attachment is addressed under the chat, without its message, and the path says everything,
// so the post has no body.
QCoro::Task<ShopChatResult<bool>> ShopChatRepository::markListened(qint64 shopId, qint64 chatId, qint64 attachmentId) {
    const QString path = chatPath(shopId, chatId) + u"/attachments/"_s + QString::number(attachmentId) + u"/listened"_s;
    QCoro::Task<HttpResponse> sending = api_.client().post(path);
    const HttpResponse response = co_await std::move(sending);
    co_return chatResultOf<bool>(response, [](const Json&) { return true; });
}

// Shares its path with setMute. Each of the two patches only its own key, so changing the mode
// sends nothing about the mute, and the other way round.
QCoro::Task<ShopChatResult<bool>> ShopChatRepository::setMode(qint64 shopId, qint64 chatId, QString mode) {
    Json body = Json::object();
    body["mode"] = mode.toStdString();
    QCoro::Task<HttpResponse> sending = api_.client().patch(chatPath(shopId, chatId) + u"/settings"_s, body);
    const HttpResponse response = co_await std::move(sending);
    co_return chatResultOf<bool>(response, [](const Json&) { return true; });
}

QCoro::Task<ShopChatResult<bool>> ShopChatRepository::setMute(qint64 shopId, qint64 chatId,
                                                              std::optional<QDateTime> until) {
    Json body = Json::object();
    // The time is converted to UTC first, so its text ends in "Z" and means the same instant for
    // the service: 15:00 at +5 becomes 10:00:00Z. Fractions of a second are dropped by this
    // format. No time is sent as an explicit null, so the key is always there.
    body["muted_until"] = until ? Json(until->toUTC().toString(Qt::ISODate).toStdString()) : Json();
    QCoro::Task<HttpResponse> sending = api_.client().patch(chatPath(shopId, chatId) + u"/settings"_s, body);
    const HttpResponse response = co_await std::move(sending);
    co_return chatResultOf<bool>(response, [](const Json&) { return true; });
}

QCoro::Task<ShopChatResult<bool>> ShopChatRepository::sharePhotos(qint64 shopId, qint64 chatId, qint64 messageId) {
    Json body = Json::object();
    body["message_id"] = messageId;
    QCoro::Task<HttpResponse> sending = api_.client().post(chatPath(shopId, chatId) + u"/share-photos"_s, body);
    const HttpResponse response = co_await std::move(sending);
    co_return chatResultOf<bool>(response, [](const Json&) { return true; });
}

QCoro::Task<ShopChatResult<bool>> ShopChatRepository::deleteMessage(qint64 shopId, qint64 chatId, qint64 messageId) {
    QCoro::Task<HttpResponse> sending = api_.client().del(chatMessagePath(shopId, chatId, messageId));
    const HttpResponse response = co_await std::move(sending);
    co_return chatResultOf<bool>(response, [](const Json&) { return true; });
}

// The reason always goes into the body, even when it is empty; decline, by contrast, leaves an
// empty one out.
QCoro::Task<ShopChatResult<bool>> ShopChatRepository::report(qint64 shopId, qint64 chatId, qint64 messageId,
                                                             QString reason) {
    Json body = Json::object();
    body["reason"] = reason.toStdString();
    QCoro::Task<HttpResponse> sending =
        api_.client().post(chatMessagePath(shopId, chatId, messageId) + u"/report"_s, body);
    const HttpResponse response = co_await std::move(sending);
    co_return chatResultOf<bool>(response, [](const Json&) { return true; });
}

// Runs one of the actions that a message offers, named by its key. The answer is read whole, not
// only its "data", and with a read time, so this call needs the repository alive after the wait.
QCoro::Task<ShopChatResult<ChatActionOutcome>> ShopChatRepository::runAction(qint64 shopId, qint64 chatId,
                                                                             qint64 messageId, QString key,
                                                                             std::optional<QString> reason,
                                                                             std::optional<qint64> expectedVersion) {
    Json body = Json::object();
    // No reason and an empty reason both become null. The expected version is likewise sent as
    // null when the caller has none, so the body has the same two keys every time.
    body["reason"] = reason && !reason->isEmpty() ? Json(reason->toStdString()) : Json(nullptr);
    body["expected_version"] = chatIdJson(expectedVersion);
    // The key comes from the service: one path segment, whatever it holds.
    const QString path = chatMessagePath(shopId, chatId, messageId) + u"/actions/"_s + pathSegment(key);
    QCoro::Task<HttpResponse> sending = api_.client().post(path, body);
    const std::weak_ptr<const bool> alive = alive_;
    const HttpResponse response = co_await std::move(sending);
    if (alive.expired()) co_return chatGone<ChatActionOutcome>();
    const QDateTime readAt = clock_.now();
    co_return chatResultOf<ChatActionOutcome>(
        response, [&readAt](const Json& b) { return ChatActionOutcome::fromJson(b, readAt); });
}

// Here and in changes the shop comes last among the parameters, while sendText, report and most
// other calls take it first. The ids share one type, so a wrong order compiles and simply asks for
// another path.
QCoro::Task<ShopChatResult<ChatMessageInfo>> ShopChatRepository::info(qint64 chatId, qint64 messageId, qint64 shopId) {
    QCoro::Task<HttpResponse> sending = api_.client().get(chatMessagePath(shopId, chatId, messageId) + u"/info"_s);
    const HttpResponse response = co_await std::move(sending);
    co_return chatResultOf<ChatMessageInfo>(
        response, [](const Json& b) { return ChatMessageInfo::fromJson(jsonread::readObject(b, "data")); });
}

QCoro::Task<ShopChatResult<QList<ChatChange>>> ShopChatRepository::changes(qint64 chatId, qint64 messageId,
                                                                           qint64 shopId) {
    QCoro::Task<HttpResponse> sending = api_.client().get(chatMessagePath(shopId, chatId, messageId) + u"/changes"_s);
    const HttpResponse response = co_await std::move(sending);
    // Here "data" is a list of changes and not an object, hence readList where the neighbouring
    // calls use readObject.
    co_return chatResultOf<QList<ChatChange>>(
        response, [](const Json& b) { return chatChangesFromJson(jsonread::readList(b, "data")); });
}

// Builds the repository from the shared API client and clock. Taking the clock from a provider,
// not from the system directly, lets read times be controlled from outside.
const ServiceProvider<ShopChatRepository> shopChatRepositoryProvider([](Ref ref) {
    return std::make_unique<ShopChatRepository>(ref.read(apiClientProvider), ref.read(clockProvider));
});

QString shopChatUserChannel(qint64 userId) { return u"private-shop-chat-user."_s + QString::number(userId); }

// The chat comes first here, unlike in the request paths: chat 4 seen by shop 9 gives
// "private-shop-chat.4.shop.9". The shop is part of the name, so the two sides of one chat have
// separate channels.
QString shopChatThreadChannel(qint64 chatId, qint64 shopId) {
    return u"private-shop-chat."_s + QString::number(chatId) + u".shop."_s + QString::number(shopId);
}
