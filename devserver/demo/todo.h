#pragma once
// The demo service's to-do lists, one per shop of the shared world: list, create, rename, tick
// and delete. A title must be 1 to 255 characters; the service refuses others with its own
// message.
#include <QtCore/QtGlobal>

namespace devserver {

class DemoKit;

inline constexpr int demoTodoTitleMax = 255;

void installDemoTodo(DemoKit& kit);

}  // namespace devserver
