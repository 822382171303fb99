/*
 * Paints transaction rows whose columns are sized by their content. measure() runs over the whole
 * model and stores the widest text of each column; until then those widths are 0. From them
 * columnMinimums() picks one of three layouts for a row's width, and paint() reads back from the
 * numbers it returns which layout was picked. The fonts, gaps and displayText() calls used for
 * measuring and for painting have to agree, or texts are cut although their column was measured
 * for them.
 */
#include "features/employees/presentation/employee_transaction_row_delegate.h"

#include "features/employees/employees_texts.h"
#include "features/employees/presentation/employee_transactions_model.h"
#include "shared/format/display_text.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

namespace employees {

namespace {
constexpr int txnRowHeight = 60;
constexpr int txnCellGap = 8;
constexpr int txnBadgeSize = 26;
const QColor rowIncomeColor = QColor::fromRgba(0xFF16A34A);
const QColor rowExpenseColor = QColor::fromRgba(0xFFDC2626);

void drawTxnLine(QPainter* p, const QRect& r, const QString& text, const QFont& font, const QColor& color,
                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    p->setFont(font);
    p->setPen(color);
    // Shortened with the metrics of the font set above, so a text that is too wide ends in an
    // ellipsis instead of being clipped.
    p->drawText(r, align, QFontMetrics(font).elidedText(format::displayText(text), Qt::ElideRight, r.width()));
}

// At most two lines, the second cut with an ellipsis; returns the height used.
int drawTwoLines(QPainter* p, const QRect& r, const QString& text, const QFont& font, const QColor& color) {
    const QFontMetrics fm(font);
    const QString shown = format::displayText(text);
    // The layout is used only to find where the first line breaks; the drawing is done below with
    // drawText().
    QTextLayout layout(shown, font);
    layout.beginLayout();
    QStringList lines;
    int start = 0;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(r.width());
        // The second line is created to learn whether any text is left. What is drawn is the whole
        // remainder, with line breaks and runs of spaces folded into single spaces, so the
        // ellipsis stands for everything cut off.
        if (lines.size() == 1) {
            lines << fm.elidedText(shown.mid(start).simplified(), Qt::ElideRight, r.width());
            break;
        }
        lines << shown.mid(line.textStart(), line.textLength()).trimmed();
        // The remainder starts right behind the first line.
        start = line.textStart() + line.textLength();
    }
    layout.endLayout();
    p->setFont(font);
    p->setPen(color);
    int y = r.top();
    for (const QString& l : lines) {
        p->drawText(QRect(r.left(), y, r.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, l);
        y += fm.height();
    }
    // One line gives one font height and two lines give two, so the caller can put the cash note
    // directly below.
    return y - r.top();
}
}  // namespace

const QList<int>& EmployeeTransactionRowDelegate::columnFlex() {
    // Only the description, column 2, shares in the space left over; the others keep their
    // minimums.
    static const QList<int> flex{0, 0, 1, 0, 0};
    return flex;
}

void EmployeeTransactionRowDelegate::measure(const QAbstractItemModel& model, const QList<int>& headWidths) {
    // These three fonts are the ones paint() uses for the type, the amount, and the date and user.
    // Change them in both places.
    const QFontMetrics typeFm(theme::uiFont(13, QFont::Medium));
    const QFontMetrics amountFm(theme::uiFont(14, QFont::Bold));
    const QFontMetrics bodyFm(theme::uiFont(13));
    // Measures the text as it will be drawn, after displayText(), with one pixel to spare.
    const auto advance = [](const QFontMetrics& fm, const QString& text) {
        return fm.horizontalAdvance(format::displayText(text)) + 1;
    };
    int type = 0, amount = 0, date = 0, day = 0, user = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex i = model.index(row, 0);
        type = std::max(type, advance(typeFm, i.data(EmployeeTransactionsModel::TypeTextRole).toString()));
        amount = std::max(amount, advance(amountFm, i.data(EmployeeTransactionsModel::AmountTextRole).toString()));
        const QString when = i.data(EmployeeTransactionsModel::DateRole).toString();
        date = std::max(date, advance(bodyFm, when));
        // "01.03.2025 10:05" falls into two parts, and the wider of them is what the date needs
        // once it stands on two lines.
        for (const QString& part : when.split(u' ', Qt::SkipEmptyParts)) day = std::max(day, advance(bodyFm, part));
        user = std::max(user, advance(bodyFm, i.data(EmployeeTransactionsModel::UserRole).toString()));
    }
    // value() gives 0 for a column without a head width, so a short list does no harm.
    const auto head = [&](int column) { return headWidths.value(column); };
    // Mirrors the type cell in paint(): the 26 badge, 8 between, the text, then the 8 gap. A text
    // 40 wide asks for 82.
    type_ = std::max(head(0), txnBadgeSize + 8 + type + txnCellGap);
    amount_ = std::max(head(1), txnCellGap + amount + amountGap);
    date_ = std::max(head(3), date + txnCellGap);
    dateDay_ = std::max(head(3), day + txnCellGap);
    user_ = std::max(head(4), user + txnCellGap);
    description_ = std::max(descriptionFloor, head(2) + txnCellGap);
}

QList<int> EmployeeTransactionRowDelegate::columnMinimums(int rowWidth) const {
    // What the four measured columns may take together. With a row of 720 and a description of 120
    // it is 720 - 32 - 44 - 120 = 524.
    const int room = rowWidth - 2 * sidePadding - deleteWidth - description_;
    if (type_ + amount_ + date_ + user_ <= room) return {type_, amount_, 0, date_, user_};
    // With the user below the date, the two share one column as wide as the wider of them.
    const int under = std::max(date_, user_);
    if (type_ + amount_ + under <= room) return {type_, amount_, 0, under, 0};
    // The last layout is returned without a check: in a still narrower row it is the description
    // that gets less than its floor.
    return {type_, amount_, 0, std::max(dateDay_, user_), 0};
}

