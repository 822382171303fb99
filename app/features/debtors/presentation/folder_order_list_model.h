#pragma once
#include "features/debtors/data/debtor_models.h"

#include <QtCore/QAbstractListModel>

// The working order of the reorder dialog. A drag arrives as moveRows with the target counted
// with the dragged row still in place, which is what the list view reports.
class FolderOrderModel final : public QAbstractListModel {
public:
    explicit FolderOrderModel(QList<ClientFolder> folders, QObject* parent);

    const QList<ClientFolder>& folders() const { return folders_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

    // The dragged row's position; a view that does not move rows itself drops it back here.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent) override;

    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;

private:
    QList<ClientFolder> folders_;
};
