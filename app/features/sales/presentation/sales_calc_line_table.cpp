/*
 * Shows the sheet's lines in a QTableView and turns what the user does in a row into signals,
 * without writing to the model itself. Lines come in through setLines, which resolves currency
 * codes, lets the model work out the difference, then adjusts the columns and reports a new
 * height. Fields are opened by the view's edit triggers and looked up through the delegate by line
 * id. Tab order is decided in moveCursor, and closeEditor uses the same search to notice when the
 * focus should leave the table.
 */
#include "features/sales/presentation/sales_calc_line_table.h"

#include "features/sales/presentation/sales_calc_line_model.h"
#include "features/sales/presentation/sales_calc_row_delegate.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHeaderView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace sales {

namespace {
constexpr int calcTableNumberWidth = 32;
constexpr int calcTableResultWidth = 150;
constexpr int calcTableDeleteWidth = 40;
}  // namespace

// With labels and a width of 938, the fixed part is 32 + 150 + 40 and two gaps of 8, or 238. The
// remaining 700 splits into 400 and 300, giving 32, 408, 308, 150 and 40. Without labels one gap
// is left and the expression gets 716. Below the fixed part the flexible share stays at 0, so the
// sum exceeds the width.
std::array<int, 5> SalesCalcLineTable::columnWidths(int width, bool showLabels) {
    constexpr int gap = SalesCalcRowDelegate::gap;
    const int fixed = calcTableNumberWidth + calcTableResultWidth + calcTableDeleteWidth + (showLabels ? 2 : 1) * gap;
    const int free = std::max(0, width - fixed);
    // Flex 4 for the name, 3 for the expression.
    const int name = showLabels ? free * 4 / 7 : 0;
    // The expression takes free - name rather than its own 3/7, so the pixel lost in rounding goes
    // there and the columns add up to the width.
    return {calcTableNumberWidth, showLabels ? name + gap : 0, free - name + gap, calcTableResultWidth,
            calcTableDeleteWidth};
}

// The model and the delegate are children of the table, which thereby owns them; setModel and
// setItemDelegate take no ownership.
SalesCalcLineTable::SalesCalcLineTable(QWidget* parent)
    : QTableView(parent), model_(new SalesCalcLineModel(this)), delegate_(new SalesCalcRowDelegate(this)) {
    setObjectName(u"salesCalcLines"_s);
    setModel(model_);
    setItemDelegate(delegate_);
    addPaintedActionKeys(this, delegate_);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(SalesCalcRowDelegate::rowHeight);
    setShowGrid(false);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    // These triggers include a change of the current cell, so moving to an editable cell opens its
    // field. focusField relies on this.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setTabKeyNavigation(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    connect(delegate_, &SalesCalcRowDelegate::labelEdited, this, &SalesCalcLineTable::labelEdited);
    connect(delegate_, &SalesCalcRowDelegate::productPicked, this, &SalesCalcLineTable::productPicked);
    connect(delegate_, &SalesCalcRowDelegate::expressionEdited, this, &SalesCalcLineTable::expressionEdited);
    connect(delegate_, &SalesCalcRowDelegate::deleteRequested, this, &SalesCalcLineTable::deleteRequested);
    // Handled here instead of being passed on, because opening a field needs the view.
    connect(delegate_, &SalesCalcRowDelegate::expressionFocusRequested, this,
            [this](qint64 itemId) { focusExpression(itemId); });
    layoutColumns();
}

SalesCalcLineTable::~SalesCalcLineTable() = default;

void SalesCalcLineTable::setSuggestions(ProductNameField::Suggestions suggestions) {
    delegate_->setSuggestions(std::move(suggestions));
}

void SalesCalcLineTable::setLines(const QList<SalesCalcItem>& items, bool showLabels,
                                  const QHash<qint64, QString>& codes, const std::optional<QString>& defaultCode) {
    QList<SalesCalcLineRow> rows;
    rows.reserve(items.size());
    const QString fallback = defaultCode.value_or(QString());
    for (const SalesCalcItem& item : items) {
        // A line without a currency, or with one missing from codes, ends at cend and takes the
        // fallback, which is empty when there is no default code.
        const auto code = item.currencyId ? codes.constFind(*item.currencyId) : codes.cend();
        rows.append(SalesCalcLineRow{item, code != codes.cend() ? *code : fallback});
    }
    model_->setLines(rows);
    // The second test compares the column's real state with the wanted one, so a column hidden or
    // shown by other means is corrected too. showLabels_ must be set before layoutColumns, which
    // reads it.
    if (showLabels != showLabels_ || isColumnHidden(SalesCalcLineModel::NameColumn) == showLabels) {
        showLabels_ = showLabels;
        setColumnHidden(SalesCalcLineModel::NameColumn, !showLabels);
        layoutColumns();
    }
    noteContentHeight();
}

