#pragma once
// The checkout: a prepared sale is completed with a client, a payment per currency, a discount
// and a due date, recorded on the service as a debt, and its id handed back to the caller.
#include "core/state/subscription.h"
#include "features/quick_transaction/quick_transaction_controller.h"
#include "features/sales/data/sale_models.h"
#include "features/sales/presentation/checkout_line_list_model.h"
#include "features/sales/presentation/checkout_line_row_delegate.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ProviderContainer;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;
class Spinner;

namespace sales {

class AmountTextController;
class BalancePreview;
class ClientPill;
class ConfirmationSummary;
class DeadlinePicker;
class GeneralClientSwitch;
class PaymentSection;
class TotalRow;
struct SalePlan;

// What a discount request answers: the new lines when the sheet was rewritten, and an error
// text to show as a toast.
struct SaleDiscountAnswer {
    std::optional<SaleResync> resync;
    std::optional<QString> error;
};

// The optional inputs of the checkout. A callback left empty is absent: the calculator passes
// none of them. The async callbacks must not be coroutine lambdas with captures (the captures
// die with the function object): let them call a coroutine that takes its inputs by value.
struct SaleCheckoutOptions {
    bool lockClient = false;
    QMap<qint64, QString> currencyCodes;  // laid over the shop's codes
    // The line's present unit price by product id; none when unknown.
    std::function<std::optional<double>(qint64 productId)> currentUnitPrice;
    // None: the change failed.
    std::function<QCoro::Task<std::optional<SaleResync>>(qint64 productId, double price, bool updateCatalog)>
        onEditUnitPrice;
    // None: nothing changed.
    std::function<QCoro::Task<std::optional<SaleResync>>(qint64 productId)> onEditStructuredPrice;
    // Called with one of the two filled in; the discount row shows only when given.
    std::function<QCoro::Task<SaleDiscountAnswer>(std::optional<double> amount, std::optional<double> percent)>
        onApplyDiscount;
    bool allowDiscountAmount = false;
    std::optional<QString> discountCurrencyCode;
    // The total before the discount; none when no discount was given.
    std::function<std::optional<double>()> preDiscountTotal;
};

// Opens the checkout over context, modal, not closed by a tap outside. The id of the recorded
// debt; none when closed without a sale.
QCoro::Task<std::optional<qint64>> showSaleCheckoutDialog(ProviderContainer& container, QWidget* context,
                                                          SalesCalcSaveDebtArgs args, SaleCheckoutOptions options = {});

class SaleCheckoutDialog : public DialogContent {
    Q_OBJECT
public:
    SaleCheckoutDialog(ProviderContainer& container, SalesCalcSaveDebtArgs args, SaleCheckoutOptions options,
                       QWidget* parent = nullptr);
    ~SaleCheckoutDialog() override;

    // ---- the sale and its figures ----
    bool isStructured() const;
    const QList<SalesCalcItem>& items() const { return items_; }
    double total() const { return total_; }
    CurrencyTotals totalsByCurrency() const;
    // The shop's codes with the caller's laid over them, and the default currency's code.
    QMap<qint64, QString> codes() const;
    QString code() const;
    qint64 currencyId() const { return currencyId_; }
    // One payment per currency total, read from the fields; none when one does not read.
    std::optional<QList<CurrencyCheckout>> currencyCheckout() const;
    bool isFullyPaid(const std::optional<QList<CurrencyCheckout>>& payments) const;
    bool usesDebt() const;
    // No client is bound, and the general client may not take this sale.
    bool needsClient() const;
    static QString errorMessage(const QString& code, const std::optional<QString>& serverMessage);

