#pragma once
// Every text of the to-do page, in Russian or Uzbek by the language at each call.
#include <QtCore/QString>

namespace todo_texts {

QString title();
QString done();
QString refresh();
QString inputHint();
QString add();
QString errorFallback();
QString completedHeading(int count);
QString empty();
QString edit();
QString deleteLabel();
QString deleteConfirm();
QString titleHint();
QString save();
QString cancel();

}  // namespace todo_texts
