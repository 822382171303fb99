#pragma once
// The small pieces around a chat bubble's content: the quote of the message answered, the
// footer with the edited mark, time and delivery ticks, the receipt link under a card and the
// row that offers to send a failed message again. Each draws its own texts, so nothing outside
// is ever read as markup.
#include "features/shop_chat/data/shop_chat_models.h"

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

// The chat's own language choice for its inline texts.
QString chatLanguageText(QStringView ru, QStringView uz);

// ---- Footer ----

// What the footer shows after the time, for my messages only.
enum class ChatTick { none, sending, failed, sent, delivered, read };
ChatTick chatTickOf(const ChatMessage& message);
// "изменено " when the message was edited or has revisions, else empty.
QString chatEditedMark(const ChatMessage& message);

class ChatBubbleFooter : public QWidget {
    Q_OBJECT
public:
    // onImage: white on a dark pill, for a photo without a caption.
    ChatBubbleFooter(const ChatMessage& message, bool onImage, QWidget* parent = nullptr);

    ChatTick tick() const { return tick_; }
    QString text() const;  // the edited mark and the time
    bool onImage() const { return onImage_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString edited_;
    QString time_;
    ChatTick tick_;
    bool onImage_;
};

// ---- Reply quote ----

// The second line of a quote: the viewer's kind label when it is not a text, the amount with its
// currency, the body; joined with " · ".
QString replyQuoteDetail(const ChatReplyRef& ref);

class ReplyQuote : public QAbstractButton {
    Q_OBJECT
public:
    // The title comes from the conversation's shop names, looked up from this widget.
    ReplyQuote(ChatReplyRef ref, std::function<void()> onTap, QWidget* parent = nullptr);

    const ChatReplyRef& ref() const { return ref_; }
    QString title() const;
    QString detail() const { return replyQuoteDetail(ref_); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChatReplyRef ref_;
};

// ---- Receipt link ----

class ReceiptLink : public QAbstractButton {
    Q_OBJECT
public:
    ReceiptLink(ChatAction action, std::function<void()> onTap, QWidget* parent = nullptr);

    const ChatAction& action() const { return action_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChatAction action_;
};

// ---- Failed send ----

QString failedSendText();

class FailedSendRow : public QWidget {
    Q_OBJECT
public:
    explicit FailedSendRow(std::function<void()> onRetry, QWidget* parent = nullptr);

    QAbstractButton* button() const { return button_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QAbstractButton* button_ = nullptr;
};
