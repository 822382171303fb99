/*
 * Draws an on-screen keyboard and keeps it in step with the settings and the field being edited.
 * VirtualKeyboardHost listens to the open, shown and settings providers; its sync() creates,
 * replaces or removes the panel, then apply() prepares the keys and place() puts the panel at the
 * bottom or at its floating spot. A tap goes from VkKeyButton through onPress to
 * VirtualKeyboardPanel::press, which edits text through the vk functions or changes a provider,
 * and such a change comes back by way of sync(). The keyboard's widgets refuse focus, so a tap on
 * a key leaves it with the field.
 */
#include "shared/virtual_keyboard/virtual_keyboard.h"

#include "core/state/container.h"
#include "shared/l10n/l10n.h"
#include "shared/virtual_keyboard/vk_editing.h"
#include "shared/virtual_keyboard/vk_settings_panel.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
namespace glyph {
// Code points from the private use area: they mean something only in the icon font they are drawn
// with.
constexpr char16_t enter = 0xe31b;
constexpr char16_t capsLock = 0xe318;
constexpr char16_t tab = 0xe31c;
constexpr char16_t hide = 0xe31a;
}  // namespace glyph

// panelHeight() adds the top and bottom padding and layoutKeys() takes them off again, so both
// must use these same values or the last row is cut.
constexpr int padSide = 8;
constexpr int padTop = 4;
constexpr int padBottom = 8;
constexpr int numpadGap = 14;

// fromRgb ignores the alpha byte, so a plain 0xRRGGBB gives an opaque colour.
QColor shade(QRgb rgb) { return QColor::fromRgb(rgb); }

// A font whose text fits width, starting from size and shrinking.
QFont fitted(QFont font, const QString& text, double width) {
    // Stops at 6 px even when the text is still too wide. The font has to be sized in pixels: one
    // sized in points reports -1 here and comes back unchanged.
    for (int guard = 0; guard < 40 && font.pixelSize() > 6; ++guard) {
        if (QFontMetricsF(font).horizontalAdvance(text) <= width) break;
        font.setPixelSize(font.pixelSize() - 1);
    }
    return font;
}

// Reaches the widgets that exist at the time of the call; keys are made later and set their own
// policy.
void noFocusTree(QWidget* w) {
    w->setFocusPolicy(Qt::NoFocus);
    for (QWidget* c : w->findChildren<QWidget*>()) c->setFocusPolicy(Qt::NoFocus);
}
}  // namespace

// ---- colours and sizes ----

VkColors VkColors::of(const QString& theme) {
    // "light" and "dark" force a scheme; any other value, such as "app", follows the program's
    // brightness.
    bool dark = AppColors::brightness() == Brightness::Dark;
    if (theme == u"light") dark = false;
    if (theme == u"dark") dark = true;
    VkColors c;
    if (dark) {
        c.background = shade(0x1D1B20);
        c.key = shade(0x2B2930);
        c.special = shade(0x36343B);
        c.pressed = shade(0x4A4751);
        c.outline = shade(0x49454F);
        c.content = shade(0xE6E0E9);
        c.muted = shade(0xCAC4D0);
        c.accent = shade(0xB9A8FF);
    } else {
        c.background = shade(0xF3EFF7);
        c.key = shade(0xFFFFFF);
        c.special = shade(0xE6E0E9);
        c.pressed = shade(0xD6CFE0);
        c.outline = shade(0xCAC4D0);
        c.content = shade(0x1D1B20);
        c.muted = shade(0x49454F);
        c.accent = shade(0x6938EF);
    }
    return c;
}

