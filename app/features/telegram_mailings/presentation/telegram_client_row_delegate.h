#pragma once
// One compact row of the compose dialog's client list: a check box in the primary colour, the
// name and, when there is one, the phone under it.
#include <QtWidgets/QStyledItemDelegate>

namespace mailings {

class TelegramClientRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace mailings
