/*
 * Holds the state and actions behind the employee pages. The loading providers watch the selected
 * shop, and the list also watches the query, so a change of either loads again. The write
 * functions refuse to run without a shop, send through the repository, and on success invalidate
 * the providers whose data the write touched. Adding a transaction goes further: the history can
 * be searched for a matching record, and a write that stays unclear is kept to be checked later.
 * The write functions hold the container by reference, so it must outlive them.
 */
#include "features/employees/employees_controller.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/permissions/capabilities.h"
#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/shop/strict_json.h"
#include "core/state/container.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/unsettled_writes.h"
#include "core/time/clock.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"

#include "shared/models/json_io.h"
#include "shared/models/json_read.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace employees {

namespace {
// Only a JSON true grants anything: a missing key, the number 1 and the text "true" all give
// false.
bool isTrue(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    return v && v->is_boolean() && v->get<bool>();
}

// Here 0 stands for "no shop selected", which the callers test for.
qint64 shopIdOf(const std::optional<UserShop>& shop) { return shop ? shop->id : 0; }

// Reads the shop at the moment of the call; nothing is subscribed.
qint64 currentShopId(ProviderContainer& container) { return shopIdOf(container.read(selectedShopProvider)); }

// Without a selected shop a write would go to shops/0: it is refused before anything is sent.
ApiFailure noShopFailure() {
    return ApiFailure{ApiFailureKind::validation, l10n::tr(u"Бизнес не выбран", u"Biznes tanlanmagan"), {}, {}};
}

// What the shop's permission answer grants; none when it holds no permission object.
EmployeePermissions permissionsOf(const Json& body) {
    // A body that is not an object throws, while a missing or oddly typed "permissions" just
    // grants nothing. In employeePermissionsProvider both end the same way, without rights.
    strictjson::requireObject(body, "the answer");
    const Json* data = strictjson::find(body, "data");
    const Json* map = data && data->is_object() ? strictjson::find(*data, "permissions") : nullptr;
    if (!map || !map->is_object()) return EmployeePermissions::none();
    return EmployeePermissions::fromJson(*map);
}

// Rights follow the shop: the account's own type says nothing about this one.
bool ownsShop(const Capabilities& caps, qint64 shopId) { return caps.isFor(shopId) && caps.isOwner; }
}  // namespace

EmployeePermissions EmployeePermissions::fromJson(const Json& permissions) {
    EmployeePermissions p;
    p.canView = isTrue(permissions, "view-employees");
    p.canManage = isTrue(permissions, "manage-employees");
    // The specific key decides whenever it is present, even when it says false; the broader one is
    // asked only in its absence. With delete-cash-expense false and manage-cash-expense true the
    // result is false.
    p.canDeleteCashExpense = strictjson::find(permissions, "delete-cash-expense")
                                 ? isTrue(permissions, "delete-cash-expense")
                                 : isTrue(permissions, "manage-cash-expense");
    return p;
}

// The watched id is not used. Watching it makes a change of shop rebuild the query, which drops
// the page, search and period chosen for the previous shop. Only the id is selected, so other
// changes to the shop leave the query alone.
EmployeesQuery EmployeesQueryController::build(Ref ref) {
    (void)ref.watch(selectedShopProvider.select(&selectedShopId));
    return EmployeesQuery{};
}

void EmployeesQueryController::setSearch(const QString& text) {
    const QString trimmed = text.trimmed();
    // Compared after trimming: with "ali" on page 3, typing a space after it neither reloads nor
    // jumps back to page 1.
    if (trimmed == state().search) return;
    // A different search gives a different set of pages, so the old page number means nothing and
    // the list starts again at 1. The nullopt leaves the period as it is.
    setState(state().copyWith(1, std::nullopt, trimmed));
}

void EmployeesQueryController::setSalaryPeriod(const QString& period) {
    // An unknown period is ignored, so the state only takes one of the three known values from
    // here.
    if (period != salaryPeriodAll && period != salaryPeriodMonthly && period != salaryPeriodDaily) return;
    if (period == state().salaryPeriod) return;
    setState(state().copyWith(1, period));
}

