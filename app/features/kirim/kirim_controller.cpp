#include "features/kirim/kirim_controller.h"

#include "core/currency/currency_providers.h"
#include "core/network/api_client.h"
#include "core/shop/ledger_reloads.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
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

const Provider<qint64> kirimShopIdProvider([](Ref ref) -> qint64 {
    return ref.watch(selectedShopProvider.select([](const std::optional<UserShop>& s) { return s ? s->id : 0; }));
});

const FutureProvider<QList<SupplierInvoice>> kirimInvoicesProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<QList<SupplierInvoice>>> {
        const qint64 shopId = ref.watch(kirimShopIdProvider);
        if (shopId == 0) co_return QList<SupplierInvoice>{};
        KirimRepository& repository = ref.read(kirimRepositoryProvider);
        co_return co_await repository.invoices(shopId);
    });

const FutureProviderFamily<SupplierInvoice, qint64> kirimInvoiceProvider(
    AutoDispose, [](Ref ref, qint64 invoiceId) -> QCoro::Task<ApiResult<SupplierInvoice>> {
        const qint64 shopId = ref.watch(kirimShopIdProvider);
        KirimRepository& repository = ref.read(kirimRepositoryProvider);
        co_return co_await repository.getInvoice(shopId, invoiceId);
    });

const FutureProviderFamily<Json, qint64> deliveryGroupProvider(
    AutoDispose, [](Ref ref, qint64 groupId) -> QCoro::Task<ApiResult<Json>> {
        const qint64 shopId = ref.watch(kirimShopIdProvider);
        KirimRepository& repository = ref.read(kirimRepositoryProvider);
        co_return co_await repository.deliveryGroup(shopId, groupId);
    });

const FutureProvider<QList<KirimDraftSummary>> kirimDraftsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<QList<KirimDraftSummary>>> {
        const qint64 shopId = ref.watch(kirimShopIdProvider);
        if (shopId == 0) co_return QList<KirimDraftSummary>{};
        KirimRepository& repository = ref.read(kirimRepositoryProvider);
        co_return co_await repository.drafts(shopId);
    });

void invalidateKirim(ProviderContainer& container) {
    container.invalidate(kirimInvoicesProvider);
    container.invalidate(kirimDraftsProvider);
    container.invalidate(kirimInvoiceProvider);
    container.invalidate(deliveryGroupProvider);
}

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
        target.invalidate(kirimInvoicesProvider);
        target.invalidate(kirimInvoiceProvider);
        target.invalidate(deliveryGroupProvider);
    });
}

QCoro::Task<ApiResult<Unit>> inviteKirimSupplier(ProviderContainer& container, QString name, QString typedPhone) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    // The field holds the nine local digits: sent as "+998" and them.
    const QString phoneNumber = phone::phoneForTransport(typedPhone);
    const ApiResult<Json> sent =
        co_await container.read(kirimRepositoryProvider).inviteSupplier(shopId, name, phoneNumber);
    co_return sent.map([](const Json&) { return Unit{}; });
}

// ---- edits of what was received ----

namespace {

// Posting, editing or cancelling a receipt moves stock and the supplier's balance. The receipts
// themselves reload with the supplier's book (addKirimLedgerReloads), the drafts here.
void kfReloadAfterReceipt(ProviderContainer& container) {
    container.invalidate(kirimDraftsProvider);
    invalidateSupplierBook(container);
    invalidateAfterStockMove(container);
}

kirim::KirimWriteOutcome kdWritten(ProviderContainer& container, const ApiFailure* failure,
                                   const QPointer<QObject>& screen) {
    if (!screen) return {kirim::KirimWriteResult::closed, {}};
    if (failure) return {kirim::KirimWriteResult::failed, localizedMessage(*failure)};
    kfReloadAfterReceipt(container);
    return {kirim::KirimWriteResult::done, {}};
}

}  // namespace

namespace kirim {

QCoro::Task<KirimWriteOutcome> saveKirimInvoice(ProviderContainer& container, qint64 invoiceId, bool confirmSoldEdit,
                                                qint64 currencyId, QList<SupplierInvoiceEdit> products,
                                                QPointer<QObject> screen) {
    const qint64 shopId = container.read(kirimShopIdProvider);
    KirimRepository& repository = container.read(kirimRepositoryProvider);
    auto sending =
        repository.updateInvoice(shopId, invoiceId, confirmSoldEdit, currencyId, invoiceEditProducts(products));
    const ApiResult<SupplierInvoice> sent = co_await std::move(sending);
    co_return kdWritten(container, sent.isSuccess() ? nullptr : &sent.failure(), screen);
}

QCoro::Task<KirimWriteOutcome> cancelKirimDelivery(ProviderContainer& container, qint64 groupId,
                                                   QPointer<QObject> screen) {
    const qint64 shopId = container.read(kirimShopIdProvider);
    KirimRepository& repository = container.read(kirimRepositoryProvider);
    auto sending = repository.cancelDeliveryGroup(shopId, groupId);
    const ApiResult<Json> sent = co_await std::move(sending);
    co_return kdWritten(container, sent.isSuccess() ? nullptr : &sent.failure(), screen);
}

QCoro::Task<KirimDraftDeleteOutcome> deleteKirimDraft(ProviderContainer& container, qint64 draftId) {
    const qint64 shopId = container.read(kirimShopIdProvider);
    auto sending = container.read(kirimRepositoryProvider).deleteDraft(shopId, draftId);
    const ApiResult<Json> sent = co_await std::move(sending);
    if (!sent.isSuccess())
        co_return KirimDraftDeleteOutcome{KirimDraftDeleteResult::failed, localizedMessage(sent.failure())};
    container.invalidate(kirimDraftsProvider);
    co_return KirimDraftDeleteOutcome{KirimDraftDeleteResult::deleted, {}};
}

}  // namespace kirim

// ---- exact dollar arithmetic ----

