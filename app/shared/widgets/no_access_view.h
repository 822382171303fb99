#pragma once
// A centred notice in place of a section's content: a large glyph, a title and a line under it.
// The section sets both texts. NoAccessView is the one shown when the user may not see the
// section (a lock, and who can grant access).
#include <QtWidgets/QWidget>

class QLabel;

class GlyphNotice : public QWidget {
    Q_OBJECT
public:
    explicit GlyphNotice(char16_t glyph, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& text);
    QLabel* title() const { return title_; }
    QLabel* text() const { return text_; }

private:
    QLabel* title_;
    QLabel* text_;
};

class NoAccessView : public GlyphNotice {
    Q_OBJECT
public:
    explicit NoAccessView(QWidget* parent = nullptr);
};
