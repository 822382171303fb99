#include "features/kirim/kirim_sklad_hooks.h"

#include "core/state/container.h"
#include "features/kirim/kirim_routes.h"
#include "features/sklad/sklad_hooks.h"
#include "router/navigator.h"

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;

namespace {
KirimLine lineFor(const SkladProduct& p, std::optional<double> quantity, const QString& cost) {
    return KirimLine{.productId = p.id,
                     .name = p.name.value_or(p.displayName()),
                     .unit = p.unitLabel(),
                     .quantity = quantity,
                     .cost = KirimRoutes::costText(cost).trimmed()};
}

void openForm(ProviderContainer& container, QList<KirimLine> lines) {
    KirimFormArgs args;
    args.lines = std::move(lines);
    container.read(navigatorProvider).push(KirimRoutes::form.toString(), QVariant::fromValue(args));
}
}  // namespace

void registerKirimSkladHooks(SkladHooks& hooks) {
    // Nothing to show until phone-scanned receipts are loaded: the banner stays hidden.
    hooks.kirimDraftsBannerHook = [](ProviderContainer&, QWidget* parent) {
        auto* banner = new QWidget(parent);
        banner->setObjectName(u"kirimDraftsBanner"_s);
        banner->hide();
        return banner;
    };
    hooks.openKirimHook = [](ProviderContainer& container, QWidget*) -> QCoro::Task<> {
        container.read(navigatorProvider).push(KirimRoutes::list.toString());
        co_return;
    };
    // The form does not report a posted receipt yet, so the warehouse keeps its cart.
    hooks.kirimFromCartHook = [](ProviderContainer& container, QWidget*,
                                 QList<SkladKirimItem> items) -> QCoro::Task<std::optional<bool>> {
        QList<KirimLine> lines;
        for (const SkladKirimItem& item : items) lines << lineFor(item.product, item.quantity, item.cost);
        openForm(container, std::move(lines));
        co_return false;
    };
    hooks.kirimProductHook = [](ProviderContainer& container, QWidget*, SkladProduct p) -> QCoro::Task<> {
        openForm(container, {lineFor(p, std::nullopt, skladCostText(p.lastPurchasePrice))});
        co_return;
    };
}
