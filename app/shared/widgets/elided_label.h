#pragma once
// A one-line label that shows what fits and ends in "…": a long name never widens its layout
// past the window. text() stays the whole text; the tooltip shows it when cut.
#include <QtCore/QStringList>
#include <QtWidgets/QLabel>

class QFont;

class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // Whether the text is cut at the label's present width.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// As plainLabel, but an ElidedLabel.
ElidedLabel* elidedLabel(const QString& role, QWidget* parent);

// A painted cell's text in at most two lines of width: the first as it breaks, the rest elided
// onto the second.
QStringList twoLinesElided(const QString& fullText, const QFont& font, int width);
// The same for at most maxLines lines: the last one shown takes the rest, elided.
QStringList linesElided(const QString& fullText, const QFont& font, int width, int maxLines);

// A wrapped plain-text label of at most maxLines lines, the last cut with "…"; text() stays
// whole and the tooltip shows it when cut.
class ClampedLabel : public QLabel {
public:
    explicit ClampedLabel(int maxLines, QWidget* parent = nullptr);
    void setMaxLines(int maxLines);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QStringList shownLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int maxLines_;
};
