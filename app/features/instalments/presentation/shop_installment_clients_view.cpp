/*
 * Ties the query and the loaded page to the chips, the table and the pager. Chips and pager only
 * write to the query; listeners on the query and on the page then call render(), which reads both
 * afresh and passes them on to the widgets. So what is on screen follows from those two states,
 * and a new control should change the query rather than the widgets.
 */
#include "features/instalments/presentation/shop_installment_clients_view.h"

#include "core/state/container.h"
#include "features/instalments/instalments_controller.h"
#include "features/instalments/presentation/instalment_table.h"
#include "features/instalments/presentation/instalment_texts.h"
#include "features/instalments/presentation/shop_installment_client_row_delegate.h"
#include "features/instalments/presentation/shop_installment_clients_list_model.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/row_list_view.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

ShopInstallmentClientsView::ShopInstallmentClientsView(ProviderContainer& container, OpenClient openClient,
                                                       QWidget* parent)
    : QWidget(parent), container_(container), openClient_(std::move(openClient)) {
    setObjectName(u"shopInstallmentClientsView"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    chipBox_ = new QWidget(this);
    chipBox_->setObjectName(u"currencyChips"_s);
    auto* flow = new FlowLayout(chipBox_, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chipBox_);

    auto* header = new ShopInstallmentClientsHeader(this);
    table_ = instalmentsTableCard(
        this, header, u"shopClientsList"_s, [this] { container_.invalidate(shopInstallmentClientsProvider); },
        [this](int page) { container_.notifier(shopInstallmentClientsQueryProvider).setPage(page); }, true);
    model_ = new ShopInstallmentClientsListModel(table_.list);
    table_.list->setModel(model_);
    table_.list->setItemDelegate(new ShopInstallmentClientRowDelegate(table_.list, model_));
    table_.list->installEventFilter(this);
    // These margins repeat the ones the head is built with; if they differ, the titles leave their
    // columns.
    keepHeaderOverRows(header, table_.list, {shopclientstable::sidePadding, 10, shopclientstable::sidePadding, 10});
    connect(table_.list, &QListView::clicked, this, [this](const QModelIndex& index) { openRow(index.row()); });
    column->addWidget(table_.card, 1);

    // Listening starts only after the widgets exist, because render() uses the table, the model
    // and the chip box.
    subscriptions_ += container_.listen(shopInstallmentClientsQueryProvider, [this] { render(); });
    subscriptions_ += container_.listen(shopInstallmentClientsProvider, [this] { render(); });
    table_.empty->setText(instalmenttexts::empty());
    render();
}

ShopInstallmentClientsView::~ShopInstallmentClientsView() = default;

void ShopInstallmentClientsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // render() leaves the empty text alone, so it is renewed here; the chip texts are renewed
        // by render().
        table_.empty->setText(instalmenttexts::empty());
        render();
    }
}

bool ShopInstallmentClientsView::eventFilter(QObject* watched, QEvent* event) {
    // A negative row means the event was not Enter on a current row, and it takes its normal way.
    // Returning true keeps the list from handling the key as well.
    if (const int row = enterOnCurrentRow(table_.list, watched, event); row >= 0) {
        openRow(row);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ShopInstallmentClientsView::openRow(int row) {
    // The method is public, so the row is checked against the current page, and an empty
    // std::function would throw when called.
    if (row < 0 || row >= model_->rowCount() || !openClient_) return;
    // The action may switch the page's view: it gets a copy, not a row of the model.
    const ShopInstallmentClient client = model_->at(row);
    openClient_(client);
}

void ShopInstallmentClientsView::render() {
    const ShopInstallmentClientsQueryState query = container_.read(shopInstallmentClientsQueryProvider);
    const AsyncValue<ShopInstallmentClientsPage> value = container_.read(shopInstallmentClientsProvider);
    // The unary plus turns the lambda into a function pointer; without it the template could not
    // deduce T from this argument. The page comes out of value, which therefore stays a local for
    // as long as the page is used.
    const ShopInstallmentClientsPage* page = table_.show(
        value, +[](const ShopInstallmentClientsPage& p) { return p.clients.isEmpty(); });
    // With nothing loaded the model is emptied, so no rows of an earlier query remain behind the
    // spinner or the error.
    model_->setPage(page ? page->clients : QList<ShopInstallmentClient>(), page ? page->currencyCode : std::nullopt);
    renderChips(page, query.currencyId);
    if (page)
        table_.showPager(Paginator{query.page, page->paginator.lastPage, 0, 0});
    else
        table_.hidePager();
}

void ShopInstallmentClientsView::renderChips(const ShopInstallmentClientsPage* page,
                                             std::optional<qint64> queryCurrency) {
    const QList<ShopInstallmentCurrency> currencies = page ? page->currencies : QList<ShopInstallmentCurrency>();
    if (currencies != chipCurrencies_ || chips_.size() != currencies.size()) {
        // A click on a chip can lead here through render(), so the chip may still be sending its
        // signal; deleteLater() lets that finish first.
        for (AppButton* chip : std::as_const(chips_)) chip->deleteLater();
        chips_.clear();
        chipCurrencies_ = currencies;
        for (const ShopInstallmentCurrency& c : currencies) {
            auto* chip = new AppButton(QString(), AppButton::Variant::Chip, chipBox_);
            chip->setObjectName(u"currencyChip_"_s + QString::number(c.currencyId));
            chip->setCheckable(true);
            // The handler outlives the loop, so it captures the id by value and not the reference
            // c.
            const qint64 id = c.currencyId;
            connect(chip, &QPushButton::clicked, this, [this, id] {
                container_.notifier(shopInstallmentClientsQueryProvider).setCurrency(id);
                // A checkable button flips itself when clicked. Rendering again sets the checks
                // from the query, so a second click on the selected chip does not leave it off.
                render();
            });
            chipBox_->layout()->addWidget(chip);
            chips_ << chip;
        }
    }
    // Until a chip is chosen the service picks the currency, and its chip is the selected one.
    const std::optional<qint64> selected = queryCurrency ? queryCurrency : (page ? page->currencyId : std::nullopt);
    // Texts and checks are set on each render, also for chips that were kept. With no currency
    // selected the comparison is false for each chip.
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        const ShopInstallmentCurrency& c = chipCurrencies_[i];
        chips_[i]->setText(format::formatMoney(c.totalRemaining, c.currencyCode.value_or(QString())) + u" · "_s +
                           QString::number(c.clientsCount));
        chips_[i]->setChecked(selected == c.currencyId);
    }
    // Without a page or without currencies the row is hidden, and the layout gives up its space.
    chipBox_->setVisible(!chips_.isEmpty());
}
