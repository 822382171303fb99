#pragma once
// The card of one confirmation: the sender, optionally its status, the time, then what it writes
// into the books (or the sale it carries) and the description. A card whose confirmation has an
// id opens the confirmation's dialog; onChanged runs once that dialog has closed.
#include "features/transaction_confirmation/data/confirmation_models.h"
#include "shared/widgets/card_frame.h"

#include <functional>

class ConfirmationStatusPill;
class ProviderContainer;
class QLabel;

class ConfirmationItemCard : public CardFrame {
    Q_OBJECT
public:
    ConfirmationItemCard(ProviderContainer& container, TransactionConfirmation confirmation, bool showStatus,
                         std::function<void()> onChanged = {}, QWidget* parent = nullptr);

    const TransactionConfirmation& confirmation() const { return confirmation_; }
    QLabel* senderLabel() const { return sender_; }
    QLabel* dateLabel() const { return date_; }
    QLabel* descriptionLabel() const { return description_; }
    ConfirmationStatusPill* statusPill() const { return pill_; }
    // The dialog runs until it closes; a second tap meanwhile opens nothing.
    void open();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    ProviderContainer& container_;
    TransactionConfirmation confirmation_;
    std::function<void()> onChanged_;
    QLabel* sender_;
    QLabel* date_;
    QLabel* description_ = nullptr;
    ConfirmationStatusPill* pill_ = nullptr;
    bool opening_ = false;
};
