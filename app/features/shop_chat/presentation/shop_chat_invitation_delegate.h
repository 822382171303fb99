#pragma once
// Paints one incoming invitation: the host shop's letter, "… invites you to a chat", who sent
// it, and an arrow; a click on the row is reported (the page opens the accept sheet).
#include "shared/widgets/painted_action_keys.h"

#include <QtWidgets/QStyledItemDelegate>

class ShopChatInvitationDelegate : public QStyledItemDelegate, public PaintedActions {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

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
};
