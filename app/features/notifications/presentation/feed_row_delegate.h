#pragma once
// A row of the notifications page's lists: the icon (with a red dot while a notification is
// unread), the title in bold while unread, up to two lines of body and the date at the right.
#include <QtWidgets/QStyledItemDelegate>

namespace notifications {

class FeedRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace notifications
