#include "features/ai_support/presentation/ai_chat_bubble.h"

#include "features/ai_support/presentation/ai_answer_text.h"
#include "features/ai_support/presentation/ai_support_glyphs.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ai_support {

namespace {

QLabel* plainLabel(const QString& text, int px, int weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = theme::uiFont(px, QFont::Weight(weight));
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// A glyph and a text on one line.
QWidget* iconLine(char16_t glyph, QLabel* label, const QColor& color, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    if (theme::hasIconFont()) {
        auto* icon = plainLabel(QString(QChar(glyph)), 14, 400, color, row);
        icon->setFont(theme::iconFont(14));
        h->addWidget(icon, 0, Qt::AlignTop);
    }
    label->setParent(row);
    h->addWidget(label, 1);
    return row;
}

}  // namespace

QString aiMoneyText(const AiSupportStrings& strings, double amount, const QString& currency) {
    const QString unit = currency == u"UZS" ? strings.pick(u"сум", u"so'm") : currency;
    return format::formatMoney(amount) + u' ' + unit;
}

QString describeAiCharge(const AiSupportStrings& strings, const AiCharge& charge) {
    const QString label =
        charge.isScan() ? strings.pick(u"AI-скан", u"AI skan") : strings.pick(u"AI-импорт", u"AI import");
    if (charge.source == u"first_free") return strings.ai_charge_first_free(label);
    if (charge.source == u"quota")
        return charge.quotaLeft ? strings.ai_charge_quota_left(label, charge.units, *charge.quotaLeft)
                                : strings.ai_charge_quota(label, charge.units);
    if (charge.source == u"wallet")
        return strings.ai_charge_wallet(label, charge.units, aiMoneyText(strings, charge.amount, charge.currency));
    return strings.ai_charge_free(label);
}

int aiBubbleMaxWidth(int windowWidth, int available) {
    return std::min(std::clamp(windowWidth / 2, 320, 680), int(available * 0.85));
}

AiChatBubble::AiChatBubble(ChatMessagePtr message, std::function<void()> onRetry, bool isNew,
                           std::function<void(const AiChatAction&)> onAction, QWidget* parent)
    : QFrame(parent), message_(std::move(message)) {
    setObjectName(u"ai_chat_bubble"_s);
    const ChatMessage& m = *message_;
    const AiSupportStrings s = aiL();
    const ThemeColors& c = AppTheme::colors();
    const Qt::Alignment side = isUser() ? Qt::AlignRight : Qt::AlignLeft;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);

    if (isNew)
        column->addWidget(iconLine(icons::visibility, plainLabel(s.pick(u"Новое", u"Yangi"), 11, 600, c.primary, this),
                                   c.primary, this),
                          0, side);
    if (m.role == ChatRole::operator_)
        column->addWidget(
            iconLine(glyphs::supportAgent, plainLabel(s.pick(u"Оператор", u"Operator"), 12, 600, c.primary, this),
                     c.primary, this),
            0, side);
    if (m.imagePath && QFileInfo::exists(*m.imagePath)) {
        QImageReader reader(*m.imagePath);
        const QSize full = reader.size();
        if (full.isValid() && full.width() > 400) reader.setScaledSize(QSize(400, full.height() * 400 / full.width()));
        const QImage image = reader.read();
        if (!image.isNull()) {
            const QImage shown = image.scaledToWidth(180, Qt::SmoothTransformation);
            QPixmap rounded(shown.size());
            rounded.fill(Qt::transparent);
            QPainter p(&rounded);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath clip;
            clip.addRoundedRect(QRectF(rounded.rect()), 8, 8);
            p.setClipPath(clip);
            p.drawImage(0, 0, shown);
            p.end();
            auto* picture = new QLabel(this);
            picture->setObjectName(u"ai_bubble_image"_s);
            picture->setPixmap(rounded);
            column->addWidget(picture, 0, side);
        }
    }
    if (m.attachmentName) {
        auto* name = plainLabel(*m.attachmentName, 12, 400, c.hint, this);
        name->setObjectName(u"ai_bubble_attachment"_s);
        name->setMaximumWidth(260);
        name->setText(name->fontMetrics().elidedText(*m.attachmentName, Qt::ElideRight, 240));
        column->addWidget(iconLine(glyphs::description, name, c.hint, this), 0, side);
    }
    if (isUser()) {
        content_ = plainLabel(m.content, 14, 400, c.onSurface, this);
        content_->setWordWrap(true);
        content_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        content_->setAlignment(Qt::AlignRight);
    } else {
        content_ = new AiAnswerText(m.content, m.failed ? std::optional<QColor>(AppColors::red()) : std::nullopt, this);
    }
    content_->setContextMenuPolicy(m.failed ? Qt::PreventContextMenu : Qt::NoContextMenu);
    // A right click on the text copies like one on the bubble.
    content_->installEventFilter(this);
    column->addWidget(content_);

