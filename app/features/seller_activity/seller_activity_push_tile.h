#pragma once
// The switch of the account's notices about sellers' actions, used by the seller-activity page
// and the account settings. It moves at once and goes back when the service does not take the
// change; a new initial value from outside is taken only while no save runs.
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class CardFrame;
class ProviderContainer;
class SwitchRow;

namespace seller_activity {

class SellerActivityPushTile : public QWidget {
    Q_OBJECT
public:
    SellerActivityPushTile(ProviderContainer& container, bool initialValue, QWidget* parent = nullptr);

    bool value() const { return value_; }
    bool isBusy() const { return busy_; }
    // The value the owner read anew; ignored while a save runs.
    void setInitialValue(bool value);
    SwitchRow* row() const { return row_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> toggle(bool value);
    void render();
    void retranslate();

    ProviderContainer& container_;
    bool initialValue_;
    bool value_;
    bool busy_ = false;
    SwitchRow* row_ = nullptr;
};

}  // namespace seller_activity
