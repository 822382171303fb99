/*
 * Draws one proposed row of the list: a status badge with the row's number, its values in equal
 * columns, an edit icon while editing is on, then its errors and notes. The list hands over one
 * index per row, and painting reads the other columns through its siblings. sizeHint reserves the
 * height that paint later fills, so both must count the same messages and use the same line
 * heights. The cell geometry is worked out in one place, which keeps its order fixed: badge,
 * columns, icon.
 */
#include "features/ai_import/presentation/ai_import_row_delegate.h"

#include "features/ai_import/presentation/ai_import_rows_model.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/chip_painter.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

using namespace Qt::StringLiterals;

namespace ai_import {

namespace {

// Up to two lines of text in r, the second cut with an ellipsis.
void aiRowDrawTwoLines(QPainter* p, const QRectF& r, const QString& text, const QFont& font) {
    // Only the first 400 characters are laid out, which bounds the work for a huge cell, and line
    // breaks become spaces so they cannot use up the two lines.
    const QFontMetricsF fm(font);
    const QString shown = text.left(400).replace(u'\n', u' ');
    QTextLayout layout(shown, font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    QStringList lines;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width has to be set before the line's length is read, as this is what breaks the
        // text.
        line.setLineWidth(r.width());
        if (i == 1) {
            // The second line takes everything from its start to the end of the text, not just
            // what fits, so that eliding can show there is more.
            lines << fm.elidedText(shown.mid(line.textStart()), Qt::ElideRight, r.width());
            break;
        }
        lines << shown.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    const qreal h = fm.height();
    qreal y = r.center().y() - h * lines.size() / 2;
    p->setFont(font);
    for (const QString& l : lines) {
        p->drawText(QRectF(r.left(), y, r.width(), h), Qt::AlignLeft | Qt::AlignVCenter, l);
        y += h;
    }
}

// Applies the same cut and replacement as the drawing, so the measured width belongs to the text
// that is really drawn.
qreal aiRowTextWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text.left(400).replace(u'\n', u' '));
}

}  // namespace

QString aiRowStatusLabel(AiRowStatus status) {
    switch (status) {
    case AiRowStatus::create: return l10n::tr(u"Новый", u"Yangi");
    case AiRowStatus::update: return l10n::tr(u"Обновится", u"Yangilanadi");
    case AiRowStatus::skip: return l10n::tr(u"Пропуск", u"O'tkaziladi");
    case AiRowStatus::error: return l10n::tr(u"Ошибка", u"Xato");
    }
    // Reached if the number cast to a status in paint matches no enumerator; the label is then
    // empty.
    return {};
}

QColor aiRowStatusColor(AiRowStatus status) {
    switch (status) {
    case AiRowStatus::create: return QColor(0x17B26A);
    case AiRowStatus::update: return AppColors::primaryColor();
    case AiRowStatus::skip: return AppColors::muted();
    case AiRowStatus::error: return AppColors::red();
    }
    return {};
}

// Returns columns + 2 rectangles. With 500 pixels between badge and icon and three columns, the
// share is 166 and the last column gets 168, so the rounding remainder leaves no gap before the
// icon.
QList<QRect> AiImportRowDelegate::cells(const QRect& line, int columns) {
    QList<QRect> out;
    const int left = line.left() + sidePadding;
    const int right = line.right() - sidePadding;
    out << QRect(left, line.top(), statusWidth, line.height());
    const int start = left + statusWidth;
    // QRect::right() is the last pixel inside, so 1 is added to get the edge past it.
    const int end = right + 1 - editWidth;
    // The check for zero columns avoids a division by zero.
    const int share = columns > 0 ? std::max(0, end - start) / columns : 0;
    for (int c = 0; c < columns; ++c) {
        const int x = start + c * share;
        const int w = c == columns - 1 ? end - x : share;
        out << QRect(x, line.top(), w, line.height());
    }
    out << QRect(end, line.top(), editWidth, line.height());
    return out;
}

QSize AiImportRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int extra = int(index.data(AiImportRowsModel::ErrorsRole).toStringList().size() +
                          index.data(AiImportRowsModel::NotesRole).toStringList().size());
    // One error and two notes add three note lines and a gap of 8; a row with neither keeps the
    // plain line height.
    return QSize(option.rect.width(), lineHeight + extra * noteHeight + (extra > 0 ? 8 : 0));
}

void AiImportRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const AiImportRowsModel*>(index.model());
    // The column count comes from this model type, so an index from another one, a proxy included,
    // draws nothing.
    if (!model) return;
    const ThemeColors& colors = AppTheme::colors();
    const auto status = AiRowStatus(index.data(AiImportRowsModel::StatusRole).toInt());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    // A selected row counts as current only in an active window, unless it has the focus itself.
    const bool current = option.state.testFlag(QStyle::State_HasFocus) ||
                         (option.state.testFlag(QStyle::State_Selected) && option.state.testFlag(QStyle::State_Active));
    if (option.state.testFlag(QStyle::State_MouseOver) || current) {
        p->fillRect(r, withAlpha(AppColors::primaryColor(), current ? 0.08 : 0.04));
    }
    // Set after the background so the hover tint keeps its strength; everything below is faded
    // until the opacity is put back before the divider.
    if (status == AiRowStatus::skip) p->setOpacity(skippedOpacity);

    const int columns = model->columnCount();
    const QRect line(r.left(), r.top(), r.width(), lineHeight);
    const QList<QRect> cell = cells(line, columns);

    // The badge and the row of the file.
    const QFont badgeFont = theme::uiFont(12, QFont::DemiBold);
    const QString label = aiRowStatusLabel(status);
    ChipLook look{.color = aiRowStatusColor(status), .font = badgeFont};
    // The label gets 14 pixels of padding, but the badge stops 4 short of its cell.
    const int badgeW = std::min(cell[0].width() - 4, int(aiRowTextWidth(label, badgeFont)) + 14);
    const QVariant source = index.data(AiImportRowsModel::SourceRowRole);
    const QFont numberFont = theme::uiFont(12);
    const QString number = source.isValid() ? u"#"_s + QString::number(source.toLongLong()) : QString();
    const int numberW = int(aiRowTextWidth(number, numberFont)) + 1;
    // The file's row stands beside the badge, or under it when a long label leaves no room.
    const bool beside = number.isEmpty() || badgeW + 5 + numberW + 8 <= cell[0].width();
    // The badge is 22 high, so 11 above the middle centres it. With the number underneath it
    // starts 20 above, keeping the pair roughly centred.
    const int badgeTop = beside ? line.center().y() - 11 : line.center().y() - 20;
    const QRect badge(cell[0].left(), badgeTop, badgeW, 22);
    paintChip(*p, badge, label, look);
    if (!number.isEmpty()) {
        p->setPen(colors.hint);
        p->setFont(numberFont);
        const QRect rest =
            beside ? QRect(badge.right() + 5, line.top(), cell[0].right() - badge.right() - 5, line.height())
                   : QRect(cell[0].left() + 2, badge.bottom() + 2, cell[0].width() - 2, 16);
        p->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(numberFont).elidedText(number, Qt::ElideRight, std::max(0, rest.width())));
    }

    // The values.
    const QFont first = theme::uiFont(15, QFont::DemiBold);
    const QFont other = theme::uiFont(14, QFont::Medium);
    for (int c = 0; c < columns; ++c) {
        const QModelIndex at = index.siblingAtColumn(c);
        const QString text = at.data(Qt::DisplayRole).toString();
        const QFont& font = c == 0 ? first : other;
        // Leaves 8 pixels on the right so that neighbouring columns do not touch.
        QRectF box = QRectF(cell[c + 1]).adjusted(0, 6, -8, -6);
        if (at.data(AiImportRowsModel::LowConfidenceRole).toBool()) {
            // The tint hugs the text with 6 pixels on either side. A text 80 wide in a box of 200
            // gives 92 and one line; one 300 wide fills the 200 and gets the height of two lines.
            const qreal w = std::min(box.width(), aiRowTextWidth(text, font) + 12);
            const qreal h = std::min(box.height(), QFontMetricsF(font).height() * (w < box.width() ? 1 : 2) + 8);
            const QRectF tint(box.left(), box.center().y() - h / 2, w, h);
            p->setPen(Qt::NoPen);
            p->setBrush(withAlpha(amberFill, 0.18));
            p->drawRoundedRect(tint, 6, 6);
            p->setPen(amberText);
            aiRowDrawTwoLines(p, tint.adjusted(6, 0, -6, 0), text, font);
        } else {
            p->setPen(colors.onSurface);
            aiRowDrawTwoLines(p, box, text, font);
        }
    }

    if (editable_) {
        p->setPen(colors.hint);
        p->setFont(theme::iconFont(20));
        p->drawText(cell.last(), Qt::AlignCenter, QString(QChar(icons::edit)));
    }

    // Errors, then notes, one per line under the values.
    int y = line.bottom() + 1;
    const QFont small = theme::uiFont(13);
    p->setFont(small);
    const QFontMetrics fm(small);
    const int textLeft = r.left() + sidePadding;
    const int textWidth = std::max(0, r.width() - 2 * sidePadding);
    // Captures y by reference, so the notes carry on below the last error. Each message is elided
    // to one line, matching the height reserved in sizeHint.
    auto lines = [&](const QStringList& list, const QColor& color) {
        p->setPen(color);
        for (const QString& t : list) {
            p->drawText(QRect(textLeft, y, textWidth, noteHeight), Qt::AlignLeft | Qt::AlignVCenter,
                        fm.elidedText(t.left(400), Qt::ElideRight, textWidth));
            y += noteHeight;
        }
    };
    lines(index.data(AiImportRowsModel::ErrorsRole).toStringList(), AppColors::red());
    lines(index.data(AiImportRowsModel::NotesRole).toStringList(), colors.hint);

    // Full opacity returns so the divider looks the same under skipped rows as under the others.
    p->setOpacity(1);
    p->setPen(QPen(colors.outline, 1));
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->restore();
}

}  // namespace ai_import
