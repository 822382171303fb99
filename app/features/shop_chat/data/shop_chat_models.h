#pragma once
// The shop chat's values: messages and ledger cards of a conversation between two shops, the
// chat list and summary, invitations and their previews. Readers are tolerant unless a field
// says otherwise; a flag marked "true only" takes only a JSON true (1 and "1" are false).
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

enum class ChatSendState { sent, sending, failed };

struct ChatAuthor {
    qint64 id = 0;
    QString name;
    qint64 shopId = 0;
    std::optional<QString> shopName;
    bool telegramConnected = false;  // true only
    bool isMe = false;

    static ChatAuthor fromJson(const Json& o);
    bool operator==(const ChatAuthor&) const = default;
};

struct ChatActorRef {
    bool mine = false;  // "side" is "mine"
    std::optional<QString> shopName;
    std::optional<QString> name;
    bool isMe = false;  // true only

    // Nothing unless v is an object.
    static std::optional<ChatActorRef> fromJson(const Json& v);
    bool operator==(const ChatActorRef&) const = default;
};

struct ChatReplyRef {
    qint64 id = 0;
    QString kind = QStringLiteral("text");
    QString authorName;
    std::optional<QString> authorShopName;
    std::optional<QString> body;
    std::optional<QString> amount;
    std::optional<QString> currencyCode;
    bool mine = false;                    // "side" is "mine"
    bool sideKnown = false;               // "side" was sent: only then may a quote borrow a shop's name
    std::shared_ptr<const Json> preview;  // an object; null when absent

    // Nothing unless v is an object.
    static std::optional<ChatReplyRef> fromJson(const Json& v);
    bool operator==(const ChatReplyRef& o) const;
};

struct ConfirmBlock {
    QString title;
    QList<QStringList> summary;  // rows of texts
    QStringList onConfirm;
    QString onCancel;
    QString confirmLabel;
    bool danger = false;          // true only
    bool requiresReason = false;  // true only
    std::optional<qint64> expectedVersion;

    static ConfirmBlock fromJson(const Json& o);
    bool operator==(const ConfirmBlock&) const = default;
};

// One block for the confirmation of several members of a sale card: the first block's title,
// cancel line, confirm label, danger flag and version; distinct summary rows in order; distinct
// consequence lines, those that not every block has before those that all have.
ConfirmBlock mergedConfirm(const QList<ConfirmBlock>& blocks);

struct ChatAction {
    QString key;
    QString type;  // "navigate", "client", "mutate"
    QString label;
    QString style = QStringLiteral("default");  // "primary", "danger"
    int row = 0;
    std::optional<ConfirmBlock> confirm;
    std::optional<QString> targetScreen;
    std::shared_ptr<const Json> targetParams;  // null when absent
    std::optional<QString> fallbackUrl;

    static ChatAction fromJson(const Json& o);
    bool operator==(const ChatAction& o) const;
};

struct ChatAttachment {
    qint64 id = 0;                                  // optimistic photos are negative
    QString type = QStringLiteral("image");         // or "voice"
    QString visibility = QStringLiteral("shared");  // "own_shop": private to my shop
    bool isMine = false;
    std::optional<QString> url;
    std::optional<QString> thumbnailUrl;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<qint64> durationMs;
    QList<int> waveform;
    bool listened = false;
    QString localPath;  // local only: the file of an optimistic photo

    bool isImage() const { return type == u"image"; }

    static ChatAttachment fromJson(const Json& o);
    bool operator==(const ChatAttachment&) const = default;
};

struct ChatMessageDirection {
    QString partnerRole = QStringLiteral("client");
    bool isClient() const { return partnerRole == u"client"; }

    // Nothing for an empty map or a value that is no object.
    static std::optional<ChatMessageDirection> fromJson(const Json& v);
    bool operator==(const ChatMessageDirection&) const = default;
};

struct ChatMessage {
    qint64 id = 0;  // zero or below: optimistic, not yet stored
    QString kind = QStringLiteral("text");
    bool mine = false;       // "side" is "mine"
    bool isService = false;  // true only
    ChatAuthor author;
    QDateTime createdAt;                  // local
    std::optional<QDateTime> occurredAt;  // local
    std::optional<QString> currencyCode;
    std::optional<QString> amount;  // decimal text
    std::optional<QString> body;
    std::optional<ChatReplyRef> replyTo;
    QString status = QStringLiteral("active");  // "cancelled", "deleted"
    std::optional<QString> agreement;           // "agreed", "disputed", "one_sided"
    std::optional<QString> theirRecordState;
    std::optional<QString> disputeReason;
    std::shared_ptr<const Json> books;  // an object, never null (empty when absent)
    std::optional<ChatActorRef> cancelledBy;
    std::optional<ChatActorRef> rejectedBy;
    std::optional<QDateTime> deliveredAt;
    std::optional<QDateTime> readAt;
    int revisionCount = 0;
    std::optional<QDateTime> editedAt;
    std::shared_ptr<const Json> preview;  // an object, never null (empty when absent)
    std::optional<QString> balanceAfter;  // "balance_after"."amount"
    QList<ChatAction> actions;
    QList<ChatAttachment> attachments;
    std::optional<QString> myProfit;
    std::optional<ChatMessageDirection> direction;

