/*
 * Shows the supplier balances for one currency, with two totals, two balance rows and a button
 * that has them recalculated. The capabilities decide whether the page or the no-access notice is
 * on top, and the balances provider is subscribed to only once access is granted. After that,
 * every change goes through render(), which reads the provider and the recalculating_ flag and
 * sets all widgets from them. Recalculating and opening the feed are coroutines that hold the tab
 * by QPointer, as it can be destroyed while they wait.
 */
#include "features/statistics/presentation/stats_suppliers_tab.h"

#include "core/currency/widgets/currency_dropdown.h"
#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/statistics/presentation/stats_cards.h"
#include "features/statistics/presentation/stats_format.h"
#include "features/statistics/presentation/stats_panels.h"
#include "features/statistics/statistics_controller.h"
#include "features/statistics/statistics_texts.h"
#include "features/transactions_feed/transactions_feed_routes.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace stats {

namespace {
constexpr char16_t supplierDownLeftGlyph = 0xf1e5;  // south_west
constexpr char16_t supplierUpRightGlyph = 0xf1e1;   // north_east
}  // namespace

StatsSuppliersTab::StatsSuppliersTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"statsSuppliersTab"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);

    noAccess_ = new StatsNoAccess(QString(), stack_);
    // The order of adding fixes the stack's indexes: the notice is 0 and the scrolling page, added
    // at the end, is 1. renderAccess() and showsContent() use these numbers.
    stack_->addWidget(noAccess_);

    auto* scroll = new QScrollArea(stack_);
    scroll->setObjectName(u"statsSuppliersScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page_ = new QWidget(scroll);
    page_->setObjectName(u"statsSuppliersContent"_s);
    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(24, 16, 24, 8);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addStretch(1);
    // A choice is only written to the provider; the subscription made at the end of the
    // constructor sets the dropdown from it, so a currency changed elsewhere shows here as well.
    currency_ = new CurrencyDropdown(
        container_, container_.read(supplierCurrencyProvider),
        [this](const CurrencyInfo& currency) { container_.notifier(supplierCurrencyProvider).set(int(currency.id)); },
        std::nullopt, QString(), true, 140, page_);
    header->addWidget(currency_);
    refresh_ = iconButton(icons::refresh, u"statsSuppliersRefresh"_s, page_);
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(supplierBalancesProvider); });
    header->addWidget(refresh_);
    column->addLayout(header);
    column->addSpacing(12);

    error_ = new StatsErrorView(
        QString(), [this] { container_.invalidate(supplierBalancesProvider); }, false, page_);
    error_->setObjectName(u"statsSuppliersError"_s);
    column->addWidget(error_, 1);

    blocks_ = new QWidget(page_);
    blocks_->setObjectName(u"statsSuppliersBlocks"_s);
    auto* blockColumn = new QVBoxLayout(blocks_);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(0);
    auto* kpiRow = new QHBoxLayout;
    kpiRow->setSpacing(16);
    // The colour is passed as a function and not as a value, so it can be asked for again after a
    // theme change.
    kpis_[0] = new StatsKpiCard(supplierDownLeftGlyph, &AppColors::errorColor, blocks_);
    kpis_[1] = new StatsKpiCard(supplierUpRightGlyph, &AppColors::positive, blocks_);
    for (int i = 0; i < 2; ++i) {
        kpis_[i]->setObjectName(u"statsSupplierKpi%1"_s.arg(i));
        kpis_[i]->setOnTap([this] { spawn(openFeed(this), this); });
        kpiRow->addWidget(kpis_[i], 1);
    }
    blockColumn->addLayout(kpiRow);
    blockColumn->addSpacing(12);
    auto* rowLine = new QHBoxLayout;
    rowLine->setSpacing(12);
    rows_[0] = new StatsBalanceRow(&AppColors::errorColor, blocks_);
    rows_[1] = new StatsBalanceRow(&AppColors::positive, blocks_);
    for (int i = 0; i < 2; ++i) {
        rows_[i]->setObjectName(u"statsSupplierBalance%1"_s.arg(i));
        rowLine->addWidget(rows_[i], 1);
    }
    blockColumn->addLayout(rowLine);
    blockColumn->addSpacing(16);
    auto* buttonRow = new QHBoxLayout;
    recalculate_ = new AppButton(AppButton::Variant::Outlined, blocks_);
    recalculate_->setObjectName(u"statsRecalculate"_s);
    connect(recalculate_, &QPushButton::clicked, this, [this] { spawn(recalculate(this), this); });
    // The spinner takes the icon's place while the service works.
    spinner_ = new Spinner(16, 2, {}, recalculate_);
    spinner_->hide();
    buttonRow->addWidget(recalculate_);
    buttonRow->addStretch(1);
    blockColumn->addLayout(buttonRow);
    column->addWidget(blocks_);
    column->addStretch(1);
    scroll->setWidget(page_);
    stack_->addWidget(scroll);

    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { renderAccess(); });
    subscriptions_ += container_.listen(supplierCurrencyProvider, [this](int id) { currency_->setSelectedId(id); });
    // The order matters little for the data but fills in all texts first: access is not yet known,
    // so the render() inside retranslate() returns at once, and renderAccess() then picks the page
    // and does the first real one.
    retranslate();
    renderAccess();
}

