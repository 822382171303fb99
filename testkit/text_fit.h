#pragma once
// Finds text that the layout cut off: a word-wrapped label shorter than its text needs at its
// width, a label that reaches outside a parent, and widgets of one layout drawn over each
// other. Each problem is one line naming the widgets; none means everything fits.
#include <QtCore/QStringList>

class QWidget;

namespace testkit {
QStringList textFitProblems(QWidget* root);
}  // namespace testkit