bool SalesCalcLineTable::focusExpression(qint64 itemId) {
    return focusField(itemId, SalesCalcLineModel::ExpressionColumn);
}

// The model does not know that the name column is hidden and still calls its cells editable, so
// the label setting is checked first.
bool SalesCalcLineTable::focusName(qint64 itemId) {
    return showLabels_ && focusField(itemId, SalesCalcLineModel::NameColumn);
}

bool SalesCalcLineTable::focusField(qint64 itemId, int column) {
    const int row = model_->rowOf(itemId);
    if (row < 0) return false;
    const QModelIndex index = model_->index(row, column);
    if (!(index.flags() & Qt::ItemIsEditable)) return false;
    if (currentIndex() != index) setCurrentIndex(index);  // opens the field
    // When the cell was already current, for example after Escape closed its field, the current
    // cell does not change and no trigger fires. The field is then opened explicitly.
    if (!openField(itemId, column)) edit(index);
    QWidget* field = openField(itemId, column);
    if (!field) return false;
    field->setFocus(Qt::OtherFocusReason);
    return true;
}

QWidget* SalesCalcLineTable::openField(qint64 itemId, int column) const {
    return delegate_->openEditor(itemId, column);
}

int SalesCalcLineTable::contentHeight() const { return verticalHeader()->length() + 2 * frameWidth(); }

void SalesCalcLineTable::noteContentHeight() {
    const int height = contentHeight();
    if (height == lastContentHeight_) return;
    // Stored before the signal goes out, so a slot that leads back here finds the height unchanged
    // and does not signal again.
    lastContentHeight_ = height;
    emit contentHeightChanged();
}

void SalesCalcLineTable::layoutColumns() {
    const std::array<int, 5> widths = columnWidths(viewport()->width(), showLabels_);
    for (int column = 0; column < int(widths.size()); ++column)
        if (columnWidth(column) != widths[column] && !(column == SalesCalcLineModel::NameColumn && !showLabels_))
            setColumnWidth(column, widths[column]);
}

bool SalesCalcLineTable::viewportEvent(QEvent* event) {
    // The viewport's resize is used, not the table's, since a vertical scroll bar coming or going
    // changes the room for columns while the table keeps its size.
    if (event->type() == QEvent::Resize) layoutColumns();
    return QTableView::viewportEvent(event);
}

void SalesCalcLineTable::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // Hints and tooltips are read as the rows are painted.
    if (event->type() == QEvent::LanguageChange) viewport()->update();
}

// Treats the cells as one sequence, row * 5 + column, and steps to the next visible editable one.
// From the expression of row 0 (2) it passes 3, 4 and 5 and stops at 6, the name of row 1, if that
// line is free. Without a current cell it starts just outside either end.
QModelIndex SalesCalcLineTable::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    if (cursorAction != MoveNext && cursorAction != MovePrevious)
        return QTableView::moveCursor(cursorAction, modifiers);
    const QModelIndex current = currentIndex();
    const int columns = SalesCalcLineModel::ColumnCount;
    const int cells = model_->rowCount() * columns;
    const int step = cursorAction == MoveNext ? 1 : -1;
    int at = current.isValid() ? current.row() * columns + current.column() : (step > 0 ? -1 : cells);
    for (at += step; at >= 0 && at < cells; at += step) {
        const QModelIndex index = model_->index(at / columns, at % columns);
        if (!isColumnHidden(index.column()) && (index.flags() & Qt::ItemIsEditable)) return index;
    }
    // Returning the current cell means that no field is left in this direction; closeEditor
    // depends on that.
    return current;
}

void SalesCalcLineTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    if ((next || hint == QAbstractItemDelegate::EditPreviousItem) &&
        moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier) == currentIndex()) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        // Called on QWidget by name, because the item view's own version turns Tab into a move
        // inside the table while tab navigation is on, and the focus would not leave.
        QWidget::focusNextPrevChild(next);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

}  // namespace sales
