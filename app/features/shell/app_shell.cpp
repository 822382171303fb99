/*
 * Builds the frame around the app's pages: a sidebar, a top bar with the shop picker, and layers
 * for banners, updates and the assistant. AppShell puts a ShellScaffold inside the update gate and
 * passes it each page's location, which the scaffold hands on to the sidebar and the top bar. Data
 * comes from providers in the shared container: widgets listen, read the current value and redraw,
 * and buttons invalidate a provider or call its notifier rather than change widgets directly.
 * ShellScaffold::place() works out the sidebar and column geometry from the pin, the hover and the
 * window size.
 */
#include "features/shell/app_shell.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/update/update_widgets.h"
#include "features/ai_support/ai_support_overlay.h"
#include "features/auth/auth_controller.h"
#include "features/auth/auth_feature.h"
#include "features/engagement/in_app_banner/in_app_banner_host.h"
#include "features/notifications/notifications_controller.h"
#include "features/shell/nav_icons.h"
#include "features/shell/nav_prefs.h"
#include "features/shell/sidebar.h"
#include "features/shop/shop_feature.h"
#include "router/back_request.h"
#include "router/navigator.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/virtual_keyboard/vk_settings_panel.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include "shared/models/json_io.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QVariantAnimation>
#include <QtGui/QCursor>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QToolButton* barButton(QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(40, 40);
    b->setIconSize(QSize(22, 22));
    return b;
}

// A shop with a missing or empty name still gets a line that can be told apart in the menu: id 42
// shows as "#42".
QString shopLabel(const UserShop& shop) {
    if (shop.name && !shop.name->isEmpty()) return format::displayText(*shop.name);
    return u"#"_s + QString::number(shop.id);
}

// The picker's face: storefront, name, arrow.
class ShopButton : public QAbstractButton {
public:
    explicit ShopButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(u"shopPickerButton"_s);
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the button but a click does not focus it, so the focus highlight does not
        // linger after the mouse has been used.
        setFocusPolicy(Qt::TabFocus);
        // Narrower than its name when the bar is crowded: the name is drawn elided.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // Rounded up: the elision below measures in fractions, and a name that fits exactly
        // would lose its last letter.
        const int text =
            int(std::ceil(QFontMetricsF(theme::uiFont(16, QFont::DemiBold)).horizontalAdvance(this->text())));
        // Left margin 12, icon 22, gap 8, the text, gap 6, arrow 20, right margin 10: 78 plus the
        // text, so a 100 pixel name asks for 178. Above 342 pixels of text the cap of 420 holds
        // and the name is elided. paintEvent() uses the same numbers, so change both together.
        return {std::min(12 + 22 + 8 + text + 6 + 20 + 10, 420), 40};
    }
    QSize minimumSizeHint() const override {
        // Room for 60 pixels of name, 138 in all, is the least the layout may give. A shorter name
        // keeps its own smaller width, so it is never padded out to 138.
        return {std::min(sizeHint().width(), 12 + 22 + 8 + 60 + 6 + 20 + 10), 40};
    }

protected:
    void enterEvent(QEnterEvent* e) override {
        hovered_ = true;
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        hovered_ = false;
        update();
        QAbstractButton::leaveEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        const ThemeColors& colors = AppTheme::colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hovered_ || isDown() || hasFocus()) {
            QColor bg = colors.onSurface;
            bg.setAlphaF(0.05);
            p.setPen(Qt::NoPen);
            p.setBrush(bg);
            p.drawRoundedRect(QRectF(rect()), 10, 10);
        }
        p.setPen(AppColors::primaryColor());
        p.setFont(theme::iconFont(22));
        p.drawText(QRect(12, 9, 22, 22), Qt::AlignCenter, QString(QChar(icons::storefront)));
        const QFont f = theme::uiFont(16, QFont::DemiBold);
        const int left = 12 + 22 + 8;
        // The name gets what is left between icon and arrow: at a width of 178 it runs from 42 to
        // 142, the same 100 pixels that sizeHint() counted.
        const int right = width() - 10 - 20 - 6;
        p.setFont(f);
        p.setPen(colors.onSurface);
        p.drawText(QRect(left, 0, right - left, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(text(), Qt::ElideRight, right - left));
        p.setPen(colors.secondaryText);
        p.setFont(theme::iconFont(20));
        p.drawText(QRect(width() - 10 - 20, 10, 20, 20), Qt::AlignCenter, QString(QChar(icons::expandMore)));
    }

