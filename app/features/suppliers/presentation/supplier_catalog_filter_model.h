#pragma once
// The grid's filter over the catalog rows: the selected folder (none: all) and the search text,
// trimmed and compared in lower case with a product's shown name, name and code. Rows keep
// catalog order.
#include <QtCore/QSortFilterProxyModel>

#include <optional>

class SupplierCatalogListModel;

class SupplierCatalogFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit SupplierCatalogFilterModel(SupplierCatalogListModel* source, QObject* parent = nullptr);

    // Each returns whether the filter changed.
    bool setQuery(const QString& text);
    bool setFolder(std::optional<qint64> folderId);

    const QString& query() const { return query_; }
    std::optional<qint64> folder() const { return folder_; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    SupplierCatalogListModel* source_;
    QString query_;  // trimmed, lower case
    std::optional<qint64> folder_;
};
