/*
 * Holds the widgets and text helpers used across the shopping-list pages. Status words pass
 * through labelOf and colorOf, and the badge widget paints through the same static paint that a
 * row delegate can call with its own painter. The field helpers work on plain text: leadingMatch
 * decides what may stay, keepLeadingMatch applies it to a line edit, and parsePrice reads the
 * number.
 */
#include "features/shopping_list/presentation/sl_widgets.h"

#include "features/shopping_list/shopping_list_strings.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace shoppinglist {

// Covers later changes of language only; a subclass calls retranslate itself once its widgets
// exist, as a base constructor cannot reach the override.
void SlView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

namespace {
constexpr int badgeFontPx = 12;
constexpr int badgePadX = 8;
constexpr int badgeHeight = 22;

QFont badgeFont(const QFont& base) {
    QFont f = base;
    f.setPixelSize(badgeFontPx);
    f.setWeight(QFont::DemiBold);
    return f;
}
}  // namespace

SlPageHeader::SlPageHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(u"slPageHeader"_s);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    title_ = plainLabel(u"headline"_s, this);
    title_->setObjectName(u"pageTitle"_s);
    title_->setMinimumWidth(0);
    // Ignored takes the title's own width out of the layout, so a long title cannot force the
    // header wider; the tooltip set in setTitle gives it in full.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row_->addWidget(title_, 1);
}

void SlPageHeader::setTitle(const QString& title) {
    title_->setText(title);
    title_->setToolTip(title);
}
QString SlPageHeader::title() const { return title_->text(); }
void SlPageHeader::addTrailing(QWidget* control) { row_->addWidget(control); }

QuoteStatusBadge::QuoteStatusBadge(const QString& status, QWidget* parent) : QWidget(parent), status_(status) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void QuoteStatusBadge::setStatus(const QString& status) {
    status_ = status;
    // The width follows the label, so the layout has to ask for sizeHint again.
    updateGeometry();
    update();
}

QString QuoteStatusBadge::text() const { return labelOf(status_); }
QColor QuoteStatusBadge::color() const { return colorOf(status_); }

QString QuoteStatusBadge::labelOf(const QString& status) {
    const SlText t;
    const QString s = status.toLower();
    if (s == u"accepted") return t.pick(u"Принято", u"Qabul qilingan");
    if (s == u"rejected") return t.pick(u"Отклонено", u"Rad etilgan");
    if (s == u"pending") return t.pick(u"В ожидании", u"Kutilmoqda");
    return status;
}

QColor QuoteStatusBadge::colorOf(const QString& status) {
    const QString s = status.toLower();
    if (s == u"accepted") return AppColors::positive();
    if (s == u"rejected") return AppColors::errorColor();
    if (s == u"pending") return AppColors::warning();
    return AppColors::primaryColor();
}

// Takes the painter's font as its base and puts the painter back as it was. A label 60 px wide
// gives a chip of 60 + 16 = 76; in a rect from 0 with a height of 40, center().y() is 19 and the
// chip starts at 19 - 11 = 8.
int QuoteStatusBadge::paint(QPainter& p, const QRect& rect, const QString& status) {
    const QFont f = badgeFont(p.font());
    const QString label = labelOf(status);
    const int w = QFontMetrics(f).horizontalAdvance(label) + 2 * badgePadX;
    const QRect chip(rect.left(), rect.center().y() - badgeHeight / 2, w, badgeHeight);
    const QColor c = colorOf(status);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(c, 0.12));
    p.drawRoundedRect(chip, 6, 6);
    p.setPen(c);
    p.setFont(f);
    p.drawText(chip, Qt::AlignCenter, label);
    p.restore();
    return w;
}

QSize QuoteStatusBadge::sizeHint() const {
    // Must use the same font and padding as paint, or the fixed-size widget would cut its chip.
    return {QFontMetrics(badgeFont(font())).horizontalAdvance(text()) + 2 * badgePadX, badgeHeight};
}

void QuoteStatusBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, rect(), status_);
}

void QuoteStatusBadge::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

// The text is set once and has no setter, so after a change of language the owner has to make a
// new one.
SlInfo::SlInfo(char16_t glyph, const QString& text, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new IconWidget(
        glyph, 14, [] { return AppTheme::colors().secondaryText; }, this));
    text_ = plainLabel(u"tinyCaption"_s, this);
    text_->setText(text);
    row->addWidget(text_);
    row->addStretch(1);
}

QString SlInfo::text() const { return text_->text(); }

// Anchored at the start: with \d+ the text 12a3 gives 12, and a12 gives an empty string, as does
// any text without a match.
QString leadingMatch(const QString& text, const QRegularExpression& pattern) {
    const QRegularExpressionMatch m =
        pattern.match(text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    return m.hasMatch() && m.capturedStart() == 0 ? m.captured(0) : QString();
}

QPlainTextEdit* slNotesEdit(QWidget* parent) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setTabChangesFocus(true);
    // Three lines and 16 px around them: a line spacing of 16 gives 64 px. Longer notes scroll.
    edit->setFixedHeight(3 * edit->fontMetrics().lineSpacing() + 16);
    return edit;
}

void keepLeadingMatch(QLineEdit* edit, const QRegularExpression& pattern) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, pattern](const QString& text) {
        const QString kept = leadingMatch(text, pattern);
        if (kept == text) return;
        // Read before setText, which moves the cursor to the end. Typing a after 12 puts the
        // cursor at 3; the kept text is 12, so it goes back to 2.
        const int cursor = std::min<int>(edit->cursorPosition(), kept.size());
        edit->setText(kept);  // changes again, to what already fits
        edit->setCursorPosition(cursor);
    });
}

// Spaces around the number are dropped and the decimal sign is a point in any language: 12.5 is
// read, while 12,5 and an empty text give none.
std::optional<double> parsePrice(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

}  // namespace shoppinglist
