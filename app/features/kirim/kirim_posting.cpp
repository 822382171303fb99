/*
 * Sends a filled goods-receipt form to the service and settles the answers, together with a few
 * single writes that dialogs ask for. A submit either builds a fresh posting, in the structured or
 * the legacy shape, or takes the kept copy of one whose answer was lost; both end in the same send
 * step, which keeps or drops that copy. New products are created before the receipt itself and
 * bound to the form's lines, so a later attempt finds them there. The form can close during a
 * wait, so its coroutines ask isClosed before they write to it again.
 */
#include "features/kirim/kirim_posting.h"

#include "core/network/api_client.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/kirim/kirim_controller.h"
#include "features/kirim/kirim_texts.h"
#include "features/suppliers/suppliers_controller.h"
#include "shared/format/amount_input.h"
#include "shared/format/number_text.h"
#include "shared/format/trade_decimal.h"

#include "shared/models/json_io.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// ---- edits of what was received ----

namespace {

// Posting, editing or cancelling a receipt moves stock and the supplier's balance. The receipts
// themselves reload with the supplier's book (addKirimLedgerReloads), the drafts here.
void kpReloadAfterReceipt(ProviderContainer& container) {
    container.invalidate(kirimDraftsProvider);
    invalidateSupplierBook(container);
    invalidateAfterStockMove(container);
}

// A null failure means the service took the write. The screen is tested first, so a dialog that
// has gone yields closed for either answer and skips the reload. A failure goes back with its
// cause and reloads nothing.
kirim::KirimWriteOutcome kpWritten(ProviderContainer& container, const ApiFailure* failure,
                                   const QPointer<QObject>& screen) {
    using Outcome = kirim::KirimWriteOutcome;
    if (!screen) return Outcome::of(kirim::KirimWriteResult::closed);
    if (failure) return Outcome::failed(kirim::KirimWriteResult::failed, *failure);
    kpReloadAfterReceipt(container);
    return Outcome::of(kirim::KirimWriteResult::done);
}

}  // namespace

namespace kirim {

// The container is used again after the wait, so it must outlive the task. The shop is read once
// before sending, so a shop switched meanwhile does not change where this edit goes.
QCoro::Task<KirimWriteOutcome> saveKirimInvoice(ProviderContainer& container, qint64 invoiceId, bool confirmSoldEdit,
                                                qint64 currencyId, QList<SupplierInvoiceEdit> products,
                                                QPointer<QObject> screen) {
    const qint64 shopId = container.read(kirimShopIdProvider);
    KirimRepository& repository = container.read(kirimRepositoryProvider);
    auto sending =
        repository.updateInvoice(shopId, invoiceId, confirmSoldEdit, currencyId, invoiceEditProducts(products));
    const ApiResult<SupplierInvoice> sent = co_await std::move(sending);
    co_return kpWritten(container, sent.isSuccess() ? nullptr : &sent.failure(), screen);
}

QCoro::Task<KirimWriteOutcome> cancelKirimDelivery(ProviderContainer& container, qint64 groupId,
                                                   QPointer<QObject> screen) {
    const qint64 shopId = container.read(kirimShopIdProvider);
    KirimRepository& repository = container.read(kirimRepositoryProvider);
    auto sending = repository.cancelDeliveryGroup(shopId, groupId);
    const ApiResult<Json> sent = co_await std::move(sending);
    co_return kpWritten(container, sent.isSuccess() ? nullptr : &sent.failure(), screen);
}

// Takes no screen, so the drafts reload after every successful delete, whoever asked for it. Stock
// and supplier balances are not reloaded here, unlike after the receipt writes above.
QCoro::Task<KirimDraftDeleteOutcome> deleteKirimDraft(ProviderContainer& container, qint64 draftId) {
    const qint64 shopId = container.read(kirimShopIdProvider);
    auto sending = container.read(kirimRepositoryProvider).deleteDraft(shopId, draftId);
    const ApiResult<Json> sent = co_await std::move(sending);
    if (!sent.isSuccess()) co_return KirimDraftDeleteOutcome::failed(KirimDraftDeleteResult::failed, sent.failure());
    container.invalidate(kirimDraftsProvider);
    co_return KirimDraftDeleteOutcome::of(KirimDraftDeleteResult::deleted);
}

}  // namespace kirim

