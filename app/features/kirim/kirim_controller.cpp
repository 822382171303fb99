/*
 * Fetches the selected shop's receipts and drafts through providers, converts dollar prices to
 * sums, and runs the form in which one receipt is made or revised. A form comes from create(),
 * which copies the arguments into its state; init() then asks the service what it supports, keeps
 * a scanned receipt as a draft and looks up the supplier's phone. Edits are refused once the form
 * is closed and, for the goods and payment, while postingUnsettled() holds; accepted ones end in
 * emitChanged(). The coroutines that change the form hold it by a shared pointer and look at
 * closed_ again after a wait.
 */
#include "features/kirim/kirim_controller.h"

#include "core/currency/currency_providers.h"
#include "core/network/api_client.h"
#include "core/shop/ledger_reloads.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/kirim/kirim_texts.h"
#include "features/suppliers/suppliers_controller.h"
#include "shared/format/amount_input.h"
#include "shared/format/exact_decimal.h"
#include "shared/format/number_text.h"
#include "shared/format/phone.h"
#include "shared/format/phone_format.h"
#include "shared/format/trade_decimal.h"
#include "shared/l10n/l10n.h"

#include <QtCore/QRegularExpression>

#include "shared/models/json_io.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// Gives 0 when no shop is selected, and the list providers below test for it. Selecting just the
// id keeps other changes of the shop from reaching those who watch this.
const Provider<qint64> kirimShopIdProvider([](Ref ref) -> qint64 {
    return ref.watch(selectedShopProvider.select([](const std::optional<UserShop>& s) { return s ? s->id : 0; }));
});

const FutureProvider<QList<SupplierInvoice>> kirimInvoicesProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<QList<SupplierInvoice>>> {
        const qint64 shopId = ref.watch(kirimShopIdProvider);
        // With no shop there is nothing to ask for: the answer is an empty list, a success, and no
        // request is made.
        if (shopId == 0) co_return QList<SupplierInvoice>{};
        KirimRepository& repository = ref.read(kirimRepositoryProvider);
        co_return co_await repository.invoices(shopId);
    });

// Kept per invoice id. The shop id is watched as well, because the request needs both and a change
// of shop makes the old answer wrong.
const FutureProviderFamily<SupplierInvoice, qint64> kirimInvoiceProvider(
    AutoDispose, [](Ref ref, qint64 invoiceId) -> QCoro::Task<ApiResult<SupplierInvoice>> {
        const qint64 shopId = ref.watch(kirimShopIdProvider);
        KirimRepository& repository = ref.read(kirimRepositoryProvider);
        co_return co_await repository.getInvoice(shopId, invoiceId);
    });

// Gives the group as plain JSON, where the invoices above come as typed values.
const FutureProviderFamily<Json, qint64> deliveryGroupProvider(
    AutoDispose, [](Ref ref, qint64 groupId) -> QCoro::Task<ApiResult<Json>> {
        const qint64 shopId = ref.watch(kirimShopIdProvider);
        KirimRepository& repository = ref.read(kirimRepositoryProvider);
        co_return co_await repository.deliveryGroup(shopId, groupId);
    });

const FutureProvider<QList<KirimDraftSummary>> kirimDraftsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<QList<KirimDraftSummary>>> {
        const qint64 shopId = ref.watch(kirimShopIdProvider);
        // Without a shop the drafts are an empty list too, not a failure.
        if (shopId == 0) co_return QList<KirimDraftSummary>{};
        KirimRepository& repository = ref.read(kirimRepositoryProvider);
        co_return co_await repository.drafts(shopId);
    });

// Drops everything fetched about receipts. The invoice and group families are named without an id,
// so the caller need not know which one changed.
void invalidateKirim(ProviderContainer& container) {
    container.invalidate(kirimInvoicesProvider);
    container.invalidate(kirimDraftsProvider);
    container.invalidate(kirimInvoiceProvider);
    container.invalidate(deliveryGroupProvider);
}

// The same for callers that hold a Ref. Both overloads name the same four providers, and a new one
// has to be added to both.
void invalidateKirim(const Ref& ref) {
    ref.invalidate(kirimInvoicesProvider);
    ref.invalidate(kirimDraftsProvider);
    ref.invalidate(kirimInvoiceProvider);
    ref.invalidate(deliveryGroupProvider);
}

