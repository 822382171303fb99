#pragma once
// The client table of the instalments page's by-client view: its columns (client, phone,
// agreements, next payment, remaining), the head over them and the delegate of one client.
#include "shared/widgets/table_header_row.h"

#include <QtWidgets/QStyledItemDelegate>

class QListView;
class ShopInstallmentClientsListModel;
struct ShopInstallmentClient;

namespace shopclientstable {
inline const QList<int> flex{4, 3, 2, 3, 3};
inline constexpr int sidePadding = 16;
inline constexpr int rowHeight = 52;
// The count of agreements, with the overdue ones as " (n!)".
QString agreementsText(const ShopInstallmentClient& client);
}  // namespace shopclientstable

class ShopInstallmentClientsHeader : public TableHeaderRow {
    Q_OBJECT
public:
    explicit ShopInstallmentClientsHeader(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
};

class ShopInstallmentClientRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ShopInstallmentClientRowDelegate(QListView* view, ShopInstallmentClientsListModel* model);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QListView* view_;
    ShopInstallmentClientsListModel* model_;
};