private:
    bool hovered_ = false;
};

// The shadow the widened rail casts on the page: a strip painted beside it. A graphics effect on
// the rail would paint the whole sidebar again into a blurred copy at every step of the widening.
class RailShadow : public QWidget {
public:
    // Hides QWidget::width() inside this class, so the gradient below spans these 24 pixels, and
    // place() sizes the strip by the same constant.
    static constexpr int width = 24;
    explicit RailShadow(QWidget* parent) : QWidget(parent) {
        // The strip lies over the page, so clicks have to pass through it to what is beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QLinearGradient fade(0, 0, width, 0);
        fade.setColorAt(0, QColor::fromRgba(0x40000000));
        fade.setColorAt(0.35, QColor::fromRgba(0x18000000));
        fade.setColorAt(1, QColor::fromRgba(0x00000000));
        QPainter p(this);
        p.fillRect(rect(), fade);
    }
};

}  // namespace

// Takes the flag as a boolean or as a number, where only 1 counts as yes. Anything else is a no:
// null, 0 and the string "1" all return false.
bool policyAccepted(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() == 1.0;
    return false;
}

// ---- ShopPicker ----

ShopPicker::ShopPicker(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"shopPicker"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    button_ = new ShopButton(this);
    row->addWidget(button_);
    row->addStretch(1);
    menu_ = new QMenu(this);
    menu_->setObjectName(u"shopMenu"_s);
    connect(button_, &QAbstractButton::clicked, this, [this] {
        if (menu_->isVisible()) {
            menu_->close();
            return;
        }
        // The menu is filled just before it opens, so it shows the shops and the selection as they
        // are now and needs no upkeep while closed.
        fillMenu();
        menu_->popup(button_->mapToGlobal(QPoint(0, button_->height() + 4)));
    });
    connect(menu_, &QMenu::triggered, this, [this](QAction* a) { chooseShop(a->data().toLongLong()); });
    subscriptions_ += container_.listen(selectedShopProvider, [this] { render(); });
    subscriptions_ += container_.listen(userShopsProvider, [this] { render(); });
    render();
}

ShopPicker::~ShopPicker() = default;

QAbstractButton* ShopPicker::button() const { return button_; }

QString ShopPicker::buttonText() const { return button_->text(); }

void ShopPicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) render();
    QWidget::changeEvent(event);
}

// Shows the selected shop's name, or the invitation to choose when there is no selection or its
// name is missing or empty. The language change handler calls it too, because the invitation is
// translated.
void ShopPicker::render() {
    const std::optional<UserShop> selected = container_.read(selectedShopProvider);
    const bool named = selected && selected->name && !selected->name->isEmpty();
    button_->setText(named ? format::displayText(*selected->name) : l10n::tr(u"Выберите магазин", u"Do'konni tanlang"));
    // The button's width hint follows its text, so the layout has to ask for it again.
    button_->updateGeometry();
}

// Rebuilds the menu from the list now held; with no list loaded it stays empty. The selected shop
// is found by id and gets a check mark in the primary colour.
void ShopPicker::fillMenu() {
    menu_->clear();
    const AsyncValue<UserShops> shops = container_.read(userShopsProvider);
    const std::optional<UserShop> selected = container_.read(selectedShopProvider);
    const QColor primary = AppColors::primaryColor();
    const QColor muted = AppTheme::colors().secondaryText;
    if (const UserShops* list = shops.valueIf()) {
        for (const UserShop& shop : list->data) {
            const bool current = selected && selected->id == shop.id;
            QAction* a = menu_->addAction(
                glyphIcon(current ? icons::check : icons::storefront, current ? primary : muted), shopLabel(shop));
            // The action carries only the id. A pointer into the list could dangle if the shops
            // were reloaded while the menu is open.
            a->setData(shop.id);
        }
    }
}

// Looks the id up again in the current list, so the selection gets the shop's latest data. If the
// shop has gone since the menu was filled, or there is no list, nothing happens.
void ShopPicker::chooseShop(qint64 id) {
    const AsyncValue<UserShops> shops = container_.read(userShopsProvider);
    const UserShops* list = shops.valueIf();
    if (!list) return;
    for (const UserShop& shop : list->data)
        if (shop.id == id) {
            spawn(container_.notifier(selectedShopProvider).select(shop), this);
            return;
        }
}