QRect EmployeeTransactionRowDelegate::deleteRect(const QRect& row) {
    // QRect::right() is left + width - 1, hence the + 1. In a row from 0 with width 720 the button
    // starts at 719 - 16 - 44 + 1 = 660 and ends at 703, which leaves 16 free.
    return {row.right() - sidePadding - deleteWidth + 1, row.top(), deleteWidth, row.height()};
}

QSize EmployeeTransactionRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The same height for every row, whatever the length of its description.
    return {720, txnRowHeight};
}

void EmployeeTransactionRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Selected))
        p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.05));
    // The line is drawn at the top of a row, so the first row has none.
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    const bool income = index.data(EmployeeTransactionsModel::IncomeRole).toBool();
    const QColor tone = income ? rowIncomeColor : rowExpenseColor;
    const QList<int> minimums = columnMinimums(r.width());
    // The right padding includes the delete button's width, so the cells end before it whether or
    // not this row shows the button.
    const QList<QRect> cols = tableRowCells(r, columnFlex(), sidePadding, sidePadding + deleteWidth, minimums);
    const auto inner = [](const QRect& cell) { return cell.adjusted(0, 0, -txnCellGap, 0); };

    const QRect typeCell = inner(cols[0]);
    const QRect badge(typeCell.left(), r.center().y() - txnBadgeSize / 2, txnBadgeSize, txnBadgeSize);
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(tone, 0.12));
    p->drawEllipse(badge);
    p->setFont(theme::iconFont(16));
    p->setPen(tone);
    p->drawText(badge, Qt::AlignCenter, QString(QChar(income ? icons::arrowUp : icons::arrowDown)));
    drawTxnLine(p, typeCell.adjusted(txnBadgeSize + 8, 0, 0, 0),
                index.data(EmployeeTransactionsModel::TypeTextRole).toString(), theme::uiFont(13, QFont::Medium),
                theme.onSurface);

    // Uses the whole cell, not inner(): measure() counted one gap on the left and amountGap on the
    // right.
    drawTxnLine(p, cols[1].adjusted(txnCellGap, 0, -amountGap, 0),
                index.data(EmployeeTransactionsModel::AmountTextRole).toString(), theme::uiFont(14, QFont::Bold), tone,
                Qt::AlignRight | Qt::AlignVCenter);

    // The description block sits in the middle of the row, one or two lines and the cash note.
    const QRect descCell = inner(cols[2]);
    const QString description = index.data(EmployeeTransactionsModel::DescriptionRole).toString();
    const bool deducted = index.data(EmployeeTransactionsModel::DeductedRole).toBool();
    const QFont body = theme::uiFont(13);
    const QFont small = theme::uiFont(11);
    // The model gives a dash for a missing description; it is drawn in the secondary colour and
    // kept to one line.
    const bool missing = description == QStringLiteral("\u2014");
    const QFontMetrics bodyFm(body);
    const bool twoLines = !missing && bodyFm.horizontalAdvance(format::displayText(description)) > descCell.width();
    // The height of the whole block, needed before drawing so that it can be centred in the row.
    const int textH = bodyFm.height() * (twoLines ? 2 : 1) + (deducted ? QFontMetrics(small).height() : 0);
    const int top = r.center().y() - textH / 2;
    const int used = drawTwoLines(p, QRect(descCell.left(), top, descCell.width(), textH), description, body,
                                  missing ? theme.secondaryText : theme.onSurface);
    if (deducted)
        drawTxnLine(p, QRect(descCell.left(), top + used, descCell.width(), QFontMetrics(small).height()),
                    EmpText().deductedFromCash(), small, theme.secondaryText);

    // The date, the day above the time where it has no room for both, and the user under them
    // where the user's own column gave way.
    const QString when = index.data(EmployeeTransactionsModel::DateRole).toString();
    const QString user = index.data(EmployeeTransactionsModel::UserRole).toString();
    QStringList whenLines{when};
    // Narrower than the full date means that the last layout was picked. If the user's name is as
    // wide as the date, the column has room and the date stays on one line.
    if (minimums[3] < date_) whenLines = QStringList{when.section(u' ', 0, 0), when.section(u' ', 1)};
    // After measure() user_ is at least txnCellGap, so a 0 here can only mean that the user moved
    // under the date.
    const bool userUnder = minimums[4] == 0;
    const int lineH = bodyFm.height();
    const int lines = int(whenLines.size()) + (userUnder ? 1 : 0);
    const QRect whenCell = inner(cols[3]);
    // One to three lines, centred as a block.
    int y = r.center().y() - lines * lineH / 2;
    for (const QString& line : std::as_const(whenLines)) {
        drawTxnLine(p, QRect(whenCell.left(), y, whenCell.width(), lineH), line, body, theme.secondaryText);
        y += lineH;
    }
    if (userUnder)
        drawTxnLine(p, QRect(whenCell.left(), y, whenCell.width(), lineH), user, body, theme.onSurface);
    else
        drawTxnLine(p, inner(cols[4]), user, body, theme.secondaryText);

    if (index.data(EmployeeTransactionsModel::DeletableRole).toBool()) {
        p->setFont(theme::iconFont(20));
        p->setPen(AppColors::errorColor());
        p->drawText(deleteRect(r), Qt::AlignCenter, QString(QChar(icons::deleteOutline)));
    }
    p->restore();
}

}  // namespace employees
