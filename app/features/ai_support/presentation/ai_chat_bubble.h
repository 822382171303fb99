#pragma once
// The bubbles of the assistant's thread, painted by AiThreadDelegate: the Markdown answers,
// operator notes, failed replies with a retry, action buttons, charges and the new-messages
// divider. A row's layout is worked out once per width and kept; clicks land on the row they
// hit.
#include "features/ai_support/ai_support_feature.h"  // aiMoneyText, describeAiCharge
#include "features/ai_support/data/ai_support_repository.h"
#include "features/ai_support/presentation/ai_thread_model.h"
#include "shared/widgets/painted_action_keys.h"

#include <QtGui/QPixmap>
#include <QtGui/QTextDocument>
#include <QtWidgets/QStyledItemDelegate>

#include <memory>
#include <unordered_map>

namespace ai_support {

// The widest a bubble may be: half the window clamped to 320…680, and at most 85 % of the room.
int aiBubbleMaxWidth(int windowWidth, int available);

// Where the parts of one bubble stand, in the row's own coordinates.
struct AiBubbleLayout {
    QSize size;  // the whole row
    QRect bubble;
    QRect newTag, operatorTag;
    QRect image;
    QPixmap picture;
    QRect attachment;
    QString attachmentText;
    QRect content;
    std::shared_ptr<QTextDocument> text;
    QRect retry;
    QList<QRect> chips;
    QRect charges;
    QString chargesText;
};

class AiThreadDelegate : public QStyledItemDelegate, public PaintedActions {
    Q_OBJECT
public:
    explicit AiThreadDelegate(QObject* parent = nullptr);

    void setDividerText(const QString& text);
    const QString& dividerText() const { return dividerText_; }
    // Action buttons are drawn only while the account may use them.
    void setActionsShown(bool shown);
    bool actionsShown() const { return actionsShown_; }
    // Drops every kept layout (a new look, a reset thread).
    void clear() { cache_.clear(); }

    // The row's layout for a view width; rowWidth is the room for the row, windowWidth the window's.
    const AiBubbleLayout& layoutFor(const AiThreadEntry& entry, int rowWidth, int windowWidth) const;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // A failed message's retry, then an answer's action chips (chip i is firstChip + i).
    static constexpr int retryAction = 0;
    static constexpr int firstChip = 1;
    QList<int> paintedActions(const QModelIndex& index) const override;
    void firePaintedAction(const QModelIndex& index, int action) override;

signals:
    void retryRequested(const ChatMessagePtr& message);
    void actionTriggered(const AiChatAction& action);

private:
    struct Kept {
        ChatMessagePtr message;  // keeps the key's object alive
        bool isNew = false;
        int rowWidth = 0, windowWidth = 0;
        AiBubbleLayout layout;
    };
    AiBubbleLayout build(const AiThreadEntry& entry, int rowWidth, int windowWidth) const;
    const AiBubbleLayout* layoutAt(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QString dividerText_;
    bool actionsShown_ = false;
    mutable std::unordered_map<const ChatMessage*, Kept> cache_;
    mutable AiBubbleLayout divider_;
};

}  // namespace ai_support
