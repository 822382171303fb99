#pragma once
// A rounded box filled with a light tint of a colour and outlined in a stronger one: the Telegram
// dialogs' preview and sample boxes.
#include <QtGui/QColor>
#include <QtWidgets/QFrame>

namespace mailings {

class TelegramTintBox : public QFrame {
    Q_OBJECT
public:
    TelegramTintBox(QColor color, qreal fillAlpha, qreal outlineAlpha, int radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    qreal fill_;
    qreal outline_;
    int radius_;
};

}  // namespace mailings
