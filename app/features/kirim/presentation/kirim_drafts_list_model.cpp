/*
 * Keeps a filtered copy of the shop's drafts and turns it into display values for the list.
 * setDrafts() stores the drafts together with the user id, and data() builds texts and colours on
 * each read, so a language change needs no new data, just the signal from retranslate().
 */
#include "features/kirim/presentation/kirim_drafts_list_model.h"

#include "features/kirim/presentation/kirim_page_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"

using namespace Qt::StringLiterals;

namespace kirim {

QList<KirimDraftSummary> unfinishedKirimDrafts(const QList<KirimDraftSummary>& drafts) {
    QList<KirimDraftSummary> open;
    for (const KirimDraftSummary& d : drafts)
        if (!d.confirmedAt) open << d;
    return open;
}

void KirimDraftsListModel::setDrafts(const QList<KirimDraftSummary>& drafts, qint64 userId) {
    QList<KirimDraftSummary> next = unfinishedKirimDrafts(drafts);
    beginResetModel();
    drafts_ = std::move(next);
    userId_ = userId;
    endResetModel();
}

void KirimDraftsListModel::retranslate() {
    // With no rows the last index would be row -1, which is invalid.
    if (!drafts_.isEmpty()) emit dataChanged(index(0), index(rowCount() - 1));
}

int KirimDraftsListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows have no children in a flat list.
    return parent.isValid() ? 0 : int(drafts_.size());
}

QVariant KirimDraftsListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const KirimDraftSummary& d = drafts_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    // A missing name and an empty one give the same placeholder.
    case SupplierRole: return d.supplierName && !d.supplierName->isEmpty() ? *d.supplierName : format::missingValue();
    case CreatedByRole: {
        // A draft that names no author is someone else's.
        const bool someoneElse = !d.createdById || *d.createdById != userId_;
        // An author id without a name also gives an empty text.
        if (!someoneElse || !d.createdByName) return QString();
        return pagetexts::createdBy(*d.createdByName);
    }
    case SourceTextRole: return pagetexts::sourceLabel(d.source);
    case SourceColorRole: return pagetexts::sourceColor(d.source);
    case LinesRole: return QString::number(d.lineCount);
    case AmountRole: return format::formatMoney(d.totalAmount);
    case UpdatedRole: return format::formatDateTime(d.updatedAt);
    case IdRole: return d.id;
    default: return {};
    }
}

}  // namespace kirim
