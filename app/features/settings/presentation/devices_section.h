#pragma once
// The devices section: the account's signed-in sessions, this program's first, with ending one
// other session or all of them. Parts are named for tests: "devicesLogoutAll", "devicesRefresh",
// "devicesNotice", "deviceTile_<n>" in the order shown, each with "deviceTitle",
// "deviceSubtitle", "deviceCurrentPill" and "deviceDelete".
#include "core/state/subscription.h"
#include "features/settings/data/profile_models.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class AsyncStack;
class ProviderContainer;
class QToolButton;
class QVBoxLayout;

namespace settings {

class NoticeBar;
class SectionScaffold;

// "1 ч. назад": whole days, else hours, else minutes, cut toward zero; under a minute (a time
// in the future too) "Сейчас"; none "Не использовалось".
QString agoText(const std::optional<QDateTime>& lastUsed, const QDateTime& now);
// "iOS", "Android", "Web", "Windows" for "desktop" and "windows"; else as sent, "Unknown" for none.
QString platformLabel(const std::optional<QString>& platform);
char16_t platformGlyph(const std::optional<QString>& platform);
// The current session(s) first, the others in the service's order.
QList<DeviceSession> currentFirst(QList<DeviceSession> sessions);

class DevicesSection : public QWidget {
    Q_OBJECT
public:
    explicit DevicesSection(ProviderContainer& container, QWidget* parent = nullptr);
    ~DevicesSection() override;

    SectionScaffold* scaffold() const { return scaffold_; }
    AsyncStack* stack() const { return stack_; }
    AppButton* logoutAllButton() const { return logoutAll_; }
    QToolButton* refreshButton() const { return refresh_; }
    // The tiles shown, in order.
    QList<QWidget*> tiles() const { return tiles_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void render();
    void reload();
    QCoro::Task<void> deleteOne(DeviceSession session);
    QCoro::Task<void> deleteAll();

    ProviderContainer& container_;
    SectionScaffold* scaffold_ = nullptr;
    AppButton* logoutAll_ = nullptr;
    QToolButton* refresh_ = nullptr;
    NoticeBar* notice_ = nullptr;
    AsyncStack* stack_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QList<QWidget*> tiles_;
    Subscriptions subscriptions_;
};

}  // namespace settings
