#pragma once
// The strip under a conversation that can be written to: the message being answered, attach,
// the ledger entries (only when the conversation allows one), the field and send. It sends
// nothing itself: it hands the trimmed text to its owner. One composer belongs to one chat (its
// object name is chatComposerKey of it): what was typed in a chat is never shown in another.
//
//   auto* composer = new ChatComposer(chatId, {.onCancelReply = …, .onSend = …, .onAttach = …}, this);
//   composer->setReplyTo(state.replyTo);   // on every change of the thread
//
// attachChatPhotos is what the page's attach runs: pick, caption, send.
#include "core/state/provider.h"
#include "features/shop_chat/data/shop_chat_models.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ChatInputField;
class ChatReplyPreview;
class ProviderContainer;
class QAbstractButton;

inline constexpr int chatComposerMaxLength = 4000;

// "composer-" + the chat id.
QString chatComposerKey(qint64 chatId);

struct ChatComposerArgs {
    std::optional<ChatMessage> replyTo;   // the message being answered
    std::function<void()> onCancelReply;  // drops the reply target
    std::function<void(QString)> onSend;  // the trimmed, non-empty text
    std::function<void()> onAttach;       // picks and sends photos
    std::function<void()> onLedger;       // empty: no ledger button at all
};

class ChatComposer : public QWidget {
    Q_OBJECT
public:
    ChatComposer(qint64 chatId, ChatComposerArgs args, QWidget* parent = nullptr);
    ~ChatComposer() override;

    qint64 chatId() const { return chatId_; }
    // A new reply target (another id, or one after none) puts the focus in the field; dropping
    // it leaves the focus where it is.
    void setReplyTo(std::optional<ChatMessage> message);
    void setOnLedger(std::function<void()> onLedger);
    // The field's text, trimmed, to onSend; the field empties and keeps the focus. Nothing for
    // blank text.
    void send();

    ChatInputField* field() const { return field_; }
    ChatReplyPreview* replyPreview() const { return reply_; }
    QAbstractButton* attachButton() const { return attach_; }
    QAbstractButton* ledgerButton() const { return ledger_; }
    QAbstractButton* sendButton() const { return send_; }
    QAbstractButton* cancelReplyButton() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void refreshSend();

    qint64 chatId_;
    ChatComposerArgs args_;
    ChatReplyPreview* reply_ = nullptr;
    QAbstractButton* attach_ = nullptr;
    QAbstractButton* ledger_ = nullptr;
    ChatInputField* field_ = nullptr;
    QAbstractButton* send_ = nullptr;
};

// The message being answered, above the field: a reply mark and bar, the author's name and the
// message's text (its kind, for anything but text), and a button that drops it.
class ChatReplyPreview : public QWidget {
    Q_OBJECT
public:
    explicit ChatReplyPreview(QWidget* parent = nullptr);

    void setMessage(const ChatMessage& message);
    QString author() const { return author_; }
    QString preview() const { return preview_; }
    QAbstractButton* cancelButton() const { return cancel_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fill();

    std::optional<ChatMessage> message_;
    QString author_;
    QString preview_;
    QAbstractButton* cancel_ = nullptr;
};

// The composer's calls made on the thread of chatId, as a conversation makes them: a send goes to
// the thread (then onSent, where the page goes to the newest end), cancelling drops the reply
// target, attach runs attachChatPhotos over context. The ledger stays the page's to give.
ChatComposerArgs chatComposerThreadArgs(QWidget* context, ProviderContainer& container, qint64 chatId,
                                        std::function<void()> onSent = {});

// The reply preview's second line: the body of a text message (empty without one), else the
// kind of the message as the viewer sees it.
QString chatReplyPreviewText(const ChatMessage& message);

// The file dialog the attach asks for photos (their paths; empty when cancelled); a test binds
// its own.
struct ChatPhotoPicker {
    std::function<QCoro::Task<QStringList>(QWidget*)> pick;
};
extern const Provider<ChatPhotoPicker> chatPhotoPickerProvider;

// The attach of a chat: photos from the picker, their caption asked in a prompt (at most 1024
// characters; an empty one sends none), then sent in the thread of chatId, whose optimistic
// message carries the upload's progress. Nothing when either step is cancelled or context is
// gone by then.
QCoro::Task<void> attachChatPhotos(QWidget* context, ProviderContainer& container, qint64 chatId);
// The photos as the thread sends them: each path with its pixel size when the file reads as an
// image.
QList<ChatPhotoFile> chatPhotoFiles(const QStringList& paths);