// Returns the query now in force, whether it was newly set or merely asked for again.
EmployeesQuery EmployeesQueryController::setPage(int page) {
    const EmployeesQuery next = state().copyWith(page);
    // An equal state notifies nobody: the same page is asked again by reloading the list.
    if (next == state())
        ref().container().invalidate(employeesProvider);
    else
        setState(next);
    return next;
}

const ServiceProvider<EmployeeRepository> employeeRepositoryProvider([](Ref ref) {
    return std::make_unique<EmployeeRepository>(ref.read(apiClientProvider));
});

const NotifierProvider<EmployeesQueryController> employeesQueryProvider;

// Both watches run before the shop is tested, so the list depends on shop and query even while no
// shop is selected. In that state it is an empty page and no request is made.
const FutureProvider<Paged<Employee>> employeesProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<Paged<Employee>>> {
        const qint64 shopId = shopIdOf(ref.watch(selectedShopProvider));
        const EmployeesQuery query = ref.watch(employeesQueryProvider);
        if (shopId == 0) co_return Paged<Employee>{};
        EmployeeRepository& repository = ref.read(employeeRepositoryProvider);
        QCoro::Task<ApiResult<Paged<Employee>>> loading = repository.getEmployees(query, shopId);
        co_return co_await std::move(loading);
    });

// Keyed by currency and employee, so the same employee seen in two currencies is two separate
// entries with separate answers.
const FutureProviderFamily<Employee, EmployeeKey> employeeProvider(
    AutoDispose, [](Ref ref, EmployeeKey key) -> QCoro::Task<ApiResult<Employee>> {
        const qint64 shopId = shopIdOf(ref.watch(selectedShopProvider));
        EmployeeRepository& repository = ref.read(employeeRepositoryProvider);
        QCoro::Task<ApiResult<Employee>> loading = repository.getEmployee(key.currencyId, key.employeeId, shopId);
        co_return co_await std::move(loading);
    });

// Uses the same key as employeeProvider. addEmployeeTransaction also looks into this entry to
// learn which transactions stood before a send.
const FutureProviderFamily<EmployeeTransactionHistory, EmployeeKey> employeeHistoryProvider(
    AutoDispose, [](Ref ref, EmployeeKey key) -> QCoro::Task<ApiResult<EmployeeTransactionHistory>> {
        const qint64 shopId = shopIdOf(ref.watch(selectedShopProvider));
        EmployeeRepository& repository = ref.read(employeeRepositoryProvider);
        QCoro::Task<ApiResult<EmployeeTransactionHistory>> loading =
            repository.getTransactionHistory(key.currencyId, key.employeeId, shopId);
        co_return co_await std::move(loading);
    });

// Keyed by the employee alone, because salaries are requested without a currency.
const FutureProviderFamily<QList<EmployeeSalary>, qint64> employeeSalariesProvider(
    AutoDispose, [](Ref ref, qint64 employeeId) -> QCoro::Task<ApiResult<QList<EmployeeSalary>>> {
        const qint64 shopId = shopIdOf(ref.watch(selectedShopProvider));
        EmployeeRepository& repository = ref.read(employeeRepositoryProvider);
        QCoro::Task<ApiResult<QList<EmployeeSalary>>> loading = repository.getSalaries(employeeId, shopId);
        co_return co_await std::move(loading);
    });

const FutureProvider<std::optional<ShopCurrencies>> employeeShopCurrenciesProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<ShopCurrencies>>> {
        const qint64 shopId = shopIdOf(ref.watch(selectedShopProvider));
        if (shopId == 0) co_return std::optional<ShopCurrencies>();
        EmployeeRepository& repository = ref.read(employeeRepositoryProvider);
        QCoro::Task<ApiResult<ShopCurrencies>> loading = repository.getShopCurrencies(shopId);
        ApiResult<ShopCurrencies> result = co_await std::move(loading);
        // A failed load becomes an empty optional instead of an error: whoever watches this sees
        // "no currencies known" and must cope with that.
        if (result.isFailure()) co_return std::optional<ShopCurrencies>();
        co_return std::optional<ShopCurrencies>(result.takeData());
    });

