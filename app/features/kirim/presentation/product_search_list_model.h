#pragma once
// The products the goods-receipt product search lists, and the texts each of its rows shows.
#include "features/kirim/data/kirim_models.h"

#include <QtCore/QAbstractListModel>

// Its code, then "Qoldiq: <stock> <unit>" when the stock is known, joined by " · ".
QString kirimSearchSubtitle(const KirimProduct& product);
// The last purchase price when it is above 0, else the price (0 without one), in its currency.
QString kirimSearchAmount(const KirimProduct& product);

class KirimProductSearchModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Display: the product's display name.
    enum Role { SubtitleRole = Qt::UserRole + 1, AmountRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QList<KirimProduct>& rows() const { return rows_; }
    // Each search answers a whole new list.
    void setRows(QList<KirimProduct> rows);

private:
    QList<KirimProduct> rows_;
};
