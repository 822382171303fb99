#pragma once
// Paints one report as a row under the tab's header: the format's icon and the kind, the period,
// the format, when it was made and the status chip.
#include <QtCore/QList>
#include <QtWidgets/QStyledItemDelegate>

class SupplierReportRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The header's side padding and the columns' shares, so the cells stand under its labels.
    static constexpr int sidePadding = 16;
    static QList<int> columnFlex() { return {3, 3, 2, 2, 2}; }

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
