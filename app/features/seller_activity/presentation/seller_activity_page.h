#pragma once
// "/seller-activity": for the shop's owner the Telegram group card and, once the account's
// setting is known, the push switch; anyone else reads that the section is the owner's.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

class ProviderContainer;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace seller_activity {

class SellerActivityGroupSection;
class SellerActivityPushTile;

class SellerActivityPage : public QWidget {
    Q_OBJECT
public:
    explicit SellerActivityPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~SellerActivityPage() override;

    SellerActivityGroupSection* section() const { return section_; }
    SellerActivityPushTile* pushTile() const { return pushTile_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void retranslate();

    ProviderContainer& container_;
    Subscriptions subscriptions_;
    QLabel* title_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* ownerView_ = nullptr;
    QVBoxLayout* ownerColumn_ = nullptr;
    QLabel* ownerOnly_ = nullptr;
    SellerActivityGroupSection* section_ = nullptr;
    SellerActivityPushTile* pushTile_ = nullptr;
};

}  // namespace seller_activity
