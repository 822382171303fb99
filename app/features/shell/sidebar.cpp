/*
 * Draws the navigation column and keeps it in step with the container's state. A change of rights,
 * hidden entries or chat availability rebuilds the whole column, while counters, the AI panel's
 * state and the location only update the tiles in place. Switching between rail and wide list
 * makes a new header and flips the remaining widgets. A click on a tile goes through tap(), which
 * runs the entry's action or navigates, and the footer's menu starts language, theme, account and
 * sign-out work. Location and mode live in members, so they outlast a rebuild.
 */
#include "features/shell/sidebar.h"

#include "core/config/env_provider.h"
#include "core/permissions/capabilities.h"
#include "core/session/session.h"
#include "core/settings/app_settings.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/ai_support/ai_support_panel.h"
#include "features/linked_accounts/linked_accounts_feature.h"
#include "features/shell/nav_icons.h"
#include "features/shell/nav_items.h"
#include "features/shell/nav_prefs.h"
#include "features/shop_chat/chat_counts.h"
#include "router/navigator.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QToolButton* iconButton(char16_t glyph, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(36, 36);
    b->setIconSize(QSize(20, 20));
    // Records the glyph as a property; the icon itself is set by the caller, which picks its
    // color.
    b->setProperty("glyph", int(glyph));
    return b;
}

// The callback holds the container by reference, so it must not outlive it. The navigator is read
// when the callback runs.
GoHome goHome(ProviderContainer& container) {
    return [&container] { container.read(navigatorProvider).go(u"/home"_s); };
}

// A coroutine: both pointers are kept across the awaits, so the container must still be there when
// the hand-over finishes.
QCoro::Task<void> signOutFromFooter(QWidget* context, ProviderContainer* container) {
    // Another saved account may take the device over; only without one is the user signed
    // out in full.
    QCoro::Task<bool> handOver = signOutActiveAccount(context, *container, goHome(*container));
    const bool handedOver = co_await std::move(handOver);
    // Going on to logout() here would end the session of the account that has just taken over.
    if (handedOver) co_return;
    co_await container->notifier(sessionProvider).logout();
}

// "https://api.example.uz/" -> "api.example.uz/".
QString withoutScheme(const QString& url) {
    // Anchored at the start, so a "://" further on stays, and an address without a scheme comes
    // back unchanged.
    static const QRegularExpression scheme(u"^[A-Za-z][A-Za-z0-9+.-]*://"_s);
    QString s = url;
    return s.remove(scheme);
}

}  // namespace

// ---- NavTile ----

NavTile::NavTile(QString path, char16_t icon, QString label, bool compact, QWidget* parent)
    : QAbstractButton(parent), path_(std::move(path)), icon_(icon), label_(std::move(label)), compact_(compact) {
    setObjectName(u"navTile"_s);
    setCursor(Qt::PointingHandCursor);
    // Keyboard focus only: a mouse click does not leave the focus ring on the tile.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(label_);
    // The rail draws no label, so the tooltip carries it; the wide tile needs none.
    setToolTip(compact_ ? label_ : QString());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    anim_ = new QVariantAnimation(this);
    anim_->setDuration(200);
    // Each step of the fade stores the new strength and repaints; paintEvent() turns it into the
    // background's opacity.
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        highlight_ = v.toDouble();
        update();
    });
}

NavTile::~NavTile() = default;

// The size hint depends on the mode, hence updateGeometry(). Its height is 44 in both modes, so
// the rows below do not move.
void NavTile::setCompact(bool compact) {
    if (compact_ == compact) return;
    compact_ = compact;
    setToolTip(compact_ ? label_ : QString());
    updateGeometry();
    update();
}

// The leading :: reaches the free function; the plain name would find this method, which takes no
// argument.
QString NavTile::badgeText() const { return compact_ ? QString() : ::badgeText(badge_); }

void NavTile::setBadge(int badge) {
    if (badge_ == badge) return;
    badge_ = badge;
    update();
}

