/*
 * Holds a trimmed copy of an import preview as a read-only table; setPreview rebuilds columns and
 * rows inside one model reset, and the view's questions are answered from those two lists alone.
 */
#include "features/clients/presentation/import_preview_model.h"

void ImportPreviewModel::setPreview(const std::optional<ImportPreview>& preview, const ImportMapping& mapping) {
    beginResetModel();
    fields_.clear();
    rows_.clear();
    if (preview) {
        // The fixed field list decides the column order; the mapping only decides which fields
        // appear.
        for (ImportField f : importfield::all)
            if (mapping.contains(f)) fields_ << f;
        rows_ = preview->rows.mid(0, maxRows);
    }
    endResetModel();
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const QMap<QString, QString>& row = rows_[index.row()];
    const QString key = QString::fromLatin1(importfield::previewKey(fields_[index.column()]));
    // A row lacking the key leaves its cell blank.
    return row.contains(key) ? QVariant(row.value(key)) : QVariant();
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= fields_.size()) return {};
    return importfield::label(fields_[section]);
}
