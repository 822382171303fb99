/*
 * Shows the lists shared with the shop as a supplier, and lets it reject one or open its quote.
 * The view sends load and reject events to the pending-shares holder and redraws from that
 * holder's state in render, which picks one of four stacked pages. Clicks and keys on a row meet
 * in onClicked, which asks the delegate which painted part was hit. Opening a quote and rejecting
 * are coroutines that may outlast the view, so they check it again after each wait.
 */
#include "features/shopping_list/presentation/supplier_pending_shares_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/shopping_list/presentation/pending_share_row_delegate.h"
#include "features/shopping_list/presentation/pending_shares_model.h"
#include "features/shopping_list/presentation/shopping_list_scope.h"
#include "features/shopping_list/presentation/sl_widgets.h"
#include "features/shopping_list/shopping_list_controller.h"
#include "features/shopping_list/shopping_list_routes.h"
#include "features/shopping_list/shopping_list_strings.h"
#include "router/navigator.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/spinner.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shoppinglist {

namespace {

// Lives for one shop's set: the scope builds a new view for a new set, so shopId_ and bloc_ stay
// fixed.
class PendingView final : public SlView {
public:
    PendingView(ProviderContainer& container, ShoppingListBlocs& blocs, QWidget* parent)
        : SlView(parent), container_(container), bloc_(&blocs.pendingSharesBloc), shopId_(blocs.shopId) {
        setObjectName(u"pendingView"_s);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(24, 20, 24, 20);
        outer->setSpacing(12);
        header_ = new SlPageHeader(this);
        refresh_ = iconButton(icons::refresh, u"refreshButton"_s, header_);
        header_->addTrailing(refresh_);
        outer->addWidget(header_);
        progress_ = new ProgressLine(3, this);
        outer->addWidget(progress_);
        stack_ = new QStackedWidget(this);
        outer->addWidget(stack_, 1);

        auto* loading = new QWidget(stack_);
        (new QVBoxLayout(loading))->addWidget(new Spinner(36, 4, {}, loading), 0, Qt::AlignCenter);
        // The pages are added in the order of the Page enum, whose values serve as stack indexes;
        // the two must change together.
        stack_->addWidget(loading);
        error_ = new ErrorView(
            QString(), [this] { load(); }, stack_);
        stack_->addWidget(error_);
        empty_ = new EmptyState(icons::inventory, QString(), QString(), stack_);
        stack_->addWidget(empty_);
        model_ = new PendingSharesModel(this);
        delegate_ = new PendingShareRowDelegate(this);
        list_ = rowListView(stack_, u"pendingList"_s);
        list_->setModel(model_);
        list_->setItemDelegate(delegate_);
        stack_->addWidget(list_);

        connect(refresh_, &QToolButton::clicked, this, [this] { load(); });
        connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { onClicked(index.row()); });
        connect(delegate_, &PendingShareRowDelegate::keyPressed, this, [this](int row) { onClicked(row); });
        addPaintedActionKeys(list_, delegate_);
        // Connected before the first load, so no change of state that it causes is missed.
        connect(bloc_, &EventHolderBase::stateChanged, this, [this] { render(); });
        // Comes after the widgets are made, since it writes to the header, the empty page and the
        // list.
        retranslate();
        load();
        // Draws the state as it stands, which may already hold shares from an earlier visit.
        render();
    }

private:
    enum Page { LoadingPage, ErrorPage, EmptyPage, ListPage };

    void retranslate() override {
        const SlText t;
        header_->setTitle(t.pick(u"Ожидающие запросы", u"Kutilayotgan so'rovlar"));
        refresh_->setToolTip(t.refresh());
        empty_->setTitle(t.pick(u"Нет товаров", u"Mahsulotlar yo'q"));
        empty_->setMessage(t.pick(u"Нет списков, которыми с вами поделились", u"Sizga ulashilgan bozorliklar yo'q"));
        empty_->setAction(t.refresh(), [this] { load(); });
        // The rows are painted rather than made of labels, so they need a repaint to show texts in
        // the new language.
        list_->viewport()->update();
    }

    void load() {
        if (bloc_) bloc_->add(LoadSupplierPendingShares{shopId_});
    }

