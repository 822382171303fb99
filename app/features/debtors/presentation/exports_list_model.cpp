/*
 * Holds the exports a view shows, replaced as a whole, together with one busy flag for the entire
 * list.
 */
#include "features/debtors/presentation/exports_list_model.h"

#include "shared/format/date_format.h"

using namespace Qt::StringLiterals;

void ExportsListModel::setExports(const QList<ShopExport>& exports) {
    // The reset makes views drop their selection, and references given out by at() end here.
    beginResetModel();
    exports_ = exports;
    endResetModel();
}

void ExportsListModel::setBusy(bool busy) {
    busy_ = busy;
    // The flag is not part of data(), so the signal serves to repaint the rows. An empty list has
    // no last row to name.
    if (!exports_.isEmpty()) emit dataChanged(index(0), index(rowCount() - 1));
}

int ExportsListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(exports_.size()); }

QVariant ExportsListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ShopExport& e = exports_[index.row()];
    if (role == Qt::DisplayRole) return u"#"_s + QString::number(e.id) + u" · "_s + format::formatDateTime(e.createdAt);
    if (role == Qt::ToolTipRole) return subtitle(e);
    if (role == Qt::UserRole) return e.id;
    return {};
}

QString ExportsListModel::subtitle(const ShopExport& e) {
    // An empty message counts as none.
    if (e.errorMessage && !e.errorMessage->isEmpty()) return *e.errorMessage;
    return e.status.value_or(QString());
}

bool ExportsListModel::finished(const ShopExport& e) { return e.status == u"completed"_s; }
