#pragma once
// The shop chat's REST client. Every call answers a ShopChatResult rather than an ApiResult: the
// chat's sheets need the service's machine code ("opening_changed", ...) beside its message.
// Chat paths are "api/mobile/shops/{shop}/chats/{chat}/…"; invitations are the user's.
#include "core/state/provider.h"
#include "features/shop_chat/data/shop_chat_models.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class Clock;
struct HttpResponse;

// status: 200 when the body's "success" is true; the HTTP status of any other answer; 0 when no
// answer came. A success has no error, no message and status 200; an answer whose "success" is
// false fails even at HTTP 200.
template <class T>
struct ShopChatResult {
    std::optional<T> data;  // on success only
    std::optional<QString> error;
    std::optional<QString> message;
    int status = 0;

    bool isSuccess() const { return !error && !message && status == 200; }
};

// The outcome of an answer without its data (status, error, message as above).
struct ShopChatAnswer {
    std::optional<QString> error;
    std::optional<QString> message;
    int status = 0;
    bool ok() const { return !error && !message && status == 200; }
};
// How an exchange is judged; the data of a success is read from the same body.
ShopChatAnswer shopChatAnswerOf(const HttpResponse& response);

class ShopChatRepository {
public:
    // clock: the reading time of messages without "created_at".
    ShopChatRepository(ApiClient& api, Clock& clock) : api_(api), clock_(clock) {}

    // Invitations.
    QCoro::Task<ShopChatResult<ShopChatInvitations>> invitations();
    QCoro::Task<ShopChatResult<AcceptPreview>> preview(qint64 invitationId, std::optional<qint64> shopId);
    // The chat id.
    QCoro::Task<ShopChatResult<qint64>> accept(qint64 invitationId, std::optional<QString> openingBasis,
                                               std::optional<QString> openingToken, std::optional<qint64> shopId,
                                               QString termsVersion);
    QCoro::Task<ShopChatResult<bool>> decline(qint64 invitationId, std::optional<QString> reason);
    // Invites the shop of a client or supplier to a chat: {"counterparty_type", "counterparty_id"};
    // the entry state after it.
    QCoro::Task<ShopChatResult<ShopChatEntry>> invite(qint64 shopId, QString counterpartyType, qint64 counterpartyId);

    // Second directions.
    QCoro::Task<ShopChatResult<AcceptPreview>> linkPreview(qint64 chatId, qint64 linkId, qint64 shopId);
    QCoro::Task<ShopChatResult<ShopChatSummary>> acceptLink(qint64 chatId, qint64 linkId,
                                                            std::optional<QString> openingBasis,
                                                            std::optional<QString> openingToken, qint64 shopId);
    QCoro::Task<ShopChatResult<bool>> declineLink(qint64 chatId, qint64 linkId, qint64 shopId);

    // Chats of a shop.
    QCoro::Task<ShopChatResult<ShopChatList>> chats(qint64 shopId);
    QCoro::Task<ShopChatResult<ShopChatEntry>> entry(qint64 shopId, QString counterpartyType, qint64 counterpartyId);
    QCoro::Task<ShopChatResult<ShopChatSummary>> summary(qint64 shopId, qint64 chatId);

    // Messages, newest first; cursor absent for the newest page.
    QCoro::Task<ShopChatResult<ChatMessagesPage>> messages(qint64 shopId, qint64 chatId, int limit,
                                                           std::optional<QString> cursor);
    // The stored message.
    // {"client_id", "body", "reply_to_id"} (null without a reply).
    QCoro::Task<ShopChatResult<ChatMessage>> sendText(qint64 shopId, qint64 chatId, QString clientId, QString body,
                                                      std::optional<qint64> replyToId);
    // Multipart: "client_id", "caption" (when not empty), "reply_to_id" (when given), and per
    // photo "photos[]" with "widths[]" and "heights[]". onProgress gets bytes sent and total.
    QCoro::Task<ShopChatResult<ChatMessage>> sendPhotos(qint64 shopId, qint64 chatId, QString clientId,
                                                        QList<ChatPhotoFile> photos, QString caption,
                                                        std::optional<qint64> replyToId,
                                                        std::function<void(qint64, qint64)> onProgress = {});
    QCoro::Task<ShopChatResult<bool>> markRead(qint64 shopId, qint64 chatId, QList<qint64> messageIds);
    QCoro::Task<ShopChatResult<bool>> markListened(qint64 shopId, qint64 chatId, qint64 attachmentId);
    // PATCH "/settings" {"mode"}.
    QCoro::Task<ShopChatResult<bool>> setMode(qint64 shopId, qint64 chatId, QString mode);
    // PATCH "/settings" {"muted_until"}: the time in UTC, null to unmute.
    QCoro::Task<ShopChatResult<bool>> setMute(qint64 shopId, qint64 chatId, std::optional<QDateTime> until);
    // Shares my photos of a message that were private to my shop ({"message_id"}).
    QCoro::Task<ShopChatResult<bool>> sharePhotos(qint64 shopId, qint64 chatId, qint64 messageId);

    // One message.
    QCoro::Task<ShopChatResult<bool>> deleteMessage(qint64 shopId, qint64 chatId, qint64 messageId);
    QCoro::Task<ShopChatResult<bool>> report(qint64 shopId, qint64 chatId, qint64 messageId, QString reason);
    // {"reason", "expected_version"}, each null when not given (an empty reason is none).
    QCoro::Task<ShopChatResult<ChatActionOutcome>> runAction(qint64 shopId, qint64 chatId, qint64 messageId,
                                                             QString key, std::optional<QString> reason,
                                                             std::optional<qint64> expectedVersion);
    QCoro::Task<ShopChatResult<ChatMessageInfo>> info(qint64 chatId, qint64 messageId, qint64 shopId);
    QCoro::Task<ShopChatResult<QList<ChatChange>>> changes(qint64 chatId, qint64 messageId, qint64 shopId);

private:
    ApiClient& api_;
    Clock& clock_;
    // Gone with the repository: an answer that comes after it (its container torn down while the
    // request ran) reads nothing of it.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

extern const ServiceProvider<ShopChatRepository> shopChatRepositoryProvider;

// Realtime channels.
QString shopChatUserChannel(qint64 userId);                   // "private-shop-chat-user.{id}"
QString shopChatThreadChannel(qint64 chatId, qint64 shopId);  // "private-shop-chat.{chat}.shop.{shop}"
inline constexpr const char* shopChatChangedEvent = "shop-chat.changed";
