/*
 * Builds and paints the row of figure cards above a report. ReportSummary chooses the cards by
 * report type, fills in their texts and lays them out in a flow; each ReportKpiCard paints itself
 * and reports taps. For sales, the payment cards hand their key to onToggle, while the selected
 * state comes in through the constructor and is not changed by a tap here. Cards and keys are kept
 * in two lists with matching positions, which card() uses for its lookup. Colours are passed as
 * functions and asked at each paint, so they follow the current theme.
 */
#include "features/operation_reports/presentation/report_summary.h"

#include "features/operation_reports/operation_reports_texts.h"
#include "features/operation_reports/presentation/report_glyphs.h"
#include "shared/format/display_text.h"
#include "shared/format/money_format.h"
#include "shared/widgets/flow_layout.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

namespace opreports {

namespace {
// What sets one payment card apart. The key views a string literal, so it stays valid without
// being owned, and the same key selects the amount, the title and the object name.
struct PaymentCard {
    QStringView key;
    char16_t glyph;
    std::function<QColor()> color;
};

// The list order is the order of the cards on screen.
QList<PaymentCard> paymentCards() {
    return {{u"cash", reportglyphs::banknotes, [] { return QColor(0x17B26A); }},
            {u"card", reportglyphs::creditCard, [] { return QColor(0x2F80ED); }},
            {u"terminal", reportglyphs::contactless, [] { return QColor(0x9747FF); }},
            // The bank's slate would vanish on the dark surface: a lighter slate there.
            {u"bank_account", reportglyphs::bank,
             [] { return AppColors::brightness() == Brightness::Dark ? QColor(0x8FA3B8) : QColor(0x2C3E50); }},
            {u"credit", reportglyphs::longReceipt, [] { return AppColors::errorColor(); }},
            {u"other", reportglyphs::threeDots, [] { return QColor(0x868686); }}};
}
}  // namespace

// Only the width is fixed here; the height follows once setTexts supplies the content.
ReportKpiCard::ReportKpiCard(char16_t glyph, std::function<QColor()> color, bool wide, QWidget* parent)
    : QWidget(parent), glyph_(glyph), color_(std::move(color)), wide_(wide) {
    setFixedWidth(wide_ ? 260 : 200);
    setAttribute(Qt::WA_Hover);
}

void ReportKpiCard::setTexts(const QString& title, const QString& value, const QString& subtitle) {
    title_ = title;
    value_ = value;
    subtitle_ = subtitle;
    // The height is taken from the hint after the texts are stored, so it is worked out for the
    // new content.
    setFixedHeight(sizeHint().height());
    update();
}

void ReportKpiCard::setCompact(bool compact) {
    // Skips the resize when nothing changes. Below, the flag is stored before the hint is asked,
    // so the new size belongs to the new mode.
    if (compact == compact_) return;
    compact_ = compact;
    setFixedSize(sizeHint());
    update();
}

void ReportKpiCard::setSelected(bool selected) {
    selected_ = selected;
    update();
}

// An empty function turns the card back into a plain display: it leaves the tab order and loses
// the hand cursor.
void ReportKpiCard::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    setFocusPolicy(onTap_ ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ReportKpiCard::paintEvent(QPaintEvent*) {
    const ThemeColors& theme = AppTheme::colors();
    const QColor color = color_();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel, so that the one-pixel outline falls on whole pixels and is not cut
    // at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(selected_ ? color : theme.outline, selected_ ? 1.5 : 1));
    p.setBrush(selected_ ? withAlpha(color, 0.08) : theme.surface);
    p.drawRoundedRect(frame, 12, 12);
    // The focus ring sits inside the outline, with its radius reduced from 12 to 11 to stay
    // parallel to it.
    if (hasFocus()) {
        p.setPen(QPen(theme.focusBorder, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 11, 11);
    }
    // The frame and focus ring above are shared by both forms; only the content differs, and the
    // compact one has no icon.
    if (compact_) {
        paintCompact(p, color);
        return;
    }
    const QRectF tile(14, 14, 36, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, 0.14));
    p.drawRoundedRect(tile, 8, 8);
    p.setFont(theme::iconFont(20));
    p.setPen(color);
    p.drawText(tile, Qt::AlignCenter, QString(QChar(glyph_)));

    const int left = 60;
    // The text starts after the icon tile, which ends at 14 + 36 = 50, and keeps 12 free on the
    // right: 188 for a card 260 wide, 128 for one 200 wide.
    const int room = width() - left - 12;
    const QFont titleFont = theme::uiFont(12);
    p.setFont(titleFont);
    p.setPen(theme.secondaryText);
    p.drawText(QRect(left, 12, room, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(titleFont).elidedText(format::displayText(title_), Qt::ElideRight, room));
    // The value shrinks until it fits one line.
    int size = wide_ ? 20 : 16;
    QFont valueFont = theme::uiFont(size, QFont::DemiBold);
    // Steps down one size at a time from 20 or 16 and stops at 10; a value still too wide then is
    // cut with an ellipsis below.
    while (size > 10 && QFontMetrics(valueFont).horizontalAdvance(value_) > room)
        valueFont = theme::uiFont(--size, QFont::DemiBold);
    p.setFont(valueFont);
    p.setPen(color);
    p.drawText(QRect(left, 30, room, 28), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(valueFont).elidedText(value_, Qt::ElideRight, room));
    if (!subtitle_.isEmpty()) {
        p.setFont(titleFont);
        p.setPen(theme.secondaryText);
        p.drawText(QRect(left, 60, room, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(titleFont).elidedText(subtitle_, Qt::ElideRight, room));
    }
}

// Draws on the painter that paintEvent has set up. Two lines replace the full card's three, so the
// subtitle joins the title after a dot.
void ReportKpiCard::paintCompact(QPainter& p, const QColor& color) const {
    const ThemeColors& theme = AppTheme::colors();
    const int left = 12;
    const int room = width() - 2 * left;
    const QFont titleFont = theme::uiFont(11);
    p.setFont(titleFont);
    p.setPen(theme.secondaryText);
    const QString title =
        subtitle_.isEmpty() ? format::displayText(title_) : format::displayText(title_) + u" · "_s + subtitle_;
    p.drawText(QRect(left, 5, room, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, room));
    // The value shrinks until it fits one line, as on the full card.
    int size = 15;
    QFont valueFont = theme::uiFont(size, QFont::DemiBold);
    while (size > 10 && QFontMetrics(valueFont).horizontalAdvance(value_) > room)
        valueFont = theme::uiFont(--size, QFont::DemiBold);
    p.setFont(valueFont);
    p.setPen(color);
    p.drawText(QRect(left, 21, room, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(valueFont).elidedText(value_, Qt::ElideRight, room));
}

void ReportKpiCard::mouseReleaseEvent(QMouseEvent* event) {
    // The release must fall inside the card, so dragging off it before letting go cancels the tap.
    if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // Runs a copy because the callback may replace onTap_ or delete this card, which would
        // destroy the function while it runs. For the same reason nothing here touches a member
        // after the call.
        const auto tap = onTap_;
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ReportKpiCard::keyPressEvent(QKeyEvent* event) {
    if (onTap_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // A copy for the same reason as in mouseReleaseEvent: the card may be gone when the call
        // returns.
        const auto tap = onTap_;
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The cards are built once from the values passed in; this class has no way to load a new summary
// later, other than being built again. Without onToggle the payment cards are shown but cannot be
// tapped.
ReportSummary::ReportSummary(const OperationReportSummary& summary, OperationReportType type, QString currencyCode,
                             std::optional<QString> selected, std::function<void(QString)> onToggle, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"reportSummary"_s);
    auto* flow = new FlowLayout(this, 12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    // The only place that fills cards_ and keys_, which keeps their positions in step. Cards that
    // stand for no payment method get an empty key.
    const auto add = [&](ReportKpiCard* card, const QString& key) {
        cards_ << card;
        keys_ << key;
        flow->addWidget(card);
    };
    const auto brand = [] { return AppColors::primaryColor(); };
    if (type == OperationReportType::sales) {
        auto* total = new ReportKpiCard(reportglyphs::pointOfSale, brand, true, this);
        total->setObjectName(u"reportCard-total"_s);
        total->setTexts(operation_reports_texts::total(), format::formatMoney(summary.total, currencyCode),
                        QString::number(summary.count) + u' ' + operation_reports_texts::salesTitle().toLower());
        add(total, QString());
        for (const PaymentCard& c : paymentCards()) {
            const double amount = summary.paymentAmount(c.key);
            // Credit is always offered; other only once something was paid that way.
            if (c.key == u"other" && !(amount > 0)) continue;
            auto* card = new ReportKpiCard(c.glyph, c.color, false, this);
            const QString key = c.key.toString();
            card->setObjectName(u"reportCard-"_s + key);
            card->setTexts(operation_reports_texts::paymentMethod(c.key), format::formatMoney(amount, currencyCode));
            // With nothing selected the optional is empty and equals no key, so every card stays
            // unselected.
            card->setSelected(selected == key);
            // Captures copies of the callback and key, since both locals are gone by the time the
            // card is tapped.
            if (onToggle) card->setOnTap([onToggle, key] { onToggle(key); });
            add(card, key);
        }
        return;
    }
    // Returns and write-offs share these three cards, which have no tap action; only the title of
    // the first depends on the type.
    auto* total = new ReportKpiCard(reportglyphs::returned, brand, true, this);
    total->setObjectName(u"reportCard-total"_s);
    total->setTexts(operation_reports_texts::typeTitle(type), format::formatMoney(summary.total, currencyCode));
    add(total, QString());
    auto* documents = new ReportKpiCard(
        reportglyphs::document, [] { return QColor(0x2F80ED); }, false, this);
    documents->setObjectName(u"reportCard-documents"_s);
    documents->setTexts(operation_reports_texts::documents(), QString::number(summary.count));
    add(documents, QString());
    auto* quantity = new ReportKpiCard(
        reportglyphs::box, [] { return QColor(0xFE813A); }, false, this);
    quantity->setObjectName(u"reportCard-quantity"_s);
    quantity->setTexts(operation_reports_texts::quantity(),
                       format::formatMoney(summary.quantity) + u' ' + operation_reports_texts::unit());
    add(quantity, QString());
}

void ReportSummary::setCompact(bool compact) {
    for (ReportKpiCard* card : cards_) card->setCompact(compact);
    // Smaller cards need less height at an unchanged width, and then no resize need follow, so the
    // minimum is worked out again here.
    setMinimumHeight(layout()->heightForWidth(width()));
}

// The outer column does not ask the cards' rows their height at this width: the summary keeps
// it as its minimum, so a row of cards is never cut below.
void ReportSummary::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The height depends on how many rows the cards wrap into, so it has to be asked again at each
    // new width.
    const int need = layout()->heightForWidth(width());
    if (need != minimumHeight()) setMinimumHeight(need);
}

// Looks cards up by payment key and gives null for one without a card, such as "other" when
// nothing was paid that way. An empty key finds the total card, the first one added.
ReportKpiCard* ReportSummary::card(QStringView key) const {
    for (qsizetype i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return cards_[i];
    return nullptr;
}

}  // namespace opreports
