/*
 * Feeds a list view with one flat run of items in which letter headers and debtor rows share the
 * same index space. setRows builds that run, and debtor lookups go from item index to Item to
 * rows_, so item and row numbers differ once headers are on. Pointers from debtorAt lead into
 * rows_ and hold only until the next setRows.
 */
#include "features/debtors/presentation/debtor_list_model.h"

#include "features/debtors/presentation/debtor_lists.h"
#include "shared/format/date_format.h"
#include "shared/format/grapheme.h"

#include <algorithm>

using namespace Qt::StringLiterals;

DebtorListModel::DebtorListModel(QObject* parent) : QAbstractListModel(parent) {}

void DebtorListModel::setRows(QList<Debtor> rows, bool letterHeaders, std::optional<QString> fallbackCurrency) {
    QList<Item> items;
    items.reserve(rows.size() + (letterHeaders ? 32 : 0));
    QString previous;
    for (int i = 0; i < rows.size(); ++i) {
        if (letterHeaders) {
            QString letter = format::firstGrapheme(rows[i].name);
            if (letter.isEmpty()) letter = u"#"_s;
            // Only neighbours are compared, so rows must arrive grouped by first letter or a
            // header repeats. Anna, Aziz, Boris give A, 0, 1, B, 2: five items for three rows.
            if (i == 0 || letter != previous) items.push_back({-1, letter});
            previous = letter;
        }
        items.push_back({int(i), QString()});
    }
    const qsizetype before = items_.size();
    const qsizetype after = items.size();
    // Rows that stay change in place and the rest come or go at the end, so the view keeps
    // its scroll position; each step leaves the model consistent for its signal.
    if (after < before) {
        // Going from 10 items to 6, items 6 to 9 leave first while the old rows_ is still in
        // place, so the six left keep pointing at existing rows.
        beginRemoveRows({}, int(after), int(before - 1));
        items_.resize(after);
        endRemoveRows();
        rows_ = std::move(rows);
        items_ = std::move(items);
        fallback_ = std::move(fallbackCurrency);
        if (after > 0) emit dataChanged(index(0), index(int(after - 1)));
        return;
    }
    rows_ = std::move(rows);
    fallback_ = std::move(fallbackCurrency);
    // Only as many items as before go in here, so rowCount keeps its old value until
    // beginInsertRows announces the rest.
    items_ = items.mid(0, before);
    if (before > 0) emit dataChanged(index(0), index(int(before - 1)));
    if (after > before) {
        beginInsertRows({}, int(before), int(after - 1));
        items_ = std::move(items);
        endInsertRows();
    }
}

int DebtorListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(items_.size()); }

QVariant DebtorListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Item& item = items_[index.row()];
    const Debtor* row = item.row >= 0 ? &rows_[item.row] : nullptr;
    switch (role) {
    case Qt::DisplayRole: return row ? QVariant(row->name.value_or(format::missingValue())) : QVariant(item.letter);
    case IdRole: return row ? QVariant(row->id) : QVariant();
    case LetterRole: return row ? QVariant() : QVariant(item.letter);
    default: return {};
    }
}

const Debtor* DebtorListModel::debtorAt(int item) const {
    if (item < 0 || item >= items_.size() || items_[item].row < 0) return nullptr;
    return &rows_[items_[item].row];
}

QString DebtorListModel::letterAt(int item) const {
    return item >= 0 && item < items_.size() ? items_[item].letter : QString();
}

bool DebtorListModel::dividerBelow(int item) const {
    return item + 1 < items_.size() && items_[item].row >= 0 && items_[item + 1].row >= 0;
}

// Debtors only, in shown order; the table header measures its select-all box against this list.
QList<qint64> DebtorListModel::ids() const {
    QList<qint64> out;
    out.reserve(rows_.size());
    for (const Debtor& row : rows_) out.push_back(row.id);
    return out;
}

bool DebtorListModel::containsId(qint64 id) const {
    return std::any_of(rows_.begin(), rows_.end(), [id](const Debtor& row) { return row.id == id; });
}
