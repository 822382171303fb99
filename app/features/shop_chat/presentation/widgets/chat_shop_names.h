#pragma once
// The two shop names of an open conversation, kept on the conversation's widget so the views
// below it can name authors; and the pill of the chat's start and end.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

struct ChatAuthor;
struct ChatMessage;
struct ChatReplyRef;

class ChatShopNames : public QObject {
    Q_OBJECT
public:
    // Puts a holder on conversation (or updates the one there) and returns it.
    static ChatShopNames* install(QWidget* conversation, const QString& myShopName, const QString& partnerShopName);
    // The holder on widget or its nearest ancestor; null when there is none.
    static ChatShopNames* maybeOf(const QWidget* widget);

    QString myShopName() const { return myShopName_; }
    QString partnerShopName() const { return partnerShopName_; }
    // Notifies only when a name changed.
    void setNames(const QString& myShopName, const QString& partnerShopName);

    // A message's author: its non-blank shop name, else the holder's name for the side, else its
    // own name. names may be null.
    static QString author(const ChatShopNames* names, const ChatAuthor& author, bool mine);
    static QString author(const QWidget* context, const ChatAuthor& author, bool mine);
    // A quoted author: the quote's shop name, else (only when the quote said its side: true for
    // "mine") the holder's name for that side, else the quoted author's name. ChatReplyRef does
    // not keep whether "side" was sent, so the caller says it; without it no shop name is borrowed.
    static QString reply(const ChatShopNames* names, const ChatReplyRef& quoted, std::optional<bool> side);
    static QString reply(const QWidget* context, const ChatReplyRef& quoted, std::optional<bool> side);

signals:
    void changed();

private:
    explicit ChatShopNames(QWidget* conversation);
    QString myShopName_;
    QString partnerShopName_;
};

// The text of the service pill: "Чат начат" or "Чат завершён", the author, the time.
QString servicePillText(const ChatMessage& message, const ChatShopNames* names);

// The centred pill of "chat_started" and "chat_ended".
class ServicePill : public QWidget {
    Q_OBJECT
public:
    explicit ServicePill(const ChatMessage& message, QWidget* parent = nullptr);
    ~ServicePill() override;

    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Impl;
    Impl* d;
};
