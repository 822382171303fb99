/*
 * Draws the banner as a row: icon, title, action button and, if dismissible, a slot with the
 * seconds left and then a close button. The constructor builds the widgets, starts the countdown
 * and tells the engagement log the banner is visible; tick, setBanner and style or language
 * changes go through render, which puts banner_ and remaining_ on the screen. A press on the
 * action runs act, which offers the task, goes to a page or opens an address. retire ends the
 * countdown and the log entry, at the latest in the destructor.
 */
#include "features/engagement/in_app_banner/in_app_banner_card.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/engagement/common/engagement_utils.h"
#include "features/engagement/in_app_banner/banner_engagement.h"
#include "features/engagement/in_app_banner/banner_target_navigator.h"
#include "features/engagement/in_app_banner/in_app_banner_controller.h"
#include "features/engagement/in_app_banner/in_app_banner_texts.h"
#include "features/engagement/social_tasks/social_tasks_controller.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace inappbanner {

namespace {
// The icon font's "info_outline", which theme/icons.h does not name yet.
constexpr char16_t bannerInfoOutline = 0xe88f;
}  // namespace

// An unknown severity is shown as info, here and in severityGlyph, so a new one has to be added to
// both.
QColor severityColor(const QString& severity) {
    if (severity == u"critical") return AppColors::errorColor();
    if (severity == u"warning") return AppColors::attention();
    return AppColors::info();
}

char16_t severityGlyph(const QString& severity) {
    if (severity == u"critical") return icons::errorOutline;
    if (severity == u"warning") return icons::warning;
    return bannerInfoOutline;
}

namespace {
constexpr int bannerSlotWidth = 44;
constexpr int bannerButtonHeight = 36;
constexpr int bannerStripButtonHeight = 26;
constexpr int bannerThinButtonHeight = 24;
// A label from the service longer than this is cut rather than crowding the title out.
constexpr int bannerButtonMostText = 240;

QFont bannerButtonFont() { return theme::uiFont(14, QFont::Medium); }
}  // namespace

// The filled action button in the banner's own colour, which no theme tone carries.
class BannerActionButton : public QPushButton {
public:
    explicit BannerActionButton(QWidget* parent) : QPushButton(parent) {
        setObjectName(u"bannerAction"_s);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFixedHeight(bannerButtonHeight);
    }
    void setColor(QColor color) {
        color_ = color;
        update();
    }
    // Keeps the height as well as applying it, so event() can set it again after a polish.
    void setButtonHeight(int height) {
        height_ = height;
        setFixedHeight(height);
    }
    // Text width rounded up plus 2, at most 240, plus 32 for the sides: text of 99.3 gives 102 +
    // 32 = 134, and text of 300 gives 240 + 32 = 272.
    QSize sizeHint() const override {
        const qreal text = QFontMetricsF(bannerButtonFont(), this).horizontalAdvance(text_());
        return {std::min(int(std::ceil(text)) + 2, bannerButtonMostText) + 32, height_};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* e) override {
        const bool done = QPushButton::event(e);
        // The style sheet's minimum height for buttons arrives with every polish.
        if (e->type() == QEvent::Polish) setFixedHeight(height_);
        return done;
    }
    // Paints the whole button without the base class, so the pressed, hovered and focused states
    // have to be drawn here.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = color_;
        if (isDown())
            fill = fill.darker(125);
        else if (underMouse())
            fill = fill.darker(110);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, 8, 8);
        if (hasFocus()) {
            // A ring inside the fill, visible on every severity colour.
            p.setPen(QPen(QColor(255, 255, 255, 220), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), 6, 6);
        }
        p.setFont(bannerButtonFont());
        p.setPen(Qt::white);
        const QRect inner = rect().adjusted(15, 0, -15, 0);
        const QFontMetricsF metrics(p.font(), this);
        const QString shown = metrics.horizontalAdvance(text_()) <= inner.width()
                                  ? text_()
                                  : metrics.elidedText(text_(), Qt::ElideRight, inner.width());
        p.drawText(inner, Qt::AlignCenter, shown);
    }

private:
    QString text_() const { return text(); }
    QColor color_ = AppColors::info();
    int height_ = bannerButtonHeight;
};

// The seconds left before the banner may be closed, in the banner's colour.
class BannerCountdownMark : public QWidget {
public:
    explicit BannerCountdownMark(QWidget* parent) : QWidget(parent) {
        setObjectName(u"bannerCountdown"_s);
        setFixedSize(bannerSlotWidth, bannerStripButtonHeight);
    }
    void showSeconds(int seconds, QColor color) {
        text_ = QString::number(seconds);
        color_ = color;
        update();
    }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(theme::uiFont(15, QFont::DemiBold));
        p.setPen(color_);
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
    QColor color_;
};

