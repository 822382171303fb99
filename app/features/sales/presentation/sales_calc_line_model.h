#pragma once
// The active sheet's lines as table rows, keyed by the line id: new lines from the state update
// the rows they belong to, so that an open field of a line stays open while its line changes.
#include "features/sales/data/sales_calc_models.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QList>
#include <QtCore/QString>

namespace sales {

// One line and the code of its currency (empty when none is known).
struct SalesCalcLineRow {
    SalesCalcItem item;
    QString code;
    bool operator==(const SalesCalcLineRow&) const = default;
};

// What a line's cells read: a unit line's quantity, unit and price ("2 dona × 15 000"), and the
// result, with the code after it on a unit line.
QString salesCalcUnitLineText(const SalesCalcItem& item, const QString& code);
QString salesCalcResultText(const SalesCalcItem& item, const QString& code);

class SalesCalcLineModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NumberColumn, NameColumn, ExpressionColumn, ResultColumn, DeleteColumn, ColumnCount };
    // The number is the position (NumberRole), not a value of the line: an insertion above
    // renumbers the rows without changing them.
    enum Role { ItemIdRole = Qt::UserRole + 1, UnitLineRole, LinkedRole, NumberRole };
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Display: the name ("—" for a unit line without one), the expression or a unit
    // line's text, the result. Edit: the name and the expression as typed.
    QVariant data(const QModelIndex& index, int role) const override;
    // Only a free line's name and expression are editable.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Rows of lines that keep their id are updated in place (a data change of the cells that
    // differ), lines that went are removed and new ones inserted where they stand; only a new
    // order of the kept lines resets the model.
    void setLines(const QList<SalesCalcLineRow>& rows);
    const QList<SalesCalcLineRow>& rows() const { return rows_; }
    const SalesCalcLineRow* rowAt(int row) const;
    // -1 for an id not shown.
    int rowOf(qint64 itemId) const;

private:
    void updateRow(int row, const SalesCalcLineRow& next);

    QList<SalesCalcLineRow> rows_;
};

}  // namespace sales
