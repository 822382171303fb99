/*
 * Turns a settings section into what the user sees of it: a label, a glyph and the widget with its
 * content. The label and glyph are plain lookups, and makeSectionView() uses the label as the
 * title of the frames it builds. Sections that are complete views are returned as they are, while
 * the rest supply only a body, which is put into a SectionScaffold here. A new section therefore
 * needs an entry in both lookups and a branch in makeSectionView(), or it falls back to the
 * "coming soon" text.
 */
#include "features/settings/presentation/section_views.h"

#include "features/settings/presentation/appearance_section.h"
#include "features/settings/presentation/devices_section.h"
#include "features/settings/presentation/history_sections.h"
#include "features/settings/presentation/notification_settings_section.h"
#include "features/settings/presentation/printer_section.h"
#include "features/settings/presentation/profile_section.h"
#include "features/settings/presentation/referral_section.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/settings/presentation/security_section.h"
#include "features/settings/presentation/settings_common.h"
#include "features/settings/presentation/settings_glyphs.h"
#include "features/settings/presentation/sidebar_section.h"
#include "features/settings/presentation/sms_history_section.h"
#include "features/settings/presentation/sms_tariff_section.h"
#include "features/settings/presentation/support_section.h"
#include "features/settings/presentation/wallet_section.h"
#include "features/settings/settings_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/virtual_keyboard/vk_settings_panel.h"

#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace settings {

// The text is chosen in the language of the moment and returned as a plain string, so a caller
// that keeps it has to ask again after a language change.
QString sectionLabel(SettingsSection section) {
    switch (section) {
    case SettingsSection::profile: return l10n::tr(u"Информация о профиле", u"Profil ma'lumotlari");
    case SettingsSection::wallet: return settings_texts::wallet();
    case SettingsSection::security: return l10n::tr(u"Изменить пароль", u"Parolni o'zgartirish");
    case SettingsSection::devices: return l10n::tr(u"Устройства", u"Qurilmalar");
    case SettingsSection::referral: return l10n::tr(u"Реферальная система", u"Referal tizim");
    case SettingsSection::smsTariff: return l10n::tr(u"SMS пакеты", u"SMS paketlar");
    case SettingsSection::smsHistory: return l10n::tr(u"История SMS", u"SMS tarixi");
    case SettingsSection::balanceHistory: return l10n::tr(u"История баланса", u"Hisob tarixi");
    case SettingsSection::appearance: return l10n::tr(u"Внешний вид", u"Tashqi ko'rinishi");
    case SettingsSection::sidebar: return l10n::tr(u"Боковая панель", u"Yon panel");
    case SettingsSection::keyboard: return l10n::tr(u"Экранная клавиатура", u"Ekran klaviaturasi");
    case SettingsSection::notifications: return settings_texts::notificationSettings();
    case SettingsSection::printer: return settings_texts::printerSettingsTitle();
    case SettingsSection::support: return l10n::tr(u"Возникли вопросы?", u"Savollaringiz bormi?");
    }
    // Reached only by a value without a case. There is no default above, so compilers that check
    // switches over enums can point out a section that was forgotten.
    return {};
}

char16_t sectionGlyph(SettingsSection section) {
    switch (section) {
    case SettingsSection::profile: return glyphs::person;
    case SettingsSection::wallet: return glyphs::wallet;
    case SettingsSection::security: return glyphs::lock;
    case SettingsSection::devices: return glyphs::devices;
    case SettingsSection::referral: return glyphs::giftCard;
    case SettingsSection::smsTariff: return glyphs::sms;
    case SettingsSection::smsHistory: return glyphs::history;
    case SettingsSection::balanceHistory: return glyphs::receipt;
    case SettingsSection::appearance: return glyphs::palette;
    case SettingsSection::sidebar: return glyphs::sidebar;
    case SettingsSection::keyboard: return glyphs::keyboard;
    case SettingsSection::notifications: return glyphs::notifications;
    case SettingsSection::printer: return glyphs::print;
    case SettingsSection::support: return glyphs::support;
    }
    // Zero means that there is no glyph, for a value without a case.
    return 0;
}

QString sectionComingText() { return l10n::tr(u"Этот раздел скоро появится", u"Bu bo'lim tez orada paydo bo'ladi"); }

namespace {
// Stacks the parts from top to bottom, 16 px apart. The layout makes them children of the box, and
// the box itself has no parent until it is placed in a frame.
QWidget* column(std::initializer_list<QWidget*> parts) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    for (QWidget* w : parts) layout->addWidget(w);
    return box;
}
}  // namespace

// Returns a new widget without a parent, so the caller has to place it in a parent or delete it.
// Only the profile receives openSection; for other sections it is dropped.
QWidget* makeSectionView(ProviderContainer& container, SettingsSection section,
                         std::function<void(SettingsSection)> openSection) {
    // The wallet and the profile bring their own frames, with their refresh actions.
    if (section == SettingsSection::wallet) return new WalletSection(container);
    // Moving the callback is fine because the function returns on this line and nothing below uses
    // it.
    if (section == SettingsSection::profile) return new ProfileSection(container, std::move(openSection));
    if (section == SettingsSection::smsTariff) return new SmsTariffSection(container);
    if (section == SettingsSection::devices) return new DevicesSection(container);
    if (section == SettingsSection::security) return new SecuritySection(container);
    if (section == SettingsSection::support) return new SupportSection(container);
    if (section == SettingsSection::sidebar) return new SidebarSection(container);
    if (section == SettingsSection::smsHistory) return new SmsHistorySection(container);
    if (section == SettingsSection::referral) return new ReferralSection(container);
    if (section == SettingsSection::balanceHistory) return new BalanceHistorySection(container);
    // Only sections without a frame of their own get this far. Each case sets the body, and where
    // needed the header actions or the scrolling, for the one scaffold built at the end.
    QWidget* body = nullptr;
    QList<QWidget*> actions;
    bool scrollable = true;
    switch (section) {
    case SettingsSection::keyboard: body = new VirtualKeyboardSettingsPanel(container); break;
    case SettingsSection::appearance: body = new AppearanceSection(container); break;
    case SettingsSection::printer:
        body = new PrinterSection(container);
        scrollable = false;  // the section arranges its own scrolling
        break;
    case SettingsSection::notifications: {
        auto* notifications = new NotificationSettingsSection(container);
        // The section creates its refresh button, but the scaffold's header shows it and takes it
        // over as a child.
        actions << notifications->refreshButton();
        body = notifications;
        break;
    }
    // Any section without a view of its own ends here, so it can already be listed and opened
    // before its content exists.
    default: body = column({new EmptyHint(sectionComingText())}); break;
    }
    auto* view = new SectionScaffold(sectionLabel(section), body, actions, scrollable);
    // Replaces the general "sectionScaffold" name set by the constructor, so that each framed
    // section can be found by its slug. Views returned earlier do not pass through this line.
    view->setObjectName(u"section_"_s + slug(section));
    return view;
}

}  // namespace settings
