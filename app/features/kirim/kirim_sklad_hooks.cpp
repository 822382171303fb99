#include "features/kirim/kirim_sklad_hooks.h"

#include "features/kirim/kirim_routes.h"
#include "features/sklad/sklad_hooks.h"
#include "router/router.h"

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;

namespace {
KirimLine lineFor(const SkladHookProduct& p, std::optional<double> quantity) {
    return KirimLine{.productId = p.id,
                     .name = p.name,
                     .unit = p.unit,
                     .quantity = quantity,
                     .cost = KirimRoutes::costText(p.costText)};
}

void openForm(Router& router, QList<KirimLine> lines) {
    KirimFormArgs args;
    args.lines = std::move(lines);
    router.push(KirimRoutes::form.toString(), QVariant::fromValue(args));
}
}  // namespace

void registerKirimSkladHooks(SkladHooks& hooks) {
    // Nothing to show until phone-scanned receipts are loaded: the banner stays hidden.
    hooks.kirimDraftsBanner = [](ProviderContainer&, QWidget* parent) {
        auto* banner = new QWidget(parent);
        banner->setObjectName(u"kirimDraftsBanner"_s);
        banner->hide();
        return banner;
    };
    hooks.openKirimList = [](Router& router) { router.push(KirimRoutes::list.toString()); };
    hooks.kirimFromSelection = [](Router& router, const QList<SkladSelectionItem>& items) {
        QList<KirimLine> lines;
        for (const SkladSelectionItem& item : items) lines << lineFor(item.product, item.quantity);
        openForm(router, std::move(lines));
    };
    hooks.kirimForProduct = [](Router& router, const SkladHookProduct& p) {
        openForm(router, {lineFor(p, std::nullopt)});
    };
}
