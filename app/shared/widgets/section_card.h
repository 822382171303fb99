#pragma once
// A card with an optional head row: a title taking the free width and a trailing text button;
// then the content, stretched to the card's width. Without title and button there is no head.
#include "shared/widgets/card_frame.h"

class AppButton;
class QLabel;

class SectionCard : public CardFrame {
    Q_OBJECT
public:
    // The card takes child and trailing.
    explicit SectionCard(QWidget* child, const QString& title = {}, AppButton* trailing = nullptr,
                         QWidget* parent = nullptr);

    // An empty title hides it (and the head, when there is no button either).
    void setTitle(const QString& title);
    QString title() const;
    QLabel* titleLabel() const { return title_; }
    AppButton* trailing() const { return trailing_; }
    QWidget* child() const { return child_; }
    bool hasHead() const;

private:
    void updateHead();

    QWidget* head_;
    QLabel* title_;
    AppButton* trailing_;
    QWidget* child_;
};
