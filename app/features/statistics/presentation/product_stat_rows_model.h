#pragma once
// The rows of a products block: each a title with its code and detail, a value and an optional
// profit, formatted before they get here so the delegate only paints.
#include "features/statistics/presentation/stats_list_parts.h"

#include <QtCore/QAbstractListModel>
#include <QtGui/QColor>

#include <functional>
#include <optional>
#include <vector>

namespace stats {

// The profit under a row's value: "+" (also at 0) or the minus sign U+2212, then statsMoney of
// the absolute profit; error colour when negative, else positive.
struct ProfitLine {
    QString text;
    StatsTone tone = StatsTone::positive;
    bool operator==(const ProfitLine&) const = default;
};
std::optional<ProfitLine> profitLine(std::optional<double> profit, const std::optional<QString>& currencyCode);

struct ProductStatRow {
    QString title;
    std::optional<QString> code;
    std::optional<QString> detail;
    QString value;
    std::optional<QColor> valueColor;
    std::optional<double> profit;
    std::optional<QString> currencyCode;
    bool tappable = false;  // a chevron, and the row reacts to taps

    // The title, "—" when empty.
    QString shownTitle() const;
    // The code and the detail joined by " • ", each left out when empty; empty: no second line.
    QString subline() const;
    bool operator==(const ProductStatRow&) const = default;
};

class ProductStatRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { RowRole = Qt::UserRole + 1 };
    explicit ProductStatRowsModel(QObject* parent = nullptr);

    void setRows(QList<ProductStatRow> rows);
    // Rows made only once shown (and then kept): a block of thousands costs little until it is
    // scrolled through.
    void setRows(int count, std::function<ProductStatRow(int)> make);
    const ProductStatRow* rowAt(int row) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<ProductStatRow> rows_;
    std::function<ProductStatRow(int)> make_;
    mutable std::vector<std::optional<ProductStatRow>> made_;
};

}  // namespace stats

Q_DECLARE_METATYPE(stats::ProductStatRow)
