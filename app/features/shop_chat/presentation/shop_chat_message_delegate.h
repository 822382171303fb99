#pragma once
// Paints one message of the open chat as a plain row: mine on the right on the accent's tint,
// the partner's on the left with the author's name, chat lines centred in grey; under the text
// its time, and for a message of mine still on its way "sending" or, failed, "not sent".
#include <QtWidgets/QStyledItemDelegate>

class QAbstractItemView;

class ShopChatMessageDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ShopChatMessageDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the text of a row of that width goes (the bubble without its padding).
    static int bubbleWidth(int rowWidth);

signals:
    // A press on a failed message of mine: the page sends it again.
    void failedTapped(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QAbstractItemView* view_;
};
