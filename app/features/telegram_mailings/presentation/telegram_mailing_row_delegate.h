#pragma once
// Paints one Telegram mailing in the columns of the table head: title, status pill, progress with
// the delivered and total counts, creation time, and the cancel button while it can be cancelled.
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtWidgets/QStyledItemDelegate>

class QAbstractItemView;

namespace mailings {

class TelegramMailingsListModel;

// The column flex shares of the table: title, status, progress, date, cancel.
inline const QList<int> telegramTableFlexes{4, 2, 3, 2, 1};
// The x-ranges of the columns inside a row, as TableHeaderRow lays them out.
QList<QRect> telegramTableColumns(const QRect& row);

class TelegramMailingRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TelegramMailingRowDelegate(QAbstractItemView* view, TelegramMailingsListModel* model);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the row's cancel button is drawn; empty when the mailing cannot be cancelled.
    QRect cancelRect(int row, const QRect& rowRect) const;

private:
    QAbstractItemView* view_;
    TelegramMailingsListModel* model_;
};

}  // namespace mailings
