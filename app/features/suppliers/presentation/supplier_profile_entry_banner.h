#pragma once
// Under a supplier's header: its pending request to change what it takes from this shop, with
// the answer buttons, and the note on the records it refuses from this shop. Only for a user
// who may record an income or an expense, and only once the supplier's detail is in.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

class AppButton;
class NoteBox;
class ProviderContainer;
class QLabel;

class SupplierEntryRequestBanner : public QWidget {
    Q_OBJECT
public:
    SupplierEntryRequestBanner(ProviderContainer& container, qint64 supplierId, QWidget* parent = nullptr);
    ~SupplierEntryRequestBanner() override;

    NoteBox* requestNote() const { return request_; }
    QLabel* requestValues() const { return values_; }
    AppButton* acceptButton() const { return accept_; }
    AppButton* rejectButton() const { return reject_; }
    NoteBox* refusedNote() const { return refused_; }
    QLabel* refusedText() const { return refusedText_; }
    bool isBusy() const { return busy_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void answer(bool accept);

    ProviderContainer& container_;
    qint64 supplierId_;
    NoteBox* request_;
    QLabel* title_;
    QLabel* values_;
    AppButton* reject_;
    AppButton* accept_;
    NoteBox* refused_;
    QLabel* refusedText_;
    bool busy_ = false;
    Subscriptions subscriptions_;
};
