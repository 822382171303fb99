#pragma once
// The strip that points at the receipts scanned on the phone and not finished yet: shown on the
// goods-receipt page above its tabs and on the warehouse page; hidden while there are none. The
// page that holds it may ask for a thin strip (the property "compact") or a pill among its
// header's buttons, the count alone with the whole text as its tooltip (the property "pill").
#include "core/state/subscription.h"
#include "features/kirim/data/kirim_models.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

class AppButton;
class IconWidget;
class ProviderContainer;
class QLabel;

namespace kirim {

// The scanned drafts not confirmed yet, in their order.
QList<KirimDraftSummary> openScanDrafts(const QList<KirimDraftSummary>& drafts);

class PhoneKirimDraftsBanner : public QWidget {
    Q_OBJECT
public:
    explicit PhoneKirimDraftsBanner(ProviderContainer& container, QWidget* parent = nullptr);
    ~PhoneKirimDraftsBanner() override;

    int count() const { return int(open_.size()); }
    QLabel* textLabel() const { return text_; }
    AppButton* continueButton() const { return continue_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void present();
    void retranslate();
    // One draft opens at once; several lead to the drafts tab.
    void continueDrafts();

    ProviderContainer& container_;
    QList<KirimDraftSummary> open_;
    IconWidget* icon_;
    QLabel* text_;
    AppButton* continue_;
    bool pill_ = false;
    Subscriptions subs_;
};

}  // namespace kirim
