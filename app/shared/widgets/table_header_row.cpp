/*
 * Places table heads over proportional columns, in one of two ways. A new header uses a plain box
 * layout with the flex factors as stretches; setColumnMinimums() replaces it with a
 * TableCellsLayout that asks tableRowCells() for the cells. Rows that call the same function with
 * the same factors, margins and minimums therefore get the same columns, to the pixel.
 */
#include "shared/widgets/table_header_row.h"

#include "shared/widgets/labels.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLayout>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

TableCellsLayout::TableCellsLayout(QWidget* parent, Cells cells) : QLayout(parent), cells_(std::move(cells)) {}

TableCellsLayout::~TableCellsLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

// Null for an index out of range, which is also what ends the destructor's loop.
QLayoutItem* TableCellsLayout::takeAt(int i) { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }

QList<QRect> TableCellsLayout::cellsIn(const QRect& rect) const {
    const QMargins m = contentsMargins();
    return cells_(rect.adjusted(0, m.top(), 0, -m.bottom()), m.left(), m.right());
}

QSize TableCellsLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    int h = 0;
    for (const QLayoutItem* item : items_) h = std::max(h, item->sizeHint().height());
    return {m.left() + m.right(), h + m.top() + m.bottom()};
}

// As narrow as the flexible heads were: the row's width is the page's to give.
QSize TableCellsLayout::minimumSize() const { return sizeHint(); }

bool TableCellsLayout::hasHeightForWidth() const {
    return std::any_of(items_.cbegin(), items_.cend(), [](const QLayoutItem* i) { return i->hasHeightForWidth(); });
}

int TableCellsLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    // Only the cell widths matter here, so the band is given a token height of 1 px between the
    // margins.
    const QList<QRect> cells = cellsIn(QRect(0, 0, width, m.top() + m.bottom() + 1));
    int h = 0;
    for (qsizetype i = 0; i < items_.size() && i < cells.size(); ++i) {
        const QLayoutItem* item = items_[i];
        if (item->isEmpty()) continue;
        h = std::max(h, item->hasHeightForWidth() ? item->heightForWidth(cells[i].width()) : item->sizeHint().height());
    }
    return h + m.top() + m.bottom();
}

void TableCellsLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QList<QRect> cells = cellsIn(rect);
    for (qsizetype i = 0; i < items_.size() && i < cells.size(); ++i) items_[i]->setGeometry(cells[i]);
}

TableHeaderRow::TableHeaderRow(QList<Column> columns, QMargins padding, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding);
    row->setSpacing(0);
    for (const Column& column : std::as_const(columns)) {
        flex_ << column.flex;
        QLabel* label = plainLabel(u"columnHead"_s, this);
        label->setText(column.label);
        // The share of the width comes from the flex alone, never from the label's text.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // A flex of 0 still gets stretch 1 here, while flex_ keeps the 0; such a column takes
        // exactly its minimum only once setColumnMinimums() has run.
        row->addWidget(label, std::max(1, column.flex));
        labels_.push_back(label);
    }
}

void TableHeaderRow::setLabels(const QStringList& labels) {
    for (qsizetype i = 0; i < labels_.size() && i < labels.size(); ++i) labels_[i]->setText(labels[i]);
}

void TableHeaderRow::setColumnMinimums(const QList<int>& minimums) {
    // The layout's type is tested too, because a first call with an empty list equals the initial
    // minimums_ and must still replace the box layout.
    if (minimums_ == minimums && dynamic_cast<TableCellsLayout*>(layout())) return;
    minimums_ = minimums;
    // Read before the delete, as the margins go with the old layout. That one must be gone first,
    // since a widget refuses a second layout.
    const QMargins padding = layout()->contentsMargins();
    delete layout();  // its items only: the heads stay
    auto* cells = new TableCellsLayout(this, [flex = flex_, minimums](const QRect& band, int left, int right) {
        return tableRowCells(band, flex, left, right, minimums);
    });
    cells->setContentsMargins(padding);
    for (QLabel* label : std::as_const(labels_)) cells->addWidget(label);
}

QList<QRect> tableRowCells(const QRect& row, const QList<int>& flex, int left, int right, const QList<int>& minimums) {
    const qsizetype n = flex.size();
    const auto minimum = [&](qsizetype i) { return std::max(0, minimums.value(i)); };
    // A column is fixed at its minimum when its share of what the fixed ones leave would be smaller;
    // fixing one shrinks the others' shares, so the test runs again until nothing changes.
    QList<bool> fixed(n, false);
    const int width = std::max(0, row.width() - left - right);
    int rest = width;
    int total = 0;
    // For 300 px, flex 1, 1, 1 and minimums 150, 90, 0: the first share of 100 fixes column one,
    // the next share of 75 fixes column two, and the third keeps 60. Columns are never released,
    // so each repeat fixes at least one and the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        rest = width;
        total = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (fixed[i] || flex[i] <= 0)
                rest -= minimum(i);
            else
                total += flex[i];
        }
        for (qsizetype i = 0; i < n; ++i)
            if (!fixed[i] && flex[i] > 0 && qint64(std::max(0, rest)) * flex[i] / std::max(1, total) < minimum(i)) {
                fixed[i] = true;
                changed = true;
            }
    }
    // The minimums may exceed the row, leaving rest negative, and with no flexible column total is
    // 0; both are clamped before the division.
    rest = std::max(0, rest);
    total = std::max(1, total);
    QList<QRect> out;
    int x = row.left() + left;
    int used = 0;  // flex shared out so far, so rounding never loses a pixel
    for (qsizetype i = 0; i < n; ++i) {
        int w = minimum(i);
        if (!fixed[i] && flex[i] > 0) {
            // Each width is the difference of two running totals: 100 px over three equal columns
            // gives 33, 33 and 34. The 64-bit product avoids overflow.
            w = int(qint64(rest) * (used + flex[i]) / total - qint64(rest) * used / total);
            used += flex[i];
        }
        out << QRect(x, row.top(), w, row.height());
        x += w;
    }
    return out;
}
