/*
 * Opens a stored draft by its id from a route, with the list page shown beneath. Once the event
 * loop turns, it selects the wanted shop if need be, opens the draft and then leaves. The page may
 * be destroyed during a wait, so a QPointer is checked after each one before members are touched.
 * A failed change of shop shows an error and still ends in leave().
 */
#include "features/kirim/presentation/kirim_draft_open_page.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/kirim/kirim_routes.h"
#include "features/kirim/presentation/kirim_actions.h"
#include "features/kirim/presentation/kirim_page.h"
#include "features/kirim/presentation/kirim_page_texts.h"
#include "router/navigator.h"
#include "shared/widgets/feedback.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

namespace kirim {

KirimDraftOpenPage::KirimDraftOpenPage(ProviderContainer& container, qint64 id, std::optional<qint64> shop,
                                       QWidget* parent)
    : QWidget(parent), container_(container), id_(id), shop_(shop) {
    setObjectName(u"kirimDraftOpenPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    page_ = new KirimPage(container_, 1, this);
    column->addWidget(page_);
    // A delay of 0 puts open() off until the constructor has returned; the timer is tied to this
    // page.
    firstFrame_ = container_.read(clockProvider).after(0, this, [this] { spawn(open(), this); });
}

KirimDraftOpenPage::~KirimDraftOpenPage() = default;

QCoro::Task<> KirimDraftOpenPage::open() {
    QPointer<KirimDraftOpenPage> self(this);
    // An id of 0 or less names no draft, so the page just leaves.
    if (id_ > 0) {
        const bool inShop = co_await ensureShop();
        if (!self) co_return;
        if (inShop) {
            QCoro::Task<void> opening = openKirimDraftById(container_, this, id_);
            co_await std::move(opening);
            if (!self) co_return;
        }
    }
    leave();
}

QCoro::Task<bool> KirimDraftOpenPage::ensureShop() {
    // No shop was asked for, or it is already selected, so no shop list is loaded.
    if (!shop_ || selectedShopId(container_.read(selectedShopProvider)) == shop_) co_return true;
    QPointer<KirimDraftOpenPage> self(this);
    ProviderContainer& container = container_;
    const qint64 wanted = *shop_;
    std::optional<QString> error;
    try {
        const ApiResult<UserShops> shops = co_await container.future(userShopsProvider);
        if (!self) co_return false;
        if (!shops.isSuccess()) {
            showError(this, localizedMessage(shops.failure()));
            co_return false;
        }
        std::optional<UserShop> found;
        for (const UserShop& s : shops.data().data)
            if (s.id == wanted) {
                found = s;
                break;
            }
        if (!found) {
            showError(this, pagetexts::noDraftShop());
            co_return false;
        }
        QCoro::Task<void> selecting = container.notifier(selectedShopProvider).select(*found);
        co_await std::move(selecting);
        // False if the page was destroyed during the switch, so the caller does not go on to open
        // the draft.
        co_return bool(self);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (self) showError(this, *error);
    co_return false;
}

// Goes back if there is a page to return to. Otherwise, as when this route was the first one
// opened, it goes to the list's drafts tab.
void KirimDraftOpenPage::leave() {
    done_ = true;
    Navigator& nav = container_.read(navigatorProvider);
    if (nav.canPop())
        nav.pop();
    else
        nav.go(KirimRoutes::list.toString() + u"?tab=drafts"_s);
}

}  // namespace kirim
