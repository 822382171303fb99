#pragma once
// The items a recipient prices, one row each: name, quantity with its unit, and the price text
// typed into the row's field.
#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

#include <optional>

namespace shoppinglist {

struct PriceItemRow {
    qint64 id = 0;
    QString name;
    double quantity = 0;
    QString unit;       // empty when the item has none
    QString priceText;  // as typed
};

class PriceItemsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, QuantityLineRole, PriceTextRole };

    using QAbstractListModel::QAbstractListModel;

    // Keeps the typed prices of rows whose id stays.
    void setRows(QList<PriceItemRow> rows);
    const QList<PriceItemRow>& rows() const { return rows_; }
    int rowOf(qint64 id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // The price text of a row was changed from its field.
    void priceEdited(qint64 id, const QString& text);

private:
    QList<PriceItemRow> rows_;
};

}  // namespace shoppinglist
