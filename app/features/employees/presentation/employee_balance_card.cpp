/*
 * Paints the card by hand from one stored history; the spinner is its only child widget.
 * setHistory replaces the history, shows or hides the spinner and asks for a repaint, and
 * paintEvent then takes its strings and colours from the same getters that callers can read. No
 * text is stored, so amounts and labels are made anew at each painting.
 */
#include "features/employees/presentation/employee_balance_card.h"

#include "features/employees/employees_texts.h"
#include "features/employees/presentation/employee_display.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace employees {

namespace {
constexpr int balancePad = 16;
const QColor balanceGreen = QColor::fromRgba(0xFF17B26A);
}  // namespace

EmployeeBalanceCard::EmployeeBalanceCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("employeeBalanceCard"));
    spinner_ = new Spinner(14, 2, {}, this);
    spinner_->hide();
    // The height stays at the one sizeHint works out; only the width follows the layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void EmployeeBalanceCard::setHistory(const EmployeeTransactionHistory& history, bool reloading) {
    history_ = history;
    spinner_->setVisible(reloading);
    update();
}

QString EmployeeBalanceCard::balanceText() const {
    return employeeBalanceText(history_.currencyCode, history_.balance);
}

QColor EmployeeBalanceCard::signColor() const {
    if (history_.balance > 0) return AppColors::errorColor();
    if (history_.balance < 0) return balanceGreen;
    return AppColors::muted();
}

QString EmployeeBalanceCard::earnedText() const {
    return format::formatMoney(history_.totalEarned, history_.currencyCode);
}
QString EmployeeBalanceCard::paidText() const { return format::formatMoney(history_.totalPaid, history_.currencyCode); }
// Asks whether the spinner would show with the card, so the answer is right even while the card
// itself is not on screen.
bool EmployeeBalanceCard::isReloading() const { return spinner_->isVisibleTo(this); }

QSize EmployeeBalanceCard::sizeHint() const {
    // Adds up the fonts and the gaps of 8, 14 and 4 that paintEvent steps through. A change there
    // must be made here too, or the last line is cut off.
    const int h = balancePad + QFontMetrics(theme::uiFont(13)).height() + 8 +
                  QFontMetrics(theme::uiFont(26, QFont::Bold)).height() + 14 +
                  QFontMetrics(theme::uiFont(12)).height() + 4 + QFontMetrics(theme::uiFont(15, QFont::Bold)).height() +
                  balancePad;
    return {360, h};
}

void EmployeeBalanceCard::resizeEvent(QResizeEvent*) {
    spinner_->move(width() - balancePad - spinner_->width(), balancePad);
}

void EmployeeBalanceCard::paintEvent(QPaintEvent*) {
    const ThemeColors& theme = AppTheme::colors();
    const QColor sign = signColor();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts the one pixel border on whole pixels and keeps it inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(sign, 0.35), 1));
    p.setBrush(withAlpha(sign, 0.08));
    p.drawRoundedRect(box, 12, 12);

    const QRect inner = rect().adjusted(balancePad, balancePad, -balancePad, -balancePad);
    int y = inner.top();
    // Draws at the current y and returns the line's height; the caller moves y on, which lets two
    // columns start from the same y.
    const auto line = [&](const QString& text, const QFont& font, const QColor& color, const QRect& area) {
        p.setFont(font);
        p.setPen(color);
        const QFontMetrics fm(font);
        p.drawText(QRect(area.left(), y, area.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(text, Qt::ElideRight, area.width()));
        return fm.height();
    };
    // The title leaves room for the spinner even while it is hidden, so the text doesn't shift
    // during a reload.
    y += line(l10n::tr(u"Баланс", u"Hisob"), theme::uiFont(13), theme.secondaryText,
              inner.adjusted(0, 0, -spinner_->width() - 8, 0)) +
         8;
    y += line(balanceText(), theme::uiFont(26, QFont::Bold), sign, inner) + 14;

    const EmpText t;
    // At a width of 360 the inner width is 328 and half is 163: the divider is at x 179, and each
    // column is 151 wide with 12 free pixels beside the divider.
    const int half = (inner.width() - 1) / 2;
    const QRect left(inner.left(), y, half - 12, inner.bottom() - y);
    const QRect right(inner.left() + half + 13, y, half - 12, inner.bottom() - y);
    p.setPen(theme.outline);
    p.drawLine(inner.left() + half, y + 2, inner.left() + half, inner.bottom() - 2);
    const int top = y;
    y += line(t.earned(), theme::uiFont(12), theme.secondaryText, left) + 4;
    line(earnedText(), theme::uiFont(15, QFont::Bold), balanceGreen, left);
    // Back to the top of the columns, so that the right one lines up with the left.
    y = top;
    y += line(t.paid(), theme::uiFont(12), theme.secondaryText, right) + 4;
    line(paidText(), theme::uiFont(15, QFont::Bold), AppColors::errorColor(), right);
}

}  // namespace employees