const NotifierProviderFamily<EmployeeCurrencyController, qint64> employeeCurrencyProvider;

// Three steps: the currency chosen for this employee, then the shop's own, then 1. With 2 chosen
// and a shop currency of 3 the answer is 2; with nothing chosen it is 3. The shop is watched only
// when nothing is chosen.
const ProviderFamily<qint64, qint64> employeeEffectiveCurrencyProvider([](Ref ref, qint64 employeeId) -> qint64 {
    if (const std::optional<qint64> chosen = ref.watch(employeeCurrencyProvider(employeeId))) return *chosen;
    const std::optional<UserShop> shop = ref.watch(selectedShopProvider);
    if (shop && shop->currency) return shop->currency->id;
    return 1;
});

const FutureProvider<EmployeePermissions> employeePermissionsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<EmployeePermissions>> {
        const bool signedIn = ref.watch(sessionProvider.select(&Session::isLoggedIn));
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&selectedShopId));
        // Signed out or without a shop there is nothing to ask about, so no request is made.
        if (!signedIn || !shopId) co_return EmployeePermissions::none();
        // The capabilities come first because an owner needs no permission request. If they cannot
        // be loaded, the shop's permission answer decides.
        const ApiResult<Capabilities> caps = co_await ref.future(capabilitiesProvider);
        if (caps.isSuccess() && ownsShop(caps.data(), *shopId)) co_return EmployeePermissions::all();
        // The wait above may have outlasted this provider, so this is checked before ref is used
        // again.
        if (!ref.mounted()) co_return EmployeePermissions::none();
        ApiClient& api = ref.read(apiClientProvider);
        const QString path = u"api/mobile/shops/"_s + QString::number(*shopId) + u"/permissions"_s;
        auto request = [path](RequestClient& c) { return c.get(path); };
        ApiResult<EmployeePermissions> read = co_await api.call(request, &permissionsOf);
        // A failed read is turned into a value without rights, so watchers see no error, only a
        // user who may do nothing.
        if (read.isFailure()) co_return EmployeePermissions::none();
        co_return read;
    });

// The rights as a plain value for code that cannot wait. It cannot tell "not known yet" from
// "nothing granted"; employeesAccessDenied makes that difference.
const Provider<EmployeePermissions> employeePermsProvider(AutoDispose, [](Ref ref) {
    const AsyncValue<EmployeePermissions> loaded = ref.watch(employeePermissionsProvider);
    // A value kept from another shop must not stand in while this one's rights load.
    if (loaded.isLoading() || !loaded.hasValue()) return EmployeePermissions::none();
    return loaded.value();
});

// True only once the rights are known and viewing is not among them. While they load it is false,
// so nobody is turned away too early. A failed permission request counts as known, and so as
// denied.
bool employeesAccessDenied(ProviderContainer& container) {
    const AsyncValue<EmployeePermissions> loaded = container.read(employeePermissionsProvider);
    return loaded.hasValue() && !loaded.isLoading() && !container.read(employeePermsProvider).canView;
}

// Refreshes what a movement of money can change. The employee and history families are dropped
// whole, because their keys include the currency and other currencies may be loaded too. Salaries
// are keyed by the employee, so just that one entry goes.
void invalidateEmployee(ProviderContainer& container, qint64 employeeId) {
    container.invalidate(employeesProvider);
    container.invalidate(employeeProvider);
    container.invalidate(employeeHistoryProvider);
    container.invalidate(employeeSalariesProvider(employeeId));
}

