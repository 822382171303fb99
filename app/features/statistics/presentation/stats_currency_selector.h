#pragma once
// The statistics' currency: the shop's currencies with the statistics currency chosen; a choice
// becomes the statistics currency, which every statistics loader watches.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

class CurrencyDropdown;
class ProviderContainer;

namespace stats {

class StatsCurrencySelector : public QWidget {
    Q_OBJECT
public:
    explicit StatsCurrencySelector(ProviderContainer& container, QWidget* parent = nullptr);
    CurrencyDropdown* dropdown() const { return dropdown_; }

private:
    ProviderContainer& container_;
    CurrencyDropdown* dropdown_ = nullptr;
    Subscriptions subscriptions_;
};

}  // namespace stats
