#include "theme/item_text.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <cmath>
#include <memory>

namespace theme {

namespace {

struct KeptTextKey {
    QString text;
    QFont font;
    int lineWidth = -1;  // the box's width when the text wraps; -1 for one line
    bool anywhere = false;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool operator==(const KeptTextKey&) const = default;
    friend size_t qHash(const KeptTextKey& k, size_t seed = 0) {
        return qHashMulti(seed, k.text, k.font, k.lineWidth, k.anywhere, int(k.direction));
    }
};

// The text laid out as drawText lays it out: its lines one under another on whole pixels,
// from the top of the box.
struct KeptText {
    struct Line {
        qreal bottom = 0;   // the text's height down to this line's end
        qreal natural = 0;  // which places and clips the box
        qreal advance = 0;  // which places the line
    };
    std::shared_ptr<QTextLayout> layout;
    QList<Line> lines;
};

QHash<KeptTextKey, KeptText>& keptTexts() {
    static QHash<KeptTextKey, KeptText> texts;
    return texts;
}

// What drawText would change before laying the text out (line breaks, mnemonics, tabs,
// variants), and spaces at the ends, which it places by its own rules.
bool plainText(const QString& text) {
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace()) return false;
    for (QChar c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == u'&' || c == QChar(0x9c) || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    return true;
}

const KeptText& keptText(const KeptTextKey& key) {
    QHash<KeptTextKey, KeptText>& texts = keptTexts();
    auto it = texts.find(key);
    if (it != texts.end()) return *it;
    // Texts come and go with the data shown: the oldest go all at once.
    if (texts.size() > 2048) texts.clear();
    KeptText kept;
    kept.layout = std::make_shared<QTextLayout>(key.text, key.font);
    QTextOption option;
    option.setTextDirection(key.direction);
    option.setAlignment(Qt::AlignLeft);
    if (key.anywhere) option.setWrapMode(QTextOption::WrapAnywhere);
    kept.layout->setTextOption(option);
    kept.layout->setCacheEnabled(true);
    const qreal lineWidth = key.lineWidth < 0 ? 0x01000000 : qreal(key.lineWidth);
    const qreal leading = QFontMetricsF(key.font).leading();
    qreal height = -leading;
    kept.layout->beginLayout();
    while (true) {
        QTextLine line = kept.layout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(lineWidth);
        height += leading;
        height = std::ceil(height);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        kept.lines.push_back({height, line.naturalTextWidth(), line.horizontalAdvance()});
    }
    kept.layout->endLayout();
    return *texts.insert(key, std::move(kept));
}

}  // namespace

bool drawKeptText(QPainter& painter, const QRect& rect, int flags, const QString& text) {
    constexpr int taken = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignVertical_Mask |
                          Qt::TextShowMnemonic | Qt::TextHideMnemonic | Qt::TextSingleLine | Qt::TextDontClip |
                          Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::TextForceLeftToRight | Qt::AlignAbsolute |
                          Qt::TextExpandTabs;
    // A label's own flags: tabs expand only where there are tabs (none are taken on), and
    // "absolute" only stops right to left from swapping the sides.
    if ((flags & ~taken) != 0 || !plainText(text)) return false;
    // Right to left swaps the horizontal alignments and places lines by other rules: not taken on.
    // A label asks for its own direction whatever the painter's.
    const Qt::LayoutDirection direction =
        (flags & Qt::TextForceLeftToRight) ? Qt::LeftToRight : painter.layoutDirection();
    if (direction == Qt::RightToLeft || text.isRightToLeft()) return false;
    const QFont& font = painter.font();
    if (font.underline() || font.overline() || font.strikeOut()) return false;
    if (!painter.isActive() || painter.pen().style() == Qt::NoPen) return true;
    const QRectF r(rect);
    const bool wraps = (flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere)) != 0;
    const KeptText& kept =
        keptText({text, font, wraps ? std::max(0, rect.width()) : -1, (flags & Qt::TextWrapAnywhere) != 0, direction});
    if (kept.lines.isEmpty()) return false;
    const bool dontClip = (flags & Qt::TextDontClip) != 0;
    // As drawText, no lines below the first that fills the box.
    qsizetype used = 0;
    qreal width = 0;
    for (const KeptText::Line& line : kept.lines) {
        width = std::max(width, line.natural);
        ++used;
        if (!dontClip && line.bottom >= r.height()) break;
    }
    const qreal height = kept.lines[used - 1].bottom;
    qreal yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    qreal boxX = 0;
    if (flags & Qt::AlignRight)
        boxX = r.width() - width;
    else if (flags & Qt::AlignHCenter)
        boxX = (r.width() - width) / 2;
    const QRectF bounds(r.x() + boxX, r.y() + yoff, width, height);
    const bool clip = !dontClip && !r.contains(bounds);
    if (clip) {
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
    }
    for (qsizetype i = 0; i < used; ++i) {
        qreal lineX = 0;
        if (flags & Qt::AlignRight)
            lineX = r.width() - kept.lines[i].advance;
        else if (flags & Qt::AlignHCenter)
            lineX = (r.width() - kept.lines[i].advance) / 2;
        kept.layout->lineAt(int(i)).draw(&painter, QPointF(r.x() + lineX, r.y() + yoff));
    }
    if (clip) painter.restore();
    return true;
}

}  // namespace theme
