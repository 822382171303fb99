#pragma once
// The visible on-screen keyboard. VirtualKeyboardHost sits on the window's in-window layer: it
// decides when the keyboard is on screen (switched on, and a text field is being edited),
// docks it along the bottom (the pages, dialogs and toasts get the area above it) or floats
// it above everything as a panel the user drags by its title bar.
//
//   auto* keyboard = new VirtualKeyboardHost(container, window->overlayHost());
//   connect(&scannerScanTick(), &ScanTick::changed, keyboard, &VirtualKeyboardHost::hideForScan);
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "shared/virtual_keyboard/vk_layout.h"
#include "shared/virtual_keyboard/vk_settings.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class OverlayHost;
class ProviderContainer;
class QLabel;

// The keyboard's colours: from the seed colour in light or dark, or following the program's
// theme ("app").
struct VkColors {
    QColor background;  // the panel
    QColor key;         // character and space keys
    QColor special;     // the other keys
    QColor pressed;
    QColor outline;
    QColor content;
    QColor muted;
    QColor accent;

    static VkColors of(const QString& theme);
};

namespace vksize {
// Text scale of the program's own texts (the platform's scaling is already in the pixels).
inline constexpr double textScale = 1.0;
// Height of one key row for the height setting and the window's height.
double keyHeight(double heightScale, int windowHeight);
// Whole panel: five rows, the title bar and the frame's padding.
int panelHeight(double keyHeight);
// The floating panel's width: wider with the numeric block, never wider than the window allows.
int floatingWidth(bool numpad, double heightScale, int availableWidth);
}  // namespace vksize

class VkKeyButton : public QWidget {
    Q_OBJECT
public:
    VkKeyButton(VkKey key, Clock& clock, QWidget* parent = nullptr);
    ~VkKeyButton() override;

    static constexpr qint64 repeatDelayMs = 420;
    static constexpr qint64 repeatEveryMs = 60;
    static constexpr qint64 longPressMs = 500;

    const VkKey& key() const { return key_; }
    QString label() const { return label_; }
    bool isPressed() const { return pressed_; }
    void setLabel(const QString& label);
    void setFontSize(double size);
    void setColors(const VkColors& colors);
    // The shift key: lit while shift or caps lock is on.
    void setActive(bool active, bool capsLock);

    std::function<void()> onPress;
    std::function<void()> onLongPress;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void stopTimers();
    void cancel();

    VkKey key_;
    Clock* clock_;
    QString label_;
    double fontSize_ = 20;
    VkColors colors_;
    bool active_ = false;
    bool capsLock_ = false;
    bool pressed_ = false;
    bool longPressed_ = false;
    Timer delay_;
    Timer repeat_;
    Timer long_;
};

// One of the title bar's buttons: an icon, its label as tooltip and accessible name.
class VkTitleButton : public QWidget {
    Q_OBJECT
public:
    VkTitleButton(char16_t glyph, QWidget* parent = nullptr);
    void setGlyph(char16_t glyph);
    void setLabel(const QString& label);
    void setColor(const QColor& color);
    QSize sizeHint() const override { return {36, 30}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    char16_t glyph_;
    QColor color_;
};

// The keyboard panel: title bar and keys. Shift and caps lock live here and are lost with it.
class VirtualKeyboardPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int titleHeight = 30;

    VirtualKeyboardPanel(ProviderContainer& container, OverlayHost* overlay, bool floating, QWidget* parent = nullptr);
    ~VirtualKeyboardPanel() override;

    bool isFloating() const { return floating_; }
    bool shift() const { return shift_; }
    bool capsLock() const { return capsLock_; }
    // Rebuilds the keys for the settings (language, numpad, sizes, theme) and the window height.
    void apply(const VkSettings& settings, int windowHeight);
    // The buttons, for tests: the first of a kind, or the Char key with this label.
    VkKeyButton* keyOf(VkKeyKind kind) const;
    VkKeyButton* charKey(const QString& label) const;
    QList<VkKeyButton*> keys() const { return keys_; }
    VkTitleButton* placementButton() const { return placement_; }
    VkTitleButton* settingsButton() const { return settingsButton_; }
    VkTitleButton* hideButton() const { return hide_; }
    QLabel* titleLabel() const { return title_; }

signals:
    void dragged(QPoint delta);
    void dragFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press(const VkKey& key);
    void refreshLabels();
    void applyColors();
    void retranslate();
    void layoutKeys();

    ProviderContainer& container_;
    QPointer<OverlayHost> overlay_;
    bool floating_;
    VkSettings settings_;
    VkColors colors_;
    double keyHeight_ = 50;
    bool shift_ = false;
    bool capsLock_ = false;
    QWidget* titleBar_ = nullptr;
    QLabel* handle_ = nullptr;
    QLabel* title_ = nullptr;
    VkTitleButton* placement_ = nullptr;
    VkTitleButton* settingsButton_ = nullptr;
    VkTitleButton* hide_ = nullptr;
    QWidget* keysArea_ = nullptr;
    QList<VkKeyButton*> keys_;
    QList<QList<VkKeyButton*>> letterRows_;
    QList<QList<VkKeyButton*>> numRows_;
    std::optional<QPoint> dragFrom_;
};

class VirtualKeyboardHost : public QObject {
    Q_OBJECT
public:
    // A tap counts as inside the field this far beyond its edge.
    static constexpr int tapSlop = 6;

    VirtualKeyboardHost(ProviderContainer& container, OverlayHost* overlay);
    ~VirtualKeyboardHost() override;

    // The panel on screen, or null.
    VirtualKeyboardPanel* panel() const { return panel_; }

public slots:
    // A barcode scan ends the editing: the keyboard goes until the next tap into a field.
    void hideForScan();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void place();
    QPoint clampFloating(QPoint p, QSize panel) const;
    void checkTap(QPoint globalPos);
    void onFocusChanged();
    void setShown(bool shown);

    ProviderContainer& container_;
    QPointer<OverlayHost> overlay_;
    QPointer<QWidget> target_;
    QPointer<VirtualKeyboardPanel> panel_;
    std::optional<QPoint> floatPos_;  // where the user dragged the floating panel to
    QPoint placedAt_;
    bool tapQueued_ = false;
    Subscriptions subscriptions_;
};
