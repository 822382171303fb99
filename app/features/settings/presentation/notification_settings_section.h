#pragma once
// The notification settings section: the push switch and the two daily times, the program's
// background mode, the owner's seller-activity cards, the mobile app's tabs and the related
// pages. Parts are named for tests: "pushSwitch", "eveningRow"/"morningRow" (their times in
// "eveningTime"/"morningTime"), "closeToTraySwitch", "autostartSwitch", "kassaTabSwitch",
// "mahsulotTabSwitch", "sellerActivityPushCard", "sellerActivityGroupCard", "relatedLink_<n>".
#include "core/state/subscription.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <utility>

class AsyncStack;
class ProviderContainer;
class QToolButton;
class QVBoxLayout;

namespace settings {
class PushCard;
}

namespace settings {

// "7:5" -> (7, 5); a part that is no number is 0, a missing minute 0.
std::pair<int, int> parseTimeText(const QString& text);
// (7, 5) -> "07:05"
QString formatTimeText(int hour, int minute);

class NotificationSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit NotificationSettingsSection(ProviderContainer& container, QWidget* parent = nullptr);
    ~NotificationSettingsSection() override;

    // The frame's header action.
    QToolButton* refreshButton() const { return refresh_; }
    AsyncStack* stack() const { return stack_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void renderOwnerCards();

    ProviderContainer& container_;
    QToolButton* refresh_ = nullptr;
    AsyncStack* stack_ = nullptr;
    QWidget* content_ = nullptr;
    PushCard* push_ = nullptr;
    QWidget* ownerSlot_ = nullptr;
    QVBoxLayout* ownerColumn_ = nullptr;
    QWidget* background_ = nullptr;
    QWidget* tabs_ = nullptr;
    QWidget* links_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    // What the owner's cards were built for.
    QString ownerKey_;
    Subscriptions subscriptions_;
};

}  // namespace settings
