#pragma once
// The assistant's layer over the shell: the round button in the lower right corner and, while
// the panel is open and the window is tall enough, the panel just above it. The layer covers the
// whole host but takes the mouse only over the button and the panel (its mask), so the shell
// under it stays usable. Where a control of the page sits in that corner (a pager's last page on
// a short window), the button goes up above it.
#include "core/state/subscription.h"
#include "core/time/clock.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFrame>

class ProviderContainer;
namespace ai_support {
class AiSupportPage;
}
class AiSupportBotImage;
class QLabel;

// Where the panel goes in an area of the given size, above the button lifted by lift pixels;
// empty when it is too low for the panel.
QRect aiSupportPanelRect(QSize area, int lift = 0);
// Where the button goes in an area of the given size, lift pixels above its corner.
QRect aiSupportButtonRect(QSize area, int lift = 0);
// Whether a floating button at over hides the control at control: more than a sliver of it, or
// of a control six times as wide or high as the button (a bar, usable around it) its centre or a
// quarter.
bool aiSupportCovers(QRect over, QRect control);
// The badge's text for an unread count: empty for none, "99+" above 99.
QString aiSupportBadgeText(int count);

class AiSupportButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AiSupportButton(ProviderContainer& container, QWidget* parent = nullptr);

    bool isPanelOpen() const { return open_; }
    // The badge's count: 0 while the panel is open.
    int badgeCount() const { return open_ ? 0 : unread_; }
    QSize sizeHint() const override { return {40, 40}; }

    void refresh();

    static constexpr qint64 tooltipDelayMs = 400;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void retranslate();

    ProviderContainer& container_;
    Timer tooltipTimer_;
    bool open_ = false;
    int unread_ = 0;
    AiSupportBotImage* bot_;
};

class AiSupportPanel : public QFrame {
    Q_OBJECT
public:
    explicit AiSupportPanel(ProviderContainer& container, QWidget* parent = nullptr);

    ai_support::AiSupportPage* page() const { return page_; }
    // The control that had the focus when the panel was made.
    QWidget* returnFocus() const { return returnFocus_; }
    void close();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The panel is a focus scope of its own: Tab cycles through its controls.
    bool focusNextPrevChild(bool next) override;

private:
    ProviderContainer& container_;
    QPointer<QWidget> returnFocus_;
    ai_support::AiSupportPage* page_;
};

class AiSupportOverlay : public QWidget {
    Q_OBJECT
public:
    // Lays itself over host, follows its size and stays above its other children.
    AiSupportOverlay(ProviderContainer& container, QWidget* host);
    ~AiSupportOverlay() override;

    AiSupportButton* button() const { return button_; }
    // The panel while it is shown, else nullptr.
    AiSupportPanel* panel() const { return panel_; }
    // The badge over the button (hidden when there is no count).
    QLabel* badge() const { return badge_; }

    // Lifts the layer (and its shadows) above the host's other children again.
    void raiseAbove();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void removePanel();
    // How far the button goes up from its corner so that it hides no control of the host.
    int liftOverControls(QSize area) const;
    void placeLater();

    ProviderContainer& container_;
    QPointer<QWidget> host_;
    QPointer<QWidget> shade_;
    AiSupportButton* button_;
    QLabel* badge_;
    QPointer<AiSupportPanel> panel_;
    bool placePending_ = false;
    Subscriptions subscriptions_;
};