namespace vksize {
// Five rows have to fit in about a third of the window. With both scales at 1 a key wants 50 px: a
// window of 1000 px allows 61.2, so it stays 50; one of 600 px allows 34, so it shrinks to 34. The
// upper bound is kept at 30 or more because std::clamp needs its bounds in order.
double keyHeight(double heightScale, int windowHeight) {
    const double t = std::clamp(textScale, 0.8, 1.6);
    // Below about 541 px of window the upper bound would undercut the lower one; the lower wins.
    const double upper = std::max(30.0, (windowHeight * 0.34 - 34) / 5);
    return std::clamp(heightScale * 50 * t, 30.0, upper);
}

// The five rows are rounded together, not one by one, which matches the bottom edge that
// layoutKeys() gives the fifth row.
int panelHeight(double keyHeight) {
    return int(std::lround(5 * keyHeight)) + VirtualKeyboardPanel::titleHeight + padTop + padBottom;
}

// The width grows at a fifth of the rate of the height: a height scale of 1.5 gives 1.1, so 860
// becomes 946. In a window of 800 px the result is 784, which leaves 16 px free.
int floatingWidth(bool numpad, double heightScale, int availableWidth) {
    const double w = (numpad ? 1080.0 : 860.0) * (0.2 * heightScale + 0.8);
    // The window's edge wins over the least width.
    return int(std::lround(std::min(std::max(w, 420.0), double(availableWidth - 16))));
}
}  // namespace vksize

// ---- VkKeyButton ----

VkKeyButton::VkKeyButton(VkKey key, Clock& clock, QWidget* parent)
    : QWidget(parent), key_(std::move(key)), clock_(&clock), label_(key_.label) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

// The timer callbacks capture this, so none may stay pending past the button's life.
VkKeyButton::~VkKeyButton() { stopTimers(); }

void VkKeyButton::setLabel(const QString& label) {
    if (label_ == label) return;
    label_ = label;
    update();
}

void VkKeyButton::setFontSize(double size) {
    fontSize_ = size;
    update();
}

void VkKeyButton::setColors(const VkColors& colors) {
    colors_ = colors;
    update();
}

// active tints a Shift key with the accent colour; capsLock changes its icon.
void VkKeyButton::setActive(bool active, bool capsLock) {
    active_ = active;
    capsLock_ = capsLock;
    update();
}

void VkKeyButton::stopTimers() {
    delay_.cancel();
    repeat_.cancel();
    long_.cancel();
}

// Gives up the gesture without acting: with pressed_ cleared, the release that follows does
// nothing.
void VkKeyButton::cancel() {
    stopTimers();
    pressed_ = false;
    update();
}

// A repeating key acts at once, then again on a timer after a delay. Any other key waits for the
// release, because until then the press may still turn into a long one. The event is accepted in
// either case, so it does not travel on to the parent.
void VkKeyButton::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    longPressed_ = false;
    update();
    if (key_.repeats()) {
        if (onPress) onPress();
        delay_ = clock_->after(repeatDelayMs, this, [this] {
            repeat_ = clock_->every(repeatEveryMs, this, [this] {
                if (onPress) onPress();
            });
        });
    } else if (onLongPress) {
        // cancel() puts the key up before the action runs, so lifting the finger afterwards does
        // not add a normal press.
        long_ = clock_->after(longPressMs, this, [this] {
            longPressed_ = true;
            cancel();
            onLongPress();
        });
    }
}

// The pressed widget keeps receiving moves outside its own area, which is how leaving the key is
// noticed. Coming back does not resume the press.
void VkKeyButton::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // Dragged off the key: the gesture is given up.
    if (pressed_ && !rect().contains(event->position().toPoint())) cancel();
}

void VkKeyButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || !pressed_) return;
    // The state is settled before onPress, since the action may replace the keys, this one
    // included. Repeating keys are left out below because they already acted on the press.
    stopTimers();
    pressed_ = false;
    update();
    if (!key_.repeats() && !longPressed_ && onPress) onPress();
}

void VkKeyButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Keys are laid edge to edge; the inset of 3 px a side makes the visible 6 px gap between
    // them, while the gap itself still takes taps.
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    const bool accent = key_.kind == VkKeyKind::Enter || (key_.kind == VkKeyKind::Shift && active_);
    const bool plain = key_.kind == VkKeyKind::Char || key_.kind == VkKeyKind::Space;
    // Later choices win: pressed replaces the resting colour, and accent replaces both, with a
    // darker shade of its own while pressed.
    QColor fill = plain ? colors_.key : colors_.special;
    if (pressed_) fill = colors_.pressed;
    if (accent) fill = pressed_ ? colors_.accent.darker(115) : colors_.accent;
    const QColor ink = accent ? QColor(Qt::white) : colors_.content;

    // The shadow is left out while the key is down, which makes it look pushed in.
    if (!pressed_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 46));
        p.drawRoundedRect(box.translated(0, 1.5), 8, 8);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 8, 8);

    auto icon = [&](char16_t g, double size) {
        p.setFont(theme::iconFont(std::max(8, int(std::lround(size)))));
        p.setPen(ink);
        p.drawText(box, Qt::AlignCenter, QString(QChar(g)));
    };
    switch (key_.kind) {
    case VkKeyKind::Char: {
        QFont f = theme::uiFont(std::max(8, int(std::lround(fontSize_))), QFont::Medium);
        p.setFont(fitted(f, label_, box.width() - 6));
        p.setPen(ink);
        p.drawText(box, Qt::AlignCenter, label_);
        break;
    }
    case VkKeyKind::Space: {
        QFont f = theme::uiFont(std::max(8, int(std::lround(fontSize_ * 0.7))));
        p.setFont(fitted(f, label_, box.width() - 6));
        p.setPen(colors_.muted);
        p.drawText(box, Qt::AlignCenter, label_);
        break;
    }
    case VkKeyKind::Clear: {
        QFont f = theme::uiFont(std::max(8, int(std::lround(fontSize_))), QFont::Medium);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(box, Qt::AlignCenter, u"C"_s);
        break;
    }
    // Icon and badge are centred as one group. With an icon of 20 px and a badge of 16 px the
    // group is 40 px wide with its gap, so it starts 20 px left of the centre.
    case VkKeyKind::Lang: {
        const QFont iconFont = theme::iconFont(std::max(8, int(std::lround(fontSize_ * 0.85))));
        const QFont textFont = theme::uiFont(std::max(8, int(std::lround(fontSize_ * 0.75))), QFont::DemiBold);
        const QString g(QChar(icons::language));
        const double iw = QFontMetricsF(iconFont).horizontalAdvance(g);
        const double tw = QFontMetricsF(textFont).horizontalAdvance(label_);
        double x = box.center().x() - (iw + 4 + tw) / 2;
        p.setPen(ink);
        p.setFont(iconFont);
        p.drawText(QRectF(x, box.top(), iw, box.height()), Qt::AlignCenter, g);
        x += iw + 4;
        p.setFont(textFont);
        p.drawText(QRectF(x, box.top(), tw + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
        break;
    }
    case VkKeyKind::Backspace: icon(icons::backspace, fontSize_ * 1.05); break;
    case VkKeyKind::Enter: icon(glyph::enter, fontSize_ * 1.05); break;
    case VkKeyKind::Shift: icon(capsLock_ ? glyph::capsLock : icons::arrowUp, fontSize_ * 1.05); break;
    case VkKeyKind::Left: icon(icons::chevronLeft, fontSize_ * 1.05); break;
    case VkKeyKind::Right: icon(icons::chevronRight, fontSize_ * 1.05); break;
    case VkKeyKind::Tab: icon(glyph::tab, fontSize_ * 1.05); break;
    }
}

// ---- VkTitleButton ----

VkTitleButton::VkTitleButton(char16_t glyph, QWidget* parent) : QWidget(parent), glyph_(glyph) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void VkTitleButton::setGlyph(char16_t glyph) {
    glyph_ = glyph;
    update();
}

// The button shows nothing but an icon, so its name goes to the tooltip and to assistive tools.
void VkTitleButton::setLabel(const QString& label) {
    setToolTip(label);
    setAccessibleName(label);
}

void VkTitleButton::setColor(const QColor& color) {
    color_ = color;
    update();
}

void VkTitleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(theme::iconFont(20));
    p.setPen(color_);
    p.drawText(rect(), Qt::AlignCenter, QString(QChar(glyph_)));
}

// Accepted so that the press stops here: passed on to the title bar of a floating panel, it would
// start a drag.
void VkTitleButton::mousePressEvent(QMouseEvent* event) { event->accept(); }

// Releasing outside the button gives the click up.
void VkTitleButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

// ---- VirtualKeyboardPanel ----

