#include "shared/format/bold_spans.h"

#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace format {

QList<BoldSpan> boldSpans(const QString& text) {
    static const QRegularExpression bold(u"<b>(.*?)</b>"_s, QRegularExpression::DotMatchesEverythingOption);
    QList<BoldSpan> spans;
    qsizetype at = 0;
    for (auto it = bold.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > at) spans << BoldSpan{text.mid(at, m.capturedStart() - at), false};
        spans << BoldSpan{m.captured(1), true};
        at = m.capturedEnd();
    }
    if (at < text.size()) spans << BoldSpan{text.mid(at), false};
    return spans;
}

}  // namespace format