// Fades the highlight towards the new state, starting from its present strength: a tile deselected
// at 0.4 fades from 0.4 to 0 rather than jumping to 1 first.
void NavTile::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    // A running fade would otherwise go on writing highlight_ after the hidden branch has set it.
    anim_->stop();
    // A hidden tile goes straight to its end state. Tiles fresh from rebuild() take this way, so
    // the current page does not fade in again after each rebuild.
    if (!isVisible()) {
        highlight_ = selected ? 1 : 0;
    } else {
        anim_->setStartValue(highlight_);
        anim_->setEndValue(selected ? 1.0 : 0.0);
        anim_->start();
    }
    update();
}

// 56 is the 72-pixel rail less its two 8-pixel margins. The width policy is Expanding, so the wide
// tile takes whatever the list gives it.
QSize NavTile::sizeHint() const { return {compact_ ? 56 : 270, 44}; }

void NavTile::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavTile::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Paints back to front: background, focus ring, icon. The rail then adds a dot and stops; the wide
// tile places the counter first, since the label gets the width that is left.
void NavTile::paintEvent(QPaintEvent*) {
    const ThemeColors& colors = AppTheme::colors();
    const QColor primary = AppColors::primaryColor();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the antialiased edge inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor bg = withAlpha(primary, 0.10 * highlight_);
    // Hover replaces the highlight instead of adding to it, so a tile that is still fading out
    // shows the plain hover color under the pointer. A selected tile ignores hover.
    if (hovered_ && !selected_) bg = withAlpha(colors.onSurface, 0.05);
    if (bg.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(box, 10, 10);
    }
    if (hasFocus()) {
        p.setPen(QPen(withAlpha(primary, 0.6), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 9, 9);
    }
    const QColor fg = selected_ ? primary : colors.onSurface;
    p.setPen(fg);
    p.setFont(theme::iconFont(20));
    const QString glyph = QString(QChar(icon_));
    const QColor error = AppColors::errorColor();
    if (compact_) {
        // In a 56 by 44 tile the icon box starts at (18, 12). QRect::right() is then 37, so the
        // dot starts at (33, 9) and overlaps the icon's top right corner.
        const QRect iconRect(width() / 2 - 10, height() / 2 - 10, 20, 20);
        p.drawText(iconRect, Qt::AlignCenter, glyph);
        if (badge_ > 0) {
            p.setPen(QPen(colors.surfaceLowest, 1.5));
            p.setBrush(error);
            p.drawEllipse(QRectF(iconRect.right() - 4, iconRect.top() - 3, 8, 8));
        }
        return;
    }
    const int left = 12;
    p.drawText(QRect(left, height() / 2 - 10, 20, 20), Qt::AlignCenter, glyph);
    int right = width() - 10;
    const QString count = ::badgeText(badge_);
    if (!count.isEmpty()) {
        const QFont f = theme::uiFont(11, QFont::DemiBold);
        // At least 22 wide, so a single digit still sits in a rounded pill: a 7-pixel text would
        // give 19 and gets 22, a 20-pixel text gets 32.
        const int w = std::max(22, QFontMetrics(f).horizontalAdvance(count) + 12);
        const QRectF pill(right - w, height() / 2.0 - 10, w, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(error);
        p.drawRoundedRect(pill, 10, 10);
        p.setPen(AppTheme::colors().onDanger);
        p.setFont(f);
        p.drawText(pill, Qt::AlignCenter, count);
        // The label must end 8 pixels before the pill. In a 270-pixel tile with a 22-pixel pill,
        // the pill starts at 238 and the label may run from 44 to 230, which is 186 pixels.
        right = int(pill.left()) - 8;
    }
    const QFont labelFont = theme::uiFont(14, selected_ ? QFont::DemiBold : QFont::Medium);
    p.setFont(labelFont);
    p.setPen(fg);
    const int textLeft = left + 20 + 12;
    // A tile narrower than its icon and counter would give a negative width, so it is held at 0.
    const QRect textRect(textLeft, 0, std::max(0, right - textLeft), height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(labelFont).elidedText(label_, Qt::ElideRight, textRect.width()));
}

// ---- Avatar ----

Avatar::Avatar(QWidget* parent) : QWidget(parent) {
    setObjectName(u"avatar"_s);
    setFixedSize(36, 36);
}

void Avatar::setName(const QString& name) {
    name_ = name;
    update();
}

// A name of blanks counts as no name; " anna" gives "A".
QString Avatar::initial() const {
    const QString trimmed = name_.trimmed();
    return trimmed.isEmpty() ? u"?"_s : trimmed.left(1).toUpper();
}

void Avatar::paintEvent(QPaintEvent*) {
    const QColor primary = AppColors::primaryColor();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(primary, 0.12));
    p.drawEllipse(QRectF(0, 0, 36, 36));
    p.setPen(primary);
    p.setFont(theme::uiFont(15, QFont::DemiBold));
    p.drawText(QRect(0, 0, 36, 36), Qt::AlignCenter, initial());
}

// ---- UserFooter ----

UserFooter::UserFooter(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    // The labels and the avatar are filled by the session listener, which fires once during
    // construction and again when the session changes.
    setObjectName(u"userFooter"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 8, 12);
    row->setSpacing(10);
    avatar_ = new Avatar(this);
    row->addWidget(avatar_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    // A long name ends in "…" with the whole of it in the tooltip.
    name_ = elidedLabel(u"emphasis"_s, this);
    name_->setObjectName(u"userName"_s);
    phone_ = plainLabel(u"caption"_s, this);
    // Ignored makes the layout disregard the text's own width, so a long name cannot push the menu
    // button out; the stretch below gives the labels the room in between.
    for (QLabel* l : {name_, phone_}) l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name_);
    texts->addWidget(phone_);
    row->addLayout(texts, 1);
    menuButton_ = iconButton(icons::moreVert, this);
    menuButton_->setObjectName(u"userMenuButton"_s);
    menuButton_->setToolTip(l10n::tr(u"Настройки", u"Sozlamalar"));
    row->addWidget(menuButton_);
    // One menu serves the footer's whole life; its entries are made again before it opens.
    menu_ = new QMenu(this);
    connect(menuButton_, &QToolButton::clicked, this, [this] {
        // Filled before it is measured: the popup's place depends on the height of the current
        // entries. A menu 200 pixels high over a button at y 700 opens at 496, leaving a gap of 4
        // above the button.
        fillMenu();
        menu_->popup(menuButton_->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu_->sizeHint().height() + 4));
    });
    // The action's data, not its translated text, says what to run.
    connect(menu_, &QMenu::triggered, this, [this](QAction* a) { choose(a->data().toString()); });
    // Sidebar passes these two signals on, so its owner can tell that the menu is open.
    connect(menu_, &QMenu::aboutToShow, this, [this] { emit menuOpenChanged(true); });
    connect(menu_, &QMenu::aboutToHide, this, [this] { emit menuOpenChanged(false); });

    subscriptions_ += container_.listen(sessionProvider,
                                        [this](const Session& s) {
                                            avatar_->setName(s.name);
                                            name_->setText(format::displayText(s.name));
                                            phone_->setText(format::displayText(s.phone));
                                        },
                                        {.fireImmediately = true});
    QIcon icon = glyphIcon(icons::moreVert, AppTheme::colors().secondaryText);
    menuButton_->setIcon(icon);
}

