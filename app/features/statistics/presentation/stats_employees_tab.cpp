/*
 * Shows the employees' feed, the lock message or an empty area, depending on the user's rights and
 * the selected shop. Changes of the capabilities, the shop or its info all lead to render(), which
 * works out the feed's arguments and replaces the feed only when they differ from those held in
 * args_. The feed comes from a factory read from a provider, so no feed class is named here.
 */
#include "features/statistics/presentation/stats_employees_tab.h"

#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/statistics/presentation/stats_panels.h"
#include "features/statistics/statistics_texts.h"
#include "router/placeholder_page.h"

#include <QtCore/QEvent>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace stats {

// Shop 7 in currency 2 gives "employee-feed-7-2"; render() sets it as the feed's object name.
QString EmployeeFeedArgs::key() const {
    return u"employee-feed-"_s + QString::number(shopId) + u'-' + QString::number(currencyId);
}

const Provider<EmployeeFeedFactory> employeeFeedFactoryProvider([](Ref) { return EmployeeFeedFactory(); });

namespace {
// None when the info holds no value, when that value holds no shop, or when the shop has no
// currency id, so the caller has one case to fall back from.
std::optional<qint64> employeeInfoCurrency(const AsyncValue<std::optional<ShopInfo>>& info) {
    const std::optional<ShopInfo>* held = info.valueIf();
    return held && *held ? (*held)->currencyId : std::nullopt;
}
}  // namespace

StatsEmployeesTab::StatsEmployeesTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"statsEmployeesTab"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    noAccess_ = new StatsNoAccess(StatsStrings::employeeNoAccess(), stack_);
    stack_->addWidget(noAccess_);
    area_ = new QWidget(stack_);
    area_->setObjectName(u"statsEmployeesArea"_s);
    auto* areaColumn = new QVBoxLayout(area_);
    // The feed stands inside the same margins as the other tabs' content.
    areaColumn->setContentsMargins(24, 16, 24, 8);
    stack_->addWidget(area_);
    column->addWidget(stack_);

    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { render(); });
    subscriptions_ += container_.listen(selectedShopProvider, [this] { render(); });
    subscriptions_ += container_.listen(currentShopInfoProvider, [this] { render(); });
    // Last, because render() uses the stack and the area built above.
    render();
}

StatsEmployeesTab::~StatsEmployeesTab() = default;

bool StatsEmployeesTab::showsNoAccess() const { return stack_->currentWidget() == noAccess_; }

void StatsEmployeesTab::render() {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    const bool allowed = caps.isOwner || caps.permissions.viewEmployees;
    stack_->setCurrentWidget(allowed ? static_cast<QWidget*>(area_) : noAccess_);
    const std::optional<UserShop> shop = container_.read(selectedShopProvider);
    std::optional<EmployeeFeedArgs> args;
    if (allowed && shop) {
        const std::optional<qint64> currency = employeeInfoCurrency(container_.read(currentShopInfoProvider));
        const std::optional<qint64> shopCurrency = shop->currency ? std::optional(shop->currency->id) : std::nullopt;
        // The shop info's currency wins, then the selected shop's own, then id 1. With no info and
        // a shop currency of 3 the feed opens in 3; if the info then brings 2, the arguments
        // differ and a new feed is made.
        args = EmployeeFeedArgs{shop->id, currency.value_or(shopCurrency.value_or(1))};
    }
    // Equal arguments keep the feed as it stands, so an unrelated change of capabilities or shop
    // info does not rebuild it.
    if (args == args_) return;
    args_ = args;
    // The pointer is cleared as well, since without arguments nothing replaces it and feed() must
    // then return null.
    delete feed_;
    feed_ = nullptr;
    const EmployeeFeedFactory factory = container_.read(employeeFeedFactoryProvider);
    if (args) {
        // Until the feed's view is bound, its stand-in says it is coming.
        feed_ = factory ? factory(container_, *args, area_)
                        : new PlaceholderPage(u"TransactionsFeedView"_s, u"/transactions-feed"_s, area_);
        feed_->setObjectName(args->key());
        area_->layout()->addWidget(feed_);
    }
}

void StatsEmployeesTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        noAccess_->setTexts(StatsStrings::noPermission(), StatsStrings::employeeNoAccess());
}

}  // namespace stats
