/*
 * Holds the agreement state as a chain of providers: the selected shop feeds the queries, the
 * queries feed the loaders, and the loaders ask the repository and copy listed agreements into a
 * cache. A change of query makes its loader run again, while the writes below act by invalidating
 * the loaders through refreshInstalmentData. A payment follows a longer path: the paid total is
 * noted first, the payment is sent, and a lost answer is settled by reading the agreement back and
 * comparing totals. What cannot be settled is stored per shop, to be checked later.
 */
#include "features/instalments/instalments_controller.h"

#include "core/network/api_client_provider.h"
#include "core/shop/ledger_reloads.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/unsettled_writes.h"
#include "core/time/clock.h"
#include "shared/format/money_format.h"

#include <memory>

#include "shared/models/json_io.h"
#include "shared/models/json_read.h"

using namespace Qt::StringLiterals;

namespace {

// Passed to select, so a loader depends on the shop's id and not on its other fields.
std::optional<qint64> instalmentsShopIdOf(const std::optional<UserShop>& shop) {
    return shop ? std::optional<qint64>(shop->id) : std::nullopt;
}

// The shop and its currency: the agreement query starts again when either changes.
std::pair<std::optional<qint64>, std::optional<qint64>> instalmentsShopCurrencyOf(const std::optional<UserShop>& shop) {
    // The id is part of the pair although build reads the currency alone: shops 3 and 4 that share
    // currency 1 give (3, 1) and (4, 1), so the switch still shows as a change.
    if (!shop) return {};
    // A shop without a currency keeps its id and leaves the query without a currency filter.
    return {shop->id, shop->currency ? std::optional<qint64>(shop->currency->id) : std::nullopt};
}

void rememberInstalments(const Ref& ref, const Paged<Instalment>& page) {
    // Runs after a co_await, when the auto-disposed loader may already be gone; its ref must not
    // be used then.
    if (!ref.mounted()) return;
    ref.notifier(instalmentsCacheProvider).putAll(page.data);
}

}  // namespace

// The repository keeps a reference to the API client, which therefore has to outlive it.
const ServiceProvider<InstalmentsRepository> instalmentsRepositoryProvider([](Ref ref) {
    return std::make_unique<InstalmentsRepository>(ref.read(apiClientProvider));
});

// ---- the agreement query ----

InstalmentsQuery InstalmentsQueryController::build(Ref ref) {
    // Watching, not reading, is what makes the query start again. Page and client are left at
    // their defaults, so a client chosen in one shop does not carry over to the next.
    const auto shop = ref.watch(selectedShopProvider.select(&instalmentsShopCurrencyOf));
    InstalmentsQuery query;
    query.currencyId = shop.second;
    return query;
}

void InstalmentsQueryController::setClient(std::optional<qint64> clientId, std::optional<QString> clientName) {
    InstalmentsQuery next = state();
    // The old page number counts pages of another client's list and may lie past the end of the
    // new one.
    next.page = 1;
    next.clientId = clientId;
    next.clientName = std::move(clientName);
    setState(std::move(next));
}

// Client and name stay as they are in the copied state; the page goes back to 1 because the filter
// changes how many pages there are.
void InstalmentsQueryController::setCurrency(std::optional<qint64> currencyId) {
    InstalmentsQuery next = state();
    next.page = 1;
    next.currencyId = currencyId;
    setState(std::move(next));
}

// The number is taken as given, with no check against the last page.
void InstalmentsQueryController::setPage(int page) {
    InstalmentsQuery next = state();
    next.page = page;
    setState(std::move(next));
}

const NotifierProvider<InstalmentsQueryController> instalmentsQueryProvider;

const FutureProvider<Paged<Instalment>> instalmentsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<Paged<Instalment>>> {
        // Both watches come before the early return, so a loader that answered with the empty page
        // still runs again once a shop or a client appears.
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&instalmentsShopIdOf));
        const InstalmentsQuery query = ref.watch(instalmentsQueryProvider);
        // A success with no rows, not a failure: having no client yet is the normal start of the
        // page.
        if (!shopId || !query.clientId) co_return Paged<Instalment>{};
        InstalmentsRepository& repository = ref.read(instalmentsRepositoryProvider);
        QCoro::Task<ApiResult<Paged<Instalment>>> loading = repository.getInstalments(query, *shopId);
        ApiResult<Paged<Instalment>> page = co_await std::move(loading);
        // A failure leaves the cache as it was and is handed on unchanged.
        if (page.isSuccess()) rememberInstalments(ref, page.data());
        co_return page;
    });

