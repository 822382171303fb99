/*
 * Gives the client table its head and paints its rows. The head is made of labels and the rows are
 * drawn by hand, yet both take their column widths from the same flex list and side padding, which
 * keeps titles over values. The delegate reads the client straight from the model by row number,
 * not through data(). A change to the columns has to be made in flex, in the titles, in the paint
 * calls and wherever column 4 is named as the last one.
 */
#include "features/instalments/presentation/shop_installment_client_row_delegate.h"

#include "features/instalments/presentation/instalment_texts.h"
#include "features/instalments/presentation/shop_installment_clients_list_model.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/format/money_format.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>

using namespace Qt::StringLiterals;

namespace shopclientstable {
// With 5 agreements of which 2 are overdue this gives "5 (2!)"; with none overdue, just "5".
QString agreementsText(const ShopInstallmentClient& client) {
    QString text = QString::number(client.agreementsCount);
    if (client.overdueCount > 0) text += u" ("_s + QString::number(client.overdueCount) + u"!)"_s;
    return text;
}
}  // namespace shopclientstable

namespace {
// The titles stay empty here because retranslate() fills them in once the labels exist.
QList<TableHeaderRow::Column> shopClientsHeadColumns() {
    QList<TableHeaderRow::Column> columns;
    for (int f : shopclientstable::flex) columns << TableHeaderRow::Column{QString(), f};
    return columns;
}
}  // namespace

ShopInstallmentClientsHeader::ShopInstallmentClientsHeader(QWidget* parent)
    : TableHeaderRow(shopClientsHeadColumns(), {shopclientstable::sidePadding, 10, shopclientstable::sidePadding, 10},
                     parent) {
    setObjectName(u"shopClientsHeader"_s);
    // A title longer than its column takes a second line.
    // The rows' text keeps 8 px from the next column; the titles too.
    for (int i = 0; i < columnCount(); ++i) {
        label(i)->setWordWrap(true);
        label(i)->setContentsMargins(0, 0, i == columnCount() - 1 ? 0 : 8, 0);
    }
    // Matches the right alignment paint() uses for the amounts in this column.
    label(4)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    retranslate();
}

void ShopInstallmentClientsHeader::changeEvent(QEvent* event) {
    TableHeaderRow::changeEvent(event);
    // The labels hold finished strings, so a new language shows only after they are set again.
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void ShopInstallmentClientsHeader::retranslate() {
    // One title per entry of flex, in the same order.
    setLabels({instalmenttexts::columnClient(), instalmenttexts::columnPhone(), instalmenttexts::columnAgreements(),
               instalmenttexts::columnNextPayment(), instalmenttexts::columnRemaining()});
}

ShopInstallmentClientRowDelegate::ShopInstallmentClientRowDelegate(QListView* view,
                                                                   ShopInstallmentClientsListModel* model)
    : QStyledItemDelegate(view), view_(view), model_(model) {}

// Every row gets the same size whatever its client, as the list's uniform item sizes require.
QSize ShopInstallmentClientRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {640, shopclientstable::rowHeight};
}

void ShopInstallmentClientRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const {
    const ShopInstallmentClient& c = model_->at(index.row());
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    // The view paints its other rows with the same painter, so the pen and font set below must not
    // outlast this call; an early return would have to restore first.
    p->save();
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.04));
    // The line belongs to the top edge of a row, so the first row has none; the card has its own
    // divider under the head.
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    // The current row keeps its marker only while the list itself has the keyboard focus.
    if (option.state & QStyle::State_HasFocus && view_->hasFocus())
        p->fillRect(QRect(r.left(), r.top(), 3, r.height()), AppColors::primaryColor());
    const QList<QRect> cells =
        tableRowCells(r, shopclientstable::flex, shopclientstable::sidePadding, shopclientstable::sidePadding);
    QFont base = option.font;
    base.setPixelSize(14);
    QFont medium = base;
    medium.setWeight(QFont::Medium);
    QFont semi = base;
    semi.setWeight(QFont::DemiBold);
    const auto text = [&](int column, const QFont& font, const QColor& color, const QString& t,
                          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        p->setFont(font);
        p->setPen(color);
        // The gap is taken off before the text is shortened: a cell 100 px wide leaves 92 px, and
        // a longer text ends in an ellipsis there. The last column keeps its full width, so
        // amounts end at the side padding.
        const QRect cell = cells[column].adjusted(0, 0, column == 4 ? 0 : -8, 0);
        p->drawText(cell, align, QFontMetrics(font).elidedText(t, Qt::ElideRight, cell.width()));
    };
    // A missing value and an empty string look the same in the table.
    const auto orDash = [](const std::optional<QString>& v) {
        return v && !v->isEmpty() ? format::displayText(*v) : format::missingValue();
    };
    text(0, medium, theme.onSurface, orDash(c.name));
    text(1, base, theme.secondaryText, orDash(c.phone));
    text(2, base, c.overdueCount > 0 ? AppColors::errorColor() : theme.onSurface, shopclientstable::agreementsText(c));
    text(3, base, theme.secondaryText, format::formatDate(c.nextDueDate));
    text(4, semi, AppColors::errorColor(), format::formatMoney(c.remainingAmount, model_->currencyCode()),
         Qt::AlignRight | Qt::AlignVCenter);
    p->restore();
}
