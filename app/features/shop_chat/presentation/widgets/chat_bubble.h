#pragma once
// One message of a conversation between two shops as a bubble: a text, photo or voice message,
// or a ledger card with its receipt link and action buttons. The bubble draws and reports; every
// action goes back to the conversation through the callbacks it was given.
#include "features/shop_chat/data/shop_chat_models.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class ChatBubbleFooter;
class Clock;
class ChatMedia;
class FailedSendRow;
class InlineActionButtons;
class PhotoAlbum;
class QAbstractButton;
class ReceiptLink;
class ReplyQuote;
class VoiceContent;

// What the conversation hands a bubble.
struct ChatBubbleArgs {
    ChatMessage message;
    bool startsGroup = true;
    bool endsGroup = true;
    QSet<QString> runningKeys;  // of the card and its members
    std::function<void(const ChatAction&)> onInlineAction;
    std::function<void()> onMenu;
    std::function<void()> onReply;
    std::function<void(int)> onOpenPhoto;  // index among the image attachments
    std::function<void()> onRetry;
    std::function<void(qint64)> onJumpTo;
    std::function<void(const ChatAttachment&)> onVoicePlayed;
    std::optional<double> uploadProgress;
    bool highlighted = false;
    bool counterpartyIsClient = true;
    bool viewProductStatistics = false;
    bool twoWay = false;
    // Not the message's own: the window the conversation stands in (for the width limit) and
    // its pictures and opener (may be null).
    int windowWidth = 1000;
    ChatMedia* media = nullptr;
};

// The window width × 0.4, held between 300 and 520.
int chatBubbleMaxWidth(int windowWidth);

class ChatBubble : public QWidget {
    Q_OBJECT
public:
    explicit ChatBubble(ChatBubbleArgs args, QWidget* parent = nullptr);

    // The actions shown as buttons under the card.
    static QList<ChatAction> inlineActions(const ChatMessage& message);
    // The first own action with that key of a ledger message; none otherwise.
    static std::optional<ChatAction> specialAction(const ChatMessage& message, const QString& key);
    // "details", else "receipt".
    static std::optional<ChatAction> openAction(const ChatMessage& message);

    const ChatBubbleArgs& args() const { return args_; }
    const ChatMessage& message() const { return args_.message; }
    bool hovered() const { return hovered_; }
    // The bubble's width; the rows below it share it.
    int bubbleWidth() const;

    QWidget* body() const { return body_; }
    QWidget* hoverRow() const { return hoverRow_; }
    QAbstractButton* replyButton() const { return reply_; }
    QAbstractButton* menuButton() const { return menu_; }
    QWidget* nameLine() const { return name_; }
    QWidget* avatar() const { return avatar_; }
    ReplyQuote* quote() const { return quote_; }
    ChatBubbleFooter* footer() const { return footer_; }
    ReceiptLink* receiptLink() const { return receipt_; }
    FailedSendRow* failedRow() const { return failed_; }
    InlineActionButtons* buttons() const { return buttons_; }
    PhotoAlbum* album() const { return album_; }
    // A card's photo thumbnails, in order.
    const QList<PhotoAlbum*>& thumbnails() const { return thumbnails_; }
    // The "+n" beside them, when there are more than three.
    QWidget* moreThumbnails() const { return moreThumbs_; }
    VoiceContent* voice() const { return voice_; }
    // The texts the bubble shows, in order (for tests and the accessibility label).
    QStringList texts() const;

    // What a tap on the bubble does: retry a failed send, else the open action.
    void tapBody();
    // A long press or a right click.
    void pressMenu();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Clock& clock() const;
    QWidget* buildBody();
    QWidget* buildContent(QWidget* parent);
    QWidget* buildCardContent(QWidget* parent);
    QWidget* buildHoverRow();
    void setHovered(bool hovered);

    ChatBubbleArgs args_;
    bool hovered_ = false;
    bool card_ = false;
    bool photo_ = false;
    bool showsButtons_ = false;
    int limit_ = 300;

    QWidget* column_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* hoverRow_ = nullptr;
    QAbstractButton* reply_ = nullptr;
    QAbstractButton* menu_ = nullptr;
    QWidget* name_ = nullptr;
    QWidget* avatar_ = nullptr;
    ReplyQuote* quote_ = nullptr;
    ChatBubbleFooter* footer_ = nullptr;
    ReceiptLink* receipt_ = nullptr;
    FailedSendRow* failed_ = nullptr;
    InlineActionButtons* buttons_ = nullptr;
    PhotoAlbum* album_ = nullptr;
    QList<PhotoAlbum*> thumbnails_;
    QWidget* moreThumbs_ = nullptr;
    VoiceContent* voice_ = nullptr;
    QStringList texts_;
};
