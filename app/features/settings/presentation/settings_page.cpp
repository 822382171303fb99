/*
 * Builds the settings page: a heading, a menu card and, beside it, the view of one section. The
 * chosen section is kept in section_, and shownSection() turns it into the one displayed, since a
 * seller gets the profile in place of an owner's section. markSelected() and showSection() bring
 * tiles and view in line with that answer, so both follow a change of choice or of role. Changes
 * of the session, the shop list or the selected shop arrive through container listeners, which
 * rebuild the menu when its make-up would differ. The account actions at the menu's foot run as
 * spawned coroutines.
 */
#include "features/settings/presentation/settings_page.h"

#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/linked_accounts/linked_accounts_feature.h"
#include "features/settings/presentation/profile_section.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/settings/presentation/section_views.h"
#include "features/settings/presentation/settings_common.h"
#include "features/settings/presentation/settings_glyphs.h"
#include "features/settings/settings_texts.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace settings {

namespace {

// The id picks the title in groupTitle() and forms the label's object name. ownersOnly drops a
// whole group for a seller; the wallet, in a group open to both, is skipped one by one in
// rebuildMenu().
struct MenuGroup {
    QString id;
    QList<SettingsSection> members;
    bool ownersOnly = false;
};

// The menu's order, which is not the declaration order.
const QList<MenuGroup>& menuGroups() {
    // Built once and free of translated text, so it stays valid across language changes. A section
    // missing from this list gets no tile, though openSection() can still show it.
    static const QList<MenuGroup> groups{
        {u"account"_s,
         {SettingsSection::profile, SettingsSection::wallet, SettingsSection::security, SettingsSection::devices}},
        {u"referrals"_s,
         {SettingsSection::referral, SettingsSection::balanceHistory, SettingsSection::smsTariff,
          SettingsSection::smsHistory},
         true},
        {u"preferences"_s,
         {SettingsSection::appearance, SettingsSection::sidebar, SettingsSection::keyboard,
          SettingsSection::notifications, SettingsSection::printer}},
        {u"support"_s, {SettingsSection::support}},
    };
    return groups;
}

QString groupTitle(const QString& id) {
    if (id == u"account") return settings_texts::sectionAccount();
    if (id == u"referrals") return l10n::tr(u"Рефералы и SMS", u"Referal va SMS");
    if (id == u"preferences") return settings_texts::sectionPreferences();
    // Takes "support" and also any id not named above, so a new group needs its own branch or it
    // will carry the support title.
    return settings_texts::sectionSupport();
}

}  // namespace

// ---- MenuTile ----

MenuTile::MenuTile(char16_t icon, QString label, QWidget* parent) : QAbstractButton(parent), icon_(icon) {
    setText(std::move(label));
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab and not by a click, so the focus tint in paintEvent() does not linger on
    // a tile after the mouse has left it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MenuTile::setSelected(bool selected) {
    // markSelected() calls this on all the tiles at each change; those whose state stays the same
    // are not repainted.
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

// The Fixed vertical policy makes 40 the tile's height, while the width of 220 is a wish the
// layout may stretch.
QSize MenuTile::sizeHint() const { return {220, 40}; }

void MenuTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = AppColors::primaryColor();
    // A tone outranks the selected colour: a toned tile keeps its own ink, and selection then
    // shows by the background and the heavier font. Colours are looked up at each painting, so
    // none is kept from an earlier theme.
    QColor ink = tone_ ? *tone_ : palette().color(QPalette::WindowText);
    if (selected_) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(primary, 0.08));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        if (!tone_) ink = primary;
    } else if (underMouse() || hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(palette().color(QPalette::WindowText), 0.05));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    p.setPen(ink);
    p.setFont(theme::iconFont(20));
    const QRect iconRect(12, 0, 24, height());
    p.drawText(iconRect, Qt::AlignCenter, QString(QChar(icon_)));
    p.setFont(theme::uiFont(14, selected_ ? QFont::DemiBold : QFont::Medium));
    // The icon's box spans 12 to 36 and the text starts at 48. In a tile 220 wide that leaves 220
    // - 48 - 8 = 164 for the label, and a longer one ends in an ellipsis.
    const QRect textRect = rect().adjusted(48, 0, -8, 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}

