/*
 * Presents calculator lines as a flat table and turns each new list of lines into narrow model
 * signals. setLines updates in place when the ids match, resets when ids repeat or kept lines
 * change order, and otherwise removes old rows before inserting new ones. updateRow then reports
 * just the cells whose content may differ, so its conditions have to follow what data() reads. A
 * line is recognised by its id; its row is only a position.
 */
#include "features/sales/presentation/sales_calc_line_model.h"

#include "features/sales/sales_texts.h"
#include "shared/format/trade_decimal.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

using namespace Qt::StringLiterals;

namespace sales {

// The quantity as entered wins over the stored one; a missing quantity, unit name or price goes in
// as an empty string.
QString salesCalcUnitLineText(const SalesCalcItem& item, const QString& code) {
    const std::optional<QString>& quantity = item.enteredQuantity ? item.enteredQuantity : item.quantity;
    return format::formatTradeQuantity(quantity.value_or(QString())) + u' ' +
           item.unitNameSnapshot.value_or(QString()) + u" × "_s +
           format::formatTradeMoney(item.unitPrice.value_or(QString()), code);
}

// Only a unit line with a code gets the code written after the amount; for other lines the code
// goes to the formatter alone.
QString salesCalcResultText(const SalesCalcItem& item, const QString& code) {
    const QString amount = format::formatTradeMoney(item.result, code);
    if (!item.isUnitLine() || code.isEmpty()) return amount;
    return amount + u' ' + code;
}

// A valid parent is a cell, and cells of a table have no children, hence 0.
int SalesCalcLineModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int SalesCalcLineModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// The pointer leads into rows_, so it must not be kept across setLines.
const SalesCalcLineRow* SalesCalcLineModel::rowAt(int row) const {
    return row >= 0 && row < rows_.size() ? &rows_.at(row) : nullptr;
}

int SalesCalcLineModel::rowOf(qint64 itemId) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_.at(i).item.id == itemId) return i;
    return -1;
}

QVariant SalesCalcLineModel::data(const QModelIndex& index, int role) const {
    const SalesCalcLineRow* row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!row) return {};
    const SalesCalcItem& item = row->item;
    switch (role) {
    case ItemIdRole: return item.id;
    case UnitLineRole: return item.isUnitLine();
    case LinkedRole: return item.productId.has_value();
    case NumberRole: return index.row() + 1;
    case Qt::EditRole:
        if (index.column() == NameColumn) return item.label.value_or(QString());
        if (index.column() == ExpressionColumn) return item.expression;
        return {};
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            // The dash exists only for display: EditRole gives an empty string for the same line.
            if (item.isUnitLine() && (!item.label || item.label->isEmpty())) return u"—"_s;
            return item.label.value_or(QString());
        case ExpressionColumn: return item.isUnitLine() ? salesCalcUnitLineText(item, row->code) : item.expression;
        case ResultColumn: return salesCalcResultText(item, row->code);
        default: return {};
        }
    case Qt::ToolTipRole:
        if (index.column() == ExpressionColumn && item.isUnitLine()) return sales_texts::structuredReadOnly();
        if (index.column() == DeleteColumn) return sales_texts::remove();
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == ResultColumn) return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

// Unit lines are read-only in both text columns. No cell gets ItemIsSelectable, so views cannot
// select any.
Qt::ItemFlags SalesCalcLineModel::flags(const QModelIndex& index) const {
    const SalesCalcLineRow* row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!row) return Qt::NoItemFlags;
    const bool field = index.column() == NameColumn || index.column() == ExpressionColumn;
    if (field && !row->item.isUnitLine()) return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}

