#pragma once
// The unfinished drafts of the selected shop, one row each, in the list's order; a confirmed
// draft is finished and not shown.
#include "features/kirim/data/kirim_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

#include <optional>

namespace kirim {

// The drafts whose confirmation is still missing, in their order.
QList<KirimDraftSummary> unfinishedKirimDrafts(const QList<KirimDraftSummary>& drafts);

class KirimDraftsListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SupplierRole = Qt::UserRole + 1,
        CreatedByRole,  // "Kiritdi: …" for someone else's draft, else empty
        SourceTextRole,
        SourceColorRole,
        LinesRole,
        AmountRole,
        UpdatedRole,
        IdRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // userId: the signed-in user, whose own drafts name nobody.
    void setDrafts(const QList<KirimDraftSummary>& drafts, qint64 userId);
    const QList<KirimDraftSummary>& drafts() const { return drafts_; }
    const KirimDraftSummary& draft(int row) const { return drafts_[row]; }
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<KirimDraftSummary> drafts_;
    qint64 userId_ = 0;
};

}  // namespace kirim