    // ---- the state ----
    const std::optional<RecentClient>& client() const { return client_; }
    bool isSubmitting() const { return submitting_; }
    bool isUncertain() const { return uncertain_; }
    const std::optional<QString>& errorCode() const { return errorCode_; }
    const std::optional<QString>& serverMessage() const { return serverMessage_; }
    std::optional<qint64> cloneListId() const { return cloneListId_; }
    const std::optional<QList<CurrencyCheckout>>& sentPayments() const { return sentPayments_; }
    const std::optional<QDate>& deadline() const { return deadline_; }
    bool generalClient() const { return generalClient_; }
    bool isPickingClient() const { return pickingClient_; }
    bool isEditingItem() const { return editingItem_; }
    bool isApplyingDiscount() const { return applyingDiscount_; }
    // Whether the dialog is shown and not yet closed: every wait ends by asking it.
    bool isOpen() const;

    // ---- what the seller does ----
    void submit();
    void pickClient();
    void editItem(int index);
    void applyDiscount();
    void applyResync(const SaleResync& resync);
    void printProforma();
    void refreshBoundClientBalance();
    // The header's cross: closes with no result unless a sale is on its way or uncertain.
    void requestClose();
    // The way out after an uncertain outcome: warns that the sale may have been recorded.
    void closeUncertain();

    // ---- the parts, for tests ----
    ClientPill* clientPill() const { return pill_; }
    AppButton* newClientButton() const { return newClient_; }
    QListView* linesView() const { return lines_; }
    CheckoutLinesModel* linesModel() const { return linesModel_; }
    QLabel* noItemsLabel() const { return noItems_; }
    QPlainTextEdit* descriptionEdit() const { return description_; }
    // The simple sale's paid amount, and a structured sale's by currency (null before shown).
    AmountTextController* paidText() const { return paidText_; }
    AmountTextController* paidTextFor(qint64 currencyId) const { return paidTexts_.value(currencyId); }
    // By currency id; the simple sale's section under the default currency id.
    PaymentSection* paymentSection(qint64 currencyId) const { return sections_.value(currencyId); }
    QList<TotalRow*> totalRows() const;
    DeadlinePicker* deadlinePicker() const { return deadlinePicker_; }
    QWidget* discountRow() const { return discountRow_; }
    QLineEdit* discountEdit() const { return discountEdit_; }
    AppButton* discountPercentButton() const { return discountPercent_; }
    AppButton* discountAmountButton() const { return discountAmount_; }
    QToolButton* discountApplyButton() const { return discountApply_; }
    // Why the typed discount is refused, under its field; hidden while it reads.
    QLabel* discountRefusalLabel() const { return discountRefusal_; }
    QLabel* discountAppliedLabel() const { return discountApplied_; }
    QList<ConfirmationSummary*> summaries() const { return summaries_; }
    BalancePreview* balancePreview() const { return preview_; }
    QLabel* invalidSummaryLabel() const { return invalidSummary_; }
    QLabel* errorLabel() const { return error_; }
    QLabel* noClientLabel() const { return noClient_; }
    GeneralClientSwitch* generalClientSwitch() const { return generalSwitch_; }
    AppButton* completeButton() const { return complete_; }
    bool completeLooksMuted() const;
    QToolButton* printButton() const { return print_; }
    QToolButton* closeButton() const { return close_; }
    QWidget* uncertainBanner() const { return banner_; }
    AppButton* uncertainCloseButton() const { return bannerClose_; }
    QWidget* body() const { return body_; }
    QWidget* rightColumn() const { return right_; }
    QWidget* initialFocus() const;

