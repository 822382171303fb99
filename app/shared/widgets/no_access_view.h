#pragma once
// The page a section shows in place of its content when the user may not see it: a lock, a
// title and a line saying who can grant access. The section sets both texts.
#include <QtWidgets/QWidget>

class QLabel;

class NoAccessView : public QWidget {
    Q_OBJECT
public:
    explicit NoAccessView(QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& text);
    QLabel* title() const { return title_; }
    QLabel* text() const { return text_; }

private:
    QLabel* title_;
    QLabel* text_;
};
