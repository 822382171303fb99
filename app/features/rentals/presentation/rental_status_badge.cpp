/*
 * Turns an optional status into a colour, a text and a chip, and draws that chip either into a
 * cell of a caller's painter or as a widget. The widget paints and measures itself with the same
 * free functions the cells use, so both show the same badge. It stores nothing but the status;
 * colour and text are looked up again on each call.
 */
#include "features/rentals/presentation/rental_status_badge.h"

#include "features/rentals/rentals_texts.h"
#include "shared/widgets/chip_painter.h"
#include "theme/app_colors.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

#include <algorithm>

namespace {

constexpr int rentalBadgeInset = 10;

ChipLook rentalBadgeLook(const std::optional<QString>& status) {
    ChipLook look{rentalStatusColor(status)};
    look.fillAlpha = 0.12;
    look.radius = 8;
    look.inset = rentalBadgeInset;
    return look;
}

}  // namespace

QColor rentalStatusColor(const std::optional<QString>& status) {
    if (status == u"cancelled") return AppColors::errorColor();
    if (status == u"completed") return QColor(0xFF17B26A);
    return AppColors::primaryColor();
}

int rentalStatusBadgeWidth(const std::optional<QString>& status) {
    ChipLook look = rentalBadgeLook(status);
    look.leading = true;
    return chipWidthFor(rentals_texts::statusText(status), look);
}

void paintRentalStatusBadge(QPainter& p, const QRect& cell, const std::optional<QString>& status) {
    const int width = std::min(cell.width(), rentalStatusBadgeWidth(status));
    const int height = std::min(cell.height(), rentalStatusBadgeHeight);
    // QRect::right() is the last pixel inside, hence the + 1: in a cell from x 100, 200 wide, an
    // 80 wide badge starts at 299 + 1 - 80 = 220.
    const QRect badge(cell.right() + 1 - width, cell.top() + (cell.height() - height) / 2, width, height);
    paintChip(p, badge, rentals_texts::statusText(status), rentalBadgeLook(status));
}

RentalStatusBadge::RentalStatusBadge(std::optional<QString> status, QWidget* parent)
    : QWidget(parent), status_(std::move(status)) {
    setObjectName(QStringLiteral("rentalStatusBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RentalStatusBadge::setStatus(std::optional<QString> status) {
    if (status == status_) return;
    status_ = std::move(status);
    // Another text may need another width; update() alone would repaint at the old size.
    updateGeometry();
    update();
}

QString RentalStatusBadge::text() const { return rentals_texts::statusText(status_); }

QSize RentalStatusBadge::sizeHint() const { return {rentalStatusBadgeWidth(status_), rentalStatusBadgeHeight}; }

void RentalStatusBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintRentalStatusBadge(p, rect(), status_);
}

void RentalStatusBadge::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The text follows the language, and the width follows the text.
    if (event->type() == QEvent::LanguageChange) {
        updateGeometry();
        update();
    }
}
