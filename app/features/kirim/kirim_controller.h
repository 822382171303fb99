#pragma once
// Goods receipt's shared loaders: the posted receipts, one receipt, one delivery group and the
// drafts of the selected shop, each watching only the shop's id; the one helper that reloads
// them all after a receipt was posted, edited or cancelled; and the goods-receipt form's state.
// The repository and its provider come with data/kirim_repository.h, the writes with
// kirim_posting.h.
#include "core/currency/currency_models.h"
#include "core/permissions/capabilities.h"
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "features/kirim/data/kirim_detail_models.h"
#include "features/kirim/data/kirim_line.h"
#include "features/kirim/data/kirim_models.h"
#include "features/kirim/data/kirim_repository.h"
#include "features/kirim/kirim_posting.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class LedgerReloads;
class ProviderContainer;
class Ref;

// The selected shop's id, 0 without one.
extern const Provider<qint64> kirimShopIdProvider;
// Empty without a shop, and nothing is asked.
extern const FutureProvider<QList<SupplierInvoice>> kirimInvoicesProvider;
// By invoice id; asked with shop 0 when none is selected.
extern const FutureProviderFamily<SupplierInvoice, qint64> kirimInvoiceProvider;
// By group id: the group's data object.
extern const FutureProviderFamily<Json, qint64> deliveryGroupProvider;
// Empty without a shop, and nothing is asked.
extern const FutureProvider<QList<KirimDraftSummary>> kirimDraftsProvider;

// The lists, then every receipt and every group.
void invalidateKirim(ProviderContainer& container);
void invalidateKirim(const Ref& ref);
// The receipts' place in the ledger's reload table.
void addKirimLedgerReloads(LedgerReloads& reloads);

// Invites a supplier to the service in the selected shop; the phone as its "+998 " field holds it.
QCoro::Task<ApiResult<Unit>> inviteKirimSupplier(ProviderContainer& container, QString name, QString typedPhone);

// Dollar amounts in sums, exactly (never through a binary double): the typed text (blanks
// removed, "," as ".") times the rate. A cost or unit price to the nearest tiyin, halves away
// from zero ("31875", "12.5"); a sale price to whole sums after that. Empty for a text that is
// no number.
QString kirimUsdCostInSums(QStringView price, double rate);
QString kirimUsdSaleInSums(QStringView price, double rate);

namespace kirim {

// One currency's total of the receipt, exact and unrounded ("114750", "3.5991").
struct KirimTotal {
    qint64 currencyId = 0;
    QString amount;
    double value() const;
    bool operator==(const KirimTotal&) const = default;
};

enum class KirimRateResult {
    saved,
    refused,      // out of range: rateError() says so, nothing was sent
    failed,       // the service refused it: rateError() holds its message
    unavailable,  // the shop has no USD or no UZS currency
    busy,
    closed,
};

enum class KirimScanResult { added, notFound, closed, locked };

// The state of one goods-receipt form, without widgets: its lines, supplier, payment, rate and
// busy flags, the checks, the two posting forms and the server draft. The screen reads the
// getters, calls the setters and operations, and redraws on changed().
//
// The form keeps the shop it was opened in: every call goes there, and while another shop is
// selected posting and draft saving stop with a message and lose nothing.
//
// The screen holds the controller in a shared_ptr and calls close() when it goes; every
// operation keeps the controller alive until it ends, and after close() an operation ends at
// its next step without changing the state or emitting anything.
class KirimFormController : public QObject, public std::enable_shared_from_this<KirimFormController> {
    Q_OBJECT
public:
    using LinePtr = std::shared_ptr<KirimLine>;
    using SoldEditConfirm = KirimPosting::SoldEditConfirm;

    static constexpr qint64 phoneLookupDelayMs = 450;
    static constexpr int productSuggestionCount = 8;

    // Takes the selected shop as the form's shop and starts from the arguments at once.
    static std::shared_ptr<KirimFormController> create(ProviderContainer& container, KirimFormArgs args);
    ~KirimFormController() override;

    // After the first frame: the dollar rate (not awaited), the server's flags, the silent
    // draft of a scanned or imported receipt, and the lookup of a supplier that came with it.
    QCoro::Task<void> init();
    // The screen is gone: timers stop and nothing changes any more.
    void close();
    bool isClosed() const { return closed_; }

