#pragma once
// The in-window date-range picker: a calendar for the first day and one for the last, between
// the first and last selectable days; OK only while the last day is not before the first.
#include <QtCore/QDate>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class QWidget;

struct PickedDays {
    QDate first;
    QDate last;
    bool operator==(const PickedDays&) const = default;
};

// preselected: the range shown at first, used only when both days lie between first and last;
// else both calendars open on today (held between first and last). None when dismissed.
QCoro::Task<std::optional<PickedDays>> pickDateRange(QWidget* context, QDate first, QDate last, QDate today,
                                                     std::optional<PickedDays> preselected, QString helpText = {});
