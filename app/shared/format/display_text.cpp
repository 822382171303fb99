/*
 * Shortens texts without splitting what belongs together: displayText steps back from a cut inside
 * a pair, and firstGrapheme takes its end from Qt's boundary finder.
 */
#include "shared/format/display_text.h"
#include "shared/format/grapheme.h"

#include <QtCore/QTextBoundaryFinder>

#include <algorithm>

namespace format {

QString displayText(QStringView text, qsizetype limit) {
    if (text.size() <= limit) return text.toString();
    // Leaves one place for the ellipsis. The text is longer than limit here, so text[cut] below
    // stays in range.
    qsizetype cut = std::max<qsizetype>(limit - 1, 0);
    if (cut > 0 && text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate()) --cut;
    if (cut > 0 && text[cut - 1] == u'\r' && text[cut] == u'\n') --cut;
    return text.first(cut).toString() + QChar(u'\u2026');
}

QString firstGrapheme(const std::optional<QString>& name) {
    const QString text = name.value_or(QString()).trimmed();
    if (text.isEmpty()) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : 1).toUpper();
}

}  // namespace format