VirtualKeyboardPanel::VirtualKeyboardPanel(ProviderContainer& container, OverlayHost* overlay, bool floating,
                                           QWidget* parent)
    : QWidget(parent), container_(container), overlay_(overlay), floating_(floating) {
    setObjectName(u"virtualKeyboard"_s);
    // Mouse events that no child takes end at the panel and do not reach the widget beneath it.
    setAttribute(Qt::WA_NoMousePropagation);

    titleBar_ = new QWidget(this);
    titleBar_->setObjectName(u"vkTitleBar"_s);
    auto* row = new QHBoxLayout(titleBar_);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(0);
    handle_ = new QLabel(titleBar_);
    handle_->setFont(theme::iconFont(18));
    handle_->setText(QString(QChar(floating ? icons::dragHandle : icons::keyboard)));
    title_ = new QLabel(titleBar_);
    title_->setObjectName(u"vkTitle"_s);
    title_->setFont(theme::uiFont(13, QFont::Medium));
    title_->setTextFormat(Qt::PlainText);
    placement_ = new VkTitleButton(floating ? icons::dock : icons::floating, titleBar_);
    placement_->setObjectName(u"vkPlacement"_s);
    settingsButton_ = new VkTitleButton(icons::tune, titleBar_);
    settingsButton_->setObjectName(u"vkSettings"_s);
    hide_ = new VkTitleButton(glyph::hide, titleBar_);
    hide_->setObjectName(u"vkHide"_s);
    row->addWidget(handle_);
    row->addSpacing(6);
    row->addWidget(title_);
    row->addStretch(1);
    row->addWidget(placement_);
    row->addWidget(settingsButton_);
    row->addWidget(hide_);
    // Dragging needs the filter on the title bar, so a docked panel cannot be moved. floating_
    // does not change during a panel's life: the host builds a new panel for the other mode.
    if (floating_) {
        titleBar_->setCursor(Qt::SizeAllCursor);
        titleBar_->installEventFilter(this);
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(28);
        shadow->setOffset(0, 6);
        shadow->setColor(QColor(0, 0, 0, 80));
        setGraphicsEffect(shadow);
    }

    // Changes the stored setting and nothing in this panel; the host hears of it and swaps the
    // panel.
    connect(placement_, &VkTitleButton::clicked, this, [this] {
        auto& controller = container_.notifier(vkSettingsProvider);
        controller.update(controller.state().copyWith({.floating = !floating_}));
    });
    connect(settingsButton_, &VkTitleButton::clicked, this, [this] {
        // The panel lies above the dialogs: the settings open on the layer below it.
        if (overlay_ && overlay_->target()) showVirtualKeyboardSettings(container_, overlay_->target());
    });
    connect(hide_, &VkTitleButton::clicked, this, [this] { container_.notifier(vkShownProvider).set(false); });

    keysArea_ = new QWidget(this);
    // Has to come after the title bar's widgets are created, and retranslate() likewise writes to
    // all of them.
    noFocusTree(this);
    retranslate();
}

VirtualKeyboardPanel::~VirtualKeyboardPanel() = default;

