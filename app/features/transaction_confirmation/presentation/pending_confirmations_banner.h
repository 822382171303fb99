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
    // The count alone, as a small pill among a header's buttons; the full text is its tooltip.
    void setPill(bool pill);
    // Hidden whatever the count: the page shows its other form.
    void setFolded(bool folded);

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
    bool pill_ = false;
    bool folded_ = false;
    QWidget* chevron_ = nullptr;
};
