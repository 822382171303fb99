#pragma once
// The charts' own tooltip: white lines on a dark, slightly transparent plate, the first line
// semibold. It never takes the pointer, so the chart under it keeps its hover.
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class KassaChartTooltip : public QWidget {
    Q_OBJECT
public:
    explicit KassaChartTooltip(QWidget* parent = nullptr);

    // Shown beside at, kept inside the parent.
    void showLines(const QStringList& lines, QPoint at);
    const QStringList& lines() const { return lines_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList lines_;
};
