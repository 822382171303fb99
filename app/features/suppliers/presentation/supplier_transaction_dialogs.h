#pragma once
// The full form of one income (goods received) or expense (a payment) with a supplier: amount
// and currency with the balance it leads to, how an expense was paid, a note, and a photo and
// a voice note uploaded as soon as they are picked.
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "features/suppliers/data/supplier_models.h"
#include "features/suppliers/suppliers_feature.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class CurrencyDropdown;
class NoteBox;
class ProviderContainer;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class Spinner;
class TextField;
struct SupplierRecordResult;
template <class T>
class AsyncValue;

// The file dialogs of the form; a test puts its own in the container.
struct SupplierRecordFilePickers {
    std::function<QCoro::Task<QStringList>(QWidget*, bool multiple)> images;
    std::function<QCoro::Task<std::optional<QString>>(QWidget*)> audio;
};
extern const Provider<SupplierRecordFilePickers> supplierRecordFilePickersProvider;

// One attachment of the form: its icon, or a spinner while it uploads, or a green check once
// uploaded; the file's name elided; a remove button while a file is picked and not uploading.
class SupplierRecordChip : public QWidget {
public:
    SupplierRecordChip(char16_t glyph, QWidget* parent = nullptr);

    AppButton* button() const { return button_; }
    QToolButton* removeButton() const { return remove_; }
    Spinner* spinner() const { return spinner_; }
    QString label() const { return label_; }
    bool isBusy() const { return busy_; }
    bool isDone() const { return done_; }

    void setLabel(const QString& label);
    // pressable: the button picks a file; removable: a file is picked (hidden while busy).
    void setState(bool busy, bool done, bool pressable, bool removable);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showLabel();
    void showIcon();

    char16_t glyph_;
    QString label_;
    bool busy_ = false;
    bool done_ = false;
    AppButton* button_;
    QToolButton* remove_;
    Spinner* spinner_;
};

class SupplierRecordDialog : public DialogContent {
    Q_OBJECT
public:
    static constexpr int contentWidth = 520;
    // The payment methods an expense offers, in this order.
    static const QStringList paymentMethods;

    // A picked file, its upload and the id it gave. generation tells a late answer from the
    // upload of the file now shown.
    struct Attachment {
        std::optional<QString> path;
        std::optional<qint64> id;
        bool uploading = false;
        int generation = 0;
    };

    SupplierRecordDialog(ProviderContainer& container, qint64 supplierId, bool isIncome, QWidget* parent = nullptr);
    ~SupplierRecordDialog() override;

    bool isIncome() const { return income_; }
    qint64 currencyId() const { return currencyId_; }
    const QString& paymentMethod() const { return paymentMethod_; }
    const Attachment& image() const { return image_; }
    const Attachment& voice() const { return voice_; }
    bool isSubmitting() const { return submitting_; }
    std::optional<QString> errorText() const;
    // Whether the submit button (and so Enter) saves now.
    bool canSubmit() const;

    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    QLabel* nameLabel() const { return name_; }
    TextField* amountField() const { return amount_; }
    CurrencyDropdown* currencyDropdown() const { return currency_; }
    // Null while the chosen currency's balance is not loaded.
    NoteBox* balancePreview() const { return preview_; }
    QString balancePreviewText() const;
    QWidget* paymentSection() const { return paymentSection_; }
    QList<AppButton*> paymentChips() const { return paymentChips_; }
    QPlainTextEdit* descriptionEdit() const { return description_; }
    SupplierRecordChip* photoChip() const { return photo_; }
    SupplierRecordChip* voiceChip() const { return voiceChip_; }
    QLabel* errorLabel() const { return error_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* submitButton() const { return submit_; }

    void setCurrency(qint64 currencyId);
    void setPaymentMethod(const QString& method);
    void pickPhoto();
    void pickVoice();
    void removePhoto();
    void removeVoice();
    void submit();

protected:
    void retranslate() override;
    void showEvent(QShowEvent* event) override;
    void dialogClosed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // settling: a lost answer is being checked; notMade: the check showed it is not there.
    enum class ErrorKind { none, required, noShop, message, settling, notMade };

    void watchSummary();
    void showSummary(const AsyncValue<SupplierSummary>& value);
    void showDetail(const AsyncValue<SupplierDetail>& value);
    void checkPrefill();
    void render();
    void renderPreview();
    void setError(ErrorKind kind, QString message = {});
    bool isOpen() const;
    std::optional<double> typedAmount() const;
    QCoro::Task<void> runPhoto();
    QCoro::Task<void> runVoice();
    QCoro::Task<void> runSubmit(double amount);
    void finishSubmit(const SupplierRecordResult& result);
    QString currencyCode() const;

    ProviderContainer& container_;
    qint64 supplierId_;
    bool income_;
    qint64 currencyId_ = 1;
    QString paymentMethod_;
    Attachment image_;
    Attachment voice_;
    bool pickingPhoto_ = false;
    bool pickingVoice_ = false;
    bool submitting_ = false;
    ErrorKind errorKind_ = ErrorKind::none;
    QString errorMessage_;
    bool prefilled_ = false;
    bool started_ = false;
    bool closed_ = false;
    std::optional<SupplierSummary> summary_;
    Subscription summarySub_;
    Subscriptions subscriptions_;

    QLabel* icon_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* name_;
    QScrollArea* scroll_;
    QWidget* body_;
    TextField* amount_;
    CurrencyDropdown* currency_;
    QWidget* previewSlot_;
    NoteBox* preview_ = nullptr;
    QLabel* previewText_ = nullptr;
    QWidget* paymentSection_;
    QLabel* paymentHeading_;
    QList<AppButton*> paymentChips_;
    QLabel* descriptionLabel_;
    QPlainTextEdit* description_;
    SupplierRecordChip* photo_;
    SupplierRecordChip* voiceChip_;
    QLabel* error_;
    AppButton* cancel_;
    AppButton* submit_;
};

// Opens the form over context; null without an in-window layer.
SupplierRecordDialog* openSupplierRecordDialog(QWidget* context, ProviderContainer& container, qint64 supplierId,
                                               bool isIncome);