// Takes page, client and currency from its key rather than from the agreement query, so a client's
// own view and the instalments page can stand on different pages.
const FutureProviderFamily<Paged<Instalment>, ClientInstalmentsKey> clientInstalmentsProvider(
    AutoDispose, [](Ref ref, ClientInstalmentsKey key) -> QCoro::Task<ApiResult<Paged<Instalment>>> {
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&instalmentsShopIdOf));
        if (!shopId) co_return Paged<Instalment>{};
        // Built from scratch, without the shop's currency: a key with no currency asks for
        // agreements in every currency.
        InstalmentsQuery query;
        query.page = key.page;
        query.clientId = key.clientId;
        query.currencyId = key.currencyId;
        InstalmentsRepository& repository = ref.read(instalmentsRepositoryProvider);
        QCoro::Task<ApiResult<Paged<Instalment>>> loading = repository.getInstalments(query, *shopId);
        ApiResult<Paged<Instalment>> page = co_await std::move(loading);
        if (page.isSuccess()) rememberInstalments(ref, page.data());
        co_return page;
    });

// Does not watch the shop, so a change of shop alone does not load the details again;
// refreshInstalmentData does, when given this id.
const FutureProviderFamily<InstalmentDetails, qint64> instalmentDetailsProvider(
    AutoDispose, [](Ref ref, qint64 id) -> QCoro::Task<ApiResult<InstalmentDetails>> {
        InstalmentsRepository& repository = ref.read(instalmentsRepositoryProvider);
        QCoro::Task<ApiResult<InstalmentDetails>> loading = repository.getDetails(id);
        co_return co_await std::move(loading);
    });

const FutureProviderFamily<std::optional<QList<ClientInstallmentCurrency>>, qint64> clientInstallmentBalancesProvider(
    AutoDispose,
    [](Ref ref, qint64 clientId) -> QCoro::Task<ApiResult<std::optional<QList<ClientInstallmentCurrency>>>> {
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&instalmentsShopIdOf));
        // Success holding no list, the same shape the repository gives for a client without
        // balances, so a screen handles both alike.
        if (!shopId) co_return std::optional<QList<ClientInstallmentCurrency>>();
        InstalmentsRepository& repository = ref.read(instalmentsRepositoryProvider);
        QCoro::Task<ApiResult<std::optional<QList<ClientInstallmentCurrency>>>> loading =
            repository.clientBalances(clientId, *shopId);
        co_return co_await std::move(loading);
    });

// ---- the by-client view ----

ShopInstallmentClientsQueryState ShopInstallmentClientsQuery::build(Ref ref) {
    (void)ref.watch(selectedShopProvider.select(&instalmentsShopIdOf));
    // The watched id is thrown away above; watching it is what brings this default state back when
    // the shop changes.
    return {};
}

void ShopInstallmentClientsQuery::setPage(int page) {
    ShopInstallmentClientsQueryState next = state();
    next.page = page;
    setState(next);
}

void ShopInstallmentClientsQuery::setCurrency(std::optional<qint64> currencyId) {
    // Replaces the whole state instead of copying it, as currency and page are all it has; page 2
    // of one currency becomes page 1 of the next.
    setState(ShopInstallmentClientsQueryState{currencyId, 1});
}

const NotifierProvider<ShopInstallmentClientsQuery> shopInstallmentClientsQueryProvider;

const FutureProvider<ShopInstallmentClientsPage> shopInstallmentClientsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<ShopInstallmentClientsPage>> {
        // Shop and query are both watched ahead of the return below, so the empty page gives way
        // to a request when a shop is selected.
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&instalmentsShopIdOf));
        const ShopInstallmentClientsQueryState query = ref.watch(shopInstallmentClientsQueryProvider);
        if (!shopId) co_return ShopInstallmentClientsPage{};
        InstalmentsRepository& repository = ref.read(instalmentsRepositoryProvider);
        QCoro::Task<ApiResult<ShopInstallmentClientsPage>> loading =
            repository.shopInstallmentClients(query.currencyId, query.page, *shopId);
        co_return co_await std::move(loading);
    });

