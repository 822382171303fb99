/*
 * Shows that an answer is being prepared: a painted arc beside two hint labels. With a start time
 * set, a one-second timer advances the arc and renders the labels again, choosing the second line
 * from the time waited. Without one there is no timer, the arc stands still and the second line is
 * hidden.
 */
#include "features/ai_support/presentation/ai_typing_indicator.h"

#include "shared/l10n/l10n.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ai_support {

namespace {
constexpr int spinnerSize = 14;

QLabel* hintLabel(int px, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(theme::uiFont(px));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, AppTheme::colors().hint);
    l->setPalette(pal);
    return l;
}
}  // namespace

// 9 999 ms gives an empty line, 10 000 the queue text and 180 000 the delay text. A start time
// ahead of the clock gives a negative wait, so also an empty line.
QString aiTypingSecondLine(qint64 elapsedMs) {
    if (elapsedMs < 10'000) return {};
    if (elapsedMs < 180'000)
        return l10n::tr(u"Ваш вопрос в очереди — ответ появится здесь, как только будет готов.",
                        u"Savolingiz navbatda — javob tayyor bo‘lishi bilan shu yerda chiqadi.");
    return l10n::tr(u"Ответ немного задерживается. Если нужно, специалист ответит здесь.",
                    u"Javob biroz kechikmoqda. Kerak bo‘lsa, mutaxassis shu yerda javob beradi.");
}

AiTypingIndicator::AiTypingIndicator(Clock& clock, std::optional<QDateTime> since, QWidget* parent)
    : QWidget(parent), clock_(clock) {
    setObjectName(u"ai_typing_indicator"_s);
    auto* column = new QVBoxLayout(this);
    // The left margin of 14 + 8 = 22 px keeps the labels clear of the arc, which is painted and
    // not part of the layout.
    column->setContentsMargins(spinnerSize + 8, 4, 4, 4);
    column->setSpacing(2);
    first_ = hintLabel(13, this);
    second_ = hintLabel(12, this);
    column->addWidget(first_);
    column->addWidget(second_);
    setSince(since);
}

void AiTypingIndicator::setSince(std::optional<QDateTime> since) {
    // The same start time leaves a running timer alone, so repeated calls don't put off its next
    // tick. The constructor's call gets past this because no timer runs yet.
    if (tick_.active() && since == since_) return;
    since_ = since;
    tick_.cancel();
    if (since_)
        tick_ = clock_.every(1000, this, [this] {
            ++phase_;
            render();
        });
    render();
}

void AiTypingIndicator::changeEvent(QEvent* event) {
    // The labels hold finished text, so a new language shows only once they are set again.
    if (event->type() == QEvent::LanguageChange) render();
    QWidget::changeEvent(event);
}

void AiTypingIndicator::render() {
    first_->setText(l10n::tr(u"Готовлю ответ...", u"Javob tayyorlanmoqda..."));
    const QString second = since_ ? aiTypingSecondLine(since_->msecsTo(clock_.now())) : QString();
    second_->setText(second);
    second_->setVisible(!second.isEmpty());
    update();
}

void AiTypingIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(2, first_->geometry().center().y() - spinnerSize / 2.0 + 1, spinnerSize - 2, spinnerSize - 2);
    QPen pen(AppTheme::colors().primary, 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. Phase
    // 0 starts at 90 degrees and phase 1 at 0, a quarter turn clockwise per tick.
    p.drawArc(box, (90 - phase_ * 90) * 16, 270 * 16);
}

}  // namespace ai_support
