/*
 * Serves one page of suppliers as list rows. setPage compares the new page with the current one
 * and then does nothing, signals changed data or resets, while data() turns each row into display
 * texts using the shared columns_.
 */
#include "features/suppliers/presentation/suppliers_list_model.h"

#include "features/client_profile/client_profile_texts.h"
#include "features/suppliers/presentation/supplier_balance_columns.h"
#include "shared/format/money_format.h"

using namespace Qt::StringLiterals;

SuppliersListModel::SuppliersListModel(QObject* parent) : QAbstractListModel(parent) {}

void SuppliersListModel::setPage(QList<SupplierListItem> items) {
    QStringList columns = supplierBalanceColumns(items);
    const auto sameIds = [&] {
        if (items.size() != items_.size()) return false;
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items[i].id != items_[i].id) return false;
        return true;
    };
    // Columns count too, because the cells of BalancesRole follow them by position.
    if (columns == columns_ && sameIds()) {
        if (items == items_) return;
        items_ = std::move(items);
        // Never reached with an empty page: two empty lists are equal and return above, so the
        // last index is valid.
        emit dataChanged(index(0), index(int(items_.size()) - 1));
        return;
    }
    beginResetModel();
    items_ = std::move(items);
    columns_ = std::move(columns);
    endResetModel();
}

int SuppliersListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(items_.size()); }

QVariant SuppliersListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= items_.size()) return {};
    const SupplierListItem& s = items_.at(index.row());
    const auto orDash = [](const std::optional<QString>& text) { return text && !text->isEmpty() ? *text : u"—"_s; };
    switch (role) {
    case Qt::DisplayRole: return orDash(s.name);
    case IdRole: return s.id;
    case PhoneRole: return formatClientPhone(s.phoneNumber);
    case AddressRole: return orDash(s.address);
    case CreatorRole: return orDash(s.creatorName);
    case BalancesRole: {
        // One text per column: the amount, or "—" where the row has none.
        QStringList cells;
        // Cell i belongs to columns_[i]: with UZS, USD and EUR, a lone UZS balance of -1500.5
        // gives "-1 500.5", "—", "—".
        for (const QString& code : columns_) {
            const std::optional<double> v = supplierBalanceIn(s, code);
            cells << (v ? format::formatMoney(*v) : u"—"_s);
        }
        return cells;
    }
    default: return {};
    }
}