// ---- the cache ----

QMap<qint64, Instalment> InstalmentsCache::build(Ref ref) {
    (void)ref.watch(selectedShopProvider.select(&instalmentsShopIdOf));
    // Agreements of the previous shop must not fill gaps in the new one, so the map starts empty.
    return {};
}

// Merges into a copy and publishes it once, so listeners see the batch as a whole. With 11 cached,
// a page of 12 and 11 leaves two entries, and 11 is the newer row.
void InstalmentsCache::putAll(const QList<Instalment>& agreements) {
    QMap<qint64, Instalment> next = state();
    for (const Instalment& a : agreements) next.insert(a.id, a);
    setState(std::move(next));
}

const NotifierProvider<InstalmentsCache> instalmentsCacheProvider;

// ---- reloads ----

void refreshInstalmentData(ProviderContainer& container, std::optional<qint64> detailsId) {
    // The two families below are invalidated without a key, which covers each client and page
    // loaded so far.
    container.invalidate(instalmentsProvider);
    container.invalidate(clientInstalmentsProvider);
    container.invalidate(clientInstallmentBalancesProvider);
    container.invalidate(shopInstallmentClientsProvider);
    // Narrowed to one agreement: details of other agreements are not asked for again.
    if (detailsId) container.invalidate(instalmentDetailsProvider(*detailsId));
    // Their balances hold the instalment debt; the client page's own balances stay.
    invalidateDebtorLists(container);
}

QDate instalmentsToday(ProviderContainer& container) {
    // Converted to local time before the date is taken, because near midnight the same instant can
    // fall on another day in UTC.
    return container.read(clockProvider).now().toLocalTime().date();
}

// ---- writes ----

QCoro::Task<ApiResult<Unit>> createInstalment(ProviderContainer& container, CreateInstalmentRequest request) {
    InstalmentsRepository& repository = container.read(instalmentsRepositoryProvider);
    QCoro::Task<ApiResult<Unit>> creating = repository.create(std::move(request));
    ApiResult<Unit> result = co_await std::move(creating);
    // A failed creation is taken to have changed nothing, unlike a payment or a completion, which
    // refresh whatever the answer.
    if (result.isSuccess()) refreshInstalmentData(container);
    co_return result;
}

namespace {

// What the check of a payment needs: the agreement's paid total before it and the amount.
struct InstalmentPaymentSent {
    qint64 agreementId = 0;
    qint64 paymentId = 0;
    qint64 amount = 0;
    double paidBefore = 0;

