/*
 * Binds a currency dropdown to the statistics currency in both directions: a pick is written to
 * the provider, and a change of the provider moves the dropdown's selection.
 */
#include "features/statistics/presentation/stats_currency_selector.h"

#include "core/currency/widgets/currency_dropdown.h"
#include "core/state/container.h"
#include "features/statistics/statistics_controller.h"

#include <QtWidgets/QHBoxLayout>

using namespace Qt::StringLiterals;

namespace stats {

StatsCurrencySelector::StatsCurrencySelector(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"statsCurrencySelector"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    dropdown_ = new CurrencyDropdown(
        container_, container_.read(statsCurrencyProvider),
        [this](const CurrencyInfo& currency) { container_.notifier(statsCurrencyProvider).set(int(currency.id)); },
        std::nullopt, QString(), true, 140, this);
    row->addWidget(dropdown_);
    // The read in the constructor covers only the starting value; this keeps the selection in step
    // with later changes.
    subscriptions_ += container_.listen(statsCurrencyProvider, [this](int id) { dropdown_->setSelectedId(id); });
}

}  // namespace stats
