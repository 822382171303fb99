#pragma once
// Every text of the to-do page, in Russian or Uzbek by the language at each call.
#include <QtCore/QString>

namespace todo {

class TodoText {
public:
    QString title() const;
    QString done() const;
    QString refresh() const;
    QString inputHint() const;
    QString add() const;
    QString errorFallback() const;
    QString completedHeading(int count) const;
    QString empty() const;
    QString edit() const;
    QString deleteLabel() const;
    QString deleteConfirm() const;
    QString titleHint() const;
    QString save() const;
    QString cancel() const;
};

}  // namespace todo
