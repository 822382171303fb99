#pragma once
// The filter's payment group as three segments: all, cash, other. Choosing the group already
// in force changes nothing.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

class AppButton;
class ProviderContainer;

class KassaPaymentGroupSelector : public QWidget {
    Q_OBJECT
public:
    explicit KassaPaymentGroupSelector(ProviderContainer& container, QWidget* parent = nullptr);
    ~KassaPaymentGroupSelector() override;

    // All, cash, other.
    const QList<AppButton*>& segments() const { return segments_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void choose(int segment);
    void render();
    void retranslate();

    ProviderContainer& container_;
    QList<AppButton*> segments_;
    Subscriptions subscriptions_;
};
