#pragma once
// One confirmation in full: who sent it, what it writes into the books, its status and
// attachments, and, for a pending one the user may decide, accept and reject.
#include "core/network/api_result.h"
#include "core/state/subscription.h"
#include "features/transaction_confirmation/data/confirmation_models.h"
#include "features/transaction_confirmation/transaction_confirmation_feature.h"
#include "shared/models/json.h"
#include "shared/widgets/dialog_plumbing.h"

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class NoteBox;
class ProviderContainer;
class QLabel;
class QVBoxLayout;
class Spinner;

class ConfirmationDetailDialog : public DialogContent {
    Q_OBJECT
public:
    ConfirmationDetailDialog(ProviderContainer& container, TransactionConfirmation confirmation,
                             QWidget* parent = nullptr);
    ~ConfirmationDetailDialog() override;
    QSize sizeHint() const override;

    // What is shown: the loaded details' confirmation, else the one the dialog was opened with.
    TransactionConfirmation shown() const;
    // The body's lines as "label: value", top to bottom.
    QStringList rows() const { return rows_; }
    AppButton* closeButton() const { return close_; }
    AppButton* rejectButton() const { return reject_; }
    AppButton* acceptButton() const { return accept_; }
    NoteBox* errorNote() const { return errorNote_; }
    Spinner* titleSpinner() const { return titleSpinner_; }
    QWidget* body() const { return body_; }
    bool isBusy() const { return accepting_ || rejecting_; }

    void acceptFlow();
    void rejectFlow();

protected:
    void retranslate() override;

private:
    void render();
    void renderBody(const TransactionConfirmation& c, const ConfirmationDetails* details);
    void renderButtons();
    bool isOpen() const;
    QCoro::Task<void> runAccept();
    QCoro::Task<void> runReject();
    // The answer to a decision, while the dialog is open: closes with a toast, or shows why not.
    void decided(const ApiResult<Json>& answer, const QString& doneText);

    ProviderContainer& container_;
    TransactionConfirmation opened_;
    qint64 detailsShopId_ = 0;
    bool accepting_ = false;
    bool rejecting_ = false;
    bool detailsLoaded_ = false;
    // What the body was last built from, so a reload with the same answer keeps it.
    std::optional<ConfirmationDetails> renderedDetails_;
    bool rendered_ = false;

    QLabel* title_ = nullptr;
    Spinner* titleSpinner_ = nullptr;
    NoteBox* errorNote_ = nullptr;
    QLabel* errorText_ = nullptr;
    AppButton* retry_ = nullptr;
    QVBoxLayout* bodySlot_ = nullptr;
    QWidget* body_ = nullptr;
    QStringList rows_;
    AppButton* close_ = nullptr;
    AppButton* reject_ = nullptr;
    AppButton* accept_ = nullptr;
    Subscriptions subscriptions_;
};

// The question before an accept: from whom and what goes into the books; false when declined
// or dismissed.
QCoro::Task<bool> confirmAcceptDialog(QWidget* context, TransactionConfirmation confirmation,
                                      std::optional<QString> senderUserName, std::optional<QString> senderShopName);

// The reason for a rejection, trimmed; none when cancelled or dismissed.
QCoro::Task<std::optional<QString>> askRejectionReason(QWidget* context);
