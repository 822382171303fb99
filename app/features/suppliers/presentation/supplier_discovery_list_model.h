#pragma once
// The shops a nearby search found, nearest first, with the ones being added as suppliers.
#include "features/suppliers/data/supplier_catalog_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QSet>

class SupplierDiscoveryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        ShopIdRole = Qt::UserRole + 1,
        DistanceTextRole,  // "2.0 km"
        AddingRole,        // its add runs (bool)
    };

    explicit SupplierDiscoveryListModel(QObject* parent = nullptr);

    // A new answer replaces every row.
    void setResults(QList<DiscoveredSupplier> results);
    // Rows whose adding changed repaint.
    void setAdding(QSet<qint64> shopIds);
    // After a language change: the texts repaint.
    void retranslate();

    const QList<DiscoveredSupplier>& results() const { return results_; }
    const DiscoveredSupplier& at(int row) const { return results_.at(row); }
    bool isAdding(qint64 shopId) const { return adding_.contains(shopId); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<DiscoveredSupplier> results_;
    QSet<qint64> adding_;
};
