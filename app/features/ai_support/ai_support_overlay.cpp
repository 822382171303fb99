/*
 * Floats a round button with an unread badge over a host widget, and a chat panel above it while
 * the panel provider says open. Button clicks, Escape and the page's close request change only
 * that provider; the overlay listens to it and to the unread count, and relayout() then creates,
 * places or removes the widgets. Pure functions of the area and a lift give the rectangles, and
 * the lift comes from the host's controls near the right edge. Event filters bring in host
 * resizes, late children and moving controls. The shadows are drawn by a sibling widget that must
 * stay directly under the overlay.
 */
#include "features/ai_support/ai_support_overlay.h"

#include "core/state/container.h"
#include "features/ai_support/ai_support_controller.h"
#include "features/ai_support/ai_support_texts.h"
#include "features/ai_support/presentation/ai_support_bot_image.h"
#include "features/ai_support/presentation/ai_support_page.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/focus_scope.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int buttonSize = 40;
constexpr int edge = 10;
// The button's 10 margin and 40 height plus a gap of 10 above it, so it has to change together
// with edge and buttonSize.
constexpr int panelBottom = 60;
constexpr int panelRadius = 16;
constexpr int gapOverControl = 6;
constexpr int sliver = 8;

// A soft shadow: rings of falling opacity around the shape, without a blur pass.
void paintShadow(QPainter& p, const QRectF& shape, qreal radius, int spread, qreal opacity, qreal dy) {
    p.setPen(Qt::NoPen);
    const QRectF base = shape.translated(0, dy);
    // Drawn from the outermost ring inwards. The rings are filled shapes that overlap, so the
    // shade adds up towards the shape. With spread 12, t goes from 1/13 at the rim to 12/13 next
    // to the shape.
    for (int i = spread; i >= 1; --i) {
        const qreal t = 1.0 - qreal(i) / (spread + 1);
        QColor c(0, 0, 0);
        c.setAlphaF(std::clamp(opacity * t * t / spread * 1.2, 0.0, 1.0));
        p.setBrush(c);
        const qreal r = radius + i;
        p.drawRoundedRect(base.adjusted(-i, -i, i, i), r, r);
    }
}

// The shadows of the button and the panel, under the overlay. It takes no mouse input, so
// the shadows never swallow a click meant for the page.
class AiSupportShade : public QWidget {
public:
    explicit AiSupportShade(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(u"ai_support_shade"_s);
    }

    // Rectangles are in this widget's coordinates, and an empty one casts no shadow.
    void setShapes(QRect button, QRect panel) {
        button_ = button;
        panel_ = panel;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!panel_.isEmpty()) paintShadow(p, panel_, panelRadius, 12, 0.5, 4);
        if (!button_.isEmpty()) paintShadow(p, button_, buttonSize / 2.0, 6, 0.4, 2);
    }

private:
    QRect button_;
    QRect panel_;
};

