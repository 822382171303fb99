/*
 * Cuts a text into plain and marked runs with one left-to-right pass of a regular expression, once
 * for bold tags and once for asterisk emphasis. In both walks `at` holds the end of the last
 * match, so the text between matches is copied unchanged and the tail is added after the loop.
 */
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
        // Skips the empty gap before a leading tag or between adjacent ones; an empty pair of tags
        // still gives an empty bold span.
        if (m.capturedStart() > at) spans << BoldSpan{text.mid(at, m.capturedStart() - at), false};
        spans << BoldSpan{m.captured(1), true};
        at = m.capturedEnd();
    }
    if (at < text.size()) spans << BoldSpan{text.mid(at), false};
    return spans;
}

QString withoutBoldTags(const QString& text) {
    QString words;
    for (const BoldSpan& span : boldSpans(text)) words += span.text;
    return words;
}

const QRegularExpression& emphasisPattern() {
    static const QRegularExpression re(uR"(\*\*(.+?)\*\*|\*([^*]+?)\*)"_s);
    return re;
}

QString withoutEmphasisMarks(const QString& text) {
    QString words;
    qsizetype at = 0;
    for (auto it = emphasisPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words += text.mid(at, m.capturedStart() - at);
        // A group that took no part starts at -1, which tells the two alternatives apart.
        words += m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2);
        at = m.capturedEnd();
    }
    return words + text.mid(at);
}

}  // namespace format
