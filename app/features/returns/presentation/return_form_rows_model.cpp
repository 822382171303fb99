/*
 * Turns the JSON rows of the chooser into display entries and serves them to the view as a flat
 * list. returnFormRowEntry makes one entry, and setRows takes the complete list and decides
 * whether the view sees an insertion or a reset. The enabled flag of an entry feeds both
 * EnabledRole, which the delegate paints from, and flags(), which keeps the row from being
 * selected.
 */
#include "features/returns/presentation/return_form_rows_model.h"

#include "features/returns/data/returns_wire.h"
#include "features/returns/presentation/return_widgets.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// Missing or blank text becomes a dash, so no part of a row is left empty.
QString returnFormRowText(const Json& value) {
    const QString text = jsonread::toText(value).value_or(QString()).trimmed();
    return text.isEmpty() ? u"—"_s : text;
}
}  // namespace

ReturnFormRowEntry returnFormRowEntry(const Json& row, bool writeOff) {
    if (writeOff)
        return {returnFormRowText(returnField(row, "name")), returnFormRowText(returnField(row, "base_unit_name")),
                true};
    // A row without a number shows its id, so {"id": 8} with no counterparty is titled "#8 · —".
    const Json* number = jsonread::field(row, {"number", "id"});
    const QString title = u'#' + (number ? returnFormRowText(*number) : u"—"_s) + u" · "_s +
                          returnFormRowText(returnField(returnField(row, "counterparty"), "name"));
    return {title, returnSourceSubtitle(row), returnSourceAvailable(row)};
}

ReturnFormRowsModel::ReturnFormRowsModel(QObject* parent) : QAbstractListModel(parent) {}

// rows is the whole list, not just the new page. With 2 rows held, passing 3 with from = 2 inserts
// row 2 alone.
void ReturnFormRowsModel::setRows(const QList<ReturnFormRowEntry>& rows, int from) {
    from = std::clamp(from, 0, int(rows_.size()));
    // Appending needs every row already held to come back unchanged at the front; any difference
    // means a reset, because an insertion would leave the view showing stale rows.
    const bool appending =
        from == rows_.size() && from > 0 && rows.size() >= from && std::equal(rows_.begin(), rows_.end(), rows.begin());
    if (appending) {
        // Nothing was added, and beginInsertRows must not be given a last row before its first.
        if (rows.size() == from) return;
        beginInsertRows({}, from, int(rows.size()) - 1);
        rows_ = rows;
        endInsertRows();
        return;
    }
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

// Rows have no children, so a valid parent counts zero.
int ReturnFormRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ReturnFormRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const ReturnFormRowEntry& row = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case EnabledRole: return row.enabled;
    case Qt::AccessibleDescriptionRole: return row.subtitle;
    default: return {};
    }
}

Qt::ItemFlags ReturnFormRowsModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rows_.size()) return Qt::NoItemFlags;
    return rows_.at(index.row()).enabled ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