    // ---- what the form is ----
    const KirimFormArgs& args() const { return args_; }
    qint64 shopId() const { return shopId_; }
    bool isRevision() const { return args_.revisionGroupId.has_value(); }
    // Another shop is selected than the one the form belongs to.
    bool shopMismatch() const;
    const std::optional<KirimCapabilities>& capabilities() const { return capabilities_; }
    std::optional<qint64> draftId() const { return draftId_; }
    const std::optional<QString>& nakladnoyToken() const { return nakladnoyToken_; }
    const std::optional<QString>& orderSettlement() const { return orderSettlement_; }
    const std::optional<QString>& deliveryDate() const { return deliveryDate_; }
    bool serviceReceipt() const { return serviceReceipt_; }
    bool supplierLocked() const { return supplierLocked_; }
    // Neither locked by the document nor a revision.
    bool supplierEditable() const { return !supplierLocked_ && !isRevision() && !postingUnsettled(); }
    std::optional<ShopInfo> shopInfo() const;
    Capabilities userCapabilities() const;
    bool canOpeningStock() const;
    // The user may type costs: not a receipt of another shop, and the owner, or the shop's
    // information not loaded yet, or its "seller_can_edit_kirim_price" not false.
    bool costEditable() const;
    // The user may type and post sale prices: the owner, or the loaded shop information says
    // "seller_can_set_selling_price".
    bool saleEditable() const;

    // ---- lines (a row edits its line in place and then calls lineEdited) ----
    const QList<LinePtr>& lines() const { return lines_; }
    LinePtr line(const QString& lineKey) const;
    void lineEdited();
    // The product's line gets one more, or a new line is made of it.
    void addOrIncrement(const KirimProduct& product);
    void addEmptyLine();
    // Links a line to a warehouse product (search dialog or a name suggestion).
    void applyProduct(const QString& lineKey, const KirimProduct& product);
    void removeLine(const QString& lineKey);
    // A barcode: the found product goes to addOrIncrement.
    QCoro::Task<KirimScanResult> scan(QString code);
    // A row's name suggestions; empty when the call fails.
    QCoro::Task<QList<KirimProduct>> searchProducts(QString query);

    // ---- supplier ----
    const QString& supplierName() const { return supplierName_; }
    const QString& supplierPhone() const { return supplierPhone_; }
    const std::optional<MatchedSupplier>& supplier() const { return supplier_; }
    std::optional<bool> phoneExists() const { return phoneExists_; }
    // A supplier that is not there yet: the phone is complete and the lookup found nobody.
    bool isNewSupplier() const;
    // A name that no longer is the chosen supplier's lets it go.
    void setSupplierName(QString text);
    // The phone as its field shows it; a lookup follows 450 ms after the last change.
    void setSupplierPhone(QString text);
    // The picker's choice: name and phone follow without a delayed lookup; one runs at once.
    void pickSupplier(const MatchedSupplier& supplier);
    // The lookup of the phone as it is now.
    QCoro::Task<void> lookupPhone();
    // The phone as the service takes it; none without digits.
    std::optional<QString> submitPhone() const;

    // ---- payment and opening stock ----
    const QString& paymentMethod() const { return paymentMethod_; }
    void setPaymentMethod(QString method);
    bool openingStock() const { return openingStock_; }
    void setOpeningStock(bool on);
    // A currency's paid amount as typed; the field is made on first need (with the preset
    // amount when the receipt has a single currency).
    QString paidField(qint64 currencyId);
    void setPaidText(qint64 currencyId, QString text);
    const std::optional<QString>& initialPaid() const { return initialPaid_; }
    // {"currency_id", "amount"} entries, or none (an empty field: paid in full).
    std::optional<QList<std::pair<qint64, QString>>> paidAmounts() const;

    // ---- currencies, dollars and totals ----
    QList<CurrencyInfo> shopCurrencies() const;
    std::optional<qint64> currencyIdByCode(QStringView code) const;
    qint64 currencyOf(const KirimLine& line) const;
    qint64 saleCurrencyOf(const KirimLine& line) const;
    QString codeOf(qint64 currencyId) const;
    bool isUsd(const KirimLine& line) const;
    bool saleIsUsd(const KirimLine& line) const;
    bool hasUsd(const KirimLine& line) const { return isUsd(line) || saleIsUsd(line); }
    bool anyUsd() const;
    // Price fields accept 0 decimals in sums, else 2.
    int decimalsOf(qint64 currencyId) const;
    bool fxAllowed() const;
    // The shop's own rate while conversion is allowed; the service's default rate counts as none.
    std::optional<double> fxRate() const;
    std::optional<double> fxFor(const KirimLine& line) const;
    std::optional<double> saleFxFor(const KirimLine& line) const;
    QList<KirimTotal> totals() const;
    // The currency a line's cost goes out in: sums for a converted dollar line, else its own, its
    // product's or the shop's.
    qint64 itemCurrencyOf(const KirimLine& line) const;
    qint64 shopCurrencyId() const;

