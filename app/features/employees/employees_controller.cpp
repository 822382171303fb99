#include "features/employees/employees_controller.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/permissions/capabilities.h"
#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/shop/strict_json.h"
#include "core/state/container.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace employees {

namespace {
bool isTrue(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    return v && v->is_boolean() && v->get<bool>();
}

qint64 shopIdOf(const std::optional<UserShop>& shop) { return shop ? shop->id : 0; }

qint64 currentShopId(ProviderContainer& container) { return shopIdOf(container.read(selectedShopProvider)); }

// What the shop's permission answer grants; none when it holds no permission object.
EmployeePermissions permissionsOf(const Json& body) {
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
    p.canDeleteCashExpense = strictjson::find(permissions, "delete-cash-expense")
                                 ? isTrue(permissions, "delete-cash-expense")
                                 : isTrue(permissions, "manage-cash-expense");
    return p;
}

EmployeesQuery EmployeesQueryController::build(Ref ref) {
    (void)ref.watch(selectedShopProvider.select(&selectedShopId));
    return EmployeesQuery{};
}

void EmployeesQueryController::setSearch(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed == state().search) return;
    setState(state().copyWith(1, std::nullopt, trimmed));
}

void EmployeesQueryController::setSalaryPeriod(const QString& period) {
    if (period != salaryPeriodAll && period != salaryPeriodMonthly && period != salaryPeriodDaily) return;
    if (period == state().salaryPeriod) return;
    setState(state().copyWith(1, period));
}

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

const FutureProvider<Paged<Employee>> employeesProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<Paged<Employee>>> {
        const qint64 shopId = shopIdOf(ref.watch(selectedShopProvider));
        const EmployeesQuery query = ref.watch(employeesQueryProvider);
        if (shopId == 0) co_return Paged<Employee>{};
        EmployeeRepository& repository = ref.read(employeeRepositoryProvider);
        QCoro::Task<ApiResult<Paged<Employee>>> loading = repository.getEmployees(query, shopId);
        co_return co_await std::move(loading);
    });

const FutureProviderFamily<Employee, EmployeeKey> employeeProvider(
    AutoDispose, [](Ref ref, EmployeeKey key) -> QCoro::Task<ApiResult<Employee>> {
        const qint64 shopId = shopIdOf(ref.watch(selectedShopProvider));
        EmployeeRepository& repository = ref.read(employeeRepositoryProvider);
        QCoro::Task<ApiResult<Employee>> loading = repository.getEmployee(key.currencyId, key.employeeId, shopId);
        co_return co_await std::move(loading);
    });

const FutureProviderFamily<EmployeeTransactionHistory, EmployeeKey> employeeHistoryProvider(
    AutoDispose, [](Ref ref, EmployeeKey key) -> QCoro::Task<ApiResult<EmployeeTransactionHistory>> {
        const qint64 shopId = shopIdOf(ref.watch(selectedShopProvider));
        EmployeeRepository& repository = ref.read(employeeRepositoryProvider);
        QCoro::Task<ApiResult<EmployeeTransactionHistory>> loading =
            repository.getTransactionHistory(key.currencyId, key.employeeId, shopId);
        co_return co_await std::move(loading);
    });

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
        if (result.isFailure()) co_return std::optional<ShopCurrencies>();
        co_return std::optional<ShopCurrencies>(result.takeData());
    });

const NotifierProviderFamily<EmployeeCurrencyController, qint64> employeeCurrencyProvider;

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
        if (!signedIn || !shopId) co_return EmployeePermissions::none();
        const ApiResult<Capabilities> caps = co_await ref.future(capabilitiesProvider);
        if (caps.isSuccess() && ownsShop(caps.data(), *shopId)) co_return EmployeePermissions::all();
        if (!ref.mounted()) co_return EmployeePermissions::none();
        ApiClient& api = ref.read(apiClientProvider);
        const QString path = u"api/mobile/shops/"_s + QString::number(*shopId) + u"/permissions"_s;
        auto request = [path](RequestClient& c) { return c.get(path); };
        ApiResult<EmployeePermissions> read = co_await api.call(request, &permissionsOf);
        if (read.isFailure()) co_return EmployeePermissions::none();
        co_return read;
    });

const Provider<EmployeePermissions> employeePermsProvider(AutoDispose, [](Ref ref) {
    const AsyncValue<EmployeePermissions> loaded = ref.watch(employeePermissionsProvider);
    // A value kept from another shop must not stand in while this one's rights load.
    if (loaded.isLoading() || !loaded.hasValue()) return EmployeePermissions::none();
    return loaded.value();
});

bool employeesAccessDenied(ProviderContainer& container) {
    const AsyncValue<EmployeePermissions> loaded = container.read(employeePermissionsProvider);
    return loaded.hasValue() && !loaded.isLoading() && !container.read(employeePermsProvider).canView;
}

