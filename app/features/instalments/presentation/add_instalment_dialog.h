#pragma once
// Drawing up an instalment agreement for one client: what was sold, the price and its currency,
// the months, an initial payment, the payment day, SMS reminders and one document (a photo or a
// PDF). Opened for a fixed client (a client's page) or with a client picker (the list page).
//
//   const bool created = co_await showAddInstalmentDialog(this, container, clientId, name);
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "features/instalments/data/instalment_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QDate>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AppButton;
class ProviderContainer;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class TextField;
struct CurrencyInfo;

namespace instalmentform {

// The text of an amount input after an edit: only its digits, read as a whole number and grouped
// by threes with spaces ("1 500 000"); empty without digits, "0" past the 64-bit range.
QString groupThousands(const QString& typed);
// A number input's value: spaces removed, a whole decimal number; 0 when empty or unreadable.
qint64 readNumber(const QString& text);
// The longest plan the form takes: ten years of monthly payments.
inline constexpr qint64 maxMonths = 120;
// (total - initial) / months; 0 when the total or the months are below 1 or the months past maxMonths.
double monthlyPayment(qint64 total, qint64 initial, qint64 months);
// Today without a day; else that day of the next month, the month's last day when it is shorter.
QDate firstPaymentDate(QDate today, std::optional<int> day);

}  // namespace instalmentform

// The system's file dialogs the agreement's document comes from; a test puts its own in.
struct InstalmentFilePickers {
    std::function<QCoro::Task<QStringList>(QWidget*)> image;
    std::function<QCoro::Task<std::optional<QString>>(QWidget*)> pdf;
};
extern const Provider<InstalmentFilePickers> instalmentFilePickersProvider;

class AddInstalmentDialog : public DialogContent {
    Q_OBJECT
public:
    static constexpr int contentWidth = 560;

    AddInstalmentDialog(ProviderContainer& container, std::optional<qint64> clientId, std::optional<QString> clientName,
                        QWidget* parent = nullptr);
    ~AddInstalmentDialog() override;

    // Whether an agreement was created (shared with whoever awaits the dialog).
    std::shared_ptr<bool> outcome() const { return created_; }

    bool hasFixedClient() const { return fixedClient_; }
    std::optional<qint64> clientId() const { return clientId_; }
    std::optional<QString> clientLabel() const { return clientLabel_; }
    std::optional<qint64> currencyId() const { return currencyId_; }
    std::optional<int> dayOfMonth() const { return day_; }
    const std::optional<QString>& imagePath() const { return imagePath_; }
    const std::optional<QString>& pdfPath() const { return pdfPath_; }
    bool isSubmitting() const { return submitting_; }
    double monthly() const;
    QDate dueDate() const;
    // The request the inputs make now, with the shop and currency given.
    CreateInstalmentRequest request(qint64 shopId, qint64 currencyId) const;

    QLabel* titleLabel() const { return title_; }
    QWidget* clientSection() const { return clientSection_; }
    AppButton* clientButton() const { return clientButton_; }
    TextField* clientNameField() const { return clientName_; }
    TextField* descriptionField() const { return description_; }
    TextField* totalField() const { return total_; }
    QComboBox* currencyBox() const { return currency_; }
    TextField* monthsField() const { return months_; }
    TextField* initialField() const { return initial_; }
    QWidget* monthlyBox() const { return monthlyBox_; }
    QLabel* monthlyLabel() const { return monthlyLabel_; }
    QComboBox* dayBox() const { return dayBox_; }
    QLabel* firstPaymentLabel() const { return firstPayment_; }
    TextField* smsBeforeField() const { return smsBefore_; }
    TextField* smsAfterField() const { return smsAfter_; }
    AppButton* imageButton() const { return imageButton_; }
    AppButton* pdfButton() const { return pdfButton_; }
    QWidget* imagePreview() const { return imagePreview_; }
    QToolButton* imageRemoveButton() const { return imageRemove_; }
    QWidget* pdfRow() const { return pdfRow_; }
    QLabel* pdfNameLabel() const { return pdfName_; }
    QToolButton* pdfRemoveButton() const { return pdfRemove_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* submitButton() const { return submit_; }

    void pickClient();
    void pickImage();
    void pickPdf();
    void clearImage();
    void clearPdf();
    void chooseDay(std::optional<int> day);
    void submit();

    QSize sizeHint() const override;

protected:
    void retranslate() override;
    void dialogClosed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> runPickClient();
    QCoro::Task<void> runPickImage();
    QCoro::Task<void> runPickPdf();
    QCoro::Task<void> runSubmit(CreateInstalmentRequest request);
    bool validate();
    void fillCurrencies();
    void render();
    void setSubmitting(bool submitting);
    bool isOpen() const;

    ProviderContainer& container_;
    bool fixedClient_ = false;
    std::optional<qint64> clientId_;
    std::optional<QString> clientLabel_;
    std::optional<qint64> currencyId_;
    std::optional<int> day_;
    std::optional<QString> imagePath_;
    std::optional<QString> pdfPath_;
    bool submitting_ = false;
    bool closed_ = false;
    bool validated_ = false;  // the form was checked once: its messages follow the language
    QList<CurrencyInfo> currencies_;
    std::shared_ptr<bool> created_ = std::make_shared<bool>(false);
    Subscriptions subscriptions_;

    QLabel* title_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* clientSection_ = nullptr;
    QLabel* clientCaption_ = nullptr;
    AppButton* clientButton_ = nullptr;
    TextField* clientName_ = nullptr;
    TextField* description_ = nullptr;
    TextField* total_ = nullptr;
    QLabel* currencyLabel_ = nullptr;
    QComboBox* currency_ = nullptr;
    TextField* months_ = nullptr;
    TextField* initial_ = nullptr;
    QWidget* monthlyBox_ = nullptr;
    QLabel* monthlyLabel_ = nullptr;
    QLabel* dayCaption_ = nullptr;
    QComboBox* dayBox_ = nullptr;
    QLabel* firstPayment_ = nullptr;
    QLabel* smsCaption_ = nullptr;
    TextField* smsBefore_ = nullptr;
    TextField* smsAfter_ = nullptr;
    QLabel* documentsCaption_ = nullptr;
    AppButton* imageButton_ = nullptr;
    AppButton* pdfButton_ = nullptr;
    QWidget* imagePreview_ = nullptr;
    QToolButton* imageRemove_ = nullptr;
    QWidget* pdfRow_ = nullptr;
    QLabel* pdfName_ = nullptr;
    QToolButton* pdfRemove_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* submit_ = nullptr;
};

// Opens the dialog over context; null without an in-window layer.
AddInstalmentDialog* openAddInstalmentDialog(QWidget* context, ProviderContainer& container,
                                             std::optional<qint64> clientId, std::optional<QString> clientName);
// For a fixed client (a client's page). Ends when the dialog closes: true when an agreement was
// created; the caller reloads either way.
QCoro::Task<bool> showAddInstalmentDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                          QString clientName);
// With the client picker (the instalments page).
QCoro::Task<bool> showNewInstalmentDialog(QWidget* context, ProviderContainer& container);