// ---- TopBar ----

TopBar::TopBar(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"topBar"_s);
    setFixedHeight(topBarHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(8);

    back_ = barButton(this);
    back_->setObjectName(u"backButton"_s);
    connect(back_, &QToolButton::clicked, this, &TopBar::goBack);
    row->addWidget(back_);

    shopArea_ = new QStackedWidget(this);
    // The area takes no more than its hint, which leaves the spare width to the stretch and keeps
    // the buttons at the right edge.
    shopArea_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* loadingBox = new QWidget(shopArea_);
    auto* loadingRow = new QHBoxLayout(loadingBox);
    loadingRow->setContentsMargins(8, 0, 0, 0);
    spinner_ = new Spinner(20, 2.5, {}, loadingBox);
    loadingRow->addWidget(spinner_);
    loadingRow->addStretch(1);
    shopArea_->addWidget(loadingBox);

    errorBox_ = new QWidget(shopArea_);
    auto* errorRow = new QHBoxLayout(errorBox_);
    errorRow->setContentsMargins(0, 0, 0, 0);
    error_ = new QLabel(errorBox_);
    error_->setObjectName(u"shopsError"_s);
    error_->setProperty("role", u"alert"_s);
    error_->setTextFormat(Qt::PlainText);
    // A long reason takes a second line rather than pushing the bar's buttons out.
    error_->setWordWrap(true);
    retry_ = new AppButton(AppButton::Variant::Text, errorBox_);
    // Only marks the list as stale; the listener on the same provider redraws the bar as the
    // reload goes on.
    connect(retry_, &QPushButton::clicked, this, [this] { container_.invalidate(userShopsProvider); });
    errorRow->addWidget(error_);
    errorRow->addWidget(retry_);
    shopArea_->addWidget(errorBox_);

    emptyBox_ = new QWidget(shopArea_);
    auto* emptyRow = new QHBoxLayout(emptyBox_);
    emptyRow->setContentsMargins(0, 0, 0, 0);
    emptyRow->setSpacing(12);
    noShops_ = new QLabel(emptyBox_);
    noShops_->setProperty("role", u"secondary"_s);
    createShop_ = new AppButton(AppButton::Variant::Filled, emptyBox_);
    createShop_->setObjectName(u"createShopButton"_s);
    connect(createShop_, &QPushButton::clicked, this, [this] { spawn(showCreateShopDialog(this, container_), this); });
    emptyRow->addWidget(noShops_);
    emptyRow->addWidget(createShop_);
    shopArea_->addWidget(emptyBox_);

    picker_ = new ShopPicker(container_, shopArea_);
    shopArea_->addWidget(picker_);
    row->addWidget(shopArea_);
    row->addStretch(1);

    row->addWidget(new UpdatePill(container_, this));
    row->addWidget(new VirtualKeyboardButton(container_, this));
    refresh_ = barButton(this);
    refresh_->setObjectName(u"refreshButton"_s);
    // The point-of-sale and warehouse product lists join this refresh when they land.
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(userShopsProvider); });
    row->addWidget(refresh_);

    subscriptions_ += container_.listen(userShopsProvider, [this] { render(); });
    // The list may have loaded before the shell was built (signing in passes other pages
    // first): show what is there now, not only what changes later.
    render();
    retranslate();
    // With an empty location the back button stays hidden until the first page reports its own.
    setLocation(QString());
}

TopBar::~TopBar() = default;

// Counts the non-empty path parts before the query: "/clients/7?tab=a" has two and is nested,
// while "/clients/?from=/a/b" has one and is not. Doubled or trailing slashes add nothing.
bool TopBar::isNested(QStringView location) {
    const qsizetype end = location.indexOf(u'?');
    const QStringView path = end < 0 ? location : location.left(end);
    int segments = 0;
    for (QStringView part : path.split(u'/'))
        if (!part.isEmpty()) ++segments;
    return segments > 1;
}

void TopBar::setLocation(const QString& location) {
    location_ = location;
    back_->setVisible(isNested(location));
}

