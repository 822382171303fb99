#pragma once
// A multi-line field exactly so many lines high: the lines stand whole inside the theme's
// padding and the focused field's thicker border, so the last one is never cut.
class QPlainTextEdit;

void fitTextLines(QPlainTextEdit* edit, int lines);
