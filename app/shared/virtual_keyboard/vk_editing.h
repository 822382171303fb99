#pragma once
// What the keys of the on-screen keyboard do to the focused text field. Every edit reaches the
// field the way typing does (its insert and delete operations, or key events), never by
// replacing its text, so validators, maximum lengths and edit signals apply. Deletes and caret
// moves go by user-perceived character, so an emoji or a letter with its marks is never split.
#include <QtCore/QString>

class QWidget;

namespace vk {

// The editable text field the keys go to: the focused QLineEdit, QTextEdit or QPlainTextEdit
// (or the editor inside a focused spin box or combo box, or the field enclosing the focused
// widget), visible, enabled and not read-only; null otherwise.
QWidget* target();

// Each does nothing without a target.
void insert(const QString& text);  // replaces the selection; the caret goes after the text
void backspace();                  // the selection, else one character before the caret
void enter();                      // a one-line field: Enter as typed; else a line break
void move(int delta);              // -1 or 1; a selection collapses beyond its edge
void clear();
// The focus goes to the next focusable element (also out of a multi-line field).
void focusNext();

}  // namespace vk