StatsSuppliersTab::~StatsSuppliersTab() = default;

// Busy means a recalculation is running or the first balances are still loading. A reload with a
// value in hand does not count, so the old numbers stay without a loading state. Without access
// the answer is given before the provider is read.
bool StatsSuppliersTab::busy() const {
    if (recalculating_) return true;
    if (!allowed_) return false;
    const AsyncValue<std::optional<SupplierBalances>> loaded = container_.read(supplierBalancesProvider);
    return loaded.isLoading() && !loaded.hasValue();
}

bool StatsSuppliersTab::showsContent() const { return stack_->currentIndex() == 1; }

// Runs at the start and on each change of the capabilities. The allowed_ flag is set once and not
// cleared, so losing and regaining access switches the page but does not add a second
// subscription.
void StatsSuppliersTab::renderAccess() {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    const bool allowed = caps.isOwner || caps.permissions.viewStatistics;
    stack_->setCurrentIndex(allowed ? 1 : 0);
    if (allowed && !allowed_) {
        // The balances are asked for only once the right is known.
        allowed_ = true;
        data_ += container_.listen(supplierBalancesProvider, [this] { render(); });
    }
    render();
}

// Sets every widget from the current state, so it can be called at any time after construction and
// any number of times.
void StatsSuppliersTab::render() {
    if (!allowed_) return;
    const AsyncValue<std::optional<SupplierBalances>> loaded = container_.read(supplierBalancesProvider);
    // An error counts only when there is no value; a failed reload leaves the earlier balances on
    // screen.
    const bool failed = loaded.hasError() && !loaded.hasValue();
    error_->setVisible(failed);
    blocks_->setVisible(!failed);
    if (failed) error_->setError(loaded.error());
    const std::optional<SupplierBalances>* held = loaded.valueIf();
    const SupplierBalances* balances = held && *held ? &**held : nullptr;
    const bool isBusy = busy();
    const std::optional<QString> code = balances ? balances->currencyCode : std::nullopt;
    // With balances held, a missing total is shown as zero; without them the card gets no value at
    // all. The rows below differ: a missing amount there reads "—", also when the balances have
    // arrived.
    kpis_[0]->setValue(balances ? std::optional(statsMoney(code, balances->totalIncome.value_or(0))) : std::nullopt);
    kpis_[1]->setValue(balances ? std::optional(statsMoney(code, balances->totalExpense.value_or(0))) : std::nullopt);
    const auto rowValue = [&](const std::optional<double>& amount) {
        return balances && amount ? statsMoney(code, *amount) : u"—"_s;
    };
    rows_[0]->setValue(rowValue(balances ? balances->income : std::nullopt));
    rows_[1]->setValue(rowValue(balances ? balances->expense : std::nullopt));
    for (int i = 0; i < 2; ++i) {
        kpis_[i]->setLoading(isBusy);
        rows_[i]->setLoading(isBusy);
    }
    recalculate_->setEnabled(!isBusy);
    const auto& colors = AppTheme::colors();
    if (recalculating_) {
        // A transparent icon of the same size as the real one keeps the button's text in place and
        // leaves room for the spinner on top.
        QPixmap blank(18, 18);
        blank.fill(Qt::transparent);
        recalculate_->setIcon(QIcon(blank));
    } else {
        recalculate_->setIcon(glyphIcon(icons::refresh, isBusy ? colors.hint : colors.primary, 18));
    }
    recalculate_->setIconSize(QSize(18, 18));
    // Centres the spinner vertically: a hint of 40 and a diameter of 16 give 12 from the top. The
    // size hint is used because the button may not have been laid out yet.
    spinner_->move(14, (recalculate_->sizeHint().height() - spinner_->diameter()) / 2);
    spinner_->setVisible(recalculating_);
}

