/*
 * Connects the warehouse to goods receipt by filling the slots of SkladHooks with lambdas. One
 * builds the drafts banner, one opens the goods-receipt page, and two turn warehouse products into
 * receipt lines and push the form through openForm. The cart hook hands the form's outcome back to
 * its caller, while the product hook waits for the form and drops the outcome.
 */
#include "features/kirim/kirim_sklad_hooks.h"

#include "core/state/container.h"
#include "features/kirim/kirim_routes.h"
#include "features/kirim/presentation/phone_kirim_drafts_banner.h"
#include "features/sklad/sklad_hooks.h"
#include "router/navigator.h"

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;

namespace {
// The warehouse's product as goods receipt reads one; it has no receipt history of its own.
KirimProduct kirimProductOf(const SkladProduct& p) {
    KirimProduct k;
    k.id = p.id;
    k.name = p.name;
    k.title = p.title;
    k.code = p.code;
    k.price = p.price;
    k.unitId = p.unitId;
    // An absent and an empty short name are treated alike: unitName stands in for both.
    k.unitLabel = p.unitShortName && !p.unitShortName->isEmpty() ? p.unitShortName : p.unitName;
    k.currencyId = p.currencyId;
    k.currencyCode = p.currencyCode;
    k.lastPurchasePrice = p.lastPurchasePrice;
    // Without hasQuantity the field keeps its default, so an unknown stock is not passed on as a
    // figure.
    if (p.hasQuantity) k.quantity = p.quantity;
    return k;
}

// The form's promise: true once it posted the receipt.
ResultPromise openForm(ProviderContainer& container, QList<KirimLine> lines) {
    KirimFormArgs args;
    args.lines = std::move(lines);
    // The extra has to hold a KirimFormArgs itself, since kirimFormArgsOf falls back to an empty
    // receipt for any other type.
    return container.read(navigatorProvider).pushForResult(KirimRoutes::form.toString(), QVariant::fromValue(args));
}
}  // namespace

void registerKirimSkladHooks(SkladHooks& hooks) {
    hooks.kirimDraftsBannerHook = [](ProviderContainer& container, QWidget* parent) -> QWidget* {
        return new kirim::PhoneKirimDraftsBanner(container, parent);
    };
    hooks.openKirimHook = [](ProviderContainer& container, QWidget*) -> QCoro::Task<> {
        container.read(navigatorProvider).push(KirimRoutes::list.toString());
        co_return;
    };
    // A posted receipt empties the warehouse's cart.
    hooks.kirimFromCartHook = [](ProviderContainer& container, QWidget*,
                                 QList<SkladKirimItem> items) -> QCoro::Task<std::optional<bool>> {
        QList<KirimLine> lines;
        for (const SkladKirimItem& item : items) {
            KirimLine line = KirimLine::fromProduct(kirimProductOf(item.product), item.quantity);
            line.cost = decimalText(item.cost);
            lines << line;
        }
        const QVariant posted = co_await openForm(container, std::move(lines));
        // Leaving by back gives an invalid QVariant and closing gives false; neither equals
        // QVariant(true), so both answer false.
        co_return posted == QVariant(true);
    };
    hooks.kirimProductHook = [](ProviderContainer& container, QWidget*, SkladProduct p) -> QCoro::Task<> {
        QList<KirimLine> lines{KirimLine::fromProduct(kirimProductOf(p))};
        co_await openForm(container, std::move(lines));
    };
}
