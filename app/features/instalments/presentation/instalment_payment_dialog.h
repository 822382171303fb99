#pragma once
// Paying one entry of an agreement's schedule, or marking the whole agreement paid: the amount
// dialog, a confirmation, then the call behind the modal loader; either outcome reloads the
// instalment data and ends in a toast.
//
//   spawn(payInstalment(this, container, id, details, entry), this);   // one schedule row
//   spawn(payInstalment(this, container, id, details), this);          // the next unpaid entry
#include "features/instalments/data/instalment_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QLineEdit;
class PrefixLineEdit;
class TextField;

// What the amount dialog shows for one entry.
struct InstalmentPayConfig {
    qint64 suggestedAmount = 0;  // the entry's remaining, rounded halves away from zero
    double agreementRemaining = 0;
    std::optional<QString> currencyCode;
    std::optional<QDateTime> date;  // the entry's due date, else its payment date

    static InstalmentPayConfig forEntry(const InstalmentDetails& details, const InstalmentPayment& entry);
};

class InstalmentPayDialog : public DialogContent {
    Q_OBJECT
public:
    // The result that marks the whole agreement paid.
    static constexpr qint64 payAll = -1;
    static constexpr int contentWidth = 440;

    explicit InstalmentPayDialog(InstalmentPayConfig config, QWidget* parent = nullptr);
    ~InstalmentPayDialog() override;

    const InstalmentPayConfig& config() const { return config_; }
    // A positive amount, or payAll, once confirmed; none before and after a cancel.
    std::shared_ptr<std::optional<qint64>> outcome() const { return outcome_; }
    // The typed amount: 0 when empty or refused (a fraction, a sign, anything but grouped digits).
    qint64 value() const;

    QLabel* titleLabel() const { return title_; }
    QLabel* dateLabel() const { return date_; }
    PrefixLineEdit* amountEdit() const { return amount_; }
    AppButton* suggestionChip() const { return chip_; }
    QLabel* remainingLabel() const { return remaining_; }
    // Null when the agreement has nothing left.
    AppButton* payAllButton() const { return payAll_; }
    QLabel* payAllLabel() const { return payAllLabel_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* payButton() const { return pay_; }

    // Asks to accept the typed amount; closes with it when confirmed. Nothing below 1.
    void submit();
    // Asks to mark the agreement paid; closes with payAll when confirmed.
    void submitAll();
    void useSuggestion();

    QSize sizeHint() const override;

protected:
    void retranslate() override;

private:
    QCoro::Task<void> askAndClose(QString title, QString message, qint64 result);
    void render();
    QString money(double value) const;

    InstalmentPayConfig config_;
    std::shared_ptr<std::optional<qint64>> outcome_ = std::make_shared<std::optional<qint64>>();
    bool asking_ = false;

    QLabel* title_ = nullptr;
    QLabel* date_ = nullptr;
    TextField* amountField_ = nullptr;
    PrefixLineEdit* amount_ = nullptr;
    QLabel* nextLabel_ = nullptr;
    AppButton* chip_ = nullptr;
    QLabel* remaining_ = nullptr;
    AppButton* payAll_ = nullptr;
    QLabel* payAllLabel_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* pay_ = nullptr;
};

// Opens the amount dialog over context; null without an in-window layer.
InstalmentPayDialog* openInstalmentPayDialog(QWidget* context, InstalmentPayConfig config);

// The whole flow for entry (the details' next unpaid entry when none is given); ends at once
// when there is no such entry. Nothing lands once context is gone.
QCoro::Task<void> payInstalment(QWidget* context, ProviderContainer& container, qint64 agreementId,
                                InstalmentDetails details);
QCoro::Task<void> payInstalment(QWidget* context, ProviderContainer& container, qint64 agreementId,
                                InstalmentDetails details, InstalmentPayment payment);
