#pragma once
// The frame around every page a signed-in user sees: the sidebar on the left, the top bar with
// the shop picker, the page below it, all under the mandatory-update gate. While it is on
// screen it also checks once that the user accepted the service's policy and refreshes the
// notification count every two minutes.
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "router/shell_host.h"
#include "shared/models/json.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class AiSupportOverlay;
class AppButton;
class QAbstractButton;
class QBoxLayout;
class ProviderContainer;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;
class Sidebar;
class Spinner;
struct UserShop;

inline constexpr int pinFromWidth = 1400;
inline constexpr int topBarHeight = 60;
// The top bar and the free band below the page area, and on a short window the lower bar and
// the thin band they fold to: a page there needs every row it can get.
inline constexpr int foldedTopBarHeight = 48;
inline constexpr int pageBandHeight = 44;
inline constexpr int foldedPageBandHeight = 8;
inline constexpr int foldShellBelowHeight = 720;

// The selected shop's name with a menu of the user's shops.
class ShopPicker : public QWidget {
    Q_OBJECT
public:
    explicit ShopPicker(ProviderContainer& container, QWidget* parent = nullptr);
    ~ShopPicker() override;

    QString buttonText() const;
    QMenu* menu() const { return menu_; }
    QAbstractButton* button() const;
    // Chooses the menu entry of this shop id, as a click would.
    void chooseShop(qint64 id);

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void fillMenu();

    ProviderContainer& container_;
    QAbstractButton* button_;
    QMenu* menu_;
    Subscriptions subscriptions_;
};

class TopBar : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(ProviderContainer& container, QWidget* parent = nullptr);
    ~TopBar() override;

    void setLocation(const QString& location);
    // The stack of the pages the back arrow leaves; a page that asks first gets the request.
    void setPages(QStackedWidget* pages) { pages_ = pages; }
    // More than one non-empty segment ("/clients/12", not "/clients" or "/").
    static bool isNested(QStringView location);

    QToolButton* backButton() const { return back_; }
    QToolButton* refreshButton() const { return refresh_; }
    ShopPicker* picker() const { return picker_; }
    Spinner* spinner() const { return spinner_; }
    QLabel* errorLabel() const { return error_; }
    AppButton* retryButton() const { return retry_; }
    QLabel* noShopsLabel() const { return noShops_; }
    AppButton* createShopButton() const { return createShop_; }
    // Which of the shop area's states shows: "loading", "error", "empty" or "picker".
    QString shopAreaState() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    void showShopArea(QWidget* shown);
    void retranslate();
    void goBack();

    ProviderContainer& container_;
    QString location_;
    QStackedWidget* pages_ = nullptr;
    QToolButton* back_;
    QStackedWidget* shopArea_;
    Spinner* spinner_;
    QWidget* errorBox_;
    QLabel* error_;
    AppButton* retry_;
    QWidget* emptyBox_;
    QLabel* noShops_;
    AppButton* createShop_;
    ShopPicker* picker_;
    QToolButton* refresh_;
    bool failureToasted_ = false;  // the failed reload now shown has had its toast
    Subscriptions subscriptions_;
};

// Lays out the sidebar, the top bar and the pages. The sidebar is pinned by the stored flag,
// or without one when the body is at least 1400 pixels wide; unpinned, it floats over the
// pages as the rail and widens while the mouse is over it.
class ShellScaffold : public QWidget {
    Q_OBJECT
public:
    ShellScaffold(ProviderContainer& container, QStackedWidget* pages, QWidget* parent = nullptr);
    ~ShellScaffold() override;

    bool isPinned() const;
    bool isHovered() const { return hovered_; }
    // The pin button's action: stores the opposite of the pinned state in effect now.
    void togglePin();
    void setHovered(bool hovered);

    Sidebar* sidebar() const { return sidebar_; }
    TopBar* topBar() const { return topBar_; }
    // The box the sidebar lives in; its width while unpinned is animated towards targetWidth.
    QWidget* sidebarBox() const { return box_; }
    int targetBoxWidth() const;
    QWidget* contentColumn() const { return column_; }
    AiSupportOverlay* aiOverlay() const { return aiOverlay_; }
    void setLocation(const QString& location);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    ProviderContainer& container_;
    QBoxLayout* columnLayout_ = nullptr;
    Sidebar* sidebar_;
    QWidget* box_;
    QWidget* shadow_;
    QWidget* column_;
    TopBar* topBar_;
    AiSupportOverlay* aiOverlay_;
    QVariantAnimation* widthAnim_;
    bool hovered_ = false;
    // The user menu is open: its popup takes the mouse, which is no reason to collapse.
    bool menuOpen_ = false;
    int boxWidth_ = 0;
    Subscriptions subscriptions_;
};

class AppShell : public ShellHost {
    Q_OBJECT
public:
    static constexpr qint64 notificationPollMs = 120'000;

    AppShell(ProviderContainer& container, QWidget* parent = nullptr);
    ~AppShell() override;

    void showPage(QWidget* page, const QString& location) override;
    ShellScaffold* scaffold() const { return scaffold_; }
    QWidget* gate() const { return gate_; }
    bool termsChecked() const { return termsChecked_; }

    // What the router builds.
    static ShellFactory factory();

private:
    QCoro::Task<void> checkTerms();

    ProviderContainer& container_;
    ShellScaffold* scaffold_;
    QWidget* gate_;
    Timer termsTimer_;
    Timer poller_;
    bool termsChecked_ = false;
};

// Whether the value of "accepted_policy" counts as accepted: the boolean true or the number 1.
bool policyAccepted(const Json& value);