    // These four names are the stored format that of() reads back; renaming one makes payments
    // already kept unreadable.
    QByteArray toJson() const {
        const Json j{
            {"agreement_id", agreementId}, {"payment_id", paymentId}, {"amount", amount}, {"paid_before", paidBefore}};
        return QByteArray::fromStdString(j.dump());
    }
    static std::optional<InstalmentPaymentSent> of(const UnsettledWrite& w) {
        // Parsing without exceptions: broken text gives a discarded value, which is not an object
        // and so ends as nullopt on the next line.
        const Json j = Json::parse(w.sent.toStdString(), nullptr, false);
        if (!j.is_object()) return std::nullopt;
        // Filled by position, so the reads must follow the order in which the fields are declared.
        InstalmentPaymentSent s{jsonread::readInt(j, "agreement_id"), jsonread::readInt(j, "payment_id"),
                                jsonread::readInt(j, "amount"), jsonread::readDouble(j, "paid_before")};
        // Without an agreement there is nothing to read back, and an amount of zero or less would
        // pass the paid-since comparison with no payment made.
        if (s.agreementId == 0 || s.amount <= 0) return std::nullopt;
        return s;
    }
};

// The service's message stays with the answer while the write settles.
struct InstalmentPaid {
    std::optional<QString> message;
};

// Paid by the amount more than before: the payment is in. Amounts come back in cents.
bool instalmentPaidSince(const InstalmentDetails& details, const InstalmentPaymentSent& sent) {
    // With 600 paid before and an amount of 250 the total has to reach 850; the half cent lets
    // 849.996 through as rounding, while 849.99 is still short.
    return details.instalment.paid() + 0.005 >= sent.paidBefore + double(sent.amount);
}

// Gives three answers: a failure when the agreement could not be read, an empty success when it
// was read and the total has not risen enough, and a value when the payment is there.
QCoro::Task<ApiResult<std::optional<InstalmentPaid>>> findInstalmentPayment(InstalmentsRepository& repository,
                                                                            InstalmentPaymentSent sent) {
    QCoro::Task<ApiResult<InstalmentDetails>> reading = repository.getDetails(sent.agreementId);
    const ApiResult<InstalmentDetails> details = co_await std::move(reading);
    if (details.isFailure()) co_return details.failure();
    if (!instalmentPaidSince(details.data(), sent)) co_return std::optional<InstalmentPaid>();
    // The message stays empty, since it came with the lost answer and is not taken from the
    // details.
    co_return std::optional<InstalmentPaid>(InstalmentPaid{});
}

QCoro::Task<ApiResult<InstalmentPaid>> sendInstalmentPayment(InstalmentsRepository& repository,
                                                             InstalmentPaymentSent sent) {
    QCoro::Task<ApiResult<std::optional<QString>>> paying = repository.pay(sent.amount, sent.paymentId);
    ApiResult<std::optional<QString>> answer = co_await std::move(paying);
    // The failure goes up as it is, because settleWrite decides from it whether the payment was
    // refused or its answer lost.
    if (answer.isFailure()) co_return answer.failure();
    co_return InstalmentPaid{answer.takeData()};
}

// "№11 · Ali Valiyev · 250 000 UZS": what the band shows of a kept payment.
QString instalmentKeptTitle(const InstalmentDetails& details, const InstalmentPaymentSent& sent) {
    // A missing or blank client name is left out together with its separator, giving "№11 · 250
    // 000 UZS".
    QStringList parts{u"№"_s + QString::number(sent.agreementId)};
    const QString client = details.instalment.clientName.value_or(QString()).trimmed();
    if (!client.isEmpty()) parts << client;
    parts << format::formatMoney(double(sent.amount), details.instalment.currency.value_or(QString()));
    return parts.join(u" · "_s);
}

std::optional<qint64> instalmentsSelectedShop(ProviderContainer& container) {
    return selectedShopId(container.read(selectedShopProvider));
}

}  // namespace

// The order matters: note the paid total, send, settle, keep what stayed open, then refresh. The
// total noted first is the yardstick for the later check, so it cannot be taken after the send.
QCoro::Task<InstalmentPaymentOutcome> payInstalmentEntry(ProviderContainer& container, qint64 agreementId,
                                                         qint64 paymentId, qint64 amount,
                                                         std::function<void()> settling) {
    InstalmentsRepository& repository = container.read(instalmentsRepositoryProvider);
    // The agreement as its page shows it, unless a reload is under way: then as the service has it.
    std::optional<InstalmentDetails> before;
    // Asks whether the loader exists first, so that none is started just for this look.
    if (container.exists(instalmentDetailsProvider(agreementId))) {
        const AsyncValue<InstalmentDetails> shown = container.read(instalmentDetailsProvider(agreementId));
        // A loader that is reloading may still hold its old value. With 0 shown but 250 already
        // paid, a lost payment of 250 would look found although it had not arrived.
        if (!shown.isLoading() && shown.valueIf()) before = *shown.valueIf();
    }
    if (!before) {
        QCoro::Task<ApiResult<InstalmentDetails>> reading = repository.getDetails(agreementId);
        ApiResult<InstalmentDetails> read = co_await std::move(reading);
        // Reported as refused because nothing has been sent yet: without a total to compare with,
        // a lost answer could not be settled.
        if (read.isFailure()) co_return InstalmentPaymentOutcome{WriteState::refused, std::nullopt, read.failure()};
        before = read.takeData();
    }
    const InstalmentPaymentSent sent{agreementId, paymentId, amount, before->instalment.paid()};
    // The repository is captured by reference and belongs to its provider, so it must live until
    // the write ends; the payment is captured by value.
    std::function<QCoro::Task<ApiResult<InstalmentPaid>>()> send = [&repository, sent] {
        return sendInstalmentPayment(repository, sent);
    };
    FindWritten<InstalmentPaid> find = [&repository, sent, settling] {
        // The callback is optional, and calling an empty std::function throws.
        if (settling) settling();
        return findInstalmentPayment(repository, sent);
    };
    auto writing = settleWrite<InstalmentPaid>(std::move(send), std::move(find));
    SettledWrite<InstalmentPaid> written = co_await std::move(writing);
    // Kept payments are filed under a shop, so with none selected nothing is stored and the caller
    // has just the returned state.
    if (written.state == WriteState::unsettled)
        if (const std::optional<qint64> shop = instalmentsSelectedShop(container)) {
            // Awaited before the refresh and the return, so the entry is stored by the time the
            // page looks for it with instalmentPaymentUnsettled.
            auto keeping = keepUnsettledWrite(container, UnsettledWrite{{},
                                                                        instalmentPaymentFamily,
                                                                        *shop,
                                                                        instalmentKeptTitle(*before, sent),
                                                                        sent.toJson(),
                                                                        container.clock().now()});
            co_await std::move(keeping);
        }
    // A refusal may still have changed something: the service's state is shown either way.
    refreshInstalmentData(container, agreementId);
    // A refused payment has no value, and one found by the check has a value without a message;
    // both give none here.
    std::optional<QString> message = written.value ? written.value->message : std::nullopt;
    co_return InstalmentPaymentOutcome{written.state, std::move(message), std::move(written.failure)};
}