QCoro::Task<ApiResult<Employee>> createEmployee(ProviderContainer& container, QString name,
                                                std::optional<QString> phone) {
    EmployeeRepository& repository = container.read(employeeRepositoryProvider);
    // Nothing is awaited between this check and the second read of the shop, so both see the same
    // one. A switch of shop during the request does not redirect it.
    if (!currentShopId(container)) co_return noShopFailure();
    QCoro::Task<ApiResult<Employee>> sending = repository.createEmployee(name, phone, currentShopId(container));
    ApiResult<Employee> result = co_await std::move(sending);
    if (result.isSuccess()) container.invalidate(employeesProvider);
    co_return result;
}

QCoro::Task<ApiResult<Employee>> updateEmployee(ProviderContainer& container, qint64 employeeId, QString name,
                                                std::optional<QString> phone) {
    EmployeeRepository& repository = container.read(employeeRepositoryProvider);
    if (!currentShopId(container)) co_return noShopFailure();
    QCoro::Task<ApiResult<Employee>> sending =
        repository.updateEmployee(employeeId, name, phone, currentShopId(container));
    ApiResult<Employee> result = co_await std::move(sending);
    // The name and phone show in the list and on the employee's page, so both reload; history and
    // salaries do not contain them.
    if (result.isSuccess()) {
        container.invalidate(employeesProvider);
        container.invalidate(employeeProvider);
    }
    co_return result;
}

QCoro::Task<ApiResult<Unit>> deleteEmployee(ProviderContainer& container, qint64 employeeId) {
    EmployeeRepository& repository = container.read(employeeRepositoryProvider);
    if (!currentShopId(container)) co_return noShopFailure();
    QCoro::Task<ApiResult<Unit>> sending = repository.deleteEmployee(employeeId, currentShopId(container));
    ApiResult<Unit> result = co_await std::move(sending);
    // Only the list is refreshed: reloading the employee's own data would ask for a record that
    // has just been deleted.
    if (result.isSuccess()) container.invalidate(employeesProvider);
    co_return result;
}

QCoro::Task<ApiResult<PartyCurrencies>> setEmployeeCurrencyVisible(ProviderContainer& container, qint64 employeeId,
                                                                   qint64 currencyId, bool visible) {
    EmployeeRepository& repository = container.read(employeeRepositoryProvider);
    if (!currentShopId(container)) co_return noShopFailure();
    // The repository takes the currency before the employee, the reverse of this function. Both
    // are qint64, so a mix-up would compile.
    QCoro::Task<ApiResult<PartyCurrencies>> sending =
        repository.setPartyCurrencyVisible(currencyId, employeeId, currentShopId(container), visible);
    ApiResult<PartyCurrencies> result = co_await std::move(sending);
    // The employee's own list of currencies is part of what his page loaded.
    if (result.isSuccess()) container.invalidate(employeeProvider);
    co_return result;
}

namespace {

// What the check of a transaction needs: the transaction as sent, when, and the look-alikes
// already in the history then (so that an earlier, identical one is not taken for it).
struct TransactionSent {
    qint64 shopId = 0;
    qint64 employeeId = 0;
    qint64 currencyId = 0;
    bool isIncome = true;
    double amount = 0;
    // Must already be trimmed: transactionLooksSent trims the record's text but not this one.
    QString description;
    bool deductFromCash = false;
    // Our clock just before the send, not the service's.
    QDateTime at;
    QList<qint64> seen;

