#include "app/bexlora_app.h"

#include "app/app_features.h"
#include "core/permissions/permissions_watcher.h"
#include "core/settings/app_settings.h"
#include "core/state/container.h"
#include "features/app_lock/app_lock_feature.h"
#include "features/settings/settings_controller.h"
#include "router/router.h"
#include "router/router_view.h"
#include "shared/l10n/l10n.h"
#include "theme/app_theme.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtWidgets/QStackedLayout>

using namespace Qt::StringLiterals;

namespace {
// Read once, before the first theme is applied: afterwards the application palette is ours.
Brightness capturedPlatformBrightness() {
    static const Brightness captured = [] {
        const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
        return window.lightnessF() < 0.5 ? Brightness::Dark : Brightness::Light;
    }();
    return captured;
}
}  // namespace

Brightness BexloraApp::platformBrightness() { return capturedPlatformBrightness(); }

BexloraApp::BexloraApp(ProviderContainer& container, RootHooks hooks, QWidget* parent)
    : QWidget(parent), container_(container), hooks_(std::move(hooks)) {
    setObjectName(u"bexloraApp"_s);
    setAttribute(Qt::WA_StyledBackground, true);
    capturedPlatformBrightness();
    if (!hooks_.systemBrightness) hooks_.systemBrightness = &BexloraApp::platformBrightness;

    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    // The text size, language and theme first, so the first page is built in them.
    subscriptions_ += container_.listen(
        settings::textScalerProvider, [](const settings::TextScaler& scaler) { AppTheme::setTextScale(scaler.factor); },
        {.fireImmediately = true});
    subscriptions_ += container_.listen(appSettingsProvider, [this](const AppSettings& settings) { apply(settings); },
                                        {.fireImmediately = true});

    // The background watchers are watched here, before the router is read, so they live as
    // long as the root view.
    for (const Feature& feature : appFeatures())
        for (const KeepAlive& keep : feature.keepAlive) subscriptions_ += keep(container_);
    subscriptions_ += container_.listen(permissionsWatcherProvider, [](const std::shared_ptr<PermissionsWatcher>&) {});
    // The PIN lock watches idleness and covers everything routed once it locks. The routed view
    // is built in its place, so that its first page is styled once.
    QWidget* gate = makeAppLockGate(container_, this);
    routerView_ = new RouterView(container_, container_.read(routerProvider), gate);
    setAppLockGateContent(gate, routerView_);
    stack_->addWidget(gate);
}

BexloraApp::~BexloraApp() = default;

QWidget* BexloraApp::page() const { return routerView_->currentPage(); }

Brightness BexloraApp::effectiveBrightness() const {
    switch (themeMode_) {
    case ThemeMode::dark: return Brightness::Dark;
    case ThemeMode::system: return hooks_.systemBrightness();
    case ThemeMode::light: break;
    }
    return Brightness::Light;
}

void BexloraApp::apply(const AppSettings& settings) {
    l10n::setLanguage(settings.locale);
    themeMode_ = settings.themeMode;
    applyTheme();
    if (hooks_.languageChanged) hooks_.languageChanged(l10n::isRussian());
}

void BexloraApp::applyTheme() {
    // Cheap when nothing changed; widgets restyle in place and keep what the user typed.
    AppTheme::apply(effectiveBrightness());
}
