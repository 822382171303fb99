#pragma once
// The suppliers a picker shows (goods receipt's and the quick record's), in the order of the answer.
#include "features/suppliers/suppliers_controller.h"

#include <QtCore/QAbstractListModel>

class RemoteImages;

class SupplierPickListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1,  // the name, "—" without one
        PhoneRole,                    // the phone as shown
        BalanceRole,                  // the total amount, 0 when absent (double)
        BalanceTextRole,              // the total with its currency code
    };

    explicit SupplierPickListModel(QObject* parent = nullptr);

    // A new answer replaces every row.
    void setRows(QList<SupplierListItem> rows);
    const QList<SupplierListItem>& rows() const { return rows_; }

    // Where the delegate takes the avatars' pictures from; may be null.
    void setImages(RemoteImages* images) { images_ = images; }
    RemoteImages* images() const { return images_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<SupplierListItem> rows_;
    RemoteImages* images_ = nullptr;
};
