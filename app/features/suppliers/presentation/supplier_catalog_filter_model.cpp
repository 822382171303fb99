/*
 * Lets a row through when it fits both the folder and the search text. Each setter re-filters only
 * on a real change and returns that as a bool, from which the page knows whether to open steppers
 * again.
 */
#include "features/suppliers/presentation/supplier_catalog_filter_model.h"

#include "features/suppliers/presentation/supplier_catalog_list_model.h"

SupplierCatalogFilterModel::SupplierCatalogFilterModel(SupplierCatalogListModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
    setSourceModel(source);
    // Quantities change often and never move a row.
    setDynamicSortFilter(false);
}

bool SupplierCatalogFilterModel::setQuery(const QString& text) {
    // Normalised before comparing, so typing a space after "cola" changes nothing and costs no new
    // filtering.
    const QString query = text.trimmed().toLower();
    if (query == query_) return false;
    query_ = query;
    invalidateRowsFilter();
    return true;
}

bool SupplierCatalogFilterModel::setFolder(std::optional<qint64> folderId) {
    if (folderId == folder_) return false;
    folder_ = folderId;
    invalidateRowsFilter();
    return true;
}

bool SupplierCatalogFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (folder_ && !source_->at(sourceRow).folderIds.contains(*folder_)) return false;
    return query_.isEmpty() || source_->searchTextAt(sourceRow).contains(query_);
}
