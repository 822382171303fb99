/*
 * Shows two calendars in an overlay dialog and suspends the caller until that dialog ends. The
 * given days are checked first, then the content is built and its buttons are wired, and only then
 * is the dialog opened and awaited. OK hands the two days over as a list in the dialog's result,
 * which is turned back into PickedDays after the wait; every other ending gives none.
 */
#include "shared/widgets/date_range_picker.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"

#include <QtCore/QVariant>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
QCalendarWidget* rangeCalendar(const QString& name, QDate first, QDate last, QDate selected, QWidget* parent) {
    auto* calendar = new QCalendarWidget(parent);
    calendar->setObjectName(name);
    // The bounds go in before the selection, so the selected day is set against the final range.
    calendar->setMinimumDate(first);
    calendar->setMaximumDate(last);
    calendar->setSelectedDate(selected);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setLocale(l10n::isRussian() ? QLocale(QLocale::Russian, QLocale::Russia)
                                          : QLocale(QLocale::Uzbek, QLocale::LatinScript, QLocale::Uzbekistan));
    return calendar;
}
}  // namespace

QCoro::Task<std::optional<PickedDays>> pickDateRange(QWidget* context, QDate first, QDate last, QDate today,
                                                     std::optional<PickedDays> preselected, QString helpText) {
    // Without an overlay host there is nowhere to show the dialog, and the caller gets the same
    // answer as for a dismissal.
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    // Both bounds count as inside. A preselection with even one day outside is dropped whole, not
    // trimmed to fit.
    const auto inside = [&](QDate d) { return d.isValid() && d >= first && d <= last; };
    if (preselected && !(inside(preselected->first) && inside(preselected->last))) preselected.reset();
    // std::clamp needs first to be no later than last; the caller has to see to that.
    const QDate start = std::clamp(today, first, last);
    auto* content = new QWidget;
    content->setObjectName(u"dateRangePicker"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!helpText.isEmpty()) {
        QLabel* help = plainLabel(u"heading"_s, content);
        help->setText(helpText);
        column->addWidget(help);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    QCalendarWidget* from =
        rangeCalendar(u"rangeFirstDay"_s, first, last, preselected ? preselected->first : start, content);
    QCalendarWidget* to =
        rangeCalendar(u"rangeLastDay"_s, first, last, preselected ? preselected->last : start, content);
    row->addWidget(from);
    row->addWidget(to);
    column->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new AppButton(l10n::tr(u"Отменить", u"Bekor qilish"), AppButton::Variant::Text, content);
    cancel->setObjectName(u"dateRangeCancel"_s);
    auto* ok = new AppButton(u"OK"_s, AppButton::Variant::Filled, content);
    ok->setObjectName(u"dateRangeOk"_s);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    // Equal days pass, so a range of a single day can be picked.
    const auto check = [ok, from, to] { ok->setEnabled(to->selectedDate() >= from->selectedDate()); };
    QObject::connect(from, &QCalendarWidget::selectionChanged, ok, check);
    QObject::connect(to, &QCalendarWidget::selectionChanged, ok, check);
    // Neither calendar has signalled yet, so the first state is set by hand. A preselection whose
    // days are in the wrong order thus opens with OK disabled.
    check();
    OverlayDialog* dialog = host->open(content, {.width = 640, .initialFocus = from});
    QObject::connect(cancel, &QPushButton::clicked, dialog, &OverlayDialog::dismiss);
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, from, to] {
        // Tests the order again at the click, so done() gets an ordered pair whatever state the
        // button is in.
        if (to->selectedDate() >= from->selectedDate())
            dialog->done(QVariantList{from->selectedDate(), to->selectedDate()});
    });
    const QVariant result = co_await dialog->result();
    // An invalid result is how a dismissal arrives. The days are read from the result and not from
    // the calendars, which need not outlive the dialog.
    if (!result.isValid()) co_return std::nullopt;
    const QVariantList days = result.toList();
    if (days.size() != 2) co_return std::nullopt;
    co_return PickedDays{days[0].toDate(), days[1].toDate()};
}
