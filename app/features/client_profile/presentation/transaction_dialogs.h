/*
 * One dialog class serves both debts and repayments: the open functions take a small options
 * struct, and a flag given to the constructor selects the kind. Submitting checks the amount, then
 * hands it to a coroutine that saves it, while attachments upload through coroutines of their own.
 * The client summary feeds the limit check and the opening amount of a repayment. Typing also
 * feeds a delayed SMS preview, whose timer and state live in the dialog beside the drafts and the
 * error text.
 */
#pragma once
// The dialog that records one debt or repayment of a client: the amount with the limit check,
// the currency, attachments uploaded as soon as they are picked, the due date, the SMS cost
// preview, and the write with everything it reloads.
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "features/client_profile/data/client_profile_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QDate>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class CurrencyDropdown;
class DateField;
class NoteBox;
class ProviderContainer;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The file dialogs the client page opens; a test puts its own in the container.
struct ProfileFilePickers {
    // A list can be empty, so a cancelled choice needs no optional here; the audio picker yields
    // at most one path and uses one.
    std::function<QCoro::Task<QStringList>(QWidget*, bool multiple)> images;
    std::function<QCoro::Task<std::optional<QString>>(QWidget*)> audio;
};
extern const Provider<ProfileFilePickers> profileFilePickersProvider;
// The service's SMS short number named in the reminder note (BEXLORA_SMS_SHORT_NUMBER).
extern const Provider<QString> smsShortNumberProvider;

struct AddDebtOptions {
    std::optional<double> initialAmount;
    std::optional<qint64> preResolvedShopId;
};

// Both ids have the same type, so the field order matters in brace initialisation: {40000.0, 1,
// 31} means amount 40000, currency 1, debt 31, and swapping the last two would still compile.
struct RepaymentOptions {
    std::optional<double> amount;
    std::optional<qint64> currencyId;  // fixed: the currency cannot be changed
    std::optional<qint64> debtId;      // the debt this repayment closes
};

class TransactionDialog : public DialogContent {
    Q_OBJECT
public:
    // A draft without an id is either on its way or failed, and the flag tells the two apart. A
    // failed one stays in the list but contributes no id to the saved record.
    struct ImageDraft {
        QString path;
        std::optional<qint64> id;
        bool failed = false;
        bool uploading() const { return !id && !failed; }
    };
    // The comparison is strict: with 900 000 owed and a limit of 1 000 000, adding 100 000 passes
    // and 100 001 is exceeded.
    struct LimitCheck {
        double currentDebt = 0;
        bool exceeded = false;
        std::optional<double> limit;
    };

    // Here debtId comes before currencyId, the reverse of RepaymentOptions. Both are optional
    // qint64, so the compiler will not notice arguments passed in the wrong order.
    TransactionDialog(ProviderContainer& container, qint64 clientId, bool isDebt, std::optional<double> initialAmount,
                      std::optional<qint64> preResolvedShopId, std::optional<qint64> debtId,
                      std::optional<qint64> currencyId, QWidget* parent = nullptr);
    ~TransactionDialog() override;

