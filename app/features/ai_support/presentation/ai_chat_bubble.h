#pragma once
// One message of the assistant's chat, and the one-line wording of what an AI use cost.
#include "features/ai_support/ai_support_strings.h"
#include "features/ai_support/data/ai_support_repository.h"

#include <QtWidgets/QFrame>

#include <functional>

class QLabel;
class QToolButton;

namespace ai_support {

QString aiMoneyText(const AiSupportStrings& strings, double amount, const QString& currency);
QString describeAiCharge(const AiSupportStrings& strings, const AiCharge& charge);

// The widest a bubble may be: half the window clamped to 320…680, and at most 85 % of the room.
int aiBubbleMaxWidth(int windowWidth, int available);

class AiChatBubble : public QFrame {
    Q_OBJECT
public:
    AiChatBubble(ChatMessagePtr message, std::function<void()> onRetry = {}, bool isNew = false,
                 std::function<void(const AiChatAction&)> onAction = {}, QWidget* parent = nullptr);

    const ChatMessagePtr& message() const { return message_; }
    bool isUser() const { return message_->role == ChatRole::user; }
    QToolButton* retryButton() const { return retry_; }
    QList<QToolButton*> actionChips() const { return chips_; }
    QLabel* chargesLabel() const { return charges_; }
    // The content's own view: a plain label for the user, AiAnswerText for others.
    QLabel* contentView() const { return content_; }
    // Lays the bubble out for a window and the room beside it.
    void fitTo(int windowWidth, int available);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copyContent();

    ChatMessagePtr message_;
    QToolButton* retry_ = nullptr;
    QList<QToolButton*> chips_;
    QLabel* charges_ = nullptr;
    QLabel* content_ = nullptr;
};

}  // namespace ai_support
