/*
 * Shows the quotes of one shopping list as a table and opens a quote when its row is clicked. The
 * page fills a ShoppingListScope, whose callback builds the view with the scope's repository and
 * shop. Loading goes through the view's own bloc, and render() turns each state into one of four
 * pages. After a quote's page closes the list is loaded again, so a quote accepted or rejected
 * there does not keep its old status here.
 */
#include "features/shopping_list/presentation/shopping_list_quotes_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/shopping_list/bloc/share_bloc.h"
#include "features/shopping_list/presentation/quote_row_delegate.h"
#include "features/shopping_list/presentation/quotes_list_model.h"
#include "features/shopping_list/presentation/shopping_list_scope.h"
#include "features/shopping_list/presentation/sl_widgets.h"
#include "features/shopping_list/shopping_list_controller.h"
#include "features/shopping_list/shopping_list_routes.h"
#include "features/shopping_list/shopping_list_strings.h"
#include "router/navigator.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/table_header_row.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shoppinglist {

namespace {

// The order is that of the table's columns, five in all, and has to match the widths given by
// QuoteRowDelegate. The words are picked anew on each call, so they follow the current language.
QStringList quoteHeads() {
    const SlText t;
    return {t.pick(u"Получатель", u"Qabul qiluvchi"), t.pick(u"товаров", u"Mahsulotlar soni"), t.totalSum(),
            t.pick(u"Дата создания", u"Yaratilgan sana"), t.pick(u"Статус", u"Holat")};
}

class QuotesView final : public SlView {
public:
    QuotesView(ProviderContainer& container, ShoppingListRepository& repository, qint64 shopId, qint64 listId,
               QWidget* parent)
        : SlView(parent), container_(container), bloc_(repository, shopId, this), listId_(listId) {
        setObjectName(u"quotesView"_s);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(24, 20, 24, 20);
        outer->setSpacing(12);
        header_ = new SlPageHeader(this);
        refresh_ = iconButton(icons::refresh, u"refreshButton"_s, header_);
        header_->addTrailing(refresh_);
        outer->addWidget(header_);
        stack_ = new QStackedWidget(this);
        outer->addWidget(stack_, 1);

        auto* loading = new QWidget(stack_);
        (new QVBoxLayout(loading))->addWidget(new Spinner(36, 4, {}, loading), 0, Qt::AlignCenter);
        stack_->addWidget(loading);
        // Retry goes through the same load() as the refresh button; render() supplies the message
        // before this page is shown.
        error_ = new ErrorView(
            QString(), [this] { load(); }, stack_);
        stack_->addWidget(error_);
        empty_ = new EmptyState(icons::receipt, QString(), QString(), stack_);
        stack_->addWidget(empty_);

        auto* card = new CardFrame(stack_);
        QVBoxLayout* body = card->body();
        body->setContentsMargins(0, 0, 0, 0);
        body->setSpacing(0);
        QList<TableHeaderRow::Column> columns;
        // Takes the widths from the row delegate, so the heads line up with the cells below them.
        for (int i = 0; i < QuoteRowDelegate::columnFlex().size(); ++i)
            columns.push_back({QString(), QuoteRowDelegate::columnFlex()[i]});
        head_ =
            new TableHeaderRow(columns, {QuoteRowDelegate::sidePadding, 10, QuoteRowDelegate::sidePadding, 10}, card);
        // Sum, date and status stand to the right; recipient and item count, heads 0 and 1, keep
        // their default alignment.
        for (int i = 2; i < 5; ++i) head_->label(i)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        body->addWidget(head_);
        // Sits inside the table's card, so it is seen only during a reload with quotes on screen.
        // A first load has the spinner page instead.
        progress_ = new ProgressLine(3, card);
        body->addWidget(progress_);
        model_ = new QuotesListModel(this);
        list_ = rowListView(card, u"quotesList"_s);
        list_->setModel(model_);
        list_->setItemDelegate(new QuoteRowDelegate(list_));
        body->addWidget(list_, 1);
        stack_->addWidget(card);

        connect(refresh_, &QToolButton::clicked, this, [this] { load(); });
        connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { open(index.row()); });
        // Connected before load() below, so the first answer cannot slip by. The render() at the
        // end draws the state as it is until then.
        connect(&bloc_, &EventHolderBase::stateChanged, this, [this] { render(); });
        retranslate();
        load();
        render();
    }

private:
    // Indexes into stack_, in the order the constructor adds the pages; a page added there needs
    // its value at the same place here.
    enum Page { LoadingPage, ErrorPage, EmptyPage, TablePage };

