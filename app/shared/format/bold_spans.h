#pragma once
// A message or template text with bold marked between <b> and </b>, as the service's texts for
// Telegram and SMS mark it.
#include <QtCore/QList>
#include <QtCore/QString>

class QRegularExpression;

namespace format {

struct BoldSpan {
    QString text;
    bool bold = false;
    bool operator==(const BoldSpan&) const = default;
};

// Splits at each shortest <b>…</b> (across line breaks too); those tags are dropped, an opening
// tag without its closing one and every other tag stay as written. An empty text gives no span.
QList<BoldSpan> boldSpans(const QString& text);

// The words alone, for a place that shows such a text plainly: the tags boldSpans reads dropped.
QString withoutBoldTags(const QString& text);

// Emphasis as the assistant's answers write it: **bold** (group 1) or *italic* (group 2).
const QRegularExpression& emphasisPattern();

// The words alone, for a place that shows such a text plainly: the marks of emphasisPattern dropped.
QString withoutEmphasisMarks(const QString& text);

}  // namespace format
