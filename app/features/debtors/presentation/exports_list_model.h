#pragma once
#include "features/debtors/data/debtor_models.h"

#include <QtCore/QAbstractListModel>

// The earlier exports, one painted row each: status mark, "#id · created", the reason or the
// status, and a download mark on finished ones.
class ExportsListModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setExports(const QList<ShopExport>& exports);
    void setBusy(bool busy);
    bool busy() const { return busy_; }
    const ShopExport& at(int row) const { return exports_[row]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    static QString subtitle(const ShopExport& e);
    static bool finished(const ShopExport& e);

private:
    QList<ShopExport> exports_;
    bool busy_ = false;
};
