/*
 * Paints two clickable total cards that act as a filter. A click or key press only reports a
 * direction to the owner; the selection changes when the owner calls setSummary, which stores the
 * data and passes it to both cards through render(). Each card paints itself, and its fade is
 * computed from the clock at every repaint, with the timer doing no more than asking for frames.
 */
#include "features/transactions_feed/presentation/feed_summary_cards.h"

#include "features/transactions_feed/transactions_feed_texts.h"
#include "shared/format/money_format.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace feed {

namespace {
constexpr char16_t feedNorthEast = 0xf1e1;  // arrow up-right
constexpr char16_t feedSouthWest = 0xf1e5;  // arrow down-left
constexpr int feedFadeFrameMs = 16;

QColor feedIncomeColor() { return AppColors::positive(); }
}  // namespace

FeedSummaryCard::FeedSummaryCard(char16_t glyph, std::function<QColor()> accent, QWidget* parent)
    : QWidget(parent), glyph_(glyph), accent_(std::move(accent)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void FeedSummaryCard::setTexts(const QString& title, const QString& value, bool muted) {
    title_ = title;
    value_ = value;
    muted_ = muted;
    // The texts are painted, not held in child labels, so assistive tools get them through the
    // accessible name.
    setAccessibleName(title + u' ' + value);
    update();
}

void FeedSummaryCard::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

qint64 FeedSummaryCard::now() const { return OverlayHost::clockFor(this).nowMs(); }

// Linear from the opacity at the start of the fade to the target. Halfway through dimming, at 90
// ms, it gives 1 + (0.55 - 1) * 0.5 = 0.775.
qreal FeedSummaryCard::opacity() const {
    const qreal target = dimmed_ ? dimmedOpacity : 1.0;
    if (!fade_.active()) return target;
    const qreal t = std::clamp(qreal(now() - fadeStart_) / fadeMs, 0.0, 1.0);
    return fadeFrom_ + (target - fadeFrom_) * t;
}

void FeedSummaryCard::setDimmed(bool dimmed) {
    if (dimmed_ == dimmed) return;
    // Must be read before dimmed_ and fadeStart_ change, since opacity() depends on both. A fade
    // reversed midway thus goes on from the opacity on screen and does not jump.
    fadeFrom_ = opacity();
    dimmed_ = dimmed;
    fadeStart_ = now();
    fade_ = OverlayHost::clockFor(this).every(feedFadeFrameMs, this, [this] {
        // Cancelled before the repaint, so the last frame is drawn at exactly the target opacity.
        if (now() - fadeStart_ >= fadeMs) fade_.cancel();
        update();
    });
    update();
}

void FeedSummaryCard::paintEvent(QPaintEvent*) {
    const ThemeColors& theme = AppTheme::colors();
    // Asked for at every paint, so a changed colour shows with the next repaint.
    const QColor accent = accent_();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity());
    // Drawn 1 px inside the widget so that the border, up to 1.5 px wide and centred on this edge,
    // is not clipped.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (selected_) {
        p.setPen(QPen(accent, 1.5));
        p.setBrush(withAlpha(accent, 0.08));
    } else {
        p.setPen(QPen(hasFocus() ? accent : theme.outline, 1));
        p.setBrush(theme.surface);
    }
    p.drawRoundedRect(box, 12, 12);

    const QRectF badge(14, (height() - 40) / 2.0, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(accent, 0.12));
    p.drawEllipse(badge);
    p.setFont(theme::iconFont(22));
    p.setPen(accent);
    p.drawText(badge, Qt::AlignCenter, QString(QChar(glyph_)));

    const int left = int(badge.right()) + 12;
    const int textWidth = width() - left - 14;
    const QFont titleFont = theme::uiFont(13);
    const QFontMetrics titleMetrics(titleFont);
    // In the 76 px card the title takes 16 to 36 and the value 36 to 62.
    const int top = height() / 2 - 22;
    p.setFont(titleFont);
    p.setPen(theme.secondaryText);
    // A selected card keeps 20 px of the title's width back for the check mark drawn after it.
    const QString title = titleMetrics.elidedText(title_, Qt::ElideRight, textWidth - (selected_ ? 20 : 0));
    p.drawText(QRect(left, top, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (selected_) {
        p.setFont(theme::iconFont(16));
        p.setPen(accent);
        p.drawText(QRect(left + titleMetrics.horizontalAdvance(title) + 4, top, 18, 20), Qt::AlignCenter,
                   QString(QChar(icons::check)));
    }
    // One line, shrunk until it fits.
    QFont valueFont = theme::uiFont(18, QFont::Bold);
    // Goes down to size 10 at the least; a value still too wide there is elided when drawn.
    for (int size = 18; size > 10 && QFontMetrics(valueFont).horizontalAdvance(value_) > textWidth; --size)
        valueFont = theme::uiFont(size - 1, QFont::Bold);
    p.setFont(valueFont);
    p.setPen(muted_ ? AppColors::muted() : accent);
    p.drawText(QRect(left, top + 20, textWidth, 26), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(valueFont).elidedText(value_, Qt::ElideRight, textWidth));
}

void FeedSummaryCard::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the card gives no click, so a press can be taken back by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void FeedSummaryCard::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    // Other keys go to the base class, which leaves them for the parent widget.
    QWidget::keyPressEvent(event);
}