// Takes the tab as a QPointer by value, which the coroutine keeps across the wait. The flag is set
// before the first render() so that the button is disabled and a second call ends at once.
QCoro::Task<void> StatsSuppliersTab::recalculate(QPointer<StatsSuppliersTab> self) {
    if (!self || self->recalculating_) co_return;
    ProviderContainer& container = self->container_;
    self->recalculating_ = true;
    self->render();
    const std::optional<ApiFailure> failure = co_await recalculateSupplierBalances(container);
    // The tab may have been destroyed during the wait; nothing of it may be touched before this
    // check.
    if (!self) co_return;
    // Cleared before rendering, since busy() and the icon both depend on it, and on failure as
    // well as success, or the button would stay disabled.
    self->recalculating_ = false;
    self->render();
    if (failure)
        showError(self, failure->message);
    else
        showSuccess(self, StatsStrings::recalculated());
}

// Opens the feed limited to suppliers and the chosen currency and waits until it is closed. The
// balances are then loaded afresh, as transactions may have changed there.
QCoro::Task<void> StatsSuppliersTab::openFeed(QPointer<StatsSuppliersTab> self) {
    ProviderContainer& container = self->container_;
    const int currency = container.read(supplierCurrencyProvider);
    const ResultPromise closed =
        container.read(navigatorProvider)
            .pushForResult(feed::transactionsFeedLocation(currency, feed::FeedSource::supplier));
    co_await closed;
    // The tab can be gone by the time the feed closes, so it is checked again.
    if (self) self->container_.invalidate(supplierBalancesProvider);
}

// Sets every fixed text again. The closing render() is needed for the theme too, because the
// refresh icon is drawn with the colours of the moment.
void StatsSuppliersTab::retranslate() {
    refresh_->setToolTip(StatsStrings::refresh());
    kpis_[0]->setTitle(StatsStrings::income());
    kpis_[1]->setTitle(StatsStrings::expense());
    for (StatsKpiCard* card : kpis_) card->setToolTip(StatsStrings::openFeed());
    rows_[0]->setLabel(StatsStrings::incomingBalance());
    rows_[0]->setInfo(StatsStrings::supplierAdvanceInfo());
    rows_[1]->setLabel(StatsStrings::outgoingBalance());
    rows_[1]->setInfo(StatsStrings::supplierDebtInfo());
    recalculate_->setText(StatsStrings::recalculate());
    render();
}

void StatsSuppliersTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const QEvent::Type type = event->type();
    // A new style can change the button's size hint, and with it the spinner's position, so it
    // takes the same path as language and palette.
    if (type == QEvent::LanguageChange || type == QEvent::PaletteChange || type == QEvent::StyleChange) retranslate();
}

}  // namespace stats
