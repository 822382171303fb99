#pragma once
#include "features/client_profile/client_profile_texts.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QStringList>

// One record as shown: a text per text column, then the chip.
struct ColumnRow {
    QStringList cells;
    StatusLabel chip;
    char16_t leadIcon = 0;  // drawn before the first cell in the primary colour
    bool clickable = true;
};

// The records of a column list, one row each.
class ColumnRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { RowRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;
    void setRows(QList<ColumnRow> rows);
    const QList<ColumnRow>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<ColumnRow> rows_;
};