    void retranslate() override {
        const SlText t;
        header_->setTitle(t.pick(u"Предложения", u"Narx takliflari"));
        refresh_->setToolTip(t.refresh());
        head_->setLabels(quoteHeads());
        empty_->setTitle(t.pick(u"Пока нет предложений", u"Hozircha takliflar yo'q"));
        list_->viewport()->update();
    }

    void load() { bloc_.add(LoadQuotes{listId_}); }

    // Quotes in hand decide before the status does, so the table stays up during a reload and also
    // after one that fails. Only an empty list lets the status choose between spinner, error and
    // empty state.
    void render() {
        const ShareState& s = bloc_.state();
        const bool busy = s.status == ShareStatus::loading;
        // The model is touched only when the quotes differ, so a change of status alone leaves the
        // rows as they are.
        if (s.quotes != shown_) {
            shown_ = s.quotes;
            model_->setQuotes(s.quotes);
        }
        progress_->setVisible(busy);
        if (!s.quotes.isEmpty()) {
            // For example, two quotes with status loading give the table with the progress line,
            // while no quotes with status loading give the spinner.
            stack_->setCurrentIndex(TablePage);
        } else if (busy || s.status == ShareStatus::initial) {
            stack_->setCurrentIndex(LoadingPage);
        } else if (s.status == ShareStatus::error) {
            error_->setMessage(s.message);
            stack_->setCurrentIndex(ErrorPage);
        } else {
            stack_->setCurrentIndex(EmptyPage);
        }
    }

    void open(int row) {
        // Keeps model_->quote(row) within the model's rows.
        if (row < 0 || row >= model_->rowCount()) return;
        // The location is built right here, so it holds the id of the clicked row even if the
        // quotes change while the detail page is open.
        spawn(openAndReload(ShoppingListRoutes::quoteDetail(listId_, model_->quote(row).id)), this);
    }

    // Taken by value, so the coroutine keeps its own copy of the location and does not depend on
    // the caller's string.
    QCoro::Task<void> openAndReload(QString location) {
        // The view may be destroyed while the coroutine waits for the detail page to close. After
        // the wait, members may be used only once self is known to be set.
        QPointer<QuotesView> self(this);
        // What the page returns is ignored: the list is reloaded however it was closed.
        ResultPromise closed = container_.read(navigatorProvider).pushForResult(location);
        (void)co_await closed;
        if (self) self->load();
    }

    ProviderContainer& container_;
    ShoppingListShareBloc bloc_;
    qint64 listId_;
    // The quotes last given to model_. Both start empty, so a first answer without quotes does not
    // touch the model.
    QList<Quote> shown_;
    SlPageHeader* header_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ErrorView* error_ = nullptr;
    EmptyState* empty_ = nullptr;
    TableHeaderRow* head_ = nullptr;
    ProgressLine* progress_ = nullptr;
    QuotesListModel* model_ = nullptr;
    QListView* list_ = nullptr;
};

}  // namespace

ShoppingListQuotesPage::ShoppingListQuotesPage(ProviderContainer& container, qint64 listId, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"shoppingListQuotesPage"_s);
    // The list id is copied into the callback, but the container is only referenced and must
    // outlive the page.
    ShoppingListScope::fill(
        this, container, [&container, listId](QWidget* parent, ShoppingListBlocs& blocs) -> QWidget* {
            return new QuotesView(container, ShoppingListScope::of(parent)->repository(), blocs.shopId, listId, parent);
        });
}

}  // namespace shoppinglist
