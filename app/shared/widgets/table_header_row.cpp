#include "shared/widgets/table_header_row.h"

#include "shared/widgets/labels.h"

#include <QtWidgets/QHBoxLayout>

#include <numeric>

using namespace Qt::StringLiterals;

TableHeaderRow::TableHeaderRow(QList<Column> columns, QMargins padding, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding);
    row->setSpacing(0);
    for (const Column& column : std::as_const(columns)) {
        QLabel* label = plainLabel(u"columnHead"_s, this);
        label->setText(column.label);
        // The share of the width comes from the flex alone, never from the label's text.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(label, std::max(1, column.flex));
        labels_.push_back(label);
    }
}

void TableHeaderRow::setLabels(const QStringList& labels) {
    for (qsizetype i = 0; i < labels_.size() && i < labels.size(); ++i) labels_[i]->setText(labels[i]);
}

QList<QRect> tableRowCells(const QRect& row, const QList<int>& flex, int left, int right) {
    const int total = std::max(1, std::accumulate(flex.cbegin(), flex.cend(), 0));
    const int x0 = row.left() + left;
    const int width = std::max(0, row.width() - left - right);
    QList<QRect> out;
    int used = 0;
    for (int f : flex) {
        const int x = x0 + width * used / total;
        used += f;
        out << QRect(x, row.top(), x0 + width * used / total - x, row.height());
    }
    return out;
}