void addKirimLedgerReloads(LedgerReloads& reloads) {
    // A posted receipt is a record of its supplier's: a change of the book (a record cancelled
    // with its receipt, say) shows in the receipts. Drafts are in no book.
    reloads.add(LedgerChange::supplierBook, [](const ReloadTarget& target, std::optional<qint64>) {
        // The second argument is not used: these three are reloaded whatever it holds.
        target.invalidate(kirimInvoicesProvider);
        target.invalidate(kirimInvoiceProvider);
        target.invalidate(deliveryGroupProvider);
    });
}

// The texts are taken by value because the coroutine still needs them after it has been suspended,
// when the caller's own may be gone.
QCoro::Task<ApiResult<Unit>> inviteKirimSupplier(ProviderContainer& container, QString name, QString typedPhone) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    // The field holds the nine local digits: sent as "+998" and them.
    const QString phoneNumber = phone::phoneForTransport(typedPhone);
    const ApiResult<Json> sent =
        co_await container.read(kirimRepositoryProvider).inviteSupplier(shopId, name, phoneNumber);
    // The caller needs to know whether the invitation went through, not what the service wrote, so
    // the JSON is replaced by Unit.
    co_return sent.map([](const Json&) { return Unit{}; });
}

// ---- exact dollar arithmetic ----

namespace {

// Text that is not a number counts as 0.
double kfNumber(const QString& text) { return format::parseNumberLiteral(text).value_or(0.0); }

// Multiplies in decimals, so no binary rounding error gets into the sums, and keeps two places. A
// price of 2.5 at a rate of 12700.5 gives 31751.25. A price that cannot be parsed gives nothing,
// which the two callers turn into an empty string.
std::optional<format::ExactDecimal> kfTimesRate(QStringView price, double rate) {
    const std::optional<format::ExactDecimal> p = format::ExactDecimal::parse(decimalText(price));
    if (!p) return std::nullopt;
    return (*p * format::ExactDecimal::fromDouble(rate)).rounded(2);
}

}  // namespace

QString kirimUsdCostInSums(QStringView price, double rate) {
    const std::optional<format::ExactDecimal> sums = kfTimesRate(price, rate);
    return sums ? sums->text() : QString();
}

// Takes the cost figure, already rounded to two places, and rounds it again to whole sums:
// 31751.25 becomes 31751.
QString kirimUsdSaleInSums(QStringView price, double rate) {
    const std::optional<format::ExactDecimal> sums = kfTimesRate(price, rate);
    return sums ? sums->rounded(0).text() : QString();
}

// ---- the form's helpers ----

namespace {


// A supplier's stored phone as the "+998 " field holds it.
QString kfLocalDigits(const std::optional<QString>& stored) { return phone::localUzDigits(stored.value_or(QString())); }

// Until the shop's information is loaded, someone who is not the owner may not set a sale price.
// costEditable() decides the other way in that case.
bool kfMaySetSale(const Capabilities& caps, const std::optional<ShopInfo>& info) {
    return caps.isOwner || (info && info->sellerCanSetSellingPrice);
}

}  // namespace

