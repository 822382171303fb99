#pragma once
#include <QtWidgets/QStyledItemDelegate>

// Paints a client row: the initial in a tinted circle, the name over the phone, the balance at
// the right; a thin divider under every row but the last. The progress row is a small circle.
class InstalmentClientRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 60;
    static constexpr int avatarRadius = 20;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