void SalesCalcLineModel::updateRow(int row, const SalesCalcLineRow& next) {
    SalesCalcLineRow& current = rows_[row];
    if (current == next) return;
    const SalesCalcItem& a = current.item;
    const SalesCalcItem& b = next.item;
    // A changed unit marks all three cells, since data() words each of them differently for a unit
    // line.
    const bool unitChanged = a.productUnitId != b.productUnitId;
    const bool nameChanged = unitChanged || a.label != b.label || a.productId != b.productId;
    // Covers both wordings of the cell: the plain expression and the parts of
    // salesCalcUnitLineText. Changing 12000*3 to 12000*4 with its result reports the expression
    // and result cells and leaves the name cell, and an editor open there, alone.
    const bool exprChanged = unitChanged || a.expression != b.expression || current.code != next.code ||
                             a.quantity != b.quantity || a.enteredQuantity != b.enteredQuantity ||
                             a.unitNameSnapshot != b.unitNameSnapshot || a.unitPrice != b.unitPrice;
    const bool resultChanged = unitChanged || a.result != b.result || current.code != next.code;
    // The comparisons have to come first: a refers into current, so after this assignment a and b
    // would be equal. The signals have to come after it, because views read the new values through
    // data().
    current = next;
    // One cell at a time: the view then repaints that cell and refreshes only its editor.
    const auto changed = [this, row](int column) { emit dataChanged(index(row, column), index(row, column)); };
    if (nameChanged) changed(NameColumn);
    if (exprChanged) changed(ExpressionColumn);
    if (resultChanged) changed(ResultColumn);
}

void SalesCalcLineModel::setLines(const QList<SalesCalcLineRow>& next) {
    // The common case, an edit of one line: the same ids in the same order.
    bool sameIds = next.size() == rows_.size();
    for (qsizetype i = 0; sameIds && i < next.size(); ++i) sameIds = next.at(i).item.id == rows_.at(i).item.id;
    if (sameIds) {
        for (int i = 0; i < next.size(); ++i) updateRow(i, next.at(i));
        return;
    }

    QHash<qint64, int> nextRow;
    nextRow.reserve(next.size());
    // A repeated id overwrites its entry: ids 5, 7, 5 leave two entries for three lines, which the
    // size comparison below detects.
    for (int i = 0; i < next.size(); ++i) nextRow.insert(next.at(i).item.id, i);
    QSet<qint64> currentIds;
    currentIds.reserve(rows_.size());
    for (const SalesCalcLineRow& r : rows_) currentIds.insert(r.item.id);
    // Repeated ids cannot be told apart; neither can kept lines in a new order.
    bool reset = nextRow.size() != next.size() || currentIds.size() != rows_.size();
    int lastKept = -1;
    for (qsizetype i = 0; !reset && i < rows_.size(); ++i) {
        const auto found = nextRow.constFind(rows_.at(i).item.id);
        if (found == nextRow.cend()) continue;
        reset = *found < lastKept;
        lastKept = *found;
    }
    if (reset) {
        // A reset makes views close their editors, which the row-wise path below avoids for kept
        // lines.
        beginResetModel();
        rows_ = next;
        endResetModel();
        return;
    }

    // Goes from the end so that removals do not shift rows still to be checked, and takes
    // neighbours as one block. From 1, 2, 3, 4 to 1, 4, rows 1 to 2 go in one step.
    for (int i = int(rows_.size()) - 1; i >= 0;) {
        if (nextRow.contains(rows_.at(i).item.id)) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !nextRow.contains(rows_.at(first - 1).item.id)) --first;
        beginRemoveRows({}, first, i);
        rows_.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }
    // What is left is the kept lines in their new order; the new ones go in between.
    for (int i = 0; i < next.size();) {
        if (i < rows_.size() && rows_.at(i).item.id == next.at(i).item.id) {
            updateRow(i, next.at(i));
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < next.size() && !currentIds.contains(next.at(last + 1).item.id)) ++last;
        beginInsertRows({}, i, last);
        for (int k = i; k <= last; ++k) rows_.insert(k, next.at(k));
        endInsertRows();
        i = last + 1;
    }
}

}  // namespace sales