// The unread count over the button's corner: a pill in the primary colour with a white rim.
// It takes no mouse input.
class AiSupportBadge : public QLabel {
public:
    explicit AiSupportBadge(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(theme::uiFont(10, QFont::Bold));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half the 1.5 pen width, so the rim is not cut at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(AppColors::primaryColor());
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// What a user presses or types into.
bool isControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// The part of w its parents leave shown, in the coordinates of in.
QRect shownRect(const QWidget* w, const QWidget* in) {
    // A control scrolled out of view, or cut off by a parent, counts only with what is left of it,
    // which may be an empty rectangle. The widget given as in must be an ancestor of w, as mapTo
    // requires.
    QRect r(w->mapTo(in, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != in; p = p->parentWidget())
        r &= QRect(p->mapTo(in, QPoint(0, 0)), p->size());
    return r & in->rect();
}

// Accepts null, which is what a QPointer yields once its widget has been deleted.
bool canTakeFocus(QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus && w->window()->isVisible();
}

}  // namespace

QRect aiSupportPanelRect(QSize area, int lift) {
    // The lift raises the bottom edge, and below the 680 cap the height shrinks by the same
    // amount, so the top stays at 72. An area of 1024 by 640 gives height 508 without a lift and
    // 474 with a lift of 34.
    const int bottom = panelBottom + lift;
    const int h = std::min(680, area.height() - bottom - 72);
    const int w = std::min(400, area.width() - 2 * edge);
    // The height must exceed 200: an area 333 high gives 201 and a panel, 332 gives 200 and none.
    if (h <= 200 || w <= 0) return {};
    return {area.width() - edge - w, area.height() - bottom - h, w, h};
}

QRect aiSupportButtonRect(QSize area, int lift) {
    return {area.width() - edge - buttonSize, area.height() - edge - buttonSize - lift, buttonSize, buttonSize};
}

bool aiSupportCovers(QRect over, QRect control) {
    const QRect hidden = over & control;
    if (hidden.isEmpty() || control.isEmpty()) return false;
    // A sliver along an edge hides none of a control's text.
    if (hidden.width() <= sliver || hidden.height() <= sliver) return false;
    // For the 40 pixel button the limit is 240. A 1024 by 80 bar is large, so covering its right
    // end does not count while its centre is free; a 160 by 44 button is not large and counts as
    // hidden at once.
    const bool large = control.width() >= 6 * over.width() || control.height() >= 6 * over.height();
    if (!large) return true;
    if (over.contains(control.center())) return true;
    return qint64(hidden.width()) * hidden.height() * 4 >= qint64(control.width()) * control.height();
}

QString aiSupportBadgeText(int count) {
    if (count <= 0) return {};
    return count > 99 ? u"99+"_s : QString::number(count);
}

// ---- button ----

AiSupportButton::AiSupportButton(ProviderContainer& container, QWidget* parent)
    : QAbstractButton(parent), container_(container) {
    setObjectName(u"ai_support_button"_s);
    setFixedSize(buttonSize, buttonSize);
    setCursor(Qt::PointingHandCursor);
    // Tab only, so a mouse click leaves the focus in the page. The new panel can then remember the
    // page's control and give the focus back to it.
    setFocusPolicy(Qt::TabFocus);
    bot_ = new AiSupportBotImage(buttonSize, this);
    connect(this, &QAbstractButton::clicked, this, [this] { container_.notifier(aiSupportPanelProvider).toggle(); });
    // Needs bot_, so it comes after the image is made.
    refresh();
}

// The button does not listen to the providers itself: the overlay calls this from relayout(). The
// values are cached here, and painting, texts and badgeCount() all use the cached ones, so both
// are read before retranslate().
void AiSupportButton::refresh() {
    open_ = container_.read(aiSupportPanelProvider);
    unread_ = container_.read(aiSupportUnreadProvider);
    bot_->setVisible(!open_);
    retranslate();
    update();
}

void AiSupportButton::retranslate() {
    setToolTip(open_ ? ai_support_texts::close() : ai_support_texts::title());
    // The accessible name carries the full number even where the badge is capped: 100 unread reads
    // as (100) while the badge shows 99+.
    const int count = badgeCount();
    QString name = open_ ? ai_support_texts::close() : ai_support_texts::title();
    if (!open_ && count >= 1)
        name += u", "_s + l10n::tr(u"Новое сообщение", u"Yangi xabar") + u" ("_s + QString::number(count) + u')';
    setAccessibleName(name);
}

void AiSupportButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QAbstractButton::changeEvent(event);
}

bool AiSupportButton::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: return true;  // shown by our own delay below, not the style's
    case QEvent::Enter:
        // The text and position are taken when the timer fires, so a language change during the
        // wait still shows the right tip.
        tooltipTimer_ = container_.clock().after(
            tooltipDelayMs, this, [this] { QToolTip::showText(mapToGlobal(QPoint(0, height())), toolTip(), this); });
        break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
        // Stops a tip still waiting and hides one already shown. A press counts too, because the
        // click it starts changes what the tip should say.
        tooltipTimer_.cancel();
        QToolTip::hideText();
        break;
    default: break;
    }
    return QAbstractButton::event(event);
}

// Only the disc is pressable, not its square: the corner (0, 0) is 20 off the centre both ways,
// and 400 + 400 exceeds the squared radius of 400.
bool AiSupportButton::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    return d.x() * d.x() + d.y() * d.y() <= (buttonSize / 2.0) * (buttonSize / 2.0);
}

void AiSupportButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& c = AppTheme::colors();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(hasFocus() ? QPen(c.focusBorder, 1.5) : QPen(Qt::NoPen));
    p.setBrush(isDown() ? c.surface.darker(106) : c.surface);
    p.drawEllipse(box);
    if (!open_) return;  // the bot image shows
    if (theme::hasIconFont()) {
        p.setFont(theme::iconFont(26));
        p.setPen(c.secondaryText);
        p.drawText(box, Qt::AlignCenter, QString(QChar(icons::expandMore)));
    } else {
        // Without the icon font the arrow is drawn by hand, around the centre (20, 20) from (13,
        // 17) down to (20, 24) and up to (27, 17).
        QPen pen(c.secondaryText, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        const QPointF m = box.center();
        p.drawPolyline(QPolygonF{{m.x() - 7, m.y() - 3}, {m.x(), m.y() + 4}, {m.x() + 7, m.y() - 3}});
    }
}

