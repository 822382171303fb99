/*
 * Paints the badge and the chip by hand, lays out the page frame and builds the button styles, all
 * from a colour the caller gives. The two painted widgets keep their inputs in fields: a setter
 * stores the value and asks for a repaint, a new layout or both, by what the value affects. The
 * frame asks the navigator each time whether there is a page to go back to and keeps no answer of
 * its own.
 */
#include "features/engagement/social_tasks/presentation/social_task_widgets.h"

#include "core/state/container.h"
#include "features/engagement/common/engagement_utils.h"
#include "features/engagement/social_tasks/social_tasks_texts.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace socialtasks {

// The fixed policy holds the widget at its size hint, which is the diameter both ways.
KindBadge::KindBadge(int diameter, QWidget* parent) : QWidget(parent), diameter_(diameter) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KindBadge::setSlug(const QString& iconSlug) {
    slug_ = iconSlug;
    update();
}

void KindBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = socialTaskColor(slug_);
    // Centred, should the widget be given more room than the diameter: 50 px for a badge of 40
    // leaves 5 at each side.
    const QRectF circle((width() - diameter_) / 2.0, (height() - diameter_) / 2.0, diameter_, diameter_);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, 0.12));
    p.drawEllipse(circle);
    p.setFont(theme::iconFont(int(diameter_ * 0.5)));
    p.setPen(color);
    p.drawText(circle, Qt::AlignCenter, QString(QChar(socialTaskIcon(slug_))));
}

TintChip::TintChip(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The text and the glyph both change the width, hence the new layout; the repaint covers a change
// of colour alone. A glyph of 0 means none, and takes no room.
void TintChip::set(const QString& text, QColor color, char16_t glyph) {
    text_ = text;
    color_ = color;
    glyph_ = glyph;
    updateGeometry();
    update();
}

void TintChip::setFillAlpha(qreal alpha) {
    fillAlpha_ = alpha;
    update();
}

void TintChip::setGlyphSize(int px) {
    glyphSize_ = px;
    updateGeometry();
}

// The width is the sum of what paintEvent() lays out. A text of 80 with a glyph of 16 gives 12 +
// 22 + 80 + 4 + 12 = 130; the height is 30 until the glyph size passes 18.
QSize TintChip::sizeHint() const {
    const int text = QFontMetrics(theme::uiFont(13, QFont::DemiBold)).horizontalAdvance(text_);
    const int glyph = glyph_ ? glyphSize_ + 6 : 0;
    // A few pixels over the advance: the rounded advance can fall short of what eliding measures.
    return {12 + glyph + text + 4 + 12, std::max(30, glyphSize_ + 12)};
}

void TintChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color_, fillAlpha_));
    // Half a pixel in on each side keeps the smoothed edge inside the widget; a radius of half the
    // height makes the ends round.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(color_);
    int x = 12;
    if (glyph_) {
        p.setFont(theme::iconFont(glyphSize_));
        p.drawText(QRect(x, 0, glyphSize_, height()), Qt::AlignCenter, QString(QChar(glyph_)));
        x += glyphSize_ + 6;
    }
    const QFont font = theme::uiFont(13, QFont::DemiBold);
    p.setFont(font);
    // The right margin is 8 here against 12 in sizeHint(), which gives the text more slack. In the
    // 130 px chip the text starts at 34 and has 130 - 34 - 8 = 88 for its 80. Change the two
    // methods together.
    const QRect textRect(x, 0, width() - x - 8, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font).elidedText(text_, Qt::ElideRight, textRect.width()));
}

SocialPageFrame::SocialPageFrame(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(24, 20, 24, 16);
    column_->setSpacing(16);
    auto* head = new QHBoxLayout();
    head->setSpacing(8);
    back_ = iconButton(icons::arrowBack, u"socialPageBack"_s, this);
    connect(back_, &QToolButton::clicked, this, [this] {
        Navigator& nav = container_.read(navigatorProvider);
        // Asked again at the click, since the stack may have changed while the arrow was on
        // screen.
        if (nav.canPop()) nav.pop();
    });
    head->addWidget(back_);
    title_ = plainLabel(u"largeTitle"_s, this);
    title_->setObjectName(u"socialPageTitle"_s);
    head->addWidget(title_, 1);
    column_->addLayout(head);
    back_->setVisible(container_.read(navigatorProvider).canPop());
}

void SocialPageFrame::setTitle(const QString& title) { title_->setText(title); }

// The stretch of 1 gives the child the height the heading leaves. A child set earlier stays in the
// column.
void SocialPageFrame::setChild(QWidget* child) {
    child->setParent(this);
    column_->addWidget(child, 1);
}

void SocialPageFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The stack may have changed since the page was built (a page pushed over it and popped).
    back_->setVisible(container_.read(navigatorProvider).canPop());
}

// The disabled fill is written as HexArgb because the plain name() drops the alpha and would give
// the full colour.
void styleFilledIn(AppButton* button, const QColor& color) {
    button->setStyleSheet(
        u"QPushButton { background: %1; color: white; border: none; }"
        "QPushButton:hover { background: %2; }"
        "QPushButton:disabled { background: %3; color: rgba(255, 255, 255, 200); }"_s.arg(
            color.name(), color.darker(110).name(), withAlpha(color, 0.5).name(QColor::HexArgb)));
}

// The fill goes from 12 % at rest to 20 % under the pointer and 6 % when disabled, where the text
// fades to 45 %.
void styleTonalIn(AppButton* button, const QColor& color) {
    button->setStyleSheet(
        u"QPushButton { background: %1; color: %2; border: none; }"
        "QPushButton:hover { background: %3; }"
        "QPushButton:disabled { background: %4; color: %5; }"_s.arg(
            withAlpha(color, 0.12).name(QColor::HexArgb), color.name(), withAlpha(color, 0.2).name(QColor::HexArgb),
            withAlpha(color, 0.06).name(QColor::HexArgb), withAlpha(color, 0.45).name(QColor::HexArgb)));
}

// The context widget is where the toast is shown; a link that opens leaves no message.
void openTaskLink(QWidget* context, ProviderContainer& container, const QString& link) {
    if (!engagement::openExternalUrl(container, link)) showError(context, TasksText().linkFailed());
}

QString rewardText(double amount) { return TasksText().reward(engagement::formatAmount(amount)); }

}  // namespace socialtasks
