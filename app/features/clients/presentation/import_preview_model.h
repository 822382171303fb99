#pragma once
// The import preview's table: one column per mapped field in field order, the first ten rows.
#include "features/clients/data/client_import_models.h"

#include <QtCore/QAbstractTableModel>

class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int maxRows = 10;

    explicit ImportPreviewModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Nothing: no table.
    void setPreview(const std::optional<ImportPreview>& preview, const ImportMapping& mapping);
    QList<ImportField> fields() const { return fields_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ImportField> fields_;
    QList<QMap<QString, QString>> rows_;
};
