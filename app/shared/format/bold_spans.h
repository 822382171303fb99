#pragma once
// A message or template text with bold marked between <b> and </b>, as the service's texts for
// Telegram and SMS mark it.
#include <QtCore/QList>
#include <QtCore/QString>

namespace format {

struct BoldSpan {
    QString text;
    bool bold = false;
    bool operator==(const BoldSpan&) const = default;
};

// Splits at each shortest <b>…</b> (across line breaks too); those tags are dropped, an opening
// tag without its closing one and every other tag stay as written. An empty text gives no span.
QList<BoldSpan> boldSpans(const QString& text);

}  // namespace format
