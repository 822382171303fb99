#pragma once
// A bar with the number of transaction confirmations waiting for the user; nothing while none
// wait. A click opens the confirmations.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

class ProviderContainer;
class QLabel;

class PendingConfirmationsBanner : public QWidget {
    Q_OBJECT
public:
    explicit PendingConfirmationsBanner(ProviderContainer& container, QWidget* parent = nullptr);
    ~PendingConfirmationsBanner() override;

    QLabel* textLabel() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    ProviderContainer& container_;
    Subscriptions subs_;
    QLabel* text_;
    int count_ = 0;
};
