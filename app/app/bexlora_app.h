#pragma once
// The root view: applies the text size, the language and the theme from the settings as they change (no
// restart, nothing rebuilt: widgets retranslate and restyle in place) and hosts the routed pages.
#include "core/state/subscription.h"
#include "theme/app_colors.h"

#include <QtWidgets/QWidget>

#include <functional>

class ProviderContainer;
class QStackedLayout;
class RouterView;
struct AppSettings;
enum class ThemeMode;

// What start-up hands the root view.
struct RootHooks {
    // What "system" follows; empty: the platform's colour scheme.
    std::function<Brightness()> systemBrightness;
    // Called with the language on every settings change: the tray menu and the first-hide hint
    // follow it.
    std::function<void(bool isRussian)> languageChanged;
};

class BexloraApp : public QWidget {
    Q_OBJECT
public:
    explicit BexloraApp(ProviderContainer& container, RootHooks hooks = {}, QWidget* parent = nullptr);
    ~BexloraApp() override;

    // The routed page shown (null before the router has a location).
    QWidget* page() const;
    RouterView* routerView() const { return routerView_; }

    // The brightness the settings ask for now.
    Brightness effectiveBrightness() const;

    // The platform's scheme, judged by the lightness of the desktop's window colour as it was
    // before the program set its own palette. Qt 6.4 has no colour-scheme query and reports
    // the desktop's palette only until the application sets its own, so a change of the
    // desktop's scheme is followed at the next start.
    static Brightness platformBrightness();

private:
    void apply(const AppSettings& settings);
    void applyTheme();

    ProviderContainer& container_;
    RootHooks hooks_;
    QStackedLayout* stack_ = nullptr;
    RouterView* routerView_ = nullptr;
    Subscriptions subscriptions_;
    ThemeMode themeMode_{};
};