void invalidateEmployee(ProviderContainer& container, qint64 employeeId) {
    container.invalidate(employeesProvider);
    container.invalidate(employeeProvider);
    container.invalidate(employeeHistoryProvider);
    container.invalidate(employeeSalariesProvider(employeeId));
}

QCoro::Task<ApiResult<Employee>> createEmployee(ProviderContainer& container, QString name,
                                                std::optional<QString> phone) {
    EmployeeRepository& repository = container.read(employeeRepositoryProvider);
    QCoro::Task<ApiResult<Employee>> sending = repository.createEmployee(name, phone, currentShopId(container));
    ApiResult<Employee> result = co_await std::move(sending);
    if (result.isSuccess()) container.invalidate(employeesProvider);
    co_return result;
}

QCoro::Task<ApiResult<Employee>> updateEmployee(ProviderContainer& container, qint64 employeeId, QString name,
                                                std::optional<QString> phone) {
    EmployeeRepository& repository = container.read(employeeRepositoryProvider);
    QCoro::Task<ApiResult<Employee>> sending =
        repository.updateEmployee(employeeId, name, phone, currentShopId(container));
    ApiResult<Employee> result = co_await std::move(sending);
    if (result.isSuccess()) {
        container.invalidate(employeesProvider);
        container.invalidate(employeeProvider);
    }
    co_return result;
}

QCoro::Task<ApiResult<Unit>> deleteEmployee(ProviderContainer& container, qint64 employeeId) {
    EmployeeRepository& repository = container.read(employeeRepositoryProvider);
    QCoro::Task<ApiResult<Unit>> sending = repository.deleteEmployee(employeeId, currentShopId(container));
    ApiResult<Unit> result = co_await std::move(sending);
    if (result.isSuccess()) container.invalidate(employeesProvider);
    co_return result;
}

QCoro::Task<ApiResult<PartyCurrencies>> setEmployeeCurrencyVisible(ProviderContainer& container, qint64 employeeId,
                                                                   qint64 currencyId, bool visible) {
    EmployeeRepository& repository = container.read(employeeRepositoryProvider);
    QCoro::Task<ApiResult<PartyCurrencies>> sending =
        repository.setPartyCurrencyVisible(currencyId, employeeId, currentShopId(container), visible);
    ApiResult<PartyCurrencies> result = co_await std::move(sending);
    // The employee's own list of currencies is part of what his page loaded.
    if (result.isSuccess()) container.invalidate(employeeProvider);
    co_return result;
}

QCoro::Task<ApiResult<Unit>> addEmployeeTransaction(ProviderContainer& container, qint64 employeeId, qint64 currencyId,
                                                    bool isIncome, double amount, std::optional<QString> description,
                                                    bool deductFromCash) {
    EmployeeRepository& repository = container.read(employeeRepositoryProvider);
    const qint64 shopId = currentShopId(container);
    QCoro::Task<ApiResult<Unit>> sending =
        isIncome
            ? repository.addIncome(shopId, employeeId, currencyId, amount, std::move(description))
            : repository.addExpense(shopId, employeeId, currencyId, amount, std::move(description), deductFromCash);
    ApiResult<Unit> result = co_await std::move(sending);
    if (result.isSuccess()) invalidateEmployee(container, employeeId);
    co_return result;
}

QCoro::Task<ApiResult<EmployeeSalary>> saveEmployeeSalary(ProviderContainer& container, qint64 employeeId,
                                                          qint64 currencyId, QString period, double amount,
                                                          int dayOfMonth, bool active,
                                                          std::optional<int> reminderEveryDays) {
    EmployeeRepository& repository = container.read(employeeRepositoryProvider);
    const bool monthly = period != salaryPeriodDaily;
    QCoro::Task<ApiResult<EmployeeSalary>> sending =
        repository.saveSalary(currentShopId(container), employeeId, currencyId, period, amount,
                              monthly ? dayOfMonth : 1, active, reminderEveryDays, monthly);
    ApiResult<EmployeeSalary> result = co_await std::move(sending);
    if (result.isSuccess()) {
        container.invalidate(employeeSalariesProvider(employeeId));
        container.invalidate(employeesProvider);
    }
    co_return result;
}

QCoro::Task<ApiResult<Unit>> deleteEmployeeTransaction(ProviderContainer& container, qint64 employeeId,
                                                       qint64 transactionId) {
    EmployeeRepository& repository = container.read(employeeRepositoryProvider);
    QCoro::Task<ApiResult<Unit>> sending =
        repository.deleteTransaction(employeeId, currentShopId(container), transactionId);
    ApiResult<Unit> result = co_await std::move(sending);
    if (result.isSuccess()) invalidateEmployee(container, employeeId);
    co_return result;
}

}  // namespace employees