    bool isDebt() const { return isDebt_; }
    qint64 currencyId() const { return currencyId_; }
    QLineEdit* amountField() const { return amount_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    AppButton* submitButton() const { return submit_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* photoButton() const { return photo_; }
    AppButton* voiceButton() const { return voice_; }
    CurrencyDropdown* currencyDropdown() const { return currency_; }
    DateField* deadlineField() const { return deadlineField_; }
    QLabel* errorLine() const { return error_; }
    QLabel* balanceLine() const { return balance_; }
    QLabel* totalLine() const { return total_; }
    NoteBox* limitWarning() const { return limitBox_; }
    // The warning box and, after an attempt to save over the limit, the error line show this same
    // text.
    QString limitWarningText() const;
    QWidget* smsPreview() const { return smsBox_; }
    QString smsPreviewText() const;
    QList<AppButton*> paymentChips() const { return paymentChips_; }
    // This is a reference to the live list, so copy it before anything that may add or remove
    // drafts.
    const QList<ImageDraft>& imageDrafts() const { return drafts_; }
    bool isSaving() const { return saving_; }
    QString titleText() const;

    QSize sizeHint() const override;

    LimitCheck limitCheck() const;
    void setDeadline(std::optional<QDate> deadline);
    // Can be called while the button is disabled, so the amount is checked here as well: an empty,
    // zero or malformed one ends in the error line and no request.
    void submit();
    void pickImages();
    void pickVoice();

protected:
    void retranslate() override;

private:
    void render();
    void showPrefilled(const QString& amount);
    void revealError();
    void watchSummary();
    void scheduleSms();
    void sendSmsPreCalc();
    void renderSmsBox();
    void renderDrafts();
    void setSaving(bool saving);
    void changeCurrency(qint64 id);
    std::optional<ClientInfo> info() const;
    std::optional<ClientSummary> summary() const;
    bool paymentMethodEnabled() const;
    int imageLimit() const;
    // Parameters of these coroutines are taken by value because a reference to a caller's
    // temporary would dangle after the first suspension.
    QCoro::Task<void> uploadDrafts(QList<int> rows);
    QCoro::Task<void> uploadVoice(QString path);
    QCoro::Task<void> runSubmit(double amount);

    // Held by reference, so the container must outlive the dialog.
    ProviderContainer& container_;
    qint64 clientId_;
    bool isDebt_;
    std::optional<double> initialAmount_;
    std::optional<qint64> preResolvedShopId_;
    std::optional<qint64> debtId_;
    std::optional<qint64> fixedCurrencyId_;
    qint64 currencyId_ = 1;
    std::optional<QDate> deadline_;
    bool saving_ = false;
    std::optional<QString> errorText_;
    bool prefilled_ = false;
    QList<ImageDraft> drafts_;
    std::optional<qint64> voiceId_;
    std::optional<QString> voiceName_;
    bool voiceUploading_ = false;
    QString paymentType_ = QStringLiteral("cash");
    std::optional<SmsPreCalc> sms_;
    bool smsLoading_ = false;
    // The preview request waits for 500 ms without typing: nothing is sent at 499 ms, and closing
    // the dialog earlier sends nothing at all.
    Timer smsTimer_;
    Timer prefillTimer_;
    int smsRequest_ = 0;

    // Null until the widget is made. These are raw pointers, so the fields themselves release
    // nothing when the dialog goes.
    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
    AppButton* productSale_ = nullptr;
    QLabel* balance_ = nullptr;
    QLabel* amountLabel_ = nullptr;
    QLineEdit* amount_ = nullptr;
    CurrencyDropdown* currency_ = nullptr;
    QLabel* total_ = nullptr;
    NoteBox* limitBox_ = nullptr;
    QLabel* limitLabel_ = nullptr;
    QWidget* paymentRow_ = nullptr;
    QLabel* paymentCaption_ = nullptr;
    QList<AppButton*> paymentChips_;
    QLabel* descriptionLabel_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    AppButton* photo_ = nullptr;
    AppButton* voice_ = nullptr;
    QToolButton* voiceRemove_ = nullptr;
    QWidget* thumbs_ = nullptr;
    QHBoxLayout* thumbsLayout_ = nullptr;
    QWidget* deadlineSection_ = nullptr;
    DateField* deadlineField_ = nullptr;
    QLabel* daysLeft_ = nullptr;
    NoteBox* smsTimeNote_ = nullptr;
    QLabel* smsTimeLabel_ = nullptr;
    QWidget* smsBox_ = nullptr;
    QVBoxLayout* smsLayout_ = nullptr;
    QLabel* error_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    // A new error is brought into view once the body has grown to hold it.
    bool revealError_ = false;
    AppButton* cancel_ = nullptr;
    AppButton* submit_ = nullptr;
    // Members are destroyed in reverse order, so the subscriptions go before the state and timers
    // above them, and before the base class takes down its child widgets.
    Subscriptions subscriptions_;
    Subscription summarySubscription_;
};

// Open the dialog over context's window and give it back (null without a window layer).
TransactionDialog* openAddDebtDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                     AddDebtOptions options = {});
// Without an amount the field opens with the whole debt, so 150 000 owed shows as "150 000"; a
// given amount takes precedence.
TransactionDialog* openRepaymentDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                       RepaymentOptions options = {});
// The same, completing when the dialog closes.
QCoro::Task<void> showAddDebtDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                    AddDebtOptions options = {});
// The context and the container are not copied, so both must last until the task completes.
QCoro::Task<void> showRepaymentDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                      RepaymentOptions options = {});
