#pragma once
// The head of a table laid out in proportional columns: one muted semibold label per column,
// each as wide as its share of the flex factors. The rows below lay out with the same factors.
#include <QtCore/QList>
#include <QtCore/QMargins>
#include <QtCore/QRect>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

class TableHeaderRow : public QWidget {
    Q_OBJECT
public:
    struct Column {
        QString label;
        int flex = 1;
    };

    explicit TableHeaderRow(QList<Column> columns, QMargins padding = {16, 10, 16, 10}, QWidget* parent = nullptr);

    // New texts for the same columns (a change of language); extra texts are ignored.
    void setLabels(const QStringList& labels);
    // From now on the heads stand where tableRowCells puts them with these minimums, so they
    // follow rows laid out the same way.
    void setColumnMinimums(const QList<int>& minimums);
    int columnCount() const { return int(labels_.size()); }
    QLabel* label(int column) const { return labels_.at(column); }

private:
    QList<int> flex_;
    QList<int> minimums_;
    QList<QLabel*> labels_;
};

// The cells of a list row under such a header: the row less left and right, shared out by the
// same flex factors, so a delegate's columns stand under the labels.
// With minimums (missing ones are 0), no column is narrower than its own: a column whose share
// would be smaller keeps its minimum and the rest is shared by the others' flex, so a column of
// flex 0 is exactly as wide as its contents need. Where the minimums overfill the row, the
// columns without one are empty and the last cells run past its right edge.
QList<QRect> tableRowCells(const QRect& row, const QList<int>& flex, int left, int right,
                           const QList<int>& minimums = {});

// Lays out a table's heads in the cells a function gives for the band inside the vertical
// margins (the left and right margins passed on), so that they stand where the rows paint.
// Its minimum width is the margins': the row's width is the page's to give.
class TableCellsLayout : public QLayout {
public:
    using Cells = std::function<QList<QRect>(const QRect& band, int left, int right)>;
    TableCellsLayout(QWidget* parent, Cells cells);
    ~TableCellsLayout() override;

    void addItem(QLayoutItem* item) override { items_ << item; }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int i) const override { return items_.value(i); }
    QLayoutItem* takeAt(int i) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    // A head that wraps makes the row as high as its lines at the width its cell gets.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QRect> cellsIn(const QRect& rect) const;
    Cells cells_;
    QList<QLayoutItem*> items_;
};
