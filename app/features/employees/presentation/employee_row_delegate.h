#pragma once
// Paints one employee under the page's four columns: an initials badge and the name, the phone,
// the balance in its colour, the day he was added; then the row's menu button, or a narrow gap
// for someone who may not manage employees.
#include <QtCore/QList>
#include <QtWidgets/QStyledItemDelegate>

namespace employees {

class EmployeeRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int sidePadding = 16;
    static constexpr int menuWidth = 48;
    static constexpr int gapWidth = 16;
    static const QList<int>& columnFlex();
    // What the header and the rows leave at the end.
    static int endWidth(bool canManage) { return canManage ? menuWidth : gapWidth; }
    // The menu button's place on a row.
    static QRect menuRect(const QRect& row);

    explicit EmployeeRowDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    void setCanManage(bool canManage) { canManage_ = canManage; }
    bool canManage() const { return canManage_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool canManage_ = false;
};

}  // namespace employees