// ---- SettingsPage ----

SettingsPage::SettingsPage(ProviderContainer& container, std::optional<SettingsSection> section, QString key,
                           QWidget* parent)
    : QWidget(parent),
      container_(container),
      key_(std::move(key)),
      section_(section.value_or(SettingsSection::profile)) {
    setObjectName(u"settingsPage"_s);
    setProperty("pageKey", key_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    heading_ = plainLabel(u"title"_s, this);
    heading_->setObjectName(u"settingsHeading"_s);
    heading_->setFont(theme::uiFont(24, QFont::DemiBold));
    column->addWidget(heading_);

    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    auto* card = new CardFrame(this);
    card->setObjectName(u"settingsMenuCard"_s);
    card->setFixedWidth(260);
    card->setPadding(0);
    auto* scroll = new QScrollArea(card);
    scroll->setObjectName(u"settingsMenuScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The menu takes the width of the viewport, so the tiles fill the card and the horizontal bar
    // can stay off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    menu_ = new QWidget;
    menu_->setObjectName(u"settingsMenu"_s);
    menuColumn_ = new QVBoxLayout(menu_);
    menuColumn_->setContentsMargins(8, 12, 8, 12);
    menuColumn_->setSpacing(2);
    scroll->setWidget(menu_);
    card->body()->addWidget(scroll);
    row->addWidget(card);

    viewHolder_ = new QVBoxLayout;
    viewHolder_->setContentsMargins(0, 0, 0, 0);
    row->addLayout(viewHolder_, 1);
    // The menu card has a fixed width, so the view gets whatever width remains.
    column->addLayout(row, 1);

    // The seller test and the menu follow the session, the shops and the selected shop.
    auto refresh = [this] {
        // Compares the menu's make-up with what it was built for and spares the rebuild when both
        // answers stand. The selection and the view are brought up to date regardless, because
        // shownSection() depends on the role.
        if (menuSeller_ != countsAsSeller() || menuLeave_ != offersLeaving()) rebuildMenu();
        markSelected();
        showSection();
    };
    subscriptions_ += container_.listen(sessionProvider, refresh);
    subscriptions_ += container_.listen(userShopsProvider, refresh);
    subscriptions_ += container_.listen(selectedShopProvider, refresh);
    heading_->setText(l10n::tr(u"Настройки", u"Sozlamalar"));
    // rebuildMenu() sets the selected tile itself, so markSelected() is not needed here.
    rebuildMenu();
    showSection();
}

// The listeners capture this, so they are dropped before the members and child widgets they touch
// are destroyed.
SettingsPage::~SettingsPage() { subscriptions_.clear(); }

bool SettingsPage::countsAsSeller() const {
    const std::optional<UserShop> shop = container_.read(selectedShopProvider);
    // Letter case does not matter: "seller" counts like "SELLER". Without a selected shop, or with
    // a shop that has no type, the session alone decides.
    const bool shopSeller = shop && shop->userType && shop->userType->toUpper() == u"SELLER";
    return shopSeller || container_.read(sessionProvider).isSeller();
}

bool SettingsPage::offersLeaving() const {
    const auto shops = container_.read(userShopsProvider);
    // Until the shop list has arrived leaving is not offered; the listener on that list adds the
    // tile later if it applies.
    if (!shops.hasValue()) return false;
    return mayLeaveBusiness(container_.read(selectedShopProvider), shops.value().data);
}

SettingsSection SettingsPage::shownSection() const {
    // section_ is left untouched, so the choice survives a change of role: an owner on the wallet
    // who switches to a shop where they are a seller sees the profile, and the wallet again after
    // switching back.
    if (ownerOnly(section_) && countsAsSeller()) return SettingsSection::profile;
    return section_;
}

void SettingsPage::setSection(std::optional<SettingsSection> section) {
    // Compares with the chosen section, not the shown one, so naming an owner's section again for
    // a seller changes nothing.
    if (!section || *section == section_) return;
    openSection(*section);
}

void SettingsPage::openSection(SettingsSection section) {
    // Set first, because both calls below work out what to show from it.
    section_ = section;
    markSelected();
    showSection();
}

void SettingsPage::markSelected() {
    const SettingsSection shown = shownSection();
    // The list's index is the section's enum value; entries for sections not offered are null.
    for (int i = 0; i < tiles_.size(); ++i)
        if (tiles_[i]) tiles_[i]->setSelected(SettingsSection(i) == shown);
}

// value() gives null for an index outside the list instead of asserting, so callers test for null
// in either case.
MenuTile* SettingsPage::tile(SettingsSection section) const { return tiles_.value(int(section)); }

QStringList SettingsPage::groupTitles() const {
    QStringList out;
    for (QLabel* g : groups_) out << g->text();
    return out;
}

void SettingsPage::rebuildMenu() {
    // Never rebuilt from a tile's own click, so the old entries can go at once.
    while (QLayoutItem* item = menuColumn_->takeAt(0)) {
        // takeAt() hands over the item but deleting it leaves its widget alive, so both are
        // deleted; for a spacing item widget() is null and that delete does nothing. From here
        // until they are set anew, the tile and label pointers kept as members point to deleted
        // widgets and must not be used.
        delete item->widget();
        delete item;
    }
    tiles_ = QList<MenuTile*>(settingsSectionCount, nullptr);
    groups_.clear();
    const bool seller = countsAsSeller();
    // Remembered for the listeners' comparison in the constructor.
    menuSeller_ = seller;
    const SettingsSection shown = shownSection();
    for (const MenuGroup& group : menuGroups()) {
        if (group.ownersOnly && seller) continue;
        // groups_ is empty until the first heading is placed, so the gap falls between the groups
        // shown even if one was skipped.
        if (!groups_.isEmpty()) menuColumn_->addSpacing(10);
        QLabel* title = plainLabel(u"muted"_s, menu_);
        title->setObjectName(u"settingsGroup_"_s + group.id);
        QFont f = theme::uiFont(11, QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        title->setFont(f);
        title->setContentsMargins(12, 4, 12, 4);
        title->setText(groupTitle(group.id).toUpper());
        groups_ << title;
        menuColumn_->addWidget(title);
        for (SettingsSection member : group.members) {
            if (member == SettingsSection::wallet && seller) continue;
            auto* t = new MenuTile(sectionGlyph(member), sectionLabel(member), menu_);
            t->setObjectName(u"settingsTile_"_s + slug(member));
            // Set while building, so a rebuild after a language change keeps its mark without a
            // call to markSelected().
            t->setSelected(member == shown);
            connect(t, &QAbstractButton::clicked, this, [this, member] { openSection(member); });
            tiles_[int(member)] = t;
            menuColumn_->addWidget(t);
        }
    }
    auto* divider = new QFrame(menu_);
    divider->setObjectName(u"settingsMenuDivider"_s);
    divider->setProperty("role", u"divider"_s);
    menuColumn_->addSpacing(8);
    menuColumn_->addWidget(divider);
    menuColumn_->addSpacing(8);
    // Leaving a business and deleting the account join here with the profile's actions.
    menuLeave_ = offersLeaving();
    // Cleared because the old tile has just been deleted; leaveBusinessTile() then answers null
    // when leaving is not offered.
    leave_ = nullptr;
    if (menuLeave_) {
        leave_ = new MenuTile(glyphs::logout, settings_texts::leaveBusiness(), menu_);
        leave_->setObjectName(u"settingsLeaveBusiness"_s);
        leave_->setTone(AppColors::errorColor());
        connect(leave_, &QAbstractButton::clicked, this, [this] {
            // Read at the click and not while building: moving between two shops with the same
            // role and the same offer does not rebuild the menu, so values captured earlier could
            // belong to the previous shop.
            const std::optional<UserShop> shop = container_.read(selectedShopProvider);
            const auto shops = container_.read(userShopsProvider);
            if (shop && shops.hasValue()) spawn(leaveBusiness(this, container_, *shop, shops.value().data), this);
        });
        menuColumn_->addWidget(leave_);
    }
    delete_ = new MenuTile(glyphs::logout, l10n::tr(u"Удалить аккаунт", u"Hisobni o'chirish"), menu_);
    delete_->setObjectName(u"settingsDeleteAccount"_s);
    delete_->setTone(AppColors::errorColor());
    connect(delete_, &QAbstractButton::clicked, this, [this] { spawn(deleteAccount(this, container_), this); });
    menuColumn_->addWidget(delete_);

    logout_ = new MenuTile(glyphs::logout, l10n::tr(u"Выйти из аккаунта", u"Hisobdan chiqish"), menu_);
    logout_->setObjectName(u"settingsLogout"_s);
    logout_->setTone(AppColors::errorColor());
    connect(logout_, &QAbstractButton::clicked, this, [this] { spawn(logOut(), this); });
    menuColumn_->addWidget(logout_);
    // Takes up the spare height, which keeps the entries together at the top.
    menuColumn_->addStretch(1);
}

void SettingsPage::showSection() {
    const SettingsSection shown = shownSection();
    // The same section keeps its view, so a refresh from a listener does not throw away the state
    // that view holds.
    if (view_ && viewOf_ == shown) return;
    if (view_) {
        viewHolder_->removeWidget(view_);
        view_->hide();
        // A view can ask for another section through the callback it was given, so it may be still
        // running its own code here. Deletion waits for the event loop, and hiding it keeps it
        // from showing until then.
        view_->deleteLater();
    }
    view_ = makeSectionView(container_, shown, [this](SettingsSection s) { openSection(s); });
    view_->setParent(this);
    viewOf_ = shown;
    viewHolder_->addWidget(view_);
    // setParent() leaves a widget hidden, so it has to be shown explicitly.
    view_->show();
}

void SettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        heading_->setText(l10n::tr(u"Настройки", u"Sozlamalar"));
        rebuildMenu();
        // The view is kept on a language change; here its title and the hints below are translated
        // anew, while its other texts are its own concern. The cast gives null for a view that is
        // not a scaffold.
        if (auto* scaffold = qobject_cast<SectionScaffold*>(view_); scaffold && viewOf_)
            scaffold->setTitle(sectionLabel(*viewOf_));
        for (EmptyHint* hint : findChildren<EmptyHint*>()) hint->setText(sectionComingText());
    }
    QWidget::changeEvent(event);
}

QCoro::Task<void> SettingsPage::logOut() {
    // The page may be destroyed while the coroutine waits, so it is watched through a QPointer and
    // tested after the waits.
    QPointer<SettingsPage> self(this);
    // Taken out of the page up front: the later steps reach the container without reading a member
    // of a page that may be gone. The container itself must outlive the coroutine.
    ProviderContainer& container = container_;
    QCoro::Task<bool> asking = confirm(
        this, l10n::tr(u"Ты действительно хочешь выйти?", u"Chiqishni xohlaysizmi?"),
        l10n::tr(u"После выхода из программы информация о вас будет удалена из памяти.\nВаша информация будет "
                 u"храниться в вашей учетной записи",
                 u"Dasturdan chiqqaningizdan so'ng siz haqingizdagi ma'lumotlar telefon xotirasidan o'chiriladi.\n"
                 u"Sizning hisobingiz ma'lumotlari serverda saqlanib qoladi"),
        l10n::tr(u"Да, выйду", u"Ha, chiqaman"), true);
    const bool yes = co_await std::move(asking);
    // A page that vanished during the question ends the log-out too, even if the answer was yes.
    if (!yes || !self) co_return;
    GoHome goHome = [&container] { container.read(navigatorProvider).go(u"/home"_s); };
    QCoro::Task<bool> handOver = signOutActiveAccount(this, container, goHome);
    const bool handedOver = co_await std::move(handOver);
    // When signOutActiveAccount() answers true, neither the toast nor the session's logout() below
    // runs.
    if (handedOver) co_return;
    // Shown before logout(), whose session change reaches this page's listeners. Without the page
    // the toast is skipped, but the log-out still goes ahead.
    if (self) showSuccess(self, l10n::tr(u"Выход завершен", u"Dasturdan chiqish tugallandi"));
    co_await container.notifier(sessionProvider).logout();
}

}  // namespace settings
