#pragma once
// Paints one chat of the list: the partner's letter in a circle, the name with a muted mark,
// the time of the last message, the last message cut to one line and the unread count. The open
// chat has the accent's tint. A click on a row is reported; the page opens that chat.
#include "shared/widgets/painted_action_keys.h"

#include <QtWidgets/QStyledItemDelegate>

class Clock;
class QAbstractItemView;

namespace shopchatrow {

inline constexpr int rowHeight = 68;
inline constexpr int avatarSize = 44;
// The time of a last message: "14:05" today, "12.03" this year, else "12.03.2024".
QString lastTimeText(const QDateTime& at, const QDateTime& now);
// The badge's text: the count, "99+" above 99; empty when there is nothing unread.
QString unreadText(int unread);

}  // namespace shopchatrow

class ShopChatRowDelegate : public QStyledItemDelegate, public PaintedActions {
    Q_OBJECT
public:
    ShopChatRowDelegate(QAbstractItemView* view, Clock& clock);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row itself is the one action: it opens.
    enum Action { Open };
    QList<int> paintedActions(const QModelIndex& index) const override;
    void firePaintedAction(const QModelIndex& index, int action) override;

signals:
    void rowTapped(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    Clock& clock_;
};