InAppBannerCard::InAppBannerCard(ProviderContainer& container, InAppBanner banner, QWidget* parent)
    : QWidget(parent), container_(container), banner_(std::move(banner)) {
    setObjectName(u"inAppBannerCard"_s);
    setAttribute(Qt::WA_StyledBackground, false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(12);

    // The colour is worked out from banner_ at each call, so the icon follows a banner set later.
    icon_ = new IconWidget(
        severityGlyph(banner_.severity), 22, [this] { return severityColor(banner_.severity); }, this);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    title_ = new ClampedLabel(2, this);
    title_->setObjectName(u"bannerTitle"_s);
    title_->setProperty("role", u"medium"_s);
    // Markup in the service's text is shown as typed, not interpreted.
    title_->setTextFormat(Qt::PlainText);
    // The title asks for no width of its own and takes what the other parts leave; a long one
    // therefore cannot push the button out.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title_, 1, Qt::AlignVCenter);
    action_ = new BannerActionButton(this);
    row->addWidget(action_, 0, Qt::AlignVCenter);
    connect(action_, &QPushButton::clicked, this, [this] { spawn(act(), this); });

    if (banner_.isDismissible) {
        slot_ = new QWidget(this);
        slot_->setObjectName(u"bannerSlot"_s);
        // One width for both the number and the close button, so the title does not shift when
        // they change places.
        slot_->setFixedWidth(bannerSlotWidth);
        auto* inSlot = new QHBoxLayout(slot_);
        inSlot->setContentsMargins(0, 0, 0, 0);
        inSlot->setSpacing(0);
        mark_ = new BannerCountdownMark(slot_);
        inSlot->addWidget(mark_, 0, Qt::AlignCenter);
        close_ = iconButton(icons::close, u"bannerClose"_s, slot_, IconButtonTone::normal, 20);
        // Remembered so that applyHeights can give the button its own size back after a strip.
        closeSize_ = close_->minimumSize();
        close_->setFocusPolicy(Qt::StrongFocus);
        inSlot->addWidget(close_, 0, Qt::AlignCenter);
        connect(close_, &QToolButton::clicked, this,
                [this] { spawn(container_.notifier(inAppBannerProvider).dismiss(), this); });
        row->addWidget(slot_, 0, Qt::AlignVCenter);
    }

    // A negative delay counts as none. With 5, five ticks bring it to 0 and the close button
    // appears.
    remaining_ = std::max(0, banner_.dismissAfterSeconds);
    if (remaining_ > 0) countdown_ = container_.clock().every(1000, this, [this] { tick(); });
    if (banner_.engagementEnabled) {
        log_ = container_.read(bannerEngagementProvider);
        if (log_) log_->visible(banner_.id);
    }
    render();
}

// Covers a card destroyed without having been retired; retire does nothing the second time.
InAppBannerCard::~InAppBannerCard() { retire(); }

void InAppBannerCard::setBanner(InAppBanner banner) {
    // The countdown and the log belong to one banner id, so an update for another banner is
    // ignored. For the same id the count goes on from where it was.
    if (banner.id != banner_.id) return;
    banner_ = std::move(banner);
    render();
    update();
}

// retired_ is set first, so hidden is reported once at most; afterwards tick and act do nothing.
void InAppBannerCard::retire() {
    if (retired_) return;
    retired_ = true;
    countdown_.cancel();
    if (log_) log_->hidden(banner_.id);
}

void InAppBannerCard::tick() {
    if (retired_) return;
    remaining_ = std::max(0, remaining_ - 1);
    if (remaining_ == 0) countdown_.cancel();
    render();
}

QAbstractButton* InAppBannerCard::actionButton() const { return action_; }

// Null while the count runs or when the banner is not dismissible, so a caller gets the button
// only once closing is allowed.
QToolButton* InAppBannerCard::closeButton() const { return close_ && remaining_ < 1 ? close_ : nullptr; }

QString InAppBannerCard::countdownText() const { return mark_ && remaining_ >= 1 ? mark_->text() : QString(); }

QString InAppBannerCard::titleText() const { return title_->text(); }

void InAppBannerCard::setStrip(bool strip) {
    if (strip == strip_) return;
    strip_ = strip;
    applyHeights();
}

void InAppBannerCard::setThin(bool thin) {
    if (thin == thin_) return;
    thin_ = thin;
    applyHeights();
}

void InAppBannerCard::applyHeights() {
    // Thin counts only inside a strip; setThin alone is remembered and takes effect once
    // setStrip(true) follows.
    const bool thin = strip_ && thin_;
    // With the button as the tallest part the card is 36 + 2 * 10 = 56 high, 26 + 2 * 3 = 32 as a
    // strip and 24 + 2 * 1 = 26 when thin.
    const int pad = thin ? 1 : strip_ ? 3 : 10;
    layout()->setContentsMargins(16, pad, 8, pad);
    title_->setMaxLines(strip_ ? 1 : 2);
    action_->setButtonHeight(thin ? bannerThinButtonHeight : strip_ ? bannerStripButtonHeight : bannerButtonHeight);
    if (mark_) mark_->setFixedHeight(thin ? bannerThinButtonHeight : bannerStripButtonHeight);
    // The close button as low as the number it follows, so the strip keeps one height.
    if (close_) {
        if (strip_) {
            const int side = thin ? bannerThinButtonHeight : bannerStripButtonHeight;
            close_->setFixedSize(side, side);
        } else {
            close_->setFixedSize(closeSize_);
        }
    }
    // The slot's new size reaches the row only once the slot itself asks again.
    if (slot_) slot_->updateGeometry();
    // The margins and child sizes changed, so both this row and the parent's layout have to
    // measure again.
    layout()->invalidate();
    updateGeometry();
}

void InAppBannerCard::render() {
    const QColor color = severityColor(banner_.severity);
    icon_->setGlyph(severityGlyph(banner_.severity));
    title_->setText(banner_.title);
    action_->setText(banner_.ctaLabel.isEmpty() ? goText() : banner_.ctaLabel);
    action_->setColor(color);
    action_->updateGeometry();
    if (slot_) {
        const bool counting = remaining_ >= 1;
        // The focus stays on the slot when the close button takes the number's place.
        mark_->setVisible(counting);
        if (counting) mark_->showSeconds(remaining_, color);
        close_->setVisible(!counting);
        close_->setToolTip(closeText());
        close_->setAccessibleName(closeText());
    }
}

// Takes the first target that applies: the task, then the page when there is no external address,
// then the address. Each outcome goes to the log as cta_click.
QCoro::Task<void> InAppBannerCard::act() {
    if (acting_ || retired_) co_return;
    // The card may be destroyed while the task is offered or the page changes, so what is needed
    // later is copied into the coroutine and the card is reached through self.
    QPointer<InAppBannerCard> self(this);
    ProviderContainer& container = container_;
    const InAppBanner banner = banner_;
    const std::shared_ptr<BannerEngagement> log = log_;
    if (banner.modal) {
        if (log) log->action(banner.id, u"cta_click"_s, u"opened"_s);
        // Refers to the local banner, which lives as long as the coroutine, not to banner_.
        const InAppBannerModalTask& task = *banner.modal;
        // Only this branch waits, so only here can a second press arrive while the first is still
        // running.
        acting_ = true;
        QCoro::Task<bool> proof = socialtasks::offerTaskProof(this, container,
                                                              socialtasks::TaskProofOffer{
                                                                  .taskId = task.socialTaskId,
                                                                  .title = task.title,
                                                                  .description = task.description,
                                                                  .targetUrl = task.targetUrl,
                                                                  .howToVideoUrl = task.howToVideoUrl,
                                                                  .rewardAmount = task.rewardAmount,
                                                              });
        (void)co_await std::move(proof);
        if (self) self->acting_ = false;
        co_return;
    }
    if (!banner.externalUrl) {
        const bool went = BannerTargetNavigator::navigate(container, banner.deepLink);
        // A page inside the app is logged as unknown when the router took it, not as opened.
        if (log) log->action(banner.id, u"cta_click"_s, went ? u"unknown"_s : u"failed"_s);
        co_return;
    }
    const bool opened = engagement::openExternalUrl(container, *banner.externalUrl);
    if (log) log->action(banner.id, u"cta_click"_s, opened ? u"opened"_s : u"failed"_s);
    if (!opened && self) showError(self, linkFailedText());
}

void InAppBannerCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = severityColor(banner_.severity);
    p.setPen(QPen(withAlpha(color, 0.35), 1));
    p.setBrush(withAlpha(color, 0.08));
    // Half a pixel inwards centres the 1-pixel line on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// render asks for the texts and colours again; update repaints the frame, which reads its colour
// only while painting.
void InAppBannerCard::changeEvent(QEvent* event) {
    const QEvent::Type t = event->type();
    if (t == QEvent::LanguageChange || t == QEvent::StyleChange || t == QEvent::PaletteChange) {
        render();
        update();
    }
    QWidget::changeEvent(event);
}

}  // namespace inappbanner
