#pragma once
// A card: the surface with an outline border and radius 12, and padded content. A clickable card
// highlights its border on hover and emits clicked().
#include <QtWidgets/QFrame>

class QVBoxLayout;

class CardFrame : public QFrame {
    Q_OBJECT
public:
    explicit CardFrame(QWidget* parent = nullptr);

    // The content column (16 px padding, 12 px spacing).
    QVBoxLayout* body() const { return body_; }
    void setPadding(int px);

    bool isClickable() const { return clickable_; }
    void setClickable(bool clickable);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVBoxLayout* body_;
    bool clickable_ = false;
    bool pressed_ = false;
};