    // Local only.
    QList<ChatMessage> groupMembers;  // of a folded sale card, ascending id
    std::optional<QString> retryClientId;
    ChatSendState sendState = ChatSendState::sent;

    // readAt: the time of reading, for a message without "created_at".
    static ChatMessage fromJson(const Json& o, const QDateTime& readAt);

    QList<ChatMessage> allMembers() const;
    std::optional<double> amountValue() const;
    bool isBackdated() const;
    bool isCancelled() const { return status == u"cancelled"; }
    bool isDeleted() const { return status == u"deleted"; }
    bool isLedger() const;
    bool hasBooks() const;
    // The preview's "items" (objects with "name", "quantity", "unit", "price", "total").
    QList<Json> items() const;
    qint64 itemsCount() const;
    std::optional<double> myProfitValue() const;
    // Preview fields the cards read.
    std::optional<QString> previewText(const char* key) const;
    std::optional<qint64> previewInt(const char* key) const;

    bool operator==(const ChatMessage& o) const;
};

bool isLedgerKind(QStringView kind);

// Adjacent "sale" cards of one side with the same preview "invoice_id" become one card: the
// newest member carries the group (members ascending by id). Order is kept otherwise.
QList<ChatMessage> foldSaleGroups(const QList<ChatMessage>& messages);

// Worst first.
enum class CardAgreement { booksDiffer, rejected, pending, none, agreed, nothing };
CardAgreement agreementOf(const ChatMessage& message);
// The worst over the members, starting from nothing.
CardAgreement cardAgreement(const QList<ChatMessage>& members);

struct ChatChange {
    QString action;
    QString actorName;
    std::optional<QString> actorRole;    // "owner" or "seller"
    std::shared_ptr<const Json> before;  // objects, never null
    std::shared_ptr<const Json> after;
    std::optional<QDateTime> createdAt;

    static ChatChange fromJson(const Json& o);
};
QList<ChatChange> chatChangesFromJson(const Json& list);

struct ChatMessageInfo {
    std::optional<QDateTime> sentAt;
    std::optional<QString> sentBy;
    std::optional<QDateTime> occurredAt;
    std::optional<QDateTime> deliveredAt;
    std::optional<QDateTime> readAt;
    std::optional<QString> readByName;
    std::optional<QString> readByShopName;

    static ChatMessageInfo fromJson(const Json& o);
    bool operator==(const ChatMessageInfo&) const = default;
};

struct ChatPerson {
    qint64 userId = 0;
    QString name;
    std::optional<QString> avatarUrl;
    qint64 shopId = 0;
    QString shopName;
    bool isMyShop = false;  // true only
    std::optional<QString> role;
    bool telegramConnected = false;  // true only

    static ChatPerson fromJson(const Json& o);
    bool operator==(const ChatPerson&) const = default;
};

struct ChatOwed {
    qint64 currencyId = 0;
    QString currencyCode;
    double partnerOwesMe = 0;  // positive: the partner owes me

    static ChatOwed fromJson(const Json& o);
    bool operator==(const ChatOwed&) const = default;
};

struct ChatDirection {
    QString status = QStringLiteral("active");
    QString partnerRole = QStringLiteral("client");
    QString counterpartyType;  // "client" or "supplier"
    std::optional<qint64> counterpartyId;
    QList<ChatOwed> balances;         // agreed
    QList<ChatOwed> pendingBalances;  // not yet confirmed
    QList<ChatOwed> bookBalances;     // my own book

    bool isClient() const { return partnerRole == u"client"; }
    bool isActive() const { return status == u"active"; }

    static ChatDirection fromJson(const Json& o);
    bool operator==(const ChatDirection&) const = default;
};

struct ChatBalance {
    qint64 currencyId = 0;
    QString currencyCode;
    QString balance = QStringLiteral("0");

    double value() const;

    static ChatBalance fromJson(const Json& o);
    bool operator==(const ChatBalance&) const = default;
};

enum class AttachChoice { sale, debt, repayment, income, expense };

struct OpeningBalanceRow {
    QString currencyCode;
    double hostBuyerOwes = 0;
    double guestBuyerOwes = 0;
    double gap = 0;
    std::optional<double> mineBuyerOwes;
    std::optional<double> theirsBuyerOwes;
    std::optional<double> agreedBuyerOwes;
    std::optional<double> adjustment;