// ---- panel ----

AiSupportPanel::AiSupportPanel(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), container_(container), returnFocus_(QApplication::focusWidget()) {
    // returnFocus_ was already taken in the initializer list, before this panel or its page could
    // receive the focus. Taken later, it could name a widget inside the panel.
    setObjectName(u"ai_support_panel"_s);
    // The panel takes the focus when it opens, so Escape closes it at once.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    // Leaves room for the one pixel outline that paintEvent draws around the page.
    column->setContentsMargins(1, 1, 1, 1);
    page_ = new ai_support::AiSupportPage(container, this);
    column->addWidget(page_);
    connect(page_, &ai_support::AiSupportPage::closeRequested, this, &AiSupportPanel::close);
}

// Changes only the provider. The overlay's listener hides the panel and schedules its deletion, so
// callers should not count on the panel still being shown afterwards.
void AiSupportPanel::close() { container_.notifier(aiSupportPanelProvider).close(); }

bool AiSupportPanel::event(QEvent* event) {
    // Escape inside the panel is the panel's: no window shortcut may take it first.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Once accepted, Qt delivers the key as a normal press instead of firing a shortcut,
            // and keyPressEvent below then closes the panel. Escape with a modifier is left alone
            // in both places.
            event->accept();
            return true;
        }
    }
    return QFrame::event(event);
}

void AiSupportPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

bool AiSupportPanel::focusNextPrevChild(bool next) { return moveFocusWithin(this, next); }

void AiSupportPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& c = AppTheme::colors();
    p.setPen(QPen(c.outline, 1));
    p.setBrush(c.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), panelRadius, panelRadius);
}

// ---- overlay ----

AiSupportOverlay::AiSupportOverlay(ProviderContainer& container, QWidget* host)
    : QWidget(host), container_(container), host_(host) {
    setObjectName(u"ai_support_overlay"_s);
    // A child of the host, not of the overlay: the overlay's mask would cut the shadows off at the
    // edges of the button and panel. The destructor therefore has to delete it.
    shade_ = new AiSupportShade(host);
    button_ = new AiSupportButton(container, this);
    badge_ = new AiSupportBadge(this);
    badge_->setObjectName(u"ai_support_button_badge"_s);
    badge_->hide();

    subscriptions_ += container_.listen(aiSupportPanelProvider, [this] { relayout(); });
    subscriptions_ += container_.listen(aiSupportUnreadProvider, [this] { relayout(); });
    // Host events pass through both this filter and the application's, so their handling in
    // eventFilter must tolerate running twice.
    host->installEventFilter(this);
    // A control of the page that shows, hides or moves may come into the button's corner.
    qApp->installEventFilter(this);
    setGeometry(host->rect());
    shade_->setGeometry(host->rect());
    shade_->show();
    show();
    raiseAbove();
    relayout();
}

AiSupportOverlay::~AiSupportOverlay() {
    qApp->removeEventFilter(this);
    // host_ and shade_ are weak pointers, since either may already be gone while the host is being
    // torn down.
    if (host_) host_->removeEventFilter(this);
    delete shade_.data();
}

bool AiSupportOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched != host_ && watched->isWidgetType()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::EnabledChange: {
            auto* w = static_cast<QWidget*>(watched);
            // Only widgets of the page count. Without leaving out the overlay's own children, each
            // move of the button in relayout() would queue another relayout.
            if (host_ && w != this && w != shade_.data() && !isAncestorOf(w) && host_->isAncestorOf(w)) placeLater();
            break;
        }
        default: break;
        }
        // The application filter sees events of the whole program, so it only watches and lets
        // them pass.
        return false;
    }
    if (watched == host_) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(host_->rect());
            if (shade_) shade_->setGeometry(host_->rect());
            relayout();
            break;
        // A child just added may not be fully constructed yet, so it is only compared by address.
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
            // A page added to the host later must not cover the button.
            if (static_cast<QChildEvent*>(event)->child() != this &&
                static_cast<QChildEvent*>(event)->child() != shade_.data())
                raiseAbove();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AiSupportOverlay::raiseAbove() {
    // The shade goes first so that the overlay ends up above it; the other way round the shadows
    // would darken the button and panel.
    if (shade_) shade_->raise();
    raise();
}

