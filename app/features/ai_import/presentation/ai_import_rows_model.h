#pragma once
// The proposed rows of a draft as a table: one line per row, one column per draft column.
// A new draft with the same columns and rows changes only the lines that differ, so an edit
// repaints one line, not five thousand.
#include "features/ai_import/data/ai_import_models.h"

#include <QtCore/QAbstractTableModel>

namespace ai_import {

// "—" for nothing or blanks; the money form for a number under a money key; else the text.
QString aiCellText(const QString& key, const Json* value);
bool aiIsMoneyKey(const QString& key);

class AiImportRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        LowConfidenceRole = Qt::UserRole + 1,  // per cell: read with low confidence
        StatusRole,                            // per row: AiRowStatus as int
        SourceRowRole,                         // per row: the row in the file, or invalid
        ErrorsRole,                            // per row: QStringList
        NotesRole,                             // per row: QStringList
        RowIndexRole,                          // per row: the row's index in the draft
    };

    explicit AiImportRowsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setRows(const QList<AiImportColumn>& columns, const QList<AiImportRow>& rows);
    const QList<AiImportColumn>& columns() const { return columns_; }
    const AiImportRow& rowAt(int row) const { return rows_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<AiImportColumn> columns_;
    QList<AiImportRow> rows_;
};

}  // namespace ai_import
