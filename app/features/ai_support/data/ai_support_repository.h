/*
 * Defines the data the chat works with and the coroutine interface that fetches it. Most calls
 * yield parsed data or a failure through ApiResult, while ask() has a result struct of its own
 * because a refused question may still bring a readable response. Images, files and recordings are
 * sent by their own calls first, and the ids that come back go into ask(). An optional left empty
 * means no usable value came, which is kept apart from zero, false or an empty text.
 */
#pragma once
// The assistant's REST calls under api/mobile/ai-support, the chat's message type and the
// readers of every answer. The message readers are strict: one malformed message fails the
// whole history.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/ai_support/data/ai_support_actions.h"

#include <qcoro/qcorotask.h>
#include <QtCore/QDateTime>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A forward declaration is enough, as the repository holds only a reference.
class ApiClient;

namespace ai_support {

// The trailing underscore is needed because operator is a C++ keyword.
enum class ChatRole { user, assistant, operator_ };

// A message is compared by identity: the thread holds shared pointers and the controller
// replaces and removes messages by pointer.
struct ChatMessage {
    // Goes back to the service through rate().
    std::optional<QString> ratingToken;
    // Empty in messages the program builds itself; fromJson never returns a message without one.
    std::optional<qint64> id;
    std::optional<QDateTime> createdAt;
    bool isFallback = false;
    ChatRole role = ChatRole::user;
    QString content;
    // Set by failedReply together with the retry fields, which hold what asking again needs.
    bool failed = false;
    // The question that failed; content holds the text that stands in the reply's place.
    std::optional<QString> retryText;
    std::optional<qint64> retryImageId;
    // Comes from the program's own factories; fromJson leaves it empty.
    std::optional<QString> imagePath;
    std::optional<qint64> retryFileId;
    std::optional<QString> attachmentName;
    QList<AiChatAction> actions;
    QList<AiCharge> charges;

    // The factories return pointers to const, so a message in the thread cannot be changed in
    // place; a change means a new copy.
    static std::shared_ptr<const ChatMessage> user(QString text, std::optional<QString> attachmentName = {},
                                                   std::optional<QString> imagePath = {});
    static std::shared_ptr<const ChatMessage> assistant(QString answer, QList<AiChatAction> actions = {},
                                                        QList<AiCharge> charges = {});
    static std::shared_ptr<const ChatMessage> failedReply(QString question, std::optional<qint64> fileId,
                                                          std::optional<QString> attachmentName,
                                                          std::optional<qint64> imageId,
                                                          std::optional<QString> imagePath, QString text);
    std::shared_ptr<const ChatMessage> withServerId(std::optional<qint64> id) const;

    static ChatMessage fromJson(const Json& map);
};
using ChatMessagePtr = std::shared_ptr<const ChatMessage>;

// Both flags default to false, so a capability counts only when the service states it.
struct AiSupportCapabilities {
    bool files = false;
    bool actions = false;
    bool operator==(const AiSupportCapabilities&) const = default;
    static std::optional<AiSupportCapabilities> maybeFromJson(const Json& value);
};

struct AiSupportHistory {
    std::optional<QString> channel;
    QList<ChatMessagePtr> messages;
    std::optional<AiSupportCapabilities> capabilities;
    std::optional<qint64> awaitingReplyTo;
    // Read this before awaitingReplyTo: when it is true and the id is empty, the service said
    // outright that nothing is awaited.
    bool hasAwaitingReplyTo = false;
    static AiSupportHistory fromJson(const Json& map);
};

struct AiSupportUnread {
    std::optional<QString> channel;
    // Also 0 when the service sent no count.
    qint64 unreadCount = 0;
    static AiSupportUnread fromJson(const Json& map);
};

struct AiSupportAnswer {
    std::optional<qint64> userMessageId;
    std::optional<qint64> assistantMessageId;
    std::optional<QString> ratingToken;
    std::optional<QString> answer;
    std::optional<QString> question;
    std::optional<bool> imageUsed;
    QList<AiChatAction> actions;
    QList<AiCharge> charges;
    // True only for the status text "queued"; any other status or none leaves it false.
    bool queued = false;
    static AiSupportAnswer fromJson(const Json& map);
    Json toJson() const;
};

struct AiSupportResponse {
    // Empty when the reply has no flag, which the reader does not treat as an error.
    std::optional<bool> success;
    std::optional<QString> message;
    std::optional<AiSupportAnswer> data;
    static AiSupportResponse fromJson(const Json& map);
    Json toJson() const;
};

// response and failure can both be set, when a refused question had a readable body. Test failure,
// not the presence of response, to tell whether the call succeeded.
struct AiAskResult {
    std::optional<AiSupportResponse> response;
    // 200 after a success, the failure's own status otherwise, or 0 if it had none.
    int statusCode = 0;
    std::optional<ApiFailure> failure;
};

struct AiSupportUploadedFile {
    qint64 fileId = 0;
    QString name;
    static std::optional<AiSupportUploadedFile> tryParse(const Json& value, QString fallbackName);
};

enum class AiSupportFileProblem { unsupportedType, tooLarge, empty };

// transcriptOf returns it only with a trimmed, non-empty text. voiceId may be missing and is the
// kind of id ask() takes.
struct AiTranscript {
    QString text;
    std::optional<qint64> voiceId;
};

using AiProgress = std::function<void(double)>;

// Keeps nothing between calls but the client reference. A running task still uses that reference,
// so the repository and the client must both outlive it.
class AiSupportRepository {
public:
    explicit AiSupportRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<AiAskResult> ask(QString message, QString language, std::optional<qint64> imageId = {},
                                 std::optional<qint64> voiceId = {}, std::optional<qint64> fileId = {});
    QCoro::Task<ApiResult<AiSupportHistory>> messages(std::optional<qint64> afterId = {});
    QCoro::Task<ApiResult<AiTranscript>> transcribe(QString language, QString path);
    QCoro::Task<ApiResult<qint64>> uploadImage(AiProgress onProgress, QString path, qint64 shopId);
    QCoro::Task<ApiResult<AiSupportUploadedFile>> uploadFile(AiProgress onProgress, QString path, qint64 shopId);
    QCoro::Task<ApiResult<bool>> rate(QString interactionId, QString ratingToken, bool helpful,
                                      std::optional<qint64> firstUserMessageId = {});
    QCoro::Task<ApiResult<qint64>> markRead();
    QCoro::Task<ApiResult<AiSupportUnread>> unread();

    // The readers of the answers, open for the tests and the benchmark.
    static AiSupportHistory historyOf(const Json& body);
    static AiTranscript transcriptOf(const Json& body);

private:
    ApiClient& api_;
};

// Only declared here; the definition in the .cpp supplies the API client, so users of the provider
// need not include it.
extern const ServiceProvider<AiSupportRepository> aiSupportRepositoryProvider;

}  // namespace ai_support