    void render() {
        if (!bloc_) return;
        const SupplierPendingSharesState& s = bloc_->state();
        const bool busy = s.status == SupplierPendingSharesStatus::loading;
        // Compared before lastStatus_ is updated: true only on the step into the error, so further
        // changes within it show no second message. A failed reload counts again, having passed
        // through loading.
        const bool fellIntoError = s.status == SupplierPendingSharesStatus::error && lastStatus_ != s.status;
        lastStatus_ = s.status;
        // The model is filled again only when the shares differ, so a mere change of status leaves
        // the rows alone.
        if (model_->rowCount() != s.shares.size() || shown_ != s.shares) {
            shown_ = s.shares;
            model_->setShares(s.shares);
        }
        // The thin bar marks a reload over rows already shown; a first load has the spinner page
        // instead.
        progress_->setVisible(busy && !s.shares.isEmpty());
        // Rows win over any status: during a reload or after a failed one the old list stays in
        // view, and the error comes as a message only.
        if (!s.shares.isEmpty()) {
            stack_->setCurrentIndex(ListPage);
        } else if (busy || s.status == SupplierPendingSharesStatus::initial) {
            stack_->setCurrentIndex(LoadingPage);
        } else if (s.status == SupplierPendingSharesStatus::error) {
            error_->setMessage(s.message && !s.message->isEmpty() ? *s.message : SlText().somethingWrong());
            stack_->setCurrentIndex(ErrorPage);
        } else {
            stack_->setCurrentIndex(EmptyPage);
        }
        if (fellIntoError && s.message && !s.message->isEmpty()) showError(this, *s.message);
    }

    void onClicked(int row) {
        // Guards the model against a row that is not there, such as -1 from an invalid index.
        if (row < 0 || row >= model_->rowCount()) return;
        // A copy, because the coroutines started below need the share after the model may have
        // been filled anew.
        const SupplierPendingShare share = model_->share(row);
        switch (delegate_->takeHit()) {
        case PendingShareRowDelegate::Hit::reject: spawn(reject(share), this); return;
        case PendingShareRowDelegate::Hit::quote:
            spawn(openAndReload(ShoppingListRoutes::supplierQuote(share.id)), this);
            return;
        case PendingShareRowDelegate::Hit::row:
            // A share already answered opens its quote, any other the form for a new one. Share 5
            // of list 9 with quote 7 gives quoteDetail(9, 7, 5, true); without a quote it gives
            // supplierQuote(5).
            spawn(openAndReload(share.quoteId ? ShoppingListRoutes::quoteDetail(share.shoppingListId, *share.quoteId,
                                                                                share.id, true)
                                              : ShoppingListRoutes::supplierQuote(share.id)),
                  this);
            return;
        }
    }

    // The location is taken by value, so it lives in the coroutine while the page is open. The
    // list reloads whatever result that page closes with, unless the view has gone by then.
    QCoro::Task<void> openAndReload(QString location) {
        QPointer<PendingView> self(this);
        ResultPromise closed = container_.read(navigatorProvider).pushForResult(location);
        (void)co_await closed;
        if (self) self->load();
    }

    QCoro::Task<void> reject(SupplierPendingShare share) {
        QPointer<PendingView> self(this);
        const SlText t;
        const QString title = t.pick(u"Отклонить", u"Rad etish");
        // The name goes in after the language is picked, as both texts carry the same $name mark.
        const QString message = t.pick(u"Вы хотите отклонить список $name?", u"$name ro'yxatini rad etmoqchimisiz?")
                                    .replace(u"$name"_s, share.name);
        QCoro::Task<bool> asking = confirm(this, title, message, title, true);
        const bool yes = co_await std::move(asking);
        // self is tested first, since bloc_ is read through it; a change of shop during the
        // question may have deleted the view.
        if (!self || !yes || !self->bloc_) co_return;
        self->bloc_->add(RejectSupplierPendingShareEvent{self->shopId_, share.id, std::nullopt});
    }

    ProviderContainer& container_;
    // Becomes null when the holder is deleted, which load, render and reject check before using
    // it.
    QPointer<SupplierPendingSharesBloc> bloc_;
    qint64 shopId_;
    SupplierPendingSharesStatus lastStatus_ = SupplierPendingSharesStatus::initial;
    // The shares last given to the model, kept so that render can tell whether they changed.
    QList<SupplierPendingShare> shown_;
    SlPageHeader* header_ = nullptr;
    QToolButton* refresh_ = nullptr;
    ProgressLine* progress_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ErrorView* error_ = nullptr;
    EmptyState* empty_ = nullptr;
    QListView* list_ = nullptr;
    PendingSharesModel* model_ = nullptr;
    PendingShareRowDelegate* delegate_ = nullptr;
};

}  // namespace

SupplierPendingSharesPage::SupplierPendingSharesPage(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    setObjectName(u"supplierPendingSharesPage"_s);
    // The container is captured by reference and used for each later build, so it must outlive the
    // page.
    ShoppingListScope::fill(this, container, [&container](QWidget* parent, ShoppingListBlocs& blocs) -> QWidget* {
        return new PendingView(container, blocs, parent);
    });
}

}  // namespace shoppinglist