// Tries three ways back, in order. A page that handles back requests decides for itself, then the
// history is popped, and with no history it goes to the section's root: "/clients/7/edit?x=1"
// leads to "/clients". Asking the page first matters, because a pop would leave it without its
// say.
void TopBar::goBack() {
    if (pages_)
        if (auto* asking = dynamic_cast<BackRequestHandler*>(pages_->currentWidget())) {
            asking->handleBackRequest();
            return;
        }
    Navigator& nav = container_.read(navigatorProvider);
    if (nav.canPop()) {
        nav.pop();
        return;
    }
    const qsizetype end = location_.indexOf(u'?');
    const QStringView path = QStringView(location_).left(end < 0 ? location_.size() : end);
    for (QStringView part : path.split(u'/'))
        if (!part.isEmpty()) {
            nav.go(u"/"_s + part.toString());
            return;
        }
}

QString TopBar::shopAreaState() const {
    QWidget* shown = shopArea_->currentWidget();
    if (shown == errorBox_) return u"error"_s;
    if (shown == emptyBox_) return u"empty"_s;
    if (shown == picker_) return u"picker"_s;
    // The loading box is kept in no field, so it is recognised by being none of the other three.
    return u"loading"_s;
}

void TopBar::render() {
    const AsyncValue<UserShops> shops = container_.read(userShopsProvider);
    const ApiFailure* failure = shops.isLoading() ? nullptr : shops.errorIf();
    // A failed reload keeps the shops already listed and tells of the failure in a toast, once
    // (the graph's own retries change nothing that is shown). With no shops to keep, the error
    // and its retry button explain more than an empty list would.
    if (const UserShops* kept = shops.valueIf(); kept && !kept->data.isEmpty()) {
        if (failure && !failureToasted_) showError(this, localizedMessage(*failure));
        // During a reload the failure is null, so the flag drops and a new failure is announced
        // again. Another render of the same failure finds the flag set and stays silent.
        failureToasted_ = failure != nullptr;
        showShopArea(picker_);
        return;
    }
    failureToasted_ = false;
    QWidget* show =
        shops.when([this](const UserShops& list) -> QWidget* { return list.data.isEmpty() ? emptyBox_ : picker_; },
                   [this](const ApiFailure& failure) -> QWidget* {
                       error_->setText(localizedMessage(failure));
                       return errorBox_;
                   },
                   [this]() -> QWidget* { return spinner_->parentWidget(); });
    showShopArea(show);
}

void TopBar::showShopArea(QWidget* shown) {
    // Only the state shown counts for the bar's layout: the hidden ones' widths would squeeze
    // the update button on a narrow bar.
    for (int i = 0; i < shopArea_->count(); ++i) {
        QWidget* w = shopArea_->widget(i);
        // A stacked widget asks for the width of its widest page but counts an Ignored one as
        // zero, which is how the hidden states drop out.
        w->setSizePolicy(w == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    shopArea_->setCurrentWidget(shown);
    shopArea_->updateGeometry();
}

// Icons are redrawn along with the texts because their colours are baked in when they are made;
// that is why changeEvent() also calls this on style and palette changes. Note that l10n::tr takes
// the Russian text first, the reverse of l10n::uzRu.
void TopBar::retranslate() {
    const ThemeColors& colors = AppTheme::colors();
    back_->setToolTip(l10n::tr(u"Назад", u"Orqaga"));
    back_->setIcon(glyphIcon(icons::arrowBack, colors.onSurface, 22));
    refresh_->setToolTip(l10n::tr(u"Попробовать снова", u"Qayta urinish"));
    refresh_->setIcon(glyphIcon(icons::refresh, colors.secondaryText, 22));
    retry_->setText(l10n::tr(u"Попробовать снова", u"Qayta urinish"));
    noShops_->setText(l10n::tr(u"У вас пока нет магазинов", u"Sizda hali do'kon yo'q"));
    createShop_->setText(l10n::tr(u"Мои бизнесы", u"Mening bizneslarim"));
    createShop_->setIcon(glyphIcon(icons::add, QColor(Qt::white), 18));
}

void TopBar::changeEvent(QEvent* event) {
    const QEvent::Type t = event->type();
    if (t == QEvent::LanguageChange || t == QEvent::StyleChange || t == QEvent::PaletteChange) retranslate();
    QWidget::changeEvent(event);
}

void TopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::colors().background);
}