UserFooter::~UserFooter() = default;

// Builds the entries from the settings as they are now, so the language tick and the theme entry
// are right at each opening.
void UserFooter::fillMenu() {
    // clear() also deletes the actions the menu owns, so entries do not pile up.
    menu_->clear();
    const AppSettings settings = container_.read(appSettingsProvider);
    const ThemeColors& colors = AppTheme::colors();
    auto add = [this](const QString& text, const QString& value) {
        QAction* a = menu_->addAction(text);
        a->setData(value);
        return a;
    };
    QAction* uz = add(u"O'zbekcha"_s, u"uz"_s);
    uz->setCheckable(true);
    uz->setChecked(settings.locale == u"uz");
    QAction* ru = add(u"Русский"_s, u"ru"_s);
    ru->setCheckable(true);
    ru->setChecked(settings.locale == u"ru");
    menu_->addSeparator();
    // Any mode other than dark counts as not dark here, and the entry then offers the dark one.
    const bool dark = settings.themeMode == ThemeMode::dark;
    // The entry names the mode it switches to, in the words of the appearance settings.
    QAction* theme = add(dark ? l10n::tr(u"Светлая", u"Yorqin") : l10n::tr(u"Темная", u"Qorong'u"), u"theme"_s);
    theme->setIcon(glyphIcon(dark ? navicons::lightMode : navicons::darkMode, colors.onSurface));
    QAction* accounts = add(l10n::tr(u"Аккаунты", u"Hisoblar"), u"accounts"_s);
    accounts->setIcon(glyphIcon(navicons::switchAccount, colors.onSurface));
    QAction* logout = add(l10n::tr(u"Выйти из аккаунта", u"Hisobdan chiqish"), u"logout"_s);
    logout->setIcon(glyphIcon(navicons::logout, AppColors::red()));
}

