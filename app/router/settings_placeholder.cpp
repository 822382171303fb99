/*
 * Builds the settings page as one scrolling column: a placeholder note for the matched location on
 * top, then the app lock, virtual keyboard and update sections, which share the container passed
 * in.
 */
#include "router/settings_placeholder.h"

#include "core/update/update_widgets.h"
#include "features/app_lock/presentation/app_lock_settings_section.h"
#include "router/placeholder_page.h"
#include "router/route.h"
#include "shared/virtual_keyboard/vk_settings_panel.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

// The scroll area is returned without a parent, so the caller has to take it.
QWidget* makeSettingsPlaceholderPage(ProviderContainer& container, const RouteMatch& match) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"settingsPlaceholder"_s);
    // Lets the body follow the viewport's width; the centred sections need that room around them.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* note = new PlaceholderPage(u"SettingsPage"_s, match.location, body);
    note->setMaximumHeight(220);
    column->addWidget(note);
    const auto add = [column](QWidget* section) {
        section->setMaximumWidth(720);
        column->addWidget(section, 0, Qt::AlignHCenter | Qt::AlignTop);
    };
    add(new AppLockSettingsSection(container, body));
    add(new VirtualKeyboardSettingsPanel(container, body));
    add(new UpdateSettingsCard(container, body));
    // Takes the spare height, so that short content stays at the top.
    column->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}
