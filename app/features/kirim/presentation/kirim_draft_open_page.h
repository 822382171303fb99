#pragma once
// The page behind a draft link ("/kirim/drafts/15?shop=3"): the drafts tab of the goods-receipt
// page stands behind it while it switches to the draft's shop when needed and opens the draft,
// and it leaves once that is done, refused or failed.
#include "core/time/clock.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;

namespace kirim {

class KirimPage;

class KirimDraftOpenPage : public QWidget {
    Q_OBJECT
public:
    // id: 0 when the link held no number; shop: the draft's shop, when the link names one.
    KirimDraftOpenPage(ProviderContainer& container, qint64 id, std::optional<qint64> shop, QWidget* parent = nullptr);
    ~KirimDraftOpenPage() override;

    qint64 id() const { return id_; }
    std::optional<qint64> shop() const { return shop_; }
    KirimPage* page() const { return page_; }
    // Done: it left (or is leaving).
    bool isDone() const { return done_; }

private:
    QCoro::Task<> open();
    // The draft's shop is the selected one, or was made so.
    QCoro::Task<bool> ensureShop();
    void leave();

    ProviderContainer& container_;
    qint64 id_;
    std::optional<qint64> shop_;
    KirimPage* page_;
    Timer firstFrame_;
    bool done_ = false;
};

}  // namespace kirim
