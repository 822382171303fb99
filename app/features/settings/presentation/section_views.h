#pragma once
// The view of each settings section, and its menu label. Sections whose own views come later
// show a hint in their frame.
#include "features/settings/settings_routes.h"

#include <QtCore/QString>

#include <functional>

class ProviderContainer;
class QWidget;

namespace settings {

QString sectionLabel(SettingsSection section);
char16_t sectionGlyph(SettingsSection section);
// openSection: switches the page to another section (the profile's links use it).
QWidget* makeSectionView(ProviderContainer& container, SettingsSection section,
                         std::function<void(SettingsSection)> openSection);
// The hint of a section not built yet.
QString sectionComingText();

}  // namespace settings