    QSize sizeHint() const override;
    // The dialog takes its full height (the right column scrolls), not the height its panels wrap to.
    bool hasHeightForWidth() const override { return false; }

protected:
    void retranslate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<void> send(SalePlan plan);
    QCoro::Task<void> pickClientFlow();
    QCoro::Task<void> editItemFlow(SalesCalcItem line);
    QCoro::Task<void> applyDiscountFlow(std::optional<double> amount, std::optional<double> percent);
    QCoro::Task<void> refreshBalanceFlow(qint64 clientId, QStringList terms);
    QCoro::Task<void> closeUncertainFlow();
    void openNewClientForm();
    void bindClient(const RecentClient& client);
    void setErrorCode(std::optional<QString> code);
    // The discount as applyDiscount reads it: trimmed, without spaces.
    QString typedDiscount() const;
    // The paid amount and the discount read as typed (or are blank): else nothing is sent.
    bool typedAmountsRead() const;
    bool isCurrent() const;
    bool handleKey(QKeyEvent* event);
    QString codeOf(std::optional<qint64> currencyId) const;
    AmountTextController* paidFieldFor(qint64 currencyId);
    void reloadLines();
    void rebuildPaymentSections();
    void rebuildSummary();
    void refresh();
    void relayoutColumns();
    void settleLayouts();
    void fitDescription();
    QString descriptionToSend() const;

    ProviderContainer& container_;
    SalesCalcSaveDebtArgs args_;
    SaleCheckoutOptions options_;
    Subscriptions subscriptions_;

    QList<SalesCalcItem> items_;
    double total_ = 0;
    std::optional<RecentClient> client_;
    qint64 currencyId_ = 0;
    QString generatedDescription_;
    std::optional<QDate> deadline_;
    QString paymentType_ = QStringLiteral("cash");
    QMap<qint64, QString> paymentTypes_;
    bool discountByAmount_ = false;
    bool applyingDiscount_ = false;
    bool editingItem_ = false;
    bool pickingClient_ = false;
    bool generalClient_ = true;
    bool submitting_ = false;
    bool uncertain_ = false;
    std::optional<QString> errorCode_;
    std::optional<QString> serverMessage_;
    std::optional<qint64> cloneListId_;
    std::optional<QList<CurrencyCheckout>> sentPayments_;
    QList<qint64> shownCurrencies_;  // the currencies the payment sections were built for
    bool shownStructured_ = false;

    // Header and banner.
    QLabel* title_ = nullptr;
    QToolButton* print_ = nullptr;
    QToolButton* close_ = nullptr;
    QFrame* banner_ = nullptr;
    QLabel* bannerText_ = nullptr;
    AppButton* bannerClose_ = nullptr;
    // Body.
    QWidget* body_ = nullptr;
    QWidget* right_ = nullptr;
    ClientPill* pill_ = nullptr;
    AppButton* newClient_ = nullptr;
    QLabel* itemsLabel_ = nullptr;
    Spinner* itemsSpinner_ = nullptr;
    QListView* lines_ = nullptr;
    CheckoutLinesModel* linesModel_ = nullptr;
    QLabel* noItems_ = nullptr;
    QLabel* descriptionLabel_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    // Right column, upper part.
    QWidget* payments_ = nullptr;
    QVBoxLayout* paymentsLayout_ = nullptr;
    AmountTextController* paidText_ = nullptr;
    QMap<qint64, AmountTextController*> paidTexts_;
    QMap<qint64, PaymentSection*> sections_;
    QList<TotalRow*> totalRows_;
    DeadlinePicker* deadlinePicker_ = nullptr;
    QWidget* discountRow_ = nullptr;
    QLabel* discountLabel_ = nullptr;
    AppButton* discountPercent_ = nullptr;
    AppButton* discountAmount_ = nullptr;
    QLineEdit* discountEdit_ = nullptr;
    QLabel* discountSuffix_ = nullptr;
    QToolButton* discountApply_ = nullptr;
    Spinner* discountSpinner_ = nullptr;
    QLabel* discountRefusal_ = nullptr;
    QLabel* discountApplied_ = nullptr;
    // Right column, lower part.
    QWidget* summary_ = nullptr;
    QVBoxLayout* summaryLayout_ = nullptr;
    QList<ConfirmationSummary*> summaries_;
    BalancePreview* preview_ = nullptr;
    QLabel* invalidSummary_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* noClient_ = nullptr;
    GeneralClientSwitch* generalSwitch_ = nullptr;
    AppButton* complete_ = nullptr;
};

}  // namespace sales
