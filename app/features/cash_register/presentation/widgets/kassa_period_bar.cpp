/*
 * Holds the date arithmetic and the labels of the periods, and the bar that shows one. The bar
 * does not move the period itself: its buttons emit signals, and the shown period changes through
 * setPeriod(), which stores the granularity and the day, checks the segment and writes the label.
 * The stored pair also lets a language change build the label again.
 */
#include "features/cash_register/presentation/widgets/kassa_period_bar.h"

#include "features/cash_register/cash_register_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

// The month case breaks out to the last line, so month is also the answer for a value outside the
// enum.
QString kassaGranularityWire(KassaGranularity granularity) {
    switch (granularity) {
    case KassaGranularity::week: return u"week"_s;
    case KassaGranularity::year: return u"year"_s;
    case KassaGranularity::month: break;
    }
    return u"month"_s;
}

QDate kassaShiftAnchor(KassaGranularity granularity, const QDate& anchor, int n) {
    switch (granularity) {
    case KassaGranularity::week: return anchor.addDays(7LL * n);
    case KassaGranularity::year:
        // Not addYears: that stops at 28 February.
        return QDate(anchor.year() + n, anchor.month(), 1).addDays(anchor.day() - 1);
    case KassaGranularity::month: break;
    }
    // The day is dropped, so months of different length cause no trouble: 31 March with n = 1
    // gives 1 April.
    return QDate(anchor.year(), anchor.month(), 1).addMonths(n);
}

QString kassaAnchorLabel(KassaGranularity granularity, const QDate& anchor) {
    const QStringList months = cash_register_texts::chartMonths().split(u',');
    const auto monthName = [&months](const QDate& d) { return months.value(d.month() - 1); };
    switch (granularity) {
    case KassaGranularity::week: {
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday. Wednesday 1 January 2025 goes back
        // two days to 30 December 2024, and the label then spans 30 December to 05 January,
        // without a year.
        const QDate monday = anchor.addDays(1 - anchor.dayOfWeek());
        const QDate sunday = monday.addDays(6);
        return u"%1 %2 — %3 %4"_s.arg(monday.day(), 2, 10, QChar(u'0'))
            .arg(monthName(monday))
            .arg(sunday.day(), 2, 10, QChar(u'0'))
            .arg(monthName(sunday));
    }
    case KassaGranularity::year: return QString::number(anchor.year());
    case KassaGranularity::month: break;
    }
    return monthName(anchor) + u' ' + QString::number(anchor.year());
}

QDate kassaPickerStart(const QDate& anchor, const QDate& first, const QDate& last) {
    // std::clamp needs first to be no later than last; otherwise the result is undefined.
    return std::clamp(anchor, first, last);
}

KassaPeriodBar::KassaPeriodBar(QWidget* parent) : QWidget(parent) {
    setObjectName(u"kassaPeriodBar"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const char16_t* names[] = {u"granularity_week", u"granularity_month", u"granularity_year"};
    for (int i = 0; i < 3; ++i) {
        auto* segment = new AppButton(QString(), AppButton::Variant::Chip, this);
        segment->setObjectName(QString::fromUtf16(names[i]));
        segment->setCheckable(true);
        // The cast relies on the enumerators counting from 0 in the order week, month, year, the
        // same order as the names above and the texts in retranslate().
        const auto granularity = KassaGranularity(i);
        connect(segment, &QPushButton::clicked, this, [this, granularity] {
            // A click on the chosen segment keeps it chosen.
            for (int j = 0; j < segments_.size(); ++j) segments_[j]->setChecked(KassaGranularity(j) == granularity_);
            emit granularityChosen(granularity);
        });
        row->addWidget(segment);
        segments_ << segment;
    }
    row->addSpacing(12);
    previous_ = iconButton(icons::chevronLeft, u"periodPrevious"_s, this);
    connect(previous_, &QToolButton::clicked, this, [this] { emit shiftRequested(-1); });
    row->addWidget(previous_);
    anchor_ = new AppButton(QString(), AppButton::Variant::Text, this);
    anchor_->setObjectName(u"periodAnchor"_s);
    anchor_->setIcon(glyphIcon(icons::calendar, AppColors::primaryColor()));
    connect(anchor_, &QPushButton::clicked, this, [this] { emit pickRequested(); });
    row->addWidget(anchor_);
    next_ = iconButton(icons::chevronRight, u"periodNext"_s, this);
    connect(next_, &QToolButton::clicked, this, [this] { emit shiftRequested(1); });
    row->addWidget(next_);
    row->addStretch(1);
    retranslate();
}

// Emits none of the bar's signals: setChecked() does not raise clicked, so this can be called in
// answer to granularityChosen without a loop.
void KassaPeriodBar::setPeriod(KassaGranularity granularity, const QDate& anchor) {
    granularity_ = granularity;
    anchorDay_ = anchor;
    for (int i = 0; i < segments_.size(); ++i) segments_[i]->setChecked(KassaGranularity(i) == granularity);
    anchor_->setText(kassaAnchorLabel(granularity, anchor));
}

void KassaPeriodBar::retranslate() {
    segments_[0]->setText(cash_register_texts::week());
    segments_[1]->setText(cash_register_texts::month());
    segments_[2]->setText(cash_register_texts::year());
    // The constructor calls this before a period has been set, so the label waits for a valid day.
    if (anchorDay_.isValid()) anchor_->setText(kassaAnchorLabel(granularity_, anchorDay_));
}

void KassaPeriodBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}
