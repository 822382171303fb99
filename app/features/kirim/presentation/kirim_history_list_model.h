#pragma once
// The posted receipts as the history shows them: one row per delivery (the receipts posted
// together), in the order of each delivery's first receipt.
#include "features/kirim/data/kirim_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

namespace kirim {

// The receipts of one delivery, or one receipt without a delivery.
struct KirimHistoryGroup {
    QList<SupplierInvoice> receipts;

    const SupplierInvoice& first() const { return receipts.first(); }
    bool allCancelled() const;
    // A cancelled receipt's remaining amount counts too.
    bool owes() const;
    qint64 lineCount() const;
};

// Groups by delivery id, keeping the order in which each delivery first appears.
QList<KirimHistoryGroup> groupKirimHistory(const QList<SupplierInvoice>& receipts);

class KirimHistoryListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SupplierRole = Qt::UserRole + 1,
        DateRole,
        GoodsRole,
        AmountLinesRole,  // QStringList, one per receipt
        StruckRole,       // QVariantList of bool, beside each amount line
        StatusTextRole,
        StatusColorRole,
        OpenableRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setReceipts(const QList<SupplierInvoice>& receipts);
    const QList<KirimHistoryGroup>& groups() const { return groups_; }
    const KirimHistoryGroup& group(int row) const { return groups_[row]; }
    // Texts follow the language: every row is drawn anew.
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<KirimHistoryGroup> groups_;
};

}  // namespace kirim