namespace {

// Unreadable text counts as 0, so callers that test for a price above 0 treat it like a missing
// one.
double kpNumber(const QString& text) { return format::parseNumberLiteral(text).value_or(0.0); }

// A seller needs the shop's permission, and while the shop's info is absent the answer is no. The
// postings then leave the sale price out instead of stopping.
bool kpMaySetSale(const Capabilities& caps, const std::optional<ShopInfo>& info) {
    return caps.isOwner || (info && info->sellerCanSetSellingPrice);
}

// ---- new products ----

// How many of the catalogue's matches of a code or name are read to tell a new product apart.
constexpr int kpProbeSize = 100;

// The search matches by part of a name: only the same code, else the same name, is the one sent.
bool kpIsSent(const KirimProduct& p, const QString& name, const QString& code) {
    // With a code the name is ignored and letter case counts; without one, names compare in any
    // case, so "TEA" matches "Tea" but "Green Tea" does not. Only the catalogue's side is trimmed
    // here, so name and code must arrive trimmed, as makeProduct passes them.
    if (!code.isEmpty()) return p.code && p.code->trimmed() == code;
    return p.name && p.name->trimmed().compare(name, Qt::CaseInsensitive) == 0;
}

// The newest product under the code or name that was not there before the create: the form's own.
QCoro::Task<ApiResult<std::optional<KirimProduct>>> kpReadMade(KirimRepository* repository, qint64 shopId, QString name,
                                                               QString code, QSet<qint64> before) {
    auto reading = repository->products(code.isEmpty() ? name : code, shopId, kpProbeSize);
    const ApiResult<QList<KirimProduct>> read = co_await std::move(reading);
    // A failed read is handed on as a failure, which differs from the empty result meaning that no
    // such product was seen.
    if (read.isFailure()) co_return read.failure();
    std::optional<KirimProduct> newest;
    // With matches 4, 9 and 12 and only 4 in before, 12 is returned: 4 was there already, and of
    // the new ones the highest id wins.
    for (const KirimProduct& p : read.data())
        if (kpIsSent(p, name, code) && !before.contains(p.id) && (!newest || p.id > newest->id)) newest = p;
    co_return newest;
}

}  // namespace

namespace kirim {

// The flag tells which half is filled: group, items and paid for the structured form, legacy and
// products for the older one. The request key lies inside group or legacy, so sending the same
// object again repeats the key too.
struct KirimSentPosting {
    bool structured = true;
    DeliveryGroupPosting group;
    QList<DeliveryLine> items;
    // Unset means that the form gave no amounts, which is kept apart from a list that is empty.
    std::optional<QList<PaidAmount>> paid;
    DeliveryPosting legacy;
    QList<LegacyDeliveryLine> products;
};

}  // namespace kirim

namespace {

// Sends a posting; its body is made from these values alone, so a second send is the same body.
QCoro::Task<ApiResult<Json>> kpSend(KirimRepository* repository, qint64 shopId,
                                    std::shared_ptr<const kirim::KirimSentPosting> sent) {
    // This frame holds its own share of the posting, so the body stays alive while the request
    // runs, even if its other holders let go.
    if (sent->structured) {
        auto sending = repository->createDeliveryGroup(shopId, sent->group, sent->items, sent->paid);
        co_return co_await std::move(sending);
    }
    auto sending = repository->submitDelivery(shopId, sent->legacy, sent->products);
    co_return co_await std::move(sending);
}

}  // namespace

