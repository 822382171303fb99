/*
 * Serves a draft's columns and proposed rows to item views. Rows come in through setRows, which
 * compares them with the stored ones and signals either a full reset or just the lines that
 * differ. Views then read them back through data, where the display text passes through aiCellText
 * and the other roles hand out the raw row facts.
 */
#include "features/ai_import/presentation/ai_import_rows_model.h"

#include "shared/format/money_format.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace ai_import {

namespace {

// Cheap members are compared first. The fields come last because a deep compare of their JSON is
// needed only when the two rows do not share it.
bool aiRowsSame(const AiImportRow& a, const AiImportRow& b) {
    if (a.index != b.index || a.status != b.status || a.sourceRow != b.sourceRow || a.errors != b.errors ||
        a.notes != b.notes || a.lowConfidence != b.lowConfidence)
        return false;
    // Rows left untouched by an edit share their fields.
    return a.fieldsJson == b.fieldsJson || a.fields() == b.fields();
}

}  // namespace

// The row editor uses this list too, to decide whether typed text is tried as a number, so a new
// key changes both display and saving.
bool aiIsMoneyKey(const QString& key) {
    return key == u"sale_price" || key == u"cost_price" || key == u"debt_amount" || key == u"balance" ||
           key == u"quantity";
}

QString aiCellText(const QString& key, const Json* value) {
    if (!value || value->is_null()) return u"—"_s;
    // Only a JSON number gets the money form; the string "1500" under sale_price is shown as it
    // stands.
    if (value->is_number() && aiIsMoneyKey(key)) return format::formatMoney(*value);
    QString text;
    if (value->is_string() || value->is_number() || value->is_boolean())
        text = jsonread::toText(*value).value_or(QString());
    else
        text = QString::fromStdString(value->dump());
    text = text.trimmed();
    return text.isEmpty() ? u"—"_s : text;
}

void AiImportRowsModel::setRows(const QList<AiImportColumn>& columns, const QList<AiImportRow>& rows) {
    bool sameShape = columns == columns_ && rows.size() == rows_.size();
    // Row indexes must match position by position, so a reordered draft resets the model even when
    // its size is unchanged.
    for (qsizetype i = 0; sameShape && i < rows.size(); ++i) sameShape = rows[i].index == rows_[i].index;
    if (!sameShape) {
        beginResetModel();
        columns_ = columns;
        rows_ = rows;
        endResetModel();
        return;
    }
    const int last = int(columns_.size()) - 1;
    QList<int> changed;
    bool taller = false;  // a row gained or lost lines of errors or notes
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (aiRowsSame(rows_[i], rows[i])) continue;
        // Only the count matters: one error turning into one note keeps the height, one error
        // disappearing does not.
        taller =
            taller || rows_[i].errors.size() + rows_[i].notes.size() != rows[i].errors.size() + rows[i].notes.size();
        changed << int(i);
    }
    // The announcement has to go out before the rows are overwritten, hence the changed positions
    // are collected first.
    if (taller) emit layoutAboutToBeChanged();
    for (int i : changed) rows_[i] = rows[i];
    if (taller) emit layoutChanged();
    // The signal spans the whole line since status, errors and notes belong to the row, not to one
    // cell.
    for (int i : changed)
        if (last >= 0) emit dataChanged(index(i, 0), index(i, last));
}

int AiImportRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int AiImportRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant AiImportRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const AiImportRow& row = rows_.at(index.row());
    const QString& key = columns_.at(index.column()).key;
    switch (role) {
    case Qt::DisplayRole: return aiCellText(key, row.field(key));
    case LowConfidenceRole: return row.lowConfidence.contains(key);
    case StatusRole: return int(row.status);
    case SourceRowRole: return row.sourceRow ? QVariant(*row.sourceRow) : QVariant();
    case ErrorsRole: return row.errors;
    case NotesRole: return row.notes;
    case RowIndexRole: return row.index;
    default: return {};
    }
}

QVariant AiImportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_.size())
        return {};
    return columns_.at(section).label;
}

}  // namespace ai_import
