/*
 * Runs two dialogs as coroutines that the page awaits. The currencies dialog is the shared switch
 * list, given a load step that uses only the arguments and a toggle step that sends each change
 * and hands back the service's list. Deletion asks first, sends the request under the loader and
 * reports the outcome as a toast.
 */
#include "features/employees/presentation/employee_balance_dialogs.h"

#include "core/currency/widgets/switch_list_dialog.h"
#include "features/employees/employees_controller.h"
#include "features/employees/employees_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/feedback.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace employees {

QCoro::Task<std::optional<PartyCurrencies>> showEmployeeCurrenciesDialog(QWidget* context, ProviderContainer& container,
                                                                         qint64 employeeId, QList<qint64> switchedOn,
                                                                         std::optional<qint64> mainId,
                                                                         QList<ShopCurrencyOption> options) {
    // Shared with the toggle step, which goes away with the moved config. It stays empty until a
    // change is accepted, and a later accepted change replaces it.
    auto last = std::make_shared<std::optional<PartyCurrencies>>();
    // Only the address is kept, so the container must outlive the dialog.
    ProviderContainer* c = &container;
    const EmpText t;
    CurrencySwitchConfig config;
    config.title = t.partyCurrenciesTitle();
    config.subtitle = t.partyCurrenciesHint();
    config.regroupOnChange = true;
    config.pinnedLabel = [] { return l10n::tr(u"Основная", u"Asosiy"); };
    // Sends no request. The last field of an item marks the main currency; without mainId no item
    // is marked.
    config.load = [options, switchedOn, mainId]() -> QCoro::Task<ApiResult<CurrencySwitchLoad>> {
        CurrencySwitchLoad load;
        for (const ShopCurrencyOption& o : options)
            load.items.push_back({o.id, o.code, o.name, QString(), mainId && *mainId == o.id});
        load.on = switchedOn;
        co_return load;
    };
    config.toggle = [c, last, employeeId](qint64 id, bool on,
                                          QList<qint64>) -> QCoro::Task<CurrencySwitchConfig::ToggleResult> {
        QCoro::Task<ApiResult<PartyCurrencies>> sending = setEmployeeCurrencyVisible(*c, employeeId, id, on);
        const ApiResult<PartyCurrencies> answer = co_await std::move(sending);
        if (answer.isFailure()) {
            // The service's own reason comes first; the general text is for a failure without a
            // message.
            const QString message = localizedMessage(answer.failure());
            co_return CurrencySwitchConfig::ToggleResult(message.isEmpty() ? EmpText().currencyChangeFailed()
                                                                           : message);
        }
        *last = answer.data();
        // Returns the ids the service reports and not the switch that was asked for, so the dialog
        // shows what was really saved.
        co_return CurrencySwitchConfig::ToggleResult(answer.data().enabledCurrencyIds);
    };
    const CurrencySwitchOutcome outcome = co_await runCurrencySwitchDialog(context, std::move(config));
    // Any other way of closing gives none, even though changes already sent stay saved.
    if (!outcome.closeButton) co_return std::nullopt;
    co_return *last;
}

QCoro::Task<bool> confirmDeleteEmployee(QWidget* context, ProviderContainer& container, Employee employee) {
    // Becomes null if the page is destroyed during one of the waits below, so it is checked after
    // each.
    QPointer<QWidget> where(context);
    const EmpText t;
    const bool yes = co_await confirm(context, t.deleteEmployee(),
                                      t.deleteEmployeeConfirm() + u"\n\n"_s + employee.name, t.deleteLabel(), true);
    if (!yes || !where) co_return false;
    QCoro::Task<ApiResult<Unit>> deleting = deleteEmployee(container, employee.id);
    const ApiResult<Unit> result = co_await withLoading(where.data(), std::move(deleting));
    // The employee may already be deleted here, but with the page gone there is nowhere to show
    // the result.
    if (!where) co_return false;
    if (result.isFailure()) {
        showError(where, localizedMessage(result.failure()));
        co_return false;
    }
    showSuccess(where, EmpText().employeeDeleted());
    co_return true;
}

}  // namespace employees
