/*
 * Turns a flat list of posted receipts into one list row per delivery and answers a view's
 * questions about those rows. setReceipts groups the receipts first and swaps the groups in under
 * a model reset; data then works out each text, colour and flag from the stored group when asked,
 * so nothing translated is kept and a change of language needs no new grouping. A group starts
 * with its first receipt and is therefore not empty, which data relies on when it calls first().
 */
#include "features/kirim/presentation/kirim_history_list_model.h"

#include "features/kirim/presentation/kirim_page_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "theme/app_colors.h"

#include <QtCore/QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirim {

bool KirimHistoryGroup::allCancelled() const {
    return std::all_of(receipts.cbegin(), receipts.cend(), [](const SupplierInvoice& r) { return r.isCancelled; });
}

bool KirimHistoryGroup::owes() const {
    return std::any_of(receipts.cbegin(), receipts.cend(),
                       [](const SupplierInvoice& r) { return r.remainingAmount > 0; });
}

qint64 KirimHistoryGroup::lineCount() const {
    qint64 n = 0;
    for (const SupplierInvoice& r : receipts) n += r.items.size();
    return n;
}

QList<KirimHistoryGroup> groupKirimHistory(const QList<SupplierInvoice>& receipts) {
    QList<KirimHistoryGroup> groups;
    // Delivery id to position in groups. Positions stay right because groups are only appended,
    // and they outlast the list's reallocations, which pointers would not.
    QHash<qint64, qsizetype> byDelivery;
    for (const SupplierInvoice& r : receipts) {
        if (!r.deliveryGroupId) {
            groups.append(KirimHistoryGroup{{r}});
            continue;
        }
        const auto found = byDelivery.constFind(*r.deliveryGroupId);
        if (found != byDelivery.cend()) {
            groups[*found].receipts.append(r);
            continue;
        }
        // The size before the append is the new group's position: receipts with delivery 7, none
        // and 7 go to positions 0, 1 and 0.
        byDelivery.insert(*r.deliveryGroupId, groups.size());
        groups.append(KirimHistoryGroup{{r}});
    }
    return groups;
}

void KirimHistoryListModel::setReceipts(const QList<SupplierInvoice>& receipts) {
    QList<KirimHistoryGroup> next = groupKirimHistory(receipts);
    beginResetModel();
    groups_ = std::move(next);
    endResetModel();
}

void KirimHistoryListModel::retranslate() {
    // An empty model has no index to announce.
    if (!groups_.isEmpty()) emit dataChanged(index(0), index(rowCount() - 1));
}

int KirimHistoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(groups_.size());
}

QVariant KirimHistoryListModel::data(const QModelIndex& index, int role) const {
    // Past this check the row is within groups_, so the plain subscript below holds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const KirimHistoryGroup& g = groups_[index.row()];
    const SupplierInvoice& first = g.first();
    switch (role) {
    case Qt::DisplayRole:
    case SupplierRole: return first.supplierName.isEmpty() ? format::missingValue() : first.supplierName;
    case DateRole: return format::formatDateTime(first.kirimAt);
    case GoodsRole: return pagetexts::goodsCount(g.lineCount());
    case AmountLinesRole: {
        QStringList lines;
        for (const SupplierInvoice& r : g.receipts)
            lines << format::formatMoney(r.totalAmount,
                                         r.currencyCode ? *r.currencyCode : QString::number(r.currencyId));
        return lines;
    }
    case StruckRole: {
        QVariantList struck;
        for (const SupplierInvoice& r : g.receipts) struck << r.isCancelled;
        return struck;
    }
    case StatusTextRole:
        // Cancelled wins: a fully cancelled delivery with 500 remaining does not read as owing.
        return g.allCancelled() ? pagetexts::cancelled() : g.owes() ? pagetexts::owing() : pagetexts::paid();
    case StatusColorRole:
        return g.allCancelled() ? AppColors::errorColor() : g.owes() ? pagetexts::owingColor() : pagetexts::paidColor();
    case OpenableRole: return !g.allCancelled();
    default: return {};
    }
}

}  // namespace kirim