namespace {

format::ExactDecimal kfDecimalOr0(QStringView typed) {
    return format::ExactDecimal::parse(decimalText(typed)).value_or(format::ExactDecimal());
}

double kfNumber(const QString& text) { return format::parseNumberLiteral(text).value_or(0.0); }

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

QString kirimUsdSaleInSums(QStringView price, double rate) {
    const std::optional<format::ExactDecimal> sums = kfTimesRate(price, rate);
    return sums ? sums->rounded(0).text() : QString();
}

// ---- the form's texts ----

namespace {

// "3-qator: …" / "Строка 3: …".
QString kfLineText(int n, QStringView ru, QStringView uz) {
    const QString number = QString::number(n);
    return l10n::tr(u"Строка "_s + number + ru.toString(), number + uz.toString());
}

// "Line 2, quantity: why" for a field refused as typed.
QString kfFieldText(int n, QStringView ruField, QStringView uzField, const QString& why) {
    const QString number = QString::number(n);
    return l10n::tr(u"Строка "_s + number + u", "_s + ruField.toString() + u": "_s + why,
                    number + u"-qator, "_s + uzField.toString() + u": "_s + why);
}

QString kfNeedsLineText() { return l10n::tr(u"Добавьте хотя бы один товар", u"Kamida bitta mahsulot qo'shing"); }
QString kfNeedsSupplierText() { return l10n::tr(u"Укажите поставщика", u"Ta'minotchini kiriting"); }
QString kfNoOpeningStockText() {
    return l10n::tr(u"Сервер не поддерживает приход без поставщика",
                    u"Server ta'minotchisiz kirimni qo'llab-quvvatlamaydi");
}
QString kfNoPaymentText() {
    return l10n::tr(u"Сервер не поддерживает этот способ оплаты. Выберите «В долг».",
                    u"Server bu to'lov usulini qo'llab-quvvatlamaydi. Nasiyani tanlang.");
}
QString kfSoldCostOwnerText() {
    return l10n::tr(u"Себестоимость проданного товара может изменить только владелец",
                    u"Sotilgan mahsulot tan narxini faqat ega o'zgartira oladi");
}
QString kfStaleText() {
    return l10n::tr(u"Данные устарели (изменилась единица или черновик). Обновите и попробуйте снова.",
                    u"Ma'lumotlar eskirgan (birlik yoki qoralama o'zgargan). Sahifani yangilab qayta urinib ko'ring.");
}
QString kfLostPostingText() {
    return l10n::tr(
        u"Ответ сервера не пришёл: приход мог быть сохранён. «Оприходовать» отправит этот же приход "
        u"ещё раз с тем же ключом — дважды он не запишется. До ответа поля заблокированы.",
        u"Server javobi kelmadi: kirim saqlangan bo'lishi mumkin. «Kirim qilish» xuddi shu kirimni "
        u"o'sha kalit bilan qayta yuboradi — u ikki marta yozilmaydi. Javob kelguncha maydonlar "
        u"qulflangan.");
}
QString kfDraftReceivedText() { return l10n::tr(u"Этот приход уже принят", u"Bu kirim allaqachon qabul qilingan"); }
QString kfWrongShopText() {
    return l10n::tr(u"Этот приход открыт для другого магазина — сначала выберите его",
                    u"Bu kirim boshqa do'kon uchun ochilgan — avval o'sha do'konni tanlang");
}
QString kfBadRateText() {
    return l10n::tr(u"Неверный курс: сколько сумов за 1 USD?", u"Kurs noto'g'ri: 1 USD necha so'm?");
}
QString kfNoUnitText(const QString& title) {
    return l10n::tr(title + u": единица товара не найдена. Настройте её на странице склада."_s,
                    title + u": mahsulot birligi topilmadi. Ombor sahifasida birlikni sozlang."_s);
}
QString kfNoSaleCurrencyText(const QString& title) {
    return l10n::tr(title + u": сервер не принимает цену продажи в отдельной валюте"_s,
                    title + u": server sotuv narxini alohida valyutada qabul qilmaydi"_s);
}

// ---- phones ----

// A supplier's stored phone as the "+998 " field holds it.
QString kfLocalDigits(const std::optional<QString>& stored) { return phone::localUzDigits(stored.value_or(QString())); }

bool kfMaySetSale(const Capabilities& caps, const std::optional<ShopInfo>& info) {
    return caps.isOwner || (info && info->sellerCanSetSellingPrice);
}

// ---- new products ----

// How many of the catalogue's matches of a code or name are read to tell a new product apart.
constexpr int kfProbeSize = 100;

QString kfRecheckProductText() {
    return l10n::tr(u" «Оприходовать» сначала проверит, создан ли товар, и не создаст его второй раз.",
                    u" «Kirim qilish» avval mahsulot yaratilganini tekshiradi va uni ikkinchi marta yaratmaydi.");
}

// The search matches by part of a name: only the same code, else the same name, is the one sent.
bool kfIsSent(const KirimProduct& p, const QString& name, const QString& code) {
    if (!code.isEmpty()) return p.code && p.code->trimmed() == code;
    return p.name && p.name->trimmed().compare(name, Qt::CaseInsensitive) == 0;
}

// The newest product under the code or name that was not there before the create: the form's own.
QCoro::Task<ApiResult<std::optional<KirimProduct>>> kfReadMade(KirimRepository* repository, qint64 shopId, QString name,
                                                               QString code, QSet<qint64> before) {
    auto reading = repository->products(code.isEmpty() ? name : code, shopId, kfProbeSize);
    const ApiResult<QList<KirimProduct>> read = co_await std::move(reading);
    if (read.isFailure()) co_return read.failure();
    std::optional<KirimProduct> newest;
    for (const KirimProduct& p : read.data())
        if (kfIsSent(p, name, code) && !before.contains(p.id) && (!newest || p.id > newest->id)) newest = p;
    co_return newest;
}

}  // namespace

namespace kirim {

struct KirimSentPosting {
    bool structured = true;
    DeliveryGroupPosting group;
    Json items;
    Json paid;
    DeliveryPosting legacy;
    Json products;
};

}  // namespace kirim

namespace {

// Sends a posting; its body is made from these values alone, so a second send is the same body.
QCoro::Task<ApiResult<Json>> kfSend(KirimRepository* repository, qint64 shopId,
                                    std::shared_ptr<const kirim::KirimSentPosting> sent) {
    if (sent->structured) {
        auto sending = repository->createDeliveryGroup(shopId, sent->group, sent->items, sent->paid);
        co_return co_await std::move(sending);
    }
    auto sending = repository->submitDelivery(shopId, sent->legacy, sent->products);
    co_return co_await std::move(sending);
}

}  // namespace

namespace kirim {

double KirimTotal::value() const { return kfNumber(amount); }

// ---- making and ending ----

std::shared_ptr<KirimFormController> KirimFormController::create(ProviderContainer& container, KirimFormArgs args) {
    std::shared_ptr<KirimFormController> form(new KirimFormController(container, std::move(args)));
    form->start();
    return form;
}

KirimFormController::KirimFormController(ProviderContainer& container, KirimFormArgs args)
    : container_(container),
      clock_(container.read(clockProvider)),
      args_(std::move(args)),
      shopId_(container.read(kirimShopIdProvider)) {}

KirimFormController::~KirimFormController() = default;

void KirimFormController::start() {
    draftId_ = args_.draftId;
    for (const KirimLine& l : args_.lines)
        lines_.append(std::make_shared<KirimLine>(isRevision() ? l : withKirimDefault(l)));
    if (const std::optional<ScanResult>& scan = args_.scan) {
        for (const ScanResultLine& s : scan->lines) lines_.append(std::make_shared<KirimLine>(KirimLine::fromScan(s)));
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
    if (args_.paidAmount && !args_.paidAmount->isEmpty()) initialPaid_ = args_.paidAmount;
    paymentMethod_ = args_.paymentMethod && !args_.paymentMethod->isEmpty() ? *args_.paymentMethod : u"naqd"_s;
    openingStock_ = args_.openingStock;

    // What the screen derives its cards from; listening also keeps them loaded.
    const auto redraw = [this] { emitChanged(); };
    subscriptions_ += container_.listen(selectedShopProvider, redraw);
    subscriptions_ += container_.listen(shopCurrenciesProvider, redraw);
    subscriptions_ += container_.listen(currentShopInfoProvider, redraw);
    subscriptions_ += container_.listen(currentCapabilitiesProvider, redraw);
    subscriptions_ += container_.listen(kirimDefaultCurrencyIdProvider, redraw);
    subscriptions_ += container_.listen(supplierShopCurrencyIdProvider, redraw);
}

QCoro::Task<void> KirimFormController::init() {
    const auto self = shared_from_this();
    if (closed_) co_return;
    spawn(loadUsdRate(), this);
    auto asking = repository().capabilities(shopId_);
    const ApiResult<KirimCapabilities> flags = co_await std::move(asking);
    if (closed_) co_return;
    if (flags.isSuccess()) {
        capabilities_ = flags.data();
        emitChanged();
    }
    // A scanned or imported invoice is kept on the service before anything else can lose it.
    if (args_.source != u"manual" && !draftId_ && !lines_.isEmpty()) {
        auto saving = saveDraft();
        (void)co_await std::move(saving);
        if (closed_) co_return;
    }
    if (supplier_ && supplier_->phoneNumber && !supplier_->phoneNumber->isEmpty()) {
        auto looking = lookupPhone();
        co_await std::move(looking);
    }
}

void KirimFormController::close() {
    closed_ = true;
    phoneTimer_.cancel();
    subscriptions_.clear();
}

void KirimFormController::emitChanged() {
    if (!closed_) emit changed();
}

KirimRepository& KirimFormController::repository() const { return container_.read(kirimRepositoryProvider); }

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

std::optional<QString> KirimFormController::wrongShopText() const {
    if (!shopMismatch()) return std::nullopt;
    return kfWrongShopText();
}

bool KirimFormController::canOpeningStock() const {
    return capabilities_ && capabilities_->openingStock() && !isRevision() && !supplierLocked_ && !orderSettlement_ &&
           !nakladnoyToken_;
}

bool KirimFormController::costEditable() const {
    if (serviceReceipt_) return false;
    if (userCapabilities().isOwner) return true;
    const std::optional<ShopInfo> info = shopInfo();
    return !info || info->sellerCanEditKirimPrice;
}

bool KirimFormController::saleEditable() const { return kfMaySetSale(userCapabilities(), shopInfo()); }

// ---- lines ----

KirimFormController::LinePtr KirimFormController::line(const QString& lineKey) const {
    for (const LinePtr& l : lines_)
        if (l->lineKey == lineKey) return l;
    return nullptr;
}

void KirimFormController::lineEdited() { emitChanged(); }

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
    l.currencyCode.reset();
    return l;
}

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
    if (s != d && capabilities_ && capabilities_->saleCurrency()) f.saleCurrencyId = s;
    if (const std::optional<ShopInfo> info = shopInfo()) f.unitId = info->defaultUnitId;
    lines_.append(std::make_shared<KirimLine>(KirimLine(std::move(f))));
    emitChanged();
}

void KirimFormController::applyProduct(const QString& lineKey, const KirimProduct& p) {
    const LinePtr found = line(lineKey);
    if (closed_ || !found || postingUnsettled()) return;
    KirimLine& l = *found;
    if (l.cost.trimmed().isEmpty() && p.lastKirimCurrencyId && p.lastKirimPrice.value_or(0) > 0) {
        l.cost = numText(*p.lastKirimPrice);
        l.currencyId = p.lastKirimCurrencyId;
        l.currencyCode.reset();
    }
    const std::optional<ShopInfo> info = shopInfo();
    const std::optional<qint64> defaultUnit = info ? info->defaultUnitId : std::nullopt;
    if (l.unitId == defaultUnit && p.unitId) {
        l.unitId = p.unitId;
        l.unitLabel = p.unitLabel;
    }
    l.product = p;
    if (!l.unitId) l.unitId = p.unitId;
    if (!l.unitLabel) l.unitLabel = p.unitLabel;
    if (!l.currencyId) l.currencyId = p.currencyId;
    if (!l.currencyCode) l.currencyCode = p.currencyCode;
    if (l.salePrice.trimmed().isEmpty() && p.price.value_or(0) > 0) {
        l.salePrice = numText(*p.price);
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
    if (gone == lines_.end()) return;
    lines_.erase(gone, lines_.end());
    unsettledProducts_.remove(lineKey);
    emitChanged();
}

QCoro::Task<KirimScanResult> KirimFormController::scan(QString code) {
    const auto self = shared_from_this();
    if (postingUnsettled()) co_return KirimScanResult::locked;
    auto finding = repository().lookup(code, shopId_);
    const ApiResult<KirimProduct> found = co_await std::move(finding);
    if (closed_) co_return KirimScanResult::closed;
    if (found.isFailure()) co_return KirimScanResult::notFound;
    addOrIncrement(found.data());
    co_return KirimScanResult::added;
}

QCoro::Task<QList<KirimProduct>> KirimFormController::searchProducts(QString query) {
    const auto self = shared_from_this();
    auto searching = repository().products(query, shopId_, productSuggestionCount);
    ApiResult<QList<KirimProduct>> found = co_await std::move(searching);
    if (found.isFailure()) co_return QList<KirimProduct>{};
    co_return found.takeData();
}

// ---- supplier ----

bool KirimFormController::isNewSupplier() const {
    return !supplier_ && phone::digitsOf(supplierPhone_).size() >= 9 && phoneExists_ == false;
}

void KirimFormController::setSupplierName(QString text) {
    if (closed_ || !supplierEditable() || text == supplierName_) return;
    supplierName_ = std::move(text);
    if (supplier_ && supplierName_.trimmed() != supplier_->name) supplier_.reset();
    emitChanged();
}

void KirimFormController::setSupplierPhone(QString text) {
    if (closed_ || !supplierEditable() || text == supplierPhone_) return;
    supplierPhone_ = std::move(text);
    // Whatever is on the wire answers for a number no longer in the field.
    ++lookupSerial_;
    phoneTimer_ = clock_.after(phoneLookupDelayMs, this, [this] { spawn(lookupPhone(), this); });
    emitChanged();
}

void KirimFormController::pickSupplier(const MatchedSupplier& s) {
    if (closed_ || !supplierEditable()) return;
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
    const quint64 serial = ++lookupSerial_;
    const QString digits = phone::digitsOf(supplierPhone_);
    if (digits.size() < 9) {
        if (phoneExists_) {
            phoneExists_.reset();
            emitChanged();
        }
        co_return;
    }
    auto asking = repository().supplierPhoneLookup(shopId_, digits);
    const ApiResult<SupplierPhoneLookup> answer = co_await std::move(asking);
    if (closed_ || serial != lookupSerial_ || answer.isFailure()) co_return;
    const SupplierPhoneLookup& found = answer.data();
    phoneExists_ = found.exists || found.supplier.has_value();
    // A supplier that came with the document, or with the receipt being revised, stays.
    const bool keep =
        (isRevision() || supplierLocked_) && supplier_ && found.supplier && supplier_->id != found.supplier->id;
    if (found.supplier && !keep) supplier_ = found.supplier;
    emitChanged();
}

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
    if (closed_ || postingUnsettled() || isRevision() || on == openingStock_) return;
    openingStock_ = on;
    emitChanged();
}

QString KirimFormController::paidField(qint64 currencyId) {
    for (const auto& [id, text] : paidTexts_)
        if (id == currencyId) return text;
    const QString first = initialPaid_ && totals().size() == 1 ? *initialPaid_ : QString();
    paidTexts_.append({currencyId, first});
    return first;
}

void KirimFormController::setPaidText(qint64 currencyId, QString text) {
    if (closed_ || postingUnsettled()) return;
    (void)paidField(currencyId);
    for (auto& [id, typed] : paidTexts_) {
        if (id != currencyId) continue;
        if (typed == text) return;
        typed = std::move(text);
        emitChanged();
        return;
    }
}

std::optional<QList<std::pair<qint64, QString>>> KirimFormController::paidAmounts() const {
    if (orderSettlement_ || paymentMethod_ == u"nasiya" || !capabilities_ || !capabilities_->paidPerCurrency())
        return std::nullopt;
    const QList<KirimTotal> now = totals();
    QList<std::pair<qint64, QString>> out;
    for (const auto& [id, typed] : paidTexts_) {
        const bool hasTotal =
            std::any_of(now.begin(), now.end(), [id](const KirimTotal& t) { return t.currencyId == id; });
        if (!hasTotal) continue;
        const QString amount = decimalText(typed);
        if (!amount.isEmpty()) out.append({id, amount});
    }
    if (out.isEmpty()) return std::nullopt;
    return out;
}

// ---- currencies, dollars and totals ----

QList<CurrencyInfo> KirimFormController::shopCurrencies() const {
    const AsyncValue<QList<CurrencyInfo>> list = container_.read(shopCurrenciesProvider);
    if (const QList<CurrencyInfo>* loaded = list.valueIf()) return *loaded;
    return {};
}

std::optional<qint64> KirimFormController::currencyIdByCode(QStringView code) const {
    for (const CurrencyInfo& c : shopCurrencies())
        if (c.code.value_or(QString()).toUpper() == code) return c.id;
    return std::nullopt;
}

qint64 KirimFormController::currencyOf(const KirimLine& l) const {
    if (l.currencyId) return *l.currencyId;
    if (l.currencyCode)
        if (const std::optional<qint64> id = currencyIdByCode(l.currencyCode->toUpper())) return *id;
    if (l.product && l.product->currencyId) return *l.product->currencyId;
    return defaultCurrencyId();
}

qint64 KirimFormController::saleCurrencyOf(const KirimLine& l) const {
    if (l.saleCurrencyId) return *l.saleCurrencyId;
    if (l.saleCurrencyCode)
        if (const std::optional<qint64> id = currencyIdByCode(l.saleCurrencyCode->toUpper())) return *id;
    return currencyOf(l);
}

QString KirimFormController::codeOf(qint64 currencyId) const {
    for (const CurrencyInfo& c : shopCurrencies())
        if (c.id == currencyId && c.code) return *c.code;
    for (const LinePtr& l : lines_)
        if (l->currencyId == currencyId && l->currencyCode) return *l->currencyCode;
    return {};
}

bool KirimFormController::isUsd(const KirimLine& l) const { return codeOf(currencyOf(l)).toUpper() == u"USD"; }

bool KirimFormController::saleIsUsd(const KirimLine& l) const { return codeOf(saleCurrencyOf(l)).toUpper() == u"USD"; }

bool KirimFormController::anyUsd() const {
    return std::any_of(lines_.begin(), lines_.end(), [this](const LinePtr& l) { return hasUsd(*l); });
}

int KirimFormController::decimalsOf(qint64 currencyId) const { return codeOf(currencyId).toUpper() == u"UZS" ? 0 : 2; }

bool KirimFormController::fxAllowed() const {
    return !isRevision() && !orderSettlement_ && !serviceReceipt_ && currencyIdByCode(u"UZS").has_value();
}

std::optional<double> KirimFormController::fxRate() const {
    if (!fxAllowed() || !usdRate_ || usdRate_->isDefault || !(usdRate_->rate > 0)) return std::nullopt;
    return usdRate_->rate;
}

std::optional<double> KirimFormController::fxFor(const KirimLine& l) const {
    return isUsd(l) ? fxRate() : std::nullopt;
}

std::optional<double> KirimFormController::saleFxFor(const KirimLine& l) const {
    return saleIsUsd(l) ? fxRate() : std::nullopt;
}

QList<KirimTotal> KirimFormController::totals() const {
    const std::optional<qint64> uzs = currencyIdByCode(u"UZS");
    const format::ExactDecimal hundred = format::ExactDecimal::integer(100);
    const format::ExactDecimal percent = *format::ExactDecimal::parse(u"0.01");
    QList<std::pair<qint64, format::ExactDecimal>> sums;
    for (const LinePtr& l : lines_) {
        const std::optional<double> fx = fxFor(*l);
        const qint64 currency = fx && uzs ? *uzs : currencyOf(*l);
        const format::ExactDecimal price = fx ? kfDecimalOr0(kirimUsdCostInSums(l->cost, *fx)) : kfDecimalOr0(l->cost);
        const format::ExactDecimal amount =
            kfDecimalOr0(l->quantity) * price * (hundred - kfDecimalOr0(l->discountPercent)) * percent;
        auto it = std::find_if(sums.begin(), sums.end(), [currency](const auto& e) { return e.first == currency; });
        if (it == sums.end())
            sums.append({currency, amount});
        else
            it->second = it->second + amount;
    }
    QList<KirimTotal> out;
    for (const auto& [currency, amount] : sums) out.append({currency, amount.text()});
    return out;
}

// ---- the rate card ----

void KirimFormController::setRateInput(QString text) {
    if (closed_ || postingUnsettled() || text == rateInput_) return;
    rateInput_ = std::move(text);
    emitChanged();
}

void KirimFormController::beginRateEdit() {
    if (closed_ || postingUnsettled()) return;
    editingRate_ = true;
    if (const std::optional<double> rate = fxRate()) rateInput_ = numText(*rate);
    emitChanged();
}

void KirimFormController::cancelRateEdit() {
    if (closed_) return;
    editingRate_ = false;
    rateError_.reset();
    emitChanged();
}

QCoro::Task<void> KirimFormController::loadUsdRate() {
    const auto self = shared_from_this();
    auto loading = repository().usdRate(shopId_);
    const ApiResult<std::optional<ShopUsdRate>> rate = co_await std::move(loading);
    if (closed_ || rate.isFailure()) co_return;
    usdRate_ = rate.data();
    emitChanged();
}

QCoro::Task<KirimRateResult> KirimFormController::saveUsdRate() {
    const auto self = shared_from_this();
    if (closed_) co_return KirimRateResult::closed;
    // The rate priced what may be recorded already.
    if (savingRate_ || postingUnsettled()) co_return KirimRateResult::busy;
    // A rate that is no number as typed is refused, never read as what stripping it leaves.
    const double value = format::readTypedAmount(rateInput_, format::moneyAmount).value.value_or(0.0);
    if (!(value >= 1000 && value <= 100000)) {
        rateError_ = kfBadRateText();
        emitChanged();
        co_return KirimRateResult::refused;
    }
    const std::optional<qint64> usd = currencyIdByCode(u"USD");
    const std::optional<qint64> uzs = currencyIdByCode(u"UZS");
    if (!usd || !uzs) co_return KirimRateResult::unavailable;
    savingRate_ = true;
    rateError_.reset();
    emitChanged();
    auto saving = repository().setUsdRate(shopId_, *usd, *uzs, value);
    const ApiResult<Json> saved = co_await std::move(saving);
    if (closed_) co_return KirimRateResult::closed;
    savingRate_ = false;
    if (saved.isFailure()) {
        rateError_ = localizedMessage(saved.failure());
        emitChanged();
        co_return KirimRateResult::failed;
    }
    usdRate_ = ShopUsdRate{.rate = value, .effectiveFrom = clock_.now(), .isDefault = false};
    editingRate_ = false;
    emitChanged();
    co_return KirimRateResult::saved;
}

// ---- checking ----

std::optional<QString> KirimFormController::validate() const {
    if (lines_.isEmpty()) return kfNeedsLineText();
    for (int i = 0; i < lines_.size(); ++i) {
        const KirimLine& l = *lines_[i];
        const int n = i + 1;
        if (l.name.trimmed().isEmpty() && !l.product)
            return kfLineText(n, u": не указано название", u"-qator: nomi kiritilmagan");
        // A field that is no number as typed is refused, never sent as what stripping it leaves.
        if (const QString why = kirimFieldRefusal(l.quantity, kirimQuantityShape); !why.isEmpty())
            return kfFieldText(n, u"количество", u"miqdor", why);
        if (!(l.qty() > 0)) return kfLineText(n, u": неверное количество", u"-qator: miqdor noto'g'ri");
        const format::AmountShape costShape = kirimPriceShape(decimalsOf(currencyOf(l)));
        if (const QString why = kirimFieldRefusal(l.cost, costShape); !why.isEmpty())
            return kfFieldText(n, u"себестоимость", u"tan narxi", why);
        if (!(l.price() > 0)) return kfLineText(n, u": не указана себестоимость", u"-qator: tan narxi kiritilmagan");
        const format::AmountShape saleShape = kirimPriceShape(decimalsOf(saleCurrencyOf(l)));
        if (const QString why = kirimFieldRefusal(l.salePrice, saleShape); !why.isEmpty())
            return kfFieldText(n, u"цена продажи", u"sotuv narxi", why);
        const std::optional<double> sale = format::readTypedAmount(l.salePrice, saleShape).value;
        if (sale && !(*sale > 0))
            return kfLineText(n, u": цена продажи должна быть больше нуля",
                              u"-qator: sotuv narxi noldan katta bo'lishi kerak");
        const bool productPriced = l.product && l.product->price.value_or(0) > 0;
        if (!sale && !productPriced)
            return kfLineText(n, u": не указана цена продажи — товар без цены нельзя оприходовать",
                              u"-qator: sotuv narxi kiritilmagan — narxsiz mahsulotni kirim qilib bo'lmaydi");
    }
    if (!openingStock_ && supplierName_.trimmed().isEmpty() && !supplier_) return kfNeedsSupplierText();
    // A paid amount that goes out must be a number as typed.
    if (!openingStock_ && paidAmounts()) {
        const QList<KirimTotal> now = totals();
        for (const auto& [id, typed] : paidTexts_) {
            const bool sent =
                std::any_of(now.begin(), now.end(), [id](const KirimTotal& t) { return t.currencyId == id; });
            if (!sent) continue;
            if (const QString why = kirimFieldRefusal(typed, format::moneyAmount); !why.isEmpty())
                return l10n::tr(u"Оплата "_s + codeOf(id) + u": "_s + why, u"To'lov "_s + codeOf(id) + u": "_s + why);
        }
    }
    return std::nullopt;
}

QString KirimFormController::keyFor(const QString& signature) {
    if (signature != keySignature_) {
        keySignature_ = signature;
        idempotencyKey_ = uuidV4();
    }
    return *idempotencyKey_;
}

qint64 KirimFormController::itemCurrencyOf(const KirimLine& l) const {
    if (fxFor(l))
        if (const std::optional<qint64> uzs = currencyIdByCode(u"UZS")) return *uzs;
    // A line that names no currency goes in its product's, else the shop's: the default of
    // goods receipt is only what new lines start with.
    if (!l.currencyId && !l.currencyCode)
        return l.product && l.product->currencyId ? *l.product->currencyId : shopCurrencyId();
    return currencyOf(l);
}

// ---- posting ----

KirimSubmitOutcome KirimFormController::stop(QString message) {
    error_ = message;
    emitChanged();
    return {KirimSubmitResult::stopped, std::move(message)};
}

QCoro::Task<KirimSubmitOutcome> KirimFormController::submit() {
    const auto self = shared_from_this();
    if (closed_) co_return KirimSubmitOutcome{KirimSubmitResult::closed, std::nullopt};
    if (submitting_) co_return KirimSubmitOutcome{KirimSubmitResult::busy, std::nullopt};
    const Capabilities caps = userCapabilities();
    if (const std::optional<QString> wrong = wrongShopText()) co_return stop(*wrong);
    // A posting whose answer was lost goes again as it was: nothing in it could change since.
    const std::shared_ptr<const KirimSentPosting> again = unsettledPosting_;
    if (!again)
        if (const std::optional<QString> problem = validate()) co_return stop(*problem);
    submitting_ = true;
    error_.reset();
    emitChanged();
    KirimSubmitOutcome outcome;
    try {
        auto posting = again ? send(again) : post(caps);
        outcome = co_await std::move(posting);
    } catch (...) {
        if (!closed_) {
            submitting_ = false;
            emitChanged();
        }
        throw;
    }
    if (!closed_) {
        submitting_ = false;
        emitChanged();
    }
    co_return outcome;
}

QCoro::Task<KirimSubmitOutcome> KirimFormController::post(Capabilities caps) {
    if (!capabilities_) {
        auto asking = repository().capabilities(shopId_);
        const ApiResult<KirimCapabilities> flags = co_await std::move(asking);
        if (closed_) co_return KirimSubmitOutcome{KirimSubmitResult::closed, std::nullopt};
        capabilities_ = flags.isSuccess() ? flags.data() : KirimCapabilities();
    }
    const KirimCapabilities flags = *capabilities_;
    if (openingStock_ && !flags.openingStock()) co_return stop(kfNoOpeningStockText());
    if (!openingStock_ && paymentMethod_ != u"nasiya" && !orderSettlement_ && !flags.deliveryPayment())
        co_return stop(kfNoPaymentText());
    if (flags.unitsCurrencies() || openingStock_) {
        auto structured = postStructured(std::move(caps));
        co_return co_await std::move(structured);
    }
    auto legacy = postLegacy(std::move(caps));
    co_return co_await std::move(legacy);
}

QCoro::Task<KirimSubmitOutcome> KirimFormController::postStructured(Capabilities caps) {
    const KirimSubmitOutcome gone{KirimSubmitResult::closed, std::nullopt};
    const bool owner = caps.isOwner;
    const bool maySetSale = kfMaySetSale(caps, shopInfo());
    const bool saleCurrencyAllowed = capabilities_ && capabilities_->saleCurrency();
    const std::optional<qint64> uzs = currencyIdByCode(u"UZS");
    // Lines added or removed meanwhile wait for the next posting; the ones here are written to
    // in place, so what was created and bound stays bound when a later line fails.
    const QList<LinePtr> snapshot = lines_;
    Json items = Json::array();
    for (int i = 0; i < snapshot.size(); ++i) {
        const LinePtr l = snapshot[i];
        const int n = i + 1;
        if (!l->product) {
            if (!owner)
                co_return stop(kfLineText(n, u": выберите товар со склада", u"-qator: mahsulotni ombordan tanlang"));
            const std::optional<double> saleFx = saleFxFor(*l);
            const QString saleText = decimalText(l->salePrice);
            const bool priced = kfNumber(saleText) > 0;
            std::optional<double> price;
            if (priced) price = saleFx ? kfNumber(kirimUsdSaleInSums(l->salePrice, *saleFx)) : kfNumber(saleText);
            const qint64 currency = priced && saleFx && uzs ? *uzs : saleCurrencyOf(*l);
            auto making = makeProduct(l, price, currency);
            const SettledWrite<KirimProduct> made = co_await std::move(making);
            if (closed_) co_return gone;
            const QString lineNumber = QString::number(n) + u": "_s;
            if (made.state == WriteState::refused)
                co_return stop(lineNumber + (made.failure ? localizedMessage(*made.failure) : QString()));
            if (made.state == WriteState::notMade) co_return stop(lineNumber + settledWriteMessage(made.state));
            if (made.state == WriteState::unsettled)
                co_return stop(lineNumber + settledWriteMessage(made.state) + kfRecheckProductText());
            l->product = made.value;
            emitChanged();
        }
        const KirimProduct product = *l->product;
        const QString title = product.displayName();
        auto reading = repository().catalog(shopId_, product.id);
        const ApiResult<kirim::ProductTradeCatalog> catalog = co_await std::move(reading);
        if (closed_) co_return gone;
        if (catalog.isFailure()) co_return stop(title + u": "_s + localizedMessage(catalog.failure()));
        const QList<ProductUnitOption>& units = catalog.data().units;
        std::optional<ProductUnitOption> option;
        for (const ProductUnitOption& u : units)
            if (!option && u.isActive && l->productUnitId && u.id == *l->productUnitId) option = u;
        for (const ProductUnitOption& u : units)
            if (!option && u.isActive && l->unitId && u.unitId == *l->unitId) option = u;
        if (!option) option = catalog.data().saleUnitFor(product);
        if (!option) co_return stop(kfNoUnitText(title));

        const std::optional<double> fx = fxFor(*l);
        const qint64 currency = itemCurrencyOf(*l);
        const QString quantity = decimalText(l->quantity);
        const QString unitPrice = fx ? kirimUsdCostInSums(l->cost, *fx) : decimalText(l->cost);
        if (!format::requireTradeDecimal(quantity).isOk() || !format::requireTradeDecimal(unitPrice).isOk())
            co_return stop(kfLineText(n, u": неверное число", u"-qator: son noto'g'ri"));
        l->productUnitId = option->id;
        l->unitVersion = option->version;
        emitChanged();

        Json item = Json::object();
        item["line_key"] = l->lineKey.toStdString();
        item["product_id"] = product.id;
        item["product_unit_id"] = option->id;
        item["unit_version"] = option->version;
        item["currency_id"] = currency;
        item["quantity"] = quantity.toStdString();
        item["unit_price"] = unitPrice.toStdString();
        const QString discount = l->discountPercent.trimmed();
        item["discount_percent"] = discount.isEmpty() ? std::string("0") : decimalText(discount).toStdString();
        bool separateSaleCurrency = false;
        if (maySetSale && !l->salePrice.trimmed().isEmpty() && kfNumber(decimalText(l->salePrice)) > 0) {
            const std::optional<double> saleFx = saleFxFor(*l);
            const QString sale = saleFx ? kirimUsdSaleInSums(l->salePrice, *saleFx) : decimalText(l->salePrice);
            item["sale_price"] = sale.toStdString();
            const qint64 saleCurrency = saleFx && uzs ? *uzs : saleCurrencyOf(*l);
            if (saleCurrency != currency) {
                item["sale_currency_id"] = saleCurrency;
                separateSaleCurrency = true;
            }
        }
        items.push_back(std::move(item));
        if (separateSaleCurrency && !saleCurrencyAllowed) co_return stop(kfNoSaleCurrencyText(title));
    }

    bool confirmSoldEdit = false;
    const bool soldCostChanged =
        std::any_of(snapshot.begin(), snapshot.end(), [](const LinePtr& l) { return l->soldCostChanged(); });
    if (isRevision() && soldCostChanged) {
        if (!owner) co_return stop(kfSoldCostOwnerText());
        if (!soldEditConfirm_) co_return KirimSubmitOutcome{KirimSubmitResult::declined, std::nullopt};
        auto asking = soldEditConfirm_();
        const bool confirmed = co_await std::move(asking);
        if (closed_) co_return gone;
        if (!confirmed) co_return KirimSubmitOutcome{KirimSubmitResult::declined, std::nullopt};
        confirmSoldEdit = true;
    }

    DeliveryGroupPosting posting;
    posting.confirmSoldEdit = confirmSoldEdit;
    posting.deliveryDate = deliveryDate_;
    posting.draftId = draftId_;
    posting.nakladnoyToken = nakladnoyToken_;
    posting.openingStock = openingStock_;
    if (!openingStock_ && !orderSettlement_) posting.paymentMethod = paymentMethod_;
    posting.revisionGroupId = args_.revisionGroupId;
    if (supplier_) posting.supplierId = supplier_->id;
    posting.supplierName = supplierName_.trimmed();
    posting.supplierPhone = submitPhone();
    Json paid;
    if (!openingStock_)
        if (const auto amounts = paidAmounts()) {
            paid = Json::array();
            for (const auto& [currency, amount] : *amounts)
                paid.push_back(Json{{"currency_id", currency}, {"amount", amount.toStdString()}});
        }
    // The key is made of the whole body as it goes out (the key itself left empty) and where.
    const QString signature = deliveryGroupPath(shopId_, posting.revisionGroupId) + u'\n' +
                              QString::fromStdString(deliveryGroupBody(posting, items, paid).dump());
    posting.idempotencyKey = keyFor(signature);
    auto sent = std::make_shared<KirimSentPosting>();
    sent->structured = true;
    sent->group = std::move(posting);
    sent->items = std::move(items);
    sent->paid = std::move(paid);
    auto sending = send(std::move(sent));
    co_return co_await std::move(sending);
}

QCoro::Task<KirimSubmitOutcome> KirimFormController::postLegacy(Capabilities caps) {
    const bool maySetSale = kfMaySetSale(caps, shopInfo());
    const qint64 shopCurrency = shopCurrencyId();
    const std::optional<qint64> uzs = currencyIdByCode(u"UZS");
    // The older form knows one currency, the shop's: a line priced in another would be read as
    // sums.
    const auto foreign = [](int n) {
        return kfLineText(n, u": сервер принимает приход только в валюте магазина",
                          u"-qator: server faqat do'kon valyutasida kirim qabul qiladi");
    };
    Json products = Json::array();
    for (int i = 0; i < lines_.size(); ++i) {
        const KirimLine& l = *lines_[i];
        const int n = i + 1;
        if (itemCurrencyOf(l) != shopCurrency) co_return stop(foreign(n));
        const std::optional<double> fx = fxFor(l);
        Json p = Json::object();
        p["name"] = (l.product ? l.product->displayName() : l.name.trimmed()).toStdString();
        p["quantity"] = format::amountJson(l.qty());
        p["unit_id"] = l.unitId ? *l.unitId : l.product && l.product->unitId ? *l.product->unitId : 1;
        p["price"] = format::amountJson(kfNumber(fx ? kirimUsdCostInSums(l.cost, *fx) : decimalText(l.cost)));
        if (maySetSale && kfNumber(decimalText(l.salePrice)) > 0) {
            const std::optional<double> saleFx = saleFxFor(l);
            const qint64 saleCurrency = saleFx && uzs ? *uzs : saleCurrencyOf(l);
            if (saleCurrency != shopCurrency) co_return stop(foreign(n));
            p["sale_price"] = format::amountJson(
                kfNumber(saleFx ? kirimUsdSaleInSums(l.salePrice, *saleFx) : decimalText(l.salePrice)));
        }
        if (const QString code = l.code.trimmed(); !code.isEmpty()) p["product_code"] = code.toStdString();
        products.push_back(std::move(p));
    }
    QList<QString> amounts;
    for (const KirimTotal& t : totals()) amounts.append(t.amount);

    DeliveryPosting posting;
    posting.currencyId = shopCurrency;
    posting.deliveryDate = deliveryDate_;
    posting.draftId = draftId_;
    posting.nakladnoyToken = nakladnoyToken_;
    if (!orderSettlement_) posting.paymentMethod = paymentMethod_;
    if (supplier_) posting.supplierId = supplier_->id;
    posting.supplierName = supplierName_.trimmed();
    posting.supplierPhone = submitPhone();
    posting.totalAmount = kfNumber(format::sumTradeDecimals(amounts));
    const QString signature =
        deliveryPath(shopId_) + u'\n' + QString::fromStdString(deliveryBody(posting, products).dump());
    posting.idempotencyKey = keyFor(signature);
    auto sent = std::make_shared<KirimSentPosting>();
    sent->structured = false;
    sent->legacy = std::move(posting);
    sent->products = std::move(products);
    auto sending = send(std::move(sent));
    co_return co_await std::move(sending);
}

QCoro::Task<KirimSubmitOutcome> KirimFormController::send(std::shared_ptr<const KirimSentPosting> posting) {
    auto sending = kfSend(&repository(), shopId_, posting);
    const ApiResult<Json> sent = co_await std::move(sending);
    // The stock and balances moved whether or not the form is still there.
    if (sent.isSuccess()) kfReloadAfterReceipt(container_);
    if (closed_) co_return KirimSubmitOutcome{KirimSubmitResult::closed, std::nullopt};
    // Only an answer settles it: a lost one keeps the posting, and what went into it, as it was.
    if (sent.isFailure() && sent.failure().uncertain) {
        unsettledPosting_ = std::move(posting);
        const QString lost = kfLostPostingText();
        error_ = lost;
        emitChanged();
        co_return KirimSubmitOutcome{KirimSubmitResult::lost, lost};
    }
    unsettledPosting_.reset();
    co_return handleResult(sent);
}

bool KirimFormController::SentProduct::matches(const KirimProduct& product) const {
    return kfIsSent(product, name, code);
}

FindWritten<KirimProduct> KirimFormController::findMade(SentProduct sent) {
    KirimRepository* repository = &this->repository();
    const qint64 shopId = shopId_;
    // Asked only once an answer was lost: the lines wait as they were sent until it is known.
    return [this, repository, shopId, sent] {
        settlingProduct_ = true;
        error_ = settlingWriteMessage();
        emitChanged();
        return kfReadMade(repository, shopId, sent.name, sent.code, sent.before);
    };
}

QCoro::Task<SettledWrite<KirimProduct>> KirimFormController::makeProduct(LinePtr line, std::optional<double> price,
                                                                         qint64 currencyId) {
    using Made = SettledWrite<KirimProduct>;
    const QString key = line->lineKey;
    const auto settled = [this] {
        if (!settlingProduct_) return;
        settlingProduct_ = false;
        error_.reset();
        emitChanged();
    };
    if (const auto earlier = unsettledProducts_.constFind(key); earlier != unsettledProducts_.cend()) {
        // An earlier create of this line may have been made: it is looked for, never sent blindly
        // again.
        FindWritten<KirimProduct> find = findMade(*earlier);
        auto checking = settleLostWrite<KirimProduct>(std::move(find), ApiFailure::networkFailure());
        Made checked = co_await std::move(checking);
        if (closed_) co_return checked;
        settled();
        if (checked.state == WriteState::unsettled) co_return checked;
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
    auto reading = repository().products(sent.searchText(), shopId_, kfProbeSize);
    const ApiResult<QList<KirimProduct>> before = co_await std::move(reading);
    if (closed_) co_return Made{};
    if (before.isFailure()) co_return Made{WriteState::refused, std::nullopt, before.failure()};
    for (const KirimProduct& p : before.data())
        if (sent.matches(p)) sent.before.insert(p.id);

    KirimRepository* repository = &this->repository();
    const qint64 shopId = shopId_;
    const std::optional<qint64> unitId = line->unitId;
    std::optional<QString> code;
    if (!sent.code.isEmpty()) code = sent.code;
    std::function<QCoro::Task<ApiResult<KirimProduct>>()> send = [repository, shopId, name = sent.name, price,
                                                                  currencyId, unitId, code] {
        return repository->createProduct(shopId, name, price, currencyId, unitId, code);
    };
    FindWritten<KirimProduct> find = findMade(sent);
    auto making = settleWrite<KirimProduct>(std::move(send), std::move(find));
    Made made = co_await std::move(making);
    if (closed_) co_return made;
    settled();
    if (made.state == WriteState::unsettled) unsettledProducts_.insert(key, sent);
    // The warehouse holds a new product, whatever becomes of the receipt.
    if (made.recorded()) invalidateAfterStockMove(container_);
    co_return made;
}

KirimSubmitOutcome KirimFormController::handleResult(const ApiResult<Json>& result) {
    if (result.isFailure()) {
        const ApiFailure& failure = result.failure();
        return stop(failure.statusCode == 409 ? kfStaleText() : localizedMessage(failure));
    }
    leaveAllowed_ = true;
    emitChanged();
    return {KirimSubmitResult::posted, std::nullopt};
}

// ---- drafts ----

Json KirimFormController::draftBody() const {
    Json body = Json::object();
    body["source"] = args_.source.toStdString();
    body["supplier_name"] = supplierName_.trimmed().toStdString();
    if (const std::optional<QString> phone = submitPhone()) body["supplier_phone"] = phone->toStdString();
    if (supplier_) body["supplier_id"] = supplier_->id;
    if (deliveryDate_) body["delivery_date"] = deliveryDate_->toStdString();
    Json payload = Json::object();
    const bool allBound =
        std::all_of(lines_.begin(), lines_.end(), [](const LinePtr& l) { return l->product.has_value(); });
    if (capabilities_ && capabilities_->unitsCurrencies() && allBound) payload["product_units_currencies_v1"] = true;
    payload["payment_method"] = paymentMethod_.toStdString();
    if (openingStock_) payload["opening_stock"] = true;
    if (nakladnoyToken_) payload["nakladnoy_token"] = nakladnoyToken_->toStdString();
    if (orderSettlement_) payload["order_settlement"] = orderSettlement_->toStdString();
    if (args_.revisionGroupId) payload["revision_group_id"] = *args_.revisionGroupId;
    Json products = Json::array();
    for (const LinePtr& l : lines_)
        if (!l->name.trimmed().isEmpty() || l->product) products.push_back(l->toDraftJson());
    payload["products"] = std::move(products);
    body["payload"] = std::move(payload);
    return body;
}

QCoro::Task<KirimDraftOutcome> KirimFormController::saveDraft() {
    const auto self = shared_from_this();
    if (closed_) co_return KirimDraftOutcome{KirimDraftResult::closed, std::nullopt, {}};
    if (savingDraft_ || postingUnsettled()) co_return KirimDraftOutcome{KirimDraftResult::busy, std::nullopt, {}};
    if (const std::optional<QString> wrong = wrongShopText())
        co_return KirimDraftOutcome{KirimDraftResult::failed, std::nullopt, *wrong};
    savingDraft_ = true;
    emitChanged();
    auto saving = repository().saveDraft(shopId_, draftBody(), draftId_);
    const ApiResult<Json> saved = co_await std::move(saving);
    if (saved.isSuccess()) container_.invalidate(kirimDraftsProvider);
    if (closed_) co_return KirimDraftOutcome{KirimDraftResult::closed, std::nullopt, {}};
    savingDraft_ = false;
    if (saved.isFailure()) {
        emitChanged();
        // A 409: the receipt of this draft was taken already; the draft stays as it is.
        const ApiFailure& failure = saved.failure();
        co_return KirimDraftOutcome{KirimDraftResult::failed, std::nullopt,
                                    failure.statusCode == 409 ? kfDraftReceivedText() : localizedMessage(failure)};
    }
    if (const std::optional<qint64> id = kirimread::integer(kirimread::at(saved.data(), "id"))) draftId_ = id;
    emitChanged();
    co_return KirimDraftOutcome{KirimDraftResult::saved, draftId_, {}};
}

// ---- leaving ----

void KirimFormController::allowLeave() {
    if (closed_ || leaveAllowed_) return;
    leaveAllowed_ = true;
    emitChanged();
}

}  // namespace kirim
