#pragma once
// Paints one task of the list: the kind's badge, the title in up to two lines with the state
// under it, the reward at the right, the selected row tinted, and a divider under each row.
#include <QtWidgets/QStyledItemDelegate>

namespace socialtasks {

class SocialTaskRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 76;
    static constexpr int badge = 40;
    static constexpr int padding = 16;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace socialtasks