// Called for new settings and for a new window height. Buttons are remade only when there are none
// yet or when the language or the number block changed, so a plain resize keeps them and a key
// held down at the time.
void VirtualKeyboardPanel::apply(const VkSettings& settings, int windowHeight) {
    // Compared before settings_ is overwritten below; afterwards the difference would be gone.
    const bool rebuild =
        keys_.isEmpty() || settings.language != settings_.language || settings.numpad != settings_.numpad;
    settings_ = settings;
    colors_ = VkColors::of(settings.theme);
    keyHeight_ = vksize::keyHeight(settings.heightScale, windowHeight);
    Clock& clock = overlay_ ? overlay_->clock() : Clock::system();
    if (rebuild) {
        // A key may be the one whose press is being handled (the language key): it goes later.
        for (VkKeyButton* old : std::as_const(keys_)) {
            // deleteLater leaves the old button alive until the event loop runs, so it is hidden
            // now and loses its actions. A repeat timer checks onPress before it calls it.
            old->hide();
            old->onPress = nullptr;
            old->onLongPress = nullptr;
            old->deleteLater();
        }
        // The two row lists hold the same pointers as keys_, so the three are cleared together.
        keys_.clear();
        letterRows_.clear();
        numRows_.clear();
        auto build = [&](const QList<VkRow>& rows, QList<QList<VkKeyButton*>>& out) {
            for (const VkRow& r : rows) {
                QList<VkKeyButton*> buttons;
                for (const VkKey& k : r) {
                    auto* b = new VkKeyButton(k, clock, keysArea_);
                    // The key is captured by copy, so the action does not depend on the row lists,
                    // which are gone by the time of a tap.
                    b->onPress = [this, k] { press(k); };
                    if (k.kind == VkKeyKind::Shift) {
                        // Holding Shift toggles caps lock; a short tap goes through press()
                        // instead.
                        b->onLongPress = [this] {
                            capsLock_ = !capsLock_;
                            refreshLabels();
                        };
                    }
                    // A child added to a parent that is already visible stays hidden until it is
                    // shown explicitly.
                    b->show();
                    buttons << b;
                    keys_ << b;
                }
                out << buttons;
            }
        };
        build(vkLayout(settings.language), letterRows_);
        if (settings.numpad) build(vkNumericBlock(), numRows_);
    }
    // Text takes at most 55% of the key's height: 27.5 for a key of 50. The least key height, 30,
    // gives 16.5, so the upper bound stays above 10.
    const double fontSize = std::clamp(settings.fontSize * vksize::textScale, 10.0, keyHeight_ * 0.55);
    for (VkKeyButton* b : keys_) {
        b->setFontSize(fontSize);
        b->setColors(colors_);
    }
    applyColors();
    refreshLabels();
    // Called directly because new keys need places even when the panel's size does not change and
    // no resize event comes.
    layoutKeys();
    update();
}

// Null when the current layout has no key of that kind.
VkKeyButton* VirtualKeyboardPanel::keyOf(VkKeyKind kind) const {
    for (VkKeyButton* b : keys_)
        if (b->key().kind == kind) return b;
    return nullptr;
}

// Matches the label from the layout, not the one on display, so shift does not matter. If both
// blocks hold the label, the letter block wins, since its keys are added first.
VkKeyButton* VirtualKeyboardPanel::charKey(const QString& label) const {
    for (VkKeyButton* b : keys_)
        if (b->key().kind == VkKeyKind::Char && b->key().label == label) return b;
    return nullptr;
}

void VirtualKeyboardPanel::press(const VkKey& key) {
    switch (key.kind) {
    case VkKeyKind::Char: {
        // Shift lasts for one character and is dropped right after it; caps lock stays. With both
        // on, the letter is still upper case.
        const bool upper = shift_ || capsLock_;
        vk::insert(upper ? key.label.toUpper() : key.label);
        if (shift_) {
            shift_ = false;
            refreshLabels();
        }
        break;
    }
    case VkKeyKind::Backspace: vk::backspace(); break;
    case VkKeyKind::Enter: vk::enter(); break;
    // With caps lock on, a tap clears both states; otherwise it toggles the one-character shift.
    case VkKeyKind::Shift:
        if (capsLock_) {
            capsLock_ = false;
            shift_ = false;
        } else {
            shift_ = !shift_;
        }
        refreshLabels();
        break;
    case VkKeyKind::Space: vk::insert(u" "_s); break;
    // No relabelling here: the new language returns through the host, which calls apply() and so
    // rebuilds the keys.
    case VkKeyKind::Lang: container_.notifier(vkSettingsProvider).cycleLanguage(); break;
    case VkKeyKind::Left: vk::move(-1); break;
    case VkKeyKind::Right: vk::move(1); break;
    case VkKeyKind::Clear: vk::clear(); break;
    case VkKeyKind::Tab: vk::focusNext(); break;
    }
}

void VirtualKeyboardPanel::applyColors() {
    // The keyboard's own scheme, whatever the program's style sheet gives labels.
    const QString sheet = u"color: %1; background: transparent;"_s.arg(colors_.content.name());
    handle_->setStyleSheet(sheet);
    title_->setStyleSheet(sheet);
    // These buttons paint their own icon, so they take the colour directly and not from a style
    // sheet.
    for (VkTitleButton* b : {placement_, settingsButton_, hide_}) b->setColor(colors_.content);
}

