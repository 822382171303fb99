#pragma once
// Paints one transaction under the table's columns: the type with its arrow, the signed amount,
// the description (and whether it came out of the cash register), the date, the user, then the
// delete button when the row may be deleted.
#include <QtCore/QList>
#include <QtWidgets/QStyledItemDelegate>

namespace employees {

class EmployeeTransactionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int sidePadding = 16;
    static constexpr int amountGap = 20;  // between the right-aligned amount and the description
    static constexpr int deleteWidth = 44;
    static const QList<int>& columnFlex();
    static QRect deleteRect(const QRect& row);

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace employees