    if (m.failed && onRetry) {
        retry_ = new QToolButton(this);
        retry_->setObjectName(u"ai_bubble_retry"_s);
        retry_->setToolButtonStyle(Qt::ToolButtonTextOnly);
        retry_->setAutoRaise(true);
        retry_->setCursor(Qt::PointingHandCursor);
        const QString label = s.pick(u"Попробуйте снова", u"Qaytadan urinib ko'ring");
        retry_->setText(theme::hasIconFont() ? QString(QChar(icons::refresh)) + u"  "_s + label : label);
        connect(retry_, &QToolButton::clicked, this, [onRetry] { onRetry(); });
        column->addWidget(retry_, 0, side);
    }
    if (onAction && !m.actions.isEmpty()) {
        column->addSpacing(8);
        auto* flow = new QWidget(this);
        auto* chipsLayout = new FlowLayout(flow, 8, 8);
        chipsLayout->setContentsMargins(0, 0, 0, 0);
        for (const AiChatAction& a : m.actions) {
            auto* chip = new QToolButton(flow);
            chip->setObjectName(u"ai_action_chip"_s);
            chip->setCursor(Qt::PointingHandCursor);
            const QString glyph =
                theme::hasIconFont()
                    ? QString(QChar(a.isReviewImport() ? icons::factCheck : glyphs::arrowForward)) + u"  "_s
                    : QString();
            chip->setText(glyph + a.label);
            chip->setFont(theme::uiFont(13, QFont::DemiBold));
            QColor fill = c.primary;
            fill.setAlphaF(0.10);
            chip->setStyleSheet(
                u"QToolButton{border:none;border-radius:14px;padding:6px 12px;color:%1;background:%2}"_s.arg(
                    c.primary.name(), fill.name(QColor::HexArgb)));
            connect(chip, &QToolButton::clicked, this, [onAction, a] { onAction(a); });
            chipsLayout->addWidget(chip);
            chips_ << chip;
        }
        column->addWidget(flow);
    }
    if (!m.charges.isEmpty()) {
        QStringList parts;
        for (const AiCharge& charge : m.charges) parts << describeAiCharge(s, charge);
        charges_ = plainLabel(parts.join(u" · "_s), 11, 400, c.hint, this);
        charges_->setObjectName(u"ai_bubble_charges"_s);
        charges_->setWordWrap(true);
        column->addWidget(iconLine(icons::receipt, charges_, c.hint, this));
    }
}

void AiChatBubble::fitTo(int windowWidth, int available) {
    const int most = aiBubbleMaxWidth(windowWidth, available);
    // As wide as the text needs, up to the limit; chips and charges take the whole width.
    content_->setWordWrap(false);
    int natural = content_->sizeHint().width();
    content_->setWordWrap(true);
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != content_) natural = std::max(natural, w->sizeHint().width());
    if (!chips_.isEmpty() || charges_) natural = most;
    const QMargins m = layout()->contentsMargins();
    const int width = std::min(most, natural + m.left() + m.right());
    setFixedWidth(width);
    setFixedHeight(layout()->totalHeightForWidth(width));
}

void AiChatBubble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& c = AppTheme::colors();
    const ChatMessage& m = *message_;
    QColor fill;
    QPen pen(Qt::NoPen);
    if (m.failed) {
        fill = AppColors::red();
        fill.setAlphaF(0.08);
    } else if (isUser()) {
        fill = c.primary;
        fill.setAlphaF(0.12);
    } else {
        fill = c.surface;
        QColor border = c.outline;
        border.setAlphaF(border.alphaF() * 0.5);
        pen = QPen(border, 1);
    }
    // Radius 14 everywhere but the lower corner on the speaker's side.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal big = 14, small = 4;
    const qreal bl = isUser() ? big : small, br = isUser() ? small : big;
    QPainterPath path;
    path.moveTo(r.left() + big, r.top());
    path.lineTo(r.right() - big, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + big);
    path.lineTo(r.right(), r.bottom() - br);
    path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
    path.lineTo(r.left() + bl, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
    path.lineTo(r.left(), r.top() + big);
    path.quadTo(r.left(), r.top(), r.left() + big, r.top());
    p.setPen(pen);
    p.setBrush(fill);
    p.drawPath(path);
}

void AiChatBubble::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        copyContent();
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void AiChatBubble::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

bool AiChatBubble::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        copyContent();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void AiChatBubble::copyContent() {
    if (message_->failed || message_->content.isEmpty()) return;
    QGuiApplication::clipboard()->setText(message_->content);
    if (isVisible()) showSuccess(this, l10n::tr(u"Скопировано", u"Nusxalandi"));
}

}  // namespace ai_support
