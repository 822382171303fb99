#pragma once
// The loaded price changes of the price history dialog and the texts one row shows.
#include "features/sklad/presentation/detail/price_history_dialog.h"
#include "features/sklad/presentation/sklad_paged_list.h"

#include <QtGui/QColor>

// What one price-change row shows, worked out once for painting and for tests.
struct PriceHistoryRowView {
    QString type;  // the type label
    bool cost = false;
    QString oldValue;
    QString newValue;
    QString unitLine;  // the unit (or the old-record text), then " · " and who changed it
    QString when;

    // Orange for the cost, the primary colour otherwise.
    QColor typeColour() const;
};
PriceHistoryRowView priceHistoryRowView(const PriceHistoryItem& item);

class PriceHistoryListModel : public SkladPagedRows<PriceHistoryItem> {
    Q_OBJECT
public:
    using SkladPagedRows<PriceHistoryItem>::SkladPagedRows;
    // Null for the "more" row.
    std::optional<PriceHistoryRowView> rowView(int row) const;

protected:
    QVariant itemData(const PriceHistoryItem& item, int role) const override;
};