// ---- ShellScaffold ----

ShellScaffold::ShellScaffold(ProviderContainer& container, QStackedWidget* pages, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"shellScaffold"_s);
    column_ = new QWidget(this);
    column_->setObjectName(u"contentColumn"_s);
    auto* col = new QVBoxLayout(column_);
    columnLayout_ = col;
    col->setContentsMargins(0, 0, 0, pageBandHeight);
    col->setSpacing(0);
    topBar_ = new TopBar(container_, column_);
    topBar_->setPages(pages);
    col->addWidget(topBar_);
    auto* line = new QFrame(column_);
    line->setProperty("role", u"divider"_s);
    line->setFixedHeight(1);
    col->addWidget(line);
    // The stretch of 1 gives the pages all the height that the top bar and the divider leave.
    col->addWidget(new InAppBannerHost(container_, pages, column_), 1);

    box_ = new QWidget(this);
    box_->setObjectName(u"sidebarBox"_s);
    // The box sees the mouse enter and leave on behalf of the whole sidebar; eventFilter() turns
    // that into the hover state.
    box_->installEventFilter(this);
    sidebar_ = new Sidebar(
        container_, [this] { togglePin(); }, box_);
    connect(sidebar_, &Sidebar::menuOpenChanged, this, [this](bool open) {
        menuOpen_ = open;
        if (open || isPinned()) return;
        // The popup took the mouse; where it is now decides.
        setHovered(box_->rect().contains(box_->mapFromGlobal(QCursor::pos())));
    });
    shadow_ = new RailShadow(this);

    widthAnim_ = new QVariantAnimation(this);
    widthAnim_->setDuration(160);
    widthAnim_->setEasingCurve(QEasingCurve::OutCubic);
    connect(widthAnim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // The running width is stored at each step, so a reversal halfway starts from where the
        // box is, and the shadow moves along with its edge.
        boxWidth_ = v.toInt();
        box_->setGeometry(0, 0, boxWidth_, height());
        shadow_->move(boxWidth_, 0);
    });
    boxWidth_ = railWidth;
    // The assistant's layer lies over everything else, the floating sidebar included.
    aiOverlay_ = new AiSupportOverlay(container_, this);
    subscriptions_ += container_.listen(sidebarPinProvider, [this] { place(); });
    // Has to come last: place() uses the column, sidebar, shadow, animation and overlay without
    // checking that they exist.
    place();
}

ShellScaffold::~ShellScaffold() = default;

// A stored choice wins at any width. Without one, the sidebar counts as pinned from pinFromWidth
// upward and as a rail below it.
bool ShellScaffold::isPinned() const {
    const std::optional<bool> stored = container_.read(sidebarPinProvider);
    return stored.value_or(width() >= pinFromWidth);
}

// Stores the opposite of what is in effect now, even if that came from the window width alone.
// After that the stored choice decides, and the listener on the provider calls place().
void ShellScaffold::togglePin() { spawn(container_.notifier(sidebarPinProvider).set(!isPinned()), this); }

void ShellScaffold::setHovered(bool hovered) {
    // An unchanged state must not reach place(), which would stop and restart a widening in
    // progress.
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    place();
}

int ShellScaffold::targetBoxWidth() const { return isPinned() || hovered_ ? sidebarWidth : railWidth; }

void ShellScaffold::setLocation(const QString& location) {
    sidebar_->setLocation(location);
    topBar_->setLocation(location);
}

void ShellScaffold::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

bool ShellScaffold::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && !isPinned()) {
        if (event->type() == QEvent::Enter) setHovered(true);
        // An open menu takes the mouse from the box. Without the menu check the rail would fold up
        // under its own menu; the real position is looked up when the menu closes.
        if (event->type() == QEvent::Leave && !menuOpen_) setHovered(false);
    }
    return QWidget::eventFilter(watched, event);
}

void ShellScaffold::paintEvent(QPaintEvent*) {
    const ThemeColors& colors = AppTheme::colors();
    QPainter p(this);
    p.fillRect(rect(), colors.background);
    // Uses the resting width, not the animated one, so the background and its line stay put while
    // the sidebar floats over the page.
    const int x = isPinned() ? sidebarWidth : railWidth;
    p.fillRect(QRect(0, 0, x, height()), colors.surfaceLowest);
    p.fillRect(QRect(x, 0, 1, height()), colors.outline);
}

