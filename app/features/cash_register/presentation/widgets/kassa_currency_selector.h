#pragma once
// The drop-down of the filter's currency, over the service's currencies; absent while there are
// none. A change made elsewhere shows at once.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

class ProviderContainer;
class QComboBox;
class QLabel;

class KassaCurrencySelector : public QWidget {
    Q_OBJECT
public:
    explicit KassaCurrencySelector(ProviderContainer& container, QWidget* parent = nullptr);
    ~KassaCurrencySelector() override;

    QComboBox* combo() const { return combo_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void retranslate();

    ProviderContainer& container_;
    QLabel* caption_ = nullptr;
    QComboBox* combo_ = nullptr;
    bool rendering_ = false;
    Subscriptions subscriptions_;
};
