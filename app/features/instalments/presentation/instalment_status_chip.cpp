/*
 * Turns a status into a colour and a label and draws them as a rounded pill. Measuring and
 * painting share one font and one text width, so a pill given its wanted size shows its text
 * whole. The widget only stores a look and hands its rectangle to the same paint function that
 * delegates call, while the chip derives that look from an agreement's status.
 */
#include "features/instalments/presentation/instalment_status_chip.h"

#include "features/instalments/presentation/instalment_texts.h"
#include "theme/app_colors.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>

StatusLook instalmentStatusLook(InstalmentStatus status) {
    switch (status) {
    case InstalmentStatus::completed: return {AppColors::positive(), instalmenttexts::statusCompleted()};
    case InstalmentStatus::expired: return {AppColors::errorColor(), instalmenttexts::statusExpired()};
    // Active leaves the switch for the return below; having no default lets a compiler warn when a
    // status is added and not handled.
    case InstalmentStatus::active: break;
    }
    return {AppColors::primaryColor(), instalmenttexts::statusActive()};
}

QFont statusPillFont() {
    QFont f = QApplication::font();
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    return f;
}

namespace {
int statusPillTextWidth(const QString& text) {
    // Rounded up, since a text 40.2 px wide needs 41 whole pixels.
    return int(std::ceil(QFontMetricsF(statusPillFont()).horizontalAdvance(text)));
}
}  // namespace

QSize statusPillSize(const QString& text) {
    return {statusPillTextWidth(text) + 20, QFontMetrics(statusPillFont()).height() + 8};
}

void paintStatusPill(QPainter& p, const QRect& cell, const QColor& color, const QString& text) {
    const QSize want = statusPillSize(text);
    // A narrow cell takes the inner space first, the text only after it.
    const int w = std::min(want.width(), cell.width());
    // For a 60 px text the pill wants 80 px. A 72 px cell leaves a padding of 6 and the text still
    // fits; a 64 px cell stops at the minimum of 4, leaving 56 px, so the text is elided.
    const int pad = std::clamp((w - statusPillTextWidth(text)) / 2, 4, 10);
    const QRect r(cell.center().x() - w / 2, cell.center().y() - want.height() / 2, w, want.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, 0.12));
    p.drawRoundedRect(r, 8, 8);
    const QFont font = statusPillFont();
    p.setFont(font);
    p.setPen(color);
    const QRect inner = r.adjusted(pad, 0, -pad, 0);
    const bool fits = statusPillTextWidth(text) <= inner.width();
    p.drawText(inner, Qt::AlignCenter,
               fits ? text : QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, inner.width())));
    p.restore();
}

StatusPill::StatusPill(QColor color, QString text, QWidget* parent)
    : QWidget(parent), color_(std::move(color)), text_(std::move(text)) {
    // With a fixed policy a layout gives the pill exactly its sizeHint, so the coloured shape does
    // not stretch.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusPill::setLook(QColor color, QString text) {
    if (color == color_ && text == text_) return;
    color_ = std::move(color);
    text_ = std::move(text);
    // The size hint follows the text, so the layout has to ask again; a repaint alone would keep
    // the old width.
    updateGeometry();
    update();
}

QSize StatusPill::sizeHint() const { return statusPillSize(text_); }

void StatusPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintStatusPill(p, rect(), color_, text_);
}

InstalmentStatusChip::InstalmentStatusChip(InstalmentStatus status, QWidget* parent)
    : StatusPill(QColor(), QString(), parent), status_(status) {
    setStatus(status);
}

void InstalmentStatusChip::setStatus(InstalmentStatus status) {
    status_ = status;
    const StatusLook look = instalmentStatusLook(status);
    setLook(look.color, look.label);
}

void InstalmentStatusChip::changeEvent(QEvent* event) {
    StatusPill::changeEvent(event);
    // The look is a copy of a translated label and a theme colour, so setting the same status
    // again fetches both anew.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) setStatus(status_);
}
