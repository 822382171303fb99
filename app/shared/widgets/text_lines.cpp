#include "shared/widgets/text_lines.h"

#include <QtGui/QTextDocument>
#include <QtWidgets/QPlainTextEdit>

namespace {
// The theme's padding of a multi-line field and its border when focused (theme/app_theme.cpp).
constexpr int textLinesPadding = 8;
constexpr int textLinesFocusBorder = 2;
}  // namespace

void fitTextLines(QPlainTextEdit* edit, int lines) {
    edit->ensurePolished();  // the theme's font size first
    const int line = edit->fontMetrics().lineSpacing();
    const int margins = 2 * int(edit->document()->documentMargin()) + 2 * (textLinesPadding + textLinesFocusBorder);
    edit->setFixedHeight(lines * line + margins);
}