    // The shop and the time are not written here, because UnsettledWrite has fields for them and
    // of() takes them from there. The keys must stay the same as those read in of(), or entries
    // already kept can no longer be restored.
    QByteArray toJson() const {
        Json seenIds = Json::array();
        for (qint64 id : seen) seenIds.push_back(id);
        const Json j{{"employee_id", employeeId},
                     {"currency_id", currencyId},
                     {"income", isIncome},
                     {"amount", amount},
                     {"description", description.toStdString()},
                     {"deduct_from_cash", deductFromCash},
                     {"seen", std::move(seenIds)}};
        return QByteArray::fromStdString(j.dump());
    }
    static std::optional<TransactionSent> of(const UnsettledWrite& w) {
        // With exceptions switched off, broken text gives a discarded value, which is not an
        // object and so ends in nullopt.
        const Json j = Json::parse(w.sent.toStdString(), nullptr, false);
        if (!j.is_object() || !w.at.isValid()) return std::nullopt;
        TransactionSent s;
        s.shopId = w.shopId;
        s.employeeId = jsonread::readInt(j, "employee_id");
        s.currencyId = jsonread::readInt(j, "currency_id");
        s.isIncome = jsonread::readBool(j, "income", true);
        s.amount = jsonread::readDouble(j, "amount");
        s.description = jsonread::readText(j, "description");
        s.deductFromCash = jsonread::readBool(j, "deduct_from_cash");
        s.at = w.at;
        for (const Json& id : jsonread::readList(j, "seen"))
            if (const std::optional<qint64> v = jsonread::toInt(id)) s.seen << *v;
        // An id of 0 means the key was missing or unreadable. The amount test is written as a
        // negation so that NaN is refused along with zero and negative amounts.
        if (s.employeeId == 0 || s.currencyId == 0 || !(s.amount > 0)) return std::nullopt;
        return s;
    }
};

// The service's clock may run behind ours: a record made a little before the send still counts.
constexpr qint64 transactionCheckSlackSecs = 5 * 60;

// Decides whether a history record could be the one that was sent. For a send at 12:00:00, records
// from 11:55:00 onwards qualify, with no upper limit. A record without a time never matches, and
// transactionMadeSince relies on that when it dereferences the time.
bool transactionLooksSent(const EmployeeTransactionItem& t, const TransactionSent& sent) {
    if (!t.createdAt || t.createdAt->toSecsSinceEpoch() < sent.at.toSecsSinceEpoch() - transactionCheckSlackSecs)
        return false;
    // Any type other than kirim counts as an expense. Against a sent 1500 an amount of 1500.004
    // matches and 1500.01 does not. The cash flag is compared for expenses alone, since it is
    // never sent with an income.
    const bool income = t.type == EmployeeTransactionType::kirim;
    // Amounts come back rounded to the currency's cents.
    return income == sent.isIncome && std::abs(t.amount - sent.amount) < 0.005 &&
           t.description.value_or(QString()).trimmed() == sent.description &&
           (sent.isIncome || t.deductFromCash == sent.deductFromCash);
}

// The newest look-alike that was not in the history before the send.
std::optional<qint64> transactionMadeSince(const EmployeeTransactionHistory& history, const TransactionSent& sent) {
    std::optional<qint64> newest;
    QDateTime newestAt;
    for (const EmployeeTransactionItem& t : history.transactions) {
        // Suppose 40 and 41 both look alike and 40 was there before the send: 40 is passed over
        // and 41 is the answer.
        if (!transactionLooksSent(t, sent) || sent.seen.contains(t.transactionId)) continue;
        // With equal times the later entry in the list wins.
        if (!newest || *t.createdAt >= newestAt) {
            newest = t.transactionId;
            newestAt = *t.createdAt;
        }
    }
    return newest;
}

QCoro::Task<ApiResult<std::optional<qint64>>> findTransaction(EmployeeRepository& repository, TransactionSent sent) {
    QCoro::Task<ApiResult<EmployeeTransactionHistory>> loading =
        repository.getTransactionHistory(sent.currencyId, sent.employeeId, sent.shopId);
    const ApiResult<EmployeeTransactionHistory> history = co_await std::move(loading);
    // A failure means the history could not be read, while an empty optional means it was read and
    // holds no match. checkUnsettledEmployeeTransaction depends on the two staying apart.
    if (history.isFailure()) co_return history.failure();
    co_return transactionMadeSince(history.data(), sent);
}

// The answer names no record: 0.
QCoro::Task<ApiResult<qint64>> sendTransaction(EmployeeRepository& repository, TransactionSent sent) {
    // The stored text uses an empty string for "none", whereas the repository takes an optional.
    const std::optional<QString> description =
        sent.description.isEmpty() ? std::nullopt : std::optional<QString>(sent.description);
    QCoro::Task<ApiResult<Unit>> sending =
        sent.isIncome ? repository.addIncome(sent.shopId, sent.employeeId, sent.currencyId, sent.amount, description)
                      : repository.addExpense(sent.shopId, sent.employeeId, sent.currencyId, sent.amount, description,
                                              sent.deductFromCash);
    const ApiResult<Unit> answer = co_await std::move(sending);
    if (answer.isFailure()) co_return answer.failure();
    co_return qint64(0);
}

// "Aziz Karimov · -250 000 UZS · Mart avansi": what the band shows of a kept transaction, from
// what his page has loaded.
QString transactionKeptTitle(ProviderContainer& container, const TransactionSent& sent) {
    const EmployeeKey key{sent.currencyId, sent.employeeId};
    QStringList parts;
    // Existence is asked before reading, so that making a title does not start a load for a page
    // that is not open.
    if (container.exists(employeeProvider(key)))
        if (const Employee* e = container.read(employeeProvider(key)).valueIf(); e && !e->name.isEmpty())
            parts << e->name;
    // Stays empty if the history is not loaded; the amount is then formatted with no currency
    // code.
    QString code;
    if (container.exists(employeeHistoryProvider(key)))
        if (const EmployeeTransactionHistory* h = container.read(employeeHistoryProvider(key)).valueIf())
            code = h->currencyCode;
    parts << (sent.isIncome ? u"+"_s : u"-"_s) + format::formatMoney(sent.amount, code);
    if (!sent.description.isEmpty()) parts << sent.description;
    return parts.join(u" · "_s);
}

}  // namespace

