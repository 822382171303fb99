/*
 * Draws one export per row and turns a click on its download mark into a callback carrying the
 * export's id. The export is read from the model again on each call, so the delegate holds no row
 * state that could go stale. Painting, clicking and the tooltip all take the mark's place from
 * downloadRect, which keeps the drawn and the clickable square identical. A click ends in
 * firePaintedAction, the same method that serves the actions listed by paintedActions.
 */
#include "features/debtors/presentation/export_row_delegate.h"

#include "features/debtors/presentation/exports_list_model.h"
#include "shared/l10n/l10n.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>

using namespace Qt::StringLiterals;

ExportRowDelegate::ExportRowDelegate(ExportsListModel* model, std::function<void(qint64)> onDownload, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), onDownload_(std::move(onDownload)) {}

void ExportRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // at() does no range check, so the index must be a current row of model_. The reference points
    // into the model's own list and holds until setExports replaces it.
    const ShopExport& e = model_->at(index.row());
    const ThemeColors& theme = AppTheme::colors();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    // The line lies on the top edge of the lower row, so three rows show two separators.
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    // The orange hourglass stands for a missing status and for one that is neither completed nor
    // failed.
    char16_t glyph = icons::hourglass;
    QColor mark(0xFF, 0x98, 0x00);
    if (ExportsListModel::finished(e)) {
        glyph = icons::checkCircle;
        mark = AppColors::positive();
    } else if (e.status == u"failed"_s) {
        glyph = icons::error;
        mark = AppColors::errorColor();
    }
    QFont iconFont = theme::iconFont(22);
    p->setFont(iconFont);
    p->setPen(mark);
    p->drawText(QRect(r.left() + 4, r.top(), 28, r.height()), Qt::AlignCenter, QString(QChar(glyph)));
    const int textLeft = r.left() + 44;
    // Text gives way to the mark just where one is drawn: in a row spanning x 0 to 319 it ends at
    // 271 on a finished export and at 311 otherwise.
    const int textRight = ExportsListModel::finished(e) ? downloadRect(r).left() - 8 : r.right() - 8;
    QFont title = option.font;
    title.setPixelSize(14);
    title.setWeight(QFont::Medium);
    p->setFont(title);
    p->setPen(theme.onSurface);
    p->drawText(QRect(textLeft, r.top() + 10, textRight - textLeft, 20), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(Qt::DisplayRole).toString());
    QFont small = option.font;
    small.setPixelSize(12);
    p->setFont(small);
    p->setPen(theme.secondaryText);
    const QString sub =
        QFontMetrics(small).elidedText(ExportsListModel::subtitle(e), Qt::ElideRight, textRight - textLeft);
    p->drawText(QRect(textLeft, r.top() + 32, textRight - textLeft, 18), Qt::AlignLeft | Qt::AlignVCenter, sub);
    if (ExportsListModel::finished(e)) {
        p->setFont(theme::iconFont(22));
        // While busy the mark keeps its place but is dimmed, and editorEvent refuses the click by
        // the same flag.
        p->setPen(model_->busy() ? theme.hint : AppColors::primaryColor());
        p->drawText(downloadRect(r), Qt::AlignCenter, QString(QChar(exportDownloadGlyph)));
        paintActionFocus(p, option, index, Download, downloadRect(r), 18);
    }
    p->restore();
}

bool ExportRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const ShopExport& e = model_->at(index.row());
    // Dimming is only a look, so the conditions are tested again here; paintedActions must keep to
    // the same ones.
    if (mouse->button() != Qt::LeftButton || !ExportsListModel::finished(e) || model_->busy()) return false;
    if (!downloadRect(option.rect).contains(mouse->position().toPoint())) return false;
    firePaintedAction(index, Download);
    return true;
}

QList<int> ExportRowDelegate::paintedActions(const QModelIndex& index) const {
    if (!ExportsListModel::finished(model_->at(index.row())) || model_->busy()) return {};
    return {Download};
}

void ExportRowDelegate::firePaintedAction(const QModelIndex& index, int) {
    // The row becomes an id at the moment of firing, so the receiver does not depend on row
    // positions.
    if (onDownload_) onDownload_(model_->at(index.row()).id);
}

bool ExportRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && ExportsListModel::finished(model_->at(index.row())) &&
        downloadRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), l10n::tr(u"Скачать", u"Yuklab olish"), view);
        return true;
    }
    // Elsewhere the base class shows the model's tooltip, which is the full subtitle that paint
    // may have cut short.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
