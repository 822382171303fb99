/*
 * Shows the product statistics behind a permission check and keeps the toolbar in step with the
 * shared query. View buttons, period, currency and filters never change the page directly: they
 * write to the query's notifier, and the listener set up in build() calls render(), which reads
 * the query back into the controls, remakes the chips and swaps the view if its kind changed.
 * renderAccess() chooses between the lock at stack index 0 and the page at index 1, and build()
 * adds that page the first time the right is there.
 */
#include "features/statistics/presentation/stats_products_tab.h"

#include "core/currency/widgets/currency_dropdown.h"
#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/statistics/presentation/stats_filter_search.h"
#include "features/statistics/presentation/stats_kirim_view.h"
#include "features/statistics/presentation/stats_panels.h"
#include "features/statistics/presentation/stats_period_button.h"
#include "features/statistics/presentation/stats_sales_view.h"
#include "features/statistics/presentation/stats_stock_view.h"
#include "features/statistics/statistics_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace stats {

StatsProductsTab::StatsProductsTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"statsProductsTab"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);
    // Added before anything else so that the lock takes index 0, which renderAccess() relies on.
    noAccess_ = new StatsNoAccess(StatsStrings::productNoAccess(), stack_);
    stack_->addWidget(noAccess_);
    // The listener covers later changes of the rights, and the call after it covers the present
    // ones.
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { renderAccess(); });
    renderAccess();
}

StatsProductsTab::~StatsProductsTab() = default;

// page_ stays set when the right is taken away after a build, so the index has to be checked as
// well.
bool StatsProductsTab::showsContent() const { return page_ && stack_->currentIndex() == 1; }

// An owner passes without the separate permission. When the right is lost later, the page is only
// covered by the lock: its view and its query listener stay alive, and a regained right shows them
// again without a second build.
void StatsProductsTab::renderAccess() {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    const bool allowed = caps.isOwner || caps.permissions.viewProductStatistics;
    // The views and their loaders exist only once the right is known.
    if (allowed && !built_) build();
    // Comes after build(), since index 1 does not exist until the scroll area has been added.
    stack_->setCurrentIndex(allowed ? 1 : 0);
}

