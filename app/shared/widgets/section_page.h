#pragma once
// A scrolled page of sections, one under the other, each centred and at most maxWidth wide.
// A section is given the height its word-wrapped text needs at the width it gets, so nothing
// is cut off at any window width or in either language. (A vertical layout that aligns an item
// measures it at the full width and then places it narrower: a second line goes missing.)
#include <QtWidgets/QScrollArea>

class QVBoxLayout;

class SectionPage : public QScrollArea {
    Q_OBJECT
public:
    explicit SectionPage(int maxWidth = 720, QWidget* parent = nullptr);

    // Adds section below the others; the page takes ownership.
    void addSection(QWidget* section);
    QWidget* body() const { return body_; }

private:
    QWidget* body_;
    QVBoxLayout* column_;
    int maxWidth_;
};