// Has to run after any change of shift_, capsLock_ or the language, as the buttons keep their own
// copy of the label.
void VirtualKeyboardPanel::refreshLabels() {
    const bool upper = shift_ || capsLock_;
    for (VkKeyButton* b : keys_) {
        switch (b->key().kind) {
        case VkKeyKind::Char: b->setLabel(upper ? b->key().label.toUpper() : b->key().label); break;
        case VkKeyKind::Space: b->setLabel(vkSpaceLabel(settings_.language)); break;
        case VkKeyKind::Lang: b->setLabel(vkLanguageBadge(settings_.language)); break;
        case VkKeyKind::Shift: b->setActive(upper, capsLock_); break;
        default: break;
        }
    }
}

void VirtualKeyboardPanel::retranslate() {
    title_->setText(floating_ ? l10n::tr(u"Экранная клавиатура — перетащите", u"Ekran klaviaturasi — sudrab ko'chiring")
                              : l10n::tr(u"Экранная клавиатура", u"Ekran klaviaturasi"));
    placement_->setLabel(floating_ ? l10n::tr(u"Закрепить снизу", u"Pastga biriktirish")
                                   : l10n::tr(u"Плавающий режим", u"Suzuvchi rejim"));
    settingsButton_->setLabel(l10n::tr(u"Настройки клавиатуры", u"Klaviatura sozlamalari"));
    hide_->setLabel(l10n::tr(u"Скрыть", u"Yashirish"));
}

void VirtualKeyboardPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    // "As in the program" follows a theme switch while the keyboard is open.
    if (event->type() == QEvent::PaletteChange && settings_.theme == u"app" && !keys_.isEmpty()) {
        colors_ = VkColors::of(settings_.theme);
        for (VkKeyButton* b : std::as_const(keys_)) b->setColors(colors_);
        applyColors();
        update();
    }
    QWidget::changeEvent(event);
}

void VirtualKeyboardPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutKeys();
}

// Depends on keyHeight_, which apply() sets, and on the panel's current size. Rows are placed from
// the top at that height.
void VirtualKeyboardPanel::layoutKeys() {
    const QRect inner = rect().adjusted(padSide, padTop, -padSide, -padBottom);
    titleBar_->setGeometry(inner.x(), inner.y(), inner.width(), titleHeight);
    keysArea_->setGeometry(inner.x(), inner.y() + titleHeight, inner.width(),
                           std::max(0, inner.height() - titleHeight));

    const int width = keysArea_->width();
    const bool numpad = !numRows_.isEmpty();
    // On a wide window the keys stop growing at 1150 px, or 1500 with the number block, and are
    // centred.
    const double content = std::min<double>(width, numpad ? 1500 : 1150);
    const double x0 = (width - content) / 2;
    // Letters get four fifths of what the gap leaves. For a content width of 1094: (1094 - 14) * 4
    // / 5 = 864 for the letters and 216 for the number block.
    const double letters = numpad ? (content - numpadGap) * 4 / 5 : content;
    const double h = keyHeight_;
    // Edges are rounded from the running total of flex, not from single widths, so neighbours
    // share an edge and no error builds up. Three equal keys in 100 px get edges 0, 33, 67 and
    // 100, that is widths of 33, 34 and 33.
    auto place = [&](const QList<QList<VkKeyButton*>>& rows, double left, double span) {
        for (int r = 0; r < rows.size(); ++r) {
            int total = 0;
            for (VkKeyButton* b : rows[r]) total += b->key().flex;
            // A row without flex would divide by zero; it is skipped but still keeps its height.
            if (total == 0) continue;
            int before = 0;
            const int top = int(std::lround(r * h));
            const int bottom = int(std::lround((r + 1) * h));
            for (VkKeyButton* b : rows[r]) {
                const int x1 = int(std::lround(left + span * before / total));
                before += b->key().flex;
                const int x2 = int(std::lround(left + span * before / total));
                b->setGeometry(x1, top, x2 - x1, bottom - top);
            }
        }
    };
    place(letterRows_, x0, letters);
    if (numpad) place(numRows_, x0 + letters + numpadGap, content - letters - numpadGap);
}

void VirtualKeyboardPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (floating_) {
        // Half a pixel inwards, so that the 1 px outline covers whole pixels and is not cut at the
        // widget's edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(colors_.outline, 1));
        p.setBrush(colors_.background);
        p.drawRoundedRect(r, 14, 14);
        return;
    }
    p.fillRect(rect(), colors_.background);
    p.setPen(QPen(colors_.outline, 1));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

// Turns a press, moves and a release on the title bar into dragged steps and one dragFinished. The
// panel does not move itself; the host does that, because it knows the window's bounds.
bool VirtualKeyboardPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == titleBar_ && floating_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) dragFrom_ = e->globalPosition().toPoint();
            return true;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (!dragFrom_) return false;
            // Global coordinates, because the bar moves along with the drag and local ones would
            // shift under the cursor.
            const QPoint now = e->globalPosition().toPoint();
            const QPoint delta = now - *dragFrom_;
            dragFrom_ = now;
            if (!delta.isNull()) emit dragged(delta);
            return true;
        }
        case QEvent::MouseButtonRelease:
            // Also sent after a click without movement; the host then has no new place to store,
            // or stores the same one again.
            if (dragFrom_) {
                dragFrom_.reset();
                emit dragFinished();
            }
            return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- VirtualKeyboardHost ----

VirtualKeyboardHost::VirtualKeyboardHost(ProviderContainer& container, OverlayHost* overlay)
    : QObject(overlay), container_(container), overlay_(overlay), target_(overlay ? overlay->target() : nullptr) {
    setObjectName(u"VirtualKeyboardHost"_s);
    if (target_) target_->installEventFilter(this);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The application's filter sees presses on any widget, which is how a tap beside the field
        // is noticed.
        app->installEventFilter(this);
        connect(app, &QApplication::focusChanged, this, &VirtualKeyboardHost::onFocusChanged);
    }
    // Opening shows the panel when there is a field to type into. sync() is called here too, so
    // the panel follows the open flag even when the shown flag keeps its value.
    subscriptions_ += container_.listen(vkOpenProvider, [this](bool open) {
        setShown(open && vk::target() != nullptr);
        sync();
    });
    subscriptions_ += container_.listen(vkShownProvider, [this] { sync(); });
    subscriptions_ += container_.listen(vkSettingsProvider, [this] { sync(); });
    sync();
}

VirtualKeyboardHost::~VirtualKeyboardHost() {
    // Dropped first, so no provider change can call sync() during destruction.
    subscriptions_.clear();
    if (overlay_ && panel_) {
        overlay_->setKeyboardWidget(nullptr);
        overlay_->setKeyboardReserve(0);
    }
}

void VirtualKeyboardHost::setShown(bool shown) { container_.notifier(vkShownProvider).set(shown); }

void VirtualKeyboardHost::hideForScan() { setShown(false); }

// Brings the panel in line with the providers and may be called at any time. It removes a panel
// that is unwanted or of the wrong mode, creates one if needed, then applies the settings and
// places it.
void VirtualKeyboardHost::sync() {
    if (!overlay_ || !target_) return;
    const bool visible = container_.read(vkOpenProvider) && container_.read(vkShownProvider);
    const VkSettings settings = container_.read(vkSettingsProvider);
    if (panel_ && (!visible || panel_->isFloating() != settings.floating)) {
        // A new panel starts afresh: shift off, the floating place from the settings.
        overlay_->setKeyboardWidget(nullptr);
        overlay_->setKeyboardReserve(0);
        panel_ = nullptr;
        floatPos_.reset();
    }
    if (!visible) return;
    if (!panel_) {
        auto* panel = new VirtualKeyboardPanel(container_, overlay_, settings.floating);
        connect(panel, &VirtualKeyboardPanel::dragged, this, [this](QPoint delta) {
            if (!panel_) return;
            // Starts from placedAt_, the place after clamping, so the first drag works without a
            // floatPos_, and after pushing against an edge the panel moves back at once.
            floatPos_ = clampFloating(placedAt_ + delta, panel_->size());
            place();
        });
        // The place is stored when the drag ends, not at each step. The update leads back to
        // sync(), which keeps this panel because its mode is unchanged.
        connect(panel, &VirtualKeyboardPanel::dragFinished, this, [this] {
            if (!floatPos_) return;
            auto& controller = container_.notifier(vkSettingsProvider);
            controller.update(
                controller.state().copyWith({.floatX = double(floatPos_->x()), .floatY = double(floatPos_->y())}));
        });
        panel_ = panel;
        overlay_->setKeyboardWidget(panel);
    }
    // apply() goes first: it sets the key height that the resize made by place() lays the keys out
    // with.
    panel_->apply(settings, target_->height());
    place();
    panel_->show();
}

