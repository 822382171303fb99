#pragma once
#include <QtWidgets/QStyledItemDelegate>

#include <functional>

class Clock;
class QLineEdit;
class QListView;
class RemoteImages;
class SupplierPickListModel;

// Paints a picker row: the supplier's avatar, its name over its phone, its balance at the right
// in the balance's colour; a 1 px divider under every row but the last.
class SupplierPickRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 60;
    static constexpr int avatarRadius = 20;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The list of a supplier picker: a plain view over a SupplierPickListModel painted by the
// delegate above, with the avatars' pictures fetched on clock (the images belong to owner).
struct SupplierPickList {
    QListView* view;
    SupplierPickListModel* model;
    RemoteImages* images;
};
SupplierPickList makeSupplierPickList(Clock& clock, QWidget* parent, QObject* owner);

// The keyboard of a picker's search field: Up and Down move the marked row, Enter chooses it
// (the first row when none is marked), while the list shows rows that answer the field's text
// (answersField; a list of an older text is never chosen from).
void bindSupplierPickKeys(QLineEdit* search, QListView* list, std::function<bool()> answersField,
                          std::function<void(int row)> choose);
