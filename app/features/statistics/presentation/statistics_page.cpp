/*
 * Builds the statistics page: a title and tab bar above a stack that shows either a spinner or the
 * chosen tab's content. A change in the capabilities runs renderLoading, which sets ready_ once
 * and then calls buildTab; a tab change stores the index and calls buildTab as well. buildTab
 * returns early before ready_ and when the tab is already built, so both paths can call it freely.
 * Texts and icons come from retranslate, at construction and again when the language, palette or
 * style changes.
 */
#include "features/statistics/presentation/statistics_page.h"

#include "core/desktop/freed_memory.h"
#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "features/statistics/presentation/stats_clients_tab.h"
#include "features/statistics/presentation/stats_employees_tab.h"
#include "features/statistics/presentation/stats_panels.h"
#include "features/statistics/presentation/stats_products_tab.h"
#include "features/statistics/presentation/stats_suppliers_tab.h"
#include "features/statistics/statistics_routes.h"
#include "features/statistics/statistics_texts.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/page_tab_bar.h"
#include "shared/widgets/spinner.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace stats {

namespace {
constexpr char16_t statsPeopleGlyph = 0xe7ef;  // group
constexpr char16_t statsBadgeGlyph = 0xea67;   // badge

}  // namespace

int StatisticsPage::storedTab(ProviderContainer& container) {
    const LocalStorage& store = container.read(localStorageProvider);
    if (!store.isInitialized()) return 0;
    // The clamp turns a stored 7 into 3 and a stored -2 into 0, so the tab bar is handed an index
    // it has.
    return std::clamp(store.read<int>(QStringView(statisticsTabKey).toString()).value_or(0), 0, 3);
}

StatisticsPage::StatisticsPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"statisticsPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 16, 24, 0);
    header->setSpacing(24);
    title_ = plainLabel(u"largeTitle"_s, this);
    header->addWidget(title_, 0, Qt::AlignVCenter);
    tabs_ = new PageTabBar(u"statisticsTabs"_s, this);
    // The tabs start blank; retranslate() gives them their texts and icons before the constructor
    // ends.
    for (int i = 0; i < 4; ++i) tabs_->addTab(QString());
    // Set before currentChanged is connected, so restoring the tab neither writes it back to the
    // store nor builds content too early.
    tabs_->setCurrentIndex(storedTab(container_));
    header->addWidget(tabs_, 1, Qt::AlignBottom);
    column->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(u"divider"_s);
    column->addWidget(divider);

    stack_ = new QStackedWidget(this);
    loading_ = new QWidget(stack_);
    loading_->setObjectName(u"statisticsLoading"_s);
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addWidget(new Spinner(36, 4, {}, loading_), 0, Qt::AlignCenter);
    stack_->addWidget(loading_);
    // This container stays for the page's whole life; buildTab swaps only the widget inside its
    // layout, so the stack keeps its two pages.
    area_ = new QWidget(stack_);
    areaLayout_ = new QVBoxLayout(area_);
    areaLayout_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(area_);
    column->addWidget(stack_, 1);

    // A tab bar's change has settled when it is reported: there is no animation to wait for.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        // QTabBar uses -1 for no current tab, which must be neither stored nor built.
        if (index < 0) return;
        spawn(container_.read(localStorageProvider).write(QStringView(statisticsTabKey).toString(), index), this);
        buildTab();
    });
    subscriptions_ += container_.listen(capabilitiesProvider, [this] { renderLoading(); });
    retranslate();
    // Called once by hand, so that rights already held show the tab without waiting for a change.
    renderLoading();
}

// Its lists may have held many thousand rows.
StatisticsPage::~StatisticsPage() { freedmemory::releaseSoon(); }

int StatisticsPage::currentTab() const { return tabs_->currentIndex(); }

// Goes through the tab bar, so a real change is stored and built just as a click would be; the
// index already current emits nothing.
void StatisticsPage::setCurrentTab(int tab) { tabs_->setCurrentIndex(tab); }

bool StatisticsPage::showsSpinner() const { return stack_->currentWidget() == loading_; }

void StatisticsPage::renderLoading() {
    if (!ready_) {
        // An error ends the spinner too, or a failed load of the rights would leave it turning.
        // ready_ is not set back to false afterwards.
        const AsyncValue<Capabilities> caps = container_.read(capabilitiesProvider);
        // A reload of rights already held keeps the tab shown.
        ready_ = caps.hasValue() || caps.hasError();
    }
    stack_->setCurrentWidget(ready_ ? area_ : loading_);
    if (ready_) buildTab();
}

void StatisticsPage::buildTab() {
    if (!ready_) return;
    const int tab = tabs_->currentIndex();
    // renderLoading comes here on each change of the rights; without this test the shown tab would
    // be deleted and rebuilt, losing its state. builtTab_ starts at -1, so the first call passes.
    if (tab == builtTab_) return;
    builtTab_ = tab;
    // Deleting the widget also takes it out of areaLayout_; on the first build content_ is null
    // and the delete does nothing.
    delete content_;
    switch (tab) {
    case clients: content_ = new StatsClientsTab(container_, area_); break;
    case suppliers: content_ = new StatsSuppliersTab(container_, area_); break;
    case products: content_ = new StatsProductsTab(container_, area_); break;
    default: content_ = new StatsEmployeesTab(container_, area_); break;
    }
    areaLayout_->addWidget(content_);
}

void StatisticsPage::retranslate() {
    // The colour is drawn into the icons, so a new palette needs them made again, not just
    // repainted.
    const QColor icon = AppTheme::colors().secondaryText;
    title_->setText(StatsChartText::statistics());
    // Texts and glyphs follow the order of the Tab enum, by which buildTab picks the content.
    const QString texts[] = {StatsStrings::tabClients(), StatsStrings::tabSuppliers(), StatsStrings::tabProducts(),
                             StatsStrings::tabEmployees()};
    const char16_t glyphs[] = {statsPeopleGlyph, icons::localShipping, icons::inventory, statsBadgeGlyph};
    for (int i = 0; i < 4; ++i) {
        tabs_->setTabText(i, texts[i]);
        tabs_->setTabIcon(i, glyphIcon(glyphs[i], icon, 18));
    }
}

void StatisticsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::LanguageChange || type == QEvent::PaletteChange || type == QEvent::StyleChange) retranslate();
}

}  // namespace stats