// Records an income or expense and reports how it ended. The transaction is fixed as a snapshot
// first, then handed over as a pair of functions, one that sends it and one that looks for it in
// the history. A recorded write refreshes the employee's data; an unsettled one is stored with
// enough detail to be checked later.
QCoro::Task<EmployeeTransactionOutcome> addEmployeeTransaction(ProviderContainer& container, qint64 employeeId,
                                                               qint64 currencyId, bool isIncome, double amount,
                                                               std::optional<QString> description, bool deductFromCash,
                                                               std::function<void()> settling) {
    if (!currentShopId(container)) co_return EmployeeTransactionOutcome{WriteState::refused, noShopFailure()};
    EmployeeRepository& repository = container.read(employeeRepositoryProvider);
    // The shop and time are fixed here, before anything is sent, so a later search looks in the
    // right shop even if the user has switched. An income always gets false for the cash flag,
    // whatever the caller passed.
    TransactionSent sent{currentShopId(container),
                         employeeId,
                         currencyId,
                         isIncome,
                         amount,
                         description.value_or(QString()).trimmed(),
                         !isIncome && deductFromCash,
                         container.clock().now(),
                         {}};
    // The history his page shows is what stood before the send: no request of its own.
    const EmployeeKey key{currencyId, employeeId};
    // Say the same advance was entered two minutes ago: it falls within the five-minute slack and
    // would pass for the new one, so its id is noted here. If no history is loaded, the list stays
    // empty.
    if (container.exists(employeeHistoryProvider(key)))
        if (const EmployeeTransactionHistory* h = container.read(employeeHistoryProvider(key)).valueIf())
            for (const EmployeeTransactionItem& t : h->transactions)
                if (transactionLooksSent(t, sent)) sent.seen << t.transactionId;
    // Both lambdas copy the snapshot, so the ids seen must be collected above this point. The
    // repository is captured by reference and has to live until the write is settled.
    std::function<QCoro::Task<ApiResult<qint64>>()> send = [&repository, sent] {
        return sendTransaction(repository, sent);
    };
    // Tells the caller that the search has begun, for example to change what the page shows. The
    // function may be empty, and calling an empty std::function would throw.
    FindWritten<qint64> find = [&repository, sent, settling] {
        if (settling) settling();
        return findTransaction(repository, sent);
    };
    auto writing = settleWrite<qint64>(std::move(send), std::move(find));
    const SettledWrite<qint64> written = co_await std::move(writing);
    if (written.recorded()) invalidateEmployee(container, employeeId);
    // The title is made now, while the page's data may still be loaded. The JSON and the time are
    // what checkUnsettledEmployeeTransaction later rebuilds the transaction from.
    if (written.state == WriteState::unsettled) {
        auto keeping = keepUnsettledWrite(
            container,
            UnsettledWrite{
                {}, employeeSalaryFamily, sent.shopId, transactionKeptTitle(container, sent), sent.toJson(), sent.at});
        co_await std::move(keeping);
    }
    co_return EmployeeTransactionOutcome{written.state, written.failure};
}