// Maps an entry's value to its work; a value not listed here does nothing. The settings changes
// and the sign-out are coroutines, so they are handed to spawn() rather than awaited.
void UserFooter::choose(const QString& value) {
    AppSettingsController& settings = container_.notifier(appSettingsProvider);
    // The footer goes when the sidebar is rebuilt (the rail collapses once the menu closes);
    // what the entry starts lives on with the sidebar.
    QWidget* context = parentWidget() ? parentWidget() : this;
    if (value == u"uz" || value == u"ru") {
        spawn(settings.setLocale(value), context);
    } else if (value == u"theme") {
        // Read again instead of remembered from fillMenu(), so the switch starts from the mode in
        // force at the click.
        const bool dark = container_.read(appSettingsProvider).themeMode == ThemeMode::dark;
        spawn(settings.setThemeMode(dark ? ThemeMode::light : ThemeMode::dark), context);
    } else if (value == u"accounts") {
        showAccountSwitcher(context, container_, goHome(container_));
    } else if (value == u"logout") {
        spawn(signOutFromFooter(context, &container_), context);
    }
}

// ---- NavGroupHead ----

NavGroupHead::NavGroupHead(const QString& title, bool first, QWidget* parent) : QWidget(parent) {
    // The layout holds the title alone. The line is placed by hand in resizeEvent(), so it adds
    // nothing to the height.
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(title.toUpper(), this);
    title_->setObjectName(u"navGroupTitle"_s);
    title_->setTextFormat(Qt::PlainText);
    title_->setProperty("role", u"groupTitle"_s);
    // The first head sits close under the header; later ones get 10 pixels more to part them from
    // the group above.
    title_->setContentsMargins(12, first ? 4 : 14, 0, 4);
    // Hidden on the rail, the title keeps its height there but asks for none of its width.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setRetainSizeWhenHidden(true);
    title_->setSizePolicy(policy);
    box->addWidget(title_);
    line_ = dividerLine(this);
    line_->hide();
}

// The hidden title still holds its space, so swapping it for the line does not move the tiles.
void NavGroupHead::setCompact(bool compact) {
    title_->setVisible(!compact);
    line_->setVisible(compact);
}

void NavGroupHead::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Centered in the height the title keeps: in a head 32 pixels high the line lies at y 16.
    line_->setGeometry(0, height() / 2, width(), 1);
}

// ---- SidebarLogo ----

SidebarLogo::SidebarLogo(bool markOnly, QWidget* parent) : QWidget(parent), markOnly_(markOnly) {
    setObjectName(u"sidebarLogo"_s);
    setFixedHeight(28);
}

QSize SidebarLogo::sizeHint() const { return {markOnly_ ? 28 : 128, 28}; }