    // ---- the rate card ----
    const std::optional<ShopUsdRate>& usdRate() const { return usdRate_; }
    const QString& rateInput() const { return rateInput_; }
    void setRateInput(QString text);
    bool editingRate() const { return editingRate_; }
    // "O'zgartirish": the editor opens with the current rate.
    void beginRateEdit();
    void cancelRateEdit();
    bool savingRate() const { return savingRate_; }
    const std::optional<QString>& rateError() const { return rateError_; }
    QCoro::Task<void> loadUsdRate();
    QCoro::Task<KirimRateResult> saveUsdRate();

    // ---- checking, posting, drafts ----
    // The first problem of the receipt, or none.
    std::optional<QString> validate() const;
    bool submitting() const { return posting_->submitting(); }
    // A new product's create lost its answer and the catalogue is being asked whether it was
    // made: the lines stay as they were sent until it is known.
    bool settlingProduct() const { return posting_->settlingProduct(); }
    // Lines whose new product may have been made, unknown yet: the next posting looks for it
    // before it creates anything.
    bool hasUnsettledProduct() const { return posting_->hasUnsettledProduct(); }
    bool savingDraft() const { return posting_->savingDraft(); }
    // The last posting's answer was lost: it may be recorded. Until the same receipt is sent
    // again and answered (or the form is left), nothing that went into it can change, and the
    // next posting sends it as it was, with the same key.
    bool postingUnsettled() const { return posting_->unsettled(); }
    bool canSubmit() const { return !submitting() && !lines_.isEmpty(); }
    // Not while a posting's answer is lost: a draft of goods that may have been received could be
    // received again.
    bool canSaveDraft() const { return !submitting() && !savingDraft() && !lines_.isEmpty() && !postingUnsettled(); }
    const std::optional<QString>& error() const { return posting_->error(); }
    void setSoldEditConfirm(SoldEditConfirm confirm) { posting_->setSoldEditConfirm(std::move(confirm)); }
    // Checks and posts; on success the receipt, supplier and warehouse loaders reload.
    QCoro::Task<KirimSubmitOutcome> submit() { return posting_->submit(); }
    // The server draft as it would be saved.
    Json draftBody() const;
    QCoro::Task<KirimDraftOutcome> saveDraft() { return posting_->saveDraft(); }

    // ---- leaving ----
    bool leaveAllowed() const { return leaveAllowed_; }
    // The user confirmed leaving.
    void allowLeave();
    bool needsLeaveConfirm() const { return !leaveAllowed_ && !lines_.isEmpty(); }

    // ---- what the posting writes back ----
    void emitChanged();
    void setCapabilities(KirimCapabilities flags) { capabilities_ = std::move(flags); }
    void setDraftId(qint64 id) { draftId_ = id; }
    // Posted: leaving needs no confirmation.
    void setLeaveAllowed();

signals:
    // Anything the screen shows changed.
    void changed();

private:
    KirimFormController(ProviderContainer& container, KirimFormArgs args);
    void start();
    KirimRepository& repository() const;
    qint64 defaultCurrencyId() const;
    KirimLine withKirimDefault(KirimLine line) const;

    ProviderContainer& container_;
    Clock& clock_;
    KirimFormArgs args_;
    qint64 shopId_ = 0;
    Subscriptions subscriptions_;
    bool closed_ = false;

    QList<LinePtr> lines_;
    QString supplierName_;
    QString supplierPhone_;
    std::optional<MatchedSupplier> supplier_;
    std::optional<bool> phoneExists_;
    Timer phoneTimer_;
    quint64 lookupSerial_ = 0;  // an answer to an older lookup is dropped
    QString paymentMethod_;
    bool openingStock_ = false;
    QList<std::pair<qint64, QString>> paidTexts_;  // in the order the fields were made
    std::optional<QString> initialPaid_;
    std::optional<qint64> draftId_;
    std::optional<QString> nakladnoyToken_;
    std::optional<QString> orderSettlement_;
    std::optional<QString> deliveryDate_;
    bool serviceReceipt_ = false;
    bool supplierLocked_ = false;
    std::optional<KirimCapabilities> capabilities_;

    std::optional<ShopUsdRate> usdRate_;
    QString rateInput_;
    bool editingRate_ = false;
    bool savingRate_ = false;
    std::optional<QString> rateError_;

    bool leaveAllowed_ = false;
    std::unique_ptr<KirimPosting> posting_;
};

}  // namespace kirim