// Also runs when the window becomes too low while the provider still says open. Growing it again
// builds a new panel with a new page.
void AiSupportOverlay::removePanel() {
    if (!panel_) return;
    AiSupportPanel* gone = panel_;
    // Cleared before hiding and moving the focus, so that anything those events set off already
    // finds no panel.
    panel_ = nullptr;
    const QPointer<QWidget> back = gone->returnFocus();
    // Hidden now and deleted later: the close may come from a click inside the panel.
    gone->hide();
    gone->deleteLater();
    // Comes after hide(), which can move the focus itself. A control that has since been deleted,
    // hidden or disabled is skipped.
    if (canTakeFocus(back) && !gone->isAncestorOf(back)) back->setFocus(Qt::OtherFocusReason);
}

void AiSupportOverlay::placeLater() {
    if (placePending_) return;
    placePending_ = true;
    // One page change can send many events, and the flag folds them into a single relayout once
    // control is back in the event loop. Tied to this, the queued call is dropped if the overlay
    // is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before the work, so a change that arrives during relayout() can queue the next
            // one.
            placePending_ = false;
            relayout();
        },
        Qt::QueuedConnection);
}

int AiSupportOverlay::liftOverControls(QSize area) const {
    if (!host_) return 0;
    QList<QRect> controls;
    // The strip the button can move in, as it only goes straight up. Controls outside it can never
    // be hidden, whatever the lift.
    const QRect column(area.width() - edge - buttonSize, 0, buttonSize, area.height());
    for (QWidget* w : host_->findChildren<QWidget*>()) {
        if (!isControl(w) || !w->isVisible() || !w->isEnabled() || w == this || isAncestorOf(w)) continue;
        const QRect r = shownRect(w, host_);
        if (r.intersects(column)) controls << r;
    }
    int lift = 0;
    // Up past each control it would hide, as long as it stays within the area.
    for (int guard = 0; guard < 8; ++guard) {
        // Tested anew after each lift, because the higher place may hide another control.
        const QRect at = aiSupportButtonRect(area, lift);
        const auto hidden =
            std::find_if(controls.begin(), controls.end(), [&](const QRect& c) { return aiSupportCovers(at, c); });
        if (hidden == controls.end()) return lift;
        // Puts the button's lower edge 6 above the control. In a 640 high area with a control's
        // top at 602 the lift is 640 - 10 - 602 + 6 = 34, so the button spans 556 to 596.
        lift = area.height() - edge - hidden->top() + gapOverControl;
        // With no room left above, the button goes back to its corner, as it also does when eight
        // passes find no free place.
        if (aiSupportButtonRect(area, lift).top() < 0) return 0;
    }
    return 0;
}

void AiSupportOverlay::relayout() {
    const QSize area = size();
    const bool open = container_.read(aiSupportPanelProvider);
    const int lift = liftOverControls(area);
    // Closed and too low both give an empty rectangle and are treated alike from here on.
    const QRect panelRect = open ? aiSupportPanelRect(area, lift) : QRect();
    if (panelRect.isEmpty()) {
        removePanel();
    } else {
        // An existing panel is only moved, which keeps its page and the focus inside it.
        if (!panel_) {
            panel_ = new AiSupportPanel(container_, this);
            panel_->show();
            // The question field takes the focus, so typing starts there and Escape closes.
            panel_->setFocus(Qt::OtherFocusReason);
            panel_->page()->focusQuestion();
        }
        panel_->setGeometry(panelRect);
    }

    const QRect buttonRect = aiSupportButtonRect(area, lift);
    button_->setGeometry(buttonRect);
    // Must come before badgeCount() below, which returns what this call caches.
    button_->refresh();
    button_->raise();

    // Outside the mask the layer neither paints nor takes the mouse, so each visible part has to
    // be added to it.
    QRegion mask(buttonRect);
    if (!panelRect.isEmpty()) mask += panelRect;
    const QString badgeText = aiSupportBadgeText(button_->badgeCount());
    if (badgeText.isEmpty()) {
        badge_->hide();
    } else {
        badge_->setText(badgeText);
        const int h = 16;
        // Never narrower than high, so a single digit gets a circle and longer texts a pill.
        const int w = std::max(h, badge_->fontMetrics().horizontalAdvance(badgeText) + 10);
        // QRect::right() is the last pixel inside, hence the + 1. The badge sticks out 4 above and
        // to the right of the button, so it needs its own part of the mask.
        const QRect r(buttonRect.right() + 1 + 4 - w, buttonRect.top() - 4, w, h);
        badge_->setGeometry(r);
        badge_->show();
        badge_->raise();
        mask += r;
    }
    setMask(mask);
    // The shade has the same geometry as the overlay, so the rectangles fit without mapping.
    if (shade_) static_cast<AiSupportShade*>(shade_.data())->setShapes(buttonRect, panelRect);
}
