#pragma once
// The sale's lines as the checkout lists them, and the texts of a line row.
#include "features/sales/data/sale_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace sales {

// What a line row shows. number counts from 1; code is the line's currency code, else the
// sale's.
QString checkoutLineTitle(const SalesCalcItem& line, int number, const QString& code);
std::optional<QString> checkoutLineSubtitle(const SalesCalcItem& line, const QString& code);
// With the code, except a line without a unit in a sale of fewer than two currencies.
QString checkoutLineAmount(const SalesCalcItem& line, const QString& code, bool multiCurrency);

// The sale's lines as the checkout lists them.
class CheckoutLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NumberRole = Qt::UserRole + 1, SubtitleRole, AmountRole, EditableRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The codes of each line's currency (the sale's code when it has none).
    void setLines(QList<SalesCalcItem> lines, QList<QString> codes, bool multiCurrency, bool editable);
    void setEditing(bool editing);
    bool isEditing() const { return editing_; }

private:
    QList<SalesCalcItem> lines_;
    QList<QString> codes_;
    bool multiCurrency_ = false;
    bool editable_ = false;
    bool editing_ = false;
};

}  // namespace sales