void SidebarLogo::paintEvent(QPaintEvent*) {
    const QColor primary = AppColors::primaryColor();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // On the rail the widget is stretched to the full width and the mark centers itself: at 72
    // pixels it starts at 22. In the wide header it stays at the left edge.
    const QRectF mark(markOnly_ ? (width() - 28) / 2.0 : 0, 0, 28, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(primary);
    p.drawRoundedRect(mark, 8, 8);
    // The letter turns dark on a dark theme and white on a light one, to stand out from the
    // primary color.
    p.setPen(AppColors::brightness() == Brightness::Dark ? QColor(0x15, 0x20, 0x2b) : QColor(Qt::white));
    p.setFont(theme::uiFont(17, QFont::Bold));
    p.drawText(mark, Qt::AlignCenter, u"B"_s);
    if (markOnly_) return;
    p.setPen(AppTheme::colors().onSurface);
    p.setFont(theme::uiFont(19, QFont::Bold));
    p.drawText(QRectF(mark.right() + 9, 0, width() - mark.right() - 9, 28), Qt::AlignVCenter | Qt::AlignLeft,
               u"Bexlora"_s);
}

// ---- Sidebar ----

Sidebar::Sidebar(ProviderContainer& container, std::function<void()> onTogglePin, QWidget* parent)
    : QWidget(parent), container_(container), onTogglePin_(std::move(onTogglePin)) {
    setObjectName(u"sidebar"_s);
    // The layout runs from top to bottom: header, list, server name if there is one, divider,
    // footer. rebuild() empties and refills it, but the layout itself stays.
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);
    // The shell sets the width; the footer, hidden on the rail, must not widen it.
    root_->setSizeConstraint(QLayout::SetNoConstraint);

    // These three sources can change which entries are shown, so the list is made anew.
    auto structural = [this] { rebuild(); };
    subscriptions_ += container_.listen(currentCapabilitiesProvider, structural);
    subscriptions_ += container_.listen(hiddenNavItemsProvider, structural);
    subscriptions_ += container_.listen(chatsEnabledProvider, structural);
    // These two change only how existing tiles look; updating in place keeps the tiles and the
    // scroll position.
    subscriptions_ += container_.listen(aiSupportPanelProvider, [this] { refreshTiles(); });
    subscriptions_ += container_.listen(navBadgesProvider, [this] { refreshTiles(); });
    // Only the rail's avatar needs this, as the footer listens to the session itself.
    subscriptions_ += container_.listen(sessionProvider, [this](const Session& s) {
        if (avatar_) avatar_->setName(s.name);
    });
    rebuild();
}

Sidebar::~Sidebar() = default;

// A new location moves the highlight but leaves the set of entries alone, so a refresh is enough.
void Sidebar::setLocation(const QString& location) {
    if (location_ == location) return;
    location_ = location;
    refreshTiles();
}

void Sidebar::setMode(bool pinned, bool compact) {
    // Without this check a repeated call would replace the header, and with it a pin button that
    // may be under the pointer.
    if (pinned_ == pinned && compact_ == compact) return;
    pinned_ = pinned;
    compact_ = compact;
    // Only the header is made anew: a rebuilt list would put new entries under the pointer
    // before they are laid out.
    buildHeader();
    applyCompact();
}

// Tiles are held by QPointer, so one that has been deleted is skipped instead of returned as a
// dangling pointer.
QList<NavTile*> Sidebar::tiles() const {
    QList<NavTile*> out;
    for (const auto& t : tiles_)
        if (t) out.append(t);
    return out;
}

NavTile* Sidebar::tile(const QString& path) const {
    for (const auto& t : tiles_)
        if (t && t->path() == path) return t;
    return nullptr;
}

QStringList Sidebar::groupTitles() const { return groupTitles_; }

void Sidebar::changeEvent(QEvent* event) {
    // Labels, titles and tooltips are translated once, when the widgets are made, so a new
    // language needs new widgets.
    if (event->type() == QEvent::LanguageChange) rebuild();
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        // The icon was drawn with a fixed color and would keep the old theme's. On the rail there
        // is no pin button.
        if (pin_)
            pin_->setIcon(
                glyphIcon(navicons::pin, pinned_ ? AppColors::primaryColor() : AppTheme::colors().secondaryText));
        update();
    }
    QWidget::changeEvent(event);
}

void Sidebar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::colors().surfaceLowest);
}

