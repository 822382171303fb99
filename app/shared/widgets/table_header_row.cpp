#include "shared/widgets/table_header_row.h"

#include "shared/widgets/labels.h"

#include <QtWidgets/QHBoxLayout>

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
