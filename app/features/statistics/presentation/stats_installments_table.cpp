/*
 * Builds the list of clients who still owe on instalments and redraws it whole from
 * installmentClientsProvider. render() is the single drawing path: the constructor, the provider
 * subscription, a language change and a chip click all go through it. Page turns and chip clicks
 * do not alter the rows themselves; they change installmentQueryProvider through its notifier, and
 * the table follows once the clients provider reports.
 */
#include "features/statistics/presentation/stats_installments_table.h"

#include "core/state/container.h"
#include "features/statistics/presentation/stats_list_frame.h"
#include "features/statistics/presentation/stats_list_summary.h"
#include "features/statistics/presentation/stats_rows_model.h"
#include "features/statistics/statistics_controller.h"
#include "features/statistics/statistics_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/layouts.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace stats {

StatsInstallmentsTable::StatsInstallmentsTable(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"statsInstallmentsTable"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    summary_ = new StatsListSummary(container_, 3, this);
    column->addWidget(summary_);
    chips_ = new QWidget(this);
    chips_->setObjectName(u"statsInstallmentCurrencies"_s);
    auto* flow = new FlowLayout(chips_, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    chips_->hide();
    column->addWidget(chips_);
    frame_ = new StatsListFrame(
        container_,
        {{&StatsListText::colClient, 4},
         {&StatsListText::colPhone, 3},
         {&StatsListText::colInstallment, 3},
         {&StatsListText::colNextPayment, 2},
         {&StatsListText::colBalance, 3}},
        [this] { container_.invalidate(installmentClientsProvider); },
        [this](int page) { container_.notifier(installmentQueryProvider).setPage(page); }, this);
    column->addWidget(frame_, 1);
    // chips_ and frame_ have to exist by now, because render() uses both without a check. The
    // direct call after it draws whatever the provider already holds.
    subscriptions_ += container_.listen(installmentClientsProvider, [this] { render(); });
    render();
}

QList<AppButton*> StatsInstallmentsTable::chipButtons() const {
    QList<AppButton*> out;
    for (int i = 0; i < chips_->layout()->count(); ++i)
        if (auto* b = qobject_cast<AppButton*>(chips_->layout()->itemAt(i)->widget())) out << b;
    return out;
}

void StatsInstallmentsTable::render() {
    const AsyncValue<InstallmentClientsState> loaded = container_.read(installmentClientsProvider);
    const InstallmentClientsState* state = loaded.valueIf();
    const ShopInstallmentClientsPage* page = state && state->page ? &*state->page : nullptr;

    // A chip per currency, in the page's order, only when there is a choice.
    QList<std::pair<int, QString>> chips;
    // A currency whose code is absent or empty is labelled by its number, so id 9 without a code
    // reads "9".
    if (page && page->currencies.size() >= 2)
        for (const ShopInstallmentCurrency& c : page->currencies)
            chips.push_back({c.currencyId, c.currencyCode && !c.currencyCode->isEmpty()
                                               ? *c.currencyCode
                                               : QString::number(c.currencyId)});
    // An unchanged list keeps the existing buttons, and with them the keyboard focus, when only
    // the rows or the page differ.
    if (chips != chipsShown_) {
        chipsShown_ = chips;
        // Comes before clearLayout because chipButtons() finds the buttons through the layout.
        for (AppButton* old : chipButtons()) old->hide();
        clearLayout(chips_->layout());
        for (const auto& [id, label] : chips) {
            auto* chip = new AppButton(label, AppButton::Variant::Chip, chips_);
            chip->setObjectName(u"statsCurrency_"_s + QString::number(id));
            chip->setCheckable(true);
            // Qt toggles a checkable button before it emits clicked, so render() first sets the
            // checks back to the currency of the page on show, and only then is the query changed.
            connect(chip, &QPushButton::clicked, this, [this, id = id] {
                render();  // the selection follows the page, not the click
                container_.notifier(installmentQueryProvider).setCurrency(id);
            });
            chips_->layout()->addWidget(chip);
        }
    }
    // Chips are matched by object name: currency 2 checks "statsCurrency_2". Without a page, or
    // without a currency on it, every chip is unchecked.
    for (AppButton* chip : chipButtons())
        chip->setChecked(page && page->currencyId &&
                         chip->objectName() == u"statsCurrency_"_s + QString::number(*page->currencyId));
    chips_->setVisible(!chips.isEmpty());

    // Without a page the empty list clears the model, so rows of an earlier answer do not linger.
    QList<StatsListRow> rows;
    if (page)
        for (const ShopInstallmentClient& c : page->clients) rows << installmentRow(c, page->currencyCode);
    frame_->model()->setRows(rows);
    frame_->present(loaded, !rows.isEmpty(), StatsStrings::installmentEmpty(),
                    page ? std::optional(page->paginator) : std::nullopt);
}

void StatsInstallmentsTable::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

}  // namespace stats
