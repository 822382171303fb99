/*
 * Turns an action the assistant offered into a dialog or a page. An import review goes straight to
 * navigation; other actions first pass the permission check and then reach one of the dialogs
 * taken from a provider, or the client's page. launch is a coroutine that can be suspended while a
 * dialog or page is open, so the chat widget may vanish in between and is held through a guarded
 * pointer. The container is held by reference and must outlive the run.
 */
#include "features/ai_support/presentation/ai_action_launcher.h"

#include "core/shop/ledger_reloads.h"
#include "core/state/container.h"
#include "features/ai_support/ai_support_controller.h"
#include "features/client_profile/client_profile_routes.h"
#include "features/clients/clients_routes.h"
#include "features/sklad/sklad_routes.h"
#include "features/suppliers/suppliers_routes.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/feedback.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;

namespace ai_support {

// Four actions depend on one permission each. Any other name passes, for example open_client for a
// seller with no rights, so a new action that needs a right must be added here.
bool aiActionAllowed(const QString& action, const Capabilities& capabilities) {
    if (capabilities.isOwner) return true;
    const SellerPermissions& p = capabilities.permissions;
    if (action == u"add_debt") return p.addDebt;
    if (action == u"create_supplier") return p.editSupplier;
    if (action == u"create_product") return p.manageProducts;
    if (action == u"import_clients") return p.importClients;
    return true;
}

QString aiImportReviewLocation(const QString& draftId) {
    // Slashes are encoded as well, so the id "a/b" ends in a%2Fb and stays one segment. Percent
    // encoding yields plain ASCII, so the Latin-1 conversion loses nothing.
    return u"/ai-support/imports/"_s + QString::fromLatin1(QUrl::toPercentEncoding(draftId));
}

namespace {

QString refusedText() { return l10n::tr(u"Нет доступа к этому действию", u"Bu amal uchun ruxsat yo'q"); }

}  // namespace

const Provider<AiActionDialogs> aiActionDialogsProvider([](Ref ref) {
    // The lambdas keep a pointer to the container, not the Ref, which serves only while the value
    // is built. They are coroutines whose captures stay in the function object, so that object
    // must live as long as the task it started.
    ProviderContainer* container = &ref.container();
    AiActionDialogs d;
    d.addClient = [container](QWidget* context) -> QCoro::Task<void> {
        co_await showClientsAddClientDialog(context, *container);
    };
    d.importClients = [container](QWidget* context) -> QCoro::Task<void> {
        co_await showClientsImportDialog(context, *container);
    };
    d.addSupplier = [container](QWidget* context, std::optional<QString> name,
                                std::optional<QString> phone) -> QCoro::Task<void> {
        co_await showSuppliersAddDialog(context, *container, std::move(name), std::move(phone));
    };
    d.createProduct = [container](QWidget* context, std::optional<QString> name,
                                  std::optional<double> price) -> QCoro::Task<bool> {
        co_return co_await showSkladCreateProductDialog(context, *container, std::move(name), price);
    };
    d.addDebt = [container](QWidget* context, qint64 clientId, std::optional<double> amount,
                            std::optional<qint64> shopId) -> QCoro::Task<void> {
        co_await showClientAddDebtDialog(context, *container, clientId, amount, shopId);
    };
    return d;
});

// The action is taken by value so that it lives in the coroutine's frame across every wait.
QCoro::Task<void> AiActionLauncher::launch(QWidget* context, ProviderContainer& container, AiChatAction action) {
    QPointer<QWidget> page(context);
    Navigator& navigator = container.read(navigatorProvider);
    if (action.isReviewImport()) {
        // The panel closes before the review page is pushed. This branch comes ahead of the
        // permission check, so a review is not subject to it.
        container.notifier(aiSupportPanelProvider).close();
        const ResultPromise popped = navigator.pushForResult(aiImportReviewLocation(action.draftId));
        (void)co_await popped;
        co_return;
    }
    if (action.action.isEmpty()) co_return;
    if (!aiActionAllowed(action.action, container.read(currentCapabilitiesProvider))) {
        if (page) showError(page, refusedText());
        co_return;
    }
    // The dialogs are copied: a rebuilt provider must not pull them from under a running one.
    const AiActionDialogs dialogs = container.read(aiActionDialogsProvider);
    // A name that matches no branch below ends the launch without opening anything.
    const QString& kind = action.action;
    if (kind == u"create_client") {
        QCoro::Task<void> showing = dialogs.addClient(page);
        co_await std::move(showing);
    } else if (kind == u"create_supplier") {
        QCoro::Task<void> showing = dialogs.addSupplier(page, action.textParam("name"), action.textParam("phone"));
        co_await std::move(showing);
    } else if (kind == u"create_product") {
        QCoro::Task<bool> showing = dialogs.createProduct(page, action.textParam("name"), action.productPrice());
        const bool created = co_await std::move(showing);
        // A dialog closed without creating a product returns false, and the stock data is then
        // left as it is.
        if (created) invalidateAfterStockMove(container);
    } else if (kind == u"add_debt") {
        const std::optional<qint64> clientId = action.clientId();
        if (!clientId) co_return;
        const std::optional<qint64> shopId = action.shopId();
        // An unusable amount, such as -5, comes back empty; the dialog still opens, just without a
        // pre-filled sum.
        const std::optional<double> amount = action.amountParam("amount");
        // A plain push, because waiting for the page's result would hold the debt dialog back
        // until the user had left the client.
        navigator.push(clientProfileLocation(*clientId), clientProfileExtra(action.textParam("name"), std::nullopt));
        // The wait uses the container's clock, which lets tests step through it without real time
        // passing.
        co_await container.clock().sleep(debtDialogDelayMs);
        // The chat went meanwhile (the panel closed): the client page stays, no dialog.
        if (!page) co_return;
        QCoro::Task<void> showing = dialogs.addDebt(page, *clientId, amount, shopId);
        co_await std::move(showing);
    } else if (kind == u"open_client") {
        const std::optional<qint64> clientId = action.clientId();
        if (!clientId) co_return;
        const ResultPromise popped = navigator.pushForResult(clientProfileLocation(*clientId));
        (void)co_await popped;
    } else if (kind == u"import_clients") {
        QCoro::Task<void> showing = dialogs.importClients(page);
        co_await std::move(showing);
    }
}

}  // namespace ai_support
