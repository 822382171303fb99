#pragma once
// The user's controls of the on-screen keyboard: the settings panel (hosted by the account
// settings page and by the keyboard's own settings dialog) and the top-bar button that
// switches the keyboard on and off. Every change applies and is stored at once.
#include "core/state/subscription.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class AppButton;
class OverlayDialog;
class ProviderContainer;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QSlider;
struct VkSettings;

class VirtualKeyboardSettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit VirtualKeyboardSettingsPanel(ProviderContainer& container, QWidget* parent = nullptr);
    ~VirtualKeyboardSettingsPanel() override;

    // The controls, for tests.
    QButtonGroup* languageGroup() const { return language_; }
    QButtonGroup* placementGroup() const { return placement_; }
    QButtonGroup* themeGroup() const { return theme_; }
    QSlider* fontSlider() const { return font_; }
    QSlider* heightSlider() const { return height_; }
    QCheckBox* numpadSwitch() const { return numpad_; }
    AppButton* resetButton() const { return reset_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showSettings(const VkSettings& settings);
    void retranslate();

    ProviderContainer& container_;
    QLabel* intro_ = nullptr;
    QLabel* languageHeading_ = nullptr;
    QLabel* placementHeading_ = nullptr;
    QLabel* themeHeading_ = nullptr;
    QLabel* fontHeading_ = nullptr;
    QLabel* heightHeading_ = nullptr;
    QLabel* fontValue_ = nullptr;
    QLabel* heightValue_ = nullptr;
    QLabel* numpadSubtitle_ = nullptr;
    QButtonGroup* language_ = nullptr;
    QButtonGroup* placement_ = nullptr;
    QButtonGroup* theme_ = nullptr;
    QSlider* font_ = nullptr;
    QSlider* height_ = nullptr;
    QCheckBox* numpad_ = nullptr;
    AppButton* reset_ = nullptr;
    Subscriptions subscriptions_;
};

// Opens the settings in a dialog on context's in-window layer; null without one.
OverlayDialog* showVirtualKeyboardSettings(ProviderContainer& container, QWidget* context);

// The top-bar button: lit while the keyboard is switched on; a press switches it.
class VirtualKeyboardButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit VirtualKeyboardButton(ProviderContainer& container, QWidget* parent = nullptr);
    ~VirtualKeyboardButton() override;
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    ProviderContainer& container_;
    Subscriptions subscriptions_;
};
