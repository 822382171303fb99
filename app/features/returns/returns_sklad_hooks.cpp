/*
 * Lets the warehouse open returns pages for a product without knowing their routes. Both hooks
 * push a location through the navigator and wait until it is closed; one carries the product in
 * the query, the other in an extra object.
 */
#include "features/returns/returns_sklad_hooks.h"

#include "core/state/container.h"
#include "features/returns/returns_routes.h"
#include "features/sklad/sklad_hooks.h"
#include "router/navigator.h"

using namespace Qt::StringLiterals;

namespace {
std::optional<QString> returnsHookText(const QString& value) {
    // Blank text counts as none, which keeps an empty parameter out of the location. Other text
    // passes through untrimmed.
    return value.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(value);
}
std::optional<QString> returnsHookName(const SkladProduct& p) { return returnsHookText(p.name.value_or(QString())); }
}  // namespace

void registerReturnsSkladHooks(SkladHooks& hooks) {
    // The product's returns page; done when it is closed, so the stock page refreshes then.
    hooks.returnProductHook = [](ProviderContainer& container, QWidget*, SkladProduct p) -> QCoro::Task<> {
        const QString location = ReturnsRoutes::forProduct(returnsHookName(p), p.id, returnsHookText(p.unitLabel()));
        const ResultPromise closing = container.read(navigatorProvider).pushForResult(location);
        (void)co_await closing;
    };
    // The write-off form of the product: true once it posted, none when left otherwise.
    hooks.writeOffProductHook = [](ProviderContainer& container, QWidget*,
                                   SkladProduct p) -> QCoro::Task<std::optional<bool>> {
        const ReturnFormArgs args{p.id, returnsHookName(p), returnsHookText(p.unitLabel())};
        const ResultPromise closing =
            container.read(navigatorProvider)
                .pushForResult(ReturnsRoutes::form(u"write_off"_s), QVariant::fromValue(args));
        const QVariant result = co_await closing;
        // The type is checked first because QVariant would also convert a number or a string to
        // true. Closing the form without a result ends up as none.
        if (result.typeId() == QMetaType::Bool && result.toBool()) co_return std::optional<bool>(true);
        co_return std::nullopt;
    };
}