// Looks again for a kept transaction and sends nothing itself. It ends as found, as notMade, or as
// unsettled when no answer could be had.
QCoro::Task<WriteState> checkUnsettledEmployeeTransaction(ProviderContainer& container, UnsettledWrite write) {
    const std::optional<TransactionSent> sent = TransactionSent::of(write);
    // An entry that no longer reads cannot be looked for: it stays until dropped.
    if (!sent) co_return WriteState::unsettled;
    EmployeeRepository& repository = container.read(employeeRepositoryProvider);
    // The search uses the shop stored with the entry, which need not be the one selected now.
    QCoro::Task<ApiResult<std::optional<qint64>>> finding = findTransaction(repository, *sent);
    const ApiResult<std::optional<qint64>> found = co_await std::move(finding);
    // Not being able to read the history proves nothing about the transaction, so it remains open;
    // only a history that was read without a match gives notMade.
    if (found.isFailure()) co_return WriteState::unsettled;
    if (!found.data()) co_return WriteState::notMade;
    invalidateEmployee(container, sent->employeeId);
    co_return WriteState::found;
}

QCoro::Task<ApiResult<EmployeeSalary>> saveEmployeeSalary(ProviderContainer& container, qint64 employeeId,
                                                          qint64 currencyId, QString period, double amount,
                                                          int dayOfMonth, bool active,
                                                          std::optional<int> reminderEveryDays) {
    EmployeeRepository& repository = container.read(employeeRepositoryProvider);
    if (!currentShopId(container)) co_return noShopFailure();
    const bool monthly = period != salaryPeriodDaily;
    // The last argument asks for the reminder key. A monthly salary therefore always sends it, as
    // a number or as null, and a daily one never does. The 1 passed as the day of a daily salary
    // does not reach the body, because the repository leaves it out.
    QCoro::Task<ApiResult<EmployeeSalary>> sending =
        repository.saveSalary(currentShopId(container), employeeId, currencyId, period, amount,
                              monthly ? dayOfMonth : 1, active, reminderEveryDays, monthly);
    ApiResult<EmployeeSalary> result = co_await std::move(sending);
    if (result.isSuccess()) {
        // The list reloads as well, since its query carries a salary period and the employee may
        // now belong under another one.
        container.invalidate(employeeSalariesProvider(employeeId));
        container.invalidate(employeesProvider);
    }
    co_return result;
}

QCoro::Task<ApiResult<Unit>> deleteEmployeeTransaction(ProviderContainer& container, qint64 employeeId,
                                                       qint64 transactionId) {
    EmployeeRepository& repository = container.read(employeeRepositoryProvider);
    if (!currentShopId(container)) co_return noShopFailure();
    // The repository expects employee, shop, transaction in that order.
    QCoro::Task<ApiResult<Unit>> sending =
        repository.deleteTransaction(employeeId, currentShopId(container), transactionId);
    ApiResult<Unit> result = co_await std::move(sending);
    // Removing a transaction calls for the same refresh as adding one.
    if (result.isSuccess()) invalidateEmployee(container, employeeId);
    co_return result;
}

}  // namespace employees
