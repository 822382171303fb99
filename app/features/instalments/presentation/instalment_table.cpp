/*
 * Draws the list of instalment agreements as a table: a header with translated titles and a
 * delegate that paints one agreement per row. Both split their width by the same flex list and
 * side padding, and both take the alignment from one function. The rows lose width when the list's
 * scroll bar appears, so a helper object watches that bar and widens the header's right padding to
 * match. The delegate reads the agreement and its status from the model by row number and keeps no
 * data of its own.
 */
#include "features/instalments/presentation/instalment_table.h"

#include "features/instalments/presentation/instalment_status_chip.h"
#include "features/instalments/presentation/instalment_texts.h"
#include "features/instalments/presentation/instalments_list_model.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/format/money_format.h"
#include "shared/widgets/supplier_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

using namespace Qt::StringLiterals;

namespace instalmenttable {

// Shared by the header titles and the row texts. Column 5 is painted as a pill that centres
// itself, so the value here serves only its title.
Qt::Alignment alignment(int column) {
    switch (column) {
    case 0: return Qt::AlignLeft | Qt::AlignVCenter;
    case 4:
    case 5: return Qt::AlignCenter;
    default: return Qt::AlignRight | Qt::AlignVCenter;
    }
}

// A completed agreement shows its status word instead of a date; the others show the next payment
// date, or the due date when there is none.
QString nextPaymentText(const Instalment& instalment, InstalmentStatus status) {
    if (status == InstalmentStatus::completed) return instalmenttexts::statusCompleted();
    return format::formatDate(instalment.nextPaymentDate ? instalment.nextPaymentDate : instalment.dueDate);
}

}  // namespace instalmenttable

namespace {

QList<TableHeaderRow::Column> instalmentHeadColumns() {
    QList<TableHeaderRow::Column> columns;
    for (int f : instalmenttable::flex) columns << TableHeaderRow::Column{QString(), f};
    return columns;
}

// Moves a head's right padding with the scroll bar of the list under it.
class InstalmentHeadFit : public QObject {
public:
    InstalmentHeadFit(TableHeaderRow* header, QListView* list, QMargins padding)
        : QObject(header), header_(header), list_(list), padding_(padding) {
        list->verticalScrollBar()->installEventFilter(this);
        // The bar may already be showing, and then no event would come to set the first padding.
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The bar's event is only observed: passing it on to the base lets the bar handle it as
        // usual.
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) fit();
        return QObject::eventFilter(watched, event);
    }

private:
    void fit() {
        // Starts from the original padding each time, so repeated calls do not add up: with 16 px
        // and a bar 12 px wide the right side becomes 28, and 16 again once the bar hides.
        QMargins m = padding_;
        QScrollBar* bar = list_->verticalScrollBar();
        // isVisibleTo asks whether the bar would show if the list did, so the answer also holds
        // before the window is on screen.
        if (bar->isVisibleTo(list_)) m.setRight(m.right() + bar->width());
        header_->layout()->setContentsMargins(m);
    }

    TableHeaderRow* header_;
    QListView* list_;
    QMargins padding_;
};

}  // namespace

InstalmentTableHeader::InstalmentTableHeader(QWidget* parent)
    : TableHeaderRow(instalmentHeadColumns(), {instalmenttable::sidePadding, 10, instalmenttable::sidePadding, 10},
                     parent) {
    setObjectName(u"instalmentTableHeader"_s);
    // A title longer than its column takes a second line.
    // The rows' text stands 4 px inside its cell, between the columns; the titles too.
    for (int i = 0; i < columnCount(); ++i) {
        label(i)->setWordWrap(true);
        // The outer edges of the first and last column get no inset, just as in the delegate's
        // text helper; otherwise the titles would stand 4 px off their values.
        label(i)->setContentsMargins(i == 0 ? 0 : 4, 0, i == columnCount() - 1 ? 0 : 4, 0);
    }
    for (int i = 0; i < columnCount(); ++i) label(i)->setAlignment(instalmenttable::alignment(i));
    retranslate();
}

void InstalmentTableHeader::changeEvent(QEvent* event) {
    TableHeaderRow::changeEvent(event);
    // The labels hold copies of translated strings, so they must be filled again for the new
    // language.
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void InstalmentTableHeader::retranslate() {
    setLabels({instalmenttexts::columnClient(), instalmenttexts::columnTotal(), instalmenttexts::columnPaid(),
               instalmenttexts::columnRemaining(), instalmenttexts::columnTerm(), instalmenttexts::columnStatus(),
               instalmenttexts::columnNextPayment()});
}

// The helper needs no deletion by the caller, since it lives as long as the header.
void keepHeaderOverRows(TableHeaderRow* header, QListView* list, QMargins padding) {
    new InstalmentHeadFit(header, list, padding);
}

InstalmentRowDelegate::InstalmentRowDelegate(QListView* view, InstalmentsListModel* model)
    : QStyledItemDelegate(view), view_(view), model_(model) {}

QSize InstalmentRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {720, instalmenttable::rowHeight};
}

void InstalmentRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Instalment& row = model_->at(index.row());
    const InstalmentStatus status = model_->statusAt(index.row());
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Painted first, so that the divider, the focus marker and the texts lie on top of the tint.
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.04));
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    // Both the row's focus state and the view's own focus are required, so the marker goes when
    // the focus moves to another widget.
    if (option.state & QStyle::State_HasFocus && view_->hasFocus())
        p->fillRect(QRect(r.left(), r.top(), 3, r.height()), AppColors::primaryColor());

    const QList<QRect> cells =
        tableRowCells(r, instalmenttable::flex, instalmenttable::sidePadding, instalmenttable::sidePadding);
    QFont base = option.font;
    base.setPixelSize(14);
    QFont small = base;
    small.setPixelSize(12);
    QFont semi = base;
    semi.setWeight(QFont::DemiBold);
    // Column 0 draws its name itself below, so this helper serves the other columns; each text is
    // elided to its inset cell, and in a middle column 100 px wide it has 92.
    const auto text = [&](int column, const QFont& font, const QColor& color, const QString& t) {
        p->setFont(font);
        p->setPen(color);
        const QRect cell = cells[column].adjusted(column == 0 ? 0 : 4, 0, column == 6 ? 0 : -4, 0);
        p->drawText(cell, instalmenttable::alignment(column),
                    QFontMetrics(font).elidedText(t, Qt::ElideRight, cell.width()));
    };

    // The client: the initial in a circle, the name over what was sold.
    const QRect client = cells[0];
    constexpr int radius = 16;
    // The centre lies one radius inside the cell, so the circle touches the cell's left edge and
    // is centred on the row's height.
    paintSupplierAvatar(p, QPointF(client.left() + radius, r.center().y()), radius,
                        SupplierAvatarLook{row.clientName, std::nullopt, false, false});
    const int textLeft = client.left() + 2 * radius + 10;
    // The text starts 42 px into the cell: 32 for the circle and 10 as a gap. A cell from 16 to
    // 215 gives a box that starts at 58 and is 149 px wide; in a very narrow cell the width stops
    // at 0 instead of turning negative.
    const QRect nameBox(textLeft, r.top(), std::max(0, client.right() - textLeft - 8), r.height());
    // Trimming comes before the empty tests, so a name or description made of spaces counts as
    // missing.
    const QString name = row.clientName.value_or(QString()).trimmed();
    const QString description = row.description.value_or(QString()).trimmed();
    QFont medium = base;
    medium.setWeight(QFont::Medium);
    p->setFont(medium);
    p->setPen(theme.onSurface);
    const QString shownName = name.isEmpty() ? format::missingValue() : format::displayText(name);
    // Without a description the name is centred in the full row height instead of leaving an empty
    // second line.
    if (description.isEmpty()) {
        p->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(medium).elidedText(shownName, Qt::ElideRight, nameBox.width()));
    } else {
        // The name takes 20 px from 19 above the row's centre, the description 16 px from 2 below
        // it, so the lines do not overlap.
        p->drawText(QRect(nameBox.left(), r.center().y() - 19, nameBox.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(medium).elidedText(shownName, Qt::ElideRight, nameBox.width()));
        p->setFont(small);
        p->setPen(theme.secondaryText);
        p->drawText(QRect(nameBox.left(), r.center().y() + 2, nameBox.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(small).elidedText(format::displayText(description), Qt::ElideRight, nameBox.width()));
    }

    const QString currency = row.currency.value_or(QString());
    text(1, base, theme.onSurface, format::formatMoney(row.totalAmount.value_or(QString()), currency));
    text(2, base, AppColors::positive(), format::formatMoney(row.paid(), currency));
    text(3, semi, theme.onSurface, format::formatMoney(row.remainingAmount.value_or(QString()), currency));
    // A missing count shows the placeholder for absent values, which keeps it distinct from a term
    // of zero.
    text(4, base, theme.secondaryText,
         row.installmentCount ? instalmenttexts::months(*row.installmentCount) : format::missingValue());
    const StatusLook look = instalmentStatusLook(status);
    paintStatusPill(*p, cells[5], look.color, look.label);
    // Only an expired agreement has its date in the error colour, matching its pill.
    text(6, base, status == InstalmentStatus::expired ? AppColors::errorColor() : theme.secondaryText,
         instalmenttable::nextPaymentText(row, status));
    p->restore();
}
