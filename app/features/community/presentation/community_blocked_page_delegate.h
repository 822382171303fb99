#pragma once
// Paints a blocked user's row: the avatar, the name (or "—") over the date of the block, the
// "unblock" button at the right (disabled while that user's unblocking runs) and a thin divider
// under every row but the last.
#include "shared/widgets/painted_action_keys.h"

#include <QtWidgets/QStyledItemDelegate>

class Clock;
class RemoteImages;

namespace community {

class CommunityBlockedDelegate : public QStyledItemDelegate, public PaintedActions {
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;
    static constexpr int avatarRadius = 18;

    CommunityBlockedDelegate(Clock& clock, QAbstractItemView* view);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    static QRect buttonRect(const QRect& row);

    enum Action { Unblock };
    QList<int> paintedActions(const QModelIndex& index) const override;
    void firePaintedAction(const QModelIndex& index, int action) override;

signals:
    void unblockPressed(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    RemoteImages* images_;
    int pressedRow_ = -1;
};

}  // namespace community