FeedSummaryCards::FeedSummaryCards(std::function<void(QString)> onToggle, QWidget* parent)
    : QWidget(parent), onToggle_(std::move(onToggle)) {
    setObjectName(u"feedSummaryCards"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    expenses_ = new FeedSummaryCard(feedNorthEast, &AppColors::errorColor, this);
    expenses_->setObjectName(u"feedExpensesCard"_s);
    incomes_ = new FeedSummaryCard(feedSouthWest, &feedIncomeColor, this);
    incomes_->setObjectName(u"feedIncomesCard"_s);
    row->addWidget(expenses_);
    row->addWidget(incomes_);
    connect(expenses_, &FeedSummaryCard::clicked, this, [this] {
        // Sent even when this card is already selected; turning that into switching the filter off
        // is up to the receiver.
        if (onToggle_) onToggle_(QString::fromUtf16(FeedDirection::chiqim));
    });
    connect(incomes_, &FeedSummaryCard::clicked, this, [this] {
        if (onToggle_) onToggle_(QString::fromUtf16(FeedDirection::kirim));
    });
    render();
}

void FeedSummaryCards::setSummary(const std::optional<FeedSummary>& summary, const std::optional<QString>& direction) {
    summary_ = summary;
    direction_ = direction;
    render();
}

void FeedSummaryCards::render() {
    // Without a direction both comparisons are false, so neither card is selected or dimmed.
    const bool chiqim = direction_ == QStringView(FeedDirection::chiqim);
    const bool kirim = direction_ == QStringView(FeedDirection::kirim);
    const auto value = [this](double amount) {
        return summary_ ? format::formatMoney(amount, summary_->currencyCode) : u"\u2014"_s;
    };
    // The argument is evaluated before the lambda tests summary_, so it needs a check of its own;
    // the 0 is never shown, as the lambda returns a dash then.
    expenses_->setTexts(FeedStrings::expenses(), value(summary_ ? summary_->chiqim : 0), !summary_);
    incomes_->setTexts(FeedStrings::incomes(), value(summary_ ? summary_->kirim : 0), !summary_);
    expenses_->setSelected(chiqim);
    expenses_->setDimmed(kirim);
    incomes_->setSelected(kirim);
    incomes_->setDimmed(chiqim);
}

void FeedSummaryCards::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only the texts are stored in the cards; colours are fetched while painting.
    if (event->type() == QEvent::LanguageChange) render();
}

}  // namespace feed