void ShellScaffold::place() {
    const int w = width();
    const int h = height();
    const bool pinned = isPinned();
    // The page column starts after this strip, and hovering does not change it, so widening the
    // rail covers the page without laying it out again.
    const int strip = pinned ? sidebarWidth : railWidth;
    const bool folded = h < foldShellBelowHeight;
    columnLayout_->setContentsMargins(0, 0, 0, folded ? foldedPageBandHeight : pageBandHeight);
    topBar_->setFixedHeight(folded ? foldedTopBarHeight : topBarHeight);
    // The extra pixel leaves the separator line from paintEvent() uncovered, and the max keeps the
    // width from going negative in a very narrow window.
    column_->setGeometry(strip + 1, 0, std::max(0, w - strip - 1), h);
    const int target = targetBoxWidth();
    sidebar_->setMode(pinned, !pinned && !hovered_);
    sidebar_->setGeometry(0, 0, target, h);
    shadow_->setVisible(!pinned && hovered_);
    // A running animation would go on overwriting the box geometry set below.
    widthAnim_->stop();
    // The width jumps when pinned, while the scaffold is not visible, and when the box is already
    // there; only a visible, unpinned rail is animated.
    if (pinned || !isVisible() || boxWidth_ == target) {
        boxWidth_ = target;
        box_->setGeometry(0, 0, target, h);
    } else {
        // The sidebar is laid out at its target width at once; the box reveals it.
        box_->setGeometry(0, 0, boxWidth_, h);
        widthAnim_->setStartValue(boxWidth_);
        widthAnim_->setEndValue(target);
        widthAnim_->start();
    }
    shadow_->setGeometry(boxWidth_, 0, RailShadow::width, h);
    // The stacking order is rebuilt from the bottom up: the sidebar over the page, its shadow
    // next, the assistant on top. Changing these calls around would change what covers what.
    box_->raise();
    shadow_->raise();
    aiOverlay_->raiseAbove();
    update();
}

// ---- AppShell ----

AppShell::AppShell(ProviderContainer& container, QWidget* parent) : ShellHost(parent, false), container_(container) {
    setObjectName(u"appShell"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    gate_ = new MandatoryUpdateGate(
        container_, [this](QWidget* gate) { return scaffold_ = new ShellScaffold(container_, pageStack(), gate); },
        this);
    layout->addWidget(gate_);

    Clock& clock = container_.clock();
    termsTimer_ = clock.after(0, this, [this] { spawn(checkTerms(), this); });
    // Each tick only invalidates the count, so whatever listens to that provider gets the new
    // number without knowing about the timer.
    poller_ = clock.every(notificationPollMs, this, [this] { container_.invalidate(notificationCountProvider); });
}

AppShell::~AppShell() = default;

void AppShell::showPage(QWidget* page, const QString& location) {
    // The base class puts the page in place first; the sidebar and top bar are then told where it
    // is.
    ShellHost::showPage(page, location);
    scaffold_->setLocation(location);
}

ShellFactory AppShell::factory() {
    return [](ProviderContainer& container, QWidget* parent) -> ShellHost* { return new AppShell(container, parent); };
}

QCoro::Task<void> AppShell::checkTerms() {
    // Set before the wait, so it says that the check has begun, not how it ended.
    termsChecked_ = true;
    // The shell may be destroyed during the wait below, for example when the user leaves it. The
    // QPointer shows that afterwards, and the local container pointer avoids reading a member of a
    // deleted object.
    QPointer<AppShell> self(this);
    ProviderContainer* container = &container_;
    // The user info the onboarding gate loaded already serves here too.
    const ApiResult<UserInfo> result = co_await container->future(userInfoProvider);
    if (!self || result.isFailure()) co_return;
    const Json& info = result.data().data();
    const auto it = info.find("accepted_policy");
    // Consent is asked for only if the field is there and does not mean yes. A missing field or a
    // failed request ends quietly with no dialog, while a null value does bring it up.
    if (it == info.end() || policyAccepted(*it)) co_return;
    co_await showTermsConsentDialog(self.data(), *container);
}
