/*
 * Serves a client's history to a table view as four read-only columns. setRows() replaces two
 * parallel lists, the items and the balance after each one, and data() derives a cell's text,
 * alignment, colour and font from them on request. Whether an item is a repayment decides which of
 * the two amount columns it fills. Column numbers are fixed: data(), headerData() and
 * columnCount() must agree on them.
 */
#include "features/client_profile/presentation/history_table_model.h"

#include "features/client_profile/presentation/history_entries.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtGui/QFont>
#include <QtWidgets/QApplication>

HistoryTableModel::HistoryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The two lists are matched by index, so balances[i] must belong to rows[i]. Both change inside
// one model reset, so an attached view never reads new rows beside old balances.
void HistoryTableModel::setRows(QList<HistoryItem> rows, QList<std::optional<double>> balances) {
    beginResetModel();
    rows_ = std::move(rows);
    balances_ = std::move(balances);
    endResetModel();
}

QString HistoryTableModel::balanceText(int row) const {
    // value() gives an empty optional past the end of the list, so a row without a balance shows
    // the missing-value text. rows_ is indexed only when a balance exists.
    const std::optional<double> b = balances_.value(row);
    return b ? format::formatMoney(*b, rows_[row].currencyCode.value_or(QString())) : format::missingValue();
}

// A table has no child rows, so a valid parent must report zero.
int HistoryTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int HistoryTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant HistoryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const HistoryItem& item = rows_[index.row()];
    const bool repayment = item.type == u"repayment";
    // A repayment of 500 fills column 1 and leaves column 2 blank; an item of another type does
    // the reverse.
    const bool amountColumn = (index.column() == 1 && repayment) || (index.column() == 2 && !repayment);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return format::formatDateTime(item.date);
        case 1:
        case 2:
            return amountColumn
                       ? format::formatMoney(historyview::absAmount(item), item.currencyCode.value_or(QString()))
                       : QString();
        case 3: return balanceText(index.row());
        }
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // Tested before the column colours so that a cancelled amount turns grey instead of
        // keeping its income or expense colour.
        if (index.column() == 0 || (amountColumn && item.isCancelled))
            return QApplication::palette().color(QPalette::Dark);
        if (index.column() == 1) return AppColors::positive();
        if (index.column() == 2) return AppColors::errorColor();
        return {};
    case Qt::FontRole: {
        QFont f = theme::uiFont(13, index.column() == 3 ? QFont::DemiBold : QFont::Normal);
        // Only the amount is struck out; the date and balance of a cancelled item stay plain.
        f.setStrikeOut(amountColumn && item.isCancelled);
        return f;
    }
    default: return {};
    }
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole)
        return section == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (section) {
    case 0: return l10n::tr(u"Дата", u"Sana");
    case 1: return l10n::tr(u"Приход", u"Kirim");
    case 2: return l10n::tr(u"Расход", u"Chiqim");
    case 3: return l10n::tr(u"Остаток", u"Balans");
    }
    return {};
}
