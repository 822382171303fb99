#pragma once
// Paints a business of the directory as a card 340 wide: the name, the activity, the distance,
// two lines of the description, the address and, with a phone, the call button, the card's only
// action. Cards of one height sit in a wrapping grid 12 apart.
#include "shared/widgets/painted_action_keys.h"

#include <QtWidgets/QStyledItemDelegate>

class QListView;

namespace community {

class CommunityDirectoryCardDelegate : public QStyledItemDelegate, public PaintedActions {
    Q_OBJECT
public:
    static constexpr int cardWidth = 340;
    static constexpr int cardHeight = 200;
    static constexpr int gap = 12;

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Within a grid cell: the card, and the call button of a business with a phone (empty without).
    static QRect cardRect(const QRect& cell);
    static QRect callRect(const QRect& cell, const QModelIndex& index);
    // The call button's label: "Позвонить: +998 …".
    static QString callLabel(const QString& phone);

    enum Action { Call };
    QList<int> paintedActions(const QModelIndex& index) const override;
    void firePaintedAction(const QModelIndex& index, int action) override;

signals:
    void callPressed(const QString& phone);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    int pressedRow_ = -1;
};

// Icon mode, wrapping, uniform cells of the card's size and no selection.
void setUpCommunityDirectoryGrid(QListView* grid);

}  // namespace community