    static OpeningBalanceRow fromJson(const Json& o);
    bool operator==(const OpeningBalanceRow&) const = default;
};
// The rows of a preview's "currencies" or an accept preview's "opening_balance".
QList<OpeningBalanceRow> openingBalanceRowsFromJson(const Json& list);

struct AcceptPreview {
    std::optional<QString> guestRecordName;
    bool willCreateRecord = false;
    QList<OpeningBalanceRow> openingBalance;
    bool agreed = false;
    bool mineNeedsConfirmation = false;
    QString termsVersion = QStringLiteral("v1");
    std::optional<QString> openingToken;

    static AcceptPreview fromJson(const Json& o);
    bool operator==(const AcceptPreview&) const = default;
};

struct ShopChatInvitation {
    qint64 id = 0;
    qint64 hostShopId = 0;
    QString hostShopName;
    QString invitedByName;
    bool invitedByTelegram = false;
    std::optional<qint64> guestShopId;
    bool needsShopChoice = false;
    QMap<qint64, qint64> blockedShops;  // shop id -> chat id

    static ShopChatInvitation fromJson(const Json& o);
    bool operator==(const ShopChatInvitation&) const = default;
};

struct ShopRef {
    qint64 id = 0;
    QString name;

    static ShopRef fromJson(const Json& o);
    bool operator==(const ShopRef&) const = default;
};

// The incoming invitations and the user's shops that may accept them.
struct ShopChatInvitations {
    QList<ShopChatInvitation> invitations;
    QList<ShopRef> eligibleShops;

    // From the answer's body: "data" (a list) and "eligible_shops" beside it (or inside "data"
    // when that is an object holding "invitations").
    static ShopChatInvitations fromJson(const Json& body);
    bool operator==(const ShopChatInvitations&) const = default;
};
// Whether the invitation can be accepted by one of the eligible shops.
bool canAcceptInvitation(const ShopChatInvitation& invitation, const QList<ShopRef>& eligible);

// A chat as the list and the open conversation see it.
struct ShopChatSummary {
    qint64 id = 0;
    QString status = QStringLiteral("active");  // or "ended"
    QString name;                               // the partner shop's name
    qint64 partnerShopId = 0;
    std::optional<QString> counterpartyType;  // "client" or "supplier"
    std::optional<qint64> counterpartyId;
    std::optional<QString> mode;  // the direction shown in a two-way chat
    bool isMuted = false;
    std::optional<QDateTime> mutedUntil;  // local
    int unreadCount = 0;
    std::optional<QString> lastMessageText;
    std::optional<QString> lastMessageKind;
    std::optional<QDateTime> lastMessageAt;  // local
    QList<ChatPerson> people;
    QList<ChatDirection> directions;
    QList<ChatBalance> balances;
    QList<ChatBalance> pendingBalances;
    QList<ChatBalance> bookBalances;
    bool canWrite = true;

    bool isActive() const { return status == u"active"; }
    // More than one active direction.
    bool isTwoWay() const;
    // Muted until a time after now (muted with no end counts as well).
    bool mutedAt(const QDateTime& now) const;

    static ShopChatSummary fromJson(const Json& o);
    bool operator==(const ShopChatSummary&) const = default;
};

struct ShopChatList {
    QList<ShopChatSummary> chats;
    bool chatsEnabled = true;

    // From the answer's body: "data" (a list) and "chats_enabled" beside it (true unless false).
    static ShopChatList fromJson(const Json& body);
    bool operator==(const ShopChatList&) const = default;
};

// The chip's state for one client or supplier of a shop.
struct ShopChatEntry {
    // "ineligible", "available" (may be invited), "invited" (our invitation waits),
    // "incoming" (theirs waits), "active", "ended".
    QString state = QStringLiteral("ineligible");
    std::optional<qint64> chatId;
    std::optional<qint64> invitationId;

    static ShopChatEntry fromJson(const Json& o);
    bool operator==(const ShopChatEntry&) const = default;
};

// One page of messages, newest first.
struct ChatMessagesPage {
    QList<ChatMessage> messages;
    std::optional<QString> nextCursor;
    std::optional<qint64> firstUnreadId;

    static ChatMessagesPage fromJson(const Json& body, const QDateTime& readAt);
};

// What a server-defined action answered: "data" {"changed", "notice", "message"}. The notice
// is not the top-level "message", which would make the answer a failure.
struct ChatActionOutcome {
    bool messageChanged = false;     // the card changed meanwhile; look again
    std::optional<QString> message;  // the service's text
    std::optional<ChatMessage> updated;

    static ChatActionOutcome fromJson(const Json& body, const QDateTime& readAt);
};

// A photo to send.
struct ChatPhotoFile {
    QString path;
    std::optional<int> width;
    std::optional<int> height;
    bool operator==(const ChatPhotoFile&) const = default;
};
