#pragma once
// Paints one transaction under the table's columns: the type with its arrow, the signed amount,
// the description (and whether it came out of the cash register), the date, the user, then the
// delete button when the row may be deleted.
#include <QtCore/QList>
#include <QtWidgets/QStyledItemDelegate>

class QAbstractItemModel;

namespace employees {

class EmployeeTransactionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int sidePadding = 16;
    static constexpr int amountGap = 20;  // between the right-aligned amount and the description
    static constexpr int deleteWidth = 44;
    static constexpr int descriptionFloor = 120;  // what the description keeps before others give way
    static const QList<int>& columnFlex();
    static QRect deleteRect(const QRect& row);

    using QStyledItemDelegate::QStyledItemDelegate;

    // Measures the type, amount, date and user of every row and the heads' texts (headWidths, one
    // per column), so that columnMinimums gives them the width they need.
    void measure(const QAbstractItemModel& model, const QList<int>& headWidths);
    // The columns' minimums in a row this wide: the measured ones, the description's 0 (it takes
    // the rest). Where that leaves the description less than its floor or its head's longest word,
    // the user goes under the date (the user's column is 0), then the date on two lines too.
    QList<int> columnMinimums(int rowWidth) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int type_ = 0;
    int amount_ = 0;
    int date_ = 0;     // on one line
    int dateDay_ = 0;  // the wider of the day and the time, each on its own line
    int user_ = 0;
    int description_ = descriptionFloor;
};

}  // namespace employees
