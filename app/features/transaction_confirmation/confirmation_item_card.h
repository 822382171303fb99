#pragma once
// The card of one pending confirmation: the sender's name, the date, the amount and the
// description. A card whose confirmation has an id reports a tap; the confirmation's own dialog
// comes with the confirmations page, and onChanged is called once that dialog closes.
#include "features/transaction_confirmation/transaction_confirmation_controller.h"
#include "shared/widgets/card_frame.h"

#include <functional>

class QLabel;

class ConfirmationItemCard : public CardFrame {
    Q_OBJECT
public:
    ConfirmationItemCard(TransactionConfirmation confirmation, bool showStatus, std::function<void()> onChanged = {},
                         QWidget* parent = nullptr);

    const TransactionConfirmation& confirmation() const { return confirmation_; }
    QLabel* senderLabel() const { return sender_; }
    QLabel* statusLabel() const { return status_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    TransactionConfirmation confirmation_;
    std::function<void()> onChanged_;
    QLabel* sender_;
    QLabel* date_;
    QLabel* amount_;
    QLabel* description_;
    QLabel* status_;
};