// In an area 1000 px wide a panel of 860 px may start from 0 to 140. One larger than the area goes
// to 0, so its top left corner stays in view.
QPoint VirtualKeyboardHost::clampFloating(QPoint p, QSize panel) const {
    const QSize area = target_ ? target_->size() : QSize();
    return {std::clamp(p.x(), 0, std::max(0, area.width() - panel.width())),
            std::clamp(p.y(), 0, std::max(0, area.height() - panel.height()))};
}

void VirtualKeyboardHost::place() {
    if (!panel_ || !target_ || !overlay_) return;
    const VkSettings settings = container_.read(vkSettingsProvider);
    const QSize area = target_->size();
    // The same formula and window height as in apply(), so that the panel's height matches its
    // rows.
    const double h = vksize::keyHeight(settings.heightScale, area.height());
    const int height = vksize::panelHeight(h);
    if (!panel_->isFloating()) {
        // A docked panel reserves its height in the overlay; a floating one lies over the content
        // and reserves nothing.
        overlay_->setKeyboardReserve(height);
        panel_->setGeometry(0, area.height() - height, area.width(), height);
        return;
    }
    overlay_->setKeyboardReserve(0);
    const QSize size(vksize::floatingWidth(settings.numpad, settings.heightScale, area.width()), height);
    QPoint start;
    // The place dragged to with this panel comes first, then the stored one. A negative floatX
    // means none is stored, and the panel starts centred, 24 px above the bottom.
    if (floatPos_)
        start = *floatPos_;
    else if (settings.floatX >= 0)
        start = QPoint(int(std::lround(settings.floatX)), int(std::lround(settings.floatY)));
    else
        start = QPoint((area.width() - size.width()) / 2, area.height() - size.height() - 24);
    // Clamped for this placement alone: floatPos_ and the settings keep the wanted place, so the
    // panel returns to it when the window grows again.
    placedAt_ = clampFloating(start, size);
    panel_->setGeometry(QRect(placedAt_, size));
}

// A tap on the field or within tapSlop of it shows the keyboard, one elsewhere hides it. This is
// also how a keyboard hidden by its button comes back.
void VirtualKeyboardHost::checkTap(QPoint globalPos) {
    tapQueued_ = false;
    QWidget* field = vk::target();
    bool shown = false;
    if (field && field->isVisible()) {
        const QRect box(field->mapToGlobal(QPoint(0, 0)), field->size());
        shown = box.adjusted(-tapSlop, -tapSlop, tapSlop, tapSlop).contains(globalPos);
    }
    setShown(shown);
}

void VirtualKeyboardHost::onFocusChanged() {
    // Hides when no field is left to type into. Moving to another field changes nothing here;
    // showing is left to the tap and to the open flag.
    if (!vk::target()) setShown(false);
}

// Watches without consuming: it returns false on every path, so widgets get their events as usual.
bool VirtualKeyboardHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_ && event->type() == QEvent::Resize) {
        if (panel_) {
            // The key height depends on the window's height, so a resize needs apply() as well as
            // place().
            panel_->apply(container_.read(vkSettingsProvider), target_->height());
            place();
        }
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress || tapQueued_ || !target_) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Events for objects that are not widgets, and presses in other windows, are not judged.
    if (!w || !(w == target_ || target_->isAncestorOf(w))) return false;
    // A tap on a key lies outside the field and would otherwise hide the keyboard.
    if (panel_ && (w == panel_ || panel_->isAncestorOf(w))) return false;
    if (!container_.read(vkOpenProvider)) return false;
    // Judged once the tap's own focus change has happened.
    const QPoint globalPos = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    // One press can pass here several times, through both filters and again for each parent it
    // travels to; the flag lets one check be queued until checkTap() clears it.
    tapQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this, globalPos] { checkTap(globalPos); }, Qt::QueuedConnection);
    return false;
}