// Runs once. Every widget that render() and retranslate() reach through a member must exist before
// the listener and the two calls at the end.
void StatsProductsTab::build() {
    built_ = true;
    auto* scroll = new QScrollArea(stack_);
    scroll->setObjectName(u"statsProductsScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page_ = new QWidget(scroll);
    page_->setObjectName(u"statsProductsContent"_s);
    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(24, 16, 24, 8);
    column->setSpacing(12);

    const ProductStatsQuery query = container_.read(productStatsQueryProvider);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(8);
    // The three views as one segmented choice.
    auto* segments = new QWidget(page_);
    segments->setObjectName(u"statsViewChoice"_s);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(4);
    auto* views = new QButtonGroup(segments);
    views->setExclusive(true);
    // The position is the enum's value: presses cast i to ProductStatsView and viewButton()
    // indexes by int(view). The texts and glyphs in retranslate() follow the same order, so a new
    // or moved view must change all of them together.
    const char* names[] = {"statsViewSales", "statsViewStock", "statsViewKirim"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new AppButton(AppButton::Variant::Chip, segments);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        views->addButton(button, i);
        viewButtons_[i] = button;
        segmentRow->addWidget(button);
        // Uses clicked, which setChecked() does not emit, so render() can set the checked state
        // without writing to the query again.
        connect(button, &QPushButton::clicked, this,
                [this, i] { container_.notifier(productStatsQueryProvider).setView(ProductStatsView(i)); });
    }
    toolbar->addWidget(segments);
    toolbar->addSpacing(8);
    period_ = new StatsPeriodButton(
        container_,
        [this](QDate start, std::optional<QDate> end) {
            container_.notifier(productStatsQueryProvider).setRange(start, end);
        },
        page_);
    toolbar->addWidget(period_);
    currency_ = new CurrencyDropdown(
        container_, query.currencyId,
        [this](const CurrencyInfo& currency) {
            container_.notifier(productStatsQueryProvider).setCurrency(int(currency.id));
        },
        std::nullopt, QString(), true, 140, page_);
    toolbar->addWidget(currency_);
    refresh_ = iconButton(icons::refresh, u"statsProductsRefresh"_s, page_);
    connect(refresh_, &QToolButton::clicked, this, [this] { refreshProductStatistics(container_); });
    toolbar->addWidget(refresh_);
    toolbar->addStretch(1);
    column->addLayout(toolbar);

    filters_ = new QHBoxLayout;
    filters_->setSpacing(8);
    column->addLayout(filters_);

    viewHost_ = new QVBoxLayout;
    viewHost_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(viewHost_, 1);
    column->addStretch(0);
    scroll->setWidget(page_);
    stack_->addWidget(scroll);

    data_ += container_.listen(productStatsQueryProvider, [this] { render(); });
    // Sets the button texts and icons, which render() leaves alone. The render() after it finds
    // shownView_ empty and therefore creates the first view.
    retranslate();
    render();
}

void StatsProductsTab::render() {
    if (!page_) return;
    const ProductStatsQuery query = container_.read(productStatsQueryProvider);
    // An exclusive group ignores setChecked(false) on its checked button. The old choice goes out
    // when the new one is checked, so the result does not depend on the loop's order.
    for (int i = 0; i < 3; ++i) viewButtons_[i]->setChecked(ProductStatsView(i) == query.view);
    // The stock is shown for the present moment.
    period_->setVisible(query.view != ProductStatsView::stock);
    // Done even while the button is hidden for the stock, so that it is up to date when another
    // view brings it back.
    period_->setPeriod(query.start, query.end);
    currency_->setSelectedId(query.currencyId);
    renderFilters(query);
    // A change of period, currency or filter stops here and keeps the present view object with its
    // state; only a different kind of view replaces it.
    if (shownView_ == query.view) return;
    shownView_ = query.view;
    // Null on the first run, which delete accepts. A deleted widget leaves its layout by itself,
    // so viewHost_ holds just the new view afterwards.
    delete view_;
    switch (query.view) {
    case ProductStatsView::stock: view_ = new StockView(container_, page_); break;
    case ProductStatsView::sales: view_ = new SalesView(container_, page_); break;
    case ProductStatsView::kirim: view_ = new KirimView(container_, page_); break;
    }
    viewHost_->addWidget(view_);
}

// chips_ and chipClears_ are filled in step, so the same index means the same filter in both: 0
// supplier, 1 product and, in the sales view, 2 client.
void StatsProductsTab::renderFilters(const ProductStatsQuery& query) {
    // Built afresh from the query each time: a new supplier or view gives new chips.
    // A chip's own press may have led here: it goes once its signal is done.
    for (AppButton* b : chips_) {
        // deleteLater() waits for the event loop; without hiding, old and new chips would be on
        // the page together until then.
        b->hide();
        b->deleteLater();
    }
    for (QToolButton* b : chipClears_) {
        b->hide();
        b->deleteLater();
    }
    // The old pointers are dropped before their widgets die. takeAt() hands over layout items, not
    // widgets, so the loop frees the items and the trailing stretch, while the buttons are left to
    // deleteLater().
    chips_.clear();
    chipClears_.clear();
    while (QLayoutItem* item = filters_->takeAt(0)) delete item;
    struct Chip {
        QString label;
        QString empty;
        char16_t glyph;
        std::optional<ProductFilterOption> value;
        ProductFilterKind kind;
    };
    QList<Chip> chips{{StatsStrings::supplierFilter(), StatsStrings::allSuppliers(), icons::localShipping,
                       query.supplier, ProductFilterKind::supplier},
                      {StatsStrings::productFilter(), StatsStrings::allProducts(), icons::inventory, query.product,
                       ProductFilterKind::product}};
    if (query.view == ProductStatsView::sales)
        chips << Chip{l10n::tr(u"Клиент", u"Mijoz"), StatsStrings::allClients(), icons::person, query.client,
                      ProductFilterKind::client};
    const QColor icon = AppTheme::colors().secondaryText;
    for (const Chip& chip : chips) {
        auto* button = new AppButton(AppButton::Variant::Chip, page_);
        button->setObjectName(u"statsFilterChip"_s);
        button->setCursor(Qt::PointingHandCursor);
        button->setCheckable(true);
        button->setChecked(chip.value.has_value());
        const QString full = chip.label + u": "_s + (chip.value ? chip.value->name : chip.empty);
        // Long names are cut at 260 pixels; the tooltip keeps the whole text.
        button->setText(button->fontMetrics().elidedText(full, Qt::ElideRight, 260));
        button->setToolTip(full);
        button->setIcon(glyphIcon(chip.glyph, icon, 18));
        // Copied out because the lambdas outlive the local list of chips.
        const ProductFilterKind kind = chip.kind;
        const QString title = chip.label;
        // The press opens the search and leaves the chip's checked look to the query.
        connect(button, &QPushButton::clicked, this, [this, button, kind, title] {
            // A checkable button has already flipped itself when clicked arrives. Flipping it back
            // means a search closed without a choice leaves the chip as it was: a set chip goes
            // from checked to unchecked and here to checked again.
            button->setChecked(!button->isChecked());
            spawn(pickFilter(this, kind, title), this);
        });
        filters_->addWidget(button);
        chips_ << button;
        auto* clear = iconButton(icons::close, u"statsFilterClear"_s, page_);
        clear->setVisible(chip.value.has_value());
        connect(clear, &QToolButton::clicked, this, [this, kind] { applyFilter(kind, std::nullopt); });
        filters_->addWidget(clear);
        chipClears_ << clear;
    }
    filters_->addStretch(1);
}

// The search can stay open longer than the tab lives, so the tab is held as a QPointer and tested
// again after the await.
QCoro::Task<void> StatsProductsTab::pickFilter(QPointer<StatsProductsTab> self, ProductFilterKind kind, QString title) {
    if (!self) co_return;
    // Taken before the await so that the search callback does not reach through the tab. The
    // container itself must outlive the search.
    ProviderContainer& container = self->container_;
    Clock& clock = container.read(clockProvider);
    const std::optional<ProductFilterOption> chosen = co_await pickFilterOption(
        self, clock, title,
        [&container, kind](QString text) { return searchProductFilterOptions(container, text, kind); },
        kind == ProductFilterKind::supplier  ? icons::localShipping
        : kind == ProductFilterKind::product ? icons::inventory
                                             : icons::person);
    // Either the tab is gone or the search was closed without a choice; the query stays as it is
    // in both cases.
    if (!self || !chosen) co_return;
    self->applyFilter(kind, chosen);
}

// Serves both ways of changing a filter: a chosen option from the search, or nullopt from a clear
// mark. The chips are not touched here, as the query's listener redraws them.
void StatsProductsTab::applyFilter(ProductFilterKind kind, std::optional<ProductFilterOption> option) {
    ProductStatsQueryController& query = container_.notifier(productStatsQueryProvider);
    switch (kind) {
    case ProductFilterKind::supplier: query.setSupplier(std::move(option)); break;
    case ProductFilterKind::product: query.setProduct(std::move(option)); break;
    case ProductFilterKind::client: query.setClient(std::move(option)); break;
    }
}

void StatsProductsTab::retranslate() {
    if (!page_) return;
    const QString texts[] = {StatsStrings::viewSales(), StatsStrings::viewStock(), StatsStrings::viewKirim()};
    const char16_t glyphs[] = {icons::pointOfSale, icons::inventory, icons::localShipping};
    const QColor icon = AppTheme::colors().secondaryText;
    for (int i = 0; i < 3; ++i) {
        viewButtons_[i]->setText(texts[i]);
        viewButtons_[i]->setIcon(glyphIcon(glyphs[i], icon, 18));
    }
    refresh_->setToolTip(StatsStrings::refresh());
    // The chips carry translated words and icons drawn in the theme's colour, so they have to be
    // made again too.
    renderFilters(container_.read(productStatsQueryProvider));
}

void StatsProductsTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const QEvent::Type type = event->type();
    // Palette and style changes count as well, because the glyph icons are drawn in a fixed
    // colour. Any of these events may come before build(), when retranslate() returns at once.
    if (type == QEvent::LanguageChange || type == QEvent::PaletteChange || type == QEvent::StyleChange) retranslate();
}

}  // namespace stats