// Makes the whole column from the current state. The new widgets know nothing of the mode, the
// counters or the location beyond what they are built with, so the last two calls bring them up to
// date.
void Sidebar::rebuild() {
    // Everything is made anew; the old widgets go later, since a tap on one of them may be
    // what changed the table.
    while (QLayoutItem* item = root_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the item over to the caller; deleting it leaves the widget alone.
        delete item;
    }
    tiles_.clear();
    heads_.clear();
    groupTitles_.clear();
    // With header_ at null, buildHeader() sees no old header to replace and puts the new one at
    // the top.
    header_ = nullptr;
    pin_ = nullptr;
    server_ = nullptr;
    buildHeader();

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(u"sidebarScroll"_s);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setProperty("role", u"clearScroll"_s);
    list_ = new QWidget(scroll_);
    column_ = new QVBoxLayout(list_);
    column_->setSpacing(2);

    // Rights and hidden entries are read once, so all entries are judged by the same state.
    NavVisibility visibility{container_.read(currentCapabilitiesProvider), container_.read(hiddenNavItemsProvider)};
    bool first = true;
    for (const NavGroup& group : NavItems::groups()) {
        QList<const NavItem*> shown;
        for (const NavItem& item : group.items)
            if (isShown(item, visibility, container_)) shown.append(&item);
        // A group with no visible entry gets no head, so no title or line stands over nothing.
        if (shown.isEmpty()) continue;
        const QString title = group.title();
        if (!title.isEmpty()) {
            groupTitles_.append(title);
            auto* head = new NavGroupHead(title, first, list_);
            column_->addWidget(head);
            heads_.append(head);
        }
        // Cleared only after a group that is shown: if the first group is hidden entirely, the
        // next one still gets the small top margin.
        first = false;
        for (const NavItem* item : shown) {
            auto* tile = new NavTile(item->path, item->icon, item->label(), compact_, list_);
            const QString path = item->path;
            // The path is captured by value, and tap() looks the entry up again at the click, so
            // the tile holds no pointer into the table.
            connect(tile, &NavTile::clicked, this, [this, path] { tap(path); });
            column_->addWidget(tile);
            tiles_.append(tile);
        }
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    column_->addStretch(1);
    scroll_->setWidget(list_);
    root_->addWidget(scroll_, 1);

    const Env& env = container_.read(envProvider);
    if (!env.isProd()) {
        server_ = plainLabel(u"serverTag"_s, this);
        server_->setObjectName(u"serverLabel"_s);
        server_->setContentsMargins(20, 4, 20, 4);
        const QString url = withoutScheme(env.baseUrl());
        server_->setToolTip(url);
        // The rail keeps the name's band empty: the list must end at the same line in both.
        QSizePolicy policy = server_->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        server_->setSizePolicy(policy);
        // Elided to the wide column even when built on the rail, so widening needs no new text.
        // 302 less 48 gives 254 pixels, which fits in the 262 left between the two 20-pixel
        // margins.
        server_->setText(QFontMetrics(server_->font()).elidedText(url, Qt::ElideRight, sidebarWidth - 48));
        root_->addWidget(server_);
    }
    root_->addWidget(dividerLine(this));
    // The footer and the rail's avatar share one height, so the list above keeps its height
    // and its scroll when the rail widens.
    bottom_ = new QStackedWidget(this);
    footer_ = new UserFooter(container_, bottom_);
    connect(footer_, &UserFooter::menuOpenChanged, this, &Sidebar::menuOpenChanged);
    // Page 0 is the footer and page 1 the lone avatar; applyCompact() relies on this order.
    bottom_->addWidget(footer_);
    auto* box = new QWidget(bottom_);
    auto* row = new QHBoxLayout(box);
    // The same 10 above and 12 below as the footer, so with the 36-pixel avatar both pages put it
    // at the same height.
    row->setContentsMargins(0, 10, 0, 12);
    avatar_ = new Avatar(box);
    // The session listener in the constructor reports later changes; a new avatar needs the
    // present name at once.
    avatar_->setName(container_.read(sessionProvider).name);
    row->addWidget(avatar_, 0, Qt::AlignHCenter);
    bottom_->addWidget(box);
    root_->addWidget(bottom_);
    applyCompact();
    refreshTiles();
}

// Makes the header for the current mode and swaps it in at the old one's place. It serves both
// rebuild(), where the layout is empty, and setMode(), where the rest of the column stays.
void Sidebar::buildHeader() {
    QWidget* old = header_;
    const int at = old ? root_->indexOf(old) : 0;
    // The old button goes with the old header, and the rail makes no new one, so the pointer must
    // not linger.
    pin_ = nullptr;
    const ThemeColors& colors = AppTheme::colors();
    header_ = new QWidget(this);
    header_->setFixedHeight(68);
    auto* head = new QHBoxLayout(header_);
    head->setContentsMargins(compact_ ? 0 : 20, 0, compact_ ? 0 : 12, 0);
    if (compact_) {
        // The stretch gives the logo the whole width of the rail, which its mark needs in order to
        // center itself.
        head->addWidget(new SidebarLogo(true, header_), 1);
    } else {
        head->addWidget(new SidebarLogo(false, header_));
        head->addStretch(1);
        pin_ = iconButton(navicons::pin, header_);
        pin_->setObjectName(u"pinButton"_s);
        pin_->setIcon(glyphIcon(navicons::pin, pinned_ ? AppColors::primaryColor() : colors.secondaryText));
        pin_->setToolTip(pinned_ ? l10n::tr(u"Открепить панель", u"Panelni bo'shatish (yig'iladi)")
                                 : l10n::tr(u"Закрепить панель", u"Panelni qadab qo'yish"));
        connect(pin_, &QToolButton::clicked, this, [this] {
            if (onTogglePin_) onTogglePin_();
        });
        head->addWidget(pin_);
    }
    // The new header is shown before the old one goes, both at once: a layout would otherwise
    // give the list the header's band until a queued show, and a press in the same event (a tap
    // on the rail, which widens it) would land on the entry above the one under the finger.
    root_->insertWidget(std::max(0, at), header_);
    header_->show();
    if (old) {
        old->hide();
        // Deleted later because a click on the pin button inside this header may be what led here.
        old->deleteLater();
    }
}

// Brings the existing widgets to the current mode. It is safe to repeat, as it sets states rather
// than toggling them.
void Sidebar::applyCompact() {
    if (!scroll_) return;
    // The rail is too narrow for a bar; the wheel still scrolls it.
    scroll_->setVerticalScrollBarPolicy(compact_ ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // Only the side margins differ; the top and bottom ones match, so the rows keep their height
    // on screen. The wide list leaves 302 less 24, or 278 pixels, for a tile when no scroll bar
    // shows.
    column_->setContentsMargins(compact_ ? 8 : 12, 0, compact_ ? 8 : 12, 8);
    for (const auto& head : heads_)
        if (head) head->setCompact(compact_);
    for (const auto& t : tiles_)
        if (t) t->setCompact(compact_);
    // There is no label on a production server.
    if (server_) server_->setVisible(!compact_);
    bottom_->setCurrentIndex(compact_ ? 1 : 0);
}

// Pushes counters and selection into the tiles. The tiles ignore values they already have, so
// calling this often costs no repaints.
void Sidebar::refreshTiles() {
    const QHash<QString, int> badges = container_.read(navBadgesProvider);
    const bool aiOpen = container_.read(aiSupportPanelProvider);
    for (const auto& t : tiles_) {
        if (!t) continue;
        // A path without a counter gets 0, which also clears a badge left from before.
        t->setBadge(badges.value(t->path(), 0));
        // The AI support entry follows its panel and not the location, so it can be lit together
        // with the current page's tile.
        t->setSelected(t->path() == u"/ai-support" ? aiOpen : isSelectedAt(t->path(), location_));
    }
}

// An unknown path does nothing. The highlight is not touched here: it follows when setLocation()
// or the panel's state changes.
void Sidebar::tap(const QString& path) {
    const NavItem* item = NavItems::find(path);
    if (!item) return;
    // An entry with an action of its own runs that in place of navigation.
    if (item->action) {
        item->action(container_, this);
        return;
    }
    container_.read(navigatorProvider).go(path);
}
