#pragma once
// The warehouse table's column titles, drawn flat with the cells' insets; the first section
// carries the select-all check box, drawn from the model's check state of that section (clicks
// on it reach the page as section clicks).
#include <QtWidgets/QHeaderView>

class ProductTableHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit ProductTableHeader(QWidget* parent = nullptr);

    // Where the check box lies in the check section.
    static QRect checkRect(const QRect& section);
    // The width a section needs for its whole title.
    int titleWidth(int logicalIndex) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
