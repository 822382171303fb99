#pragma once
// The rows of the statistics' category table: each category's share of the period.
#include "features/cash_register/data/kassa_models.h"

#include <QtCore/QAbstractListModel>

class KassaCategoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, AmountTextRole, PercentRole };

    explicit KassaCategoryListModel(QObject* parent = nullptr);

    // currency: the text after each amount.
    void setRows(QList<KassaCategoryShare> rows, QString currency);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const KassaCategoryShare& at(int row) const { return rows_.at(row); }
    const QList<KassaCategoryShare>& rows() const { return rows_; }
    QString amountText(const KassaCategoryShare& share) const;

private:
    QList<KassaCategoryShare> rows_;
    QString currency_;
};

// The bar's filled part: the percent within 0 to 100, as a fraction.
double kassaShareFill(int percent);
