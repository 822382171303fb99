#pragma once
// Records one payment of a rental agreement: the amount and its currency, the day, the method,
// a note and an optional photo and PDF. It closes with true once the payment is saved; a failure
// keeps every value.
//
//   const std::optional<bool> saved = co_await showAddRentalPaymentDialog(page, container, rental);
#include "core/state/subscription.h"
#include "features/rentals/data/rentals_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QDate>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class AttachmentPicker;
class CurrencyDropdown;
class PaymentMethodSelector;
class ProviderContainer;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class RentalDateField;
class TextField;

class RentalPaymentDialog : public DialogContent {
    Q_OBJECT
public:
    static constexpr int dialogWidth = 520;

    RentalPaymentDialog(ProviderContainer& container, RentalDetails rental, QWidget* parent = nullptr);
    ~RentalPaymentDialog() override;

    QLabel* titleLabel() const { return title_; }
    TextField* amountField() const { return amount_; }
    CurrencyDropdown* currencyDropdown() const { return currency_; }
    RentalDateField* dateField() const { return date_; }
    PaymentMethodSelector* methodSelector() const { return method_; }
    QPlainTextEdit* notesEdit() const { return notes_; }
    AttachmentPicker* attachments() const { return attachments_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* saveButton() const { return save_; }
    QScrollArea* bodyArea() const { return scroll_; }

    // The dialog's currency: the agreement's, or what the dropdown chose; none before either.
    std::optional<qint64> currencyId() const { return currencyId_; }
    // The dialog's currency, else the shop's main one as loaded.
    std::optional<qint64> effectiveCurrency() const;
    QDate paymentDate() const { return paymentDate_; }
    QString method() const { return methodValue_; }
    std::optional<QString> imagePath() const { return imagePath_; }
    std::optional<QString> filePath() const { return filePath_; }
    bool isSaving() const { return saving_; }

    void save();
    void pickDate();
    void pickImage();
    void pickFile();

    QSize sizeHint() const override;

protected:
    void retranslate() override;

private:
    QCoro::Task<void> send(NewRentalPayment payment);
    void render();

    ProviderContainer& container_;
    RentalDetails rental_;
    std::optional<qint64> currencyId_;
    QDate paymentDate_;
    QString methodValue_ = QStringLiteral("cash");
    std::optional<QString> imagePath_;
    std::optional<QString> filePath_;
    bool saving_ = false;
    Subscriptions subscriptions_;

    QLabel* title_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    TextField* amount_ = nullptr;
    CurrencyDropdown* currency_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    RentalDateField* date_ = nullptr;
    QLabel* methodLabel_ = nullptr;
    PaymentMethodSelector* method_ = nullptr;
    QLabel* notesLabel_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    AttachmentPicker* attachments_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
};

// Opens the dialog over context and hands back its content; null without an in-window layer.
RentalPaymentDialog* openRentalPaymentDialog(QWidget* context, ProviderContainer& container, RentalDetails rental);
// The same, awaited: true once a payment was saved; none when it was closed otherwise.
QCoro::Task<std::optional<bool>> showAddRentalPaymentDialog(QWidget* context, ProviderContainer& container,
                                                            RentalDetails rental);
