#pragma once
// The rename dialog of a task: one field filled with its title. Enter or "Saqlash" closes it with
// the field's text as typed; "Bekor", Esc or a click outside with nothing.
#include <qcoro/qcorotask.h>

#include <QtCore/QString>

#include <optional>

class QWidget;

namespace todo {

inline constexpr int todoEditFieldWidth = 440;

QCoro::Task<std::optional<QString>> showTodoEditDialog(QWidget* context, QString title);

}  // namespace todo