namespace kirim {

double KirimTotal::value() const { return kfNumber(amount); }

// ---- making and ending ----

std::shared_ptr<KirimFormController> KirimFormController::create(ProviderContainer& container, KirimFormArgs args) {
    // The form has to be owned by a shared_ptr from the start, because its coroutines call
    // shared_from_this().
    std::shared_ptr<KirimFormController> form(new KirimFormController(container, std::move(args)));
    form->start();
    return form;
}

// The shop is read once and kept: the form goes on working for that shop if another is selected
// later, and shopMismatch() tells that this has happened.
KirimFormController::KirimFormController(ProviderContainer& container, KirimFormArgs args)
    : container_(container),
      clock_(container.read(clockProvider)),
      args_(std::move(args)),
      shopId_(container.read(kirimShopIdProvider)),
      posting_(std::make_unique<KirimPosting>(container, *this)) {}

KirimFormController::~KirimFormController() = default;

// Fills the state from the arguments without asking the service anything. The order matters: a
// supplier passed by itself comes after the scan and replaces the one the scan brought.
void KirimFormController::start() {
    draftId_ = args_.draftId;
    // A revision shows its lines in the currencies they came with. Lines of a new receipt may get
    // the default currency first.
    for (const KirimLine& l : args_.lines)
        lines_.append(std::make_shared<KirimLine>(isRevision() ? l : withKirimDefault(l)));
    if (const std::optional<ScanResult>& scan = args_.scan) {
        // Scanned lines are added after the passed ones and do not go through withKirimDefault().
        for (const ScanResultLine& s : scan->lines) lines_.append(std::make_shared<KirimLine>(KirimLine::fromScan(s)));
        // A supplier matched to a known one gives its own name and phone. What was read from the
        // document is used when there is no match.
        supplierName_ = scan->matchedSupplier ? scan->matchedSupplier->name : scan->supplierName;
        supplierPhone_ =
            kfLocalDigits(scan->matchedSupplier ? scan->matchedSupplier->phoneNumber : scan->supplierPhone);
        supplier_ = scan->matchedSupplier;
        nakladnoyToken_ = scan->nakladnoyToken;
        orderSettlement_ = scan->orderSettlement;
        deliveryDate_ = scan->deliveryDate;
        serviceReceipt_ = scan->isServiceReceipt;
        supplierLocked_ = scan->supplierLocked;
    }
    if (const std::optional<MatchedSupplier>& s = args_.supplier) {
        supplier_ = s;
        supplierName_ = s->name;
        supplierPhone_ = kfLocalDigits(s->phoneNumber);
    }
    // An empty amount counts as none, so that paidField() has nothing to fill in.
    if (args_.paidAmount && !args_.paidAmount->isEmpty()) initialPaid_ = args_.paidAmount;
    // A missing method and an empty one both become "naqd".
    paymentMethod_ = args_.paymentMethod && !args_.paymentMethod->isEmpty() ? *args_.paymentMethod : u"naqd"_s;
    openingStock_ = args_.openingStock;

    // What the screen derives its cards from; listening also keeps them loaded.
    const auto redraw = [this] { emitChanged(); };
    // The callback holds a bare pointer to the form, so these subscriptions must not outlive it;
    // they are kept in the form, and close() clears them.
    subscriptions_ += container_.listen(selectedShopProvider, redraw);
    subscriptions_ += container_.listen(shopCurrenciesProvider, redraw);
    subscriptions_ += container_.listen(currentShopInfoProvider, redraw);
    subscriptions_ += container_.listen(currentCapabilitiesProvider, redraw);
    subscriptions_ += container_.listen(kirimDefaultCurrencyIdProvider, redraw);
    subscriptions_ += container_.listen(supplierShopCurrencyIdProvider, redraw);
}

// The capabilities are awaited before the draft is saved, since draftBody() reads them to decide
// what to write.
QCoro::Task<void> KirimFormController::init() {
    const auto self = shared_from_this();
    if (closed_) co_return;
    // The rate is loaded alongside, and nothing below waits for it.
    spawn(loadUsdRate(), this);
    auto asking = repository().capabilities(shopId_);
    const ApiResult<KirimCapabilities> flags = co_await std::move(asking);
    if (closed_) co_return;
    // On failure capabilities_ stays unset, and whatever depends on a capability then stays off:
    // opening stock, payments per currency and the separate sale currency of an empty line.
    if (flags.isSuccess()) {
        capabilities_ = flags.data();
        emitChanged();
    }
    // A scanned or imported invoice is kept on the service before anything else can lose it.
    if (args_.source != u"manual" && !draftId_ && !lines_.isEmpty()) {
        // The result is ignored on purpose: a draft that could not be saved does not keep the form
        // from going on to the phone lookup.
        auto saving = saveDraft();
        (void)co_await std::move(saving);
        if (closed_) co_return;
    }
    // This phone was not typed, so it is looked up at once, without the delay that
    // setSupplierPhone() uses.
    if (supplier_ && supplier_->phoneNumber && !supplier_->phoneNumber->isEmpty()) {
        auto looking = lookupPhone();
        co_await std::move(looking);
    }
}

// Sets the flag first, so that nothing below can announce a change. Requests on their way are not
// stopped here; their coroutines see closed_ when they resume.
void KirimFormController::close() {
    closed_ = true;
    phoneTimer_.cancel();
    subscriptions_.clear();
}

void KirimFormController::emitChanged() {
    if (!closed_) emit changed();
}

KirimRepository& KirimFormController::repository() const { return container_.read(kirimRepositoryProvider); }

// Gives nothing both while the information is not loaded and when it was loaded empty; callers
// cannot tell the two apart.
std::optional<ShopInfo> KirimFormController::shopInfo() const {
    const AsyncValue<std::optional<ShopInfo>> info = container_.read(currentShopInfoProvider);
    if (const std::optional<ShopInfo>* loaded = info.valueIf(); loaded && *loaded) return **loaded;
    return std::nullopt;
}

Capabilities KirimFormController::userCapabilities() const { return container_.read(currentCapabilitiesProvider); }

qint64 KirimFormController::defaultCurrencyId() const { return container_.read(kirimDefaultCurrencyIdProvider); }

qint64 KirimFormController::shopCurrencyId() const { return container_.read(supplierShopCurrencyIdProvider); }

// ---- what the form is ----

bool KirimFormController::shopMismatch() const { return container_.read(kirimShopIdProvider) != shopId_; }

// The service has to support it, and the receipt must be tied to nothing else: not a revision, no
// locked supplier, no order settlement and no nakladnoy token.
bool KirimFormController::canOpeningStock() const {
    return capabilities_ && capabilities_->openingStock() && !isRevision() && !supplierLocked_ && !orderSettlement_ &&
           !nakladnoyToken_;
}

// The order of the tests matters: a service receipt fixes its costs even for the owner. For others
// the shop's setting decides, and editing is allowed while that is unknown.
bool KirimFormController::costEditable() const {
    if (serviceReceipt_) return false;
    if (userCapabilities().isOwner) return true;
    const std::optional<ShopInfo> info = shopInfo();
    return !info || info->sellerCanEditKirimPrice;
}

bool KirimFormController::saleEditable() const { return kfMaySetSale(userCapabilities(), shopInfo()); }

// ---- lines ----

KirimFormController::LinePtr KirimFormController::line(const QString& lineKey) const {
    // Gives null when the line is gone, so callers that held a key for a while have to check.
    for (const LinePtr& l : lines_)
        if (l->lineKey == lineKey) return l;
    return nullptr;
}

// line() hands out the shared line itself. A change made directly in it reaches the listeners
// through this call.
void KirimFormController::lineEdited() { emitChanged(); }

// Returns the line unchanged when it has no product, when the product was received before or when
// a cost is already typed. Otherwise, with default currency 1 and a product in currency 2, the
// cost moves to 1 and the sale currency is set to 2.
KirimLine KirimFormController::withKirimDefault(KirimLine l) const {
    // A product never received before is costed in the receipt's default currency; its sale
    // price stays in the product's own.
    if (!l.product || l.product->lastKirimCurrencyId || !l.cost.trimmed().isEmpty()) return l;
    const qint64 d = defaultCurrencyId();
    if (l.currencyId == d) return l;
    if (!l.saleCurrencyId && l.product->currencyId && *l.product->currencyId != d) {
        l.saleCurrencyId = l.product->currencyId;
        l.saleCurrencyCode = l.product->currencyCode;
    }
    l.currencyId = d;
    // The code belonged to the currency just replaced, so it is cleared instead of being shown
    // with the wrong id.
    l.currencyCode.reset();
    return l;
}

// A product already in the form does not get a second line: its quantity goes up by one, say from
// 2.5 to 3.5. Lines with no product are passed over, even if their name is the same.
void KirimFormController::addOrIncrement(const KirimProduct& product) {
    if (closed_ || postingUnsettled()) return;
    for (const LinePtr& l : lines_) {
        if (l->product && l->product->id == product.id) {
            l->quantity = numText(l->qty() + 1);
            emitChanged();
            return;
        }
    }
    lines_.append(std::make_shared<KirimLine>(withKirimDefault(KirimLine::fromProduct(product))));
    emitChanged();
}

void KirimFormController::addEmptyLine() {
    if (closed_ || postingUnsettled()) return;
    const qint64 d = defaultCurrencyId();
    const qint64 s = shopCurrencyId();
    KirimLineFields f;
    f.quantity = u"1"_s;
    f.currencyId = d;
    // The sale currency is set apart when the shop's differs from the default and the service can
    // store it. Left unset, the sale price is in the cost's currency.
    if (s != d && capabilities_ && capabilities_->saleCurrency()) f.saleCurrencyId = s;
    if (const std::optional<ShopInfo> info = shopInfo()) f.unitId = info->defaultUnitId;
    lines_.append(std::make_shared<KirimLine>(KirimLine(std::move(f))));
    emitChanged();
}

// Binds a product to a line that may be partly filled in. What was typed stays, and the product
// fills the gaps.
void KirimFormController::applyProduct(const QString& lineKey, const KirimProduct& p) {
    const LinePtr found = line(lineKey);
    if (closed_ || !found || postingUnsettled()) return;
    KirimLine& l = *found;
    // The last price and its currency are taken together, since a price means nothing in another
    // currency. A missing or zero last price is not used.
    if (l.cost.trimmed().isEmpty() && p.lastKirimCurrencyId && p.lastKirimPrice.value_or(0) > 0) {
        l.cost = numText(*p.lastKirimPrice);
        l.currencyId = p.lastKirimCurrencyId;
        l.currencyCode.reset();
    }
    const std::optional<ShopInfo> info = shopInfo();
    const std::optional<qint64> defaultUnit = info ? info->defaultUnitId : std::nullopt;
    // A unit equal to the shop's default is taken as not chosen by hand, so the product's own
    // replaces it: with default 1 and a product sold in unit 5, the line changes from 1 to 5.
    if (l.unitId == defaultUnit && p.unitId) {
        l.unitId = p.unitId;
        l.unitLabel = p.unitLabel;
    }
    l.product = p;
    if (!l.unitId) l.unitId = p.unitId;
    if (!l.unitLabel) l.unitLabel = p.unitLabel;
    if (!l.currencyId) l.currencyId = p.currencyId;
    if (!l.currencyCode) l.currencyCode = p.currencyCode;
    // A sale price that was typed is kept, and one of zero or less is not taken from the product.
    if (l.salePrice.trimmed().isEmpty() && p.price.value_or(0) > 0) {
        l.salePrice = numText(*p.price);
        // This has to follow the filling of currencyId above, as it compares with it. When the two
        // are equal the field stays unset, which means the cost's currency.
        if (!l.saleCurrencyId && p.currencyId && p.currencyId != l.currencyId) {
            l.saleCurrencyId = p.currencyId;
            l.saleCurrencyCode = p.currencyCode;
        }
    }
    emitChanged();
}

void KirimFormController::removeLine(const QString& lineKey) {
    if (closed_ || postingUnsettled()) return;
    const auto gone =
        std::remove_if(lines_.begin(), lines_.end(), [&](const LinePtr& l) { return l->lineKey == lineKey; });
    // No line has this key, so nothing changed and nothing is announced.
    if (gone == lines_.end()) return;
    lines_.erase(gone, lines_.end());
    posting_->forgetLine(lineKey);
    emitChanged();
}

// Looks up a code and adds its product as addOrIncrement() does, so scanning the same goods again
// raises the quantity. The form is tested before the request and again after it, because it can be
// closed during the wait.
QCoro::Task<KirimScanResult> KirimFormController::scan(QString code) {
    const auto self = shared_from_this();
    if (postingUnsettled()) co_return KirimScanResult::locked;
    auto finding = repository().lookup(code, shopId_);
    const ApiResult<KirimProduct> found = co_await std::move(finding);
    if (closed_) co_return KirimScanResult::closed;
    // Every failure ends here, a lost connection as well as an unknown code.
    if (found.isFailure()) co_return KirimScanResult::notFound;
    addOrIncrement(found.data());
    co_return KirimScanResult::added;
}

// A failed search gives an empty list, so the field just has no suggestions. Nothing in the form
// is changed, so closed_ is not tested after the wait.
QCoro::Task<QList<KirimProduct>> KirimFormController::searchProducts(QString query) {
    const auto self = shared_from_this();
    auto searching = repository().products(query, shopId_, productSuggestionCount);
    ApiResult<QList<KirimProduct>> found = co_await std::move(searching);
    if (found.isFailure()) co_return QList<KirimProduct>{};
    co_return found.takeData();
}

// ---- supplier ----

bool KirimFormController::isNewSupplier() const {
    // phoneExists_ is an optional, and an unset one is not equal to false: a supplier counts as
    // new when the service has said no, not while the answer is awaited.
    return !supplier_ && phone::digitsOf(supplierPhone_).size() >= 9 && phoneExists_ == false;
}

void KirimFormController::setSupplierName(QString text) {
    if (closed_ || !supplierEditable() || text == supplierName_) return;
    supplierName_ = std::move(text);
    // Once the name differs from the picked supplier's, the pick no longer holds. The comparison
    // is made on trimmed text, so a blank typed after the name does not lose it.
    if (supplier_ && supplierName_.trimmed() != supplier_->name) supplier_.reset();
    emitChanged();
}

void KirimFormController::setSupplierPhone(QString text) {
    if (closed_ || !supplierEditable() || text == supplierPhone_) return;
    supplierPhone_ = std::move(text);
    // Whatever is on the wire answers for a number no longer in the field.
    ++lookupSerial_;
    // The request waits until typing pauses for phoneLookupDelayMs, instead of going out for every
    // digit.
    phoneTimer_ = clock_.after(phoneLookupDelayMs, this, [this] { spawn(lookupPhone(), this); });
    emitChanged();
}

void KirimFormController::pickSupplier(const MatchedSupplier& s) {
    if (closed_ || !supplierEditable()) return;
    // A waiting lookup and one already sent were both for the earlier phone. The first is
    // cancelled and the second made stale by the new serial, so neither can replace the supplier
    // picked here.
    phoneTimer_.cancel();
    ++lookupSerial_;
    supplier_ = s;
    supplierName_ = s.name;
    supplierPhone_ = kfLocalDigits(s.phoneNumber);
    emitChanged();
    if (s.phoneNumber && !s.phoneNumber->isEmpty()) spawn(lookupPhone(), this);
}

QCoro::Task<void> KirimFormController::lookupPhone() {
    const auto self = shared_from_this();
    if (closed_) co_return;
    // Every lookup takes a new number, and an answer counts if no newer number has been given out
    // since.
    const quint64 serial = ++lookupSerial_;
    const QString digits = phone::digitsOf(supplierPhone_);
    // Fewer than nine digits are no full number. The old answer is cleared because it was about
    // another phone, and a change is announced if there was one.
    if (digits.size() < 9) {
        if (phoneExists_) {
            phoneExists_.reset();
            emitChanged();
        }
        co_return;
    }
    auto asking = repository().supplierPhoneLookup(shopId_, digits);
    const ApiResult<SupplierPhoneLookup> answer = co_await std::move(asking);
    // A failed lookup leaves the earlier knowledge as it is.
    if (closed_ || serial != lookupSerial_ || answer.isFailure()) co_return;
    const SupplierPhoneLookup& found = answer.data();
    // A supplier in the answer counts as existing even when the exists flag reads as false.
    phoneExists_ = found.exists || found.supplier.has_value();
    // A supplier that came with the document, or with the receipt being revised, stays.
    const bool keep =
        (isRevision() || supplierLocked_) && supplier_ && found.supplier && supplier_->id != found.supplier->id;
    // Example: while a receipt of supplier 4 is revised, the typed phone turns out to belong to
    // supplier 7, and supplier_ stays 4. On a new receipt with no locked supplier it becomes 7.
    if (found.supplier && !keep) supplier_ = found.supplier;
    emitChanged();
}

// The phone as the service takes it: 901234567 and 998901234567 both become +998901234567. Any
// other length goes through the general formatter, and a field without digits gives nothing.
std::optional<QString> KirimFormController::submitPhone() const {
    const QString digits = phone::digitsOf(supplierPhone_);
    if (digits.isEmpty()) return std::nullopt;
    if (digits.size() == 9) return u"+998"_s + digits;
    if (digits.size() == 12 && digits.startsWith(u"998")) return u'+' + digits;
    return clientphone::reFormatPhone(supplierPhone_);
}

// ---- payment and opening stock ----

void KirimFormController::setPaymentMethod(QString method) {
    if (closed_ || postingUnsettled() || method == paymentMethod_) return;
    paymentMethod_ = std::move(method);
    emitChanged();
}

void KirimFormController::setOpeningStock(bool on) {
    // A revision keeps the kind of receipt it started with, so the switch does nothing there.
    if (closed_ || postingUnsettled() || isRevision() || on == openingStock_) return;
    openingStock_ = on;
    emitChanged();
}

// Gives the text typed for a currency and makes the entry on first asking. The entry then stays,
// so the first value is not filled in a second time after the user clears it.
QString KirimFormController::paidField(qint64 currencyId) {
    for (const auto& [id, text] : paidTexts_)
        if (id == currencyId) return text;
    // The amount passed in does not say its currency, so it is used when the receipt has a single
    // total and there is no doubt.
    const QString first = initialPaid_ && totals().size() == 1 ? *initialPaid_ : QString();
    paidTexts_.append({currencyId, first});
    return first;
}

void KirimFormController::setPaidText(qint64 currencyId, QString text) {
    if (closed_ || postingUnsettled()) return;
    (void)paidField(currencyId);
    // The call above made sure of an entry for this currency, so the loop finds one. Text equal to
    // the old is not announced.
    for (auto& [id, typed] : paidTexts_) {
        if (id != currencyId) continue;
        if (typed == text) return;
        typed = std::move(text);
        emitChanged();
        return;
    }
}

// Gives nothing when the amounts are to be left out of the posting altogether, and a list with at
// least one amount otherwise.
std::optional<QList<std::pair<qint64, QString>>> KirimFormController::paidAmounts() const {
    if (orderSettlement_ || paymentMethod_ == u"nasiya" || !capabilities_ || !capabilities_->paidPerCurrency())
        return std::nullopt;
    const QList<KirimTotal> now = totals();
    QList<std::pair<qint64, QString>> out;
    // Text typed for a currency that no line uses any more is skipped but kept. With 100 typed for
    // currency 1 and 2.5 for currency 2, removing the last line in 2 leaves just the 100; the 2.5
    // counts again if such a line returns.
    for (const auto& [id, typed] : paidTexts_) {
        const bool hasTotal =
            std::any_of(now.begin(), now.end(), [id](const KirimTotal& t) { return t.currencyId == id; });
        if (!hasTotal) continue;
        const QString amount = decimalText(typed);
        if (!amount.isEmpty()) out.append({id, amount});
    }
    // Blank fields are not the same as a payment of zero, so the caller gets nothing and not an
    // empty list.
    if (out.isEmpty()) return std::nullopt;
    return out;
}

// ---- drafts ----

Json KirimFormController::draftBody() const {
    // Fields the service knows by themselves go at the top; what is needed to rebuild the form
    // goes into payload.
    Json body = Json::object();
    body["source"] = args_.source.toStdString();
    // The name is written even when empty, while the phone, supplier id and date are left out when
    // there is none.
    body["supplier_name"] = supplierName_.trimmed().toStdString();
    if (const std::optional<QString> phone = submitPhone()) body["supplier_phone"] = phone->toStdString();
    if (supplier_) body["supplier_id"] = supplier_->id;
    if (deliveryDate_) body["delivery_date"] = deliveryDate_->toStdString();
    Json payload = Json::object();
    const bool allBound =
        std::all_of(lines_.begin(), lines_.end(), [](const LinePtr& l) { return l->product.has_value(); });
    // The mark is set when every line is bound to a product. One line with just a typed name, or
    // an empty one, turns it off for the whole draft.
    if (capabilities_ && capabilities_->unitsCurrencies() && allBound) payload["product_units_currencies_v1"] = true;
    payload["payment_method"] = paymentMethod_.toStdString();
    if (openingStock_) payload["opening_stock"] = true;
    if (nakladnoyToken_) payload["nakladnoy_token"] = nakladnoyToken_->toStdString();
    if (orderSettlement_) payload["order_settlement"] = orderSettlement_->toStdString();
    if (args_.revisionGroupId) payload["revision_group_id"] = *args_.revisionGroupId;
    Json products = Json::array();
    // A line with neither a name nor a product holds nothing worth keeping and is left out.
    for (const LinePtr& l : lines_)
        if (!l->name.trimmed().isEmpty() || l->product) products.push_back(l->toDraftJson());
    payload["products"] = std::move(products);
    body["payload"] = std::move(payload);
    return body;
}

// ---- leaving ----

void KirimFormController::setLeaveAllowed() {
    // Set without a guard, so it takes effect on a closed form as well, where emitChanged() stays
    // silent. allowLeave() below does nothing on a closed form or when leaving is already allowed.
    leaveAllowed_ = true;
    emitChanged();
}

void KirimFormController::allowLeave() {
    if (closed_ || leaveAllowed_) return;
    leaveAllowed_ = true;
    emitChanged();
}

}  // namespace kirim