// Reads the agreement once and compares it with the stored total; it sends no payment. The kept
// entry itself is not removed here, the caller gets the state to act on.
QCoro::Task<WriteState> checkUnsettledInstalmentPayment(ProviderContainer& container, UnsettledWrite write) {
    const std::optional<InstalmentPaymentSent> sent = InstalmentPaymentSent::of(write);
    // An entry that no longer reads cannot be looked for: it stays until dropped.
    if (!sent) co_return WriteState::unsettled;
    InstalmentsRepository& repository = container.read(instalmentsRepositoryProvider);
    QCoro::Task<ApiResult<std::optional<InstalmentPaid>>> finding = findInstalmentPayment(repository, *sent);
    const ApiResult<std::optional<InstalmentPaid>> found = co_await std::move(finding);
    // A failed read says nothing about the payment, so the entry stays open and nothing is
    // refreshed.
    if (found.isFailure()) co_return WriteState::unsettled;
    // Reached for both answers, since the read shows the service can be asked again, whether or
    // not the payment is in.
    refreshInstalmentData(container, sent->agreementId);
    co_return found.data() ? WriteState::found : WriteState::notMade;
}

bool instalmentPaymentUnsettled(ProviderContainer& container, qint64 agreementId) {
    const std::optional<qint64> shop = instalmentsSelectedShop(container);
    if (!shop) return false;
    for (const UnsettledWrite& w :
         readUnsettledWrites(container.read(localStorageProvider), instalmentPaymentFamily, *shop)) {
        const std::optional<InstalmentPaymentSent> sent = InstalmentPaymentSent::of(w);
        // Compared by agreement, not by schedule entry: one open payment blocks the whole
        // agreement, as the check works on the agreement's total. An entry that does not read
        // matches none.
        if (sent && sent->agreementId == agreementId) return true;
    }
    return false;
}

QCoro::Task<ApiResult<std::optional<QString>>> completeInstalment(ProviderContainer& container, qint64 agreementId) {
    InstalmentsRepository& repository = container.read(instalmentsRepositoryProvider);
    QCoro::Task<ApiResult<std::optional<QString>>> completing = repository.complete(agreementId);
    ApiResult<std::optional<QString>> result = co_await std::move(completing);
    // Refreshes after a failure too, as the agreement may have changed before the answer went
    // wrong.
    refreshInstalmentData(container, agreementId);
    co_return result;
}

QCoro::Task<ApiResult<Paged<ClientOption>>> searchInstalmentClients(ProviderContainer& container, qint64 shopId,
                                                                    int page, QString search) {
    InstalmentsRepository& repository = container.read(instalmentsRepositoryProvider);
    // Trimmed here because the repository leaves out "search" for an empty text alone; a text of
    // spaces would otherwise be sent as a filter.
    QCoro::Task<ApiResult<Paged<ClientOption>>> searching = repository.searchClients(page, search.trimmed(), shopId);
    co_return co_await std::move(searching);
}
