#pragma once
// The PIN lock's card in the security settings: the switch, and while the lock is on the
// idle choice, "change PIN" and "lock now".
#include "core/state/subscription.h"

#include <QtCore/QList>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class CardFrame;
class ProviderContainer;
class QComboBox;
class QLabel;
struct AppLockSettings;

// An on/off switch that only shows its state: a click asks (clicked()), the owner decides.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }
    QSize sizeHint() const override { return {44, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = false;
};

class AppLockSettingsSection : public QWidget {
    Q_OBJECT
public:
    // The idle choices, in minutes; 0: only at start.
    static const QList<int>& idleChoices();

    explicit AppLockSettingsSection(ProviderContainer& container, QWidget* parent = nullptr);

    ToggleSwitch* lockSwitch() const { return switch_; }
    QComboBox* idleChoice() const { return idle_; }
    QWidget* changePinRow() const { return changeRow_; }
    QWidget* lockNowRow() const { return lockNowRow_; }
    // The rows shown only while the lock is on.
    QWidget* extraRows() const { return extra_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void display(const AppLockSettings& settings);
    void switchClicked();
    void changePin();
    void retranslate();

    ProviderContainer& container_;
    Subscriptions subscriptions_;
    bool busy_ = false;
    ToggleSwitch* switch_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QWidget* extra_ = nullptr;
    QLabel* idleTitle_ = nullptr;
    QComboBox* idle_ = nullptr;
    QWidget* changeRow_ = nullptr;
    QLabel* changeTitle_ = nullptr;
    QWidget* lockNowRow_ = nullptr;
    QLabel* lockNowTitle_ = nullptr;
};

// The section on a page of its own, for the settings route until the settings pages exist.
QWidget* makePinLockSettingsPage(ProviderContainer& container);