namespace kirim {

// Both are kept as references and must outlive this object. The form owns it, which settles that
// for the form.
KirimPosting::KirimPosting(ProviderContainer& container, KirimFormController& form)
    : container_(container), form_(form) {}

KirimPosting::~KirimPosting() = default;

KirimRepository& KirimPosting::repository() const { return container_.read(kirimRepositoryProvider); }

// Remembers only the last signature. Pressing twice with the same body gives K1 both times;
// changing a quantity from 2 to 3 gives K2; going back to 2 gives a third key, not K1.
QString KirimPosting::keyFor(const QString& signature) {
    // An unset signature differs from any text, so the first call fills the key before it is
    // dereferenced below.
    if (signature != keySignature_) {
        keySignature_ = signature;
        idempotencyKey_ = uuidV4();
    }
    return *idempotencyKey_;
}

// ---- posting ----

KirimSubmitOutcome KirimPosting::stop(QString message) {
    // The message is kept for the form to show and also returned to the caller. The submitting
    // flag is left alone, as submit clears it after the posting ends.
    error_ = message;
    form_.emitChanged();
    return {KirimSubmitResult::stopped, std::move(message)};
}

QCoro::Task<KirimSubmitOutcome> KirimPosting::submit() {
    // Holds the form, and with it this object, until the coroutine ends, even if the screen lets
    // go of it during a wait. Closed is a separate state and still has to be asked for.
    const auto self = form_.shared_from_this();
    if (form_.isClosed()) co_return KirimSubmitOutcome{KirimSubmitResult::closed, std::nullopt};
    if (submitting_) co_return KirimSubmitOutcome{KirimSubmitResult::busy, std::nullopt};
    // Permissions are taken once at the press and passed along, so the whole posting runs under
    // the same ones.
    const Capabilities caps = form_.userCapabilities();
    // Checked before a resend as well, because send takes the shop id from the form and not from
    // the kept posting.
    if (form_.shopMismatch()) co_return stop(kirim_texts::wrongShop());
    // A posting whose answer was lost goes again as it was: nothing in it could change since.
    const std::shared_ptr<const KirimSentPosting> again = unsettledPosting_;
    if (!again)
        if (const std::optional<QString> problem = form_.validate()) co_return stop(*problem);
    // Set before the first wait, so a second press during the posting ends as busy and sends
    // nothing.
    submitting_ = true;
    error_.reset();
    form_.emitChanged();
    KirimSubmitOutcome outcome;
    try {
        auto posting = again ? send(again) : post(caps);
        outcome = co_await std::move(posting);
    } catch (...) {
        // An exception must not leave the form locked as submitting, so the flag is cleared before
        // it travels on.
        if (!form_.isClosed()) {
            submitting_ = false;
            form_.emitChanged();
        }
        throw;
    }
    if (!form_.isClosed()) {
        submitting_ = false;
        form_.emitChanged();
    }
    co_return outcome;
}

QCoro::Task<KirimSubmitOutcome> KirimPosting::post(Capabilities caps) {
    if (!form_.capabilities()) {
        auto asking = repository().capabilities(form_.shopId());
        const ApiResult<KirimCapabilities> flags = co_await std::move(asking);
        if (form_.isClosed()) co_return KirimSubmitOutcome{KirimSubmitResult::closed, std::nullopt};
        // A failed fetch does not end the posting: default flags are stored in its place, and the
        // checks below decide by them.
        form_.setCapabilities(flags.isSuccess() ? flags.data() : KirimCapabilities());
    }
    const KirimCapabilities flags = *form_.capabilities();
    if (form_.openingStock() && !flags.openingStock()) co_return stop(kirim_texts::noOpeningStock());
    // Only a method other than nasiya needs the service's support. Opening stock and order
    // settlement are let through because their postings carry no payment method.
    if (!form_.openingStock() && form_.paymentMethod() != u"nasiya" && !form_.orderSettlement() &&
        !flags.deliveryPayment())
        co_return stop(kirim_texts::noPayment());
    // Opening stock takes the structured way even without units and currencies, since postLegacy
    // sends no mark for it.
    if (flags.unitsCurrencies() || form_.openingStock()) {
        auto structured = postStructured(std::move(caps));
        co_return co_await std::move(structured);
    }
    auto legacy = postLegacy(std::move(caps));
    co_return co_await std::move(legacy);
}

QCoro::Task<KirimSubmitOutcome> KirimPosting::postStructured(Capabilities caps) {
    const KirimSubmitOutcome gone{KirimSubmitResult::closed, std::nullopt};
    const bool owner = caps.isOwner;
    const bool maySetSale = kpMaySetSale(caps, form_.shopInfo());
    const bool saleCurrencyAllowed = form_.capabilities() && form_.capabilities()->saleCurrency();
    // Prices converted from dollars are in sums, so such a line must go out under this currency
    // id. If the lookup finds none, the line's own sale currency is used.
    const std::optional<qint64> uzs = form_.currencyIdByCode(u"UZS");
    // Lines added or removed meanwhile wait for the next posting; the ones here are written to
    // in place, so what was created and bound stays bound when a later line fails.
    const QList<LinePtr> snapshot = form_.lines();
    QList<DeliveryLine> items;
    for (int i = 0; i < snapshot.size(); ++i) {
        const LinePtr l = snapshot[i];
        const int n = i + 1;
        if (!l->product) {
            if (!owner)
                co_return stop(
                    kirim_texts::line(n, u": выберите товар со склада", u"-qator: mahsulotni ombordan tanlang"));
            const std::optional<double> saleFx = form_.saleFxFor(*l);
            const QString saleText = decimalText(l->salePrice);
            // An empty, zero or unreadable sale price creates the product without a price and
            // leaves the currency unconverted.
            const bool priced = kpNumber(saleText) > 0;
            std::optional<double> price;
            if (priced) price = saleFx ? kpNumber(kirimUsdSaleInSums(l->salePrice, *saleFx)) : kpNumber(saleText);
            const qint64 currency = priced && saleFx && uzs ? *uzs : form_.saleCurrencyOf(*l);
            auto making = makeProduct(l, price, currency);
            const SettledWrite<KirimProduct> made = co_await std::move(making);
            if (form_.isClosed()) co_return gone;
            const QString lineNumber = QString::number(n) + u": "_s;
            // Also covers a failed look into the catalogue before the create, when no product was
            // sent at all.
            if (made.state == WriteState::refused)
                co_return stop(lineNumber + (made.failure ? localizedMessage(*made.failure) : QString()));
            if (made.state == WriteState::notMade) co_return stop(lineNumber + settledWriteMessage(made.state));
            // The line stays unbound, but makeProduct remembers what it sent, so the next submit
            // looks for that product before creating one.
            if (made.state == WriteState::unsettled)
                co_return stop(lineNumber + settledWriteMessage(made.state) + kirim_texts::recheckProduct());
            l->product = made.value;
            form_.emitChanged();
        }
        const KirimProduct product = *l->product;
        const QString title = product.displayName();
        // Read anew for each line at every posting, so the unit and its version come from the
        // catalogue as it is now and not from what the line remembered.
        auto reading = repository().catalog(form_.shopId(), product.id);
        const ApiResult<kirim::ProductTradeCatalog> catalog = co_await std::move(reading);
        if (form_.isClosed()) co_return gone;
        if (catalog.isFailure()) co_return stop(title + u": "_s + localizedMessage(catalog.failure()));
        const QList<ProductUnitOption>& units = catalog.data().units;
        // Three tries in order: the active option with the line's own product unit id, the first
        // active one of the same unit, then the catalogue's sale unit. If the line holds product
        // unit 7, now inactive, and unit 2, an active option 9 of unit 2 is taken.
        std::optional<ProductUnitOption> option;
        for (const ProductUnitOption& u : units)
            if (!option && u.isActive && l->productUnitId && u.id == *l->productUnitId) option = u;
        for (const ProductUnitOption& u : units)
            if (!option && u.isActive && l->unitId && u.unitId == *l->unitId) option = u;
        if (!option) option = catalog.data().saleUnitFor(product);
        if (!option) co_return stop(kirim_texts::noUnit(title));

        const std::optional<double> fx = form_.fxFor(*l);
        const qint64 currency = form_.itemCurrencyOf(*l);
        const QString quantity = decimalText(l->quantity);
        const QString unitPrice = fx ? kirimUsdCostInSums(l->cost, *fx) : decimalText(l->cost);
        // Quantity and price go out as decimal texts, so both must pass the decimal check before
        // anything is written to the line.
        if (!format::requireTradeDecimal(quantity).isOk() || !format::requireTradeDecimal(unitPrice).isOk())
            co_return stop(kirim_texts::line(n, u": неверное число", u"-qator: son noto'g'ri"));
        // The chosen unit is written back to the shared line, so the next attempt finds it at the
        // first of the three tries.
        l->productUnitId = option->id;
        l->unitVersion = option->version;
        form_.emitChanged();

        DeliveryLine item;
        item.lineKey = l->lineKey;
        item.productId = product.id;
        item.productUnitId = option->id;
        item.unitVersion = option->version;
        item.currencyId = currency;
        item.quantity = quantity;
        item.unitPrice = unitPrice;
        const QString discount = l->discountPercent.trimmed();
        item.discountPercent = discount.isEmpty() ? u"0"_s : decimalText(discount);
        bool separateSaleCurrency = false;
        // A sale price that is not above 0, or that the user may not set, is left out without an
        // error.
        if (maySetSale && !l->salePrice.trimmed().isEmpty() && kpNumber(decimalText(l->salePrice)) > 0) {
            const std::optional<double> saleFx = form_.saleFxFor(*l);
            item.salePrice = saleFx ? kirimUsdSaleInSums(l->salePrice, *saleFx) : decimalText(l->salePrice);
            const qint64 saleCurrency = saleFx && uzs ? *uzs : form_.saleCurrencyOf(*l);
            // The sale currency is named only when it differs from the cost's: 1 and 1 leaves it
            // unset, while 1 and 2 sends 2 and needs the service to support it.
            if (saleCurrency != currency) {
                item.saleCurrencyId = saleCurrency;
                separateSaleCurrency = true;
            }
        }
        items.append(std::move(item));
        if (separateSaleCurrency && !saleCurrencyAllowed) co_return stop(kirim_texts::noSaleCurrency(title));
    }

    bool confirmSoldEdit = false;
    const bool soldCostChanged =
        std::any_of(snapshot.begin(), snapshot.end(), [](const LinePtr& l) { return l->soldCostChanged(); });
    // Matters only when a posted receipt is revised. It comes after the lines are built, so the
    // owner is not asked about a posting that a line would have stopped.
    if (form_.isRevision() && soldCostChanged) {
        if (!owner) co_return stop(kirim_texts::soldCostOwner());
        // With nobody to ask, the answer counts as no: the posting ends as declined, without an
        // error text.
        if (!soldEditConfirm_) co_return KirimSubmitOutcome{KirimSubmitResult::declined, std::nullopt};
        auto asking = soldEditConfirm_();
        const bool confirmed = co_await std::move(asking);
        if (form_.isClosed()) co_return gone;
        if (!confirmed) co_return KirimSubmitOutcome{KirimSubmitResult::declined, std::nullopt};
        confirmSoldEdit = true;
    }

    DeliveryGroupPosting posting;
    posting.confirmSoldEdit = confirmSoldEdit;
    posting.deliveryDate = form_.deliveryDate();
    posting.draftId = form_.draftId();
    posting.nakladnoyToken = form_.nakladnoyToken();
    posting.openingStock = form_.openingStock();
    if (!form_.openingStock() && !form_.orderSettlement()) posting.paymentMethod = form_.paymentMethod();
    posting.revisionGroupId = form_.args().revisionGroupId;
    if (form_.supplier()) posting.supplierId = form_.supplier()->id;
    posting.supplierName = form_.supplierName().trimmed();
    posting.supplierPhone = form_.submitPhone();
    // Stays unset for opening stock or when the form gives no amounts, so that "nothing stated" is
    // not sent as an empty list.
    std::optional<QList<PaidAmount>> paid;
    if (!form_.openingStock())
        if (const auto amounts = form_.paidAmounts()) {
            paid.emplace();
            for (const auto& [currency, amount] : *amounts) paid->append(PaidAmount{currency, amount});
        }
    // The key is made of the whole body as it goes out (the key itself left empty) and where.
    const QString signature = deliveryGroupPath(form_.shopId(), posting.revisionGroupId) + u'\n' +
                              QString::fromStdString(deliveryGroupBody(posting, items, paid).dump());
    posting.idempotencyKey = keyFor(signature);
    // The parts are moved only now, after the signature has read them. From here on the posting is
    // not changed, which a resend relies on.
    auto sent = std::make_shared<KirimSentPosting>();
    sent->structured = true;
    sent->group = std::move(posting);
    sent->items = std::move(items);
    sent->paid = std::move(paid);
    auto sending = send(std::move(sent));
    co_return co_await std::move(sending);
}

// Creates no products: lines go out by name, code and unit, without a product id. Nothing is
// awaited before send, so the form's lines cannot change during the loop and no snapshot is taken.
QCoro::Task<KirimSubmitOutcome> KirimPosting::postLegacy(Capabilities caps) {
    const bool maySetSale = kpMaySetSale(caps, form_.shopInfo());
    const qint64 shopCurrency = form_.shopCurrencyId();
    const std::optional<qint64> uzs = form_.currencyIdByCode(u"UZS");
    // The older form knows one currency, the shop's: a line priced in another would be read as
    // sums.
    const auto foreign = [](int n) {
        return kirim_texts::line(n, u": сервер принимает приход только в валюте магазина",
                                 u"-qator: server faqat do'kon valyutasida kirim qabul qiladi");
    };
    QList<LegacyDeliveryLine> products;
    for (int i = 0; i < form_.lines().size(); ++i) {
        const KirimLine& l = *form_.lines()[i];
        const int n = i + 1;
        if (form_.itemCurrencyOf(l) != shopCurrency) co_return stop(foreign(n));
        const std::optional<double> fx = form_.fxFor(l);
        LegacyDeliveryLine p;
        p.name = l.product ? l.product->displayName() : l.name.trimmed();
        p.quantity = l.qty();
        // The line's unit wins over the product's: 3 on the line and 5 on the product sends 3, no
        // unit on the line sends 5, and neither sends 1.
        p.unitId = l.unitId ? *l.unitId : l.product && l.product->unitId ? *l.product->unitId : 1;
        p.price = kpNumber(fx ? kirimUsdCostInSums(l.cost, *fx) : decimalText(l.cost));
        if (maySetSale && kpNumber(decimalText(l.salePrice)) > 0) {
            const std::optional<double> saleFx = form_.saleFxFor(l);
            const qint64 saleCurrency = saleFx && uzs ? *uzs : form_.saleCurrencyOf(l);
            // A sale price is held to the same rule as the cost, because a legacy line has no
            // currency of its own and the posting names just one.
            if (saleCurrency != shopCurrency) co_return stop(foreign(n));
            p.salePrice = kpNumber(saleFx ? kirimUsdSaleInSums(l.salePrice, *saleFx) : decimalText(l.salePrice));
        }
        if (const QString code = l.code.trimmed(); !code.isEmpty()) p.productCode = code;
        products.append(std::move(p));
    }
    // Totals are added as decimal texts and become a double once at the end, so rounding does not
    // build up between them.
    QList<QString> amounts;
    for (const KirimTotal& t : form_.totals()) amounts.append(t.amount);

    DeliveryPosting posting;
    posting.currencyId = shopCurrency;
    posting.deliveryDate = form_.deliveryDate();
    posting.draftId = form_.draftId();
    posting.nakladnoyToken = form_.nakladnoyToken();
    if (!form_.orderSettlement()) posting.paymentMethod = form_.paymentMethod();
    if (form_.supplier()) posting.supplierId = form_.supplier()->id;
    posting.supplierName = form_.supplierName().trimmed();
    posting.supplierPhone = form_.submitPhone();
    posting.totalAmount = kpNumber(format::sumTradeDecimals(amounts));
    // Built as in the structured form: path and body, before the key is put in.
    const QString signature =
        deliveryPath(form_.shopId()) + u'\n' + QString::fromStdString(deliveryBody(posting, products).dump());
    posting.idempotencyKey = keyFor(signature);
    auto sent = std::make_shared<KirimSentPosting>();
    sent->structured = false;
    sent->legacy = std::move(posting);
    sent->products = std::move(products);
    auto sending = send(std::move(sent));
    co_return co_await std::move(sending);
}

QCoro::Task<KirimSubmitOutcome> KirimPosting::send(std::shared_ptr<const KirimSentPosting> posting) {
    auto sending = kpSend(&repository(), form_.shopId(), posting);
    const ApiResult<Json> sent = co_await std::move(sending);
    // The stock and balances moved whether or not the form is still there.
    if (sent.isSuccess()) kpReloadAfterReceipt(container_);
    // Comes after the reload but before any write to the form. A closed form gets neither an error
    // nor a kept posting.
    if (form_.isClosed()) co_return KirimSubmitOutcome{KirimSubmitResult::closed, std::nullopt};
    // Only an answer settles it: a lost one keeps the posting, and what went into it, as it was.
    if (sent.isFailure() && sent.failure().uncertain) {
        // When a resend is lost again this is the same object as before, so body and key stay
        // unchanged however often it is tried.
        unsettledPosting_ = std::move(posting);
        const QString lost = kirim_texts::lostPosting();
        error_ = lost;
        form_.emitChanged();
        co_return KirimSubmitOutcome{KirimSubmitResult::lost, lost};
    }
    // A refusal settles it as well as a success. The next press is validated and built afresh, and
    // keyFor still gives the old key if the body comes out the same.
    unsettledPosting_.reset();
    co_return handleResult(sent);
}

// Uses the same test as kpReadMade, so the ids noted before a create and the matches read after it
// are chosen by one rule.
bool KirimPosting::SentProduct::matches(const KirimProduct& product) const { return kpIsSent(product, name, code); }

// Shop, name, code and known ids are fixed now, so a later lookup asks about what was really sent.
// The returned function uses this object, which submit keeps alive, and the notice it raises is
// taken down by makeProduct.
FindWritten<KirimProduct> KirimPosting::findMade(SentProduct sent) {
    KirimRepository* repository = &this->repository();
    const qint64 shopId = form_.shopId();
    // Asked only once an answer was lost: the lines wait as they were sent until it is known.
    return [this, repository, shopId, sent] {
        settlingProduct_ = true;
        error_ = settlingWriteMessage();
        form_.emitChanged();
        return kpReadMade(repository, shopId, sent.name, sent.code, sent.before);
    };
}

// Works in three steps: settle an earlier lost create of this line, note which matching products
// exist already, then create. The caller binds the product to the line; this method only reports
// it.
QCoro::Task<SettledWrite<KirimProduct>> KirimPosting::makeProduct(LinePtr line, std::optional<double> price,
                                                                  qint64 currencyId) {
    using Made = SettledWrite<KirimProduct>;
    const QString key = line->lineKey;
    const auto settled = [this] {
        // Clears the message only if a lookup raised it, so an ordinary create causes no extra
        // change signal.
        if (!settlingProduct_) return;
        settlingProduct_ = false;
        error_.reset();
        form_.emitChanged();
    };
    if (const auto earlier = unsettledProducts_.constFind(key); earlier != unsettledProducts_.cend()) {
        // An earlier create of this line may have been made: it is looked for, never sent blindly
        // again.
        FindWritten<KirimProduct> find = findMade(*earlier);
        // The failure of the first attempt was not kept, so a plain network failure stands in for
        // it.
        auto checking = settleLostWrite<KirimProduct>(std::move(find), ApiFailure::networkFailure());
        Made checked = co_await std::move(checking);
        if (form_.isClosed()) co_return checked;
        settled();
        // The entry is left in place, so the next submit looks again before it creates anything.
        if (checked.state == WriteState::unsettled) co_return checked;
        // Removed by key and not through the iterator, since forgetLine may have changed the table
        // during the wait.
        unsettledProducts_.remove(key);
        if (checked.state == WriteState::found) {
            invalidateAfterStockMove(container_);
            co_return checked;
        }
        // Shown not to be there: it is made now.
    }

    SentProduct sent;
    sent.name = line->name.trimmed();
    sent.code = line->code.trimmed();
    // What holds this code or name already is not the form's own: read before the create, so
    // that a lost answer can be told from a namesake.
    auto reading = repository().products(sent.searchText(), form_.shopId(), kpProbeSize);
    const ApiResult<QList<KirimProduct>> before = co_await std::move(reading);
    if (form_.isClosed()) co_return Made{};
    // Nothing has been sent yet, so the line can simply be tried again. Without these ids a lost
    // create could not be told from an older product of the same name.
    if (before.isFailure()) co_return Made{WriteState::refused, std::nullopt, before.failure()};
    for (const KirimProduct& p : before.data())
        if (sent.matches(p)) sent.before.insert(p.id);

    KirimRepository* repository = &this->repository();
    const qint64 shopId = form_.shopId();
    const std::optional<qint64> unitId = line->unitId;
    // A missing code is passed as unset, not as an empty text.
    std::optional<QString> code;
    if (!sent.code.isEmpty()) code = sent.code;
    // Captures copies, so what is sent does not depend on the line being left alone during the
    // wait.
    std::function<QCoro::Task<ApiResult<KirimProduct>>()> send = [repository, shopId, name = sent.name, price,
                                                                  currencyId, unitId, code] {
        return repository->createProduct(shopId, name, price, currencyId, unitId, code);
    };
    FindWritten<KirimProduct> find = findMade(sent);
    auto making = settleWrite<KirimProduct>(std::move(send), std::move(find));
    Made made = co_await std::move(making);
    if (form_.isClosed()) co_return made;
    settled();
    // Stored with the ids noted before the create, because a list read later could already contain
    // the product itself and hide it from the search.
    if (made.state == WriteState::unsettled) unsettledProducts_.insert(key, sent);
    // The warehouse holds a new product, whatever becomes of the receipt.
    if (made.recorded()) invalidateAfterStockMove(container_);
    co_return made;
}

// Sees only definite answers, as send has already taken out the lost ones. A 409 gets its own
// text, other failures the service's message.
KirimSubmitOutcome KirimPosting::handleResult(const ApiResult<Json>& result) {
    if (result.isFailure()) {
        const ApiFailure& failure = result.failure();
        return stop(failure.statusCode == 409 ? kirim_texts::stale() : localizedMessage(failure));
    }
    // Set only on success, so a stopped or lost posting does not lift the form's guard against
    // leaving.
    form_.setLeaveAllowed();
    return {KirimSubmitResult::posted, std::nullopt};
}

QCoro::Task<KirimDraftOutcome> KirimPosting::saveDraft() {
    const auto self = form_.shared_from_this();
    if (form_.isClosed()) co_return KirimDraftOutcome{KirimDraftResult::closed, std::nullopt, {}};
    // A lost posting blocks saving as well: until it is sent again and answered, nobody knows
    // whether the receipt was taken.
    if (savingDraft_ || unsettled()) co_return KirimDraftOutcome{KirimDraftResult::busy, std::nullopt, {}};
    if (form_.shopMismatch())
        co_return KirimDraftOutcome{KirimDraftResult::failed, std::nullopt, kirim_texts::wrongShop()};
    savingDraft_ = true;
    form_.emitChanged();
    auto saving = repository().saveDraft(form_.shopId(), form_.draftBody(), form_.draftId());
    const ApiResult<Json> saved = co_await std::move(saving);
    // Done before the closed check, because the list of drafts has changed even if the form is
    // gone.
    if (saved.isSuccess()) container_.invalidate(kirimDraftsProvider);
    if (form_.isClosed()) co_return KirimDraftOutcome{KirimDraftResult::closed, std::nullopt, {}};
    savingDraft_ = false;
    if (saved.isFailure()) {
        form_.emitChanged();
        // A 409: the receipt of this draft was taken already; the draft stays as it is.
        const ApiFailure& failure = saved.failure();
        // The reason travels only in the outcome; the posting's own error text is not touched.
        co_return KirimDraftOutcome{
            KirimDraftResult::failed, std::nullopt,
            failure.statusCode == 409 ? kirim_texts::draftReceived() : localizedMessage(failure)};
    }
    // Once stored, the id goes along with the next save and with the posting. An answer without a
    // readable id leaves the form's present one as it is.
    if (const std::optional<qint64> id = kirimread::integer(kirimread::at(saved.data(), "id"))) form_.setDraftId(*id);
    form_.emitChanged();
    co_return KirimDraftOutcome{KirimDraftResult::saved, form_.draftId(), {}};
}

}  // namespace kirim
