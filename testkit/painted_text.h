#pragma once
// What a widget paints as text, line by line, for the checks a label's size cannot answer: a
// delegate's cell or a painted card that cut its text with an ellipsis.
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QWidget;

namespace testkit {
struct PaintedText {
    QString text;
    QPointF at;  // the baseline's start, in the widget's coordinates
    QRectF box;  // the run's ink box (advance by ascent and descent), in the widget's coordinates
};

// Renders the widget and its children as they show now and keeps every run of text drawn.
QList<PaintedText> paintedTexts(QWidget* widget);
// What the widget paints itself, without its children: where each run lies, for a widget seen
// through a viewport or under something floating.
QList<PaintedText> ownPaintedTexts(QWidget* widget);
// The texts among those that end in or hold an ellipsis: cut to fit their room.
QStringList elidedTexts(QWidget* widget);
}  // namespace testkit
