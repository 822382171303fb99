#pragma once
// The schedule table of the details page: its columns (number, date, amount, paid, remaining,
// status, action), the head over them and the delegate of one entry with its pay button.
#include "shared/widgets/table_header_row.h"

#include <QtWidgets/QStyledItemDelegate>

class InstalmentScheduleModel;
class QListView;

namespace instalmentschedule {
inline const QList<int> flex{1, 3, 3, 3, 3, 2, 4};
inline constexpr int sidePadding = 16;
inline constexpr int rowHeight = 60;
inline constexpr int buttonHeight = 36;
Qt::Alignment alignment(int column);
// The pay button of an unpaid entry in a row of that rectangle; empty for a paid one.
QRect payButtonRect(const QRect& row, const QString& label);
}  // namespace instalmentschedule

class InstalmentScheduleHeader : public TableHeaderRow {
    Q_OBJECT
public:
    explicit InstalmentScheduleHeader(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
};

class InstalmentScheduleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    InstalmentScheduleDelegate(QListView* view, InstalmentScheduleModel* model);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void payPressed(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QListView* view_;
    InstalmentScheduleModel* model_;
};
