#pragma once
// The small sheets of a message: its menu (only the entries that make sense for it), when it was
// sent, delivered and read, its change history, and the chat's general prompt. Each is shown
// through showChatSheet and closes with a value for its caller or with nothing.
#include "features/shop_chat/data/shop_chat_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class QLabel;
class QPlainTextEdit;
class QPushButton;

enum class MessageMenuAction { reply, copy, info, changes, deleteMessage, report, retry, discard };
Q_DECLARE_METATYPE(MessageMenuAction)

struct MessageMenuEntry {
    MessageMenuAction action;
    QString label;
    char16_t icon;
    bool danger = false;
};

// The menu of one message: a failed one only resends or drops; otherwise reply (writable chat,
// stored, not a service message), copy (a body or a ledger card), info and changes (stored;
// changes for a ledger card or a revised message), delete (my own active text, photo or voice
// note, stored) and report (the partner's active text, photo or voice note).
QList<MessageMenuEntry> messageMenuEntries(const ChatMessage& message, bool canWrite);

class MessageMenuSheet : public DialogContent {
    Q_OBJECT
public:
    MessageMenuSheet(ChatMessage message, bool canWrite, QWidget* parent = nullptr);

    // What "copy" puts on the clipboard: a message's body; for a ledger card the kind as I see
    // it with the amount and currency, a line per item as the service sent it, and the body.
    static QString copyText(const ChatMessage& message);

    const QList<MessageMenuEntry>& entries() const { return entries_; }
    QList<QPushButton*> rows() const { return rows_; }
    void choose(MessageMenuAction action);

private:
    ChatMessage message_;
    QList<MessageMenuEntry> entries_;
    QList<QPushButton*> rows_;
};

// One line of the info sheet.
struct MessageInfoRow {
    char16_t icon;
    QString label;
    QString value;
    bool operator==(const MessageInfoRow&) const = default;
};
// Sent (always), delivered (delivered or read), read, the record's date: in that order.
QList<MessageInfoRow> messageInfoRows(const ChatMessageInfo& info);

class MessageInfoSheet : public DialogContent {
    Q_OBJECT
public:
    explicit MessageInfoSheet(ChatMessageInfo info, QWidget* parent = nullptr);
    const QList<MessageInfoRow>& rowsShown() const { return rows_; }

private:
    QList<MessageInfoRow> rows_;
};

// The label of a change's action key; an unknown key as it is.
QString chatChangeLabel(const QString& action);
// "before → after" of an edited amount, else the reason in «», else nothing.
std::optional<QString> chatChangeDetail(const ChatChange& change);
// The actor with the role in parentheses when it is the owner or a seller.
QString chatChangeActor(const ChatChange& change);

class MessageChangesSheet : public DialogContent {
    Q_OBJECT
public:
    explicit MessageChangesSheet(QList<ChatChange> changes, QWidget* parent = nullptr);
    QLabel* emptyLabel() const { return empty_; }  // null with changes

private:
    QLabel* empty_ = nullptr;
};

struct ChatPromptOptions {
    QString title;
    QString body;
    QString confirmLabel;
    bool danger = false;
    std::optional<QString> hint;  // shows a text field
    int maxLength = 200;
    std::optional<QString> secondaryLabel;  // "back" when absent
};

// Complaint reasons may be longer than the default.
inline constexpr int chatReportMaxLength = 500;
inline constexpr int chatCaptionMaxLength = 1024;

class ChatPromptSheet : public DialogContent {
    Q_OBJECT
public:
    explicit ChatPromptSheet(ChatPromptOptions options, QWidget* parent = nullptr);

    // Closes with the trimmed text (empty without a field), which callers take as a yes.
    void confirm();
    void goBack();

    QPlainTextEdit* field() const { return field_; }  // null without a hint
    QLabel* counter() const { return counter_; }
    AppButton* confirmButton() const { return confirm_; }
    AppButton* secondaryButton() const { return secondary_; }

protected:
    void retranslate() override;

private:
    void limitText();

    ChatPromptOptions options_;
    QPlainTextEdit* field_ = nullptr;
    QLabel* counter_ = nullptr;
    AppButton* confirm_ = nullptr;
    AppButton* secondary_ = nullptr;
};

// The sheets shown and awaited over context (nothing without an in-window layer). The menu is
// 360 wide, the others take the default width.
QCoro::Task<std::optional<MessageMenuAction>> showMessageMenu(QWidget* context, ChatMessage message, bool canWrite);
QCoro::Task<void> showMessageInfo(QWidget* context, ChatMessageInfo info);
QCoro::Task<void> showMessageChanges(QWidget* context, QList<ChatChange> changes);
QCoro::Task<std::optional<QString>> showChatPrompt(QWidget* context, ChatPromptOptions options);
