/*
 * Stacks the settings sections in one scroll area, handing the provider container to the working
 * sections and the route match to the note above them.
 */
#include "app/settings_placeholder.h"

#include "core/printer/printer_settings_panel.h"
#include "core/update/update_widgets.h"
#include "features/app_lock/app_lock_feature.h"
#include "router/placeholder_page.h"
#include "router/route.h"
#include "shared/virtual_keyboard/vk_settings_panel.h"
#include "shared/widgets/section_page.h"

using namespace Qt::StringLiterals;

QWidget* makeSettingsPlaceholderPage(ProviderContainer& container, const RouteMatch& match) {
    // The returned widget must itself be the scroll area: the test casts it to QScrollArea to
    // reach the body.
    auto* page = new SectionPage;
    page->setObjectName(u"settingsPlaceholder"_s);
    page->addSection(makePlaceholderPage(u"SettingsPage"_s, match));
    page->addSection(new AppLockSettingsSection(container));
    page->addSection(new VirtualKeyboardSettingsPanel(container));
    page->addSection(new UpdateSettingsCard(container));
    page->addSection(makePrinterSettingsSection(container));
    // It has no parent yet, so the caller must take ownership.
    return page;
}
